/*
 * Describes the security flag family to the shared record and list code: its server methods,
 * captions, sizes and single list column. It also makes the editor window for one flag.
 */
#include "SVSC.h"

#include "SVSCUI.h"

const TSVRecordFamily& SCFamily()
{
    // Initialised once; later calls return the same object.
    static const TSVRecordFamily family{
        .X = QStringLiteral("SC"),
        .DisplayName = QStringLiteral("Security Flag"),
        .PluralName = QStringLiteral("Security Flags"),
        .MethodEnum = TKWMethod::MethodEnumSCs,
        .MethodGet = TKWMethod::MethodGetSC,
        .MethodCreate = TKWMethod::MethodCreateSC,
        .MethodModify = TKWMethod::MethodModifySC,
        .MethodDelete = TKWMethod::MethodDeleteSC,
        .RecordClientSize = {427, 103},
        .RecordMinimumSize = {305, 130},
        .Columns = {{QStringLiteral("Name"), 417, false}},
    };
    return family;
}

std::unique_ptr<TSVRecordUIFrm> TSVSC::NewForm() const
{
    return std::make_unique<TSVSCUIFrm>();
}
