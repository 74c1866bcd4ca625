#pragma once

#include "MDTFieldBand.h"

#include <QList>
#include <QPointer>
#include <QStringList>

#include <optional>

class QComboBox;
class QLabel;
class QPushButton;
class TSVBool;
class TSVDTP;
class TSVFieldControl;
class TSVInt;
class TSVLUS;
class TSVTP;
class TSVTxt;

// The window of a master-document-type record entry: the MDT's entry form built at run time from
// the server's definition (empty, or with the record's values to modify), the record workflow
// to run on the record, OK and Cancel.
class TSVMDTCIUIFrm : public TMDTFieldWindow {
    Q_OBJECT

public:
    TSVMDTCIUIFrm();
    ~TSVMDTCIUIFrm() override;

    QLabel* RWFLbl;
    QComboBox* RWFCB;
    QPushButton* OKBtn;

    QString MDTName;
    // Empty while creating.
    QString RecordID;
    // The IDs behind the workflow choices; empty until the list was asked for.
    QStringList RWFIDs;
    // The workflow list's own request component: a drop-down never silences the definition or
    // the save running on TP.
    TSVTP* RWFTP;

    TOnCompleteActionEvent OnComplete;
    TOnCancelledActionEvent OnCancelled;
    TOnFailureActionEvent OnFailure;

    // The controls of the last definition, each kind in the order the reply gave them.
    QList<TSVTxt*> TxtFields;
    QList<TSVInt*> IntFields;
    QList<TSVDTP*> DTPFields;
    QList<TSVBool*> BoolFields;
    QList<TSVLUS*> UDFLUSFields;

    void OKBtnClick();
    void RWFCBDropDown();

protected:
    void FormShow() override;

private:
    void ResetWorkflowChoice();
    void TPComplete(const QString& ResponseText, const QStringList& ResponseHeaders, int ID);
    void TPCancelled(int ID);
    void TPFailure(const QString& StatusText, int StatusCode, int ID);
    void LoadWorkflows(const QString& ResponseText);
    void ClearFields();
    void BuildFields(const QString& ResponseText);
    TSVFieldControl* AddField(const QStringList& Line, int Top);
    // The record ID, the workflow ID, then one block per field; none when a field refused its value.
    std::optional<QStringList> EntryParams();
    bool CheckLookup(TSVLUS* Lookup);
    void Send(const QStringList& Params);

    bool completed_ = false;
};
