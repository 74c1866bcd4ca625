#include "SVRecordFamily.h"

#include "SVTP.h"

#include <QGuiApplication>

QString TSVRecordFamily::MethodText(const char* verb) const
{
    return QString::fromLatin1(verb) + QLatin1Char(' ') + X;
}

QString TSVRecordFamily::MenuKey() const
{
    return QString(DisplayName).remove(QLatin1Char(' '));
}

TSVSimpleUI FamilyUIDefaults(QWidget* Owner)
{
    TSVSimpleUI ui;
    ui.Hourglass = false;
    ui.Settings.Persistent = true;
    ui.Settings.RegKeyRoot = TSVUISettingsRegKeyRoot::UIRKR_HKEY_CURRENT_USER;
    ui.Settings.ImplicitOverrideUI = true;
    ui.Position.Parent = Owner;
    ui.Position.Style = TSVUIPositionStyle::UIPSMiddleCenter;
    ui.Position.StayOnTop = true;
    return ui;
}

void CopyConnection(const TSVTP& From, TSVTP& To)
{
    To.UserAgent = From.UserAgent;
    To.Server.Server = From.Server.Server;
    To.Server.Port = From.Server.Port;
    To.Server.SSL = From.Server.SSL;
    // The pin is the connection's trust decision: a copy without it could not reach a server the
    // user accepted.
    To.Server.PinnedPublicKey = From.Server.PinnedPublicKey;
    To.Proxy.Server = From.Proxy.Server;
    To.Proxy.Port = From.Proxy.Port;
    To.Proxy.UN = From.Proxy.UN;
    To.Proxy.Pwd = From.Proxy.Pwd;
    To.Proxy.BasicAuthentication = From.Proxy.BasicAuthentication;
    To.Login.DB = From.Login.DB;
    To.Login.UN = From.Login.UN;
    To.Login.Pwd = From.Login.Pwd;
    To.Login.BasicAuthentication = From.Login.BasicAuthentication;
}

QString ApplicationKey(const QString& FormName, const QString& ComponentName)
{
    return QStringLiteral("Software\\Tolvaine\\") + QGuiApplication::applicationDisplayName() + QLatin1Char('\\') +
           FormName + QLatin1Char('\\') + ComponentName;
}
