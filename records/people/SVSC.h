#pragma once

#include "SVRecord.h"

// Named security markers; a record, document type or person carries any number of them, referred
// to by their IDs.
const TSVRecordFamily& SCFamily();

class TSVSC : public TSVRecord {
    Q_OBJECT

public:
    explicit TSVSC(QWidget* Owner) : TSVRecord(Owner, SCFamily()) {}

    int GetSC(const QString& IDText, TSVTP* CallerTP, bool Show, bool Modal) { return Get(IDText, CallerTP, Show, Modal); }
    int CreateSC(TSVTP* CallerTP, bool Show, bool Modal) { return Create(CallerTP, Show, Modal); }
    int DeleteSC(const QString& IDText, TSVTP* CallerTP, bool Show, bool Modal)
    {
        return Delete(IDText, CallerTP, Show, Modal);
    }

protected:
    std::unique_ptr<TSVRecordUIFrm> NewForm() const override;
};
