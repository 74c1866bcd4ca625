/*
 * Carries the window's state between runs in per-user settings under a key named after the
 * application's title. Flags, numbers and column layouts are read into Preferences and the results
 * tree. Two kinds of enciphered file can change them: a command line configuration, whose
 * preferences are written through to the settings, and a client configuration, which changes only
 * values in memory. LoadClientConfig starts from Preferences and then replaces some of it, so
 * ReadPreferences has to run first. SaveSession writes columns and window state back before it
 * removes the working folder.
 */
#include "MainFrm.h"

#include "ClientConfig.h"
#include "ClientFolders.h"
#include "CommaText.h"
#include "DesktopIntegration.h"
#include "Dialogs.h"
#include "LoginFrm.h"
#include "MainSearch.h"
#include "PreferencesFrm.h"
#include "SVEntryForm.h"
#include "SVTKWCipher.h"
#include "SVTKWFiles.h"
#include "SVTKWPlacement.h"
#include "SVTKWProfiles.h"
#include "SVTKWRegistry.h"
#include "SVTKWText.h"
#include "TreeGridView.h"
#include "WindowMessages.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>

// What the window keeps in the settings: what it reads at start (the first run's marks, a
// configuration file of the command line, the preferences, the results tree's columns), the
// administrator's preset, where other processes find it, and what a real close writes back.

namespace {

constexpr int kSvlLines = 12;
constexpr int kDefaultServerPort = 9479;
const QString kShellExConfigError =
    QStringLiteral("TKWRegSetValueString:  Error encountered saving ShellEx Config in registry.");
const QString kProfileError = QStringLiteral("TKWRegSetValueString:  Error encountered saving profile in registry.");
const QString kCurrentProfileError =
    QStringLiteral("TKWRegSetValueString:  Error encountered saving current profile ID in registry.");
// The hosted demonstration server is the deployer's to name (setting "DemoServer"); until then
// the profile points at a name that never resolves, so the login says the host was not found.
constexpr char kDefaultDemoServer[] = "demo.invalid";

QString Title()
{
    return QGuiApplication::applicationDisplayName();
}

QString AppKey(const QString& Sub = {})
{
    const QString root = QStringLiteral("Software\\Tolvaine\\") + Title();
    return Sub.isEmpty() ? root : root + u'\\' + Sub;
}

QString ClientKey()
{
    return AppKey(QStringLiteral("Client"));
}

QString ResultsTreeKey()
{
    return AppKey(QStringLiteral("Client\\FTV"));
}

QString MainFrmKey()
{
    return AppKey(QStringLiteral("MainFrm"));
}

// Callers pass a Default outside the valid values when they must tell a missing setting from a
// real one, such as -1 for a column width.
int ReadInteger(const QString& Key, const QString& Name, int Default)
{
    return TextToIntDef(TKWRegGetUserString(Key, Name).trimmed(), Default);
}

bool WriteValue(const QString& Key, const QString& Name, const QString& Value)
{
    return TKWRegSetValueString(platform::RegistryRoot::CurrentUser, Key, Name, Value);
}

void SaveSetting(const QString& Key, const QString& Name, const QString& Value)
{
    TKWRegSaveSetting(platform::RegistryRoot::CurrentUser, Key, Name, Value);
}

// AutoLogin, AutoHide and EnumMDT go through this reader, the other switches through
// ReadPreferenceNumberFlag. The conversions differ, so moving a name from one to the other can
// change how a value already stored is read.
bool ReadPreferenceFlag(const QString& Name, bool Default)
{
    return FlagToBoolDef(TKWRegGetUserString(PreferencesKey(), Name), Default);
}

// On only when the stored number is exactly 1.
bool ReadPreferenceNumberFlag(const QString& Name, int Default)
{
    return ReadInteger(PreferencesKey(), Name, Default) == 1;
}

// Qt's window states are flags that can be combined. Maximized is tested first, so a window
// minimised from the maximised state, which carries both, gives 2 and not 1.
int WindowStateOrdinal(Qt::WindowStates State)
{
    if (State & Qt::WindowMaximized)
        return 2;
    if (State & Qt::WindowMinimized)
        return 1;
    return 0;
}

// Counts from 1 and stops at the first checked action: with the second of three checked the result
// is "2". An empty text means that none is checked, and SaveWindowSettings then leaves the stored
// value alone.
QString CheckedOrdinal(std::initializer_list<QAction*> Items)
{
    int ordinal = 1;
    for (QAction* item : Items) {
        if (item->isChecked())
            return QString::number(ordinal);
        ++ordinal;
    }
    return {};
}

void ShowInformation(const QString& Text)
{
    platform::MessageBoxRequest box;
    box.title = Title();
    box.text = Text;
    box.icon = platform::DialogIcon::Information;
    box.topMost = true;
    platform::Dialogs::messageBox(box);
}

bool AskYesNo(const QString& Text)
{
    return platform::Dialogs::askYesNo(Text, nullptr, true);
}

}  // namespace

