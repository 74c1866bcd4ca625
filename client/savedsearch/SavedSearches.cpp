/*
 * Shows, runs and maintains saved searches and resources from two lists of the same folder:
 * SavedSearchButtons for the toolbar and SavedResourceButtons for the tab. The toolbar index is an
 * entry's identity for the popup menu, the login mark, alerts and signals, so a deleted entry is
 * blanked, not removed, and tab entries are matched to it by name. ExecuteSavedSearchClick resets
 * the shared search state, then opens a resource, hands over to the custom search form or sends
 * the query. Renaming and deleting change the files first, then the record, and finally rebuild
 * the tab. A publication continues in PublishReply.
 */
#include "SavedSearches.h"

#include "ClientFolders.h"
#include "CSFFrm.h"
#include "FieldFilterFile.h"
#include "InputBoxes.h"
#include "MainContext.h"
#include "ProcessMessages.h"
#include "SavedSearchArchive.h"
#include "SearchOptions.h"
#include "SearchQuery.h"

#include "CommaText.h"
#include "Dialogs.h"
#include "DecodedImage.h"
#include "MitchellResample.h"
#include "SVTKWProfiles.h"
#include "SVTKWShellOpen.h"
#include "SVTKWTabOrder.h"
#include "SVTP.h"

#include <QAbstractButton>
#include <QEvent>
#include <QFile>
#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QPixmap>
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcSavedSearches)

TSavedSearches::TSavedSearches(TMainContext& Context, TSearchQuery& Query)
    : Context(Context)
    , Query(Query)
{
    // Both handlers hold a bare this, so the object has to live for as long as the context can
    // still deliver these replies.
    Context.RegisterReply(TKWMethod::MethodPublishSavedSearch, [this](const TMainReply& Reply) { return PublishReply(Reply); });
    Context.RegisterReply(TKWMethod::MethodGetSavedSearches, [this](const TMainReply& Reply) { return DownloadReply(Reply); });
    // The tab's buttons are there before any login.
    HookTab();
}

QString TSavedSearches::Folder()
{
    // Read from the profile at each call, so there is no copy to refresh when the profile changes.
    return CurrentProfile.SavedSearchDir;
}

void TSavedSearches::LoadSavedSearchButtons()
{
    // A tab without a toolbar keeps the list it has. With neither, the records are still built, so
    // entries can be run by index without buttons.
    QToolBar* toolbar = Context.SavedSearchToolbar();
    // With the toolbar hidden nothing is rebuilt: no saved search runs at login and no alert.
    if (!toolbar && Context.SavedSearchTab())
        return;
    // The actions captured indices into the old list, so they go together with the records. The
    // login index is reset for the same reason.
    ClearToolbarButtons();
    SavedSearchButtons.clear();
    LoginSavedSearchIndex = -1;
    const QString folder = Folder();
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return;
    // The leading :: picks the free function of the store, which the member of the same name would
    // otherwise hide.
    LoginSavedSearchName = ::LoginSavedSearchName(folder);
    for (const TSavedSearchFile& file : ListSavedSearchFolder(folder)) {
        TKWTBSS entry;
        // The index is the size before the append, so a refused file uses up no number: when the
        // second of three files is refused, the third gets index 1.
        const int index = int(SavedSearchButtons.size());
        if (!ReadEntry(file, true, index, entry))
            continue;
        // The kind is tested too, so a resource that shares the name cannot take the login mark.
        // If two search files share it, the later one in the list is marked.
        if (entry.Kind == SavedSearchKindSearch && entry.Name == LoginSavedSearchName)
            LoginSavedSearchIndex = index;
        SavedSearchButtons.append(entry);
    }
    if (toolbar)
        BuildToolbarButtons(toolbar);
    // Emitted last, when the records, their indices and the toolbar buttons agree again.
    Q_EMIT SavedSearchesReloaded();
}

// A malformed entry is told once a session (the tab is rebuilt on every show) and logged; a refused
// one makes no button on the toolbar or the tab, so both keep naming the same entries, and the
// others are still built.
bool TSavedSearches::ReadEntry(const TSavedSearchFile& File, bool WithAlert, int Index, TKWTBSS& Entry)
{
    // A problem and a refusal are separate answers: a bad alert schedule is told here, yet the
    // entry still gets its button.
    const TSavedSearchRead read = ReadSavedSearchEntry(Folder(), File, WithAlert, Index, Entry);
    if (!read.Problem.isEmpty())
        Tell(read.Problem);
    return !read.Refused;
}

void TSavedSearches::Tell(const QString& Problem)
{
    qCWarning(lcSavedSearches).noquote() << Problem;
    // The whole text is the key, so the same file failing for another reason is told again.
    if (!ToldProblems.contains(Problem)) {
        // Remembered before the box opens, so a rebuild that happens while it is up does not tell
        // the same problem twice.
        ToldProblems.insert(Problem);
        platform::Dialogs::tell(platform::DialogIcon::Critical, Problem, Context.Owner());
    }
}

// The entry's picture, Side pixels square; none without a ".bmp" file. One that cannot be read is
// told like a malformed entry.
QIcon TSavedSearches::Picture(const QString& Name, int Side)
{
    const QString path = Folder() + Name + QStringLiteral(".bmp");
    if (!QFileInfo::exists(path))
        return {};
    QString error;
    const QImage picture = ReadBoundedImage(path, error);
    if (picture.isNull()) {
        Tell(error);
        return {};
    }
    return QIcon(QPixmap::fromImage(ResampleMitchell(picture, QSize(Side, Side))));
}

void TSavedSearches::ClearToolbarButtons()
{
    // Deleting an action also takes its button off the toolbar. Actions that are already gone are
    // null in their QPointer, and deleting null does nothing.
    for (const QPointer<QAction>& action : std::as_const(ToolbarActions))
        delete action.data();
    ToolbarActions.clear();
}

void TSavedSearches::BuildToolbarButtons(QToolBar* TB)
{
    HookWindowParts();
    // The order matters: each action is appended to ToolbarActions and must land at the index of
    // its record.
    for (int index = 0; index < SavedSearchButtons.size(); ++index)
        AddToolbarButton(TB, index);
}

