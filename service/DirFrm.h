#pragma once

#include <QString>

class QWidget;

namespace service {

// The folder picker of the source tabs, captioned "Hopperly Enterprise - Directory". It goes
// through the suite's dialog service, so a service without a screen never blocks on it.
class TDirFrm {
public:
    // The chosen folder; "" when the picker was cancelled.
    static QString Choose(QWidget* Owner, const QString& Current);
};

}  // namespace service
