#pragma once

#include "SVPicker.h"

const TSVRecordFamily& KDXDBFamily();

// The accounting practice databases the server knows of, offered by name.
class TSVKDXDBs : public TSVPicker {
    Q_OBJECT

public:
    explicit TSVKDXDBs(QWidget* Owner) : TSVPicker(Owner, KDXDBFamily()) {}

    int EnumKDXDBs(TSVTP* CallerTP, bool Show, bool Modal);

protected:
    std::unique_ptr<TSVPickerUIFrm> NewForm() const override;
};
