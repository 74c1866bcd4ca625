#pragma once

#include "SVTKWDecs.h"

#include "Registry.h"

#include <QString>

// The settings of the client, the import service and the viewer are string values under
// CurrentUser\Software\Tolvaine\<application title>\. Flags are stored as "1" and "0", numbers in
// decimal.

// The longest value, in characters, that is read or written: the read buffer the settings were
// always read into. A longer value is refused both ways, so nothing written is lost on reading.
inline constexpr qsizetype kRegValueMaxLength = 65'536;

// The value's text; "" when the key or the value is missing or the value is too long.
QString TKWRegGetValueString(platform::RegistryRoot Root, const QString& SubKey, const QString& Name);

// The same for CurrentUser, where every program keeps its settings.
QString TKWRegGetUserString(const QString& SubKey, const QString& Name);

// Creates the key when missing and writes the value; False when the value is too long or the store
// fails. Callers tell the user with a top-most "TKWRegSetValueString:  Error encountered ..." box.
bool TKWRegSetValueString(platform::RegistryRoot Root, const QString& SubKey, const QString& Name,
                          const QString& Value);

// Writes a setting of a window or control; when the write fails the user is told with the common
// top-most box "TKWRegSetValueString:  Error encountered saving Settings in registry.". The value
// in memory stays as the user set it either way.
bool TKWRegSaveSetting(platform::RegistryRoot Root, const QString& SubKey, const QString& Name,
                       const QString& Value);

// Callers never care whether the value was there; a failure of the store is logged.
void TKWRegDeleteValue(platform::RegistryRoot Root, const QString& SubKey, const QString& Name);

// CurrentUser for UIRKR_HKEY_CURRENT_USER and for any value outside the enumeration.
platform::RegistryRoot RegKeyRootToHKey(TSVUISettingsRegKeyRoot RegKeyRoot);
