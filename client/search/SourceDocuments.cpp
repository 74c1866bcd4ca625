/*
 * Repeats the last search, and builds the search for the records filed with a selected one. A
 * source search is a chain: a click stores what it knows in the Source fields, each reply handler
 * fills in more and sends the next request, and ShowSourceDocuments turns the outcome into the
 * query's last parameters. From there it takes the same road as a refresh, through SearchAgain to
 * RefreshSearch. The Source fields carry the chain from step to step, so they must be set before
 * the request whose reply reads them.
 */
#include "SourceDocuments.h"

#include "KeywordSearch.h"
#include "MainContext.h"
#include "ProcessMessages.h"
#include "ResultsTree.h"
#include "SearchOptions.h"
#include "SearchQuery.h"

#include "CommaText.h"
#include "Dialogs.h"
#include "SVTKWText.h"
#include "SVTP.h"
#include "TreeGridView.h"

#include <QLabel>

namespace {

// The field criterion of a source-documents search: an empty value matches records without one.
QStringList SourceCriterionLines(int FieldID, int Format, const QString& Value)
{
    const QString value = Value.isEmpty() && Format != 3 ? QStringLiteral("Null") : Value;
    QStringList lines{QString::number(FieldID), QString::number(Format)};
    switch (Format) {
    case 2:
        // Format 2 takes the value twice, parted by a space: 5 becomes "5 5", while an empty value
        // stays a single Null.
        lines << (Value.isEmpty() ? value : Value + u' ' + Value);
        break;
    case 3:
        lines << FlagText(Value.compare(QLatin1String("YES"), Qt::CaseInsensitive) == 0
                          || Value.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0);
        break;
    default:
        lines << value;
        break;
    }
    return lines;
}

}  // namespace

TSourceDocuments::TSourceDocuments(TMainContext& Context, TSearchQuery& Query, TResultsTree& Results,
                                   TKeywordSearch& Keyword)
    : Context(Context), Query(Query), Results(Results), Keyword(Keyword)
{
    // The handlers capture this object, so it must live as long as the context can still hand them
    // replies.
    Context.RegisterReply(TKWMethod::MethodGetRecordUDF, [this](const TMainReply& Reply) { return RecordUDFReply(Reply); });
    Context.RegisterReply(TKWMethod::MethodGetRecordMDTID,
                          [this](const TMainReply& Reply) { return RecordMDTIDReply(Reply); });
    Context.RegisterReply(TKWMethod::MethodGetUDFIDByName,
                          [this](const TMainReply& Reply) { return UDFIDByNameReply(Reply); });
}

void TSourceDocuments::RefreshTBtnClick()
{
    if (BrowserActive && BrowserActive()) {
        if (ReloadBrowser)
            ReloadBrowser();
        return;
    }
    SearchAgain();
}

// A command that has just set up a search must not meet the Browser tab's reload: the search is
// what the user asked for. Over the results page nothing moves until the reply shows them.
void TSourceDocuments::ShowResultsAndSearch()
{
    if (BrowserActive && BrowserActive())
        Context.ShowResultsPage();
    SearchAgain();
}

void TSourceDocuments::SearchAgain()
{
    TSearchHandoff& handoff = Context.Handoff();
    // These two kinds of search are repeated through the keyword box's key handler, not from
    // LastQueryParams, and the subfolder flag, folder and path are cleared before it runs.
    if (handoff.IsCVSearch || handoff.IsTalismaSearch) {
        handoff.CVDbSF = false;
        handoff.CVDbSFFolder.clear();
        Query.ClearDynaSubfolderPath();
        Keyword.KeywordSearchTxtKeyDown(nullptr, 0);
        return;
    }
    // With neither stored parameters nor a comment sheet there is no query to repeat, and the
    // results stay as they are.
    if (Query.State.LastQueryParams->isEmpty() && Query.State.CommentSheetQueryID.isEmpty())
        return;
    RefreshSearch();
}

