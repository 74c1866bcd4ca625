#pragma once

#include "KeywordSearch.h"
#include "MDTSearchEntries.h"
#include "ResultFilters.h"
#include "ResultsTree.h"
#include "ResultsTreeBehaviour.h"
#include "SearchByDT.h"
#include "SearchByField.h"
#include "SearchHistory.h"
#include "SearchQuery.h"
#include "SourceDocuments.h"

class QLineEdit;
class QWidget;
class TMainContext;

// The pages of the main window the search features fill.
struct TMainSearchPages {
    QWidget* ByDocumentTypeTS = nullptr;
    QWidget* ByFieldTS = nullptr;
    QWidget* FiltersTS = nullptr;
    QWidget* KeywordPanel = nullptr;  // holds KeyWordSearchTxt in a vertical layout
    QLineEdit* KeyWordSearchTxt = nullptr;
};

// The searches of the main window and the results tree they fill, made together because they
// share the query and the tree. The search component's replies and failures come here.
class TMainSearch {
public:
    TMainSearch(TMainContext& Context, const TMainSearchPages& Pages);
    ~TMainSearch();

    TSearchQuery Query;
    TResultFilters Filters;
    TResultsTree Results;
    TResultsTreeBehaviour Behaviour;
    TSearchByDT* ByDT;
    TSearchByField* ByField;
    TKeywordSearch* Keyword;
    TMDTSearchEntries* MDTEntries;
    TSearchHistory History;
    TSourceDocuments SourceDocs;

    // Clear Results: the tree emptied, the last query forgotten, and that empty state a step of
    // the history.
    void PUMClearResultsClick();

private:
    TMainContext& Context;
};
