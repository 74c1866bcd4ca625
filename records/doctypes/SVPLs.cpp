/*
 * Gives the physical locations list its own window.
 */
#include "SVPLs.h"

#include "SVPLsUI.h"

std::unique_ptr<TSVListUIFrm> TSVPLs::NewForm() const
{
    return std::make_unique<TSVPLsUIFrm>();
}
