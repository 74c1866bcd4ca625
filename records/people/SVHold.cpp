/*
 * Describes holds to the shared record code, with their captions, server methods, window sizes and
 * list column, and supplies the editor window for one hold.
 */
#include "SVHold.h"

#include "SVHoldUI.h"

const TSVRecordFamily& HoldFamily()
{
    // Built on the first call and shared by later ones, so the returned reference stays valid
    // while the program runs.
    static const TSVRecordFamily family{
        .X = QStringLiteral("Hold"),
        .DisplayName = QStringLiteral("Hold"),
        .PluralName = QStringLiteral("Holds"),
        .MethodEnum = TKWMethod::MethodEnumHolds,
        .MethodGet = TKWMethod::MethodGetHold,
        .MethodCreate = TKWMethod::MethodCreateHold,
        .MethodModify = TKWMethod::MethodModifyHold,
        .MethodDelete = TKWMethod::MethodDeleteHold,
        .RecordClientSize = {427, 163},
        .RecordMinimumSize = {305, 130},
        .Columns = {{QStringLiteral("Name"), 417, false}},
        .ChecksOnOK = true,
    };
    return family;
}

std::unique_ptr<TSVRecordUIFrm> TSVHold::NewForm() const
{
    return std::make_unique<TSVHoldUIFrm>();
}
