/*
 * Opens the list of holds through the shared list code and supplies its window.
 */
#include "SVHolds.h"

#include "SVHoldsUI.h"

int TSVHolds::EnumHolds(TSVTP* CallerTP, bool Show, bool Modal)
{
    return Enum(CallerTP, Show, Modal);
}

std::unique_ptr<TSVListUIFrm> TSVHolds::NewForm() const
{
    return std::make_unique<TSVHoldsUIFrm>();
}