// The record's button after the toolbar's last one; ToolbarActions keeps the records' indices.
void TSavedSearches::AddToolbarButton(QToolBar* TB, int Index)
{
    TKWTBSS& entry = SavedSearchButtons[Index];
    QAction* action = TB->addAction(QString());
    action->setObjectName(QStringLiteral("SavedSearchTBtn%1").arg(Index));
    action->setToolTip(entry.Name);
    action->setIconText(entry.Name);
    action->setIcon(Picture(entry.Name, Context.CompactToolbar() ? 16 : 24));
    // The login saved search shows pressed.
    action->setCheckable(true);
    action->setChecked(Index == LoginSavedSearchIndex);
    connect(action, &QAction::triggered, this, [this, action, Index] {
        // A checkable action toggles itself on a click. This sets it back, so pressed goes on
        // meaning the login search and not the last one clicked.
        action->setChecked(Index == LoginSavedSearchIndex);
        ExecuteSavedSearchClick(TSavedSearchSender::Toolbar, Index);
    });
    // The widget may be missing or of another type; the entry then has no Button and no menu of
    // its own, but its action still works.
    entry.Button = qobject_cast<QAbstractButton*>(TB->widgetForAction(action));
    if (entry.Button) {
        entry.Button->setContextMenuPolicy(Qt::CustomContextMenu);
        const QPointer<QAbstractButton> button = entry.Button;
        connect(button, &QWidget::customContextMenuRequested, this, [this, Index, button](const QPoint& At) {
            // Set before the menu opens, because SSPUMPopup chooses its items by the entry this
            // index names.
            PopupSavedSearchIndex = Index;
            if (button)
                SSPUMPopup(button->mapToGlobal(At));
        });
    }
    // The position here must equal Index. A caller that adds to a shorter list has to fill the gap
    // with nulls first, as AppendEntry does.
    ToolbarActions.append(action);
}

void TSavedSearches::LoadSavedResourceButtons()
{
    // The records are read again even while the tab is hidden; only the widgets further down need
    // a visible tab.
    SavedResourceButtons.clear();
    const QString folder = Folder();
    for (const TSavedSearchFile& file : ListSavedSearchFolder(folder)) {
        TKWTBSS entry;
        // The tab's records are read without alert schedules, so the index passed here is not used
        // for anything that lasts.
        if (ReadEntry(file, false, 0, entry))
            SavedResourceButtons.append(entry);
    }
    QWidget* tab = Context.SavedSearchTab();
    if (!tab || !tab->isVisible())
        return;
    HookTab();
    auto* contents = new QWidget;
    contents->setObjectName(QStringLiteral("SavedSearchSBContents"));
    auto* layout = new QGridLayout(contents);
    layout->setContentsMargins(5, 5, 5, 5);
    for (int index = 0; index < SavedResourceButtons.size(); ++index) {
        TKWTBSS& entry = SavedResourceButtons[index];
        auto* button = new QToolButton(contents);
        button->setObjectName(QStringLiteral("SavedResourceBtn%1").arg(index));
        button->setFixedSize(31, 30);
        button->setToolTip(entry.Name);
        button->setIcon(Picture(entry.Name, 24));
        auto* label = new QLabel(entry.Name, contents);
        label->setObjectName(QStringLiteral("SavedResourceLbl%1").arg(index));
        label->setFont(QFont(QStringLiteral("Arial"), 7));
        // Button and label both open the menu, and each maps the click from its own coordinates to
        // the screen.
        for (QWidget* part : {static_cast<QWidget*>(button), static_cast<QWidget*>(label)}) {
            part->setContextMenuPolicy(Qt::CustomContextMenu);
            connect(part, &QWidget::customContextMenuRequested, this, [this, index, part](const QPoint& At) {
                SetPopupEntryFromTab(index);
                SSPUMPopup(part->mapToGlobal(At));
            });
        }
        connect(button, &QToolButton::clicked, this,
                [this, index] { ExecuteSavedSearchClick(TSavedSearchSender::Tab, index); });
        entry.Button = button;
        layout->addWidget(button, index, 0);
        layout->addWidget(label, index, 1);
    }
    // The empty row after the last entry takes up the spare height, which keeps the entries
    // together at the top.
    layout->setRowStretch(int(SavedResourceButtons.size()), 1);
    layout->setColumnStretch(1, 1);
    // setWidget takes ownership and deletes the former contents with their buttons and
    // connections. Without a scroll box nobody would own the new widget, so it is deleted at once.
    if (auto* area = qobject_cast<QScrollArea*>(SavedSearchSB.data()))
        area->setWidget(contents);
    else
        delete contents;
}

void TSavedSearches::SavedSearchTSShow()
{
    if (QWidget* tab = Context.SavedSearchTab()) {
        // There must be a last query to save. The callback itself may be unset, so it is tested
        // before it is called.
        if (auto* create = tab->findChild<QPushButton*>(QStringLiteral("SavedSearchBtn")))
            create->setEnabled(LastQueryParams && !LastQueryParams().isEmpty());
    }
    LoadSavedResourceButtons();
}

// The tab gets its scroll box of buttons, and the toolbar's empty part the popup, once.
void TSavedSearches::HookWindowParts()
{
    HookTab();
    QToolBar* toolbar = Context.SavedSearchToolbar();
    // The hooked toolbar is remembered because this runs again at each build; a second connection
    // would open the menu twice for one click. A different toolbar is hooked afresh.
    if (toolbar && HookedToolbar != toolbar) {
        HookedToolbar = toolbar;
        toolbar->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(toolbar, &QWidget::customContextMenuRequested, this,
                [this, toolbar](const QPoint& At) { PSContextPopup(toolbar, At); });
    }
}

void TSavedSearches::HookTab()
{
    QWidget* tab = Context.SavedSearchTab();
    // Called from the constructor and again from the builds. The remembered tab makes a repeat do
    // nothing, while a new tab gets its own scroll box and buttons.
    if (tab && HookedTab != tab) {
        HookedTab = tab;
        auto* area = new QScrollArea(tab);
        area->setObjectName(QStringLiteral("SavedSearchSB"));
        area->setWidgetResizable(true);
        SavedSearchSB = area;
        const auto button = [tab](const char* Name, const QString& Caption) {
            auto* made = new QPushButton(Caption, tab);
            made->setObjectName(QLatin1String(Name));
            return made;
        };
        QPushButton* options = button("SearchOptionsBtn3", QStringLiteral("Options"));
        QPushButton* clearResults = button("ClearResultsBtn3", QStringLiteral("Clear Results"));
        connect(options, &QPushButton::clicked, this, [this] { Context.ShowSearchOptionsForm(); });
        connect(clearResults, &QPushButton::clicked, this, [this] {
            // Tested at the click and not when connecting, because the first connection is made in
            // the constructor, before anyone can have set the callback.
            if (ClearResults)
                ClearResults();
        });
        auto* create = tab->findChild<QPushButton*>(QStringLiteral("SavedSearchBtn"));
        // The box fills the tab from below the create button down to the row of "Options" and
        // "Clear Results", which stands on the tab's status.
        if (auto* layout = qobject_cast<QVBoxLayout*>(tab->layout())) {
            layout->insertWidget(create ? layout->indexOf(create) + 1 : 0, area, 1);
            auto* buttons = new QHBoxLayout;
            buttons->addWidget(options);
            buttons->addWidget(clearResults);
            // The count already includes the box inserted above, so count() - 1 places the row
            // just before the layout's last item.
            layout->insertLayout(layout->count() - 1, buttons);
        }
        // QWidget has no signal for being shown, so the Show event is caught in eventFilter, which
        // then refreshes the tab.
        tab->installEventFilter(this);
        if (create) {
            connect(create, &QPushButton::clicked, this, &TSavedSearches::SavedSearchBtnClick);
            // Made after the window's other controls, these would come last to Tab.
            TKWFollowInTabOrder(create, {area, options, clearResults});
        }
    }
}

