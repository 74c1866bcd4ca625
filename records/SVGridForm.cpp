#include "SVGridForm.h"

#include "SVTP.h"
#include "TreeGridView.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

TSVGridForm::TSVGridForm(const TSVRecordFamily& Family)
    : TSVFamilyForm(Family, Family.ListFormName(), Family.ListFallbackSize)
{
    setWindowTitle(Family.PluralName);
    FTV = new TreeGridView(this);
    FTV->setObjectName(QStringLiteral("FTV"));
    FTV->setSelectionBehavior(QAbstractItemView::SelectRows);

    CloseBtn = new QPushButton(QStringLiteral("&Cancel"), this);
    CloseBtn->setObjectName(QStringLiteral("CloseBtn"));
    connect(CloseBtn, &QPushButton::clicked, this, &TSVGridForm::CloseBtnClick);

    ButtonRow = new QHBoxLayout;
    ButtonRow->addStretch(1);
    ButtonRow->addWidget(CloseBtn);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(FTV, 1);
    layout->addLayout(ButtonRow);
    layout->addWidget(StatusPanel);

    TP->OnCancelled = [this](int) {
        if (OwnerCancelled)
            OwnerCancelled();
    };
    resize(Family.ListClientSize);
}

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

void TSVGridForm::SetFailed(bool Failed)
{
    failed_ = Failed;
    CloseBtn->setDefault(Failed);
    CloseBtn->setAutoDefault(Failed);
}

void TSVGridForm::RejectAsCloseButton()
{
    if (loading_)
        done(mrCancel);
    else if (failed_)
        done(mrOk);
}

bool TSVGridForm::CloseKeyPress(const QKeyEvent* event)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && modifiers == Qt::ShiftModifier)
        CloseBtn->click();
    else if (event->key() == Qt::Key_Escape)
        done(mrCancel);
    else
        return false;
    return true;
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
