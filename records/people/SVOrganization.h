/*
 * Declares the organization component, a people unit with its own family description and editor.
 */
#pragma once

#include "SVDepartment.h"

// Organizations: the top units of the people tree.
const TSVRecordFamily& OrganizationFamily();

class TSVOrganization : public TSVPeopleUnit {
    Q_OBJECT

public:
    explicit TSVOrganization(QWidget* Owner) : TSVPeopleUnit(Owner, OrganizationFamily()) {}

    int GetOrganization(const QString& IDText, TSVTP* CallerTP, bool Show, bool Modal)
    {
        return Get(IDText, CallerTP, Show, Modal);
    }
    // A new organization is created under the parent given here, whereas GetOrganization finds an
    // existing one by its own ID.
    int CreateOrganization(const QString& ParentIDText, TSVTP* CallerTP, bool Show, bool Modal)
    {
        return CreateUnit(ParentIDText, CallerTP, Show, Modal);
    }

protected:
    std::unique_ptr<TSVRecordUIFrm> NewForm() const override;
};
