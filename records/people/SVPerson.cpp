#include "SVPerson.h"

#include "SVPersonUI.h"
#include "SVTP.h"

const TSVRecordFamily& PersonFamily()
{
    static const TSVRecordFamily family{
        .X = QStringLiteral("Person"),
        .DisplayName = QStringLiteral("Person"),
        .PluralName = QStringLiteral("People"),
        .MethodGet = TKWMethod::MethodGetPerson,
        .MethodCreate = TKWMethod::MethodCreatePerson,
        .MethodModify = TKWMethod::MethodModifyPerson,
        .MethodDelete = TKWMethod::MethodDeletePerson,
        .RecordClientSize = {509, 490},
        .RecordMinimumSize = {525, 525},
        .RecordFallbackSize = {465, 457},
        .Columns = {},
    };
    return family;
}

TSVPersonUIFrm* TSVPerson::PersonForm() const
{
    return static_cast<TSVPersonUIFrm*>(Form());
}

std::unique_ptr<TSVRecordUIFrm> TSVPerson::NewForm() const
{
    return std::make_unique<TSVPersonUIFrm>();
}

void TSVPerson::ClearRequestHeaders()
{
    if (TSVPersonUIFrm* form = PersonForm())
        form->TP->Server.RequestHeaders.clear();
}

int TSVPerson::Present(bool Show, bool Modal)
{
    return Show ? PersonForm()->ShowForm(Modal) : 0;
}

// The family's commands run without showing the window, so that the person's own preparation
// comes before a modal display.
int TSVPerson::GetPerson(const QString& IDText, TSVTP* CallerTP, bool Show, bool Modal)
{
    ClearRequestHeaders();
    Get(IDText, CallerTP, false, false);
    PersonForm()->PreparePersonView();
    return Present(Show, Modal);
}

int TSVPerson::CreatePerson(const QString& ParentIDText, TSVTP* CallerTP, bool Show, bool Modal)
{
    ClearRequestHeaders();
    Create(CallerTP, false, false);
    PersonForm()->PreparePersonCreate(ParentIDText);
    return Present(Show, Modal);
}

int TSVPerson::DeletePerson(const QString& IDText, TSVTP* CallerTP, bool Show, bool Modal)
{
    ClearRequestHeaders();
    return Delete(IDText, CallerTP, Show, Modal);
}
