#pragma once

#include "SVRecord.h"

// Named places that records are filed at; the results show a record's location and the main
// window assigns one to the chosen records.
const TSVRecordFamily& PLFamily();

class TSVPL : public TSVRecord {
    Q_OBJECT

public:
    explicit TSVPL(QWidget* Owner) : TSVRecord(Owner, PLFamily()) {}

    int GetPL(const QString& IDText, TSVTP* CallerTP, bool Show, bool Modal) { return Get(IDText, CallerTP, Show, Modal); }
    int CreatePL(TSVTP* CallerTP, bool Show, bool Modal) { return Create(CallerTP, Show, Modal); }
    int DeletePL(const QString& IDText, TSVTP* CallerTP, bool Show, bool Modal)
    {
        return Delete(IDText, CallerTP, Show, Modal);
    }

protected:
    std::unique_ptr<TSVRecordUIFrm> NewForm() const override;
};
