/*
 * Turns a chosen field or an expanded folder row into a request on the shared search component and
 * keeps track of the folder path that the tree shows. Menu clicks and layout levels end in
 * RunDynaSubfolderQuery, which extends the path by the current row; expansions that load records
 * go through RequestSubfolderContents or ExpandHandoffFolder. A new path waits in pending_ until
 * ReplyShown copies it into the search state, which the next request builds on. Drilling needs the
 * query parameters an earlier search left in that state. The field list for the menu comes from a
 * cache file or, without one, from the server.
 */
#include "DynaSubfolders.h"

#include "CommandRoutes.h"
#include "MainContext.h"
#include "MainSearch.h"
#include "PreferencesFrm.h"
#include "ProcessMessages.h"
#include "SearchOptions.h"

#include "AnsiCodePage.h"
#include "CommaText.h"
#include "SVTP.h"
#include "SVUDFs.h"
#include "TreeGridView.h"
#include "WholeFile.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QEvent>
#include <QMenu>
#include <QTabBar>
#include <QTabWidget>

#include <algorithm>

Q_LOGGING_CATEGORY(lcDynaSubfolders, "stavlin.client.dynasubfolders")

namespace {

const QChar kFolderMarker(0x01);
const QString kViewBy = QStringLiteral("View by ");
const QString kSubfolderQuery = QStringLiteral("Executing DynaSubfolder Query - Waiting on Reply...");

// For "12", the marker and "Claims" this gives "12". A text without the marker gives an empty
// string here, where DisplayPartOfFolder gives the whole text.
QString TextBeforeMarker(const QString& Text)
{
    const qsizetype marker = Text.indexOf(kFolderMarker);
    return marker < 0 ? QString() : Text.left(marker);
}

// One line a field, each the field's row as the server sent it.
QList<TDynaSubfolderField> ReadCachedFields(const QString& FileName)
{
    QFile file(FileName);
    QList<TDynaSubfolderField> fields;
    // An unreadable cache gives an empty list. PUMDynaSubfoldersByClick skips its work only when
    // fields are present, so the next opening of the menu tries again.
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcDynaSubfolders) << "Cannot read" << FileName << ":" << file.errorString();
        return fields;
    }
    // WriteCachedFields ends each line with CR LF, so the last part of the split is empty and must
    // not become a field.
    for (const QString& line : platform::FromAnsi(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
        const QStringList row = ReadCommaText(line);
        // The code comes first in a row and the name second: "5,Author" becomes name Author, code
        // 5. value() gives an empty string for a missing part, so a short row does no harm to the
        // reading.
        fields.append({row.value(1), row.value(0)});
    }
    return fields;
}

// Stores the rows unparsed, so that ReadCachedFields can take them apart just as PUMUDFsComplete
// does. A failed write is only logged; the fields already in memory stay usable for the session.
void WriteCachedFields(const QStringList& Rows, const QString& FileName)
{
    QDir().mkpath(QFileInfo(FileName).path());
    QByteArray bytes;
    for (const QString& row : Rows)
        bytes += platform::ToAnsi(row) + "\r\n";
    if (const std::optional<platform::WholeFileFailure> failure = platform::writeWholeFile(FileName, bytes))
        qCWarning(lcDynaSubfolders) << "Cannot write" << FileName << ":" << failure->reason;
}

// Lengthens the list in place and returns the same list, so writes through the result change the
// stored query. The padding must come before a slot is set by index, because indexing past the end
// of a QStringList is not allowed.
QStringList& PaddedQuery(QStringList& Params)
{
    while (Params.size() < kQuerySlots)
        Params.append(QString());
    return Params;
}

