#pragma once

#include "SVRecord.h"

class TSVTP;
class TSVUDFLUSUIFrm;
enum class TSVUDFLUSState;
class TreeGridView;

// Lookup sets: user-defined fields of the lookup-set format whose values are chosen from named
// items, which may be spread over tabs with their own security. The editor creates and modifies
// a set, and as a picker lets the user choose items of one set. The members that make and drive
// the editor are defined with it (SVUDFLUSUI.cpp): the description does not include its window.
const TSVRecordFamily& UDFLUSFamily();

class TSVUDFLUS : public TSVRecordComponent {
    Q_OBJECT

public:
    explicit TSVUDFLUS(QWidget* Owner);

    // The editor's item grid; none before the first command.
    TreeGridView* Items() const;

    // Each returns the editor's modal result when shown modally, else 0.
    int GetUDFLUS(const QString& IDText, TSVTP* CallerTP, bool Show, bool Modal);
    // The picker: the items of the set for checking. CVMDTID goes to the server with the request.
    int GetUDFLUSItems(const QString& IDText, TSVTP* CallerTP, bool Show, bool Modal, const QString& CVMDTID);
    int CreateUDFLUS(TSVTP* CallerTP, bool Show, bool Modal);
    int DeleteUDFLUS(const QString& IDText, TSVTP* CallerTP, bool Show, bool Modal);

    // The editor; none before the first command.
    TSVUDFLUSUIFrm* Form() const;

private:
    std::unique_ptr<TSVEditorForm> NewEditor() const override;
    void PrepareEditor(TSVEditorForm& Editor) override;
    TSVUDFLUSUIFrm& EnsureForm();
    void Address(TSVUDFLUSUIFrm& form, const QString& IDText);
    // The editor addressed to the set IDText and readied for Action on CallerTP's server with
    // Method: its status shown, the connection copied.
    TSVUDFLUSUIFrm& Open(const QString& IDText, TSVAction Action, TSVTP* CallerTP, TKWMethod Method,
                         const QString& MethodText);
    // Sends the addressed set's ID; Headers replace whatever lines an earlier request left.
    void SendAddressed(TSVUDFLUSUIFrm& form, const QStringList& Headers);
    // Asks for the set.
    void View(const QString& IDText, TSVTP* CallerTP, const QStringList& Headers, TSVUDFLUSState State);
};
