#pragma once

#include "SVFamilyForm.h"

class QHBoxLayout;
class QPushButton;
class TreeGridView;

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

    void done(int result) override;
    void reject() override;

protected:
    QHBoxLayout* ButtonRow;  // a window may put controls of its own before the stretch

    void CloseBtnClick();
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    bool loading_ = true;
};
