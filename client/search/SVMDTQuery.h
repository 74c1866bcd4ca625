#pragma once

#include "SVTKWDecs.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class TSVMDTQueryUIFrm;
class TSVMDTRecs;
class TSVTP;

// The search for master-document-type records by the fields the administrator put on the MDT's
// search form. Its window asks for that form each time it shows and sends the criteria on the
// records list's request component, whose window receives the rows.
class TSVMDTQuery : public QObject {
    Q_OBJECT

public:
    explicit TSVMDTQuery(QObject* Owner);
    ~TSVMDTQuery() override;

    TSVSimpleUI UI;
    QString MDTName;
    QPointer<TSVMDTRecs> MDTRecs;
    // On: a search shows the records window itself and closes the search. Off: the search closes
    // with OK and the caller shows the records.
    bool ShowRecs = true;

    // Copies the caller's connection and shows the window: the modal result when Modal (mrOk
    // after a search that leaves the records to the caller, mrCancel after Cancel), else 0.
    int Show(TSVTP* CallerTP, bool Modal);

    // None before the first Show.
    TSVMDTQueryUIFrm* Form() const { return form_.get(); }

private:
    std::unique_ptr<TSVMDTQueryUIFrm> form_;
};
