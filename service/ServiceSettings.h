#pragma once

#include <QString>

#include <functional>

namespace service {

// The login's values under the title's key. The password is not among them: it never enters the
// settings store (see ServicePassword).
struct TLoginValues {
    QString Server;
    bool SSL = false;
    QString DB;
    QString UN;
    bool AutoLaunch = true;
};

QString TitleKey(const QString& Title);
TLoginValues LoadLoginValues(const QString& Title);
void SaveLoginValues(const QString& Title, const TLoginValues& Values);

// The service's password: the systemd credential "Pwd" when the unit passes one, else what a
// login in the foreground kept in the desktop keyring; "" when neither has it.
QString ServicePassword(const QString& Title);
// Keeps the password in the keyring; the sentence to show when it could not.
QString StoreServicePassword(const QString& Title, const QString& Password);

// A number setting; Default when missing or not a number.
int NumberSetting(const QString& Key, const QString& Name, int Default);

// How many entries numbered from 1 below Key to read: its "Count", but never more than Most, and
// only up to the first one missing (Exists false), since each saved entry is there. A count that
// disagrees is damaged, and logged.
int StoredCount(const QString& Key, int Most, const std::function<bool(int Number)>& Exists);

}  // namespace service
