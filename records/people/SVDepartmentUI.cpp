#include "SVDepartmentUI.h"

#include "SVDepartment.h"
#include "SVTP.h"

#include <QLineEdit>

TSVPeopleUnitUIFrm::TSVPeopleUnitUIFrm(const TSVRecordFamily& Family) : TSVRecordUIFrm(Family) {}

QStringList TSVPeopleUnitUIFrm::WireFields() const
{
    // The name goes as typed: leading blanks are part of it.
    if (TP->Action == TSVAction::ActionCreate)
        return {NameTxt->text(), parentIDText_};
    return {NameTxt->text()};
}

TSVDepartmentUIFrm::TSVDepartmentUIFrm() : TSVPeopleUnitUIFrm(DepartmentFamily()) {}
