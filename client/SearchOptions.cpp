/*
 * Keeps a user's search options as text values in the registry and turns them into a typed
 * TKWSearchOptions and back. Reading gathers raw text from the administrator's preset, the server
 * and database key or the older key, then converts it and fills in defaults before the controls
 * show it. A login first writes the server's list into the same store and then loads from there,
 * so the store stands between server and controls in both directions. Saving runs the other way,
 * and the upload to the server sends what the store holds afterwards.
 */
#include "SearchOptions.h"

#include "CommaText.h"
#include "SVTKWRegistry.h"
#include "SVTKWText.h"
#include "SVTP.h"

#include <QGuiApplication>

Q_LOGGING_CATEGORY(lcSearchOptions, "stavlin.searchoptions")

namespace {

using platform::RegistryRoot;

// Root of the paths below. An empty title falls back to the application's display name, so a scope
// without a title reads the same key as one that names that display name.
QString clientKey(const TKWSearchOptionsScope& scope)
{
    const QString title = scope.Title.isEmpty() ? QGuiApplication::applicationDisplayName() : scope.Title;
    return QStringLiteral("Software\\Tolvaine\\%1\\Client").arg(title);
}

QString optionsKey(const TKWSearchOptionsScope& scope)
{
    // The user name is not part of this path, so different users who log in to one database under
    // the same system account share the key. The browser address does have the user in its path.
    return clientKey(scope) + QLatin1Char('\\') + scope.Server + QLatin1Char('\\') + scope.DB
           + QStringLiteral("\\SO");
}

// Clients before options were kept per server kept them here.
QString legacyOptionsKey(const TKWSearchOptionsScope& scope)
{
    return clientKey(scope) + QStringLiteral("\\SO");
}

QString browserKey(const TKWSearchOptionsScope& scope)
{
    return clientKey(scope) + QLatin1Char('\\') + scope.Server + QLatin1Char('\\') + scope.DB + QLatin1Char('\\')
           + scope.UN + QStringLiteral("\\WB");
}

// Kept by host name, not by server text.
QString historyKey(const TKWSearchOptionsScope& scope)
{
    return clientKey(scope) + QLatin1Char('\\') + scope.Host + QLatin1Char('\\') + scope.DB
           + QStringLiteral("\\DSFHistory");
}

QString flagText(bool value)
{
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

// The values M to F3 by name, from the preset, the server's key or the older key.
struct StoredValues {
    // Kept as text until the end, because an empty M is what tells storedValues that the server's
    // key holds no options yet. Converted numbers with defaults would hide that.
    QString M, DFM, DFM2ID, DFM2N, DFMSRBM, DFMSRBSF, DFMSRBUDFID, DFMSRBUDFN, DFMSRDFIDO, F1, F2, F3;
};

void readSortAndFilters(StoredValues& values, const QString& key)
{
    values.DFMSRBM = TKWRegGetUserString(key, QStringLiteral("DFMSRBM"));
    values.DFMSRBSF = TKWRegGetUserString(key, QStringLiteral("DFMSRBSF"));
    values.DFMSRBUDFID = TKWRegGetUserString(key, QStringLiteral("DFMSRBUDFID"));
    values.DFMSRBUDFN = TKWRegGetUserString(key, QStringLiteral("DFMSRBUDFN"));
    values.DFMSRDFIDO = TKWRegGetUserString(key, QStringLiteral("DFMSRDFIDO"));
    values.F1 = TKWRegGetUserString(key, QStringLiteral("F1"));
    values.F2 = TKWRegGetUserString(key, QStringLiteral("F2"));
    values.F3 = TKWRegGetUserString(key, QStringLiteral("F3"));
}

void readModeAndGrouping(StoredValues& values, const QString& key)
{
    values.M = TKWRegGetUserString(key, QStringLiteral("M"));
    values.DFM = TKWRegGetUserString(key, QStringLiteral("DFM"));
    values.DFM2ID = TKWRegGetUserString(key, QStringLiteral("DFM2ID"));
    values.DFM2N = TKWRegGetUserString(key, QStringLiteral("DFM2N"));
}

StoredValues storedValues(const TKWSearchOptionsScope& scope)
{
    StoredValues values;
    const QString key = optionsKey(scope);
    // An administrator's preset fixes mode and grouping at every login.
    if (scope.PresetActive) {
        // Filling M here also keeps the fallback to the older key from running, so with a preset
        // the sort and filter values come from the server's key alone.
        values.M = QStringLiteral("1");
        // The ID "0" stands for grouping by document type; another ID names a field. For example
        // ID "12" yields M "1", DFM "2" and DFM2ID "12".
        const bool byField = scope.PresetGroupingFieldID != QLatin1String("0");
        values.DFM = byField ? QStringLiteral("2") : QStringLiteral("1");
        if (byField) {
            values.DFM2ID = scope.PresetGroupingFieldID;
            values.DFM2N = scope.PresetGroupingFieldName;
        }
    } else {
        readModeAndGrouping(values, key);
    }
    readSortAndFilters(values, key);
    // M decides for the whole set: without it both readers run again and replace what was read
    // from the server's key, so these values are not mixed from two keys. Once M has been written
    // there, by a save or a login, the older key is no longer consulted.
    if (values.M.isEmpty()) {
        const QString legacy = legacyOptionsKey(scope);
        readModeAndGrouping(values, legacy);
        readSortAndFilters(values, legacy);
    }
    return values;
}

TKWSearchMode modeOf(int number)
{
    // The range is checked before the cast, so a stored 0 or 9 becomes Unchanged instead of a
    // value outside the enum's names.
    if (number >= 1 && number <= 4)
        return TKWSearchMode(number);
    return TKWSearchMode::Unchanged;
}

void applyModeAndGrouping(TKWSearchOptions& options, const StoredValues& values)
{
    // Missing text counts as 1, so a first login starts in Dynafolder mode, grouped by document
    // type. The stored grouping matters in this mode alone; with M "3" it is ignored and Grouping
    // stays Unchanged.
    options.Mode = modeOf(TextToIntDef(values.M, 1));
    options.Grouping = TKWDynaFolderGrouping::Unchanged;
    if (options.Mode != TKWSearchMode::Dynafolder)
        return;
    // A stored number other than 1 or 2 matches neither test below and leaves Grouping Unchanged.
    const int grouping = TextToIntDef(values.DFM, 1);
    if (grouping == 1)
        options.Grouping = TKWDynaFolderGrouping::DocumentType;
    if (grouping == 2) {
        options.Grouping = TKWDynaFolderGrouping::UserDefinedField;
        options.GroupingFieldID = values.DFM2ID;
        options.GroupingFieldName = values.DFM2N;
    }
}

void applySortAndFilters(TKWSearchOptions& options, const StoredValues& values)
{
    const int sortBy = TextToIntDef(values.DFMSRBM, 1);
    // Out-of-range numbers become Unchanged, as in modeOf.
    options.SortBy = (sortBy == 1 || sortBy == 2) ? TKWSortResultsBy(sortBy) : TKWSortResultsBy::Unchanged;
    options.SortStockFieldIndex = TextToIntDef(values.DFMSRBSF, 5);
    // A sort field without a name or with ID 0 was never really chosen.
    if (TextToIntDef(values.DFMSRBUDFID, 0) > 0 && !values.DFMSRBUDFN.isEmpty()) {
        options.SortFieldID = values.DFMSRBUDFID;
        options.SortFieldName = values.DFMSRBUDFN;
    }
    // A missing value gives descending, since the default 1 is what counts as true; a stored "0"
    // gives ascending. The three filters below work the other way: anything but "1", including
    // nothing, is off.
    options.DateFieldsDescending = TextToIntDef(values.DFMSRDFIDO, 1) == 1;
    options.EmptyContainersFilter = values.F1 == QLatin1String("1");
    options.UnqualifiedContainersFilter = values.F2 == QLatin1String("1");
    options.EnforceQueryLogic = values.F3 == QLatin1String("1");
}

TKWDynaSubfolderHistory readHistory(const TKWSearchOptionsScope& scope)
{
    const QString key = historyKey(scope);
    TKWDynaSubfolderHistory history;
    history.LastName = TKWRegGetUserString(key, QStringLiteral("LastName"));
    history.LastID = TKWRegGetUserString(key, QStringLiteral("LastID"));
    for (int n = 0; n < int(history.Entries.size()); ++n) {
        // Entries are numbered from 1 in the registry and from 0 in the array, so Entries[0] is
        // the subkey "1" and Entries[4] the subkey "5". saveHistory has to use the same numbering.
        const QString entry = key + QLatin1Char('\\') + QString::number(n + 1);
        history.Entries[n] = {TKWRegGetUserString(entry, QStringLiteral("Name")),
                              TKWRegGetUserString(entry, QStringLiteral("ID"))};
    }
    return history;
}

// Values the user would miss most are reported when they cannot be written; the rest only go to
// the log through the store.
void writeReported(const QString& key, const QString& name, const QString& value)
{
    TKWRegSaveSetting(RegistryRoot::CurrentUser, key, name, value);
}

void writeQuietly(const QString& key, const QString& name, const QString& value)
{
    TKWRegSetValueString(RegistryRoot::CurrentUser, key, name, value);
}

void saveModeAndGrouping(const QString& key, const TKWSearchOptions& options)
{
    // Nothing is written for an Unchanged mode, so the stored mode and grouping survive.
    if (options.Mode == TKWSearchMode::Unchanged)
        return;
    writeReported(key, QStringLiteral("M"), QString::number(int(options.Mode)));
    // In the other modes the stored grouping is left alone; applyModeAndGrouping ignores it until
    // the mode is Dynafolder again.
    if (options.Mode != TKWSearchMode::Dynafolder)
        return;
    if (options.Grouping == TKWDynaFolderGrouping::UserDefinedField) {
        writeReported(key, QStringLiteral("DFM"), QStringLiteral("2"));
        writeReported(key, QStringLiteral("DFM2N"), options.GroupingFieldName);
        writeReported(key, QStringLiteral("DFM2ID"), options.GroupingFieldID);
    } else {
        // Old DFM2N and DFM2ID values stay behind here, but applyModeAndGrouping uses them only
        // when DFM is "2".
        writeReported(key, QStringLiteral("DFM"), QStringLiteral("1"));
    }
}

void saveSortFiltersAndButtons(const QString& key, const TKWSearchOptions& options)
{
    if (options.SortBy != TKWSortResultsBy::Unchanged)
        writeQuietly(key, QStringLiteral("DFMSRBM"), QString::number(int(options.SortBy)));
    writeQuietly(key, QStringLiteral("DFMSRBSF"), QString::number(options.SortStockFieldIndex));
    // No chosen field is stored as ID "0", which applySortAndFilters reads back as no field.
    writeQuietly(key, QStringLiteral("DFMSRBUDFID"),
                 options.SortFieldID.isEmpty() ? QStringLiteral("0") : options.SortFieldID);
    writeQuietly(key, QStringLiteral("DFMSRBUDFN"), options.SortFieldName);
    writeQuietly(key, QStringLiteral("DFMSRDFIDO"), flagText(options.DateFieldsDescending));
    writeReported(key, QStringLiteral("F1"), flagText(options.EmptyContainersFilter));
    writeReported(key, QStringLiteral("F2"), flagText(options.UnqualifiedContainersFilter));
    writeReported(key, QStringLiteral("F3"), flagText(options.EnforceQueryLogic));
    writeQuietly(key, QStringLiteral("RPDocs"), QString::number(options.RecentlyPublishedDays));
    writeQuietly(key, QStringLiteral("RPDocs2"), QString::number(options.RecentlyPublishedByGuestDays));
    writeQuietly(key, QStringLiteral("RPDocs3"), QString::number(options.RecentlyPublishedByMeDays));
}

void saveHistory(const TKWSearchOptionsScope& scope, const TKWDynaSubfolderHistory& history)
{
    const QString key = historyKey(scope);
    writeReported(key, QStringLiteral("LastName"), history.LastName);
    writeReported(key, QStringLiteral("LastID"), history.LastID);
    for (int n = 0; n < int(history.Entries.size()); ++n) {
        const QString entry = key + QLatin1Char('\\') + QString::number(n + 1);
        writeReported(entry, QStringLiteral("Name"), history.Entries[n].Name);
        writeReported(entry, QStringLiteral("ID"), history.Entries[n].ID);
    }
}

}  // namespace

QString RecentlyPublishedCaption(int Kind, int Days)
{
    static const char* const kPrefixes[] = {"Recently Published Documents (", "Recently Published Documents by Guest (",
                                            "Recently Published Documents by Me ("};
    // Kind is clamped to the table, so 0 uses the first prefix and 7 the third. Kind 2 with Days 1
    // gives "Recently Published Documents by Guest (1 Day Ago)"; Days 0 gives "0 Days".
    const QString prefix = QLatin1String(kPrefixes[qBound(1, Kind, 3) - 1]);
    return prefix + QString::number(Days) + QStringLiteral(" Day") + (Days == 1 ? QString() : QStringLiteral("s"))
           + QStringLiteral(" Ago)");
}

// The values up to F3 pass through storedValues with its preset and older key; the ones read here
// come straight from the server's key and fall back to their defaults. BrowserURL and
// GroupingFieldFormat are not filled in.
TKWSearchOptions ReadStoredSearchOptions(const TKWSearchOptionsScope& Scope, bool TutorvaleEdition)
{
    const StoredValues values = storedValues(Scope);
    TKWSearchOptions options;
    applyModeAndGrouping(options, values);
    applySortAndFilters(options, values);
    const QString key = optionsKey(Scope);
    options.RecentlyPublishedDays = TextToIntDef(TKWRegGetUserString(key, QStringLiteral("RPDocs")), 7);
    options.RecentlyPublishedByGuestDays = TextToIntDef(TKWRegGetUserString(key, QStringLiteral("RPDocs2")), 7);
    options.RecentlyPublishedByMeDays = TextToIntDef(TKWRegGetUserString(key, QStringLiteral("RPDocs3")), 7);
    options.SourceDocsLayoutID = TextToIntDef(TKWRegGetUserString(key, QStringLiteral("SDLOID")), 0);
    options.SourceDocsListMode = TextToIntDef(TKWRegGetUserString(key, QStringLiteral("SDLO")), 0) == 1;
    options.DynaSubfolderHistory = readHistory(Scope);
    // KeywordText holds a value here even when the stored text is empty; without a value the
    // keyword box keeps its text.
    if (TutorvaleEdition)
        options.KeywordText = TKWRegGetUserString(key, QStringLiteral("KWS"));
    else
        options.KeywordText.reset();
    return options;
}

void LoadSearchOptions(const TKWSearchOptionsScope& Scope, bool TutorvaleEdition, TKWSearchOptionsControls& Controls)
{
    Controls.ShowSearchOptions(ReadStoredSearchOptions(Scope, TutorvaleEdition));
}

void ApplySearchOptions(const QString& SOs, const TKWSearchOptionsScope& Scope, bool TutorvaleEdition,
                        TKWSearchOptionsControls& Controls)
{
    if (!SOs.isEmpty()) {
        const QStringList items = ReadCommaText(SOs);
        if (items.size() < kSearchOptionNames.size())
            qCWarning(lcSearchOptions) << "the server sent" << items.size() << "of"
                                       << kSearchOptionNames.size() << "search options; the rest stay as stored";
        const QString key = optionsKey(Scope);
        // The batch lives for this block alone and has ended before LoadSearchOptions reads the
        // values back.
        const platform::Registry::Batch batch;
        // Items are matched by position, so the order of kSearchOptionNames is part of the
        // exchange with the server. M is the 13th name: a list of 12 items leaves the stored M in
        // place. Surplus items are ignored, and an empty item is written too.
        for (qsizetype n = 0; n < items.size() && n < kSearchOptionNames.size(); ++n)
            writeQuietly(key, kSearchOptionNames[n], items[n]);
    }
    LoadSearchOptions(Scope, TutorvaleEdition, Controls);
}

void SaveSearchOptions(const TKWSearchOptionsScope& Scope, const TKWSearchOptionsControls& Controls)
{
    const TKWSearchOptions options = Controls.ReadSearchOptions();
    const QString key = optionsKey(Scope);
    const platform::Registry::Batch batch;
    saveModeAndGrouping(key, options);
    saveSortFiltersAndButtons(key, options);
    // Goes under the user's own key, where the login reads it back through userKey in
    // SessionReply.cpp. The address and the history are not among the values sent to the server.
    writeReported(browserKey(Scope), QStringLiteral("URL"), options.BrowserURL);
    writeQuietly(key, QStringLiteral("SDLOID"), QString::number(options.SourceDocsLayoutID));
    writeQuietly(key, QStringLiteral("SDLO"), flagText(options.SourceDocsListMode));
    saveHistory(Scope, options.DynaSubfolderHistory);
    // A missing keyword text is written as empty, unlike an Unchanged mode or sort choice, whose
    // stored value stays.
    writeQuietly(key, QStringLiteral("KWS"), options.KeywordText.value_or(QString()));
}

// Returns raw text with no defaults, preset or older key applied. A missing value still takes its
// place in the list, because the values are told apart by position.
QStringList StoredSearchOptionValues(const TKWSearchOptionsScope& Scope)
{
    const QString key = optionsKey(Scope);
    QStringList values;
    for (const QString& name : kSearchOptionNames)
        values.append(TKWRegGetUserString(key, name));
    return values;
}

void SaveSearchOptionsToServer(TSVTP& TP, const TKWSearchOptionsScope& Scope, const TKWSearchOptionsControls& Controls)
{
    // The save has to come first, since the list posted below is read back from the store and not
    // from the controls. A mode or sort choice that reads as Unchanged is therefore sent with its
    // earlier stored value.
    SaveSearchOptions(Scope, Controls);
    TP.UI.Display = false;
    TP.UI.Parent.ActiveMsg = QStringLiteral("Saving Preferences...");
    TP.UI.Parent.IdleMsg = QStringLiteral("Idle...");
    TP.Server.Method = TKWMethod::MethodSaveSearchOptions;
    // Headers set on TP for an earlier request must not go out with this one.
    TP.Server.RequestHeaders.clear();
    TP.PostParams = StoredSearchOptionValues(Scope);
    TP.GetData();
}