// Places the path panel whenever the page control or its tab bar changes size or layout.
class TBesideBrowserTab : public QObject {
public:
    // The panel is the parent of this filter, so the filter dies with it and panel_ cannot outlive
    // its widget. The first Place() sets the position without waiting for an event.
    TBesideBrowserTab(QWidget* Panel, QTabWidget* MainPC, QWidget* BrowserPage)
        : QObject(Panel), panel_(Panel), mainPC_(MainPC), browserPage_(BrowserPage)
    {
        MainPC->installEventFilter(this);
        MainPC->tabBar()->installEventFilter(this);
        Place();
    }

protected:
    bool eventFilter(QObject*, QEvent* Event) override
    {
        const QEvent::Type type = Event->type();
        if (type == QEvent::Resize || type == QEvent::Move || type == QEvent::LayoutRequest || type == QEvent::Show)
            Place();
        // False lets the watched widget handle the event as usual; the filter merely listens.
        return false;
    }

private:
    void Place()
    {
        constexpr int kRightOfHeader = 10;
        constexpr int kBelowTop = 3;
        const QTabBar* tabs = mainPC_->tabBar();
        const QRect header = tabs->tabRect(mainPC_->indexOf(browserPage_));
        // QRect's right edge is the last pixel inside, hence the 1: a header from 0 to 79 in a tab
        // bar at the control's left edge puts the panel at 79 + 1 + 10 = 90. The result is in the
        // page control's coordinates, so the panel must be a child of that control.
        const int left = tabs->mapTo(mainPC_, header.topRight()).x() + 1 + kRightOfHeader;
        const int height = std::max(tabs->height() - kBelowTop, panel_->sizeHint().height());
        // The panel takes the rest of the width; when the headers reach past the control's edge
        // the width is 0 and not negative.
        panel_->setGeometry(left, kBelowTop, std::max(0, mainPC_->width() - left), height);
        panel_->raise();
    }

    QWidget* panel_;
    QTabWidget* mainPC_;
    QWidget* browserPage_;
};

}  // namespace

void KeepBesideBrowserTab(QWidget* Panel, QTabWidget* MainPC, QWidget* BrowserPage)
{
    // No pointer is kept because the panel owns the object.
    new TBesideBrowserTab(Panel, MainPC, BrowserPage);
}

QString DisplayPartOfFolder(const QString& Text)
{
    const qsizetype marker = Text.indexOf(kFolderMarker);
    return marker < 0 ? Text : Text.mid(marker + 1);
}

TDynaSubfolders::TDynaSubfolders(TMainContext& Context, TMainSearch& Search)
    : Context(Context), Search(Search)
{
    PUMUDFs = new TSVUDFs(Context.Owner());
    PUMUDFs->setObjectName(QStringLiteral("PUMUDFs"));
    PUMUDFs->UI.Settings.Persistent = false;
    PUMUDFs->UI.Hourglass = false;
    PUMUDFs->OnComplete = [this](const QString& Text, const QStringList&) { PUMUDFsComplete(Text); };
    // Without the fields "View by..." keeps "Document Type" alone; the next login asks again.
    PUMUDFs->OnFailure = [](const QString& Text, int Code) {
        qCWarning(lcDynaSubfolders) << "The fields of \"View by...\" could not be read:" << Code << Text;
    };
    // These hooks capture this object, so the destructor has to take them out of the search again.
    Search.Results.ReplyShown = [this](TKWMethod Method) { ReplyShown(Method); };
    Search.Behaviour.ExpandFolder = [this](const QModelIndex& Row) { return ExpandFolder(Row); };
    // The caption and code are read when the command runs, not now, so the command repeats
    // whatever field was chosen last.
    Context.Commands().Route(QStringLiteral("PUMDynaSubfolders"),
                             [this] { PUMDynaSubfoldersClick(ViewByCaption, ViewByCode); });
}

TDynaSubfolders::~TDynaSubfolders()
{
    Search.Results.ReplyShown = nullptr;
    Search.Behaviour.ExpandFolder = nullptr;
    delete PUMUDFs;
}

