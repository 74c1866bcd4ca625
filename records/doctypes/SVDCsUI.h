/*
 * Declares the cubbet list window and its record hook.
 */
#pragma once

#include "SVListUI.h"

class TSVDCsUIFrm : public TSVListUIFrm {
    Q_OBJECT

public:
    TSVDCsUIFrm();

protected:
    TSVRecord* NewRecord() override;
};
