/*
 * Declares the organization's editor, which adds no fields of its own.
 */
#pragma once

#include "SVDepartmentUI.h"

class TSVOrganizationUIFrm : public TSVPeopleUnitUIFrm {
    Q_OBJECT

public:
    TSVOrganizationUIFrm();
};
