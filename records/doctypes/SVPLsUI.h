/*
 * Declares the physical locations list window and its record factory.
 */
#pragma once

#include "SVListUI.h"

class TSVPLsUIFrm : public TSVListUIFrm {
    Q_OBJECT

public:
    TSVPLsUIFrm();

protected:
    TSVRecord* NewRecord() override;
};
