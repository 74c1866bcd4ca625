#pragma once

#include <QDialog>

#include <functional>

class TSVInt;

namespace service {

// Hours, minutes and seconds between two poller passes.
class TIntervalFrm : public QDialog {
    Q_OBJECT

public:
    explicit TIntervalFrm(int Seconds, QWidget* Parent = nullptr);

    // The interval entered, in seconds; valid after OK.
    int Seconds() const;

    TSVInt* HoursInt = nullptr;
    TSVInt* MinutesInt = nullptr;
    TSVInt* SecondsInt = nullptr;

private:
    void OKBtnClick();
};

// The three fields of an interval and their OK and Cancel buttons, shared with the File Mover.
struct TIntervalFields {
    TSVInt* Hours = nullptr;
    TSVInt* Minutes = nullptr;
    TSVInt* Seconds = nullptr;
};
TIntervalFields AddIntervalFields(QWidget& Owner, class QLayout& Layout, int Seconds);
// "&OK" (the default, calling OnOK) and "&Cancel" at the bottom of a dialog.
void AddOKCancelButtons(class QDialog& Dialog, QLayout& Layout, std::function<void()> OnOK);
bool ValidIntervalFields(const TIntervalFields& Fields);
int IntervalSeconds(const TIntervalFields& Fields);

}  // namespace service
