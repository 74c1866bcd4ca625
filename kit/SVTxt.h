#pragma once

#include "SVFieldControl.h"

// A captioned line of text with a drop-down of the values last entered in the field. OnTextChange
// is raised with the inner combo box as sender.
class TSVTxt : public TSVFieldControl {
    Q_OBJECT

public:
    // Owner is the form, or a panel of the form.
    explicit TSVTxt(QWidget* Owner);

    const QString& Text() const { return Text_; }
    void SetText(const QString& Text);

    bool Required = false;
    // The form fills the text from the document's file name; such a field keeps no history.
    bool InheritFN = false;

    TNotifyEvent OnTextChange;

    // True when acceptable; a failure is always shown in a box.
    bool Validate(bool AsInteger);

    // Fills the drop-down with the field's stored values, keeping the text.
    void LoadHistory();
    // Remembers the text after a successful submission; the oldest value makes room when the
    // history is full.
    void SaveHistory();

    // The drop-down offers exactly the lines Source makes, in their order, made when the user
    // first reaches the list; the text stays as it is.
    void SetPickList(TPickListSource Source);

protected:
    QWidget* FocusInput() const override;

private:
    void ComboChange();

    TSVHistoryCombo* Combo;
    QString Text_;
};
