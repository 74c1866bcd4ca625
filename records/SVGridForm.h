#pragma once

#include "SVFamilyForm.h"

#include <QModelIndex>

class QAction;
class QHBoxLayout;
class QIcon;
class QKeyEvent;
class QMenu;
class QPushButton;
class TSVCC;
class TreeGridView;

// "&Select All (Ctrl+A)", "D&eselect All (Ctrl+E)" and "&Invert Selection (Ctrl+I)" on a list's
// checks, with the pictures of the check mark and the empty box.
struct TSVCheckCommands {
    QAction* SelectAll;
    QAction* DeselectAll;
    QAction* InvertSelection;
};
TSVCheckCommands AddCheckCommands(QMenu* Menu, TreeGridView* List);

// What every window over a tree-grid of server rows shares: while the rows load its close button
// cancels the request (and the owner hears of it), once they are there it confirms; the grid's
// placement and columns come back when it shows and are kept when it closes. The window is the
// grid over a row of buttons (the close button on the right) over the status panel; a cancelled
// request is passed on to the owner.
class TSVGridForm : public TSVFamilyForm {
    Q_OBJECT

public:
    explicit TSVGridForm(const TSVRecordFamily& Family);

    TreeGridView* FTV;
    QPushButton* CloseBtn;

    TOnCompleteNoIDEvent OwnerComplete;
    TOnCancelledNoIDEvent OwnerCancelled;
    TOnFailureNoIDEvent OwnerFailure;

    bool Loading() const { return loading_; }
    void SetLoading(bool Loading);

    // The focused row; invalid when none is focused or the focus is on a placeholder.
    QModelIndex FocusedRow() const;
    // The checked rows among those the tree shows: what a tree's commands act on and count.
    int ShownCheckedCount() const;

    void done(int result) override;
    void reject() override;

protected:
    QHBoxLayout* ButtonRow;  // a window may put controls of its own before the stretch

    // After a failure the close button is the default: Enter, or Escape outside the tree, closes
    // the window with OK.
    void SetFailed(bool Failed);
    // Shift+Enter in the tree presses the close button, Escape cancels; true when the key was one
    // of them.
    bool CloseKeyPress(const QKeyEvent* event);

    // Popup items named for the settings and the tests; a submenu's item carries the name, the
    // menu itself the name followed by "Menu".
    static QAction* AddPopupItem(QMenu* Menu, const char* Name, const QString& Caption, const QIcon& Icon);
    static QAction* AddPopupItem(QMenu* Menu, const char* Name, const QString& Caption);
    static QMenu* AddPopupSubmenu(QMenu* Menu, const char* Name, const QString& Caption);
    // The column chooser, keeping its settings under this window's key.
    void ShowColumnChooser(TSVCC* Chooser);

    void CloseBtnClick();
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    bool loading_ = true;
    bool failed_ = false;
};