void TDynaSubfolders::AttachPopupItems(QAction* ViewByItem, QMenu* HistoryMenu, QMenu* ViewByMenu)
{
    viewByItem_ = ViewByItem;
    historyMenu_ = HistoryMenu;
    viewByMenu_ = ViewByMenu;
    ShowViewByCaption();
    if (HistoryMenu)
        QObject::connect(HistoryMenu, &QMenu::aboutToShow, HistoryMenu, [this] { FillHistoryMenu(*historyMenu_); });
    if (ViewByMenu) {
        // Opening the menu loads the fields if there are none yet. When they must come from the
        // server, the menu shows what it has and RefillViewByMenu fills it again once the reply is
        // in.
        QObject::connect(ViewByMenu, &QMenu::aboutToShow, ViewByMenu, [this] {
            PUMDynaSubfoldersByClick(true);
            FillViewByMenu(*viewByMenu_);
        });
        // Filled at once as well, so the menu holds "Document Type" before it is first opened.
        FillViewByMenu(*ViewByMenu);
    }
}

void TDynaSubfolders::ShowViewByCaption()
{
    if (viewByItem_)
        viewByItem_->setText(ViewByCaption);
}

void TDynaSubfolders::RefillViewByMenu()
{
    if (viewByMenu_)
        FillViewByMenu(*viewByMenu_);
}

QString TDynaSubfolders::RowText(const QModelIndex& Row) const
{
    return Row.isValid() ? Context.ResultsTree().grid()->cell(Row, ResultsColumn::Title) : QString();
}

// --- Choosing a field -------------------------------------------------------------------------------

void TDynaSubfolders::PUMDynaSubfoldersClick(const QString& Caption, const QString& Code)
{
    // The command route passes ViewByCaption itself as Caption, so the name has to be taken out
    // before that member is assigned. The route's "View by Author" and a menu's plain "Author"
    // both give "Author".
    const QString name = Caption.startsWith(kViewBy) ? Caption.mid(kViewBy.size()) : Caption;
    ViewByCaption = kViewBy + name;
    ViewByCode = Code;
    ShowViewByCaption();
    AddToHistory(name, Code);
    // The last field is stored apart from the slots, so it is remembered for the next login even
    // when AddToHistory found no free slot.
    TKWDynaSubfolderHistory& history = Context.DynaSubfolderHistory();
    history.LastName = name;
    history.LastID = Code;
    RunDynaSubfolderQuery(Code);
}

// A field already remembered, or five others, leave the slots as they are.
void TDynaSubfolders::AddToHistory(const QString& Name, const QString& Code)
{
    // Slots fill from the front and are emptied together, so the first empty one ends the search
    // for a duplicate. With codes 5 and 7 held, choosing 7 again returns at the second slot, while
    // 9 goes into the third.
    for (TKWDynaSubfolderEntry& slot : Context.DynaSubfolderHistory().Entries) {
        if (!slot.Name.isEmpty() && slot.ID == Code)
            return;
        if (slot.Name.isEmpty()) {
            slot = {Name, Code};
            return;
        }
    }
}

void TDynaSubfolders::FillHistoryMenu(QMenu& Menu)
{
    Menu.clear();
    const auto& slots = Context.DynaSubfolderHistory().Entries;
    for (auto slot = slots.rbegin(); slot != slots.rend(); ++slot) {
        if (slot->Name.isEmpty())
            continue;
        // The action keeps its own copy, so it does not depend on the slot, which "Clear" may
        // empty.
        const TKWDynaSubfolderEntry entry = *slot;
        QObject::connect(Menu.addAction(entry.Name), &QAction::triggered, &Menu,
                         [this, entry] { PUMDynaSubfoldersClick(entry.Name, entry.ID); });
    }
    Menu.addSeparator();
    QAction* clear = Menu.addAction(QStringLiteral("Clear"));
    clear->setObjectName(QStringLiteral("PUMDynaSubfoldersHistoryClear"));
    QObject::connect(clear, &QAction::triggered, &Menu, [this] { PUMDynaSubfoldersHistoryClearClick(); });
}

bool TDynaSubfolders::HasHistory() const
{
    const auto& slots = Context.DynaSubfolderHistory().Entries;
    return std::any_of(slots.cbegin(), slots.cend(), [](const TKWDynaSubfolderEntry& Slot) { return !Slot.Name.isEmpty(); });
}

