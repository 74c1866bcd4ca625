#pragma once

#include "Keyring.h"

#include <QList>
#include <QString>

// The connection profiles the user logs in from, and the one proxy all of them share, kept under
// CurrentUser\Software\Tolvaine\<title>\Profiles:
//   Count, CProfile                                  decimal
//   Profile<n>\Server, DB, UN                        as entered
//   Profile<n>\SSL, UseServerDT                      "1" or "0"
//   Proxy\Server, UN; Proxy\Port (decimal); Proxy\BA ("1" or "0")
// The proxy password is never written there: it is kept in the desktop keyring, service
// "Software\Tolvaine\<title>\Profiles\Proxy", key "Pwd".

// The fields of a connection profile that the store keeps; the session's own fields join them
// in the login's record.
struct TKWProfileItem {
    QString UN;
    QString DB;
    QString Server;  // host, optionally ":" and a port, optionally "/" and a path
    bool UseServerDT = true;
    bool SSL = false;
};

struct TKWProfileProxy {
    QString Server;
    int Port = 1080;
    QString UN;
    QString Pwd;
    bool BA = false;  // basic authentication at the proxy
};

struct TKWProfiles {
    QList<TKWProfileItem> Items = QList<TKWProfileItem>(1);  // numbered from 1; Items[0] is not used
    int Count = 0;
    int CProfile = 0;  // 1-based; 0 when none
    TKWProfileProxy Proxy;
};

extern TKWProfiles Profiles;

// Replaces Profiles with what the store holds; Title "" means the application's title
// (QGuiApplication::applicationDisplayName()). A profile without "UseServerDT" gets the flag and
// the value "1" is written for it. The result is Ok unless the proxy has a server and its password
// could not be read from the keyring; Proxy.Pwd is then empty and the message says why, for the
// login form to show.
platform::KeyringResult LoadProfiles(const QString& Title = QString());

// Writes Profiles to the store; failed writes of the store are logged by it. Keys of profiles
// above Count that an earlier, longer list left stay. The result is Ok unless the proxy password
// could not be kept in (or, when cleared, removed from) the keyring; the message then says why.
// Without a keyring the password is kept nowhere: it serves this session only.
platform::KeyringResult SaveProfiles(const QString& Title = QString());
