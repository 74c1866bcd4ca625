#include "MainFeatures.h"

#include "MainContext.h"
#include "MainSearch.h"
#include "ResultsPopup.h"

TMainFeatures::TMainFeatures(TMainContext& Context, TMainSearch& Search)
    : Popup(std::make_unique<TResultsPopup>(Context, Search))
    , Context(Context)
    , Search(Search)
{
}

TMainFeatures::~TMainFeatures() = default;