void TSourceDocuments::RefreshSearch()
{
    TSearchState& state = Query.State;
    const TKWSearchOptions options = Context.SearchOptions();
    TSVTP& search = Context.SearchTP();
    // Read before the component's headers are replaced below, since the ones to keep are picked
    // from those it holds now.
    QStringList headers = KeptRPDocsHeaders(search.Server.RequestHeaders);
    QStringList params;
    TKWMethod method = TKWMethod::MethodGetRecordsByCS;
    // A comment sheet's ID goes before the stored query and is then the only parameter.
    if (!state.CommentSheetQueryID.isEmpty()) {
        params = {state.CommentSheetQueryID};
    } else {
        method = SearchMethod(options);
        const bool sourceList = state.SourceDocsQuery && options.SourceDocsListMode;
        // List mode replaces only the grouped method; anything else SearchMethod chose stands.
        // PutDynaFolderGrouping is then told that the search is not grouped.
        if (method == TKWMethod::MethodGetDynaFolders && sourceList)
            method = TKWMethod::MethodGetRecordsList;
        params = *state.LastQueryParams;
        // Fills up a short list so that writing by slot stays in range; a criterion standing
        // behind the slots is kept. The list is a copy, so the filter written next does not reach
        // LastQueryParams.
        while (params.size() < kQuerySlots)
            params << QString();
        params[QuerySlot::ContainerFilter] = ContainerFilterCode(options);
        state.LayoutDynaFolderLevelIndex = 0;
        // A refusal ends the refresh before the results are cleared, so the old rows stay and no
        // request goes out.
        if (!Query.PutDynaFolderGrouping(params, method == TKWMethod::MethodGetDynaFolders, options))
            return;
        state.DynaFolderQueryParams = std::make_shared<QStringList>(params);
        if (EnableSavedSearchButton)
            EnableSavedSearchButton();
        headers << Query.SearchFlagHeaders();
        // The flag serves one search: a later refresh of the same query no longer switches to the
        // list method.
        state.SourceDocsQuery = false;
    }
    Results.Clear();
    Query.PrepareSearchTP(QStringLiteral("Executing Query - Waiting on Reply..."));
    Query.ClearDynaSubfolderPath();
    search.Server.Method = method;
    search.Server.MethodText = QStringLiteral("Search");
    search.Server.RequestHeaders = headers;
    search.PostParams = params;
    search.GetData();
}

void TSourceDocuments::SendOnTP(int Method, const QString& MethodText, const QString& ActiveMsg, const QStringList& Params)
{
    SendOnMainTP(Context, TKWMethod(Method), MethodText, ActiveMsg, Params);
}

void TSourceDocuments::SourceDocsTBtnClick()
{
    TreeGridView& tree = Context.ResultsTree();
    const QModelIndex selected = tree.currentIndex();
    // Only a record's row will do. The row itself is read last, once the index is known to be
    // valid and no placeholder.
    if (!selected.isValid() || tree.grid()->isPlaceholder(selected) || !IsRecordRow(tree.grid()->row(selected))) {
        platform::Dialogs::tell(platform::DialogIcon::Information, QStringLiteral("Please select a record and try again."),
                                Context.Owner());
        return;
    }
    TSearchState& state = Query.State;
    // The chain ends in a search that shares this state, so the filters, modes and report settings
    // of an earlier one are dropped before the first request.
    state.MDTQueryIDs.clear();
    state.SavedSearchFieldFilter.clear();
    state.ListOnly = false;
    state.SelectDynafolderContents = false;
    state.ModifySelectedRecords = false;
    state.EmailReport = false;
    state.EmailReportRecipients.clear();
    state.EmailReportAddresses.clear();
    state.SourceDocsQuery = true;
    SourceMDTID = 0;
    const QString recordID = QString::number(tree.grid()->tag(selected));
    // With a session field the chain has three requests: the field's value, the master record,
    // then the field's ID by name, which SourceUDFID 0 calls for. Without one, -1 ends it after
    // the master record.
    if (SessionSourceDocsField != 0) {
        SourceUDFID = 0;
        SendOnTP(Ord(TKWMethod::MethodGetRecordUDF), QStringLiteral("Get Record UDF"),
                 QStringLiteral("Requesting Record Source Doc UDF - Waiting on Reply..."),
                 {recordID, QString::number(SessionSourceDocsField)});
        return;
    }
    SourceUDFValue.clear();
    SourceUDFID = -1;
    SendOnTP(Ord(TKWMethod::MethodGetRecordMDTID), QStringLiteral("Get Record MDT ID"),
             QStringLiteral("Requesting Record MDT Association - Waiting on Reply..."), {recordID});
}

void TSourceDocuments::PUMFilterResultsClick(int ClickedColumn)
{
    TreeGridView& tree = Context.ResultsTree();
    const QModelIndex selected = tree.currentIndex();
    if (!selected.isValid() || tree.grid()->isPlaceholder(selected))
        return;
    // A click on column FirstUDF + 2 gives index 2 into the field names and formats.
    const int field = ClickedColumn - ResultsColumn::FirstUDF;
    const TResultsColumns columns = Context.Columns();
    SourceUDFName = columns.UDFNames.value(field);
    SourceUDFFormat = columns.UDFFormats.value(field).toInt();
    const QString cell = tree.grid()->cell(selected, ClickedColumn);
    // An empty value here later becomes the Null criterion, except for format 3.
    SourceUDFValue = IsNotApplicable(cell) ? QString() : cell;
    SourceUDFID = 0;
    SourceMDTID = 0;
    SendOnTP(Ord(TKWMethod::MethodGetRecordMDTID), QStringLiteral("Get Record MDT ID"),
             QStringLiteral("Requesting Record MDT Association - Waiting on Reply..."),
             {QString::number(tree.grid()->tag(selected))});
}

