#include "MainFeatures.h"

#include "CheckOutCommands.h"
#include "DocumentRetrieval.h"
#include "EmailDocuments.h"
#include "MainContext.h"
#include "MainSearch.h"
#include "ResultsPopup.h"

#include <QMenu>

TMainFeatures::TMainFeatures(TMainContext& Context, TMainSearch& Search)
    : Popup(std::make_unique<TResultsPopup>(Context, Search))
    , Context(Context)
    , Search(Search)
    , retrieval_(std::make_unique<TDocumentRetrieval>(Context))
    , email_(std::make_unique<TEmailDocuments>(Context, *retrieval_))
    , checkOut_(std::make_unique<TCheckOutCommands>(Context, *retrieval_))
{
    // The drawer and tray items are made from the session's drawers and trays as the submenu opens.
    for (const bool drawers : {true, false}) {
        QMenu* menu = Popup->Submenu(drawers ? QStringLiteral("PUMCheckOut") : QStringLiteral("PUMPDFTrays"));
        QObject::connect(menu, &QMenu::aboutToShow, menu, [this, menu, drawers] {
            if (drawers)
                checkOut_->PUMCheckOutClick(*menu);
            else
                checkOut_->PUMPDFTraysClick(*menu);
        });
    }
    Search.Behaviour.CheckOutToDrawer = [this](const QString& Caption) {
        return checkOut_->CheckOutToPreferredDrawer(Caption);
    };
}

TMainFeatures::~TMainFeatures() = default;