// A setting of nothing but blanks counts as missing. The slash is added only where it is lacking,
// so "demo.invalid" becomes "demo.invalid/" and an address that already ends in one stays the
// same.
QString DemoServerAddress()
{
    const QString configured = TKWRegGetUserString(ClientKey(), QStringLiteral("DemoServer")).trimmed();
    const QString server = configured.isEmpty() ? QString::fromLatin1(kDefaultDemoServer) : configured;
    return server.endsWith(u'/') ? server : server + u'/';
}

void TMainFrm::WriteDesktopShortcut()
{
    if (DevMode || Title() == QLatin1String("Tutorvale"))
        return;
    const QString desktop = GetSpecialFolderPath(TKWSpecialFolder::Desktop);
    // QDir takes an empty path for the current directory, so without this check the shortcut would
    // land there.
    if (desktop.isEmpty())
        return;
    const QString program = QCoreApplication::applicationFilePath();
    CreateShortcut(QDir(desktop).filePath(Title() + QStringLiteral(" Client")), program, Title() + QStringLiteral(" Client"),
                   QString(), ProgramFolder(), program);
}

// The marker is the unnamed value of the Client key. It must be read before the program's path is
// written over it; once that write has succeeded, a later call finds it filled and sets FirstRun
// to false.
void TMainFrm::ReadFirstRunMarker()
{
    FirstRun = TKWRegGetUserString(ClientKey(), QString()).isEmpty();
    WriteValue(ClientKey(), QString(), QCoreApplication::applicationFilePath());
}

void TMainFrm::RegisterProfileFileType()
{
    if (!InstalledWithDesktopFiles(QCoreApplication::applicationDirPath()))
        RegisterProfileMimeType(QCoreApplication::applicationFilePath());
}

// Stores a starting layout for the columns numbered below ResultsColumn::FirstUDF. Cols has to be
// among the values, because RestoreResultsTreeColumns returns at once when it is missing.
void TMainFrm::WriteFirstRunColumnDefaults()
{
    WriteValue(ResultsTreeKey(), QStringLiteral("Cols"), QString::number(ResultsColumn::FirstUDF));
    const QString order = ResultsTreeKey() + QStringLiteral("\\CO");
    const int leadingPositions[] = {0, 2, -1, 1};
    for (int column = 0; column < ResultsColumn::FirstUDF; ++column) {
        // Columns 0 to 3 get positions 0, 2, -1 and 1. Column 2 takes no place in the sequence, so
        // the later ones move up by one: column 4 gets 3 and column 5 gets 4, without gap or
        // duplicate.
        const int position = column < 4 ? leadingPositions[column] : column - 1;
        WriteValue(order, QString::number(column), QString::number(position));
    }
    WriteValue(ResultsTreeKey() + QStringLiteral("\\V"), QStringLiteral("2"), QStringLiteral("0"));
}

