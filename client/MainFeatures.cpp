#include "MainFeatures.h"

#include "CheckOutCommands.h"
#include "DocumentRetrieval.h"
#include "EmailDocuments.h"
#include "MainContext.h"
#include "MainSearch.h"
#include "ResultsPopup.h"

#include "DocumentCommands.h"
#include "PrintCommands.h"

TMainFeatures::TMainFeatures(TMainContext& Context, TMainSearch& Search)
    : Popup(std::make_unique<TResultsPopup>(Context, Search))
    , Context(Context)
    , Search(Search)
    , retrieval_(std::make_unique<TDocumentRetrieval>(Context))
    , email_(std::make_unique<TEmailDocuments>(Context, *retrieval_))
    , checkOut_(std::make_unique<TCheckOutCommands>(Context, *retrieval_))
    , documentCommands_(std::make_unique<TDocumentCommands>(Context, Search))
    , printCommands_(std::make_unique<TPrintCommands>(Context))
{
}

TMainFeatures::~TMainFeatures() = default;
