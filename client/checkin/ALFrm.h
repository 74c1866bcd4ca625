#pragma once

#include "RecordLogFrm.h"

// The field changes logged for one record: who changed which field, when, from what to what.
class TALFrm : public TRecordLogFrm {
    Q_OBJECT

public:
    explicit TALFrm(QWidget* Owner = nullptr);

    void GetAuditLog(const TSVTP& CallerTP);
};

// The audit log window of the run, created in the start order; nullptr before and after.
extern QPointer<TALFrm> ALFrm;
