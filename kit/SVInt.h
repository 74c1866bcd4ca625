#pragma once

#include "SVFieldControl.h"

#include <QWidget>

#include <functional>

class QToolButton;

// Up and down arrows that step a position within -32767 to 32767; a click on either runs OnClick,
// also at the ends of the range.
class TSVUpDown : public QWidget {
    Q_OBJECT

public:
    explicit TSVUpDown(QWidget* Parent);

    int Position() const { return Position_; }
    // Clamped to the range.
    void SetPosition(int Position);

    std::function<void()> OnClick;

private:
    void Step(int Delta);

    QToolButton* UpButton;
    QToolButton* DownButton;
    int Position_ = 0;
};

// A captioned integer with an up-down and a drop-down of the values last entered in the field.
// OnTextChange is raised with the inner combo box as sender, OnValueChange with the up-down.
class TSVInt : public TSVFieldControl {
    Q_OBJECT

public:
    // Owner is the form, or a panel of the form.
    explicit TSVInt(QWidget* Owner);

    int Value() const { return Value_; }
    void SetValue(int Value);
    // Bounds that validation enforces; a value beyond a new bound is moved onto it.
    int Min() const { return Min_; }
    void SetMin(int Min);
    int Max() const { return Max_; }
    void SetMax(int Max);
    const QString& Text() const { return Text_; }
    void SetText(const QString& Text);
    // The message of the last failed silent validation.
    const QString& ErrMsg() const { return ErrMsg_; }

    bool Required = false;

    TNotifyEvent OnTextChange;
    TNotifyEvent OnValueChange;

    // True when the text is acceptable, else the message goes to ErrMsg (Silent) or into a box.
    bool Validate(bool Silent);

    // Fills the drop-down with the field's stored values, keeping the text.
    void LoadHistory();
    // Remembers the text after a successful submission; when the history is full the text takes
    // the place of the newest value.
    void SaveHistory();

    // The drop-down offers exactly the lines Source makes, in their order, made when the user
    // first reaches the list; the text stays as it is.
    void SetPickList(TPickListSource Source);

protected:
    QWidget* FocusInput() const override;

private:
    void ComboChange();
    void UpDownClick();

    TSVHistoryCombo* Combo;
    TSVUpDown* UpDown;
    QString Text_;
    int Value_ = 0;
    int Min_;
    int Max_;
};
