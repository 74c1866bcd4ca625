/*
 * Turns search form fields and search options into the parameter list of a request, and sends it.
 * A query is a list of fixed slots, written by index, plus text blocks for fields that have no
 * slot of their own. NewTabSlots creates the slots, PutFieldCriteria and PutBuiltInLookup fill
 * them, PrepareSearchTP readies the search request and SendTabSearch records the slots in State
 * and sends them. Dynafolder grouping is stateful: the position within the layout's levels lives
 * in State and moves on with each level used. Steps that can refuse, because of invalid input or a
 * missing grouping field, report it in their result, and the caller must then not send.
 */
#include "SearchQuery.h"

#include "MainContext.h"
#include "PreferencesFrm.h"
#include "ProcessMessages.h"
#include "SearchOptions.h"

#include "CommaText.h"
#include "Dialogs.h"
#include "SVBool.h"
#include "SVDTP2.h"
#include "SVInt.h"
#include "SVLUS.h"
#include "SVTP.h"
#include "SVTxt.h"

#include <QLabel>
#include <QProgressBar>

Q_LOGGING_CATEGORY(lcSearch, "stavlin.client.search")

namespace {

// The same wording as the options form's own check, so the user reads one message wherever the
// missing field is noticed; change both together.
const QString kNoGroupingField = QStringLiteral(
    "'DynaFolder' Mode has been selected, but no corresponding User-Defined Field has been specified.");

}  // namespace

QString FlagText(bool On)
{
    return On ? QStringLiteral("1") : QStringLiteral("0");
}

// Filters a header list down to the two RPDocs lines, in their original order and whatever their
// case. The colon is part of the match, so "RPDocsType: x" does not pass the first test and needs
// the second, while "MyDocs: 1" is dropped.
QStringList KeptRPDocsHeaders(const QStringList& Headers)
{
    QStringList kept;
    for (const QString& line : Headers) {
        if (line.startsWith(QLatin1String("RPDocs:"), Qt::CaseInsensitive)
            || line.startsWith(QLatin1String("RPDocsType:"), Qt::CaseInsensitive))
            kept << line;
    }
    return kept;
}

// Sets just where and how a request reports its progress. Server, method and parameters stay as
// they are, so this can come before or after setting those.
void ReportOn(TSVTP& Request, QLabel* Label, QProgressBar* Bar, const QString& ActiveMsg)
{
    Request.UI.Display = false;
    Request.UI.Parent.StatusLabel = Label;
    Request.UI.Parent.StatusPanel = nullptr;
    Request.UI.Parent.PB = Bar;
    Request.UI.Parent.ActiveMsg = ActiveMsg;
    Request.UI.Parent.IdleMsg = QStringLiteral("Idle...");
}

void PrepareTP(TMainContext& Context, const QString& ActiveMsg)
{
    PrepareTP(Context, ActiveMsg, Context.ActiveStatusLabel(), Context.ActiveStatusBar());
}

void PrepareTP(TMainContext& Context, const QString& ActiveMsg, QLabel* Label, QProgressBar* Bar)
{
    // Comes before the request's display is changed, so the loop is ended before the main request
    // is prepared for another command.
    Context.EndDownloadLoopForOtherCommand();
    ReportOn(Context.TP(), Label, Bar, ActiveMsg);
}

// Sends one command over the shared main request. Method, headers and parameters are all replaced,
// because the component still holds those of the command before.
void SendOnMainTP(TMainContext& Context, TKWMethod Method, const QString& MethodText, const QString& ActiveMsg,
                  const QStringList& Params)
{
    PrepareTP(Context, ActiveMsg);
    TSVTP& tp = Context.TP();
    tp.Server.Method = Method;
    tp.Server.MethodText = MethodText;
    // Headers left over from an earlier command would otherwise go out with this one.
    tp.Server.RequestHeaders.clear();
    tp.PostParams = Params;
    tp.GetData();
}

// Outside CRC mode nothing is loaded, and the editor is also kept from listing records on focus.
void LoadCachedMDTRecords(TMainContext& Context, TSVLUS& Editor)
{
    if (!Context.CRCMode()) {
        Editor.MDTEnumOnFocus = false;
        return;
    }
    Editor.LoadMDTItemsReporting(*Context.ActiveStatusLabel());
}

