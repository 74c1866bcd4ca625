#include "MainFeatures.h"

#include "MainContext.h"
#include "MainSearch.h"
#include "SavedSearches.h"
#include "ResultsPopup.h"

TMainFeatures::TMainFeatures(TMainContext& Context, TMainSearch& Search)
    : Popup(std::make_unique<TResultsPopup>(Context, Search))
    , Context(Context)
    , Search(Search)
    , savedSearches_(std::make_unique<TSavedSearches>(Context, Search.Query))
{
    savedSearches_->LastQueryParams = [&Search] { return *Search.Query.State.LastQueryParams; };
}

TMainFeatures::~TMainFeatures() = default;