// The items are the record's ID and the field's name, format and value. The ID comes from the
// reply, not the current row, so the chain keeps to its record even if the selection moves
// meanwhile.
TMainReplyEnd TSourceDocuments::RecordUDFReply(const TMainReply& Reply)
{
    SourceUDFName = Reply.Items.value(1);
    SourceUDFFormat = TextToIntDef(Reply.Items.value(2).trimmed(), 0);
    SourceUDFValue = Reply.Items.value(3);
    SourceMDTID = 0;
    SendOnTP(Ord(TKWMethod::MethodGetRecordMDTID), QStringLiteral("Get Record MDT ID"),
             QStringLiteral("Requesting Record MDT Association - Waiting on Reply..."), {Reply.Items.value(0)});
    return TMainReplyEnd::SharedEnd;
}

TMainReplyEnd TSourceDocuments::RecordMDTIDReply(const TMainReply& Reply)
{
    SourceMDTID = TextToIntDef(Reply.Items.value(0).trimmed(), 0);
    // At 0 the field is known by name only and one more request is needed; a known ID or -1
    // searches at once.
    if (SourceUDFID > 0 || SourceUDFID == -1) {
        ShowSourceDocuments(QString::number(SourceMDTID), SourceUDFID, false);
        return TMainReplyEnd::SharedEnd;
    }
    SendOnTP(Ord(TKWMethod::MethodGetUDFIDByName), QStringLiteral("Get UDF ID By Name"),
             QStringLiteral("Requesting UDF Identity - Waiting on Reply..."),
             {SourceUDFName, QString::number(SourceUDFFormat), SourceUDFValue});
    return TMainReplyEnd::SharedEnd;
}

TMainReplyEnd TSourceDocuments::UDFIDByNameReply(const TMainReply& Reply)
{
    SourceUDFID = TextToIntDef(Reply.Items.value(0).trimmed(), 0);
    // A second item is joined to the master record's ID and takes the place of the field
    // criterion: record 7 and a second item "8,9" give "7,8,9".
    if (Reply.Items.size() < 2)
        ShowSourceDocuments(QString::number(SourceMDTID), SourceUDFID, false);
    else
        ShowSourceDocuments(QString::number(SourceMDTID) + u',' + Reply.Items.at(1), SourceUDFID, true);
    return TMainReplyEnd::SharedEnd;
}

void TSourceDocuments::ShowSourceDocuments(const QString& MDTIDs, int FieldID, bool NoCriterion)
{
    // An ID of 0, as from a reply that is no number, falls back to the session's field; -1 passes
    // through.
    const int fieldID = FieldID == 0 ? SessionSourceDocsField : FieldID;
    if (ClearResults)
        ClearResults();
    if (UseSourceDocsLayout)
        UseSourceDocsLayout();
    const TKWSearchOptions options = Context.SearchOptions();
    TSearchState& state = Query.State;
    QStringList params;
    for (int slot = 0; slot < kQuerySlots; ++slot)
        params << QString();
    params[QuerySlot::ExpandedContainer] = QStringLiteral("0");
    params[QuerySlot::ContainerFilter] = ContainerFilterCode(options);
    if (SearchMethod(options) == TKWMethod::MethodGetDynaFolders) {
        params[QuerySlot::DynaFolderGrouping] =
            options.Grouping == TKWDynaFolderGrouping::UserDefinedField ? options.GroupingFieldID : QStringLiteral("0");
        state.DynaFolderGrouping = params[QuerySlot::DynaFolderGrouping];
    } else {
        state.DynaFolderGrouping.clear();
    }
    params[QuerySlot::MDTRecords] = MDTIDs;
    if (fieldID != -1) {
        SourceCriterion = SourceCriterionLines(fieldID, SourceUDFFormat, SourceUDFValue);
        // The criterion follows the fixed slots as one parameter, each line ended by CR LF, the
        // last one too.
        if (!NoCriterion)
            params << SourceCriterion.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
    }
    *state.LastQueryParams = params;
    state.BCScan = false;
    // The refresh looks at the comment sheet and the handoff before the stored parameters, so
    // either one left set would keep the new query from running.
    state.CommentSheetQueryID.clear();
    Context.Handoff() = {};
    ShowResultsAndSearch();
}