// Text and integer fields are the kinds handled here. For any other kind, and for null, both casts
// give null and nothing happens.
void LoadFieldHistory(TSVFieldControl* Control)
{
    if (auto* text = qobject_cast<TSVTxt*>(Control))
        text->LoadHistory();
    else if (auto* number = qobject_cast<TSVInt*>(Control))
        number->LoadHistory();
}

// Three lines, each ended by CR LF, the last one included. Field 12 with value abc gives "12", the
// kind and "abc", so blocks can be joined without a separator.
QString FieldBlock(int FieldID, const char* Kind, const QString& Value)
{
    const QString lineEnd = QStringLiteral("\r\n");
    return QString::number(FieldID) + lineEnd + QLatin1String(Kind) + lineEnd + Value + lineEnd;
}

// Collects a block for each field that is filled in, grouped by control kind and not by position
// on the form. An empty list means no criteria, while nullopt means a number or date range failed
// its check, so callers have to tell the two apart. An empty Takes accepts every field. Text
// values saved to the history before a failure stay saved.
std::optional<QStringList> MDTFieldCriteria(const TSearchFormFields& Fields,
                                            const std::function<bool(const TSVFieldControl*)>& Takes)
{
    const auto takes = [&Takes](const TSVFieldControl* Field) { return !Takes || Takes(Field); };
    QStringList criteria;
    for (TSVTxt* text : Fields.Texts) {
        if (!takes(text) || text->Text().trimmed().isEmpty())
            continue;
        criteria << FieldBlock(text->ID, kBlockText, text->Text());
        // Saving and then loading again lets the field offer the value just used without the form
        // being rebuilt.
        text->SaveHistory();
        text->LoadHistory();
    }
    for (TSVInt* number : Fields.Integers) {
        if (!takes(number) || number->Text().trimmed().isEmpty())
            continue;
        if (!number->Validate(false))
            return std::nullopt;
        criteria << FieldBlock(number->ID, kBlockInteger, number->Text());
        number->SaveHistory();
        number->LoadHistory();
    }
    for (TSVDTP2* range : Fields.DateRanges) {
        if (!takes(range) || (range->Text().trimmed().isEmpty() && range->Text2().trimmed().isEmpty()))
            continue;
        if (!range->Validate(true, false, false))
            return std::nullopt;
        // The space is written even if one end is empty: a range with just its end T gives " T",
        // so the two ends stay distinguishable.
        criteria << FieldBlock(range->ID, kBlockDateRange, range->Text() + u' ' + range->Text2());
    }
    // A yes/no field has no blank state here, so each one taken adds a criterion, "0" when
    // unchecked. Takes is the way to leave one out.
    for (TSVBool* yesNo : Fields.YesNos) {
        if (takes(yesNo))
            criteria << FieldBlock(yesNo->ID, kBlockYesNo, FlagText(yesNo->Checked()));
    }
    for (TSVLUS* lookup : Fields.Lookups) {
        if (takes(lookup) && !lookup->Text().trimmed().isEmpty())
            criteria << FieldBlock(lookup->ID, kBlockLookup, lookup->Text());
    }
    return criteria;
}

// Sorts the filled fields into their fixed slot or into Blocks. Slots must already have its full
// length, as it is written by index. On false, values from earlier fields may already be in both
// lists, so the caller has to discard them. Lookups are not handled here; PutBuiltInLookup places
// the built-in ones.
bool PutFieldCriteria(const TSearchFormFields& Fields, QStringList& Slots, QStringList& Blocks,
                      const std::function<bool(const TSVFieldControl*)>& Takes)
{
    const auto takes = [&Takes](const TSVFieldControl* Field) { return !Takes || Takes(Field); };
    for (TSVTxt* text : std::as_const(Fields.Texts)) {
        const QString trimmed = text->Text().trimmed();
        if (!takes(text) || trimmed.isEmpty())
            continue;
        // Field -12 has a slot of its own and goes in trimmed. Other texts become blocks with
        // their blanks kept; trimming serves there just to detect an empty field.
        if (text->ID == -12)
            Slots[QuerySlot::DocumentContents] = trimmed;
        else
            Blocks << FieldBlock(text->ID, kBlockText, text->Text());
        text->SaveHistory();
        text->LoadHistory();
    }
    for (TSVInt* number : std::as_const(Fields.Integers)) {
        if (!takes(number) || number->Text().trimmed().isEmpty())
            continue;
        if (!number->Validate(false))
            return false;
        Blocks << FieldBlock(number->ID, kBlockInteger, number->Text());
        number->SaveHistory();
        number->LoadHistory();
    }
    for (TSVDTP2* range : std::as_const(Fields.DateRanges)) {
        if (!takes(range) || (range->Text().isEmpty() && range->Text2().isEmpty()))
            continue;
        if (!range->Validate(true, false, false))
            return false;
        const QString value = range->Text() + u' ' + range->Text2();
        // Built-in date fields have slots, others do not: -7 goes into the RecordCreated slot,
        // while an ID such as 15 gives -1 and becomes a block.
        if (const int slot = DateRangeSlot(range->ID); slot >= 0)
            Slots[slot] = value;
        else
            Blocks << FieldBlock(range->ID, kBlockDateRange, value);
    }
    for (TSVBool* yesNo : std::as_const(Fields.YesNos)) {
        if (takes(yesNo))
            Blocks << FieldBlock(yesNo->ID, kBlockYesNo, FlagText(yesNo->Checked()));
    }
    return true;
}

