#pragma once

#include "SVTKWDecs.h"

#include <QList>
#include <QLoggingCategory>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

class QLabel;
class QProgressBar;
class QWidget;
class TMainContext;
class TSVBool;
class TSVDTP2;
class TSVFieldControl;
class TSVInt;
class TSVLUS;
class TSVTP;
class TSVTxt;
struct TKWSearchOptions;

Q_DECLARE_LOGGING_CATEGORY(lcSearch)

// Every record search posts 21 positional slots and then one field block per further criterion.
inline constexpr int kQuerySlots = 21;
namespace QuerySlot {
inline constexpr int DocumentType = 0;
inline constexpr int RecordCreated = 1;
inline constexpr int RecordModified = 2;
inline constexpr int DocumentCreated = 3;
inline constexpr int DocumentModified = 4;
inline constexpr int DocumentDeleted = 5;
inline constexpr int DocumentContents = 6;
inline constexpr int PhysicalLocation = 7;
inline constexpr int Container = 8;
inline constexpr int ExpandedContainer = 9;
inline constexpr int ContainerFilter = 10;
inline constexpr int SecurityLevel = 11;
inline constexpr int SecurityFlags = 12;
inline constexpr int DynaFolderGrouping = 13;
inline constexpr int MDTRecords = 14;
inline constexpr int Hold = 15;
inline constexpr int RetentionSchedule = 16;
inline constexpr int DestructionDue = 17;
inline constexpr int Destroyed = 18;
inline constexpr int DestroyedBy = 19;
inline constexpr int RecordIDs = 20;
}  // namespace QuerySlot

// Field block kinds.
inline constexpr char kBlockText[] = "0";
inline constexpr char kBlockInteger[] = "1";
inline constexpr char kBlockDateRange[] = "2";
inline constexpr char kBlockYesNo[] = "3";
inline constexpr char kBlockLookup[] = "4";

// One criterion that travels after the slots: ID, kind and value, each ended by CR LF.
QString FieldBlock(int FieldID, const char* Kind, const QString& Value);

// The fields of a search form the server defines, each kind in the order it was built.
struct TSearchFormFields {
    QList<TSVTxt*>& Texts;
    QList<TSVInt*>& Integers;
    QList<TSVDTP2*>& DateRanges;
    QList<TSVBool*>& YesNos;
    QList<TSVLUS*>& Lookups;
};
// One block per filled field that Takes accepts (every field without it), kind by kind: texts
// (as typed, then kept in their histories), integers and date ranges (checked first), every
// yes/no, lookups by their text. None when a field's check refused it: its box has been shown.
std::optional<QStringList> MDTFieldCriteria(const TSearchFormFields& Fields,
                                            const std::function<bool(const TSVFieldControl*)>& Takes = {});
// A record query's criteria from the texts, integers, date ranges and yes/nos that Takes accepts
// (every field without it): Document Contents and the built-in dates into their slots, the rest
// as blocks, kind by kind; texts kept in their histories, integers and date ranges checked first.
// The lookups are the caller's. False when a field's check refused it: its box has been shown.
bool PutFieldCriteria(const TSearchFormFields& Fields, QStringList& Slots, QStringList& Blocks,
                      const std::function<bool(const TSVFieldControl*)>& Takes = {});
// A built-in lookup's value into its slot: the container's text, or the first chosen physical
// location, hold, retention schedule or destroyer. False for any other lookup.
bool PutBuiltInLookup(const TSVLUS& Lookup, QStringList& Slots);

// A field control of a search form the server defines, of class T on Parent: appended to List and
// named after its place there (Prefix "Txt": "Txt1", "Txt2" ...); a number or a date range starts
// empty rather than at its control's default.
template <class T>
T* NewSearchFormField(QWidget* Parent, QList<T*>& List, const QString& Prefix)
{
    auto* control = new T(Parent);
    List.append(control);
    control->setObjectName(Prefix + QString::number(List.size()));
    if constexpr (std::is_same_v<T, TSVInt> || std::is_same_v<T, TSVDTP2>)
        control->SetText(QString());
    return control;
}
// What was typed into a text or number field before is offered again; other fields keep none.
void LoadFieldHistory(TSVFieldControl* Control);
// A record search form's control of a text (0, -2, -11, -12, -15), integer (1), date range (2 and
// the built-in dates) or yes/no (3) field, made on Parent into its list of Fields; nullptr for a
// kind of another control.
TSVFieldControl* NewPlainSearchFormField(QWidget* Parent, const TSearchFormFields& Fields, int Kind);
// A search form's control takes its field's ID, its caption on top and what was typed into it
// before.
void SetUpSearchFormField(TSVFieldControl* Control, int FieldID, const QString& Caption);

// The slot of a built-in date field's range (-7, -8, -9, -10, -14, -20, -21), else -1.
int DateRangeSlot(int FieldID);
// Chosen record IDs as a slot holds them: one ID alone, several as comma text.
QString IDList(const QStringList& IDs);

// Slot 10, from the two container boxes of the search options.
QString ContainerFilterCode(const TKWSearchOptions& Options);
// 71, 73, 83 or 104 by the search mode.
TKWMethod SearchMethod(const TKWSearchOptions& Options);
// A layout level as the server reads it: -33 document type "0", -7 record created "-1", -9
// document created "-2"; other IDs unchanged.
QString GroupingCode(const QString& LevelID);

