/*
 * Builds the physical location editor purely from the family's description.
 */
#include "SVPLUI.h"

#include "SVPL.h"

TSVPLUIFrm::TSVPLUIFrm() : TSVRecordUIFrm(PLFamily()) {}
