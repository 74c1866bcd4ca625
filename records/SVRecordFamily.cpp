/*
 * Builds the texts, registry paths and starting settings that a family's windows share. The texts
 * are put together anew on each call from the family's names, so a family need only set its
 * fields.
 */
#include "SVRecordFamily.h"

#include "SVTP.h"

#include <QGuiApplication>

QString TSVRecordFamily::MethodText(const char* verb) const
{
    return QString::fromLatin1(verb) + QLatin1Char(' ') + X;
}

QString TSVRecordFamily::MenuKey() const
{
    // The blanks are removed from a copy, so DisplayName keeps its own: "Security Level" gives
    // "SecurityLevel".
    return QString(DisplayName).remove(QLatin1Char(' '));
}

QString TSVRecordFamily::ModifyingMsg() const
{
    return QStringLiteral("Modifying ") + (ModifyName.isEmpty() ? DisplayName : ModifyName) +
           QStringLiteral(" - Waiting On Reply...");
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

QString ApplicationKey(const QString& FormName, const QString& ComponentName)
{
    // The display name is read at each call, so the application must set it before the first path
    // is built.
    return QStringLiteral("Software\\Tolvaine\\") + QGuiApplication::applicationDisplayName() + QLatin1Char('\\') +
           FormName + QLatin1Char('\\') + ComponentName;
}