// Returns false with Slots untouched if the lookup is not one of the built-in fields, so the
// caller can treat it as an ordinary field.
bool PutBuiltInLookup(const TSVLUS& Lookup, QStringList& Slots)
{
    int slot = -1;
    switch (Lookup.ID) {
    case -6:
        // The container is passed as its text, unlike the fields below, which pass the first
        // chosen value.
        Slots[QuerySlot::Container] = Lookup.Text().trimmed();
        return true;
    case -13:
        slot = QuerySlot::PhysicalLocation;
        break;
    case -18:
        slot = QuerySlot::Hold;
        break;
    case -19:
        slot = QuerySlot::RetentionSchedule;
        break;
    case -22:
        slot = QuerySlot::DestroyedBy;
        break;
    default:
        return false;
    }
    // Choosing nothing writes an empty string, which also clears whatever the slot held.
    Slots[slot] = Lookup.Value().value(0);
    return true;
}

// Creates the control for a kind but sets no ID or caption; SetUpSearchFormField does that. Kinds
// from 0 up are field types and the negative ones are single built-in fields. The result is null
// for any other kind, which the caller has to handle itself.
TSVFieldControl* NewPlainSearchFormField(QWidget* Parent, const TSearchFormFields& Fields, int Kind)
{
    switch (Kind) {
    case 0:
    case -2:
    case -11:
    case -12:
    case -15:
        return NewSearchFormField(Parent, Fields.Texts, QStringLiteral("Txt"));
    case 1:
        return NewSearchFormField(Parent, Fields.Integers, QStringLiteral("Int"));
    case 2:
    // These negative kinds are the same seven IDs that DateRangeSlot maps. A new built-in date
    // needs an entry in both places, or its control would be missing or its value would go out as
    // a block.
    case -7:
    case -8:
    case -9:
    case -10:
    case -14:
    case -20:
    case -21: {
        TSVDTP2* range = NewSearchFormField(Parent, Fields.DateRanges, QStringLiteral("DTP"));
        // From and to under the caption.
        range->setMinimumHeight(59);
        return range;
    }
    case 3:
        return NewSearchFormField(Parent, Fields.YesNos, QStringLiteral("Bool"));
    default:
        return nullptr;
    }
}

// Control must not be null. The ID is set before the history is loaded, so the control already
// stands for its field by then.
void SetUpSearchFormField(TSVFieldControl* Control, int FieldID, const QString& Caption)
{
    Control->ID = FieldID;
    Control->SetCaptionAlign(TKWSVCaptionAlign::CATop);
    Control->SetCaption(Caption);
    LoadFieldHistory(Control);
}

int DateRangeSlot(int FieldID)
{
    switch (FieldID) {
    case -7:
        return QuerySlot::RecordCreated;
    case -8:
        return QuerySlot::RecordModified;
    case -9:
        return QuerySlot::DocumentCreated;
    case -10:
        return QuerySlot::DocumentModified;
    case -14:
        return QuerySlot::DocumentDeleted;
    case -20:
        return QuerySlot::DestructionDue;
    case -21:
        return QuerySlot::Destroyed;
    default:
        // Never a valid index; callers have to test for it before using the result on the slots.
        return -1;
    }
}

// A single ID is returned exactly as it is, without passing through the comma text writer; "5"
// stays "5". No IDs give an empty string.
QString IDList(const QStringList& IDs)
{
    if (IDs.isEmpty())
        return {};
    return IDs.size() == 1 ? IDs.front() : WriteCommaText(IDs);
}

