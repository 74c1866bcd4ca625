/*
 * Declares the list window that creates hold components for its commands.
 */
#pragma once

#include "SVListUI.h"

class TSVHoldsUIFrm : public TSVListUIFrm {
    Q_OBJECT

public:
    TSVHoldsUIFrm();

protected:
    TSVRecord* NewRecord() override;
};
