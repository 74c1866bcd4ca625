#pragma once

#include "SVRecordUI.h"

// The document type editor. It keeps the classification a new type goes into.
class TSVDTUIFrm : public TSVRecordUIFrm {
    Q_OBJECT

public:
    TSVDTUIFrm();

    QString ClassificationID;  // empty until a create names one; "0" is the top level
};
