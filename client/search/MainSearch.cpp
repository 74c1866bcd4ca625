/*
 * Builds the parts of the main window's search and connects them through callbacks, so that they
 * need not know each other. Replies of the shared search component go to Results, failures to
 * Query, and the parts' requests to clear the results all end in PUMClearResultsClick.
 */
#include "MainSearch.h"

#include "CommandRoutes.h"
#include "MainContext.h"

#include "SVTP.h"
#include "TreeGridView.h"

// MDTEntries dereferences ByField and SourceDocs dereferences Keyword, so those two must be
// initialised earlier. C++ takes that order from the member declarations in the class, not from
// this list.
TMainSearch::TMainSearch(TMainContext& Context, const TMainSearchPages& Pages)
    : Query(Context),
      Filters(Context, Pages.FiltersTS),
      Results(Context, Query, Filters),
      Behaviour(Context, Query, Filters),
      ByDT(new TSearchByDT(Context, Query, Pages.ByDocumentTypeTS)),
      ByField(new TSearchByField(Context, Query, Pages.ByFieldTS)),
      Keyword(new TKeywordSearch(Context, Query, Pages.KeywordPanel, Pages.KeyWordSearchTxt)),
      MDTEntries(new TMDTSearchEntries(Context, Query, *ByField, Pages.ByFieldTS)),
      History(Context, Query, Results),
      SourceDocs(Context, Query, Results, *Keyword),
      Context(Context)
{
    TSVTP& search = Context.SearchTP();
    search.OnComplete = [this](const QString& Text, const QStringList& Headers, int ID) {
        Results.SearchTPComplete(Text, Headers, ID);
    };
    search.OnFailure = [this](const QString& Text, int Code, int ID) { Query.SearchTPFailure(Text, Code, ID); };
    Results.OnSearchForm = [this](const QString& Text) { ByDT->BuildSearchForm(Text); };
    ByDT->ClearResults = [this] { PUMClearResultsClick(); };
    ByField->ClearResults = [this] { PUMClearResultsClick(); };
    Behaviour.ClearResults = [this] { PUMClearResultsClick(); };
    Results.RowsAdded = [this] { Behaviour.SyncImages(); };
    Results.SaveSearchHistory = [this] { History.SaveSearchHistory(); };
    SourceDocs.ClearResults = [this] { PUMClearResultsClick(); };
    // ClickedColumn is read when the command runs, not when the route is set up.
    Context.Commands().Route(QStringLiteral("PUMFilterResults"),
                             [this] { SourceDocs.PUMFilterResultsClick(Behaviour.ClickedColumn); });
}

TMainSearch::~TMainSearch()
{
    // The search component belongs to the context, and its handlers capture this object, so they
    // are removed before it goes.
    TSVTP& search = Context.SearchTP();
    search.OnComplete = {};
    search.OnFailure = {};
    // It hears the application's focus changes, which the closing window still sends once the
    // context is gone.
    delete Keyword;
}

void TMainSearch::PUMClearResultsClick()
{
    Results.Clear();
    Query.State.LastQueryParams->clear();
    // Saved after the results and last parameters are emptied, so the history is written from the
    // cleared state.
    History.SaveSearchHistory();
    Query.State.DynaFolderGrouping.clear();
    Query.ClearDynaSubfolderPath();
    Query.State.LayoutDynaFolderLevelIndex = 0;
}
