#pragma once

#include "SVTKWDecs.h"

#include <QObject>
#include <QString>

#include <memory>

class TSVMDTCIUIFrm;
class TSVTP;

// Creates a master-document-type record or modifies one through the MDT's entry form, which the
// server defines and the window builds at run time. The records list starts both and takes the
// completion, whose Action tells create (1) from modify (2).
class TSVMDTCI : public QObject {
    Q_OBJECT

public:
    explicit TSVMDTCI(QObject* Owner);
    ~TSVMDTCI() override;

    TSVSimpleUI UI;
    QString MDTName;
    TOnCompleteActionEvent OnComplete;
    TOnCancelledActionEvent OnCancelled;
    TOnFailureActionEvent OnFailure;

    // The modal result when shown modally, else 0.
    int CreateMDTRecord(TSVTP* CallerTP, bool Show, bool Modal);
    int ModifyMDTRecord(const QString& RecordID, TSVTP* CallerTP, bool Show, bool Modal);

    // None before the first create or modify.
    TSVMDTCIUIFrm* Form() const { return form_.get(); }

private:
    TSVMDTCIUIFrm& PrepareForm(TSVAction Action, TSVTP* CallerTP, const QString& OKCaption);
    int ShowForm(bool Show, bool Modal);

    std::unique_ptr<TSVMDTCIUIFrm> form_;
};
