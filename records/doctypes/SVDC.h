#pragma once

#include "SVRecord.h"

class TSVDCUIFrm;

// Document cubbets: the named folders on the server machine where the server keeps documents; each
// document type names the cubbet its documents go to. With Kelmarsh set the same component edits
// the web portal's single cubbet: its server path and the user-defined field that goes with it.
const TSVRecordFamily& DCFamily();

class TSVDC : public TSVRecord {
    Q_OBJECT

public:
    explicit TSVDC(QWidget* Owner) : TSVRecord(Owner, DCFamily()) {}

    bool Kelmarsh = false;

    int GetDC(const QString& IDText, TSVTP* CallerTP, bool Show, bool Modal);
    int CreateDC(TSVTP* CallerTP, bool Show, bool Modal);
    int DeleteDC(const QString& IDText, TSVTP* CallerTP, bool Show, bool Modal);

    TSVDCUIFrm* DCForm() const;

protected:
    std::unique_ptr<TSVRecordUIFrm> NewForm() const override;
    // The portal's cubbet names its window and its running request after the portal, whatever
    // the caller set as caption.
    void PrepareForm(TSVRecordUIFrm& Form) override;
};
