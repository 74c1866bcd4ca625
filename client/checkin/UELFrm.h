#pragma once

#include "ServerSearchFrm.h"

#include <QPointer>

class QAction;

// The events the server logged for chosen users within a date range, read only, exported as CSV.
class TUELFrm : public TServerSearchFrm {
    Q_OBJECT

public:
    explicit TUELFrm(QWidget* Owner = nullptr);

    TSVDTP2* DateDTP;
    TSVLUS* UserLUS;
    QAction* PUMExport;

    void SearchBtnClick() override;
    void ClearSearchClick() override;
    // Asks for the CSV file and writes the shown rows into it, under a header line of the captions.
    void ExportClick();

protected:
    void TPComplete(const QString& ResponseText, const QStringList& ResponseHeaders) override;
    void UpdatePUM() override;
};

// The user event log window of the run, created in the start order; nullptr before and after.
extern QPointer<TUELFrm> UELFrm;
