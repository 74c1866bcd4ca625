#pragma once

#include "SVFamilyForm.h"

#include <QList>
#include <QPointer>

class QPushButton;
class QScrollArea;
class TMDTFieldBand;
class TSVBool;
class TSVDTP2;
class TSVFieldControl;
class TSVInt;
class TSVLUS;
class TSVMDTQuery;
class TSVMDTRecs;
class TSVTxt;

// The window of the master-document-type record search: the search form's fields built from the
// server's reply, Search and Cancel.
class TSVMDTQueryUIFrm : public TSVFamilyForm {
    Q_OBJECT

public:
    TSVMDTQueryUIFrm();
    ~TSVMDTQueryUIFrm() override;

    QScrollArea* SB;
    QPushButton* SearchBtn;
    QPushButton* CancelBtn;

    QString MDTName;
    QPointer<TSVMDTRecs> MDTRecs;
    QPointer<TSVMDTQuery> Query;
    bool ShowRecs = true;

    // The controls of the last search form, each kind in the order the reply gave them.
    QList<TSVTxt*> TxtFields;
    QList<TSVInt*> IntFields;
    QList<TSVDTP2*> DTPFields;
    QList<TSVBool*> BoolFields;
    QList<TSVLUS*> UDFLUSFields;

    void SearchBtnClick();
    void done(int result) override;
    void reject() override;

protected:
    void FormShow() override;

private:
    void TPComplete(const QString& ResponseText);
    void TPFailure(const QString& StatusText, int StatusCode, int ID);
    void ClearFields();
    void BuildFields(const QString& ResponseText);
    TSVFieldControl* AddField(int Kind, int ID, const QString& Caption, int Top);
    // One criterion per filled field; none when a field's check refused its text.
    std::optional<QStringList> Criteria();

    TMDTFieldBand* fields_ = nullptr;
};