// The last field stays the caption of "View by Document Type". The submenu shows the empty history
// the next time it opens.
void TDynaSubfolders::PUMDynaSubfoldersHistoryClearClick()
{
    for (TKWDynaSubfolderEntry& slot : Context.DynaSubfolderHistory().Entries)
        slot = {};
}

// --- "View by..." ------------------------------------------------------------------------------------

void TDynaSubfolders::PUMDynaSubfoldersByClick(bool FromClick)
{
    // A true FromClick keeps a list that is already built; the login passes false to force a new
    // one, since the session may have changed.
    if (FromClick && !ViewByFields.isEmpty())
        return;
    ViewByFields.clear();
    const QString cache = TPreferencesFrm::DynaSubfolderCacheFile();
    if (QFileInfo::exists(cache)) {
        // An existing cache file settles the matter: the server is not asked, even if the file
        // gives no fields.
        ViewByFields = ReadCachedFields(cache);
        RefillViewByMenu();
        return;
    }
    PUMUDFs->EnumUDFs(&Context.TP(), QString(), TKWUDFType::UDFType_All, -1, false, false, true, 0, false);
}

void TDynaSubfolders::PUMUDFsComplete(const QString& ResponseText)
{
    // The reply is comma text within comma text: each outer item is one field's row, which is
    // split a second time into code and name.
    const QStringList rows = ReadCommaText(ResponseText);
    ViewByFields.clear();
    for (const QString& text : rows) {
        const QStringList row = ReadCommaText(text);
        ViewByFields.append({row.value(1), row.value(0)});
    }
    WriteCachedFields(rows, TPreferencesFrm::DynaSubfolderCacheFile());
    RefillViewByMenu();
}

void TDynaSubfolders::FillViewByMenu(QMenu& Menu)
{
    Menu.clear();
    // "Document Type" is put in front here and is not part of ViewByFields, so it stays when the
    // fields are cleared or cannot be read.
    QList<TDynaSubfolderField> items{{QStringLiteral("Document Type"), QStringLiteral("0")}};
    items << ViewByFields;
    for (const TDynaSubfolderField& field : std::as_const(items))
        QObject::connect(Menu.addAction(field.Name), &QAction::triggered, &Menu,
                         [this, field] { PUMDynaSubfoldersClick(field.Name, field.Code); });
}

void TDynaSubfolders::RebuildViewByMenu()
{
    const TKWDynaSubfolderHistory& history = Context.DynaSubfolderHistory();
    // Without a remembered field the caption and code stay as they are.
    if (!history.LastName.isEmpty()) {
        ViewByCaption = kViewBy + history.LastName;
        ViewByCode = history.LastID;
        ShowViewByCaption();
    }
    PUMDynaSubfoldersByClick(false);
}

void TDynaSubfolders::ClearViewByMenu()
{
    // The empty list also makes the next opening of the menu load the fields again.
    ViewByFields.clear();
    RefillViewByMenu();
}

// --- Requests ----------------------------------------------------------------------------------------

void TDynaSubfolders::SendOnSearchTP(TKWMethod Method, const QStringList& Headers, const QStringList& Params)
{
    TSVTP& search = Context.SearchTP();
    search.Server.Method = Method;
    search.Server.MethodText = QStringLiteral("DynaSubfolder Query");
    search.Server.RequestHeaders = Headers;
    // ExpandHandoffFolder passes the component's own PostParams; assigning that list to itself
    // leaves it unchanged. Method, headers and parameters must all be set before GetData sends
    // them.
    search.PostParams = Params;
    search.GetData();
}

QStringList TDynaSubfolders::HandoffHeaders() const
{
    const TSearchHandoff& handoff = Context.Handoff();
    // A search that is neither kind of hand-off adds no lines, so callers can append the result
    // without a check.
    if (handoff.IsCVSearch)
        return {QStringLiteral("CVSID: ") + handoff.CVSID, QStringLiteral("CVDT: ") + handoff.CVDT,
                QStringLiteral("CVDateRecv: ") + handoff.CVDateRecv};
    if (handoff.IsTalismaSearch)
        return {QStringLiteral("TCID: ") + handoff.TCID};
    return {};
}

