#pragma once

#include "SVRecord.h"

class TSVUDFUIFrm;

// User-defined fields: the named fields of the server's records that document types and master
// document types assign. Fields of the lookup-set format are edited by their own editor
// (SVUDFLUS) but modified and deleted through the requests of this family.
const TSVRecordFamily& UDFFamily();

// What the lists show for a format; a value no format has is shown as it is.
QString UDFFormatCaption(const QString& FormatValue);
QString UDFFormatValue(TKWUDFFormat Format);

class TSVUDF : public TSVRecord {
    Q_OBJECT

public:
    explicit TSVUDF(QWidget* Owner) : TSVRecord(Owner, UDFFamily()) {}

    int GetUDF(const QString& IDText, TSVTP* CallerTP, bool Show, bool Modal);
    int CreateUDF(TSVTP* CallerTP, bool Show, bool Modal);
    int DeleteUDF(const QString& IDText, TSVTP* CallerTP, bool Show, bool Modal);

    TSVUDFUIFrm* UDFForm() const;

protected:
    std::unique_ptr<TSVRecordUIFrm> NewForm() const override;

private:
    int ShowPrepared(bool Show, bool Modal);
};