// Stores the preferences of the file in the settings and keeps its login data in
// CommandLineProfile, in memory. Both failures warn the user and return false before the first
// setting is written.
bool TMainFrm::ReadCommandLineConfig(const QString& FileName)
{
    QStringList lines;
    if (const TKWCipherResult read = LoadEncryptedList(lines, FileName); !read) {
        platform::Dialogs::warnTopMost(QStringLiteral("The configuration file '%1' cannot be read: %2").arg(FileName, read.Error));
        return false;
    }
    // Checked ahead of the first write, because the lines are applied one after another and a
    // short file would otherwise be applied in part before an index ran past the end.
    if (lines.size() < kSvlLines) {
        platform::Dialogs::warnTopMost(QStringLiteral("The configuration file '%1' has %2 lines; it needs %3. Nothing of it was applied.")
                                           .arg(FileName)
                                           .arg(lines.size())
                                           .arg(kSvlLines));
        return false;
    }
    const QString key = PreferencesKey();
    SaveSetting(key, QStringLiteral("ContextMenuShellExt"), lines[1]);
    SaveSetting(key, QStringLiteral("AutoLaunch"), lines[2]);
    ApplyAutoLaunch(FlagToBoolDef(lines[2], false));
    SaveSetting(key, QStringLiteral("AutoHide"), lines[3]);
    SaveSetting(key, QStringLiteral("AutoLogin"), lines[4]);
    CacheCommandLinePassword(FlagToBoolDef(lines[4], false) ? lines[10] : QString());
    SaveSetting(key, QStringLiteral("TBCBB"), lines[5]);
    CommandLineProfile.Server = lines[6];
    bool portIsNumber = false;
    // Blanks around the number are accepted. Text that is no whole number falls back: " 8080 "
    // gives 8080, while "abc" or an empty line gives 9479.
    const int port = lines[7].trimmed().toInt(&portIsNumber);
    CommandLineProfile.Port = portIsNumber ? port : kDefaultServerPort;
    CommandLineProfile.DB = lines[8];
    CommandLineProfile.UN = lines[9];
    CommandLineProfile.Pwd = lines[10];
    CommandLineProfile.SSL = FlagToBoolDef(lines[11], false);
    // A constant, not a line of the file: applying a configuration turns the internal viewer off
    // in the settings whatever was stored before.
    SaveSetting(key, QStringLiteral("InternalImageViewer"), QStringLiteral("0"));
    return true;
}

// The cached login password lives in the keyring only, never enciphered in the settings.
void TMainFrm::CacheCommandLinePassword(const QString& Password)
{
    // A keyring failure is told but not returned, so ReadCommandLineConfig goes on with the
    // remaining lines and still returns true.
    if (const platform::KeyringResult kept = CacheLoginPassword(Password); !kept.ok())
        platform::Dialogs::warnTopMost(kept.message);
}

void TMainFrm::ApplyAutoLaunch(bool Enabled)
{
    if (Enabled)
        WriteAutostartEntry(QCoreApplication::applicationFilePath());
    else
        RemoveAutostartEntry();
}

// Profile1 and Count are one profile to the user, so their failures are told once.
void TMainFrm::PrepareDemoProfile()
{
    const QString profiles = AppKey(QStringLiteral("Profiles"));
    // Only an empty list is filled. A Count other than 0 means there are profiles, and they are
    // left untouched.
    if (ReadInteger(profiles, QStringLiteral("Count"), 0) != 0)
        return;
    const QString profile = profiles + QStringLiteral("\\Profile1");
    const platform::Registry::Batch batch;
    bool profileWritten = WriteValue(profiles, QStringLiteral("Count"), QStringLiteral("1"));
    if (!WriteValue(profiles, QStringLiteral("CProfile"), QStringLiteral("1")))
        platform::Dialogs::warnTopMost(kCurrentProfileError);
    // The &= operator does not short-circuit, so each write is still tried after an earlier one
    // has failed, and one warning at the end covers them all.
    profileWritten &= WriteValue(profile, QStringLiteral("Server"), DemoServerAddress());
    profileWritten &= WriteValue(profile, QStringLiteral("DB"), Title() + QStringLiteral("Demo"));
    profileWritten &= WriteValue(profile, QStringLiteral("UN"), QStringLiteral("Demo"));
    profileWritten &= WriteValue(profile, QStringLiteral("UseServerDT"), QStringLiteral("1"));
    if (!profileWritten)
        platform::Dialogs::warnTopMost(kProfileError);
}

