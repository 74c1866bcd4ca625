#pragma once

#include "SVTKWProfiles.h"

#include <QString>
#include <QStringList>

// Reading and writing the preset file whose record (TKWSVCC ClientConfig) the kit holds.
inline constexpr int kClientConfigMinimumLines = 7;
inline constexpr int kClientConfigLines = 14;
inline const QString kClientConfigFileName = QStringLiteral("Default.svcc");
inline const QString kClientConfigBackupName = QStringLiteral("Default.bu.svcc");

// The preferences a preset falls back to when its file is older than the field.
struct TKWSVCCFallback {
    bool EnumMDT = false;
    bool TBKWS = true;
    bool DLCoUD = true;
    bool StRB = true;
    bool AutoHide = false;
};

// The preset read from Lines; not Active when there are fewer than the minimum lines.
TKWSVCC ClientConfigFromLines(const QStringList& Lines, const TKWSVCCFallback& Fallback);

// The lines of a preset file, every line written.
QStringList ClientConfigLines(const TKWSVCC& Config);

// Where "Default.svcc" is looked for, in order: the data folder (where the client writes it),
// then beside the program (where an installation ships it).
QStringList ClientConfigCandidates();
// Where the client writes it.
QString ClientConfigWritePath();
