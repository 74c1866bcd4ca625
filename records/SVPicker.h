#pragma once

#include "SVGridForm.h"

#include <QObject>

#include <functional>
#include <memory>

class QPushButton;
class TreeGridView;

// The window of a picker: the server's rows in a tree-grid without check column, popup or record
// commands, and one button that cancels while the rows load and confirms once they have arrived.
class TSVPickerUIFrm : public TSVGridForm {
    Q_OBJECT

public:
    explicit TSVPickerUIFrm(const TSVRecordFamily& Family);

protected:
    // Fills the grid from a reply; false when the reply ends the handling without news for the
    // owner.
    virtual bool FillFromReply(const QString& ResponseText, int ID) = 0;
    void showEvent(QShowEvent* event) override;

private:
    void TPComplete(const QString& ResponseText, const QStringList& ResponseHeaders, int ID);
    void TPFailure(const QString& StatusText, int StatusCode, int ID);
};

// The component of a picker: asks for the rows, shows the window (modally as a picker) and relays
// its events; the caller reads the focused row from Items afterwards.
class TSVPicker : public QObject {
    Q_OBJECT

public:
    TSVPicker(QWidget* Owner, const TSVRecordFamily& Family);
    ~TSVPicker() override;

    TSVSimpleUI UI;
    TOnCompleteNoIDEvent OnComplete;
    TOnCancelledNoIDEvent OnCancelled;
    TOnFailureNoIDEvent OnFailure;

    // The window's tree; none before the window has been prepared.
    TreeGridView* Items() const;
    int Show(bool Modal);
    void Abort();

    TSVPickerUIFrm* Form() const { return form_.get(); }

protected:
    virtual std::unique_ptr<TSVPickerUIFrm> NewForm() const = 0;
    // FamilyStep sets the request's ID and parameters when the picker has any.
    int Request(TSVTP* CallerTP, bool Show, bool Modal, const std::function<void(TSVTP&)>& FamilyStep = {});

private:
    TSVPickerUIFrm& EnsureForm();
    void ShowIdle();

    const TSVRecordFamily& family_;
    std::unique_ptr<TSVPickerUIFrm> form_;
};
