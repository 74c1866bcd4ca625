#pragma once

#include "SVEditorForm.h"

#include <QList>

class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

// The editor window of one record. It shows what a Get fetched, checks the input, sends the
// create or modify on OK and tells its record component of every request's end before it reacts
// itself. A family adds its fields and, where they differ, its check, wire fields and reply.
class TSVRecordUIFrm : public TSVEditorForm {
    Q_OBJECT

public:
    explicit TSVRecordUIFrm(const TSVRecordFamily& Family);

    QLabel* NameLbl;
    QLineEdit* NameTxt;
    QPushButton* OKBtn;

    QString IDText() const { return idText_; }

    // The window's state for each of its component's commands.
    void PrepareView();
    void PrepareCreate();
    void PrepareDelete();

    // Checks the input, then sends the create or modify; a family with its own checks or texts
    // replaces it.
    virtual void OKBtnClick();

    void done(int result) override;

protected:
    void AddField(QLabel* Label, QWidget* Field);
    // A field without a label of its own, as wide as the labels and fields together; it takes the
    // window's spare height (a list), which otherwise stays below the fields.
    void AddField(QWidget* Field);
    // For a family whose name is not one plain edit: the name row leaves the window.
    void LeaveOutNameField();
    // Sends a create or modify with its method, method text, status texts and parameters, and no
    // header lines that an earlier request left.
    void SendRecord(TKWMethod Method, const QString& MethodText, const QStringList& Params, const QString& ActiveMsg,
                    const QStringList& Headers = {});
    // A failed check tells the user, focuses the field at fault and returns false.
    virtual bool CheckInput() { return true; }
    virtual bool InputComplete() const;
    // The record's fields in wire order; a modify sends them after the record's ID.
    virtual QStringList WireFields() const;
    // The header lines a modify sends with its fields; a family whose server reads none sends none.
    virtual QStringList ModifyHeaders() const { return {}; }
    virtual void LoadReply(const QStringList& Fields);
    // The reply of a view as it came; a family whose reply is not one line of fields reads it here.
    virtual void LoadReplyText(const QString& ResponseText);
    // A window whose tabs send requests of their own, or whose modify reply carries news, takes
    // the reply here after the owner heard of it; true when it did, and nothing else happens.
    virtual bool TakeReply(const QString&, const QStringList&, int) { return false; }
    void UpdateOKEnabled();
    // A failed request of the window: the failure box, then the owner hears of it.
    void ReportFailure(const QString& StatusText, int StatusCode, int ID, TSVAction Action);

    void showEvent(QShowEvent* event) override;

private:
    void TPComplete(const QString& ResponseText, const QStringList& ResponseHeaders, int ID);
    void TPFailure(const QString& StatusText, int StatusCode, int ID);
    void TPCancelled(int ID);
    void SetFieldsVisible(bool visible);

    QGridLayout* fieldsLayout_;
    QVBoxLayout* body_;
    QList<QWidget*> fields_;
    QString idText_;
};