// What the searches share: the query lists and the search context that the results, the
// expansions, the refresh and the history read.
struct TSearchState {
    // After a tab search the three names denote one list; a later change through one is a change
    // of all. Each send copies the list into the request component, which reads its own copy.
    std::shared_ptr<QStringList> QueryParams = std::make_shared<QStringList>();
    std::shared_ptr<QStringList> LastQueryParams = std::make_shared<QStringList>();
    std::shared_ptr<QStringList> DynaFolderQueryParams;  // none until the first search

    QString DynaFolderGrouping;
    QString DynaFolderGroupingFormat;
    QStringList DynaSubfolderPath;
    QString DynaSubfolderPathText;
    QString DynaSubfolderGrouping;
    QStringList LayoutDynaFolderLevels;
    int LayoutDynaFolderLevelIndex = 0;
    bool LayoutBypassSODFGrouping = false;

    bool MyDocsOnly = false;
    bool MissingDocsOnly = false;
    // The two restrictions of an alert run, kept apart so that an alert leaves the user's alone.
    bool AlertMyDocsOnly = false;
    bool AlertMissingDocsOnly = false;
    bool BCScan = false;
    bool ListOnly = false;
    bool SelectDynafolderContents = false;
    bool ModifySelectedRecords = false;
    bool EmailReport = false;
    QString EmailReportRecipients;
    QString EmailReportAddresses;
    QStringList MDTQueryIDs;
    // The field IDs (decimal, sorted) of the saved search being run; the check-in form then shows
    // only these fields of its entry form.
    QStringList SavedSearchFieldFilter;
    QString CommentSheetQueryID;
    bool SourceDocsQuery = false;
};

// Which search resets the context: the keyword search keeps the My Docs and Missing Docs flags,
// the comment-sheet query and a pending hand-off.
enum class TSearchOrigin { ByDT, ByField, Keyword };

// The query lists, the choice of request and the preparation of the search component that every
// search of the main window shares, and the failure message of that component.
class TSearchQuery {
public:
    explicit TSearchQuery(TMainContext& Context);

    TSearchState State;

    // Shows the dynasubfolder path; set by the window that has the label.
    std::function<void(const QString&)> ShowPathText;
    // Forgets the pending layout reload and the pending source-documents step.
    std::function<void()> ForgetPendingWork;

    // Slot 13 for a new search: empty unless the mode is Dynafolder; then the layout's next level
    // or the search options' grouping. Nothing (the user told, as the search options form tells
    // it) when grouping by a field with none chosen. With KeepsGroupingFormat (a saved search's
    // run) a grouping of the search options also keeps the format of their grouping field.
    std::optional<QString> NextDynaFolderGrouping(const TKWSearchOptions& Options, bool KeepsGroupingFormat = false);
    // Slot 13 of Params for a run that groups by dynafolders; otherwise the grouping is forgotten.
    // False (the user told) when the grouping cannot be chosen.
    bool PutDynaFolderGrouping(QStringList& Params, bool Grouped, const TKWSearchOptions& Options,
                               bool KeepsGroupingFormat = false);
    // The 21 slots of a new tab search: slot 9 "0", slot 10 the filter code, slot 13 the grouping;
    // the layout's level index starts again at 0. Nothing when the grouping cannot be chosen.
    std::optional<QStringList> NewTabSlots(const TKWSearchOptions& Options);

    // The transfer window off, the active status outputs, the texts and the logged-in user's
    // connection (not the document server: searches upload nothing).
    void PrepareSearchTP(const QString& ActiveMsg);
    void ResetSearchContext(TSearchOrigin Origin);
    void ClearDynaSubfolderPath();

    // Sends Slots as the new query on the search component: the lists alias one another, the
    // header lines are replaced by Headers.
    void SendTabSearch(const QStringList& Slots, TKWMethod Method, const QStringList& Headers);

    // "MyDocs: ", "MissingDocs: " and "BCScan: " from the last search.
    QStringList SearchFlagHeaders() const;

    // OnFailure of the search component.
    void SearchTPFailure(const QString& StatusText, int StatusCode, int ID);

private:
    TMainContext& Context;
};

QString FlagText(bool On);

// The header lines of a recently-published search ("RPDocs" and its kind) that a refresh or an
// expansion keeps; every other line is rebuilt.
QStringList KeptRPDocsHeaders(const QStringList& Headers);

// The request reports in these outputs, without its transfer window, with the text while it runs
// and "Idle..." after.
void ReportOn(TSVTP& Request, QLabel* Label, QProgressBar* Bar, const QString& ActiveMsg);
// Every command on the main request component TP starts here: a download loop still running on TP
// ends first, visibly, its failure handler given back, and TP then reports to the active status
// outputs, or to the ones given.
void PrepareTP(TMainContext& Context, const QString& ActiveMsg);
void PrepareTP(TMainContext& Context, const QString& ActiveMsg, QLabel* Label, QProgressBar* Bar);

// Sends on the window's main request component, without header lines, reporting in the visible
// search tab's outputs.
void SendOnMainTP(TMainContext& Context, TKWMethod Method, const QString& MethodText, const QString& ActiveMsg,
                  const QStringList& Params);
// A master-document-type editor of a search tab. While the session caches those records on this
// computer it is filled from them ("Loading Cached MDT Records..." in the active status label
// meanwhile); otherwise it asks the server only when the user opens it, never on focus.
void LoadCachedMDTRecords(TMainContext& Context, TSVLUS& Editor);
