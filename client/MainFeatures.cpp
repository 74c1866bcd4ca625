#include "MainFeatures.h"

#include "DynaSubfolders.h"
#include "MainContext.h"
#include "MainSearch.h"
#include "ResultLayouts.h"

TMainFeatures::TMainFeatures(TMainContext& Context, TMainSearch& Search)
    : Context(Context)
    , Search(Search)
    , layouts_(std::make_unique<TResultLayouts>(Context, Search))
    , dynaSubfolders_(std::make_unique<TDynaSubfolders>(Context, Search))
{
}

TMainFeatures::~TMainFeatures() = default;
