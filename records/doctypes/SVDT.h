#pragma once

#include "SVRecord.h"

class TSVDTUIFrm;

// The server's document types: the record component views, creates inside a classification and
// deletes one or several types in one request.
const TSVRecordFamily& DTFamily();

class TSVDT : public TSVRecord {
    Q_OBJECT

public:
    explicit TSVDT(QWidget* Owner) : TSVRecord(Owner, DTFamily()) {}

    int GetDT(const QString& IDText, TSVTP* CallerTP, bool Show, bool Modal);
    // "0" creates the type at the top level. Nothing is sent before the user confirms.
    int CreateDT(const QString& ClassificationIDText, TSVTP* CallerTP, bool Show, bool Modal);
    // IDsText is comma text; each ID is its own parameter, and several IDs report ID -1.
    int DeleteDT(const QString& IDsText, TSVTP* CallerTP, bool Show, bool Modal);

    TSVDTUIFrm* DTForm() const;

protected:
    std::unique_ptr<TSVRecordUIFrm> NewForm() const override;

private:
    TSVDTUIFrm& ReadyForm(TSVTP* CallerTP);
};
