/*
 * Turns the server's answer to a login into a running session. HandleLoginReply has the items and
 * headers checked and converted by ReadLoginReply, then either offers the client installer, shows
 * why the reply was refused, or passes the typed reply to ApplyLoginReply. That function works
 * through a fixed order of steps that fill the shared CurrentProfile, PortalProfile, caches and
 * registry values and drive the window through TKWSessionWindow; later steps read what earlier
 * ones stored. A system administration session skips the steps that need the longer reply. Other
 * functions here prepare request components and window placement.
 */
#include "SessionReply.h"

#include "ClientConfig.h"
#include "ClientFolders.h"
#include "CommandLine.h"
#include "CommaText.h"
#include "Dialogs.h"
#include "GlimhookLookup.h"
#include "LoginFrm.h"
#include "MainReplies.h"
#include "SVTKWCaches.h"
#include "SVTKWFiles.h"
#include "SVTKWRegistry.h"
#include "SVTKWText.h"
#include "SVTP.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>

#include <cmath>
#include <optional>

Q_LOGGING_CATEGORY(lcSession, "stavlin.session")

namespace {

using platform::RegistryRoot;

const QString kTutorvale = QStringLiteral("Tutorvale");

// Set by the guard below and read through IsApplyingLoginReply. It is a plain bool and no counter,
// so a second guard inside the first would clear it too early.
bool applyingLoginReply = false;

// Marks the login as running for as long as it is applied, also when a step leaves early.
class ApplyingLoginReply {
public:
    ApplyingLoginReply() { applyingLoginReply = true; }
    ~ApplyingLoginReply() { applyingLoginReply = false; }
    ApplyingLoginReply(const ApplyingLoginReply&) = delete;
    ApplyingLoginReply& operator=(const ApplyingLoginReply&) = delete;
};

QString applicationTitle()
{
    return QGuiApplication::applicationDisplayName();
}

QString clientKey(const QString& title)
{
    return QStringLiteral("Software\\Tolvaine\\%1\\Client").arg(title);
}

QString generalPreferencesKey(const QString& title)
{
    return clientKey(title) + QStringLiteral("\\Preferences\\General");
}

bool flag(const QString& text)
{
    // Text that is no flag counts as false, so a right or setting missing from the reply is off.
    return FlagToBoolDef(text, false);
}

TKWLoginReplyError itemError(int item, const QString& text, const char* kind)
{
    // The item number is filled in first; the two-argument arg then replaces %2 and %3 in one
    // pass, so a "%3" inside the server's text is shown as it came and not taken for a
    // placeholder.
    return {item, QStringLiteral("The login reply could not be read: item %1 ('%2') is not %3.")
                      .arg(item)
                      .arg(text, QLatin1String(kind))};
}

// Items 4 to 18, 19, 31 and 35 to 46, in the order the reply sends them.
struct RightItem {
    int item;
    // Pointer to the bool member the item is stored in, so that one loop in readRights can fill
    // all of them.
    bool TKWProfileItem::*field;
};
// Each row carries its own item number, so the gaps at 20 to 30 and 32 to 34, which hold formats,
// layouts and other values, need no filler. A further right needs a row here and no change in
// readRights.
const RightItem kRightItems[] = {
    {4, &TKWProfileItem::CreateRecord},          {5, &TKWProfileItem::ModifyRecord},
    {6, &TKWProfileItem::DeleteRecord},          {7, &TKWProfileItem::CreateDocument},
    {8, &TKWProfileItem::ModifyDocument},        {9, &TKWProfileItem::DeleteDocument},
    {10, &TKWProfileItem::PrintDocument},        {11, &TKWProfileItem::SaveDocument},
    {12, &TKWProfileItem::EMailDocument},        {13, &TKWProfileItem::PublishToPostrel},
    {14, &TKWProfileItem::Configuration},        {15, &TKWProfileItem::RetentionManagement},
    {16, &TKWProfileItem::DestructionValidation}, {17, &TKWProfileItem::Archives},
    {18, &TKWProfileItem::Holds},                {19, &TKWProfileItem::DeleteCommentSheets},
    {31, &TKWProfileItem::AccessCommentSheets},  {35, &TKWProfileItem::ViewMDT},
    {36, &TKWProfileItem::ModifyMDT},            {37, &TKWProfileItem::DeleteMDT},
    {38, &TKWProfileItem::CreateMDT},            {39, &TKWProfileItem::ModifyLookupSets},
    {40, &TKWProfileItem::PortalManagement},     {41, &TKWProfileItem::PublishToPortal},
    {42, &TKWProfileItem::RemoveFromPortal},     {43, &TKWProfileItem::ReviseDocument},
    {44, &TKWProfileItem::Export2Archive},       {45, &TKWProfileItem::Ravelbind},
    {46, &TKWProfileItem::RevisionManagement},
};

// A format's first separator: "/" of "m/d/yyyy", ":" of "h:nn AMPM".
std::optional<QChar> firstSeparator(const QString& format)
{
    // Letters, digits, spaces and quotes are passed over, so "dd.mm.yyyy" gives "." and "yyyymmdd"
    // gives nothing, in which case SessionFormats keeps the separator in force.
    for (const QChar c : format) {
        if (!c.isLetterOrNumber() && !c.isSpace() && c != u'"' && c != u'\'')
            return c;
    }
    return std::nullopt;
}

QString item(const TKWSessionReply& reply, int index)
{
    // An index past the end gives an empty text. Steps that also run for a system administration
    // session depend on this, since its reply may stop at item 34 while resetCaches can ask for
    // item 72.
    return reply.Items.value(index);
}

void readRights(const TKWSessionReply& reply)
{
    CurrentProfile.ClientCaption = item(reply, 0);
    CurrentProfile.ReplyText1 = item(reply, 1);
    CurrentProfile.PersonID = item(reply, 2);
    // Already checked and converted by ReadLoginReply, unlike the rights below, which are read
    // from the raw items.
    CurrentProfile.Role = reply.Role;
    for (const RightItem& right : kRightItems)
        CurrentProfile.*right.field = flag(item(reply, right.item));
}

QList<TKWRavelbook> ravelbooks(const QString& item47)
{
    QList<TKWRavelbook> books;
    // This is comma text inside comma text: the outer list gives one row per book, and each row is
    // split again into two texts and a flag. Short rows are filled up with empty text and false.
    for (const QString& row : ReadCommaText(item47)) {
        const QStringList values = ReadCommaText(row);
        books.append({values.value(0), values.value(1), flag(values.value(2))});
    }
    return books;
}

// A login to the portal server keeps the portal data of the login that led there.
TKWPortalMenus readPortal(const TKWSessionReply& reply, const TKWRequestConnection& mainTP)
{
    // Compares the new connection with the portal data of the previous login, so it has to run
    // before the fields below are overwritten. The session counts as a portal session when the
    // portal was enabled and both host and database match.
    PortalProfile.PortalSession = PortalProfile.Enabled && mainTP.Host == PortalProfile.Server
                                  && mainTP.DB == PortalProfile.DB;
    TKWPortalMenus menus;
    if (PortalProfile.PortalSession) {
        menus.LoginCaption = QStringLiteral("Login to DMS");
    } else {
        // Outside a portal session the reply replaces the whole set. A later login to the portal
        // is recognised by the Server and DB stored here.
        PortalProfile.Enabled = flag(item(reply, 48));
        PortalProfile.LocalKey = item(reply, 49);
        PortalProfile.Company = item(reply, 50);
        PortalProfile.Server = item(reply, 51);
        PortalProfile.Port = TextToIntDef(item(reply, 52), 0);
        PortalProfile.DB = item(reply, 53);
        PortalProfile.UN = item(reply, 54);
        PortalProfile.Pwd = item(reply, 55);
        menus.LoginCaption = QStringLiteral("Login to Portal");
        menus.SetPortalHeaders = true;
        menus.LocalKey = PortalProfile.LocalKey;
        menus.Company = PortalProfile.Company;
        menus.LocalDB = CurrentProfile.DB;
    }
    // Enabled comes from this reply or, in a portal session, from the login before it, so the
    // "Login to DMS" item for the way back stays visible.
    menus.LoginVisible = PortalProfile.Enabled;
    menus.AnimationVisible = PortalProfile.PortalSession;
    return menus;
}

void readServerTime(const TKWSessionReply& reply)
{
    CurrentProfile.ServerTime = reply.ServerTime;
    // Both times count in days, so the difference times 86400 is in seconds, rounded to whole
    // ones. A server clock 90 seconds ahead gives 90; one that is behind gives a negative number.
    CurrentProfile.ServerTimeSkew = std::round((reply.ServerTime - Now()) * 86400.0);
    CurrentProfile.ReplyNumber = reply.ReplyNumber;
}

void readServerSettings(const TKWSessionReply& reply)
{
    CurrentProfile.Hosted = flag(item(reply, 57));
    CurrentProfile.FTPTargetName = item(reply, 58);
    CurrentProfile.DocStatusValue = item(reply, 59);
    // A pair of ID and name. A list without a first entry gives ID "0" and an empty name; item 62
    // is handled the same way.
    const QStringList changeUDF = ReadCommaText(item(reply, 60));
    CurrentProfile.ChangeUDFID = changeUDF.value(0, QStringLiteral("0"));
    CurrentProfile.ChangeUDFName = changeUDF.value(1);
    CurrentProfile.DrawerRootPath = item(reply, 61);
    const QStringList changeSF = ReadCommaText(item(reply, 62));
    CurrentProfile.ChangeSFID = changeSF.value(0, QStringLiteral("0"));
    CurrentProfile.ChangeSFName = changeSF.value(1);
    CurrentProfile.AskRevisionProperties = flag(item(reply, 63));
}

// "<data folder><base>/<host>/<database>/<user>", or "" when one of the three, as typed in a
// profile (which may come as a file from someone else), is no file name at all. Each is taken as
// one plain name, so the folder, which the server-side set-up deletes whole, lies inside <base>.
QString userFolder(const QString& base)
{
    QString folder = ClientDataFolder() + base;
    for (const QString& part : {CurrentProfile.Host, CurrentProfile.DB, CurrentProfile.UN}) {
        const QString plain = PlainFileName(part);
        if (plain.isEmpty()) {
            qCWarning(lcSession) << "no" << base << "folder: the profile names" << part << "as host, database or user";
            return QString();
        }
        folder += QLatin1Char('/') + plain;
    }
    return folder;
}

// Adds the slash needed for appending file names but keeps an empty result empty; a lone "/" would
// name the root of the file system.
QString userFolderWithSeparator(const QString& base)
{
    const QString folder = userFolder(base);
    return folder.isEmpty() ? folder : folder + QLatin1Char('/');
}

// Deletes nothing outside the data folder's base.
bool insideBase(const QString& folder, const QString& base)
{
    // The trailing slash makes this a test for a folder below the base: a sibling such as "Saved
    // Searches2" and the base itself do not match. Both paths are cleaned first so that ".." parts
    // are resolved before the comparison.
    const QString root = QDir::cleanPath(ClientDataFolder() + base) + QLatin1Char('/');
    return QDir::cleanPath(folder).startsWith(root);
}

// The comments alert survives the fresh download of the server-side saved searches.
void clearServerSideFolderKeepingCommentsAlert(const QString& folder, const QString& user)
{
    const QString alert = QStringLiteral("Comments_svssa");
    const QString backup = user + QStringLiteral("/Comments_svssa.bu");
    if (IsExistingFile(folder + QLatin1Char('/') + alert, true)) {
        // QFile::rename does not replace an existing file, so a backup left from before has to go
        // first. Otherwise the current alert would stay in the folder and be deleted with it.
        QFile::remove(backup);
        QFile::rename(folder + QLatin1Char('/') + alert, backup);
    }
    // The whole folder goes, so searches that are no longer on the server do not linger beside the
    // fresh download.
    DeleteFolder(folder);
    QDir().mkpath(folder);
    // Also picks up a backup left behind when an earlier login ended between the two renames.
    // Without a backup, the alert kept in the user's own folder is copied in, and the original
    // stays where it is.
    if (IsExistingFile(backup, true))
        QFile::rename(backup, folder + QLatin1Char('/') + alert);
    else if (IsExistingFile(user + QLatin1Char('/') + alert, true))
        QFile::copy(user + QLatin1Char('/') + alert, folder + QLatin1Char('/') + alert);
}

// Other events run meanwhile (IsApplyingLoginReply holds hand-offs and searches back); input is
// held back so the user cannot start anything either.
void waitForSavedSearches(std::chrono::milliseconds limit)
{
    // The wait ends when an event handled in the loop clears SavedSearchDownloadPending or when
    // the limit has passed. On a timeout the flag is cleared below, so it does not stay set for a
    // download the login no longer waits for.
    const QDeadlineTimer deadline(limit);
    while (CurrentProfile.SavedSearchDownloadPending && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents, 50);
    if (CurrentProfile.SavedSearchDownloadPending) {
        qCWarning(lcSession) << "the saved searches did not arrive in time; the login goes on without them";
        CurrentProfile.SavedSearchDownloadPending = false;
    }
}

void readServerSideSavedSearches(const TKWSessionReply& reply, TKWSessionWindow& window,
                                 const TKWSessionSettings& settings)
{
    CurrentProfile.ServerSideSavedSearches = flag(item(reply, 64));
    if (!CurrentProfile.ServerSideSavedSearches)
        return;
    const QString user = userFolder(QStringLiteral("Saved Searches"));
    const QString folder = user + QStringLiteral("/Server-Side");
    // An empty user is tested on its own because it makes folder "/Server-Side". On refusal the
    // session stays in server-side mode without a directory, and prepareLocalSavedSearches does
    // not fall back to local searches.
    if (user.isEmpty() || !insideBase(folder, QStringLiteral("Saved Searches"))) {
        CurrentProfile.SavedSearchDir.clear();
        return;
    }
    clearServerSideFolderKeepingCommentsAlert(folder, user);
    CurrentProfile.SavedSearchDir = folder + QLatin1Char('/');
    // Set before the download starts: if the download finished inside the call, setting the flag
    // afterwards would undo its clearing, and the wait would run to its limit.
    CurrentProfile.SavedSearchDownloadPending = true;
    window.DownloadSavedSearches(CurrentProfile.SavedSearchDir + QStringLiteral("Saved Searches.zip"));
    waitForSavedSearches(settings.SavedSearchWait);
}

// The preferences the server decides for the user, kept for the next start as well.
void readServerPreferences(const TKWSessionReply& reply, TKWSessionWindow& window, const QString& title)
{
    TKWServerPreferences preferences;
    preferences.DeleteLocalCopyOnUpload = flag(item(reply, 65));
    preferences.SendToRecycleBin = flag(item(reply, 66));
    // Item 67 is skipped here because it is a folder and no flag; it is stored with the others
    // below.
    preferences.DCVSbSF = flag(item(reply, 68));
    preferences.DCVSbSF_EDTL = flag(item(reply, 69));
    preferences.LO_DF = flag(item(reply, 70));
    preferences.LO_DF_IDTL = flag(item(reply, 71));
    const QString key = generalPreferencesKey(title);
    const std::pair<const char*, bool> values[] = {
        {"DLCoUD", preferences.DeleteLocalCopyOnUpload}, {"StRB", preferences.SendToRecycleBin},
        {"DCVSbSF", preferences.DCVSbSF},                {"DCVSbSF_EDTL", preferences.DCVSbSF_EDTL},
        {"LO_DF", preferences.LO_DF},                    {"LO_DF_IDTL", preferences.LO_DF_IDTL}};
    {
        // The batch ends with this block, before the window gets the preferences and
        // InitializeGlimsave is called.
        const platform::Registry::Batch batch;
        for (const auto& [name, value] : values)
            TKWRegSetValueString(RegistryRoot::CurrentUser, key, QLatin1String(name), BoolToFlag(value));
        // Watched only once the user agreed to it (the window's Glimsave asks).
        TKWRegSetValueString(RegistryRoot::CurrentUser, clientKey(title) + QStringLiteral("\\Glimsave"),
                             QStringLiteral("ServerDir"), item(reply, 67));
    }
    // The running configuration gets these two values at once as well; the registry alone would
    // serve only the next start.
    ClientConfig.DLCoUD = preferences.DeleteLocalCopyOnUpload;
    ClientConfig.StRB = preferences.SendToRecycleBin;
    window.SetServerPreferences(preferences);
    window.InitializeGlimsave();
}

// The password goes to the keyring only; without one the automatic login asks for it.
void cacheLogin(const TKWSessionSettings& settings)
{
    if (settings.AutoLogin) {
        // A keyring failure is reported and the login goes on.
        const platform::KeyringResult kept = CacheLoginPassword(CurrentProfile.Pwd);
        if (!kept.ok())
            platform::Dialogs::warnTopMost(kept.message);
    }
    // The caching call sits in the condition itself, so the user name is written only with an
    // active preset whose AuthMode is 2. The warning appears when that write fails.
    if (ClientConfig.Active && ClientConfig.AuthMode == 2 && !CacheLoginUserName(CurrentProfile.UN))
        platform::Dialogs::warnTopMost(
            QStringLiteral("TKWRegSetValueString:  Error encountered caching current profile in registry."));
}

// The check-out drawers of this user on this server and database.
QString drawersDir(const QString& title)
{
    const QString server = ClientDataFolder() + QStringLiteral("Work Trays/") + CurrentProfile.Host + QLatin1Char('/')
                           + CurrentProfile.DB + QLatin1Char('/');
    const QString user = server + CurrentProfile.UN + QLatin1Char('/');
    const QString drawers = QStringLiteral("My Documents.svwt");
    // Drawers kept per server before they were kept per user move to the first user who logs in.
    if (QFileInfo::exists(server + drawers) && !QFileInfo::exists(user + drawers)) {
        // Reached only when the server folder has drawers and the user has none, so a user's own
        // file is not replaced. This happens before the root path is looked at, even if the
        // session then uses drawers elsewhere.
        QDir().mkpath(user);
        ShellCopyFile(server + drawers, user + drawers, true);
    }
    const QString root = CurrentProfile.DrawerRootPath;
    if (root.isEmpty())
        return user;
    // A root path sent by the server wins when it is an existing directory: "/srv/trays" with user
    // "u1" gives "/srv/trays/u1/". Otherwise the user is warned and gets the folder below the
    // client's data folder, so the session still has a place for its drawers.
    if (QFileInfo(root).isDir())
        return QDir(root).filePath(CurrentProfile.UN) + QLatin1Char('/');
    platform::MessageBoxRequest box;
    box.title = title;
    box.text = QStringLiteral("The system-defined Check-Out Drawer path of '") + root + QStringLiteral("'")
               + QStringLiteral(" does not exist or you do not have the required permissions to access it");
    box.icon = platform::DialogIcon::Warning;
    platform::Dialogs::messageBox(box);
    return user;
}

// Whatever the previous session cached is dropped; gives the record-caching mode.
bool resetCaches(const TKWSessionReply& reply, const TKWSessionSettings& settings)
{
    CachedDTs.Items.clear();
    CachedMDTs.Items.clear();
    CachedFields.Items.clear();
    CachedLUSs.Items.clear();
    // Either the server's header or the local setting is enough to turn record caching on.
    const bool crcMode = reply.RecordCaching || settings.OSCCR;
    if (settings.EnumMDT && crcMode) {
        for (const QString& row : ReadCommaText(item(reply, 72))) {
            const QStringList values = ReadCommaText(row);
            // The cache entry takes the row's first two values in the opposite order: a row
            // "7,Invoice" becomes an entry that begins with "Invoice", followed by "7".
            CachedMDTs.Items.append({values.value(1), values.value(0), {}});
        }
    }
    return crcMode;
}

// Saved searches kept on this computer, with the ones older clients kept elsewhere moved in.
void prepareLocalSavedSearches(const QString& title)
{
    // In a normal login readServerSideSavedSearches has already set this flag and the directory,
    // so this function must run after it or it would go by the previous session's flag.
    if (CurrentProfile.ServerSideSavedSearches)
        return;
    const QString user = userFolder(QStringLiteral("Saved Searches"));
    if (user.isEmpty()) {
        CurrentProfile.SavedSearchDir.clear();
        return;
    }
    const QString folder = user + QLatin1Char('/');
    CurrentProfile.SavedSearchDir = folder;
    QDir().mkpath(folder);
    // Not guarded by the mark below: a folder on the desktop is taken in at whichever login finds
    // it.
    const QString desktop = GetSpecialFolderPath(TKWSpecialFolder::Desktop);
    if (!desktop.isEmpty() && QFileInfo(desktop + QStringLiteral("/Saved Searches")).isDir())
        ShellMoveFolder(desktop + QStringLiteral("/Saved Searches"), folder);
    // The mark is kept per title, not per server or user, so the copy from the shared folder goes
    // to the user of the first login that gets here and is not repeated for others.
    if (flag(TKWRegGetUserString(clientKey(title), QStringLiteral("v6SSMigrated"))))
        return;
    const QString shared = ClientDataFolder() + QStringLiteral("Saved Searches/*");
    ShellCopy(shared, folder, true);
    TKWRegSetValueString(RegistryRoot::CurrentUser, clientKey(title), QStringLiteral("v6SSMigrated"),
                         QStringLiteral("1"));
}


// With the WB part added this must give the same path as browserKey in SearchOptions.cpp, because
// the address saved there is read back through this one.
QString userKey(const QString& title, const QString& server, const QString& db, const QString& un)
{
    return clientKey(title) + QLatin1Char('\\') + server + QLatin1Char('\\') + db + QLatin1Char('\\') + un;
}

// The layout of a portal session is kept with the portal's login.
TKWLayoutMenus layoutMenus(const TKWSessionReply& reply, const QString& title)
{
    const QString key = SessionUserKey(title);
    // A missing value reads as 0, which SessionLayouts takes as no stored choice. The same holds
    // for the address list.
    const int layout = TextToIntDef(TKWRegGetUserString(key + QStringLiteral("\\FTV"), QStringLiteral("Layout")), 0);
    const int addressList = TextToIntDef(TKWRegGetUserString(key + QStringLiteral("\\WB"), QStringLiteral("AL")), 0);
    return SessionLayouts(item(reply, 33), layout, addressList);
}

// Runs for a normal login, whose reply ReadLoginReply has checked for its full length. The order
// matters: readPortal sets PortalSession, which SessionUserKey needs later, and the wait for saved
// searches handles other events, so the rights, formats and server settings are in place before
// it.
void applyNormalLoginSteps(const TKWSessionReply& reply, TKWSessionWindow& window,
                           const TKWSessionSettings& settings, const QString& title)
{
    readRights(reply);
    const QString item47 = item(reply, 47);
    window.RebuildRavelbookMenus(item47, ravelbooks(item47));
    window.ApplyPortal(readPortal(reply, window.MainConnection()));
    SetFormatSettings(reply.Formats);
    CurrentProfile.MDTName = item(reply, 30);
    window.ApplyMDTName(CurrentProfile.MDTName);
    readServerTime(reply);
    window.SetSourceDocsLayout(reply.SourceDocsTag);
    readServerSettings(reply);
    readServerSideSavedSearches(reply, window, settings);
    readServerPreferences(reply, window, title);
}

void applyStartAction(TKWSessionWindow& window, bool handoffFound, const TKWSessionSettings& settings)
{
    // The window is asked about a pending transfer only if there was no hand-off, which would win
    // anyway.
    const bool transferPending = !handoffFound && window.TransferPending();
    // Checking in from the command line needs both rights, the same condition SessionMenus uses
    // for the check-in tab.
    const TKWStartAction action =
        ChooseStartAction(handoffFound, transferPending, settings.Arguments,
                          CurrentProfile.CreateRecord && CurrentProfile.CreateDocument, window.LoginSavedSearchIndex());
    if (action != TKWStartAction::None)
        window.StartAction(action, settings.Arguments.value(0));
}

}  // namespace

