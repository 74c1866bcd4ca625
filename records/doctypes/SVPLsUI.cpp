/*
 * Lists physical locations and supplies the record component for them.
 */
#include "SVPLsUI.h"

#include "SVPL.h"

TSVPLsUIFrm::TSVPLsUIFrm() : TSVListUIFrm(PLFamily()) {}

TSVRecord* TSVPLsUIFrm::NewRecord()
{
    return new TSVPL(this);
}
