#pragma once

#include "SVFamilyForm.h"
#include "SVLUSPickers.h"

#include <QPoint>
#include <QPointer>
#include <QStringList>

class QAction;
class QMenu;
class QPushButton;
class TSVCC;
class TSVMDTCI;
class TSVMDTQuery;
class TSVMDTRecsCommands;
class TreeGridView;

// The window of the master-document-type records list.
class TSVMDTRecsUIFrm : public TSVFamilyForm {
    Q_OBJECT

public:
    TSVMDTRecsUIFrm();
    ~TSVMDTRecsUIFrm() override;

    TreeGridView* FTV;
    QPushButton* SavedSearchesBtn;
    QPushButton* RefreshBtn;
    QPushButton* ViewAllBtn;
    QPushButton* RefineSearchBtn;
    QPushButton* SelectAllBtn;
    QPushButton* OKBtn;
    TSVCC* CC;

    QMenu* PUM;
    QAction* PUMCreateRecord;
    QAction* PUMModifyRecord;
    QAction* PUMDeleteRecord;
    QAction* PUMConsolidateDuplicateRecords;
    QAction* PUMSourceDocuments;
    QAction* PUMPrintBarcodes;
    QAction* PUMExecuteRecordWorkflow;
    QAction* PUMExporttoCSV;
    QMenu* PUMMergetoRavelbook;
    QMenu* PUMCopyJob;
    QAction* PUMAssignNewGuest;
    QAction* PUMAssignExistingGuest;
    QAction* PUMSelectAll;
    QAction* PUMDeselectAll;
    QAction* PUMInvertSelection;
    QAction* PUMCustomizeColumns;
    QAction* PUMClearResults;
    // The commands on the chosen records: source documents, barcodes, workflows, guests, Ravelbooks.
    TSVMDTRecsCommands* Commands;

    QMenu* ViewPUM;
    QAction* ViewPUMAllRecords;
    QAction* ViewPUMUnlinkedRecords;
    QAction* ViewPUMDuplicateRecords;
    QAction* ViewPUMUniqueUDF;

    // What the component hands over before each show.
    QString MDTName;
    QPointer<TSVMDTQuery> Query;
    QPointer<TSVMDTCI> MDTCI;
    QStringList RavelbookRows;
    bool CreateOnShow = false;
    bool SavedSearchesOnShow = false;
    QString RegKeyPath;  // the component's key, where the columns live

    // What the last records reply said.
    int DisplayUDFNumber = 0;
    int DisplayUDF2Number = 0;
    bool Replied = false;
    bool DupesView = false;
    int DupeCol = -1;
    double Seconds = 0;
    QString UDFColConfig;
    QStringList UDFFormats;
    QStringList UDFNames;
    QStringList ConsolidationList;

    // The records query last sent on TP, which Refresh sends again.
    struct TLastQuery {
        TKWMethod Method = TKWMethod::MethodInvalid;
        QString MethodText;
        QStringList PostParams;
        QStringList RequestHeaders;
    };
    TLastQuery LastQuery;
    void NoteQuery();

    // The record ID of a row (its column 1) and of the focused row; empty without one.
    QString FocusedID() const;
    QStringList CheckedIDs() const;
    // Every checked row and the focused one, in the list's order: the record's ID and its text in
    // Column.
    QList<TKWLUSPickedRow> CheckedOrFocusedRecords(int Column) const;

    void PUMPopup();
    void PUMCreateRecordClick();
    void PUMModifyRecordClick();
    void PUMDeleteRecordClick();
    void PUMConsolidateDuplicateRecordsClick();
    void PUMExporttoCSVClick();
    void PUMCustomizeColumnsClick();
    void PUMClearResultsClick();
    void ViewAllBtnClick();
    void ViewPUMUnlinkedRecordsClick();
    void ViewPUMDulicateRecordsClick();
    void ViewPUMUniqueUDFClick();
    void RefreshBtnClick();
    void RefineSearchBtnClick();
    void SavedSearchesBtnClick();
    void OKBtnClick();
    void MDTRecordChanged(const QString& ResponseText, const QStringList& ResponseHeaders, int ID, TSVAction Action);

    void done(int result) override;
    void reject() override;

protected:
    void FormShow() override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormClose();
    void RestoreColumns();
    void SaveColumns();
    void TPComplete(const QString& ResponseText, const QStringList& ResponseHeaders);
    void TPFailure(const QString& StatusText, int StatusCode, int ID);
    void RecordsReply(const QString& ResponseText, const QStringList& ResponseHeaders);
    void RemoveRowsReply(const QString& ResponseText);
    // Replaces the user-defined columns when the configuration line differs from the stored one;
    // true when it did.
    bool ApplyColumnConfig(const QString& Config);
    void SetRowFields(const QModelIndex& Row, const QStringList& Fields, int FirstField);
    QModelIndex RowOfID(const QString& ID) const;
    void SendView(const QString& ActiveMsg, const QStringList& Headers);
    void SendCommand(const QString& ActiveMsg, TKWMethod Method, const QString& MethodText, const QStringList& Headers,
                     const QStringList& Params);
    void UpdateRefresh();
    void RebuildRavelbookMenus();
    void FTVKeyDown(QKeyEvent* event, bool& handled);
    void FTVMouseUp(const QPoint& Position);
    void PopupAt(const QPoint& GlobalPosition);
    void SetupPainting();
    void SetupSorting();

    QPoint hintOrigin_;
};
