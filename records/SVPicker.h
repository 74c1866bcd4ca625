#pragma once

#include "SVGridComponent.h"
#include "SVGridForm.h"

#include <memory>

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
class TSVPicker : public TSVGridComponent {
    Q_OBJECT

public:
    using TSVGridComponent::TSVGridComponent;

    TSVPickerUIFrm* Form() const { return static_cast<TSVPickerUIFrm*>(GridForm()); }

protected:
    virtual std::unique_ptr<TSVPickerUIFrm> NewForm() const = 0;

private:
    std::unique_ptr<TSVGridForm> NewGridForm() const override { return NewForm(); }
};
