#pragma once

class QString;
class QToolButton;
class QVBoxLayout;
class QWidget;
class TreeGridView;

// An up-down control: an up and a down arrow stacked so that they touch, one control however the
// window places it. The integer field's up-down (TSVUpDown) is one as well.
struct TSVUpDownArrows {
    QWidget* Control;
    QToolButton* UpBtn;
    QToolButton* DownBtn;
};

// The two arrows as the whole content of Control.
TSVUpDownArrows AddUpDownArrows(QWidget* Control, const QString& UpName, const QString& DownName);
// A control of its own, named Name, its arrows Name + "Up" and Name + "Down".
TSVUpDownArrows MakeUpDown(QWidget* Parent, const QString& Name);

// The spin button beside an ordered list: an up-down control at the list's top whose arrows move
// the list's current row one place, so the list's order is the order the user wants.
struct TSVSpinButton {
    QVBoxLayout* Layout;  // goes beside the list
    QToolButton* UpBtn;
    QToolButton* DownBtn;
};

// The control is named Name, for the settings and the tests (see MakeUpDown).
TSVSpinButton MakeSpinButton(TreeGridView* List, QWidget* Parent, const QString& Name);
