#include "MainFeatures.h"

#include "MainContext.h"
#include "MainSearch.h"

#include "DocumentCommands.h"
#include "PrintCommands.h"

TMainFeatures::TMainFeatures(TMainContext& Context, TMainSearch& Search)
    : Context(Context)
    , Search(Search)
    , documentCommands_(std::make_unique<TDocumentCommands>(Context, Search))
    , printCommands_(std::make_unique<TPrintCommands>(Context))
{
}

TMainFeatures::~TMainFeatures() = default;
