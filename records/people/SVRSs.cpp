/*
 * Lists retention schedules by passing the call to the shared enumeration.
 */
#include "SVRSs.h"

#include "SVRSsUI.h"

int TSVRSs::EnumRSs(TSVTP* CallerTP, bool Show, bool Modal)
{
    return Enum(CallerTP, Show, Modal);
}

std::unique_ptr<TSVListUIFrm> TSVRSs::NewForm() const
{
    return std::make_unique<TSVRSsUIFrm>();
}
