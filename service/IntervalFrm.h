#pragma once

#include <QDialog>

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
bool ValidIntervalFields(const TIntervalFields& Fields);
int IntervalSeconds(const TIntervalFields& Fields);

}  // namespace service