bool TSavedSearches::eventFilter(QObject* Watched, QEvent* Event)
{
    // The comparison with HookedTab leaves out a former tab that may still carry this filter.
    if (Watched == HookedTab && Event->type() == QEvent::Show)
        SavedSearchTSShow();
    // False passes the event on; true would keep it from the tab itself.
    return false;
}

// Over the toolbar's own buttons no menu; over its empty part the menu without an entry.
void TSavedSearches::PSContextPopup(QToolBar* TB, const QPoint& Position)
{
    if (QAction* action = TB->actionAt(Position); action && !ToolbarActions.contains(action))
        return;
    // With -1 PopupEntry finds nothing, so the menu offers only the commands that create
    // something.
    PopupSavedSearchIndex = -1;
    SSPUMPopup(TB->mapToGlobal(Position));
}

void TSavedSearches::SSPUMPopup(const QPoint& GlobalPosition)
{
    if (!SSPUM) {
        SSPUM = new QMenu(Context.Owner());
        SSPUM->setObjectName(QStringLiteral("SSPUM"));
    }
    // Filled anew at each opening, since the items depend on the entry, its picture file, the
    // login mark and whether there is a query to save.
    SSPUM->clear();
    const auto item = [this](const char* Name, const QString& Caption, void (TSavedSearches::*Handler)()) {
        QAction* action = SSPUM->addAction(Caption, this, Handler);
        action->setObjectName(QLatin1String(Name));
    };
    const auto create = [this](QMenu* Menu, const char* Name, const QString& Caption, std::uint8_t Kind) {
        QAction* action = Menu->addAction(Caption, this, [this, Kind] { SSPUMCreateSavedSearchClick(Kind); });
        action->setObjectName(QLatin1String(Name));
    };
    const bool merrowfen = QGuiApplication::applicationDisplayName() == QLatin1String("Merrowfen");
    // The toolbar's page scroller is disabled in a session without the search panels.
    const QToolBar* toolbar = Context.SavedSearchToolbar();
    // A window without a toolbar counts as allowed to create; only a toolbar that exists and is
    // disabled takes these commands away.
    const bool creates = !toolbar || toolbar->isEnabled();
    if (creates && LastQueryParams && !LastQueryParams().isEmpty())
        create(SSPUM, "SSPUMCreateSavedSearch",
               merrowfen ? QStringLiteral("&Create Report") : QStringLiteral("&Create Saved Search"),
               SavedSearchKindSearch);
    QMenu* resources = SSPUM->addMenu(QStringLiteral("Create Resource..."));
    resources->menuAction()->setObjectName(QStringLiteral("SSPUMCreateResource"));
    // Where creating is not allowed the submenu is hidden, not left out; its items are made either
    // way.
    resources->menuAction()->setVisible(creates);
    create(resources, "SSPUMCreateResourceFromURL", QStringLiteral("...from URL"), SavedSearchKindURL);
    create(resources, "SSPUMCreateResourceFromFile", QStringLiteral("...from File"), SavedSearchKindFile);
    create(resources, "SSPUMCreateResourceFromFolder", QStringLiteral("...from Folder"), SavedSearchKindFolder);
    if (const TKWTBSS* entry = PopupEntry()) {
        // The blank in front belongs to the label, so a command and its label join directly:
        // "&Delete" becomes "&Delete Saved Search 'Costs'".
        const QString label = u' ' + KindLabel(entry->Kind) + QStringLiteral(" '") + entry->Name + u'\'';
        SSPUM->addSeparator();
        item("SSPUMModifySavedSearchName", QStringLiteral("&Modify Name of") + label,
             &TSavedSearches::SSPUMModifySavedSearchNameClick);
        item("SSPUMModifySavedSearchImage", QStringLiteral("M&odify Image for") + label,
             &TSavedSearches::SSPUMModifySavedSearchImageClick);
        if (QFileInfo::exists(Folder() + entry->Name + QStringLiteral(".bmp")))
            item("SSPUMRemoveSavedSearchImage", QStringLiteral("&Remove Image for") + label,
                 &TSavedSearches::SSPUMRemoveSavedSearchImageClick);
        if (entry->Kind == SavedSearchKindSearch) {
            item("SSPUMModifySavedSearchFieldFilter", QStringLiteral("Mod&ify Settings for") + label,
                 &TSavedSearches::SSPUMModifySavedSearchFieldFilterClick);
            // One item serves both directions. Its handler makes the same comparison, so the
            // caption and what the click does agree.
            const bool login = PopupSavedSearchIndex == LoginSavedSearchIndex;
            item("SSPUMExecuteSavedSearchUponLogin",
                 (login ? QStringLiteral("Do not Execute") : QStringLiteral("Execute")) + label
                     + QStringLiteral(" upon Login"),
                 &TSavedSearches::SSPUMExecuteSavedSearchUponLoginClick);
            if (CurrentProfile.Role == 0)
                item("SSPUMPublishSavedSearch", QStringLiteral("&Publish") + label,
                     &TSavedSearches::SSPUMPublishSavedSearchClick);
        }
        item("SSPUMDeleteSavedSearch", QStringLiteral("&Delete") + label, &TSavedSearches::SSPUMDeleteSavedSearchClick);
    }
    // popup() returns at once and the handlers run later, so they look the entry up again by index
    // and do not use the pointer held here.
    SSPUM->popup(GlobalPosition);
}

int TSavedSearches::ToolbarIndexOf(const QString& Name) const
{
    for (int index = 0; index < SavedSearchButtons.size(); ++index) {
        // Deleted records have an empty name, so without the first test an empty Name would match
        // one of them. Case counts, and the first match wins.
        if (!Name.isEmpty() && SavedSearchButtons[index].Name == Name)
            return index;
    }
    return -1;
}

