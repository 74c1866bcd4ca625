#pragma once

#include <QString>
#include <QWidget>

#include <memory>
#include <vector>

namespace viewer {

// The tool windows of saving and printing, whose work comes later: each is its window, named and
// captioned, created hidden in the start order and handed to the image frame.
class TPendingForm : public QWidget {
public:
    TPendingForm(const QString& Name, const QString& Caption, QWidget* Owner = nullptr);
};

// The seven, in their start order: TAnnFrm, TAttachaNoteFrm, TFilledPropsFrm, THighlighterFrm,
// THollowPropsFrm, TPrintFrm, TSaveFrm.
std::vector<std::unique_ptr<QWidget>> CreateToolForms();

}  // namespace viewer
