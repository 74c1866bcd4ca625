#pragma once

#include "CheckInChain.h"
#include "SVEntryForm.h"

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QTabWidget;
class QToolButton;
class QWidget;
class TCheckInContext;
class TSVBool;
class TSVDTP;
class TSVFieldControl;
class TSVInt;
class TSVLUS;
class TSVTP;
class TSVTxt;

// The one window through which a record is created or modified and its document checked in: the
// caller fills the fields that say what to do and shows it modally; the form asks for the
// document types and the chosen type's entry form, builds a control per field, creates or
// modifies the record, uploads the document and its contents, updates the results and closes.
class TCheckInFrm : public QDialog {
    Q_OBJECT

public:
    explicit TCheckInFrm(TCheckInContext& Context, QWidget* Owner = nullptr);
    ~TCheckInFrm() override;

    // Set by the caller.
    QString FileName;
    QString ContentFilename;
    qint64 TargetNode = 0;  // a results row's tag; a container row makes the record its child
    TSVTP* CallerTP = nullptr;
    QString RecordID;
    QString RecordTitle;
    QString DefaultTitle;
    QString DTID;
    QString DTName;
    QString AncestorRecID;
    bool KeepOpen = false;
    bool KeepValues = false;
    bool AutoSubmit = false;
    // Both start as the user's preferences say.
    bool DeleteAfterUpload = false;
    bool SendToRecycleBin = false;
    bool RestrictToDocStatus = false;
    bool ModifyUDFMode = false;
    bool ModifyDTMode = false;

    // Shared state: the other selected records, and after a create the new record IDs.
    QStringList RecordIDs;
    bool UploadRetry = false;
    bool TypeChooserMode = false;

    void RequestEntryForm(const QString& DTID, const QString& DTName, QProgressBar* ProgressBar, QLabel* StatusLabel);
    void OKBtnClick();

    // Controls.
    QLabel* DTLbl;
    QComboBox* DTCB;
    QToolButton* DTBtn;
    QTabWidget* PC;
    QWidget* TS0;
    QScrollArea* SBox0;
    QCheckBox* RecsChk;
    QCheckBox* FFChk;
    QPushButton* AuditLogBtn;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;
    QWidget* StatusPanel;
    QLabel* StatusLbl;
    QProgressBar* StatusPB;
    TSVTP* TP;

    // Entry form state.
    QList<TSVTxt*> TxtFields;
    QList<TSVInt*> IntFields;
    QList<TSVDTP*> DateFields;
    QList<TSVBool*> BoolFields;
    QList<TSVLUS*> LookupFields;
    QStringList TabNames;
    QList<int> TabNextTop;
    QString SLID;
    QStringList SFIDs, SFNames, SGIDs, SGNames;
    QString PLID;
    QString RSID;
    QString MDTValue;
    QString DefinedMDTValue;
    QString MDTLinkedLookup1, MDTLinkedLookup2;

protected:
    void showEvent(QShowEvent* Event) override;
    void setVisible(bool Visible) override;
    void closeEvent(QCloseEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;
    void done(int Result) override;

private:
    bool KeyPreview(QObject* Watched, QKeyEvent* Key);
    void BuildForm();
    void FormShow();
    void FormClose();
    void PrepareRequest(TKWMethod Method, const QString& ActiveText);
    void EnumDTs();
    void ListTypesAskedForMeanwhile();
    void RetrieveRecord();
    void FillDTCB();
    void DTCBCloseUp(int Index);
    void DTCBEdited();
    void DTCBEnter();
    void DTBtnClick();
    void ForgetDT();
    void AuditLogBtnClick();
    void FFChkClick();
    void RecallField();

    void TPComplete(const QString& ResponseText, const QStringList& ResponseHeaders, int ID);
    void TPFailure(const QString& StatusText, int StatusCode, int ID);
    void EnumDTsReply(const QString& ResponseText);

    // The run-time entry form.
    void BuildEntryForm(const QString& ResponseText, const QStringList& ResponseHeaders, bool ForRecord);
    void ClearEntryForm();
    int EnsureTab(const QString& Name);
    QWidget* TabBox(int Tab) const;
    TSVFieldControl* CreateFieldControl(const TEFField& Field, QWidget* Parent, bool ForRecord);
    void LookupValueChange(TSVLUS* Lookup);
    void LookupTrigger(TSVLUS* Lookup, QList<int>& Visited);
    void DateTrigger(TSVDTP* Date);
    bool FieldFiltering() const;

    // OK.
    bool BuildEntryList(TRecordEntryList& List, QStringList& Headers);
    bool ValidateLookups(TRecordEntryList& List);
    bool RecheckLookupSet(TSVLUS* Lookup);
    bool RecheckMDT(TSVLUS* Lookup);
    void ShowField(TSVFieldControl* Control);
    void RefuseField(TSVFieldControl* Control, const QString& Message);
    bool Shown(QWidget* Control) const;
    bool RecordReply(const QString& ResponseText, QString& Error);
    bool CreateReply(const QString& ResponseText, QString& Error);
    bool ModifyReply(const QString& ResponseText, QString& Error);
    void DocumentReply(const QString& ResponseText);
    void ChainFinished();
    void ChainFailed(TCheckInChain::TStep Step, const QString& StatusText, int StatusCode, int ID);
    void ShowUploadRetry();
    void LeaveUploadRetry();

    TCheckInContext& context_;
    TCheckInChain chain_;
    TKWMethod pendingMethod_ = TKWMethod::MethodInvalid;
    QList<QScrollArea*> tabBoxes_;
    QPointer<QWidget> focusControl_;
    int filterTop_ = 20;
    bool finished_ = false;
    bool validating_ = false;
    bool placementRestored_ = false;
    bool typeRowBeforeRetry_ = true;
};
