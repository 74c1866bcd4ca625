/*
 * The list window for security levels, which supplies their record objects.
 */
#pragma once

#include "SVListUI.h"

class TSVSLsUIFrm : public TSVListUIFrm {
    Q_OBJECT

public:
    TSVSLsUIFrm();

protected:
    TSVRecord* NewRecord() override;
};
