#pragma once

#include <QString>
#include <QStringList>

// The administrator's preset "Default.svcc": how every client installed from one place connects
// and looks. Lines, enciphered as a whole with the local cipher:
//   0 server text, 1 port, 2 database, 3 dynamic-folder field ID ("0" none), 4 its name,
//   5 maximised, 6 toolbar mode ("0" hide, "1" standard, "2" compact), 7 left panel shown,
//   8 EnumMDT, 9 TBKWS, 10 DLCoUD, 11 StRB, 12 AutoHide, 13 authentication ("1" desktop login,
//   "2" the product's own user names).
// Older clients wrote 7, 12 or 13 of these lines; what they lack falls back to the user's
// preferences and to authentication 1.
struct TKWSVCC {
    bool Active = false;
    QString Server;
    QString Port;
    QString DB;
    QString DynaFolderUDFID;
    QString DynaFolderUDFName;
    bool Maximized = false;
    QString ToolbarMode;
    bool LeftPanel = false;
    bool EnumMDT = false;
    bool TBKWS = false;
    bool DLCoUD = false;
    bool StRB = false;
    bool AutoHide = false;
    int AuthMode = 1;
};

extern TKWSVCC ClientConfig;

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
