/*
 * Makes the list window that shows the security levels.
 */
#include "SVSLs.h"

#include "SVSLsUI.h"

std::unique_ptr<TSVListUIFrm> TSVSLs::NewForm() const
{
    return std::make_unique<TSVSLsUIFrm>();
}
