#pragma once

#include "SVFamilyForm.h"

class QPushButton;
class TreeGridView;

// What every window over a tree-grid of server rows shares: while the rows load its close button
// cancels the request (and the owner hears of it), once they are there it confirms; the grid's
// placement and columns come back when it shows and are kept when it closes.
class TSVGridForm : public TSVFamilyForm {
    Q_OBJECT

public:
    using TSVFamilyForm::TSVFamilyForm;

    TreeGridView* FTV = nullptr;       // made by each window in its place
    QPushButton* CloseBtn = nullptr;   // likewise

    TOnCompleteNoIDEvent OwnerComplete;
    TOnCancelledNoIDEvent OwnerCancelled;
    TOnFailureNoIDEvent OwnerFailure;

    bool Loading() const { return loading_; }
    void SetLoading(bool Loading);

    void done(int result) override;
    void reject() override;

protected:
    void CloseBtnClick();
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    bool loading_ = true;
};
