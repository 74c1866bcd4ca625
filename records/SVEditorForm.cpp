/*
 * Cancel, Escape and an answered modify all end in done, which judges by the stored cancel result
 * what the window returns and whether the running request is aborted.
 */
#include "SVEditorForm.h"

#include "SVTP.h"

#include <QPushButton>

void TSVEditorForm::CancelBtnClick()
{
    if (cancelResult_ == mrIgnore || cancelResult_ == mrCancel || InModalLoop())
        done(cancelResult_);
}

void TSVEditorForm::reject()
{
    done(cancelResult_);
}

void TSVEditorForm::done(int result)
{
    // The mrIgnore role turns even mrOk into mrIgnore; under mrCancel only a cancelling close
    // aborts the request.
    if (cancelResult_ == mrIgnore)
        result = mrIgnore;
    else if (cancelResult_ == mrCancel && result == mrCancel)
        TP->Abort();
    TSVFamilyForm::done(result);
}

void TSVEditorForm::SetCancelRole(const QString& Caption, int Result)
{
    CancelBtn->setText(Caption);
    cancelResult_ = Result;
}

void TSVEditorForm::CloseAfter(TSVAction Action)
{
    switch (Action) {
    case TSVAction::ActionCreate:
        cancelResult_ = mrOk;
        if (InModalLoop())
            done(mrOk);
        else
            hide();
        break;
    case TSVAction::ActionModify:
        // Set before done, which would otherwise still judge by the old role.
        cancelResult_ = mrOk;
        done(mrOk);
        break;
    case TSVAction::ActionDelete:
        cancelResult_ = mrOk;
        CancelBtnClick();
        break;
    case TSVAction::ActionView:
    case TSVAction::ActionGetFile:
        break;
    }
}