// False for an index out of range, a deleted entry and every resource, whether it opened or not;
// otherwise the answer of the custom search form or of SendQuery.
bool TSavedSearches::ExecuteSavedSearchClick(TSavedSearchSender Sender, int Index)
{
    QList<TKWTBSS>& records = Sender == TSavedSearchSender::Tab ? SavedResourceButtons : SavedSearchButtons;
    // A deleted entry keeps its place until the next build; it runs no more, as a search or an alert.
    if (Index < 0 || Index >= records.size() || records[Index].Name.isEmpty())
        return false;
    TKWTBSS& entry = records[Index];
    const bool alert = Sender == TSavedSearchSender::Alerts;
    TSearchState& state = Query.State;
    state.LayoutDynaFolderLevelIndex = 0;
    // The flags are cleared first so that nothing of the previous run carries over when the
    // entry's settings file is missing or lacks a line. An alert clears only its own pair and
    // leaves those of the user's search as they are.
    if (alert) {
        state.AlertMyDocsOnly = false;
        state.AlertMissingDocsOnly = false;
    } else {
        state.MyDocsOnly = false;
        state.ListOnly = false;
        state.SelectDynafolderContents = false;
        state.ModifySelectedRecords = false;
        state.MissingDocsOnly = false;
        state.BCScan = false;
        state.EmailReport = false;
        state.EmailReportRecipients.clear();
        state.EmailReportAddresses.clear();
    }
    // Neither settings nor a query apply to a resource, so it leaves here, after the flags above
    // have been reset.
    if (entry.Kind != SavedSearchKindSearch) {
        OpenResource(entry);
        return false;
    }
    // Has to run before both ways of sending: it fills the entry's dynamic dates as well as the
    // shared state, and the record is what the form or SendQuery then works from.
    ApplyFieldFilter(entry, alert);
    if (!entry.MDTQuery.isEmpty()) {
        // The custom search form looks the records up first and then sends the query itself; a
        // tab's entry goes there as the toolbar's entry of the same name.
        const int toolbarIndex = Sender == TSavedSearchSender::Tab ? ToolbarIndexOf(entry.Name) : Index;
        if (CSFFrm && toolbarIndex >= 0) {
            if (Sender == TSavedSearchSender::Tab)
                SavedSearchButtons[toolbarIndex] = entry;
            // The form gets its record by index at each call, or null when the index no longer
            // fits. The pointer leads into the list, so it must not be kept across a rebuild or an
            // append.
            CSFFrm->SavedSearchOf = [this](int Index) {
                return Index >= 0 && Index < SavedSearchButtons.size() ? &SavedSearchButtons[Index] : nullptr;
            };
            // Reads the mark and clears it in one step, so it holds for this run alone. SendQuery
            // does the same on the other path.
            CSFFrm->AlertResultsSearch = std::exchange(AlertResultsSearch, false);
            return CSFFrm->ExecuteSearch(toolbarIndex, alert);
        }
        // The run is not given up: the query goes out below without the lookup, and only the log
        // says so.
        qCWarning(lcSavedSearches) << "the lookup of" << entry.Name << "cannot run without its toolbar entry";
    }
    return SendQuery(entry, Index, alert);
}

void TSavedSearches::OpenResource(const TKWTBSS& Entry)
{
    if (Entry.Kind == SavedSearchKindURL) {
        // The callback is optional; without it the address is logged and nothing opens.
        if (OpenURL)
            OpenURL(Entry.URL);
        else
            qCWarning(lcSavedSearches) << "no browser tab takes" << Entry.URL;
        return;
    }
    // Resources of the server-side folder were chosen by someone else: ask before opening any.
    const bool shared = CurrentProfile.ServerSideSavedSearches;
    ShellOpenFile(Entry.Kind == SavedSearchKindFile ? Entry.FilePath : Entry.FolderPath, shared);
}

void TSavedSearches::ApplyFieldFilter(TKWTBSS& entry, bool Alert)
{
    TSearchState& state = Query.State;
    const std::optional<TFieldFilterFile> file = ReadFieldFilterFile(Folder(), entry.Name);
    // Emptied before the file is looked at, so an entry whose settings file has gone keeps no
    // dynamic dates from an earlier run.
    entry.DateRangeKinds.clear();
    entry.DateSlots.clear();
    entry.DateOffsets.clear();
    entry.DateDirections.clear();
    if (!file) {
        // The filter is shared by all searches, so the previous one's fields have to go when this
        // entry has no settings.
        state.SavedSearchFieldFilter.clear();
        return;
    }
    // HasLine tells a missing line from one that says no: without the line the value reset by
    // ExecuteSavedSearchClick stands. An alert writes to its own pair of flags.
    if (file->HasLine(0))
        (Alert ? state.AlertMyDocsOnly : state.MyDocsOnly) = file->MyDocs;
    if (file->HasLine(5))
        (Alert ? state.AlertMissingDocsOnly : state.MissingDocsOnly) = file->MissingDocs;
    // An alert leaves all of this alone, because it belongs to the search the user sees; choosing
    // a layout here would change the window under their hands.
    if (!Alert) {
        state.ListOnly = file->ListOnly;
        state.SelectDynafolderContents = file->SelectDynafolderContents;
        state.ModifySelectedRecords = file->ModifySelectedRecords;
        state.EmailReport = file->EmailReport;
        // A layout of "-1" keeps the one in use, as does a file without that line.
        if (file->HasLine(2) && file->Layout != QLatin1String("-1") && ChooseLayout)
            ChooseLayout(file->Layout);
        QStringList recipients;
        for (const auto& recipient : file->Recipients)
            recipients.append(recipient.first);
        state.EmailReportRecipients = recipients.join(u',');
    }
    entry.DateRangeKinds = file->DateComparisons;
    entry.DateSlots = file->DatePositions;
    entry.DateOffsets = file->DateDays;
    entry.DateDirections = file->DateModes;
    QStringList fields = file->FieldIDs;
    fields.sort();
    state.SavedSearchFieldFilter = fields;
}

