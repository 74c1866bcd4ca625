#pragma once

#include "RecordLogFrm.h"

#include <QPointer>

class TSVTP;

// Who did what to one record or its document, and when.
class TRHFrm : public TRecordLogFrm {
    Q_OBJECT

public:
    explicit TRHFrm(QWidget* Owner = nullptr);

    void GetRecordHistory(const TSVTP& CallerTP);

    // The text of an event cell: the audit event of its code; blank for a code the log does not
    // know, a text that is no number included.
    static QString EventText(const QString& cell);

    void done(int result) override;

protected:
    void PlaceOnShow() override;
};

// The record history window of the run, created in the start order; nullptr before and after.
extern QPointer<TRHFrm> RHFrm;