TFormatSettings SessionFormats(const QStringList& Items, const TFormatSettings& Current)
{
    // Starting from Current keeps the fields the reply does not cover and supplies the fallbacks
    // below.
    TFormatSettings formats = Current;
    formats.ShortDateFormat = Items.value(21);
    formats.ShortTimeFormat = Items.value(22);
    formats.LongTimeFormat = formats.ShortTimeFormat;
    formats.DateSeparator = firstSeparator(formats.ShortDateFormat).value_or(Current.DateSeparator);
    formats.TimeSeparator = firstSeparator(formats.ShortTimeFormat).value_or(Current.TimeSeparator);
    // An empty item would leave no separator at all; the one in force stays instead.
    if (!Items.value(24).isEmpty())
        formats.DecimalSeparator = Items.value(24).front();
    if (!Items.value(25).isEmpty())
        formats.ThousandSeparator = Items.value(25).front();
    formats.CurrencyString = Items.value(26).left(1);
    // During a login ReadLoginReply has already refused unreadable text in items 27 to 29, so
    // these three fallbacks matter when the function is called directly.
    formats.CurrencyFormat = TextToIntDef(Items.value(27), Current.CurrencyFormat);
    formats.NegCurrFormat = TextToIntDef(Items.value(28), Current.NegCurrFormat);
    formats.CurrencyDecimals = TextToIntDef(Items.value(29), Current.CurrencyDecimals);
    return formats;
}