// Each value has its own default for a setting that is missing. LoadClientConfig replaces five of
// these fields, so a later call of this method would undo the preset until that one runs again.
void TMainFrm::ReadPreferences()
{
    Preferences.AutoLogin = ReadPreferenceFlag(QStringLiteral("AutoLogin"), false);
    Preferences.CloseToTray = ReadPreferenceNumberFlag(QStringLiteral("TBCBB"), 0);
    Preferences.DocDLNamingConvention = ReadInteger(PreferencesKey(), QStringLiteral("DocDLNamingConvention"), 0);
    Preferences.ViewDocNotify = ReadPreferenceNumberFlag(QStringLiteral("ViewDocNotify"), Title() == QLatin1String("Tutorvale") ? 0 : 1);
    Preferences.DisplayEFFollowingChangeDT = ReadPreferenceNumberFlag(QStringLiteral("DisplayEFFollowingChangeDT"), 1);
    Preferences.DefaultDocumentRetrievalBehavior = ReadInteger(PreferencesKey(), QStringLiteral("DefaultDocumentRetrievalBehavior"), 0);
    Preferences.DefaultDocumentRetrievalBehaviorWT = TKWRegGetUserString(PreferencesKey(), QStringLiteral("DefaultDocumentRetrievalBehaviorWT"));
    Preferences.EnumMDT = ReadPreferenceFlag(QStringLiteral("EnumMDT"), false);
    Preferences.HideCDRWEF = ReadPreferenceNumberFlag(QStringLiteral("HideCDRWEF"), 1);
    Preferences.TBKWS = ReadPreferenceNumberFlag(QStringLiteral("TBKWS"), 1);
    Preferences.DeleteLocalCopyOnUpload = ReadPreferenceNumberFlag(QStringLiteral("DLCoUD"), 1);
    Preferences.SendToRecycleBin = ReadPreferenceNumberFlag(QStringLiteral("StRB"), 1);
    Preferences.AutoHide = ReadPreferenceFlag(QStringLiteral("AutoHide"), false);
    Preferences.DCVSbSF = ReadPreferenceNumberFlag(QStringLiteral("DCVSbSF"), 1);
    Preferences.DCVSbSF_EDTL = ReadPreferenceNumberFlag(QStringLiteral("DCVSbSF_EDTL"), 1);
    Preferences.LO_DF = ReadPreferenceNumberFlag(QStringLiteral("LO_DF"), 1);
    Preferences.LO_DF_IDTL = ReadPreferenceNumberFlag(QStringLiteral("LO_DF_IDTL"), 1);
    Preferences.OSCCR = ReadPreferenceNumberFlag(QStringLiteral("OSCCR"), 0);
    Preferences.UseInternalViewer = ReadPreferenceNumberFlag(QStringLiteral("InternalImageViewer"), 0);
}

void TMainFrm::SetCaptionFromVersion()
{
    ReadExeVersion();
    setWindowTitle(QStringLiteral("%1 Client %2.%3.%4.%5")
                       .arg(Title())
                       .arg(ExeVersion.Major)
                       .arg(ExeVersion.Minor)
                       .arg(ExeVersion.Release)
                       .arg(ExeVersion.Build));
}

