#pragma once

class QToolButton;
class QVBoxLayout;
class QWidget;
class TreeGridView;

// The spin button beside an ordered list: an up and a down arrow stacked at the list's top, each
// moving the list's current row one place, so the list's order is the order the user wants.
struct TSVSpinButton {
    QVBoxLayout* Layout;  // goes beside the list
    QToolButton* UpBtn;
    QToolButton* DownBtn;
};

// The arrows are named UpName and DownName, for the settings and the tests.
TSVSpinButton MakeSpinButton(TreeGridView* List, QWidget* Parent, const char* UpName, const char* DownName);