bool TSavedSearches::SendQuery(TKWTBSS& Entry, int Index, bool Alert)
{
    TSearchState& state = Query.State;
    // An alert goes out on a component of its own, apart from the user's search. Both the callback
    // and the component it returns may be null; the run then ends before a request is built.
    TSVTP* target = Alert ? (AlertTP ? AlertTP() : nullptr) : &Context.SearchTP();
    if (!target) {
        qCWarning(lcSavedSearches) << "an alert run has no request component to go out on";
        return false;
    }
    QString error;
    // Worked out at each run, so "7 days before today" follows the calendar instead of staying at
    // the day of saving.
    std::optional<QStringList> stored = SavedSearchParams(Entry, Today(), error);
    if (!stored) {
        platform::Dialogs::tellTopMost(platform::DialogIcon::Warning, error, Context.Owner());
        return false;
    }
    QStringList params = *stored;
    const TKWSearchOptions options = Context.SearchOptions();
    // The comparison is <= because the slot itself has to exist before it is assigned, however
    // short the stored query is.
    while (params.size() <= QuerySlot::ExpandedContainer)
        params.append(QString());
    params[QuerySlot::ExpandedContainer] = QStringLiteral("0");
    // Copied before the container filter and the grouping step, so the remembered query is the
    // stored search without what this run adds. An alert does not replace the user's last query.
    if (!Alert)
        state.LastQueryParams = std::make_shared<QStringList>(params);
    while (params.size() < kQuerySlots)
        params.append(QString());
    // Comes from the options of the moment and replaces whatever the stored query holds in this
    // slot.
    params[QuerySlot::ContainerFilter] = ContainerFilterCode(options);
    QStringList headers;
    if (std::exchange(AlertResultsSearch, false))
        headers << QStringLiteral("AlertResultsSearch:  1");
    if (Alert) {
        CopyConnection(Context.TP(), *target);
        ReportOn(*target, target->UI.Parent.StatusLabel, target->UI.Parent.PB,
                 QStringLiteral("Executing Alert '") + Entry.Name + QStringLiteral("' - Waiting on Reply..."));
        // The toolbar index, the same number that ReadSavedSearchEntry and AppendEntry put in the
        // entry's Alert.Index.
        target->ID = Index;
        headers << QStringLiteral("Alert: 1") << QStringLiteral("ACResultsChanged: ") + WriteCommaText(Entry.Alert.ResultIDs)
                << QStringLiteral("MyDocs: ") + FlagText(state.AlertMyDocsOnly)
                << QStringLiteral("MissingDocs: ") + FlagText(state.AlertMissingDocsOnly);
    } else {
        Query.PrepareSearchTP(QStringLiteral("Executing Query - Waiting on Reply..."));
        // Grouping is asked for only in Dynafolder mode and not for a list-only search. A refusal
        // returns here, before the folder query and the subfolder path of the shown results are
        // replaced.
        if (!Query.PutDynaFolderGrouping(params, options.Mode == TKWSearchMode::Dynafolder && !state.ListOnly, options,
                                         true))
            return false;
        // Taken after the grouping step, unlike LastQueryParams, which was copied before it.
        state.DynaFolderQueryParams = std::make_shared<QStringList>(params);
        Query.ClearDynaSubfolderPath();
        state.CommentSheetQueryID.clear();
        Context.Handoff() = {};
        headers << QStringLiteral("MyDocs: ") + FlagText(state.MyDocsOnly)
                << QStringLiteral("MissingDocs: ") + FlagText(state.MissingDocsOnly)
                << QStringLiteral("EMailReportRecips: ") + state.EmailReportRecipients;
    }
    // An alert asks for the plain record list whatever mode the window is in, and so does a
    // list-only search; the others follow the search options.
    target->Server.Method = Alert || state.ListOnly ? TKWMethod::MethodGetRecordsList : SearchMethod(options);
    target->Server.MethodText = QStringLiteral("Search");
    target->Server.RequestHeaders = headers;
    target->PostParams = params;
    // Method, headers and parameters have to be complete by now, since this call uses what the
    // component holds. The true below says that the request was handed over, not that it
    // succeeded.
    target->GetData();
    return true;
}

// --- Maintenance ---------------------------------------------------------------------------------

namespace {

// Files that belong to a search by name, beside its query and picture. Renaming and deleting both
// walk this list, so a new kind of companion has to be added here or it stays behind under the old
// name.
const char* const kCompanionExtensions[] = {".mdtss", ".nomdtss", ".svssa", ".ssff",  ".ssff2", ".ssff3",
                                            ".ssff4", ".ssff5",   ".ssff6", ".ssff7"};

bool exists(const QString& Path)
{
    return QFileInfo::exists(Path);
}

}  // namespace

QString TSavedSearches::KindLabel(std::uint8_t Kind)
{
    switch (Kind) {
    case SavedSearchKindURL:
        return QStringLiteral("URL Resource");
    case SavedSearchKindFile:
        return QStringLiteral("File Resource");
    case SavedSearchKindFolder:
        return QStringLiteral("Folder Resource");
    // Covers a search and any unknown number; the word for a search depends on the application's
    // display name.
    default:
        return QGuiApplication::applicationDisplayName() == QLatin1String("Merrowfen") ? QStringLiteral("Report")
                                                                                         : QStringLiteral("Saved Search");
    }
}

QString TSavedSearches::KindExtension(std::uint8_t Kind)
{
    switch (Kind) {
    case SavedSearchKindURL:
        return QStringLiteral(".svsrurl");
    case SavedSearchKindFile:
        return QStringLiteral(".svsrfi");
    case SavedSearchKindFolder:
        return QStringLiteral(".svsrfo");
    // A search gets the older extension. Callers append "2" to test for the newer file, and write
    // ".svss2" out where they create one: a query saved under ".svss" would be read in the older
    // layout.
    default:
        return QStringLiteral(".svss");
    }
}

void TSavedSearches::SetPopupEntryFromTab(int TabIndex)
{
    // The menu commands work on the toolbar's list, whose indices need not match the tab's rows,
    // so the row is translated by name. Without a match the menu opens with no commands for an
    // entry.
    PopupSavedSearchIndex =
        TabIndex >= 0 && TabIndex < SavedResourceButtons.size() ? ToolbarIndexOf(SavedResourceButtons[TabIndex].Name) : -1;
}

TKWTBSS* TSavedSearches::PopupEntry()
{
    // Checked at each use, since the list may have been rebuilt between the opening of the menu
    // and the click. The pointer holds only until the list grows or is rebuilt.
    if (PopupSavedSearchIndex < 0 || PopupSavedSearchIndex >= SavedSearchButtons.size())
        return nullptr;
    TKWTBSS& entry = SavedSearchButtons[PopupSavedSearchIndex];
    return entry.Name.isEmpty() ? nullptr : &entry;
}

