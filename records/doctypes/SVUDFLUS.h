#pragma once

#include "SVRecordFamily.h"

#include <QObject>

#include <memory>

class TSVTP;
class TSVUDFLUSUIFrm;
enum class TSVUDFLUSState;
class TreeGridView;

// Lookup sets: user-defined fields of the lookup-set format whose values are chosen from named
// items, which may be spread over tabs with their own security. The editor creates and modifies
// a set, and as a picker lets the user choose items of one set.
const TSVRecordFamily& UDFLUSFamily();

class TSVUDFLUS : public QObject {
    Q_OBJECT

public:
    explicit TSVUDFLUS(QWidget* Owner);
    ~TSVUDFLUS() override;

    TSVSimpleUI UI;
    int ID = -1;
    TOnCompleteActionEvent OnComplete;
    TOnCancelledActionEvent OnCancelled;
    TOnFailureActionEvent OnFailure;

    // The editor's item grid; none before the first command.
    TreeGridView* Items() const;

    // Each returns the editor's modal result when shown modally, else 0.
    int GetUDFLUS(const QString& IDText, TSVTP* CallerTP, bool Show, bool Modal);
    // The picker: the items of the set for checking. CVMDTID goes to the server with the request.
    int GetUDFLUSItems(const QString& IDText, TSVTP* CallerTP, bool Show, bool Modal, const QString& CVMDTID);
    int CreateUDFLUS(TSVTP* CallerTP, bool Show, bool Modal);
    int DeleteUDFLUS(const QString& IDText, TSVTP* CallerTP, bool Show, bool Modal);
    int Show(bool Modal);
    void Abort();

    TSVUDFLUSUIFrm* Form() const { return form_.get(); }

private:
    TSVUDFLUSUIFrm& EnsureForm();
    void Address(TSVUDFLUSUIFrm& form, const QString& IDText);
    int Present(bool Show, bool Modal);
    // Asks for the set; Headers replace whatever lines an earlier request left.
    void View(const QString& IDText, TSVTP* CallerTP, const QStringList& Headers, TSVUDFLUSState State);
    void RelayComplete(const QString& ResponseText, const QStringList& ResponseHeaders, int ID, TSVAction Action);
    void RelayCancelled(TSVAction Action);
    void RelayFailure(const QString& StatusText, int StatusCode, TSVAction Action);

    std::unique_ptr<TSVUDFLUSUIFrm> form_;
};
