/*
 * The list window for security flags, which supplies their record objects.
 */
#pragma once

#include "SVListUI.h"

class TSVSCsUIFrm : public TSVListUIFrm {
    Q_OBJECT

public:
    TSVSCsUIFrm();

protected:
    TSVRecord* NewRecord() override;
};