// Nothing comes back both when the user cancels and when the name is refused; in the second case
// the warning has already been shown, so callers just return.
std::optional<QString> TSavedSearches::AskNewName(std::uint8_t Kind, bool TopMost, bool OnlySvss2)
{
    const QString label = KindLabel(Kind);
    const std::optional<QString> typed =
        AskForText(QStringLiteral("Please enter a name for the %1:").arg(label), Context.Owner());
    if (!typed)
        return std::nullopt;
    const QString name = *typed;
    const auto warn = [&](const QString& Text) {
        if (TopMost)
            platform::Dialogs::tellTopMost(platform::DialogIcon::Warning, Text, Context.Owner());
        else
            platform::Dialogs::tell(platform::DialogIcon::Warning, Text, Context.Owner());
    };
    if (!IsValidSavedSearchName(name)) {
        warn(InvalidSavedSearchNameText(label, name));
        return std::nullopt;
    }
    const QString path = Folder() + name + KindExtension(Kind);
    // For a search named Costs the usual test looks for Costs.svss and Costs.svss2. OnlySvss2
    // looks for the second alone, so a name held by an older file is accepted.
    const bool taken = OnlySvss2 ? exists(path + u'2') : exists(path) || exists(path + u'2');
    if (taken) {
        warn(SavedSearchExistsText(label, name));
        return std::nullopt;
    }
    return name;
}

QString TSavedSearches::AskPicture(const QString& Prompt, bool Loop)
{
    for (;;) {
        const QString chosen = ChooseSavedSearchPicture(Prompt, Context.Owner());
        if (chosen.isEmpty())
            return {};
        // With Loop an empty file is refused and the question comes back until a usable file is
        // chosen or the dialog is cancelled. Without it the first choice is returned, empty or
        // not.
        if (QFileInfo(chosen).size() > 0 || !Loop)
            return chosen;
        platform::Dialogs::tellTopMost(
            platform::DialogIcon::Warning,
            QStringLiteral("The file '%1' is zero-byte.  Please select a valid file.").arg(chosen),
            Context.Owner());
    }
}

// The entry's file must have been written before, because the record is filled by reading it back.
// The returned index names the new record in SavedSearchButtons.
int TSavedSearches::AppendEntry(const QString& Name, std::uint8_t Kind)
{
    TKWTBSS entry;
    const TSavedSearchFile file{Name + (Kind == SavedSearchKindSearch ? QStringLiteral(".svss2") : KindExtension(Kind)),
                                Name, Kind};
    const int index = int(SavedSearchButtons.size());
    ReadEntry(file, false, index, entry);
    // Reading may have picked up a lookup file already lying under this name. A new entry starts
    // without one and with a default alert.
    entry.MDTQuery.clear();
    entry.Alert = TKWAlert();
    entry.Alert.Index = index;
    SavedSearchButtons.append(entry);
    // Records made without a toolbar may have left fewer actions than records. With five records
    // and three actions the new index is 5, so two nulls are added and the new action lands at 5.
    while (ToolbarActions.size() < index)
        ToolbarActions.append(nullptr);
    if (QToolBar* toolbar = Context.SavedSearchToolbar()) {
        HookWindowParts();
        AddToolbarButton(toolbar, index);
    } else {
        // A null keeps the place, so the actions of later entries still stand at their records'
        // indices.
        ToolbarActions.append(nullptr);
    }
    Q_EMIT SavedSearchCreated(index);
    return index;
}

void TSavedSearches::SSPUMCreateSavedSearchClick(std::uint8_t Kind)
{
    const std::optional<QString> name = AskNewName(Kind, true, false);
    if (!name)
        return;
    const QString label = KindLabel(Kind);
    QString value;
    if (Kind == SavedSearchKindURL) {
        const std::optional<QString> address =
            AskForText(QStringLiteral("Please enter an address for the %1:").arg(label), Context.Owner());
        if (!address)
            return;
        value = *address;
        // An address typed without either scheme gets one in front, so the stored value can be
        // opened as it is.
        if (!value.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)
            && !value.startsWith(QLatin1String("https://"), Qt::CaseInsensitive))
            value.prepend(QStringLiteral("http://"));
    } else if (Kind != SavedSearchKindSearch) {
        platform::FileDialogRequest choose;
        choose.kind = Kind == SavedSearchKindFile ? platform::FileDialogKind::OpenFile : platform::FileDialogKind::Folder;
        choose.title = (Kind == SavedSearchKindFile ? QStringLiteral("Please select a file for the %1...")
                                                   : QStringLiteral("Please select a folder for the %1..."))
                           .arg(label);
        choose.parent = Context.Owner();
        const QStringList chosen = platform::Dialogs::fileDialog(choose);
        if (chosen.isEmpty())
            return;
        value = chosen.front();
    } else {
        value = WriteCommaText(LastQueryParams ? LastQueryParams() : QStringList());
    }
    const QString extension = Kind == SavedSearchKindSearch ? QStringLiteral(".svss2") : KindExtension(Kind);
    // Written before the picture is asked for: a failure here ends the command without a button,
    // while a cancelled picture still leaves a complete entry.
    if (const QString failure = WriteSavedSearchText(Folder() + *name + extension, value); !failure.isEmpty()) {
        platform::Dialogs::warnTopMost(failure);
        return;
    }
    if (const QString picture = AskPicture(QStringLiteral("Please select a Bitmap Image for the %1..").arg(label), true);
        !picture.isEmpty()) {
        CopySavedSearchPicture(picture, Folder() + *name + QStringLiteral(".bmp"));
    }
    const int index = AppendEntry(*name, Kind);
    // Only a search has settings; a resource is finished once its button is there.
    if (Kind != SavedSearchKindSearch)
        return;
    DeleteOlderFieldFilterFiles(Folder(), *name);
    if (OpenSettings)
        OpenSettings(index, *name, false);
}

void TSavedSearches::SavedSearchBtnClick()
{
    const std::optional<QString> name = AskNewName(SavedSearchKindSearch, false, true);
    if (!name)
        return;
    // Today's date is stored as the marker, so a later run searches for its own day. The menu's
    // create command stores the dates as they stand.
    const QStringList query = MarkTodayInQuery(LastQueryParams ? LastQueryParams() : QStringList(), DateToStr(Today()));
    if (const QString failure = WriteSavedSearchText(Folder() + *name + QStringLiteral(".svss2"), WriteCommaText(query));
        !failure.isEmpty()) {
        platform::Dialogs::warnTopMost(failure);
        return;
    }
    if (const QString picture =
            AskPicture(QStringLiteral("Please select a Bitmap Image for the %1...").arg(KindLabel(0)), false);
        !picture.isEmpty()) {
        CopySavedSearchPicture(picture, Folder() + *name + QStringLiteral(".bmp"));
    }
    const int index = AppendEntry(*name, SavedSearchKindSearch);
    if (OpenSettings)
        OpenSettings(index, *name, true);
    // AppendEntry adds to the toolbar's list only, so the tab's own list is read again to show the
    // new entry.
    LoadSavedResourceButtons();
}

