/*
 * Builds the feature units of the main window and joins them to one another. The constructor makes
 * the units, then fills in their callbacks, so a unit reaches another through a function set here
 * rather than by knowing it. Most of these callbacks read their target when they run, not when
 * they are set. The alerts and drawers windows are joined later, through the two Connect methods.
 * The destructor takes back two hooks before the units go.
 */
#include "MainFeatures.h"

#include "AlertsFrm.h"
#include "ArchiveExport.h"
#include "BrowserTab.h"
#include "CheckOutCommands.h"
#include "CommandRoutes.h"
#include "CommentSheetCommands.h"
#include "DocumentCommands.h"
#include "DocumentRetrieval.h"
#include "DocumentSyncCommands.h"
#include "DynaSubfolders.h"
#include "EmailDocuments.h"
#include "ExportAllData.h"
#include "FieldFilterFrm.h"
#include "LayoutDFsFrm.h"
#include "MainContext.h"
#include "MainSearch.h"
#include "OtherExports.h"
#include "PortalPublishing.h"
#include "PostrelPublishing.h"
#include "PrintCommands.h"
#include "RavelbookCommands.h"
#include "RecordCommands.h"
#include "RecordsManagementCommands.h"
#include "ResultLayouts.h"
#include "ResultsPopup.h"
#include "ResultsTreeBehaviour.h"
#include "ResultsTypeIcons.h"
#include "SavedSearches.h"
#include "TreeArchiveExport.h"
#include "WindowModes.h"
#include "WorkTraysFrm.h"
#include "TreeGridView.h"

#include "CommaText.h"

#include <QMenu>

