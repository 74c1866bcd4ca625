/*
 * Describes the retention schedule family to the shared record and list code: its server methods,
 * captions, window sizes and list column. It also makes the editor window that a schedule opens
 * in.
 */
#include "SVRS.h"

#include "SVRSUI.h"

const TSVRecordFamily& RSFamily()
{
    // Built on the first call and shared by reference from then on.
    static const TSVRecordFamily family{
        .X = QStringLiteral("RS"),
        .DisplayName = QStringLiteral("Retention Schedule"),
        .PluralName = QStringLiteral("Retention Schedules"),
        .MethodEnum = TKWMethod::MethodEnumRSs,
        .MethodGet = TKWMethod::MethodGetRS,
        .MethodCreate = TKWMethod::MethodCreateRS,
        .MethodModify = TKWMethod::MethodModifyRS,
        .MethodDelete = TKWMethod::MethodDeleteRS,
        .RecordClientSize = {427, 253},
        .RecordMinimumSize = {305, 130},
        .Columns = {{QStringLiteral("Name"), 417, false}},
        .ChecksOnOK = true,
    };
    return family;
}

std::unique_ptr<TSVRecordUIFrm> TSVRS::NewForm() const
{
    return std::make_unique<TSVRSUIFrm>();
}