void TSavedSearches::SSPUMModifySavedSearchNameClick()
{
    TKWTBSS* entry = PopupEntry();
    if (!entry)
        return;
    const QString label = KindLabel(entry->Kind);
    const std::optional<QString> typed =
        AskForText(QStringLiteral("Please enter a new name for the %1:").arg(label), Context.Owner(), entry->Name);
    // A change of case alone counts as no change: where the file system ignores case, the entry's
    // own file would look like one that already has the name.
    if (!typed || typed->compare(entry->Name, Qt::CaseInsensitive) == 0)
        return;
    const QString name = *typed;
    if (!IsValidSavedSearchName(name)) {
        platform::Dialogs::tell(platform::DialogIcon::Warning, InvalidSavedSearchNameText(label, name), Context.Owner());
        return;
    }
    const QString folder = Folder();
    const QString target = folder + name + KindExtension(entry->Kind);
    if (exists(target) || exists(target + u'2')) {
        platform::Dialogs::tell(platform::DialogIcon::Warning, SavedSearchExistsText(label, name), Context.Owner());
        return;
    }
    // Each file is moved on its own: one that does not exist is passed over, and one that cannot
    // be renamed is logged while the rest go on.
    const auto move = [&](const QString& Extension) {
        const QString from = folder + entry->Name + Extension;
        if (exists(from) && !QFile::rename(from, folder + name + Extension))
            qCWarning(lcSavedSearches) << "cannot rename" << from;
    };
    move(QStringLiteral(".bmp"));
    if (entry->Kind == SavedSearchKindSearch) {
        move(exists(folder + entry->Name + QStringLiteral(".svss")) ? QStringLiteral(".svss") : QStringLiteral(".svss2"));
        for (const char* extension : kCompanionExtensions)
            move(QLatin1String(extension));
    } else {
        move(KindExtension(entry->Kind));
    }
    // The login search is remembered on disk by its name, so the new name has to be written there
    // as well or the next build would find no entry to mark.
    if (PopupSavedSearchIndex == LoginSavedSearchIndex && LoginSavedSearchIndex >= 0) {
        LoginSavedSearchName = name;
        WriteSavedSearchText(folder + QStringLiteral("Defaultsvss"), name + QStringLiteral("\r\n"));
    }
    // Not earlier: the moves above build the old paths from entry->Name.
    entry->Name = name;
    if (PopupSavedSearchIndex < ToolbarActions.size() && ToolbarActions[PopupSavedSearchIndex]) {
        ToolbarActions[PopupSavedSearchIndex]->setToolTip(name);
        ToolbarActions[PopupSavedSearchIndex]->setIconText(name);
    }
    Q_EMIT SavedSearchRenamed(PopupSavedSearchIndex, name);
    LoadSavedResourceButtons();
}

void TSavedSearches::SSPUMModifySavedSearchImageClick()
{
    TKWTBSS* entry = PopupEntry();
    if (!entry)
        return;
    const QString picture = AskPicture(
        QStringLiteral("Please select a new Bitmap Image for the %1 '%2'...").arg(KindLabel(entry->Kind), entry->Name),
        true);
    if (picture.isEmpty())
        return;
    const QString target = Folder() + entry->Name + QStringLiteral(".bmp");
    CopySavedSearchPicture(picture, target);
    // Read back from the entry's own file and not from the chosen one, so after a failed copy the
    // button shows the picture that is really there.
    ShowPicture(PopupSavedSearchIndex, Picture(entry->Name, Context.CompactToolbar() ? 16 : 24));
    LoadSavedResourceButtons();
}

void TSavedSearches::SSPUMRemoveSavedSearchImageClick()
{
    TKWTBSS* entry = PopupEntry();
    if (!entry
        || !platform::Dialogs::askYesNo(
            QStringLiteral("Remove the Image for %1 '%2'?").arg(KindLabel(entry->Kind), entry->Name), Context.Owner()))
        return;
    QFile::remove(Folder() + entry->Name + QStringLiteral(".bmp"));
    // An empty icon only takes the picture away; the button, its tool tip and its place stay.
    ShowPicture(PopupSavedSearchIndex, QIcon());
    LoadSavedResourceButtons();
}

void TSavedSearches::SSPUMModifySavedSearchFieldFilterClick()
{
    if (TKWTBSS* entry = PopupEntry(); entry && OpenSettings)
        OpenSettings(PopupSavedSearchIndex, entry->Name, false);
}

void TSavedSearches::SSPUMExecuteSavedSearchUponLoginClick()
{
    TKWTBSS* entry = PopupEntry();
    if (!entry)
        return;
    const QString folder = Folder();
    // The same command switches the login search off when the entry already is the one, and
    // otherwise moves the mark to it.
    if (PopupSavedSearchIndex == LoginSavedSearchIndex) {
        if (!platform::Dialogs::askYesNo(
                QStringLiteral("Disable Execution of Saved Search '%1' upon Login?").arg(entry->Name), Context.Owner()))
            return;
        QFile::remove(folder + QStringLiteral("Defaultsvss"));
        LoginSavedSearchName.clear();
        LoginSavedSearchIndex = -1;
        ShowLoginMark();
        return;
    }
    if (!platform::Dialogs::askYesNo(QStringLiteral("Executed Saved Search '%1' upon Login?").arg(entry->Name),
                                     Context.Owner()))
        return;
    // The file holds a single name, so marking this search takes the mark from any other;
    // ShowLoginMark then releases the former button.
    WriteSavedSearchText(folder + QStringLiteral("Defaultsvss"), entry->Name + QStringLiteral("\r\n"));
    LoginSavedSearchName = entry->Name;
    LoginSavedSearchIndex = PopupSavedSearchIndex;
    ShowLoginMark();
}

// Of the toolbar's buttons only the login saved search's shows pressed.
void TSavedSearches::ShowLoginMark()
{
    for (int index = 0; index < ToolbarActions.size(); ++index) {
        // Null places belong to deleted entries or to records made without a toolbar. With a login
        // index of -1 no button is left pressed.
        if (ToolbarActions[index])
            ToolbarActions[index]->setChecked(index == LoginSavedSearchIndex);
    }
}

void TSavedSearches::ShowPicture(int Index, const QIcon& Picture)
{
    // The action list can be shorter than the records when there was no toolbar to build on, so
    // the index is checked against it and not against the records.
    if (Index >= 0 && Index < ToolbarActions.size() && ToolbarActions[Index])
        ToolbarActions[Index]->setIcon(Picture);
}

