#pragma once

#include <QString>

class QFormLayout;
class QLineEdit;
class QWidget;

namespace service {

// The folder picker of the source tabs, captioned "Hopperly Enterprise - Directory". It goes
// through the suite's dialog service, so a service without a screen never blocks on it.
class TDirFrm {
public:
    // The chosen folder; "" when the picker was cancelled.
    static QString Choose(QWidget* Owner, const QString& Current);
};

// A folder box the user fills only through the picker: read-only, and looking it.
QLineEdit* NewFolderLE(QWidget& Owner, const QString& Name);

// A row of Form captioned Caption: the read-only edit Name with a button beside it (Name with
// "LE" made "Btn") that puts the folder chosen with the picker into the edit.
QLineEdit* AddFolderRow(QWidget& Owner, QFormLayout& Form, const char* Name, const char* Caption);

}  // namespace service
