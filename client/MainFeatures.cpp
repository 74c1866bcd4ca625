#include "MainFeatures.h"

#include "CheckOutCommands.h"
#include "CommandRoutes.h"
#include "DocumentCommands.h"
#include "DocumentRetrieval.h"
#include "EmailDocuments.h"
#include "MainContext.h"
#include "MainSearch.h"
#include "PrintCommands.h"
#include "ResultsPopup.h"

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
    // The clipboard insert on a record row pops the drop menu up as a drop does.
    Context.Commands().ShowDropMenu = [this](const QModelIndex& Record, const QString& File, const QPoint& At) {
        Popup->ShowDropMenu(Record, File, At);
    };
}

TMainFeatures::~TMainFeatures()
{
    Context.Commands().ShowDropMenu = {};
}
