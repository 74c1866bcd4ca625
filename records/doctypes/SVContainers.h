#pragma once

#include "SVPicker.h"

const TSVRecordFamily& ContainerFamily();

// The server's nested containers as a tree loaded one level at a time; the caller takes the
// focused node: its tag is the container ID, its cell 0 the name.
class TSVContainers : public TSVPicker {
    Q_OBJECT

public:
    explicit TSVContainers(QWidget* Owner) : TSVPicker(Owner, ContainerFamily()) {}

    // ParentID "0" asks for the top level.
    int EnumContainers(TSVTP* CallerTP, const QString& ParentID, bool Show, bool Modal);

protected:
    std::unique_ptr<TSVPickerUIFrm> NewForm() const override;
};
