#pragma once

#include "SVRecordUI.h"

class QMenu;
class QToolButton;
class TreeGridView;

// The window of "My Search Form": the user's fields in a check list, in the order the spin button
// gives them. A view shows the user's form and saves the checks and the order with "Modify"; a
// user without a form is offered the default one to create.
class TSVMSFUIFrm : public TSVRecordUIFrm {
    Q_OBJECT

public:
    TSVMSFUIFrm();

    TreeGridView* SFFTV;
    QToolButton* SFSBtnUp;
    QToolButton* SFSBtnDown;
    QMenu* PUM;

    // Every built-in field, unchecked, in the default order, to create with "Create".
    void ShowDefaultForm();

protected:
    // One parameter a row, in the list's order: the check ("1" or "0") and the field ID, as the
    // form's reply has them.
    QStringList WireFields() const override;
    // The form's rows, one line each: the check and the field ID.
    void LoadReplyText(const QString& ResponseText) override;

private:
    void AddFieldRow(qint64 ID, const QString& Check);
};