// The columns named in UDFNames are added before the widths are applied, because columnCount
// covers them only then. The method adds them on each call, so it is meant to run once on a fresh
// grid.
void TMainFrm::RestoreResultsTreeColumns()
{
    // Cols serves here only as a sign that a layout was saved; its number is not used as the
    // column count.
    if (ReadInteger(ResultsTreeKey(), QStringLiteral("Cols"), -1) < 0)
        return;
    UDFColConfig = TKWRegGetUserString(ResultsTreeKey(), QStringLiteral("UDFColConfig"));
    UDFFormats = ReadCommaText(TKWRegGetUserString(ResultsTreeKey(), QStringLiteral("UDFFormats")));
    UDFNames = ReadCommaText(TKWRegGetUserString(ResultsTreeKey(), QStringLiteral("UDFNames")));
    for (const QString& name : std::as_const(UDFNames))
        FTV->grid()->addColumn(name);
    const QString widths = ResultsTreeKey() + QStringLiteral("\\W");
    for (int column = FTV->grid()->columnCount() - 1; column >= 0; --column) {
        const int width = ReadInteger(widths, QString::number(column), -1);
        // A missing width reads as -1 and leaves the column alone, while a stored 0 is applied as
        // a real width.
        if (width >= 0)
            FTV->setStoredColumnWidth(column, width);
    }
}

bool TMainFrm::PublishClientEndpoint(const QString& EndpointName)
{
    const QString key = AppKey(QStringLiteral("ShellEx"));
    // An empty endpoint name is stored as "0", which is how WithdrawClientEndpoint marks that this
    // client can no longer be reached. If the first write fails, the second is not tried.
    const bool written = WriteValue(key, QStringLiteral("ClientEXEName"), QCoreApplication::applicationFilePath()) &&
                         WriteValue(key, QStringLiteral("ClientHwnd"), EndpointName.isEmpty() ? QStringLiteral("0") : EndpointName);
    if (!written)
        platform::Dialogs::warnTopMost(kShellExConfigError);
    return written;
}

// A copy started after this one has published itself in its place and is the one to reach.
void TMainFrm::WithdrawClientEndpoint()
{
    const QString published = TKWRegGetUserString(AppKey(QStringLiteral("ShellEx")), QStringLiteral("ClientHwnd"));
    if (published == Endpoint->endpointName())
        PublishClientEndpoint(QString());
}

// Active is cleared first and comes back only with a complete preset, so after an early return no
// configuration is active, even if an earlier call had loaded one.
void TMainFrm::LoadClientConfig()
{
    ClientConfig.Active = false;
    const QStringList candidates = ClientConfigCandidates();
    // The first candidate that exists decides. If it is unreadable or too short, the later ones
    // are not tried, so their order is their precedence.
    const auto found = std::find_if(candidates.begin(), candidates.end(),
                                    [](const QString& path) { return QFileInfo(path).isFile(); });
    if (found == candidates.end())
        return;
    QStringList lines;
    if (const TKWCipherResult read = LoadEncryptedList(lines, *found); !read) {
        platform::Dialogs::warnTopMost(QStringLiteral("The client configuration '%1' cannot be read: %2").arg(*found, read.Error));
        return;
    }
    // The five flags are passed by position. Swapping two of them would still compile and would
    // mix up the switches.
    const TKWSVCC preset =
        ClientConfigFromLines(lines, {Preferences.EnumMDT, Preferences.TBKWS, Preferences.DeleteLocalCopyOnUpload,
                                      Preferences.SendToRecycleBin, Preferences.AutoHide});
    if (!preset.Active) {
        platform::Dialogs::warnTopMost(QStringLiteral("The client configuration '%1' has %2 lines; it needs at least %3. It was not loaded.")
                                           .arg(*found)
                                           .arg(lines.size())
                                           .arg(kClientConfigMinimumLines));
        return;
    }
    ClientConfig = preset;
    Preferences.EnumMDT = preset.EnumMDT;
    Preferences.TBKWS = preset.TBKWS;
    Preferences.DeleteLocalCopyOnUpload = preset.DLCoUD;
    Preferences.SendToRecycleBin = preset.StRB;
    Preferences.AutoHide = preset.AutoHide;
}

