/*
 * Runs the get, create and delete commands for a guest. Each one refreshes the window's settings,
 * starts the family's command with display turned off, applies the guest window's matching Prepare
 * step and only then shows the window. The window's replies are handled in the window itself, so
 * these methods return without looking at the server's answer.
 */
#include "SVGuest.h"

#include "SVGuestUI.h"
#include "SVTP.h"

const TSVRecordFamily& GuestFamily()
{
    static const TSVRecordFamily family{
        .X = QStringLiteral("Guest"),
        .DisplayName = QStringLiteral("Guest"),
        .PluralName = QStringLiteral("Guests"),
        .MethodEnum = TKWMethod::MethodEnumGuests,
        .MethodGet = TKWMethod::MethodGetGuest,
        .MethodCreate = TKWMethod::MethodCreateGuest,
        .MethodModify = TKWMethod::MethodModifyGuest,
        .MethodDelete = TKWMethod::MethodDeleteGuest,
        .RecordClientSize = {480, 472},
        .RecordMinimumSize = {496, 507},
        .RecordFallbackSize = {465, 457},
        .ListClientSize = {647, 430},
        .ListFallbackSize = {465, 457},
        .Columns = {{QStringLiteral("Name"), 200, false},
                    {QStringLiteral("E-mail"), 200, false},
                    {QStringLiteral("Enabled"), 60, false},
                    {QStringLiteral("Last Login"), 130, false}},
    };
    return family;
}

TSVGuest::TSVGuest(QWidget* Owner) : TSVRecord(Owner, GuestFamily()) {}

TSVGuestUIFrm* TSVGuest::GuestForm() const
{
    return static_cast<TSVGuestUIFrm*>(Form());
}

std::unique_ptr<TSVRecordUIFrm> TSVGuest::NewForm() const
{
    auto form = std::make_unique<TSVGuestUIFrm>();
    form->MDTName = MDTName;
    return form;
}

void TSVGuest::PrepareGuestForm()
{
    // Form() may still be null before the first command; NewForm then hands MDTName to the window
    // it makes. For a window that already exists, this copy is what brings a changed MDTName into
    // it.
    if (TSVGuestUIFrm* form = GuestForm()) {
        form->MDTName = MDTName;
        form->TP->Server.RequestHeaders.clear();
    }
}

// Expects a Prepare step to have run already. Without Show the result is 0, otherwise it is
// whatever ShowForm returns.
int TSVGuest::ShowGuestForm(bool Show, bool Modal)
{
    return Show ? GuestForm()->ShowForm(Modal) : 0;
}

// The family's command runs without showing the window, so that the guest's own preparation comes
// before a modal display.
int TSVGuest::GetGuest(const QString& IDText, TSVTP* CallerTP, bool Show, bool Modal)
{
    PrepareGuestForm();
    Get(IDText, CallerTP, false, false);
    GuestForm()->PrepareGuestView();
    return ShowGuestForm(Show, Modal);
}

int TSVGuest::CreateGuest(const QString& MDTIDText, TSVTP* CallerTP, bool Show, bool Modal)
{
    PrepareGuestForm();
    Create(CallerTP, false, false);
    ID = 0;
    GuestForm()->PrepareGuestCreate(MDTIDText);
    return ShowGuestForm(Show, Modal);
}

int TSVGuest::DeleteGuest(const QString& IDText, TSVTP* CallerTP, bool Show, bool Modal)
{
    PrepareGuestForm();
    Delete(IDText, CallerTP, false, false);
    GuestForm()->PrepareGuestDelete();
    return ShowGuestForm(Show, Modal);
}
