#pragma once

#include "SVTP.h"

#include <QDialog>
#include <QPointer>

class QAction;
class QMenu;
class QPushButton;
class TreeGridView;
class TSVUDFs;

// Edits the Glimhook queries of the session's server and database: which fields the lookup
// popup offers, in which order, and whether each finds master-document-type records first.
class TGSConfigFrm : public QDialog {
    Q_OBJECT

public:
    explicit TGSConfigFrm(QWidget* Owner = nullptr);

    TreeGridView* FTV;
    QMenu* PUM;
    QAction* PUMAddUDF;
    QAction* PUMAddMDTUDF;
    QAction* PUMRemoveField;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;
    // Lists the fields the user adds; the field list gets its connection from it.
    TSVUDFs* UDFs;

    // The request component the field list copies its connection from; set before showing.
    QPointer<TSVTP> CallerTP;

    void FormShow();
    void PUMPopup();
    void PUMAddUDFClick();
    void PUMAddMDTUDFClick();
    void PUMRemoveFieldClick();
    void OKBtnClick();

protected:
    void showEvent(QShowEvent* Event) override;

private:
    void AddField(bool MDT);
    void AddRow(qint64 FieldID, const QString& Name, const QString& Format, bool MDT);
};

// The form of the run, created in the start order; nullptr before and after.
extern QPointer<TGSConfigFrm> GSConfigFrm;
