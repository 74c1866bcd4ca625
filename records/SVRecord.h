#pragma once

#include "SVRecordFamily.h"
#include "SVRecordUI.h"

#include <QObject>

#include <memory>

class TSVTP;

// The record component of a family: views, creates or deletes one record by driving its own record
// window, which talks to the caller's server, and reports the end of every request with the
// record's ID and what was being done. A family names its form and its methods; nothing else.
class TSVRecord : public QObject {
    Q_OBJECT

public:
    // The owner is the form the record windows are placed on; none gives no placement parent.
    TSVRecord(QWidget* Owner, const TSVRecordFamily& Family);
    ~TSVRecord() override;

    TSVSimpleUI UI;
    int ID = -1;
    TOnCompleteActionEvent OnComplete;
    TOnCancelledActionEvent OnCancelled;
    TOnFailureActionEvent OnFailure;

    // A record window a list opens: kept on top, captioned, the family's idle text, its placement
    // under RegKeyPath, its completions to the list's handler.
    void OpenFromList(const QString& Caption, const QString& RegKeyPath, TOnCompleteActionEvent Changed);

    // Each returns the window's modal result when shown modally, else 0.
    int Get(const QString& IDText, TSVTP* CallerTP, bool Show, bool Modal);
    int Create(TSVTP* CallerTP, bool Show, bool Modal);
    int Delete(const QString& IDText, TSVTP* CallerTP, bool Show, bool Modal);
    int Show(bool Modal);
    void Abort();

    const TSVRecordFamily& Family() const { return family_; }
    // The record window; none before the first command.
    TSVRecordUIFrm* Form() const { return form_.get(); }

protected:
    virtual std::unique_ptr<TSVRecordUIFrm> NewForm() const = 0;
    // A family's own touch to its window after the component's settings were applied, before
    // every command and every showing.
    virtual void PrepareForm(TSVRecordUIFrm&) {}
    // A view by another request than the family's own: its method text, and the record's ID as
    // the only parameter or none.
    int View(const QString& IDText, TSVTP* CallerTP, TKWMethod Method, const QString& MethodText, bool SendID,
             bool Show, bool Modal);

private:
    TSVRecordUIFrm& EnsureForm();
    void Address(TSVRecordUIFrm& form, const QString& IDText, TSVAction Action);
    void Aim(TSVRecordUIFrm& form, TSVTP* CallerTP, TKWMethod Method, const QString& MethodText);
    int Present(bool Show, bool Modal);
    void RelayComplete(const QString& ResponseText, const QStringList& ResponseHeaders, int ID, TSVAction Action);
    void RelayCancelled(TSVAction Action);
    void RelayFailure(const QString& StatusText, int StatusCode, TSVAction Action);

    const TSVRecordFamily& family_;
    std::unique_ptr<TSVRecordUIFrm> form_;
};

// Reply headers reach the events as "Name:Value" lines.
QStringList JoinHeaderNames(QStringList ResponseHeaders);
