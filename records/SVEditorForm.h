#pragma once

#include "SVFamilyForm.h"

class QPushButton;

// What every editor window of a record shares: the Cancel button's role (cancel the running
// request, close without news, or close with the command's result) and how the window closes once
// its create, modify or delete has been answered.
class TSVEditorForm : public TSVFamilyForm {
    Q_OBJECT

public:
    using TSVFamilyForm::TSVFamilyForm;

    QPushButton* CancelBtn = nullptr;  // made by each window in its place

    // The record component hears of every request's end before the window reacts itself.
    TOnCompleteActionEvent OwnerComplete;
    TOnCancelledActionEvent OwnerCancelled;
    TOnFailureActionEvent OwnerFailure;

    // The result that pressing Cancel, or closing the window, gives.
    int CancelResult() const { return cancelResult_; }

    void CancelBtnClick();

    void done(int result) override;
    void reject() override;

protected:
    void SetCancelRole(const QString& Caption, int Result);
    // A created record closes a modal window and hides a modeless one; a modified one closes the
    // window; a deleted one closes it through Cancel. Other actions leave the window open.
    void CloseAfter(TSVAction Action);

private:
    int cancelResult_ = mrCancel;
};
