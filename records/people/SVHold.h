#pragma once

#include "SVRecord.h"

// Named record holds of the retention administration, each active for a period and answered for
// by one person, department or organization. Elsewhere a hold is referred to by its ID.
const TSVRecordFamily& HoldFamily();

class TSVHold : public TSVRecord {
    Q_OBJECT

public:
    explicit TSVHold(QWidget* Owner) : TSVRecord(Owner, HoldFamily()) {}

    int GetHold(const QString& IDText, TSVTP* CallerTP, bool Show, bool Modal)
    {
        return Get(IDText, CallerTP, Show, Modal);
    }
    int CreateHold(TSVTP* CallerTP, bool Show, bool Modal) { return Create(CallerTP, Show, Modal); }
    int DeleteHold(const QString& IDText, TSVTP* CallerTP, bool Show, bool Modal)
    {
        return Delete(IDText, CallerTP, Show, Modal);
    }

protected:
    std::unique_ptr<TSVRecordUIFrm> NewForm() const override;
};
