#pragma once

#include <functional>

class QDialog;
class QHBoxLayout;
class QPushButton;

// The closing row most dialogs end with: "&OK" (`OKBtn`, the default button) and "&Cancel"
// (`CancelBtn`, which rejects the dialog), right-aligned. OnOK runs when "&OK" is clicked. The
// buttons are made at the call, so where it stands sets their place in the tab order; Row has no
// parent until the caller adds it to its layout.
struct TSVOKCancelRow {
    QHBoxLayout* Row;
    QPushButton* OK;
    QPushButton* Cancel;
};

[[nodiscard]] TSVOKCancelRow MakeOKCancelRow(QDialog* Owner, std::function<void()> OnOK);
