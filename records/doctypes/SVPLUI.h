#pragma once

#include "SVRecordUI.h"

// The physical location's editor: the name field alone, as the base window has it.
class TSVPLUIFrm : public TSVRecordUIFrm {
    Q_OBJECT

public:
    TSVPLUIFrm();
};
