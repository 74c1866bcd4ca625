/*
 * Describes the security level family to the shared record and list code: its server methods,
 * captions, sizes and two list columns, name and level. It also makes the editor window for one
 * level.
 */
#include "SVSL.h"

#include "SVSLUI.h"

const TSVRecordFamily& SLFamily()
{
    // Initialised once; later calls return the same object.
    static const TSVRecordFamily family{
        .X = QStringLiteral("SL"),
        .DisplayName = QStringLiteral("Security Level"),
        .PluralName = QStringLiteral("Security Levels"),
        .MethodEnum = TKWMethod::MethodEnumSLs,
        .MethodGet = TKWMethod::MethodGetSL,
        .MethodCreate = TKWMethod::MethodCreateSL,
        .MethodModify = TKWMethod::MethodModifySL,
        .MethodDelete = TKWMethod::MethodDeleteSL,
        .RecordClientSize = {427, 135},
        .RecordMinimumSize = {305, 162},
        .Columns = {{QStringLiteral("Name"), 319, false}, {QStringLiteral("Level"), 99, true}},
    };
    return family;
}

std::unique_ptr<TSVRecordUIFrm> TSVSL::NewForm() const
{
    return std::make_unique<TSVSLUIFrm>();
}
