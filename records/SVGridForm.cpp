#include "SVGridForm.h"

#include "SVTP.h"
#include "TreeGridView.h"

#include <QCloseEvent>
#include <QPushButton>

void TSVGridForm::SetLoading(bool Loading)
{
    loading_ = Loading;
    CloseBtn->setText(Loading ? QStringLiteral("&Cancel") : QStringLiteral("&OK"));
}

void TSVGridForm::CloseBtnClick()
{
    done(loading_ ? mrCancel : mrOk);
}

void TSVGridForm::done(int result)
{
    if (loading_) {
        loading_ = false;
        TP->Abort();
        if (OwnerCancelled)
            OwnerCancelled();
    }
    SaveGridLayout(FTV);
    TSVFamilyForm::done(result);
}

void TSVGridForm::reject()
{
    done(mrCancel);
}

void TSVGridForm::showEvent(QShowEvent* event)
{
    TSVFamilyForm::showEvent(event);
    RestoreGridLayout(FTV);
}

void TSVGridForm::closeEvent(QCloseEvent* event)
{
    event->accept();
    done(mrCancel);
}
