/*
 * Gives the shared people unit editor the organization's family description.
 */
#include "SVOrganizationUI.h"

#include "SVOrganization.h"

TSVOrganizationUIFrm::TSVOrganizationUIFrm() : TSVPeopleUnitUIFrm(OrganizationFamily()) {}
