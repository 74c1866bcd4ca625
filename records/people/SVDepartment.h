#pragma once

#include "SVRecord.h"

class TSVPeopleUnitUIFrm;

// Departments: units of the people tree inside organizations or at its top.
const TSVRecordFamily& DepartmentFamily();

// The record component of an organizational unit. Persons and units share one numbering on the
// server, so a unit is deleted by the person request.
class TSVPeopleUnit : public TSVRecord {
    Q_OBJECT

public:
    using TSVRecord::TSVRecord;

    TSVPeopleUnitUIFrm* UnitForm() const;

    int DeletePerson(const QString& IDText, TSVTP* CallerTP, bool Show, bool Modal)
    {
        return Delete(IDText, CallerTP, Show, Modal);
    }

protected:
    // ParentIDText: the unit the new one goes under, "0" for the top of the tree.
    int CreateUnit(const QString& ParentIDText, TSVTP* CallerTP, bool Show, bool Modal);
};

class TSVDepartment : public TSVPeopleUnit {
    Q_OBJECT

public:
    explicit TSVDepartment(QWidget* Owner) : TSVPeopleUnit(Owner, DepartmentFamily()) {}

    int GetDepartment(const QString& IDText, TSVTP* CallerTP, bool Show, bool Modal)
    {
        return Get(IDText, CallerTP, Show, Modal);
    }
    int CreateDepartment(const QString& ParentIDText, TSVTP* CallerTP, bool Show, bool Modal)
    {
        return CreateUnit(ParentIDText, CallerTP, Show, Modal);
    }

protected:
    std::unique_ptr<TSVRecordUIFrm> NewForm() const override;
};