// The path, its text and the field of the subfolders change when the reply has come: a failed
// request leaves the path as the tree still shows it.
void TDynaSubfolders::RunDynaSubfolderQuery(const QString& Code)
{
    TSearchState& state = Search.Query.State;
    if (!state.DynaFolderQueryParams) {
        qCWarning(lcDynaSubfolders) << "No search has run to drill down from";
        return;
    }
    const QString code = GroupingCode(Code);
    // The headers to keep are read from the component's last request, so they must be collected
    // before SendOnSearchTP replaces them.
    const QStringList headers = KeptRPDocsHeaders(Context.SearchTP().Server.RequestHeaders)
        << Search.Query.SearchFlagHeaders() << QStringLiteral("CVDbSF_SF: ") + Context.Handoff().CVDbSFFolder
        << HandoffHeaders();
    Search.Query.PrepareSearchTP(kSubfolderQuery);
    QStringList& params = PaddedQuery(*state.DynaFolderQueryParams);
    // The stored parameters are shared with RequestSubfolderContents, which puts a container
    // number in this slot; a drill-down has to overwrite what that left.
    params[QuerySlot::ExpandedContainer] = QStringLiteral("0");
    // The folder is the tree's current row, so a caller that means another row must make it
    // current first, as ExpandFolder does.
    const QString text = RowText(Context.ResultsTree().currentIndex());
    // The path grows by "field=folder". In results grouped by 5, drilling folder Smith by 7 gives
    // the path "5=Smith" and sends "5=Smith,7". Once that reply is shown 7 is the grouping, so
    // drilling folder 2020 by 9 sends "5=Smith,7=2020,9". The first step uses the search's own
    // grouping because the path is still empty.
    QStringList path = state.DynaSubfolderPath;
    if (!path.isEmpty() && !state.DynaSubfolderGrouping.isEmpty())
        path << state.DynaSubfolderGrouping + u'=' + text;
    else if (path.isEmpty() && !state.DynaFolderGrouping.isEmpty())
        path << state.DynaFolderGrouping + u'=' + text;
    // Only the text shown to the user loses the part before the marker; the path sent to the
    // server keeps the folder's full text.
    const QString shown = Context.Handoff().CVDbSF ? DisplayPartOfFolder(text) : text;
    params[QuerySlot::DynaFolderGrouping] = WriteCommaText(path) + u',' + code;
    pending_ = TPendingPath{TKWMethod::MethodGetDynaSubFolders, path, state.DynaSubfolderPathText + u'\\' + shown, code};
    SendOnSearchTP(TKWMethod::MethodGetDynaSubFolders, headers, params);
}

void TDynaSubfolders::ReplyShown(TKWMethod Method)
{
    // The pending path is taken out whichever reply arrives, so one left by a failed request
    // cannot be applied by a later reply. A reply to another method drops it without changing the
    // path.
    const std::optional<TPendingPath> pending = std::exchange(pending_, std::nullopt);
    if (!pending || pending->Method != Method)
        return;
    TSearchState& state = Search.Query.State;
    state.DynaSubfolderPath = pending->Path;
    state.DynaSubfolderPathText = pending->PathText;
    state.DynaSubfolderGrouping = pending->Grouping;
    if (Search.Query.ShowPathText)
        Search.Query.ShowPathText(state.DynaSubfolderPathText);
}

