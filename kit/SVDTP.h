#pragma once

#include "SVFieldControl.h"
#include "SVFormats.h"

#include <QToolButton>

#include <functional>

class QBoxLayout;
class QCalendarWidget;
class QLineEdit;

// The calendar button beside a date edit. It keeps a date of its own, which the calendar shows
// and a pick replaces; OnCloseUp runs whenever the calendar closes, picked or not. The calendar is
// made when it first opens: a window holds many date edits whose calendars are never opened.
class TSVDateDropDown : public QToolButton {
    Q_OBJECT

public:
    explicit TSVDateDropDown(QWidget* Parent);
    ~TSVDateDropDown() override;

    TDateTime Date() const { return Date_; }
    void SetDate(TDateTime Date) { Date_ = Date; }
    void ShowCalendar();

    std::function<void()> OnCloseUp;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void Pick(const QDate& Date);
    QCalendarWidget& MadeCalendar();

    QCalendarWidget* Calendar = nullptr;
    TDateTime Date_ = 0;
};

// A date edit with its calendar button, as TSVDTP has one and TSVDTP2 two. The edit's text is
// read in the session's short date format; a text that is no date leaves the value as it was.
class TSVDateEntry : public QObject {
    Q_OBJECT

public:
    // The inner widgets are named <Prefix>Edit and <Prefix>DropDown.
    TSVDateEntry(QWidget* Control, QBoxLayout* Row, const QString& Prefix);

    void SetText(const QString& Text);
    void SetValue(TDateTime Value);

    QLineEdit* Edit;
    TSVDateDropDown* DropDown;
    QString Text;
    TDateTime Value = 0;
    std::function<void()> TextChanged;
    std::function<void()> ValueChanged;

protected:
    // Enter opens the calendar, so a date can be picked without the mouse.
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void EditChange();
    void CloseUp();
};

// Whether a non-empty date text is written as dates are written in the suite: a real date in the
// session's short date format, the year in four digits, months and days without leading zeros,
// and with CheckLowerBound, not before 1/1/1753 (the earliest date the server stores).
bool IsValidFieldDate(const QString& Text, bool CheckLowerBound);

// "<Text>" is not a valid date, with quotes.
QString InvalidDateMessage(const QString& Text);

// A captioned date. Its events are raised with the control as sender.
class TSVDTP : public TSVFieldControl {
    Q_OBJECT

public:
    // Owner is the form, or a panel of the form.
    explicit TSVDTP(QWidget* Owner);

    TDateTime Value() const { return Entry->Value; }
    void SetValue(TDateTime Value);
    const QString& Text() const { return Entry->Text; }
    void SetText(const QString& Text);
    // The message of the last failed silent validation.
    const QString& ErrMsg() const { return ErrMsg_; }

    bool Required = false;
    // For the form: the field set from this one's date plus an offset. The control never reads
    // them.
    QString TriggerUDF;
    int TriggerOffset = 0;

    TNotifyEvent OnTextChange;
    TNotifyEvent OnValueChange;

    // True when the text is acceptable, else the message goes to ErrMsg (Silent) or into a box.
    bool Validate(bool Silent);

protected:
    QWidget* FocusInput() const override;

private:
    TSVDateEntry* Entry;
};
