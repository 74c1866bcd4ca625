/*
 * Describes the physical location family and makes its editor window.
 */
#include "SVPL.h"

#include "SVPLUI.h"

const TSVRecordFamily& PLFamily()
{
    // Built once, at the first call, and shared by reference, so callers must not expect a copy of
    // their own. Designated initializers have to follow the order of the members' declaration.
    static const TSVRecordFamily family{
        .X = QStringLiteral("PL"),
        .DisplayName = QStringLiteral("Physical Location"),
        .PluralName = QStringLiteral("Physical Locations"),
        .MethodEnum = TKWMethod::MethodEnumPLs,
        .MethodGet = TKWMethod::MethodGetPL,
        .MethodCreate = TKWMethod::MethodCreatePL,
        .MethodModify = TKWMethod::MethodModifyPL,
        .MethodDelete = TKWMethod::MethodDeletePL,
        .RecordClientSize = {427, 103},
        .RecordMinimumSize = {305, 130},
        .Columns = {{QStringLiteral("Name"), 417, false}},
    };
    return family;
}

std::unique_ptr<TSVRecordUIFrm> TSVPL::NewForm() const
{
    return std::make_unique<TSVPLUIFrm>();
}