TKWLoginReply ReadLoginReply(const QStringList& Items, const QStringList& ResponseHeaders, bool SystemAdministration)
{
    // A single item is the server's version, sent in place of a session. This is tested first
    // because the length check below would refuse it.
    if (Items.size() == 1)
        return TKWVersionMismatch{Items.front()};
    // A system administration reply is read up to item 34, the document port, and so needs 35
    // items.
    const int needed = SystemAdministration ? 35 : kLoginReplyItemCount;
    // Items count from 0, so the size is also the number of the first missing one: a normal reply
    // cut off after 40 items is reported as ending before item 40.
    if (Items.size() < needed)
        return TKWLoginReplyError{int(Items.size()),
                                  QStringLiteral("The login reply could not be read: it ends before item %1.")
                                      .arg(Items.size())};
    TKWSessionReply reply;
    reply.Items = Items;
    const auto docPort = TextToInt(Items[34]);
    if (!docPort)
        return itemError(34, Items[34], "a whole number");
    reply.DocPort = *docPort;
    if (!SystemAdministration) {
        const auto role = TextToInt(Items[3]);
        if (!role)
            return itemError(3, Items[3], "a whole number");
        reply.Role = std::uint8_t(*role);
        // SessionFormats would quietly use the current settings for unreadable numbers here, so
        // they are checked first and the reply is refused instead.
        for (int index : {27, 28, 29}) {
            if (!TextToInt(Items[index]))
                return itemError(index, Items[index], "a whole number");
        }
        // Built before items 20 and 23 are read, because both are written in the server's formats
        // and not in the ones in force on this computer. With a decimal comma, "2,5" is read as
        // 2.5.
        reply.Formats = SessionFormats(Items, FormatSettings());
        const auto serverTime = StrToDateTime(Items[20], reply.Formats);
        if (!serverTime)
            return itemError(20, Items[20], "a date and time");
        reply.ServerTime = *serverTime;
        const auto number = StrToFloat(Items[23], reply.Formats);
        if (!number)
            return itemError(23, Items[23], "a number");
        reply.ReplyNumber = *number;
        const auto sourceDocs = TextToInt(Items[56]);
        if (!sourceDocs)
            return itemError(56, Items[56], "a whole number");
        reply.SourceDocsTag = *sourceDocs;
    }
    // These headers are read for both kinds of session. An empty SOs later makes
    // ApplySearchOptions keep the stored options.
    reply.PasswordExpired = flag(ResponseHeaderValue(ResponseHeaders, u"Pwd_Exp"));
    reply.RecordCaching = flag(ResponseHeaderValue(ResponseHeaders, u"CRC"));
    reply.SearchOptions = ResponseHeaderValue(ResponseHeaders, u"SOs");
    return reply;
}

