#pragma once

#include "SVPicker.h"

// One row per database name; names are not unique, so rows carry tags of the grid's choosing.
class TSVKDXDBsUIFrm : public TSVPickerUIFrm {
    Q_OBJECT

public:
    TSVKDXDBsUIFrm();

protected:
    bool FillFromReply(const QString& ResponseText, int ID) override;
};