// Captures the current profile, the window layout and the preferences as a preset. For an existing
// file the order matters: the user agrees, the file is copied to the backup name, and only then is
// it overwritten. Stopping at either of the first two steps leaves it as it was.
void TMainFrm::MainMenuAdministrationCreateClientConfigClick(bool WindowsAuth)
{
    const QString path = ClientConfigWritePath();
    if (path.isEmpty())
        return;
    // Remembered before the write, because afterwards the file exists in either case. The backup
    // and the final report both need the earlier answer.
    const bool existed = QFileInfo(path).isFile();
    if (existed && !AskYesNo(QStringLiteral("Overwrite the Client Configuration?")))
        return;
    TKWSVCC preset;
    preset.Server = CurrentProfile.Server;
    preset.Port = QString::number(CurrentProfile.Port);
    preset.DB = CurrentProfile.DB;
    std::tie(preset.DynaFolderUDFID, preset.DynaFolderUDFName) = DynaFolderFieldOfSearchOptions();
    preset.Maximized = isMaximized();
    // The same codes as VTB in SaveWindowSettings: 0 for none, 1 for large, 2 for small. Large is
    // the fallback here.
    preset.ToolbarMode = MainMenuViewToolbarNone->isChecked() ? QStringLiteral("0")
                         : MainMenuViewToolbarSmall->isChecked() ? QStringLiteral("2")
                                                                  : QStringLiteral("1");
    preset.LeftPanel = MainMenuViewLeftPanel->isChecked();
    preset.EnumMDT = Preferences.EnumMDT;
    preset.TBKWS = Preferences.TBKWS;
    preset.DLCoUD = Preferences.DeleteLocalCopyOnUpload;
    preset.StRB = Preferences.SendToRecycleBin;
    preset.AutoHide = Preferences.AutoHide;
    preset.AuthMode = WindowsAuth ? 1 : 2;
    const QString folder = QFileInfo(path).absolutePath() + u'/';
    const QString backup = folder + kClientConfigBackupName;
    if (existed && ShellCopyFile(path, backup, true) != kShellCopyDone) {
        platform::Dialogs::warnTopMost(QStringLiteral("The previous Client Configuration could not be backed up as '%1'; it was kept as it was.").arg(backup));
        return;
    }
    if (const TKWCipherResult written = SaveEncryptedList(ClientConfigLines(preset), path); !written) {
        platform::Dialogs::warnTopMost(QStringLiteral("The Client Configuration could not be written to '%1': %2").arg(path, written.Error));
        return;
    }
    LoadClientConfig();
    QString report = QStringLiteral("Client Configuration created at '") + path + u'\'';
    if (existed)
        report += QStringLiteral("\r\n\r\nThe previous Client Configuration has been backed up as '") + backup + u'\'';
    ShowInformation(report);
}

// The hand-off program waits for the client it handed a search to; it learns of the close from
// a search message without a search.
void TMainFrm::TellVellmothClientClosed()
{
    const QString endpoint = TKWRegGetUserString(QStringLiteral("Software\\Tolvaine\\Tutorvale Vellmoth"), QStringLiteral("ClientHwnd"));
    // "0" stands for no window to reach, as it does in what PublishClientEndpoint stores for this
    // client.
    if (endpoint.isEmpty() || endpoint == QLatin1String("0"))
        return;
    platform::WindowMessage closed;
    closed.message = WM_SV_CAMPUSVUE_SEARCH;
    platform::sendWindowMessage(endpoint, closed);
}

// The order matters: settings, then the wait for the history, then the folder. Deleting sooner
// could take the folder away from a snapshot still being written.
void TMainFrm::SaveSession()
{
    {
        const platform::Registry::Batch batch;
        SaveResultsTreeColumns();
        if (SaveSearchOptionsHook)
            SaveSearchOptionsHook();
        SaveWindowSettings();
    }
    // The search history is written into the working folder on a thread of its own.
    search_->History.WaitForSnapshots();
    if (const QString workingFolder = GetTempDir(); !workingFolder.isEmpty())
        DeleteFolder(workingFolder);
}

// Writes what RestoreResultsTreeColumns reads back. The tree saves its own column state under the
// same key, so setColumnStateKey has to come before saveColumns.
void TMainFrm::SaveResultsTreeColumns()
{
    const QString key = ResultsTreeKey();
    SaveSetting(key, QStringLiteral("UDFColConfig"), UDFColConfig);
    SaveSetting(key, QStringLiteral("Cols"), QString::number(FTV->grid()->columnCount()));
    SaveSetting(key, QStringLiteral("UDFFormats"), WriteCommaText(UDFFormats));
    SaveSetting(key, QStringLiteral("UDFNames"), WriteCommaText(UDFNames));
    FTV->setColumnStateKey(key);
    FTV->saveColumns();
}

