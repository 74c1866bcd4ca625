#pragma once

#include "SVRecord.h"

// Named, numbered security levels. Elsewhere a level is referred to by its number, not its ID.
const TSVRecordFamily& SLFamily();

class TSVSL : public TSVRecord {
    Q_OBJECT

public:
    explicit TSVSL(QWidget* Owner) : TSVRecord(Owner, SLFamily()) {}

    int GetSL(const QString& IDText, TSVTP* CallerTP, bool Show, bool Modal) { return Get(IDText, CallerTP, Show, Modal); }
    int CreateSL(TSVTP* CallerTP, bool Show, bool Modal) { return Create(CallerTP, Show, Modal); }
    int DeleteSL(const QString& IDText, TSVTP* CallerTP, bool Show, bool Modal)
    {
        return Delete(IDText, CallerTP, Show, Modal);
    }

protected:
    std::unique_ptr<TSVRecordUIFrm> NewForm() const override;
};
