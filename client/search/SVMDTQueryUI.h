#pragma once

#include "MDTFieldBand.h"

#include <QList>
#include <QPointer>

class QPushButton;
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
class TSVMDTQueryUIFrm : public TMDTFieldWindow {
    Q_OBJECT

public:
    TSVMDTQueryUIFrm();

    QPushButton* SearchBtn;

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
};