// Packs the two container filters into one code: both on gives -1, unqualified alone 1, empty
// alone 0, neither 2. The empty string is not among the results, so the slot always carries a
// definite choice.
QString ContainerFilterCode(const TKWSearchOptions& Options)
{
    if (Options.UnqualifiedContainersFilter)
        return Options.EmptyContainersFilter ? QStringLiteral("-1") : QStringLiteral("1");
    return Options.EmptyContainersFilter ? QStringLiteral("0") : QStringLiteral("2");
}

TKWMethod SearchMethod(const TKWSearchOptions& Options)
{
    switch (Options.Mode) {
    case TKWSearchMode::Complete:
        return TKWMethod::MethodGetRootRecordsFull;
    case TKWSearchMode::Simple:
        return TKWMethod::MethodGetRootRecordsSimple;
    case TKWSearchMode::List:
        return TKWMethod::MethodGetRecordsList;
    case TKWSearchMode::Dynafolder:
    case TKWSearchMode::Unchanged:
        // An Unchanged mode searches as Dynafolder does. Without a default case, the compiler can
        // point out a mode added later but not handled here.
        break;
    }
    return TKWMethod::MethodGetDynaFolders;
}

// Three layout levels have codes of their own: -33 becomes 0, -7 becomes -1 and -9 becomes -2. Any
// other level is taken as a field ID and passed on. 0 is also the code NextDynaFolderGrouping
// sends when the options do not group by a user-defined field.
QString GroupingCode(const QString& LevelID)
{
    if (LevelID == QLatin1String("-33"))
        return QStringLiteral("0");
    if (LevelID == QLatin1String("-7"))
        return QStringLiteral("-1");
    if (LevelID == QLatin1String("-9"))
        return QStringLiteral("-2");
    return LevelID;
}

TSearchQuery::TSearchQuery(TMainContext& Context)
    : Context(Context)
{
}

// Three results are possible: nullopt when the search is refused and the user has been told, an
// empty string when the mode does not group, and otherwise the grouping code. Each call that uses
// a layout level moves on to the next, so it must be called once per request. With levels -33 and
// -7 the first call gives 0, the second -1, and the third falls back to the options.
std::optional<QString> TSearchQuery::NextDynaFolderGrouping(const TKWSearchOptions& Options, bool KeepsGroupingFormat)
{
    if (SearchMethod(Options) != TKWMethod::MethodGetDynaFolders) {
        State.DynaFolderGrouping.clear();
        return QString();
    }
    // Layout levels apply whenever there are any, unless LO_DF_IDTL is set; with that set, they
    // apply just when LayoutBypassSODFGrouping is set as well.
    const bool layoutImposes = !State.LayoutDynaFolderLevels.isEmpty()
        && !(Context.Preferences().LO_DF_IDTL && !State.LayoutBypassSODFGrouping);
    QString grouping;
    if (layoutImposes && State.LayoutDynaFolderLevelIndex < State.LayoutDynaFolderLevels.size()) {
        grouping = GroupingCode(State.LayoutDynaFolderLevels.at(State.LayoutDynaFolderLevelIndex));
        ++State.LayoutDynaFolderLevelIndex;
    } else {
        if (KeepsGroupingFormat)
            State.DynaFolderGroupingFormat = Options.GroupingFieldFormat;
        if (Options.Grouping == TKWDynaFolderGrouping::UserDefinedField) {
            // The stored options can name field grouping without a field, which the options form
            // itself never lets through; the search is refused the same way.
            if (Options.GroupingFieldID.trimmed().isEmpty()) {
                platform::Dialogs::tellTopMost(platform::DialogIcon::Warning, kNoGroupingField, Context.Owner());
                return std::nullopt;
            }
            grouping = Options.GroupingFieldID;
        } else {
            grouping = QStringLiteral("0");
        }
    }
    State.DynaFolderGrouping = grouping;
    return grouping;
}

// Params must already reach the grouping slot. Without Grouped the slot keeps its content and just
// the remembered grouping is cleared, which still counts as success. False means the search was
// refused and must not be sent.
bool TSearchQuery::PutDynaFolderGrouping(QStringList& Params, bool Grouped, const TKWSearchOptions& Options,
                                         bool KeepsGroupingFormat)
{
    if (!Grouped) {
        State.DynaFolderGrouping.clear();
        return true;
    }
    const std::optional<QString> grouping = NextDynaFolderGrouping(Options, KeepsGroupingFormat);
    if (!grouping)
        return false;
    Params[QuerySlot::DynaFolderGrouping] = *grouping;
    return true;
}

