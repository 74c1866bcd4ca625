#pragma once

#include <QWidget>

#include <memory>
#include <vector>

namespace viewer {

// The seven tool windows of annotation, saving and printing, in their start order: TAnnFrm,
// TAttachaNoteFrm, TFilledPropsFrm, THighlighterFrm, THollowPropsFrm, TPrintFrm, TSaveFrm. Each is
// created hidden and handed to the image frame.
std::vector<std::unique_ptr<QWidget>> CreateToolForms();

}  // namespace viewer
