#pragma once

#include "SVRecordFamily.h"
#include "SVTKWDecs.h"

#include <QObject>

#include <functional>
#include <memory>

class QWidget;
class TSVGridForm;
class TSVTP;
class TreeGridView;

// What the components of the grid windows share: the window made on first use and prepared with
// the component's settings before each use, its events passed on once the status shows idle, the
// request for the family's rows, and the rows the caller reads from Items afterwards.
class TSVGridComponent : public QObject {
    Q_OBJECT

public:
    TSVGridComponent(QWidget* Owner, const TSVRecordFamily& Family);
    ~TSVGridComponent() override;

    TSVSimpleUI UI;
    TOnCompleteNoIDEvent OnComplete;
    TOnCancelledNoIDEvent OnCancelled;
    TOnFailureNoIDEvent OnFailure;

    // The window's tree; none before the window has been prepared.
    TreeGridView* Items() const;
    int Show(bool Modal);
    void Abort();
    // Whether the list's request has its answer on the way, its event not run yet: an Abort now
    // would drop it (TSVTP::AnswerArrived).
    bool AnswerArrived() const;

protected:
    const TSVRecordFamily& Family() const { return family_; }
    TSVGridForm* GridForm() const { return form_.get(); }
    TSVGridForm& EnsureGridForm();
    // Sends the family's list request for the rows, with no header lines or parameters left from
    // an earlier request; FamilyStep sets the request's ID, headers and parameters when the family
    // has any. The modal result when shown modally, else 0.
    int Request(TSVTP* CallerTP, bool Show, bool Modal, const std::function<void(TSVTP&)>& FamilyStep = {});

    virtual std::unique_ptr<TSVGridForm> NewGridForm() const = 0;
    // The caption and status texts of the window before each use.
    virtual void PrepareGridForm(TSVGridForm& Form);

private:
    void ShowIdle();

    const TSVRecordFamily& family_;
    std::unique_ptr<TSVGridForm> form_;
};
