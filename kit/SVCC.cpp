/*
 * Copies the caller's settings into a window made on first use and then reused; each Show copies
 * them again, so changes between shows take effect.
 */
#include "SVCC.h"

#include "SVCCUI.h"

TSVCC::TSVCC(QWidget* Owner) : QObject(Owner)
{
    UI.Settings.ImplicitOverrideUI = true;
    UI.Position.Parent = Owner;
    UI.Position.Style = TSVUIPositionStyle::UIPSMiddleCenter;
    UI.Position.StayOnTop = true;
}

// Defined here because unique_ptr needs the complete TSVCCUIFrm to delete it.
TSVCC::~TSVCC() = default;

int TSVCC::Show(bool Modal)
{
    PrepareForm();
    if (Modal)
        return form_->exec();
    form_->show();
    return 0;
}

void TSVCC::PrepareForm()
{
    if (!form_)
        form_ = std::make_unique<TSVCCUIFrm>();
    form_->setWindowTitle(UI.Caption.isEmpty() ? QStringLiteral("Customize Columns") : UI.Caption);
    form_->Settings = UI.Settings;
    form_->Position = UI.Position;
    form_->FTV = FTV;
}
