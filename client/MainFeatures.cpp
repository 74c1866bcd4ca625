#include "MainFeatures.h"

#include "MainContext.h"
#include "MainSearch.h"

TMainFeatures::TMainFeatures(TMainContext& Context, TMainSearch& Search)
    : Context(Context)
    , Search(Search)
{
}

TMainFeatures::~TMainFeatures() = default;
