/*
 * Gives the cubbet list component its own window, TSVDCsUIFrm.
 */
#include "SVDCs.h"

#include "SVDCsUI.h"

std::unique_ptr<TSVListUIFrm> TSVDCs::NewForm() const
{
    return std::make_unique<TSVDCsUIFrm>();
}