bool TDynaSubfolders::ExpandFolder(const QModelIndex& Row)
{
    const TSearchHandoff& handoff = Context.Handoff();
    // Hand-off searches are tested first because their folders are chosen by header lines and not
    // by the layout levels or the path below.
    if (handoff.IsCVSearch || handoff.IsTalismaSearch) {
        ExpandHandoffFolder(Row);
        return true;
    }
    TSearchState& state = Search.Query.State;
    const bool grouped = !state.DynaFolderGrouping.isEmpty() || !state.DynaSubfolderPath.isEmpty();
    // With the levels 5 and 7, the first expansion drills by 5, the second by 7, and the third
    // falls through to load the subfolder's records.
    if (grouped && state.LayoutDynaFolderLevelIndex < state.LayoutDynaFolderLevels.size()) {
        Context.ResultsTree().setCurrentIndex(Row);
        RunDynaSubfolderQuery(state.LayoutDynaFolderLevels.at(state.LayoutDynaFolderLevelIndex));
        ++state.LayoutDynaFolderLevelIndex;
        return true;
    }
    // With no drill-down path the row is an ordinary folder, which the caller loads.
    if (state.DynaSubfolderPath.isEmpty() || !state.DynaFolderQueryParams)
        return false;
    RequestSubfolderContents(Row);
    return true;
}

void TDynaSubfolders::RequestSubfolderContents(const QModelIndex& Row)
{
    TSearchState& state = Search.Query.State;
    const QStringList headers = Search.Behaviour.FolderHeaders();
    QStringList& params = PaddedQuery(*state.DynaFolderQueryParams);
    // The row's tag holds the container number raised by an offset, which comes off before
    // sending.
    params[QuerySlot::ExpandedContainer] = QString::number(Context.ResultsTree().grid()->tag(Row) - kContainerTagOffset);
    // The path is a local copy: loading records does not move the user to another level, so
    // nothing is left pending. No field code follows it, so folder 2020 under Smith sends
    // "5=Smith,7=2020".
    QStringList path = state.DynaSubfolderPath;
    if (!state.DynaSubfolderGrouping.isEmpty())
        path << state.DynaSubfolderGrouping + u'=' + RowText(Row);
    params[QuerySlot::DynaFolderGrouping] = WriteCommaText(path);
    Search.Query.PrepareSearchTP(kSubfolderQuery);
    SendOnSearchTP(TKWMethod::MethodGetDynaSubFolderContents, headers, params);
}

// A hand-off search names its folders "value 0x01 display text"; the top-level folder chosen is
// remembered and goes with every later request of the search.
void TDynaSubfolders::ExpandHandoffFolder(const QModelIndex& Row)
{
    TSearchHandoff& handoff = Context.Handoff();
    Context.ResultsTree().setCurrentIndex(Row);
    const QString text = RowText(Row);
    const bool typeLevelDone = Context.Preferences().DCVSbSF_EDTL;
    // The first expansion picks the top-level folder. It must be stored before the drill-down
    // runs, because RunDynaSubfolderQuery sends it as a header. Unless the preference skips the
    // type level, that folder is then divided by code 0, "Document Type", and a later expansion
    // loads the records.
    if (handoff.CVDbSF && handoff.CVDbSFFolder.isEmpty()) {
        handoff.CVDbSFFolder = TextBeforeMarker(text);
        if (!typeLevelDone) {
            RunDynaSubfolderQuery(QStringLiteral("0"));
            return;
        }
    }
    // In this case the row is itself a top-level folder with a marker in its text, so no document
    // type is sent and the path shows just the display part.
    const bool displayOnly = handoff.CVDbSF && typeLevelDone;
    QStringList headers{QStringLiteral("CVDbSF_SF: ") + handoff.CVDbSFFolder};
    if (!displayOnly)
        headers << QStringLiteral("CVDbSF_DT: ") + text;
    headers << HandoffHeaders();
    TSearchState& state = Search.Query.State;
    const QString shown = displayOnly ? DisplayPartOfFolder(text) : text;
    // Only the path text grows here; the path and the grouping are handed back unchanged when the
    // reply is shown.
    pending_ = TPendingPath{TKWMethod::MethodGetDynaSubFolderContents, state.DynaSubfolderPath,
                            state.DynaSubfolderPathText + u'\\' + shown, state.DynaSubfolderGrouping};
    Search.Query.PrepareSearchTP(kSubfolderQuery);
    TSVTP& search = Context.SearchTP();
    // The parameters already on the component go out again as they are; the headers alone select
    // the folder.
    SendOnSearchTP(TKWMethod::MethodGetDynaSubFolderContents, headers, search.PostParams);
}
