/*
 * Converts the client's configuration between a list of lines and a TKWSVCC, and builds the paths
 * for its file. A line's position alone identifies its setting, so ClientConfigFromLines and
 * ClientConfigLines must keep the same order. Shorter lists are still read, with defaults or the
 * caller's Fallback filling in the later settings.
 */
#include "ClientConfig.h"

#include "ClientFolders.h"
#include "SVTKWText.h"

namespace {

// This one is an index, the next two are counts: a list of 12 lines ends at index 11, so it holds
// the preferences but takes AutoHide from Fallback.
constexpr int kLeftPanelLine = 7;
constexpr int kPreferenceLines = 12;
constexpr int kAutoHideLines = 13;

}  // namespace

TKWSVCC ClientConfigFromLines(const QStringList& Lines, const TKWSVCCFallback& Fallback)
{
    TKWSVCC config;
    // Indexes 0 to 6 are read unchecked below, so the minimum must be at least 7.
    if (Lines.size() < kClientConfigMinimumLines)
        return config;
    config.Active = true;
    config.Server = Lines[0];
    config.Port = Lines[1];
    config.DB = Lines[2];
    config.DynaFolderUDFID = Lines[3];
    config.DynaFolderUDFName = Lines[4];
    config.Maximized = FlagToBoolDef(Lines[5], false);
    config.ToolbarMode = Lines[6];
    if (Lines.size() > kLeftPanelLine)
        config.LeftPanel = FlagToBoolDef(Lines[7], false);
    const bool hasPreferences = Lines.size() >= kPreferenceLines;
    config.EnumMDT = hasPreferences ? FlagToBoolDef(Lines[8], false) : Fallback.EnumMDT;
    config.TBKWS = hasPreferences ? FlagToBoolDef(Lines[9], false) : Fallback.TBKWS;
    config.DLCoUD = hasPreferences ? FlagToBoolDef(Lines[10], false) : Fallback.DLCoUD;
    config.StRB = hasPreferences ? FlagToBoolDef(Lines[11], false) : Fallback.StRB;
    config.AutoHide = Lines.size() >= kAutoHideLines ? FlagToBoolDef(Lines[12], false) : Fallback.AutoHide;
    bool isNumber = false;
    // value() yields an empty string past the end, which fails to parse and leaves AuthMode at 1.
    const int authMode = Lines.value(13).trimmed().toInt(&isNumber);
    config.AuthMode = Lines.size() >= kClientConfigLines && isNumber ? authMode : 1;
    return config;
}

QStringList ClientConfigLines(const TKWSVCC& Config)
{
    return {Config.Server,
            Config.Port,
            Config.DB,
            Config.DynaFolderUDFID,
            Config.DynaFolderUDFName,
            BoolToFlag(Config.Maximized),
            Config.ToolbarMode,
            BoolToFlag(Config.LeftPanel),
            BoolToFlag(Config.EnumMDT),
            BoolToFlag(Config.TBKWS),
            BoolToFlag(Config.DLCoUD),
            BoolToFlag(Config.StRB),
            BoolToFlag(Config.AutoHide),
            QString::number(Config.AuthMode)};
}

QStringList ClientConfigCandidates()
{
    QStringList candidates;
    if (const QString data = ClientDataFolder(); !data.isEmpty())
        candidates << data + kClientConfigFileName;
    candidates << ProgramFolder() + kClientConfigFileName;
    return candidates;
}

QString ClientConfigWritePath()
{
    const QString data = ClientDataFolder();
    // Unlike the candidates, this does not fall back to the program folder; callers get an empty
    // path.
    return data.isEmpty() ? QString() : data + kClientConfigFileName;
}
