#include "SVDTUI.h"

#include "SVDT.h"

TSVDTUIFrm::TSVDTUIFrm() : TSVRecordUIFrm(DTFamily()) {}