// Members are made in the order the header declares them, whatever the order written here. Popup
// comes before the Context and Search members, which works because both names mean the
// constructor's parameters in this list. retrieval_ has to stay declared above the units that are
// given *retrieval_, and Popup above ravelbooks_.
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
    , treeArchiveExport_(std::make_unique<TTreeArchiveExport>(Context, *retrieval_))
    , archiveExport_(std::make_unique<TArchiveExport>(Context, *retrieval_))
    , browser_(std::make_unique<TBrowserTab>(Context, Search.History))
    , windowModes_(std::make_unique<TWindowModes>(Context.WindowModeControls()))
    , recordCommands_(std::make_unique<TRecordCommands>(Context, Search))
    , recordsManagement_(std::make_unique<TRecordsManagementCommands>(Context))
    , savedSearches_(std::make_unique<TSavedSearches>(Context, Search.Query))
    , commentSheets_(std::make_unique<TCommentSheetCommands>(Context, Search))
    , portal_(std::make_unique<TPortalPublishing>(Context, Search))
    , ravelbooks_(std::make_unique<TRavelbookCommands>(Context, *Popup))
    , postrel_(std::make_unique<TPostrelPublishing>(Context))
    , documentSync_(std::make_unique<TDocumentSyncCommands>(Context))
{
    // retrieval_ is made long before ravelbooks_, so the Ravelbook loop can only be joined to it
    // here. The first function tells whether that loop runs, the second ends it.
    retrieval_->Loop.AddOtherLoop({[this] { return ravelbooks_->Running(); }, [this] { ravelbooks_->EndForOtherCommand(); }});
    documentCommands_->ForwardRevisionToPortal = [this](const QString& PortalID, const QString& File) {
        portal_->SendRevisionToPortal(PortalID, File);
    };
    Search.Results.SizeToResults = [this] { windowModes_->SizeToResults(); };
    windowModes_->RebuildSavedSearchButtons = [this] { savedSearches_->LoadSavedSearchButtons(); };
    layouts_->ReloadLoginAddressList = [this] { browser_->ClickLoginAddressListItem(); };
    browser_->ShowResultsPUM = [this](const QPoint& At) { layouts_->ResultsPUM->popup(At); };
    // The clipboard insert on a record row pops the drop menu up as a drop does.
    Context.Commands().ShowDropMenu = [this](const QModelIndex& Record, const QString& File, const QPoint& At) {
        Popup->ShowDropMenu(Record, File, At);
    };
    // The drawer and tray items are made from the session's drawers and trays as the submenu opens.
    for (const bool drawers : {true, false}) {
        QMenu* menu = Popup->Submenu(drawers ? QStringLiteral("PUMCheckOut") : QStringLiteral("PUMPDFTrays"));
        // The menu is also the connection's context object, so the connection goes when the menu
        // does. drawers is copied, which lets each of the two menus keep its own value after the
        // loop moves on.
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
    // The pointer is followed at each call, since it can be set to another list between calls, as
    // the Glimhook lookup does.
    savedSearches_->LastQueryParams = [&Search] { return *Search.Query.State.LastQueryParams; };
    savedSearches_->OpenSettings = [this](int Index, const QString& Name, bool Modal) {
        OpenSavedSearchSettings(Index, Name, Modal);
    };
    savedSearches_->ChooseLayout = [this](const QString& Tag) { return ChooseSavedLayout(Tag); };
    savedSearches_->ClearResults = [&Search] { Search.PUMClearResultsClick(); };
    // An address resource goes into the browser's address box as if typed there and Enter pressed.
    savedSearches_->OpenURL = [this](const QString& URL) {
        browser_->ShowAddress(URL);
        browser_->Navigate(URL);
    };
    layouts_->ShowLayoutDFs = [this](const QString& LayoutID, const QString& Caption) {
        // Without the window the answer is a cancel. The cast to int gives both returns one type,
        // as a lambda with a deduced return type needs.
        if (!LayoutDFsFrm)
            return int(mrCancel);
        // this-> picks the member: plain Context would name the constructor's parameter, which the
        // lambda does not capture.
        return LayoutDFsFrm->ShowForLayout(this->Context.TP(), LayoutID, Caption,
                                           [this](const QStringList& Levels, bool Bypass) {
                                               // The chosen levels travel as one comma text and the
                                               // flag as "1" or "0".
                                               layouts_->ApplyDynafoldering(WriteCommaText(Levels),
                                                                            Bypass ? QStringLiteral("1") : QStringLiteral("0"));
                                           });
    };
}

void TMainFeatures::ConnectDrawers(TWorkTraysFrm& Drawers)
{
    Drawers.TypeIcons = Search.Behaviour.TypeIcons;
    Drawers.ForwardRevisionToPortal = [this](const QString& PortalID, const QString& File) {
        portal_->SendRevisionToPortal(PortalID, File);
    };
    // The callback holds Drawers by reference, so it may run only while that window exists.
    Popup->AddTypeIconView(Drawers.FTV, [&Drawers] { Drawers.SyncImages(); });
}

// A saved search's stored layout: "0" is "[None]", another tag the layout of that ID; the results
// are cleared first. A layout the user no longer has changes nothing.
bool TMainFeatures::ChooseSavedLayout(const QString& Tag)
{
    if (Tag == QLatin1String("0")) {
        Search.PUMClearResultsClick();
        layouts_->ResultsPUMNoneClick();
        return true;
    }
    for (const TResultLayout& layout : layouts_->Layouts()) {
        // The ID is compared as text: tag "12" finds layout 12, while "012" or an empty tag finds
        // none.
        if (QString::number(layout.ID) == Tag) {
            // Cleared only after a match, so an unknown tag leaves the results as they are.
            Search.PUMClearResultsClick();
            layouts_->LoadLayout(layout.ID);
            // Returning here ends the walk, so the loop does not go on over Layouts() after
            // LoadLayout has run.
            return true;
        }
    }
    return false;
}

// Opens the settings form on the saved search at Index; an index outside the list opens nothing.
// The form may stay open after this method returns, so its callbacks capture this and a copy of
// Name, not locals by reference.
void TMainFeatures::OpenSavedSearchSettings(int Index, const QString& Name, bool Modal)
{
    TSavedSearches& saved = *savedSearches_;
    if (Index < 0 || Index >= saved.SavedSearchButtons.size())
        return;
    const TSearchState& state = Search.Query.State;
    auto* settings = new TFieldFilterFrm(saved.SavedSearchButtons[Index], TSavedSearches::Folder(), Context.TP(),
                                         state.MDTQueryIDs, state.MyDocsOnly, state.MissingDocsOnly, Context.Owner());
    settings->SavedSearchIndex = Index;
    settings->SavedSearchName = Name;
    settings->CurrentLayoutID = [this] { return QString::number(layouts_->CurrentLayoutID); };
    settings->Closed = [this, Name](const TKWTBSS& Search) {
        TSavedSearches& saved = *savedSearches_;
        // The entry is looked up again by name, because its place in the list may have changed
        // while the form was open. If the name is no longer found, the edits are dropped.
        const int index = saved.ToolbarIndexOf(Name);
        if (index < 0)
            return;
        TKWTBSS& entry = saved.SavedSearchButtons[index];
        // Only the query and the date settings are taken over; the entry's other fields, such as
        // its name and alert, keep their present values.
        entry.MDTQuery = Search.MDTQuery;
        entry.DateRangeKinds = Search.DateRangeKinds;
        entry.DateSlots = Search.DateSlots;
        entry.DateOffsets = Search.DateOffsets;
        entry.DateDirections = Search.DateDirections;
    };
    settings->FormShow();
    // exec waits until the form is closed, while show returns at once.
    if (Modal)
        settings->exec();
    else
        settings->show();
}

// Popup is declared first and so destroyed last, after dynaSubfolders_, and the routes belong to
// the context. Both hooks are emptied while the units they call still exist.
TMainFeatures::~TMainFeatures()
{
    Context.Commands().ShowDropMenu = {};
    Popup->HasDynaSubfolderHistory = {};
}

void TMainFeatures::ConnectSavedSearchAlerts(TAlertsFrm& Alerts)
{
    TSavedSearches& saved = *savedSearches_;
    // The guarded pointer turns null when the alerts window is destroyed, and the saved searches
    // then get nullptr.
    saved.AlertTP = [alerts = QPointer<TAlertsFrm>(&Alerts)] { return alerts ? alerts->TP : nullptr; };
    Alerts.SavedSearches.List = [&saved] {
        QList<TAlertSavedSearch> searches;
        for (int index = 0; index < saved.SavedSearchButtons.size(); ++index) {
            TKWTBSS& entry = saved.SavedSearchButtons[index];
            if (entry.Kind == SavedSearchKindSearch && !entry.Name.isEmpty())
                searches.append({index, entry.Name, &entry.Alert});
        }
        return searches;
    };
    Alerts.SavedSearches.ExecuteForAlert = [&saved](int Index) {
        return saved.ExecuteSavedSearchClick(TSavedSearchSender::Alerts, Index);
    };
    // The built-in alert's notification shows the comments assigned to the user.
    Alerts.SavedSearches.ShowComments = [this] { commentSheets_->CommentsAssignedToMeTBtnClick(); };
    Alerts.SavedSearches.ShowResults = [&saved](int Index) {
        // Set before the search is run, so that the run already finds it. The search runs as a
        // toolbar click, unlike the one for ExecuteForAlert.
        saved.AlertResultsSearch = true;
        saved.ExecuteSavedSearchClick(TSavedSearchSender::Toolbar, Index);
    };
    // Connected again at every login: once is enough.
    QObject::disconnect(&saved, nullptr, &Alerts, nullptr);
    // The disconnect removes every connection from saved to Alerts, so any further one between the
    // two must be made after it.
    QObject::connect(&saved, &TSavedSearches::SavedSearchCreated, &Alerts, &TAlertsFrm::RefreshRows);
    QObject::connect(&saved, &TSavedSearches::SavedSearchRenamed, &Alerts, &TAlertsFrm::RefreshRows);
    QObject::connect(&saved, &TSavedSearches::SavedSearchDeleted, &Alerts, &TAlertsFrm::RemoveAlertRows);
    QObject::connect(&saved, &TSavedSearches::SavedSearchesReloaded, &Alerts, &TAlertsFrm::SavedSearchesReloaded);
}
