#pragma once

#include "SVRecord.h"

class TSVPortalUIFrm;

// The server's one portal configuration: viewed and modified, never created or deleted.
const TSVRecordFamily& PortalFamily();

class TSVPortal : public TSVRecord {
    Q_OBJECT

public:
    explicit TSVPortal(QWidget* Owner) : TSVRecord(Owner, PortalFamily()) {}

    // Fetches the configuration; the window's modal result when shown modally, else 0.
    int GetPortal(TSVTP* CallerTP, bool Show, bool Modal);

    TSVPortalUIFrm* PortalForm() const;

protected:
    std::unique_ptr<TSVRecordUIFrm> NewForm() const override;

private:
    // There is one configuration, so there is nothing to address, create or delete.
    using TSVRecord::Create;
    using TSVRecord::Delete;
    using TSVRecord::Get;
};
