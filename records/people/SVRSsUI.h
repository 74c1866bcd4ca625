/*
 * The list window for retention schedules, which supplies their record objects.
 */
#pragma once

#include "SVListUI.h"

class TSVRSsUIFrm : public TSVListUIFrm {
    Q_OBJECT

public:
    TSVRSsUIFrm();

protected:
    TSVRecord* NewRecord() override;
};
