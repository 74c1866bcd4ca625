/*
 * Ties the shared list window to the security level family.
 */
#include "SVSLsUI.h"

#include "SVSL.h"

TSVSLsUIFrm::TSVSLsUIFrm() : TSVListUIFrm(SLFamily()) {}

TSVRecord* TSVSLsUIFrm::NewRecord()
{
    return new TSVSL(this);
}