// While collapsing is enabled the remembered normal state and placement are stored under WS, L, T,
// W and H; otherwise SaveFormPlacement handles the window itself. The strip's rectangle has its
// own MCToTB values in both cases, so the two do not overwrite each other.
void TMainFrm::SaveWindowSettings()
{
    const QString key = MainFrmKey();
    const bool collapsing = MainMenuViewCollapseToToolbarEnabled->isChecked();
    SaveSetting(key, QStringLiteral("CToTB"), collapsing ? QStringLiteral("1") : QStringLiteral("0"));
    const auto saveChecked = [&key](const QString& Name, std::initializer_list<QAction*> Items) {
        if (const QString ordinal = CheckedOrdinal(Items); !ordinal.isEmpty())
            SaveSetting(key, Name, ordinal);
    };
    // The place in the braces is the stored code: top 1, bottom 2, manual 3. Reordering the
    // actions would change the meaning of values already saved.
    saveChecked(QStringLiteral("CToTBDocking"), {MainMenuViewCollapseToToolbarDockTop, MainMenuViewCollapseToToolbarDockBottom,
                                                 MainMenuViewCollapseToToolbarDockManual});
    saveChecked(QStringLiteral("CToTBAutoSizing"), {MainMenuViewCollapseToToolbarAutoSize,
                                                    MainMenuViewCollapseToToolbarCompactSize,
                                                    MainMenuViewCollapseToToolbarFullSize});
    if (collapsing) {
        // The present frame is taken over only with manual docking and while StripSized is false;
        // otherwise the rectangle remembered earlier is the one saved below.
        if (MainMenuViewCollapseToToolbarDockManual->isChecked() && !StripSized)
            ManualStripRect = FrameGeometry(*this);
        SaveSetting(key, QStringLiteral("WS"), QString::number(WindowStateOrdinal(NormalWindowState)));
        SaveSetting(key, QStringLiteral("L"), QString::number(NormalPlacement.left()));
        SaveSetting(key, QStringLiteral("T"), QString::number(NormalPlacement.top()));
        SaveSetting(key, QStringLiteral("W"), QString::number(NormalPlacement.width()));
        SaveSetting(key, QStringLiteral("H"), QString::number(NormalPlacement.height()));
    } else {
        SaveFormPlacement(this, platform::RegistryRoot::CurrentUser, key);
    }
    SaveSetting(key, QStringLiteral("MCToTBL"), QString::number(ManualStripRect.left()));
    SaveSetting(key, QStringLiteral("MCToTBT"), QString::number(ManualStripRect.top()));
    SaveSetting(key, QStringLiteral("MCToTBW"), QString::number(ManualStripRect.width()));
    SaveSetting(key, QStringLiteral("MCToTBH"), QString::number(ManualStripRect.height()));
    SaveSetting(key, QStringLiteral("VBCScan"), BoolToFlag(MainMenuViewBCScan->isChecked()));
    // A system administration session shows no left panel: its check says nothing to keep.
    if (CurrentProfile.LoggedIn && !IsSystemAdministrationSession())
        SaveSetting(key, QStringLiteral("VLP"), BoolToFlag(MainMenuViewLeftPanel->isChecked()));
    // With none of the three checked nothing is written and the stored mode stays.
    if (MainMenuViewToolbarNone->isChecked())
        SaveSetting(key, QStringLiteral("VTB"), QStringLiteral("0"));
    else if (MainMenuViewToolbarLarge->isChecked())
        SaveSetting(key, QStringLiteral("VTB"), QStringLiteral("1"));
    else if (MainMenuViewToolbarSmall->isChecked())
        SaveSetting(key, QStringLiteral("VTB"), QStringLiteral("2"));
}
