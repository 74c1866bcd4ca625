#pragma once

#include "SVRecordFamily.h"
#include "SVRecordUI.h"

#include <QObject>

#include <memory>

class TSVTP;

// What every record component shares, whatever its window: the window made on first use and
// prepared before every command and showing, the record's ID taken from the caller's text, and the
// end of every request reported with that ID and what was being done.
class TSVRecordComponent : public QObject {
    Q_OBJECT

public:
    TSVSimpleUI UI;
    int ID = -1;
    TOnCompleteActionEvent OnComplete;
    TOnCancelledActionEvent OnCancelled;
    TOnFailureActionEvent OnFailure;

    // The window's modal result when shown modally, else 0.
    int Show(bool Modal);
    void Abort();

protected:
    // The owner is the form the record windows are placed on; none gives no placement parent.
    explicit TSVRecordComponent(QWidget* Owner);
    ~TSVRecordComponent() override;

    TSVEditorForm& EnsureEditor();
    TSVEditorForm* Editor() const { return editor_.get(); }
    // The record's ID from IDText, -1 when it is no number, on the component and its request.
    void Address(const QString& IDText);
    int Present(bool Show, bool Modal);

private:
    virtual std::unique_ptr<TSVEditorForm> NewEditor() const = 0;
    // The component's settings, caption and waiting text handed to its window.
    virtual void PrepareEditor(TSVEditorForm& Editor) = 0;
    void RelayComplete(const QString& ResponseText, const QStringList& ResponseHeaders, int ID, TSVAction Action);
    void RelayCancelled(TSVAction Action);
    void RelayFailure(const QString& StatusText, int StatusCode, TSVAction Action);

    std::unique_ptr<TSVEditorForm> editor_;
};

// The record component of a family: views, creates or deletes one record by driving its own record
// window, which talks to the caller's server. A family names its form and its methods; nothing else.
class TSVRecord : public TSVRecordComponent {
    Q_OBJECT

public:
    TSVRecord(QWidget* Owner, const TSVRecordFamily& Family);

    // A record window a list opens: kept on top, captioned, the family's idle text, its placement
    // under RegKeyPath, its completions to the list's handler.
    void OpenFromList(const QString& Caption, const QString& RegKeyPath, TOnCompleteActionEvent Changed);

    // Each returns the window's modal result when shown modally, else 0.
    int Get(const QString& IDText, TSVTP* CallerTP, bool Show, bool Modal);
    int Create(TSVTP* CallerTP, bool Show, bool Modal);
    int Delete(const QString& IDText, TSVTP* CallerTP, bool Show, bool Modal);

    const TSVRecordFamily& Family() const { return family_; }
    // The record window; none before the first command.
    TSVRecordUIFrm* Form() const { return static_cast<TSVRecordUIFrm*>(Editor()); }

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
    std::unique_ptr<TSVEditorForm> NewEditor() const override { return NewForm(); }
    void PrepareEditor(TSVEditorForm& Editor) override;
    TSVRecordUIFrm& EnsureForm() { return static_cast<TSVRecordUIFrm&>(EnsureEditor()); }
    void Address(TSVRecordUIFrm& form, const QString& IDText, TSVAction Action);
    void Aim(TSVRecordUIFrm& form, TSVTP* CallerTP, TKWMethod Method, const QString& MethodText);

    const TSVRecordFamily& family_;
};

// Reply headers reach the events as "Name:Value" lines.
QStringList JoinHeaderNames(QStringList ResponseHeaders);
