#pragma once

#include "SVListUI.h"
#include "SVRecordFamily.h"

#include <QObject>

#include <functional>
#include <memory>

class TSVTP;
class TreeGridView;

// The list component of a family: fetches all records into its list window and shows it, as the
// administration window of the family or as a modal picker whose chosen rows the caller reads
// from Items afterwards.
class TSVList : public QObject {
    Q_OBJECT

public:
    TSVList(QWidget* Owner, const TSVRecordFamily& Family);
    ~TSVList() override;

    TSVSimpleUI UI;
    TOnCompleteNoIDEvent OnComplete;
    TOnCancelledNoIDEvent OnCancelled;
    TOnFailureNoIDEvent OnFailure;

    // The list window's tree; none before the window has been prepared.
    TreeGridView* Items() const;

    // FamilyStep sets the request headers and parameters a family's list needs.
    int Enum(TSVTP* CallerTP, bool Show, bool Modal, const std::function<void(TSVTP&)>& FamilyStep = {});
    int Show(bool Modal);
    void Abort();

    TSVListUIFrm* Form() const { return form_.get(); }

protected:
    virtual std::unique_ptr<TSVListUIFrm> NewForm() const = 0;

private:
    TSVListUIFrm& EnsureForm();
    void RelayComplete(const QString& ResponseText, const QStringList& ResponseHeaders);
    void RelayCancelled();
    void RelayFailure(const QString& StatusText, int StatusCode);

    const TSVRecordFamily& family_;
    std::unique_ptr<TSVListUIFrm> form_;
};

// The rows a picker hands back: every checked row, or the focused row when none is checked.
struct TSVChosenRow {
    qint64 Tag = 0;
    QStringList Cells;  // cell 1 is the name
};
QList<TSVChosenRow> ChosenRows(const TreeGridView* Items, bool AllowSeveral);
