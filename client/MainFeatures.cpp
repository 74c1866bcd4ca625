#include "MainFeatures.h"

#include "MainContext.h"
#include "MainSearch.h"
#include "SavedSearches.h"

TMainFeatures::TMainFeatures(TMainContext& Context, TMainSearch& Search)
    : Context(Context)
    , Search(Search)
    , savedSearches_(std::make_unique<TSavedSearches>(Context, Search.Query))
{
    savedSearches_->LastQueryParams = [&Search] { return *Search.Query.State.LastQueryParams; };
}

TMainFeatures::~TMainFeatures() = default;
