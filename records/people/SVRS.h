#pragma once

#include "SVRecord.h"

// Retention schedules: how long the records a schedule is applied to are kept, counted from what,
// and how they are disposed of at the end.
const TSVRecordFamily& RSFamily();

class TSVRS : public TSVRecord {
    Q_OBJECT

public:
    explicit TSVRS(QWidget* Owner) : TSVRecord(Owner, RSFamily()) {}

    int GetRS(const QString& IDText, TSVTP* CallerTP, bool Show, bool Modal) { return Get(IDText, CallerTP, Show, Modal); }
    int CreateRS(TSVTP* CallerTP, bool Show, bool Modal) { return Create(CallerTP, Show, Modal); }
    int DeleteRS(const QString& IDText, TSVTP* CallerTP, bool Show, bool Modal)
    {
        return Delete(IDText, CallerTP, Show, Modal);
    }

protected:
    std::unique_ptr<TSVRecordUIFrm> NewForm() const override;
};