std::optional<QStringList> TSearchQuery::NewTabSlots(const TKWSearchOptions& Options)
{
    // A new tab starts at the layout's first level. The reset has to come before the grouping is
    // taken, since that call uses the index and moves it on.
    State.LayoutDynaFolderLevelIndex = 0;
    const std::optional<QString> grouping = NextDynaFolderGrouping(Options);
    if (!grouping)
        return std::nullopt;
    QStringList slots;
    // reserve adds room but no entries; the loop has to append each one before the slots can be
    // written by index.
    slots.reserve(kQuerySlots);
    for (int slot = 0; slot < kQuerySlots; ++slot)
        slots.append(QString());
    slots[QuerySlot::ExpandedContainer] = QStringLiteral("0");
    slots[QuerySlot::ContainerFilter] = ContainerFilterCode(Options);
    slots[QuerySlot::DynaFolderGrouping] = *grouping;
    return slots;
}

// Takes the connection over from the main request each time, so a search follows whatever the main
// one is connected to at that moment. Call it before SendTabSearch, which sets neither the
// connection nor the progress display.
void TSearchQuery::PrepareSearchTP(const QString& ActiveMsg)
{
    TSVTP& search = Context.SearchTP();
    ReportOn(search, Context.ActiveStatusLabel(), Context.ActiveStatusBar(), ActiveMsg);
    const TSVTP& main = Context.TP();
    CopyConnection(main, search);
    search.Server.DocPort = main.Server.DocPort;
}

// Clears what an earlier search left in State, so that its restrictions and report settings do not
// leak into the next one. A keyword search leaves the handoff in the context alone; any other
// origin resets it to its default value.
void TSearchQuery::ResetSearchContext(TSearchOrigin Origin)
{
    State.ListOnly = false;
    State.SelectDynafolderContents = false;
    State.ModifySelectedRecords = false;
    State.EmailReport = false;
    State.EmailReportRecipients.clear();
    State.EmailReportAddresses.clear();
    State.MDTQueryIDs.clear();
    State.SavedSearchFieldFilter.clear();
    if (Origin == TSearchOrigin::Keyword) {
        State.CommentSheetQueryID.clear();
        return;
    }
    State.CommentSheetQueryID.clear();
    Context.Handoff() = {};
}

void TSearchQuery::ClearDynaSubfolderPath()
{
    State.DynaSubfolderPath.clear();
    State.DynaSubfolderPathText.clear();
    if (ShowPathText)
        ShowPathText(QString());
}

// Records the slots as both the dynafolder query and the last query, and then sends them.
// State.QueryParams must already refer to a list, as it is written through. The subfolder path is
// cleared because it belonged to the previous results.
void TSearchQuery::SendTabSearch(const QStringList& Slots, TKWMethod Method, const QStringList& Headers)
{
    *State.QueryParams = Slots;
    State.DynaFolderQueryParams = State.QueryParams;
    State.LastQueryParams = State.QueryParams;
    ClearDynaSubfolderPath();
    TSVTP& search = Context.SearchTP();
    search.Server.Method = Method;
    search.Server.MethodText = QStringLiteral("Search");
    search.Server.RequestHeaders = Headers;
    search.PostParams = *State.QueryParams;
    qCDebug(lcSearch) << "Search" << Ord(Method) << "with" << Slots.size() << "parameters";
    // Comes last, since the request goes out with the method, headers and parameters set above.
    search.GetData();
}

// All three headers are present even when off: with just MyDocsOnly set they read "MyDocs: 1",
// "MissingDocs: 0" and "BCScan: 0".
QStringList TSearchQuery::SearchFlagHeaders() const
{
    return {QStringLiteral("MyDocs: ") + FlagText(State.MyDocsOnly),
            QStringLiteral("MissingDocs: ") + FlagText(State.MissingDocsOnly),
            QStringLiteral("BCScan: ") + FlagText(State.BCScan)};
}

void TSearchQuery::SearchTPFailure(const QString& StatusText, int StatusCode, int ID)
{
    // Work waiting on this search is dropped before the failure is shown, as the reply it waited
    // for is not coming.
    if (ForgetPendingWork)
        ForgetPendingWork();
    ShowRequestFailure(Context.Owner(), StatusText, StatusCode, ID);
}
