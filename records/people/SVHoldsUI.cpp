/*
 * Lists holds in the shared window, adding only their record component.
 */
#include "SVHoldsUI.h"

#include "SVHold.h"

TSVHoldsUIFrm::TSVHoldsUIFrm() : TSVListUIFrm(HoldFamily()) {}

TSVRecord* TSVHoldsUIFrm::NewRecord()
{
    return new TSVHold(this);
}
