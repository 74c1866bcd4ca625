#pragma once

#include "SVDTP.h"

// A captioned date range: a from-date above a to-date. Each event is raised with the inner widget
// that caused it as sender: the edit for text changes, the calendar button for value changes.
class TSVDTP2 : public TSVFieldControl {
    Q_OBJECT

public:
    // Owner is the form, or a panel of the form.
    explicit TSVDTP2(QWidget* Owner);

    TDateTime Value() const { return From->Value; }
    void SetValue(TDateTime Value);
    TDateTime Value2() const { return To->Value; }
    void SetValue2(TDateTime Value2);
    const QString& Text() const { return From->Text; }
    void SetText(const QString& Text);
    const QString& Text2() const { return To->Text; }
    void SetText2(const QString& Text2);
    // The message of the last failed silent validation.
    const QString& ErrMsg() const { return ErrMsg_; }

    TNotifyEvent OnTextChange;
    TNotifyEvent OnText2Change;
    TNotifyEvent OnValueChange;
    TNotifyEvent OnValue2Change;

    // True when both texts are acceptable; an empty to-date then takes the from-date. The two
    // dates are not compared: a search may ask for any range.
    bool Validate(bool RequireFrom, bool RequireTo, bool Silent);

protected:
    QWidget* FocusInput() const override;

private:
    static void Raise(const TNotifyEvent& Event, QObject* Sender);

    TSVDateEntry* From;
    TSVDateEntry* To;
};
