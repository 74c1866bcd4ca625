#include "MainFeatures.h"

#include "BrowserTab.h"
#include "CheckOutCommands.h"
#include "CommandRoutes.h"
#include "DocumentCommands.h"
#include "DocumentRetrieval.h"
#include "DynaSubfolders.h"
#include "EmailDocuments.h"
#include "ExportAllData.h"
#include "MainContext.h"
#include "MainSearch.h"
#include "OtherExports.h"
#include "PrintCommands.h"
#include "ResultLayouts.h"
#include "ResultsPopup.h"
#include "ResultsTreeBehaviour.h"
#include "ResultsTypeIcons.h"
#include "WindowModes.h"
#include "RecordCommands.h"
#include "RecordsManagementCommands.h"

#include <QMenu>

TMainFeatures::TMainFeatures(TMainContext& Context, TMainSearch& Search)
    : Popup(std::make_unique<TResultsPopup>(Context, Search))
    , Context(Context)
    , Search(Search)
    , retrieval_(std::make_unique<TDocumentRetrieval>(Context))
    , email_(std::make_unique<TEmailDocuments>(Context, *retrieval_))
    , checkOut_(std::make_unique<TCheckOutCommands>(Context, *retrieval_))
    , documentCommands_(std::make_unique<TDocumentCommands>(Context, Search))
    , printCommands_(std::make_unique<TPrintCommands>(Context))
    , layouts_(std::make_unique<TResultLayouts>(Context, Search))
    , dynaSubfolders_(std::make_unique<TDynaSubfolders>(Context, Search))
    , exportAllData_(std::make_unique<TExportAllData>(Context, *retrieval_, *Search.Behaviour.TypeIcons->DTIcons))
    , otherExports_(std::make_unique<TOtherExports>(Context, *retrieval_, Search.Query.State.EmailReportAddresses))
    , browser_(std::make_unique<TBrowserTab>(Context, Search.History))
    , windowModes_(std::make_unique<TWindowModes>(Context.WindowModeControls()))
    , recordCommands_(std::make_unique<TRecordCommands>(Context, Search))
    , recordsManagement_(std::make_unique<TRecordsManagementCommands>(Context))
{
    Search.Results.SizeToResults = [this] { windowModes_->SizeToResults(); };
    layouts_->ReloadLoginAddressList = [this] { browser_->ClickLoginAddressListItem(); };
    browser_->ShowResultsPUM = [this](const QPoint& At) { layouts_->ResultsPUM->popup(At); };
    // The clipboard insert on a record row pops the drop menu up as a drop does.
    Context.Commands().ShowDropMenu = [this](const QModelIndex& Record, const QString& File, const QPoint& At) {
        Popup->ShowDropMenu(Record, File, At);
    };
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
    dynaSubfolders_->AttachPopupItems(Popup->Item(QStringLiteral("PUMDynaSubfolders")),
                                      Popup->DynaSubfoldersHistoryMenu(), Popup->DynaSubfoldersByMenu());
    Popup->HasDynaSubfolderHistory = [this] { return dynaSubfolders_->HasHistory(); };
}

TMainFeatures::~TMainFeatures()
{
    Context.Commands().ShowDropMenu = {};
    Popup->HasDynaSubfolderHistory = {};
}
