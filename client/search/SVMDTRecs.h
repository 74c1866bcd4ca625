#pragma once

#include "SVRecordFamily.h"
#include "SVTKWDecs.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>

class QWidget;
class TSVMDTCI;
class TSVMDTQuery;
class TSVMDTRecsUIFrm;
class TSVTP;
class TreeGridView;

// The names the master-document-type windows go by where the record windows' base asks for them.
const TSVRecordFamily& MDTRecordsFamily();

// "Students" of "Student", "Properties" of "Property".
QString MDTPluralName(const QString& MDTName);

// The list of master-document-type records: a check column, the ID, then one column per field of
// the MDT as the server's reply names them. The window is made with the component and receives the
// replies of the record queries sent on its request component (TP), whoever sends them. The
// members that make and drive the window are defined with it (SVMDTRecsUI.cpp): the description
// does not include its window.
class TSVMDTRecs : public QObject {
    Q_OBJECT

public:
    explicit TSVMDTRecs(QObject* Owner);
    ~TSVMDTRecs() override;

    TSVSimpleUI UI;
    QString MDTName;
    TSVTP* TP;  // the window's request component
    QPointer<TSVMDTCI> MDTCI;
    TreeGridView* Items;  // the window's list
    // The Ravelbooks offered for merging: comma text of [ID, name, copy-job flag] each.
    QStringList Ravelbooks;

    // The grid column of the records' display field (1, the ID column, when they have none) and of
    // their second one (0 for none).
    int GetDisplayUDFCol() const;
    int GetDisplayUDF2Col() const;

    // Prepares and shows the window: the modal result when Modal (mrOk after OK), else 0.
    // CreateOnShow opens a new record at once, SavedSearchesOnShow the saved searches.
    int Show(TSVMDTQuery* Query, bool Modal, bool CreateOnShow, bool SavedSearchesOnShow);
    // Lists the records whose display value has the words of Value, and shows the window as Show.
    int GetRecordsByDisplayUDF(TSVMDTQuery* Query, const QString& Value, bool Modal);
    // Sends the records query TP holds (method, parameters, header lines) and keeps it for Refresh.
    void SendQuery();

    TSVMDTRecsUIFrm* Form() const { return form_.get(); }

private:
    void PrepareForm(TSVMDTQuery* Query, bool CreateOnShow, bool SavedSearchesOnShow);

    std::unique_ptr<TSVMDTRecsUIFrm> form_;
};
