/*
 * Ties the shared list window to the retention schedule family.
 */
#include "SVRSsUI.h"

#include "SVRS.h"

TSVRSsUIFrm::TSVRSsUIFrm() : TSVListUIFrm(RSFamily()) {}

TSVRecord* TSVRSsUIFrm::NewRecord()
{
    return new TSVRS(this);
}
