#pragma once

#include "SVRecordUI.h"

// The security flag's editor: the name field alone, as the base window has it.
class TSVSCUIFrm : public TSVRecordUIFrm {
    Q_OBJECT

public:
    TSVSCUIFrm();
};
