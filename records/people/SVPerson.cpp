/*
 * Describes the person record type once for the shared record code and adds its delete command,
 * which hands the ID on to the base class's Delete.
 */
#include "SVPerson.h"

#include "SVTP.h"

const TSVRecordFamily& PersonFamily()
{
    // Built on the first call and kept, so the returned reference holds until the program ends.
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

int TSVPerson::DeletePerson(const QString& IDText, TSVTP* CallerTP, bool Show, bool Modal)
{
    ClearRequestHeaders();
    return Delete(IDText, CallerTP, Show, Modal);
}
