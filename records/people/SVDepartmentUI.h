#pragma once

#include "SVRecordUI.h"

// The editor of an organizational unit of the people tree (department or organization): its name,
// and while it is created, the unit it goes under.
class TSVPeopleUnitUIFrm : public TSVRecordUIFrm {
    Q_OBJECT

public:
    explicit TSVPeopleUnitUIFrm(const TSVRecordFamily& Family);

    // "0" puts the new unit at the top of the tree.
    void SetParentIDText(const QString& ParentIDText) { parentIDText_ = ParentIDText; }
    QString ParentIDText() const { return parentIDText_; }

protected:
    QStringList WireFields() const override;

private:
    QString parentIDText_;
};

class TSVDepartmentUIFrm : public TSVPeopleUnitUIFrm {
    Q_OBJECT

public:
    TSVDepartmentUIFrm();
};
