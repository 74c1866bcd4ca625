/*
 * Describes organizations to the shared record code and supplies their editor window.
 */
#include "SVOrganization.h"

#include "SVOrganizationUI.h"

const TSVRecordFamily& OrganizationFamily()
{
    // No MethodEnum is set and Columns is empty, as no list is described here. Deletion goes
    // through the person method, unlike the other three commands.
    static const TSVRecordFamily family{
        .X = QStringLiteral("Organization"),
        .DisplayName = QStringLiteral("Organization"),
        .PluralName = QStringLiteral("Organizations"),
        .MethodGet = TKWMethod::MethodGetOrg,
        .MethodCreate = TKWMethod::MethodCreateOrg,
        .MethodModify = TKWMethod::MethodModifyOrg,
        .MethodDelete = TKWMethod::MethodDeletePerson,
        .RecordClientSize = {427, 103},
        .RecordMinimumSize = {305, 130},
        .Columns = {},
    };
    return family;
}

std::unique_ptr<TSVRecordUIFrm> TSVOrganization::NewForm() const
{
    return std::make_unique<TSVOrganizationUIFrm>();
}