bool AskForClientInstaller(const QString& ServerVersion, const QString& ClientVersion)
{
    const QChar cr(13);
    platform::MessageBoxRequest box;
    box.title = applicationTitle();
    box.text = QStringLiteral("The Server has reported a version mismatch.") + cr + cr
               + QStringLiteral("Client Version: ") + ClientVersion + cr + QStringLiteral("Server Version: ")
               + ServerVersion + cr + cr + QStringLiteral("To continue, your Client must be updated.");
    box.buttons = platform::DialogButton::Ok | platform::DialogButton::Cancel;
    box.topMost = true;
    // An answer other than OK counts as a refusal, and no download starts.
    return platform::Dialogs::messageBox(box) == platform::Answer::Ok;
}

QString ClientInstallerFileName(const QString& ServerVersion)
{
    // Keeps ASCII letters, digits, dots and hyphens and drops the rest, so the server's text
    // cannot add a folder to the path or a character that file names do not allow. For example
    // "8.1/b 2" becomes "8.1b2".
    QString version;
    for (const QChar c : ServerVersion) {
        const bool safe = (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z')
                          || c == u'.' || c == u'-';
        if (safe)
            version.append(c);
    }
    return ClientDataFolder() + QStringLiteral("Updates/") + applicationTitle() + QStringLiteral(" Client ") + version
           + QStringLiteral(".exe");
}

void StartClientInstallerDownload(TSVTP& TP, const QString& ServerVersion)
{
    const QString title = applicationTitle();
    QDir().mkpath(ClientDataFolder() + QStringLiteral("Updates"));
    TP.Server.Method = TKWMethod::MethodGetClientInstaller;
    TP.SaveAs.Filename = ClientInstallerFileName(ServerVersion);
    // The file is saved but not run; ReportClientInstallerDownloaded tells the user to install it.
    // A cancelled or failed download is to be deleted, so that a partial installer is not left
    // under the final name.
    TP.SaveAs.ExecuteOnComplete = false;
    TP.SaveAs.DeleteOnCancel = true;
    TP.SaveAs.DeleteOnError = true;
    TP.UI.Display = true;
    TP.UI.Caption = title + QStringLiteral(" Client Installer Download");
    TP.UI.Hourglass = false;
    TP.GetFile();
}

void ReportClientInstallerDownloaded(const QString& FileName)
{
    const QString title = applicationTitle();
    platform::MessageBoxRequest box;
    box.title = title;
    // Both texts are filled in one pass, so a "%1" in the file name stays as it is. This function
    // shows the message and nothing more; closing the program is up to the caller.
    box.text = QStringLiteral("The new %1 Client has been saved as '%2'.  It needs to be installed before you can "
                              "log in again; %1 will now close.")
                   .arg(title, QDir::toNativeSeparators(FileName));
    box.icon = platform::DialogIcon::Information;
    box.topMost = true;
    platform::Dialogs::messageBox(box);
}

// Works from its arguments and the application title and touches no window. The rights must
// already be in Profile, so ApplyLoginReply calls it after the reply's items have been read.
TKWSessionMenus SessionMenus(const TKWProfileItem& Profile, bool SystemAdministration, bool PasswordExpired)
{
    const bool s = SystemAdministration;
    const bool tutorvale = applicationTitle() == kTutorvale;
    TKWSessionMenus menus;
    menus.CreateNewDatabase = s;
    menus.HideKeywordSearchPanel = s;
    menus.DocumentTypes = !s;
    // Needs role 0 and a normal session; a system administration session gets the database and
    // administration entries instead.
    menus.Security = Profile.Role == 0 && !s;
    menus.LeftPanel = !s;
    menus.MainStatusPanel = s;
    menus.Administration = Profile.Configuration || s;
    menus.UserDefinedLookupSets = Profile.ModifyLookupSets;
    menus.Portal = Profile.PortalManagement;
    menus.RecentlyPublished = Profile.PublishToPortal;
    menus.RetentionSchedules = Profile.RetentionManagement;
    menus.CommentSheets = Profile.AccessCommentSheets;
    menus.Kelmarsh = false;
    menus.CheckInTab = Profile.CreateRecord && Profile.CreateDocument;
    menus.MDTChart = Profile.ViewMDT;
    menus.AddMDT = Profile.ViewMDT && Profile.CreateMDT;
    menus.CVQueue = tutorvale;
    menus.FiltersTab = !tutorvale;
    menus.RefreshLogin = true;
    menus.ModifyPassword = !PasswordExpired;
    return menus;
}

QString SessionCaption(const TKWProfileItem& Profile, const TKWRequestConnection& MainTP, bool SystemAdministration,
                       const QString& Version)
{
    // A system administration caption names the profile's login, a normal one the connection in
    // use. For user "u1" on database "main" at host "srv" the normal caption ends in " - [u1 on
    // main@srv]".
    if (SystemAdministration)
        return applicationTitle() + QStringLiteral(" Client ") + Version + QStringLiteral(" System Administration - [")
               + Profile.UN + QStringLiteral(" on ") + Profile.DB + QLatin1Char('@') + Profile.Server
               + QLatin1Char(']');
    return Profile.ClientCaption + QLatin1Char(' ') + Version + QStringLiteral(" - [") + MainTP.UN
           + QStringLiteral(" on ") + MainTP.DB + QLatin1Char('@') + MainTP.Host + QLatin1Char(']');
}

QString SessionUserKey(const QString& Title)
{
    // PortalSession is set by readPortal, so during a login this key is right only after that
    // step. In a portal session it points to the portal login's settings and not to those of the
    // current profile.
    return PortalProfile.PortalSession ? userKey(Title, PortalProfile.Server, PortalProfile.DB, PortalProfile.UN)
                                       : userKey(Title, CurrentProfile.Server, CurrentProfile.DB, CurrentProfile.UN);
}

TKWLayoutMenus SessionLayouts(const QString& Item33, int StoredLayoutID, int StoredAddressListID)
{
    TKWLayoutMenus menus;
    for (const QString& text : ReadCommaText(Item33)) {
        const QStringList values = ReadCommaText(text);
        TKWLayoutRow row;
        // Values are taken by position, and missing ones read as 0, empty or false, so a shorter
        // row still gives an entry.
        row.ID = TextToIntDef(values.value(0), 0);
        row.Name = values.value(1);
        row.AddressList = flag(values.value(2));
        row.Default = flag(values.value(3));
        row.Permission = TextToIntDef(values.value(4), 0);
        row.BypassSODFGrouping = TextToIntDef(values.value(5), 0) == 1;
        row.Levels = values.value(6);
        menus.Rows.append(row);
    }
    // A stored choice holds even when the server no longer lists it; without one the first
    // default row is chosen.
    const auto chosen = [&menus](bool addressList, int stored) {
        if (stored != 0)
            return stored;
        for (const TKWLayoutRow& row : std::as_const(menus.Rows)) {
            if (row.AddressList == addressList && row.Default)
                return row.ID;
        }
        return 0;
    };
    // The two choices are independent because the AddressList flag splits the rows. With nothing
    // stored and the single row "3,Wide,0,1", LayoutID becomes 3 and AddressListID stays 0.
    menus.LayoutID = chosen(false, StoredLayoutID);
    menus.AddressListID = chosen(true, StoredAddressListID);
    return menus;
}

TKWSessionPlacement ReadSessionPlacement(const QRect& Screen, const QRect& Window)
{
    const QString key = QStringLiteral("Software\\Tolvaine\\%1\\MainFrm").arg(applicationTitle());
    const auto number = [&key](const char* name, int fallback) {
        return TextToIntDef(TKWRegGetUserString(key, QLatin1String(name)), fallback);
    };
    TKWSessionPlacement placement;
    // WS is the sign that a placement was saved at all; without it the other stored values are not
    // looked at.
    placement.Stored = !TKWRegGetUserString(key, QStringLiteral("WS")).isEmpty();
    if (placement.Stored) {
        placement.CollapseToToolbar = number("CToTB", 0) == 1;
        placement.Docking = number("CToTBDocking", 1);
        placement.AutoSizing = number("CToTBAutoSizing", 1);
        placement.ManualStrip = QRect(number("MCToTBL", Window.left()), number("MCToTBT", Window.top()),
                                      number("MCToTBW", Screen.width()), number("MCToTBH", 95));
        placement.BarcodeScan = number("VBCScan", 0) == 1;
    }
    // An active preset decides window state, left panel and toolbar mode and returns before the
    // stored position is read, so Bounds keeps its default. A toolbar mode that is no number or
    // lies outside 0 to 2 is ignored.
    if (ClientConfig.Active) {
        placement.State = ClientConfig.Maximized ? Qt::WindowMaximized : Qt::WindowNoState;
        placement.LeftPanel = ClientConfig.LeftPanel;
        const int mode = TextToIntDef(ClientConfig.ToolbarMode, -1);
        if (mode >= 0 && mode <= 2)
            placement.ToolbarMode = mode;
        return placement;
    }
    if (!placement.Stored)
        return placement;
    const int state = number("WS", 0);
    // Stored 2 means maximized and 1 minimized; another number gives a normal window.
    placement.State = state == 2 ? Qt::WindowMaximized : state == 1 ? Qt::WindowMinimized : Qt::WindowNoState;
    // A window stored on a larger screen than this one comes back into view.
    int left = number("L", 0);
    // On a screen 1920 wide the limit is 1870, so a stored left of 1900 becomes 0 while 1800
    // stays. The top is tested the same way, with a margin of 100.
    if (left > Screen.width() - 50)
        left = 0;
    int top = number("T", 0);
    if (top > Screen.height() - 100)
        top = 0;
    const int width = number("W", 800);
    // Catches a window that lies off to the left: left -900 with width 800 ends at -100, which is
    // less than 50, so left becomes 0. Top and height are treated alike.
    if (left + width < 50)
        left = 0;
    const int height = number("H", 550);
    if (top + height < 50)
        top = 0;
    placement.Bounds = QRect(left, top, width, height);
    placement.LeftPanel = number("VLP", 1) == 1;
    placement.ToolbarMode = applicationTitle() == QLatin1String("Pellicort") ? 1 : number("VTB", 1);
    return placement;
}

namespace {

QString HostedPortalKey()
{
    return QStringLiteral("Software\\Tolvaine\\%1\\Client\\HostedPortal").arg(applicationTitle());
}

}  // namespace

TKWHostedPortal ReadHostedPortal()
{
    const auto value = [](const char* Name) {
        return TKWRegGetValueString(RegistryRoot::CurrentUser, HostedPortalKey(), QLatin1String(Name));
    };
    // A port that is missing or no number reads as 0, which CopySessionConnection replaces by the
    // usual port.
    return {value("Server"), value("UploadServer"), TextToIntDef(value("Port"), 0)};
}

bool WriteHostedPortal(const TKWHostedPortal& Hosted)
{
    const auto write = [](const char* Name, const QString& Value) {
        return TKWRegSetValueString(RegistryRoot::CurrentUser, HostedPortalKey(), QLatin1String(Name), Value);
    };
    // Stops at the first failed write; values written before it stay, so a false result can leave
    // a mix of old and new.
    return write("Server", Hosted.Server) && write("UploadServer", Hosted.UploadServer)
           && write("Port", QString::number(Hosted.Port));
}

void CopySessionConnection(const TSVTP& TP, TSVTP& To, TKWSessionComponent Kind, const QString& Owner,
                           const TKWHostedPortal& Hosted, bool DevBuild)
{
    using Kinds = TKWSessionComponent;
    // Kept because the port is overwritten just below, and PLTP gets its own one back at the end
    // of its case.
    const int ownDocPort = To.Server.DocPort;
    CopyConnection(TP, To);
    To.Server.DocPort = TP.Server.DocPort;
    // The path contains the component's object name, so the name must be set before this call, and
    // components of one owner need different names to keep their settings apart.
    To.UI.Settings.RegKeyPath =
        QStringLiteral("Software\\Tolvaine\\%1\\%2\\%3").arg(applicationTitle(), Owner, To.objectName());
    // Without a configured port the usual one for the connection is used: 443 with SSL, 80
    // without.
    const int hostedPort = Hosted.Port > 0 ? Hosted.Port : TP.Server.SSL ? 443 : 80;
    switch (Kind) {
    case Kinds::Plain:
        return;
    case Kinds::PLTP:
    case Kinds::PDLTP:
        To.Portal = TP.Portal;
        To.Company = TP.Company;
        To.LocalKey = TP.LocalKey;
        To.LocalDB = TP.LocalDB;
        // Both kinds log in with the current profile's account. They differ in the document port:
        // PLTP returns to the one it had, PDLTP keeps TP's.
        To.Login.UN = CurrentProfile.UN;
        To.Login.Pwd = CurrentProfile.Pwd;
        To.Login.DB = CurrentProfile.DB;
        // SSL is never switched off on the way: a login without it keeps going without it.
        To.Server.SSL = TP.Server.SSL || CurrentProfile.SSL;
        if (Kind == Kinds::PLTP)
            To.Server.DocPort = ownDocPort;
        return;
    case Kinds::PRTP:
    case Kinds::PDRTP:
        To.Company = TP.Company;
        To.LocalKey = TP.LocalKey;
        To.LocalDB = TP.LocalDB;
        // These two go to the portal with the portal's own account, as stored by readPortal.
        // Uploads go to the hosted upload server or, in a development build, to the portal server
        // itself on TP's document port.
        To.Login.UN = PortalProfile.UN;
        To.Login.Pwd = PortalProfile.Pwd;
        To.Login.DB = PortalProfile.DB;
        To.Server.Server = PortalProfile.Server;
        To.Server.Port = PortalProfile.Port;
        To.Server.DocServer = DevBuild ? PortalProfile.Server : Hosted.UploadServer;
        To.Server.DocPort = DevBuild ? TP.Server.DocPort : hostedPort;
        return;
    case Kinds::RemotePQTP:
    case Kinds::RemotePQDTP:
        // A development build keeps the request server CopyConnection left in place. Otherwise
        // requests and uploads go to their two hosted addresses, both on the same port.
        if (DevBuild) {
            To.Server.DocServer = TP.Server.DocServer;
            return;
        }
        To.Server.Server = Hosted.Server;
        To.Server.Port = hostedPort;
        To.Server.DocServer = Hosted.UploadServer;
        To.Server.DocPort = hostedPort;
        return;
    }
}

// An empty result means that there is an address. Otherwise the text depends on who can set it: a
// command for the Postrel kinds, the document server for the remote portal, the connection profile
// for the rest. A server text of spaces alone counts as missing.
QString MissingSessionAddress(const TSVTP& Component, TKWSessionComponent Kind)
{
    using Kinds = TKWSessionComponent;
    // An upload goes to the request server when no document server is named (TSVTP), so the
    // request server alone decides whether there is anywhere to go.
    if (!Component.Server.Server.trimmed().isEmpty())
        return {};
    switch (Kind) {
    case Kinds::RemotePQTP:
    case Kinds::RemotePQDTP:
        return QStringLiteral("No Postrel address is set, so nothing was sent.  Your System Administrator has the "
                              "Postrel service's address: set it with the command \"stavdesk --postrel-server "
                              "HOST[:PORT]\" (for the sample server, \"stavdesk --sample-profile HOST:PORT/\" "
                              "sets it), then log in again.");
    case Kinds::PRTP:
    case Kinds::PDRTP:
        return QStringLiteral("No remote portal address is set, so nothing was sent to the portal.  The remote portal's "
                              "address comes with the login: the document server names it in the session, so it is "
                              "set on the document server by its administrator.");
    case Kinds::Plain:
    case Kinds::PLTP:
    case Kinds::PDLTP:
        return QStringLiteral("No server address is set, so nothing was sent.  The server is the connection profile's "
                              "(Manage Profiles).");
    }
    return {};
}

void StartTransferToDMS(TSVTP& PLTP, const QStringList& TransferList)
{
    const qsizetype count = TransferList.size();
    // The count also picks the plural: 1 gives "1 Record" and 3 gives "3 Records".
    PLTP.UI.Parent.ActiveMsg = QStringLiteral("Transferring %1 Record%2 to DMS - Waiting On Reply...")
                                   .arg(count)
                                   .arg(count == 1 ? QString() : QStringLiteral("s"));
    PLTP.Server.Method = TKWMethod::MethodTransferRemoteRecord;
    // Assigning the list drops headers left from an earlier request on this component. They and
    // the records must be in place before GetData is called.
    PLTP.Server.RequestHeaders = {QStringLiteral("DocFollows: 1"),
                                  QStringLiteral("RemoteKey: ") + PortalProfile.RemoteKey,
                                  QStringLiteral("RemoteCompany: ") + PortalProfile.RemoteCompany};
    PLTP.PostParams = TransferList;
    PLTP.GetData();
}

// The first match wins: hand-off, pending transfer, command line argument, then the login's saved
// search. Without the check-in rights the argument is not looked at, so the saved search can still
// run.
TKWStartAction ChooseStartAction(bool HandoffFound, bool TransferPending, const QStringList& Arguments,
                                 bool MayCheckIn, int LoginSavedSearchIndex)
{
    if (HandoffFound)
        return TKWStartAction::HandoffSearch;
    if (TransferPending)
        return TKWStartAction::TransferToDMS;
    if (MayCheckIn) {
        switch (StartArgumentOf(Arguments.value(0))) {
        case TKWStartArgument::OfficeCheckIn:
            return TKWStartAction::OfficeCheckIn;
        case TKWStartArgument::CheckInFile:
            return TKWStartAction::CheckInFile;
        // The toolbar mode answers "-stb"; as a start action it is none, and the login's saved
        // search does not run either.
        case TKWStartArgument::CompactToolbar:
            return TKWStartAction::None;
        // These arguments ask for no start action, so control goes on to the saved search below.
        case TKWStartArgument::None:
        case TKWStartArgument::ConfigurationFile:
            break;
        }
    }
    // A negative index means that no saved search is set for the login.
    return LoginSavedSearchIndex >= 0 ? TKWStartAction::RunSavedSearch : TKWStartAction::None;
}

TKWSearchOptionsScope SessionSearchOptionsScope()
{
    // A snapshot of the current profile and preset, which has to be taken again after another
    // login. Server and Host are both needed because the options are kept by server text and the
    // subfolder history by host name.
    TKWSearchOptionsScope scope;
    scope.Title = applicationTitle();
    scope.Server = CurrentProfile.Server;
    scope.Host = CurrentProfile.Host;
    scope.DB = CurrentProfile.DB;
    scope.UN = CurrentProfile.UN;
    scope.PresetActive = ClientConfig.Active;
    scope.PresetGroupingFieldID = ClientConfig.DynaFolderUDFID;
    scope.PresetGroupingFieldName = ClientConfig.DynaFolderUDFName;
    return scope;
}

bool IsApplyingLoginReply()
{
    // Also true while waitForSavedSearches handles events, so code run from there can tell that
    // the session is still being set up.
    return applyingLoginReply;
}

void ApplyLoginReply(const TKWSessionReply& Reply, TKWSessionWindow& Window, const TKWSessionSettings& Settings)
{
    // Lives to the end of the function, so the flag covers the event handling in the middle as
    // well as the start action at the end.
    const ApplyingLoginReply applying;
    Window.CompleteStartForms();
    const QString title = applicationTitle();
    CurrentProfile.LoginPending = false;
    Window.EnableLogin();
    // Stays false until the steps below are nearly done, so code that runs from events during the
    // wait does not take the login for finished.
    CurrentProfile.LoggedIn = false;
    Window.ResetUploadServer(Reply.DocPort);
    Window.ForgetResultsAndSearches();
    CachedDTs.Items.clear();

    const bool systemAdministration = IsSystemAdministrationSession();
    // The caption, menus, drawers and layouts below use what this call stores in the profiles, so
    // it has to stay ahead of them.
    if (!systemAdministration)
        applyNormalLoginSteps(Reply, Window, Settings, title);

    const QString caption =
        SessionCaption(CurrentProfile, Window.MainConnection(), systemAdministration, Settings.Version);
    Window.SetCaption(caption, caption.left(63));
    Window.ApplyMenus(SessionMenus(CurrentProfile, systemAdministration, Reply.PasswordExpired));
    Window.HideLoginDialog();
    const TKWSessionPlacement placement = ReadSessionPlacement(Window.ScreenRect(), Window.WindowRect());
    Window.RestorePlacement(placement);
    Window.RememberNormalPlacement();
    Window.ShowKeywordText();
    cacheLogin(Settings);
    Window.CreateBrowserControls();
    Window.ConnectRequestComponents();
    Window.SetGlimhookQueries(ReadGlimhookQueries(title));
    Window.ConnectGlimhookComponent();
    Window.ShowWorkTraysButton(CurrentProfile.ModifyDocument || CurrentProfile.ReviseDocument);
    // Uses DrawerRootPath, which readServerSettings has taken from the reply.
    const QString drawers = drawersDir(title);
    Window.ReloadTrays(drawers, item(Reply, 32), userFolderWithSeparator(QStringLiteral("PDF Trays")));
    Window.SetRecordCaching(resetCaches(Reply, Settings));
    Window.ResetByFieldTab();
    prepareLocalSavedSearches(title);

    const TKWSearchOptionsScope scope = SessionSearchOptionsScope();
    // With an active preset the server's options are not written to the store; what is stored
    // there is loaded, with mode and grouping taken from the preset.
    if (ClientConfig.Active)
        LoadSearchOptions(scope, title == kTutorvale, Window.SearchOptionsControls());
    else
        ApplySearchOptions(Reply.SearchOptions, scope, title == kTutorvale, Window.SearchOptionsControls());
    Window.LoadCommentsAlert();

    Window.RebuildLayoutMenus(layoutMenus(Reply, title));
    // Asked once and kept, since both the collapsing of the window and the start action depend on
    // the answer.
    const bool handoffFound = Window.TakeHandoff();
    Window.CollapseOrAutoHide(handoffFound);
    Window.LoadAlerts();
    Window.RebuildViewByMenu();
    // Read under the current profile's login, also in a portal session, because SaveSearchOptions
    // writes it there with this scope. The layouts above follow SessionUserKey instead.
    Window.ShowBrowserAddress(TKWRegGetUserString(
        userKey(title, CurrentProfile.Server, CurrentProfile.DB, CurrentProfile.UN) + QStringLiteral("\\WB"),
        QStringLiteral("URL")));
    // Set before the start action, so a search, transfer or check-in started at the end runs in a
    // session that counts as logged in.
    CurrentProfile.LoggedIn = true;
    // The panel shows unless the stored placement or the preset hides it; a system administration
    // session has none and leaves the check alone.
    Window.ShowByFieldPage(systemAdministration ? std::nullopt : std::optional<bool>(placement.LeftPanel.value_or(true)));
    Window.LayoutKeywordBox(CurrentProfile.MDTName, CurrentProfile.ViewMDT);
    // An active preset overrides the compact toolbar argument, as it also supplies its own toolbar
    // mode in ReadSessionPlacement.
    Window.ApplyToolbarMode(StartArgumentOf(Settings.Arguments.value(0)) == TKWStartArgument::CompactToolbar &&
                            !ClientConfig.Active);
    Window.UseMainStatusOutputs();
    applyStartAction(Window, handoffFound, Settings);
}

void HandleLoginReply(const QStringList& Items, const QStringList& ResponseHeaders, TSVTP& TP,
                      TKWSessionWindow& Window, const TKWSessionSettings& Settings)
{
    // The reply is checked before anything is applied, so a refused one leaves the profile's
    // rights and settings as they were; the user sees the message and can log in again.
    const TKWLoginReply reply =
        ReadLoginReply(Items, ResponseHeaders, IsSystemAdministrationSession());
    if (const auto* mismatch = std::get_if<TKWVersionMismatch>(&reply)) {
        if (AskForClientInstaller(mismatch->ServerVersion, Settings.Version))
            StartClientInstallerDownload(TP, mismatch->ServerVersion);
        return;
    }
    if (const auto* error = std::get_if<TKWLoginReplyError>(&reply)) {
        qCWarning(lcSession) << "login reply refused at item" << error->Item;
        platform::Dialogs::warnTopMost(error->Message);
        CurrentProfile.LoginPending = false;
        Window.EnableLogin();
        return;
    }
    ApplyLoginReply(std::get<TKWSessionReply>(reply), Window, Settings);
}
