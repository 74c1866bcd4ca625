#pragma once

#include "SVFieldControl.h"

class QCheckBox;

// A captioned yes/no field. OnChkClick is raised with the inner check box as sender.
class TSVBool : public TSVFieldControl {
    Q_OBJECT

public:
    // Owner is the form, or a panel of the form.
    explicit TSVBool(QWidget* Owner);

    bool Checked() const { return Checked_; }
    void SetChecked(bool Checked);

    TNotifyEvent OnChkClick;

protected:
    QWidget* FocusInput() const override;

private:
    void ChkClick();

    QCheckBox* Chk;
    bool Checked_ = false;
};
