#pragma once

#include <QLoggingCategory>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

class TSVTP;

Q_DECLARE_LOGGING_CATEGORY(lcSearchOptions)

// The search options of the user (search mode, dynafolder grouping, sort order, container filters)
// and the few per-user search settings kept with them. They live in the controls of the search
// options form and of the main window; between logins they are kept per server and database under
//   CurrentUser\Software\Tolvaine\<title>\Client\<server>\<database>\SO
// and the server keeps a copy per user that comes back with every login ("SOs").

enum class TKWSearchMode { Unchanged = 0, Dynafolder = 1, Complete = 2, Simple = 3, List = 4 };
enum class TKWDynaFolderGrouping { Unchanged = 0, DocumentType = 1, UserDefinedField = 2 };
enum class TKWSortResultsBy { Unchanged = 0, StockField = 1, UserDefinedField = 2 };

// The "View by" history of the dynamic subfolders: the last choice and five remembered ones.
struct TKWDynaSubfolderEntry {
    QString Name;
    QString ID;
    friend bool operator==(const TKWDynaSubfolderEntry&, const TKWDynaSubfolderEntry&) = default;
};
struct TKWDynaSubfolderHistory {
    QString LastName;
    QString LastID;
    std::array<TKWDynaSubfolderEntry, 5> Entries;
    friend bool operator==(const TKWDynaSubfolderHistory&, const TKWDynaSubfolderHistory&) = default;
};

// What the controls show. Unchanged leaves those buttons as they are (and is what a form with
// none of them checked reads as).
struct TKWSearchOptions {
    TKWSearchMode Mode = TKWSearchMode::Dynafolder;
    TKWDynaFolderGrouping Grouping = TKWDynaFolderGrouping::DocumentType;
    QString GroupingFieldID;  // with UserDefinedField grouping; empty: UDFLUS holds no value
    QString GroupingFieldName;
    QString GroupingFieldFormat;  // of the field last picked in UDFLUS; not kept between logins
    TKWSortResultsBy SortBy = TKWSortResultsBy::StockField;
    int SortStockFieldIndex = 5;  // "Record Created"
    QString SortFieldID;          // empty: no sort field chosen
    QString SortFieldName;
    bool DateFieldsDescending = true;
    bool EmptyContainersFilter = false;
    bool UnqualifiedContainersFilter = false;
    bool EnforceQueryLogic = false;
    int RecentlyPublishedDays = 7;         // Tag of RecentlyPublishedDocumentsTBtn
    int RecentlyPublishedByGuestDays = 7;  // RecentlyPublishedDocuments2TBtn
    int RecentlyPublishedByMeDays = 7;     // RecentlyPublishedDocuments3TBtn
    int SourceDocsLayoutID = 0;
    bool SourceDocsListMode = false;
    std::optional<QString> KeywordText;  // KeyWordSearchTxt; nothing: the box keeps its text
    QString BrowserURL;  // the browser tab's address box: saved here, shown by the login
    TKWDynaSubfolderHistory DynaSubfolderHistory;

    friend bool operator==(const TKWSearchOptions&, const TKWSearchOptions&) = default;
};

// Where the options are kept: the session's server text, host, database and user, and the
// administrator's preset grouping field when a preset is active.
struct TKWSearchOptionsScope {
    QString Title;  // "" means the application's title
    QString Server;
    QString Host;
    QString DB;
    QString UN;
    bool PresetActive = false;
    QString PresetGroupingFieldID;
    QString PresetGroupingFieldName;
};

// The controls the options act on (the search options form's, the main window's toolbar buttons,
// keyword box and browser address box and the results popup's "View by" item).
class TKWSearchOptionsControls {
public:
    virtual ~TKWSearchOptionsControls() = default;
    virtual void ShowSearchOptions(const TKWSearchOptions& Options) = 0;
    virtual TKWSearchOptions ReadSearchOptions() const = 0;
};

// The 18 values of the "SOs" login header and of MethodSaveSearchOptions, in their order.
inline const QStringList kSearchOptionNames = {
    QStringLiteral("DFM"),         QStringLiteral("DFM2ID"),     QStringLiteral("DFM2N"),
    QStringLiteral("DFMSRBM"),     QStringLiteral("DFMSRBSF"),   QStringLiteral("DFMSRBUDFID"),
    QStringLiteral("DFMSRBUDFN"),  QStringLiteral("DFMSRDFIDO"), QStringLiteral("F1"),
    QStringLiteral("F2"),          QStringLiteral("F3"),         QStringLiteral("KWS"),
    QStringLiteral("M"),           QStringLiteral("RPDocs"),     QStringLiteral("RPDocs2"),
    QStringLiteral("RPDocs3"),     QStringLiteral("SDLO"),       QStringLiteral("SDLOID")};

// The caption and hint of a recently-published button: "Recently Published Documents (7 Days Ago)".
// Kind 1 is the user's own documents' button, 2 the guests', 3 the user's publications.
QString RecentlyPublishedCaption(int Kind, int Days);

// The options as the store (or the preset) holds them, with the defaults where it holds nothing.
TKWSearchOptions ReadStoredSearchOptions(const TKWSearchOptionsScope& Scope, bool TutorvaleEdition);

// Store (or preset) to the controls.
void LoadSearchOptions(const TKWSearchOptionsScope& Scope, bool TutorvaleEdition, TKWSearchOptionsControls& Controls);

// The "SOs" value of the login reply to the store, then LoadSearchOptions. An empty value keeps
// what is stored; items the server left out keep what is stored too.
void ApplySearchOptions(const QString& SOs, const TKWSearchOptionsScope& Scope, bool TutorvaleEdition,
                        TKWSearchOptionsControls& Controls);

// Controls to the store. A failed write of a value the user would miss most is reported with the
// common top-most box; every other value is still written.
void SaveSearchOptions(const TKWSearchOptionsScope& Scope, const TKWSearchOptionsControls& Controls);

// The 18 values as the store holds them, in the order of kSearchOptionNames.
QStringList StoredSearchOptionValues(const TKWSearchOptionsScope& Scope);

// SaveSearchOptions, then MethodSaveSearchOptions on TP with the 18 stored values. TP's status
// outputs are the caller's; the reply is not examined.
void SaveSearchOptionsToServer(TSVTP& TP, const TKWSearchOptionsScope& Scope, const TKWSearchOptionsControls& Controls);
