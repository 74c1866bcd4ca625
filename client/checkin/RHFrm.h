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


    void done(int result) override;

protected:
    void PlaceOnShow() override;
};

// The record history window of the run, created in the start order; nullptr before and after.
extern QPointer<TRHFrm> RHFrm;
