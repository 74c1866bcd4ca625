#pragma once

#include "ServerSearchFrm.h"

#include <QModelIndexList>
#include <QPoint>
#include <QPointer>

class QAction;

// The documents checked out on the server, by any user, searched by check-out date, by who has
// them and by check-in date; an administrator discards check-outs on their users' behalf.
class TCOMgmtFrm : public TServerSearchFrm {
    Q_OBJECT

public:
    explicit TCOMgmtFrm(QWidget* Owner = nullptr);

    TSVDTP2* CODTDTP;
    TSVLUS* COByLUS;
    TSVDTP2* CIDTDTP;
    QAction* PUMCheckInDiscard;
    QAction* PUMSelectAll;
    QAction* PUMDeselectAll;
    QAction* PUMInvertSelection;

    void SearchBtnClick() override;
    void ClearSearchClick() override;
    // Discards the check-outs of the checked rows, or of the selected row when none is checked,
    // once the user agrees.
    void PUMCheckInDiscardClick();
    // "Record #<ID> (<type name>)" and a line for each shown column from the fourth on that has a
    // value.
    QString RowHint(const QModelIndex& Row) const;

protected:
    void TPComplete(const QString& ResponseText, const QStringList& ResponseHeaders) override;
    void UpdatePUM() override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void ShowRows(const QString& ResponseText);
    void RemoveDiscarded(const QString& ResponseText);
    QModelIndexList DiscardRows() const;
    QString DiscardCaption() const;

    QPoint hintPoint_;
};

// The check-out management window of the run, created in the start order; nullptr before and after.
extern QPointer<TCOMgmtFrm> COMgmtFrm;
