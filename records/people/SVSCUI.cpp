/*
 * Builds the security flag editor from the shared record window.
 */
#include "SVSCUI.h"

#include "SVSC.h"

TSVSCUIFrm::TSVSCUIFrm() : TSVRecordUIFrm(SCFamily()) {}
