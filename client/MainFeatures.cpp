#include "MainFeatures.h"

#include "MainContext.h"
#include "MainSearch.h"
#include "RecordCommands.h"
#include "RecordsManagementCommands.h"

TMainFeatures::TMainFeatures(TMainContext& Context, TMainSearch& Search)
    : Context(Context)
    , Search(Search)
    , RecordCommands(std::make_unique<TRecordCommands>(Context, Search))
    , RecordsManagementCommands(std::make_unique<TRecordsManagementCommands>(Context))
{
}

TMainFeatures::~TMainFeatures() = default;
