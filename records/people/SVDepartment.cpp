/*
 * Describes departments to the shared record code and gives people units their create path. The
 * family's create takes no parent, so CreateUnit runs it first and then hands the parent to the
 * window, whose WireFields adds it to a create request only.
 */
#include "SVDepartment.h"

#include "SVDepartmentUI.h"

const TSVRecordFamily& DepartmentFamily()
{
    static const TSVRecordFamily family{
        .X = QStringLiteral("Department"),
        .DisplayName = QStringLiteral("Department"),
        .PluralName = QStringLiteral("Departments"),
        .MethodGet = TKWMethod::MethodGetDept,
        .MethodCreate = TKWMethod::MethodCreateDept,
        .MethodModify = TKWMethod::MethodModifyDept,
        .MethodDelete = TKWMethod::MethodDeletePerson,
        .RecordClientSize = {427, 103},
        .RecordMinimumSize = {305, 130},
        .Columns = {},
    };
    return family;
}

TSVPeopleUnitUIFrm* TSVPeopleUnit::UnitForm() const
{
    return static_cast<TSVPeopleUnitUIFrm*>(Form());
}

// The family's create runs without showing the window so the parent is kept before a modal display.
int TSVPeopleUnit::CreateUnit(const QString& ParentIDText, TSVTP* CallerTP, bool Show, bool Modal)
{
    Create(CallerTP, false, false);
    UnitForm()->SetParentIDText(ParentIDText);
    // With Show false the unit's window stays hidden and the result is 0.
    return Show ? UnitForm()->ShowForm(Modal) : 0;
}

std::unique_ptr<TSVRecordUIFrm> TSVDepartment::NewForm() const
{
    return std::make_unique<TSVDepartmentUIFrm>();
}