void TSavedSearches::SSPUMDeleteSavedSearchClick()
{
    TKWTBSS* entry = PopupEntry();
    if (!entry
        || !platform::Dialogs::askYesNo(QStringLiteral("Delete the %1 '%2'?").arg(KindLabel(entry->Kind), entry->Name),
                                        Context.Owner()))
        return;
    const QString folder = Folder();
    for (const char* extension : {".svss", ".svss2", ".bmp", ".svsrurl", ".svsrfi", ".svsrfo"})
        QFile::remove(folder + entry->Name + QLatin1String(extension));
    // Most searches have only some of these. Removing a file that does not exist merely returns
    // false, so no test is needed.
    for (const char* extension : kCompanionExtensions)
        QFile::remove(folder + entry->Name + QLatin1String(extension));
    // Otherwise the login index would go on pointing at the blanked record, and the file at a name
    // without a search.
    if (PopupSavedSearchIndex == LoginSavedSearchIndex) {
        QFile::remove(folder + QStringLiteral("Defaultsvss"));
        LoginSavedSearchName.clear();
        LoginSavedSearchIndex = -1;
    }
    // The record keeps its place so that the other indices keep naming their entries.
    if (PopupSavedSearchIndex < ToolbarActions.size())
        delete ToolbarActions[PopupSavedSearchIndex].data();
    *entry = TKWTBSS();
    // The record is blank by now, so only its index goes out. The deleted action's QPointer turns
    // null by itself and keeps its place in the list.
    Q_EMIT SavedSearchDeleted(PopupSavedSearchIndex);
    LoadSavedResourceButtons();
}

// --- Sharing -------------------------------------------------------------------------------------

void TSavedSearches::SSPUMPublishSavedSearchClick()
{
    TKWTBSS* entry = PopupEntry();
    if (!entry || entry->Kind != SavedSearchKindSearch)
        return;
    // The upload goes out on TP with its own transfer window: a download loop there ends first.
    Context.EndDownloadLoopForOtherCommand();
    TSVTP& tp = Context.TP();
    // These headers stay on the component after the first upload. PublishReply adds the ID to them
    // when an existing search is overwritten, so UploadArchive must not set them again.
    tp.Server.RequestHeaders = {QStringLiteral("Name: ") + entry->Name,
                                QStringLiteral("Exec_Login: ") + FlagText(PopupSavedSearchIndex == LoginSavedSearchIndex)};
    // The archive has to be complete before UploadArchive posts it; a failure ends the command
    // with nothing sent.
    if (const QString failure = WriteSavedSearchArchive(Folder(), entry->Name); !failure.isEmpty()) {
        platform::Dialogs::warnTopMost(failure);
        return;
    }
    tp.UI.Display = true;
    tp.UI.Hourglass = false;
    tp.UI.Caption = QGuiApplication::applicationDisplayName() + QStringLiteral(" Saved Search Upload");
    tp.UI.Parent.ActiveMsg = QStringLiteral("Publishing Saved Search '") + entry->Name + QStringLiteral("' - Waiting on Reply...");
    tp.UI.Parent.IdleMsg = QStringLiteral("Idle...");
    UploadArchive(entry->Name);
}

// Serves the first upload and, after a confirmed overwrite, the second. The request headers are
// left to the caller, since they differ between the two.
void TSavedSearches::UploadArchive(const QString& Name)
{
    TSVTP& tp = Context.TP();
    tp.Server.Method = TKWMethod::MethodPublishSavedSearch;
    tp.Server.MethodText = QStringLiteral("Publish Saved Search");
    // The component is shared with other requests, whose parameters would otherwise still be on
    // it.
    tp.PostParams.clear();
    // The archive is the user's to keep until the server has answered.
    tp.DeleteAfterUpload = false;
    tp.SendToRecycleBin = false;
    tp.PostFile(Folder() + Name + QStringLiteral(".zip"));
}

TMainReplyEnd TSavedSearches::PublishReply(const TMainReply& Reply)
{
    bool ok = false;
    // The first item is a number and the second the name. Zero or more means published; a negative
    // number means the name is taken and carries the existing search's ID: -42 goes back as "ID:
    // 42".
    const qint64 number = Reply.Items.value(0).trimmed().toLongLong(&ok);
    const QString name = Reply.Items.value(1);
    // The name comes from the server and becomes part of a file path below, so it must meet the
    // rules for a typed name and must not be blank.
    if (!ok || !IsValidSavedSearchName(name) || name.trimmed().isEmpty()) {
        qCWarning(lcSavedSearches) << "the server's answer to a publication is not understood:" << Reply.Text;
        platform::Dialogs::warnTopMost(QStringLiteral("The server's answer to the publication could not be read."));
        return TMainReplyEnd::SharedEnd;
    }
    const QString zip = Folder() + name + QStringLiteral(".zip");
    if (number >= 0) {
        platform::Dialogs::tellTopMost(platform::DialogIcon::Information,
                                       QStringLiteral("Saved Search '%1' successfully published").arg(name),
                                       Context.Owner());
        QFile::remove(zip);
        return TMainReplyEnd::SharedEnd;
    }
    if (!platform::Dialogs::askYesNo(
            QStringLiteral("A Saved Search with the name '%1' already exists.  Overwrite/update the existing Saved Search?")
                .arg(name),
            Context.Owner())) {
        // Declining ends the publication, so the archive is removed just as after a success.
        QFile::remove(zip);
        return TMainReplyEnd::SharedEnd;
    }
    // Appended to the headers of the first upload, which still hold the name and the login flag.
    Context.TP().Server.RequestHeaders.append(QStringLiteral("ID: ") + QString::number(-number));
    UploadArchive(name);
    // The one path that does not ask for the shared end, because a second upload has just been
    // started on the same component.
    return TMainReplyEnd::EndNow;
}

TMainReplyEnd TSavedSearches::DownloadReply(const TMainReply& Reply)
{
    const QString zip = Folder() + QStringLiteral("Saved Searches.zip");
    // Any value other than "0" leads to the extraction. With a count of zero there is nothing to
    // take out, and the archive is simply removed.
    if (ResponseHeaderValue(Reply.Headers, u"Count").trimmed() != QLatin1String("0")) {
        // One box for the whole download, however many entries it left out.
        if (const QString leftOut = LeftOutEntriesText(ExtractSavedSearchDownload(zip, Folder())); !leftOut.isEmpty())
            platform::Dialogs::warnTopMost(leftOut);
    } else {
        QFile::remove(zip);
    }
    // Cleared on both paths, also when some entries were left out, so one bad entry does not keep
    // the download pending.
    CurrentProfile.SavedSearchDownloadPending = false;
    return TMainReplyEnd::SharedEnd;
}
