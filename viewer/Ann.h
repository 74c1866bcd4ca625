#pragma once

#include "AnnotationProps.h"

#include <QList>
#include <QRect>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QMenu;
class QToolButton;

namespace viewer {

class TAttachaNoteFrm;
class TFilledPropsFrm;
class THighlighterFrm;
class THollowPropsFrm;

// The palette "Annotation Tools": eleven tools, Undo, the Text tool's font, and the property
// window of each tool. It reaches the image frame only through the events below.
class TAnnFrm : public QWidget {
    Q_OBJECT

public:
    TAnnFrm();

    // The selected tool (TAnnTool).
    int Tool = FreehandLineTool;
    // The Text tool's font.
    TAnnFont FD = DefaultAnnotationFont(Qt::red);

    void TBBtnClick(int Index);
    void AnnPopupPropertiesClick();
    void UndoBtnClick();
    // The main window's load step: nothing to undo.
    void ResetTools();
    // The caption of a tool's button.
    QString ToolCaption(int Index) const;
    // The property window of a tool; none for Text.
    TAnnotationPropsFrm* PropsFor(int Index) const;

    THollowPropsFrm* HollowProps = nullptr;
    TFilledPropsFrm* FilledProps = nullptr;
    THighlighterFrm* Highlighter = nullptr;
    TAttachaNoteFrm* AttachaNote = nullptr;

    // The image frame's side: burn and free the open memo; free it unburned and reload the page;
    // make the open memo again in the Text font; where the image lies on the screen.
    std::function<void()> OnCommitMemo;
    std::function<void()> OnUndo;
    std::function<void()> OnTextFontChanged;
    std::function<QRect()> ImageBox;

    QList<QToolButton*> ToolButtons;
    QToolButton* UndoBtn = nullptr;
    QMenu* AnnPopup = nullptr;

protected:
    void showEvent(QShowEvent* Event) override;

private:
    void ShowProps(int Index);
    QRect Box() const;

    TAnnotationPropsFrm* LastShown = nullptr;
    bool Placed = false;
};

// The five annotation windows in their start order: TAnnFrm, TAttachaNoteFrm, TFilledPropsFrm,
// THighlighterFrm, THollowPropsFrm; the palette knows the other four.
std::vector<std::unique_ptr<QWidget>> CreateAnnotationForms();

}  // namespace viewer
