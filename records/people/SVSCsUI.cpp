/*
 * Ties the shared list window to the security flag family.
 */
#include "SVSCsUI.h"

#include "SVSC.h"

TSVSCsUIFrm::TSVSCsUIFrm() : TSVListUIFrm(SCFamily()) {}

TSVRecord* TSVSCsUIFrm::NewRecord()
{
    return new TSVSC(this);
}
