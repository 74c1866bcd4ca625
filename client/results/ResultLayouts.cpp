/*
 * Keeps the user's column layouts in step across a popup, a toolbar, the search state and the
 * server. Choosing a layout does not arrange columns at once: LoadLayout marks it current, sets
 * LayoutReloadPending and starts a search; when results arrive, LayoutFollowUp requests the column
 * list and GetLayoutReply applies it. Creating a layout runs the same way, with PendingLayoutName
 * waiting for the reply of a search made without a layout. CurrentLayoutID and the context's copy
 * must agree, so both are written through MakeCurrent. Changes made on the server reach the menu
 * and toolbar only when their replies come in.
 */
#include "ResultLayouts.h"

#include "CommandRoutes.h"
#include "MainContext.h"
#include "MainSearch.h"
#include "PreferencesFrm.h"

#include "CommaText.h"
#include "Dialogs.h"
#include "ProgrammingFault.h"
#include "SVTKWProfiles.h"
#include "SVTKWRegistry.h"
#include "SVTKWText.h"
#include "SVTP.h"
#include "TreeGridView.h"

#include <QAction>
#include <QActionGroup>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMenu>
#include <QToolBar>

#include <algorithm>

Q_LOGGING_CATEGORY(lcLayouts, "stavlin.client.layouts")

namespace {

const QString kDefaultMark = QStringLiteral(" (Default)");
const QString kResults = QStringLiteral("Results");

// A layout's levels as the login, the layout dynasubfolders form and the server write them; the
// single byte 0x01 stands for none.
QStringList ReadLevels(const QString& Text)
{
    // Both spellings of "none" end as an empty list, so callers test for levels with isEmpty
    // alone.
    if (Text.isEmpty() || IsEmptyListReply(Text))
        return {};
    return ReadCommaText(Text);
}

}  // namespace

// The mark goes on the caption only. Name stays bare because it is offered for editing and sent
// back to the server.
QString TResultLayout::Caption() const
{
    return Default ? Name + kDefaultMark : Name;
}

// Four columns standing on screen as 2, 0, 3, 1 with column 3 hidden give "1,2,0,-1": column 1 is
// third among the shown ones, though its visual index is 3. ApplyLayoutColumnList reads this same
// form.
QString LayoutColumnList(const TreeGridView& View)
{
    const QHeaderView& header = *View.header();
    QStringList entries;
    for (int column = 0; column < header.count(); ++column) {
        if (header.isSectionHidden(column)) {
            entries << QStringLiteral("-1");
            continue;
        }
        int place = 0;
        // The visual index itself will not do as the place, since hidden columns take up visual
        // positions too; only shown columns to the left are counted.
        for (int other = 0; other < header.count(); ++other) {
            if (!header.isSectionHidden(other) && header.visualIndex(other) < header.visualIndex(column))
                ++place;
        }
        entries << QString::number(place);
    }
    return WriteCommaText(entries);
}

// "1,2,0,-1" gives the shown columns 0, 1, 2 with places 1, 2, 0; sorted by place they are 2, 0,
// 1, which become the first three on screen, and column 3 is hidden.
bool ApplyLayoutColumnList(TreeGridView& View, const QString& Columns)
{
    QHeaderView& header = *View.header();
    const QStringList entries = ReadCommaText(Columns);
    // Tested before the header is touched, so a refused list leaves the order and visibility as
    // they were.
    if (entries.size() > header.count()) {
        qCWarning(lcLayouts) << "The layout names" << entries.size() << "columns of" << header.count();
        return false;
    }
    QList<int> places;
    // An entry that is not a number counts as -1 and hides its column; the rest of the list still
    // applies.
    for (const QString& entry : entries)
        places << TextToInt(entry.trimmed()).value_or(-1);
    // The shown columns take the first places in the order the list gives them.
    QList<int> shown;
    for (int column = 0; column < places.size(); ++column) {
        if (places.at(column) >= 0)
            shown << column;
    }
    // Stable, so columns given the same place keep their data order: "0,0,1" leaves columns 0, 1,
    // 2 in that order.
    std::stable_sort(shown.begin(), shown.end(), [&places](int a, int b) { return places.at(a) < places.at(b); });
    // Places are filled from the left. The column to move stands at its target or to the right of
    // it, so moving it never disturbs those already placed. Its visual index has to be read afresh
    // each time, because earlier moves shift it.
    for (int place = 0; place < shown.size(); ++place)
        header.moveSection(header.visualIndex(shown.at(place)), place);
    // The loop runs over the list's entries, not the header's columns, which is what leaves
    // columns beyond a shorter list alone.
    for (int column = 0; column < places.size(); ++column)
        View.setColumnVisible(column, places.at(column) >= 0);
    return true;
}

// Hooks this object into the search's results and source-documents parts and registers one handler
// for each layout reply. The lambdas capture this, so the object has to stay in place while they
// are set; copying is deleted for the class.
TResultLayouts::TResultLayouts(TMainContext& Context, TMainSearch& Search)
    : Context(Context), Search(Search)
{
    BuildPopup();
    Search.Results.LayoutFollowUp = [this] { LayoutFollowUp(); };
    Search.Results.LayoutReloadPending = [this] { return LayoutReloadPending; };
    // The option is read when the hook runs, not now, so a later change of the source-documents
    // layout takes effect. The parameter Context hides the member here, and only this is captured,
    // hence this->Context.
    Search.SourceDocs.UseSourceDocsLayout = [this] { UseSourceDocsLayout(this->Context.SearchOptions().SourceDocsLayoutID); };
    const auto branch = [this](TKWMethod Method, TMainReplyEnd (TResultLayouts::*Handler)(const TMainReply&)) {
        this->Context.RegisterReply(Method, [this, Handler](const TMainReply& Reply) { return (this->*Handler)(Reply); });
    };
    branch(TKWMethod::MethodSaveLayout, &TResultLayouts::SaveLayoutReply);
    branch(TKWMethod::MethodDeleteLayout, &TResultLayouts::DeleteLayoutReply);
    branch(TKWMethod::MethodSetDefaultLayout, &TResultLayouts::SetDefaultLayoutReply);
    branch(TKWMethod::MethodGetLayout, &TResultLayouts::GetLayoutReply);
    branch(TKWMethod::MethodModifyLayout, &TResultLayouts::ModifyLayoutReply);
}

// The three hooks are emptied first, so that the search cannot call into a destroyed object
// through them.
TResultLayouts::~TResultLayouts()
{
    Search.Results.LayoutFollowUp = nullptr;
    Search.Results.LayoutReloadPending = nullptr;
    Search.SourceDocs.UseSourceDocsLayout = nullptr;
    delete ResultsPUM;
    // The popup's items went with the popup, which is their parent. The buttons belong to the
    // toolbar, which lives on, so they are deleted one by one.
    for (const TResultLayout& layout : std::as_const(layouts_))
        delete layout.Button;
}

// Builds the fixed items once; AddLayout later appends the layouts below "[None]".
void TResultLayouts::BuildPopup()
{
    ResultsPUM = new QMenu(Context.Owner());
    ResultsPUM->setObjectName(QStringLiteral("ResultsPUM"));
    const auto item = [this](const char* name, const QString& caption, void (TResultLayouts::*click)()) {
        QAction* action = ResultsPUM->addAction(caption);
        action->setObjectName(QLatin1String(name));
        QObject::connect(action, &QAction::triggered, ResultsPUM, [this, click] { (this->*click)(); });
        return action;
    };
    ResultsPUMSaveLayout = item("ResultsPUMSaveLayout", QStringLiteral("&Create New Layout"),
                                &TResultLayouts::ResultsPUMSaveLayoutClick);
    ResultsPUMModifyLayout = item("ResultsPUMModifyLayout", QStringLiteral("&Update Layout"),
                                  &TResultLayouts::ResultsPUMModifyLayoutClick);
    ResultsPUMDefineDynafoldering = item("ResultsPUMDefineDynafoldering", QStringLiteral("Define D&ynafoldering"),
                                         &TResultLayouts::ResultsPUMDefineDynafolderingClick);
    ResultsPUMSetasDefault = item("ResultsPUMSetasDefault", QStringLiteral("Set as D&efault"),
                                  &TResultLayouts::ResultsPUMSetasDefaultClick);
    ResultsPUM->addSeparator();
    ResultsPUMDeleteLayout = item("ResultsPUMDeleteLayout", QStringLiteral("&Delete Layout"),
                                  &TResultLayouts::ResultsPUMDeleteLayoutClick);
    ResultsPUM->addSeparator();
    ResultsPUMNone = item("ResultsPUMNone", QStringLiteral("[None]"), &TResultLayouts::ResultsPUMNoneClick);
    // "[None]" and the layouts share one exclusive group, so checking one unchecks the one before.
    // The group is the popup's child and goes with it.
    group_ = new QActionGroup(ResultsPUM);
    group_->setExclusive(true);
    ResultsPUMNone->setCheckable(true);
    group_->addAction(ResultsPUMNone);
    // Visibility and captions depend on the current layout and the user's role, so they are worked
    // out each time the popup opens.
    QObject::connect(ResultsPUM, &QMenu::aboutToShow, ResultsPUM, [this] { ResultsPUMPopup(); });
}

// The pointer leads into layouts_ and holds only until a layout is added or removed. Null means
// the user has no such layout, which callers must expect for 0 and for stale IDs.
TResultLayout* TResultLayouts::Find(int ID)
{
    for (TResultLayout& layout : layouts_) {
        if (layout.ID == ID)
            return &layout;
    }
    return nullptr;
}

// Gives a layout its popup item and its toolbar button, then stores it. The returned reference is
// good only until layouts_ changes again.
TResultLayout& TResultLayouts::AddLayout(const TResultLayout& Layout)
{
    TResultLayout layout = Layout;
    const QString number = QString::number(layout.ID);
    layout.Item = ResultsPUM->addAction(layout.Caption());
    layout.Item->setObjectName(QStringLiteral("ResultsPUM") + number);
    layout.Item->setCheckable(true);
    group_->addAction(layout.Item);
    // The handlers keep the ID rather than the layout, because the list may move or drop its
    // elements while the actions live.
    const int id = layout.ID;
    QObject::connect(layout.Item, &QAction::triggered, ResultsPUM, [this, id] { LoadLayout(id); });
    QToolBar& toolbar = Context.ResultsToolbar();
    layout.Button = toolbar.addAction(layout.Name);
    layout.Button->setObjectName(QStringLiteral("ResultsTB") + number);
    if (QWidget* button = toolbar.widgetForAction(layout.Button))
        button->setObjectName(QStringLiteral("ResultsTB") + number);
    // The button goes through the popup's item instead of loading by itself, so both ways run the
    // same code and the item's check mark follows.
    QObject::connect(layout.Button, &QAction::triggered, &toolbar, [this, id] { FindLayoutMenuItem(id); });
    layouts_.append(layout);
    return layouts_.last();
}

// Deleting the actions also takes them out of the popup, the group and the toolbar. An unknown ID
// does nothing. CurrentLayoutID is not changed here, so whoever removes the current layout must
// choose another or none.
void TResultLayouts::RemoveLayout(int ID)
{
    for (qsizetype at = 0; at < layouts_.size(); ++at) {
        if (layouts_.at(at).ID != ID)
            continue;
        delete layouts_.at(at).Item;
        delete layouts_.at(at).Button;
        layouts_.removeAt(at);
        return;
    }
}

// The context's copy is the one other parts can read; setting CurrentLayoutID alone would let the
// two drift apart.
void TResultLayouts::MakeCurrent(int ID)
{
    CurrentLayoutID = ID;
    Context.SetLayoutID(ID);
}

// A null name means no layout and gives plain "Results"; the name Plan gives "Results (Plan)". The
// test is for null, not empty, so an empty name that is not null gives "Results ()".
void TResultLayouts::ShowCaptionOf(const QString& Name)
{
    Context.SetResultsCaption(Name.isNull() ? kResults : kResults + QStringLiteral(" (") + Name + u')');
}

// Kept with the session's login, so that the next login starts with this layout; a failed write
// is told by the store's own box.
void TResultLayouts::RememberLayout(const QString& ID)
{
    TKWRegSaveSetting(platform::RegistryRoot::CurrentUser,
                      SessionUserKey(QGuiApplication::applicationDisplayName()) + QStringLiteral("\\FTV"),
                      QStringLiteral("Layout"), ID);
}

// Starts over for a new login: the pending reload, the levels and the earlier layouts go before
// the new rows are read. The current ID is set before the loop because the loop compares each row
// with it.
void TResultLayouts::RebuildLayoutMenus(const TKWLayoutMenus& Menus)
{
    LayoutReloadPending = false;
    TSearchState& state = Search.Query.State;
    state.LayoutDynaFolderLevels.clear();
    state.LayoutDynaFolderLevelIndex = 0;
    ShowCaptionOf(QString());
    MakeCurrent(Menus.LayoutID);
    // RemoveLayout shortens the list, so the first element is taken until none is left instead of
    // iterating.
    while (!layouts_.isEmpty())
        RemoveLayout(layouts_.first().ID);
    QToolBar& toolbar = Context.ResultsToolbar();
    toolbar.setUpdatesEnabled(false);
    for (const TKWLayoutRow& row : Menus.Rows) {
        // The same rows also carry address lists, which are not column layouts.
        if (row.AddressList)
            continue;
        TResultLayout& layout = AddLayout({row.ID, row.Name, row.Default, row.Permission, row.BypassSODFGrouping,
                                           ReadLevels(row.Levels), nullptr, nullptr});
        // Loading starts a search and sets LayoutReloadPending again, so the columns come with the
        // follow-up of that search.
        if (layout.ID == CurrentLayoutID)
            LoadLayout(layout.ID);
    }
    toolbar.setUpdatesEnabled(true);
}

// Triggering the item runs LoadLayout through its signal; an unknown ID or an item already deleted
// is ignored.
void TResultLayouts::FindLayoutMenuItem(int ID)
{
    if (TResultLayout* layout = Find(ID); layout && layout->Item)
        layout->Item->trigger();
}

// Prepares the search state for the layout and searches again. The column order is still the old
// one on return; it changes when GetLayoutReply arrives.
void TResultLayouts::LoadLayout(int ID)
{
    TResultLayout* layout = Find(ID);
    if (!layout)
        return;
    // Setting the check mark does not emit triggered, so this does not call LoadLayout a second
    // time.
    layout->Item->setChecked(true);
    MakeCurrent(ID);
    TSearchState& state = Search.Query.State;
    // With the LO_DF preference off the search gets no levels, but the layout keeps its own, so
    // loading it after the preference is switched on brings them back.
    state.LayoutDynaFolderLevels = Context.Preferences().LO_DF ? layout->Levels : QStringList();
    state.LayoutBypassSODFGrouping = layout->BypassSODFGrouping;
    state.LayoutDynaFolderLevelIndex = 0;
    Search.History.ClearSearchHistory();
    ShowCaptionOf(layout->Name);
    // Set before the search starts, because the reply's LayoutFollowUp looks at it to decide
    // whether to ask for columns.
    LayoutReloadPending = true;
    Search.SourceDocs.ShowResultsAndSearch();
}

// Role 0 sees the four layout commands whenever a layout is current. Another user never sees "Set
// as Default", and sees update, dynafoldering and delete only when the layout's Permission is not
// 0.
void TResultLayouts::ResultsPUMPopup()
{
    const TSearchState& state = Search.Query.State;
    // Creating a layout repeats the last search before saving, so there must be a query or a
    // comment sheet to repeat.
    ResultsPUMSaveLayout->setEnabled(!state.LastQueryParams->isEmpty() || !state.CommentSheetQueryID.isEmpty());
    const TResultLayout* current = Find(CurrentLayoutID);
    const bool administrator = CurrentProfile.Role == 0;
    const bool locked = !current || current->Permission == 0;
    ResultsPUMSetasDefault->setVisible(administrator && current);
    const bool changeable = current && (administrator || !locked);
    for (QAction* action : {ResultsPUMModifyLayout, ResultsPUMDefineDynafoldering, ResultsPUMDeleteLayout})
        action->setVisible(changeable);
    // Without a current layout the items named below are hidden, so their old captions do not
    // matter.
    if (!current)
        return;
    const QString caption = SingleQuoted(current->Caption());
    ResultsPUMSetasDefault->setText(QStringLiteral("Set ") + caption + QStringLiteral(" as D&efault"));
    ResultsPUMModifyLayout->setText(QStringLiteral("&Update Layout ") + caption);
    ResultsPUMDefineDynafoldering->setText(QStringLiteral("Define ") + caption + QStringLiteral(" Dynafoldering"));
    ResultsPUMDeleteLayout->setText(QStringLiteral("&Delete Layout ") + caption);
}

std::optional<QString> TResultLayouts::AskLayoutName(const QString& Default)
{
    platform::InputBoxRequest request;
    request.title = QGuiApplication::applicationDisplayName();
    request.prompt = QStringLiteral("Please enter a Layout Name:");
    request.text = Default;
    request.parent = Context.Owner();
    return platform::Dialogs::inputBox(request);
}

void TResultLayouts::SendOnTP(TKWMethod Method, const QString& MethodText, const QString& ActiveMsg,
                              const QStringList& Params)
{
    SendOnMainTP(Context, Method, MethodText, ActiveMsg, Params);
}

// The new layout is not sent from here. Choosing "[None]" shows all columns and searches again;
// the follow-up of that reply finds PendingLayoutName and calls SaveLayout.
void TResultLayouts::ResultsPUMSaveLayoutClick()
{
    const std::optional<QString> name = AskLayoutName(QStringLiteral(" "));
    if (!name)
        return;
    // Stored before ResultsPUMNoneClick, whose search brings the reply that reads it. The box
    // starts with one blank, so accepting it unchanged leaves a blank name, which neither this
    // method nor LayoutFollowUp saves.
    PendingLayoutName = *name;
    if (!PendingLayoutName.trimmed().isEmpty())
        ResultsPUMNoneClick();
}

// The name is cleared before sending; otherwise the next result reply would save the same layout
// again.
void TResultLayouts::SaveLayout()
{
    const QString name = PendingLayoutName;
    PendingLayoutName.clear();
    SendOnTP(TKWMethod::MethodSaveLayout, QStringLiteral("Save Layout"),
             QStringLiteral("Saving Layout ") + SingleQuoted(name) + QStringLiteral(" - Waiting on Reply..."),
             {name, LayoutColumnList(Context.ResultsTree())});
}

// Renames the layout and sends the columns as they stand on screen, in one request. The menu keeps
// the old name until ModifyLayoutReply confirms it.
void TResultLayouts::ResultsPUMModifyLayoutClick()
{
    const TResultLayout* current = Find(CurrentLayoutID);
    if (!current)
        return;
    const std::optional<QString> name = AskLayoutName(current->Name);
    if (!name || name->trimmed().isEmpty())
        return;
    SendOnTP(TKWMethod::MethodModifyLayout, QStringLiteral("Modify Layout"),
             QStringLiteral("Modifying Layout ") + SingleQuoted(*name) + QStringLiteral(" - Waiting on Reply..."),
             {QString::number(current->ID), *name, LayoutColumnList(Context.ResultsTree())});
}

void TResultLayouts::ResultsPUMDefineDynafolderingClick()
{
    const TResultLayout* current = Find(CurrentLayoutID);
    if (!current)
        return;
    if (!ShowLayoutDFs) {
        ReportProgrammingFault(lcLayouts, QStringLiteral("No window was given to define a layout's dynasubfolders"));
        return;
    }
    // Copied before the form opens: the form is modal but events still run, and a reply that
    // changes the list would leave current dangling.
    const int id = current->ID;
    const int result =
        ShowLayoutDFs(QString::number(id), SingleQuoted(current->Caption()) + QStringLiteral(" Layout Dynasubfolders"));
    // Anything but cancel loads the layout again, so that the search runs with the levels
    // ApplyDynafoldering stored.
    if (result != mrCancel)
        LoadLayout(id);
}

void TResultLayouts::ResultsPUMSetasDefaultClick()
{
    // The ID is tested first, so no question appears when no layout is current.
    if (CurrentLayoutID == 0
        || !platform::Dialogs::askYesNo(QStringLiteral("Set the current Layout as the Default?"), Context.Owner()))
        return;
    SendOnTP(TKWMethod::MethodSetDefaultLayout, QStringLiteral("Set Default Layout"),
             QStringLiteral("Setting Default Layout - Waiting on Reply..."), {QString::number(CurrentLayoutID)});
}

void TResultLayouts::ResultsPUMDeleteLayoutClick()
{
    if (CurrentLayoutID == 0 || !platform::Dialogs::askYesNo(QStringLiteral("Delete the current Layout?"), Context.Owner()))
        return;
    SendOnTP(TKWMethod::MethodDeleteLayout, QStringLiteral("Delete Layout"),
             QStringLiteral("Deleting Layout - Waiting on Reply..."), {QString::number(CurrentLayoutID)});
}

// Returns to the state without a layout and repeats the search. The ID is cleared before the
// search, so that its request travels without a layout. DeleteLayoutReply, UseSourceDocsLayout and
// the creation of a layout come through here as well.
void TResultLayouts::ResultsPUMNoneClick()
{
    MakeCurrent(0);
    ResultsPUMNone->setChecked(true);
    Context.Columns().UDFColConfig.clear();
    RememberLayout(QStringLiteral("0"));
    ShowCaptionOf(QString());
    TSearchState& state = Search.Query.State;
    state.LayoutDynaFolderLevels.clear();
    state.LayoutDynaFolderLevelIndex = 0;
    Search.History.ClearSearchHistory();
    TreeGridView& view = Context.ResultsTree();
    // A layout may have hidden columns. They are shown again, but the order on screen stays as it
    // is.
    for (int column = 0; column < view.header()->count(); ++column)
        view.setColumnVisible(column, true);
    Search.Behaviour.RefreshHint();
    Search.SourceDocs.ShowResultsAndSearch();
}

// The pending flag is cleared before the request goes out, so the next reply does not ask again.
// The columns are asked for before a new layout is saved.
void TResultLayouts::LayoutFollowUp()
{
    if (LayoutReloadPending) {
        LayoutReloadPending = false;
        SendGetLayout();
    }
    if (!PendingLayoutName.trimmed().isEmpty())
        SaveLayout();
}

// Handles the reload only; a pending layout name keeps waiting for LayoutFollowUp.
void TResultLayouts::ReloadLayout()
{
    if (!LayoutReloadPending)
        return;
    LayoutReloadPending = false;
    SendGetLayout();
}

void TResultLayouts::SendGetLayout()
{
    // "[None]" after a layout was loaded leaves the reload pending: without a layout there are no
    // columns to ask for, and the server knows no layout 0.
    if (CurrentLayoutID == 0)
        return;
    const TResultLayout* current = Find(CurrentLayoutID);
    const QString caption = current ? current->Caption() : QString();
    SendOnTP(TKWMethod::MethodGetLayout, QStringLiteral("Get Layout"),
             QStringLiteral("Loading Layout ") + SingleQuoted(caption) + QStringLiteral(" - Waiting on Reply..."),
             {QString::number(CurrentLayoutID)});
}

// The layout's item is triggered even when it is already current, so the search runs in that case
// too. Where no layout is to be used, "[None]" is skipped if none is current, which saves a
// needless search.
void TResultLayouts::UseSourceDocsLayout(int ID)
{
    if (Find(ID)) {
        FindLayoutMenuItem(ID);
        return;
    }
    if (CurrentLayoutID != 0)
        ResultsPUMNoneClick();
}

// Writes both the search state and the kept layout. LoadLayout copies the levels from the kept
// layout, so updating the state alone would bring the old levels back at the next load.
void TResultLayouts::ApplyDynafoldering(const QString& Levels, const QString& Bypass)
{
    TSearchState& state = Search.Query.State;
    state.LayoutDynaFolderLevels = ReadLevels(Levels);
    state.LayoutBypassSODFGrouping = Bypass == QLatin1String("1");
    state.LayoutDynaFolderLevelIndex = 0;
    if (TResultLayout* current = Find(CurrentLayoutID)) {
        current->Levels = state.LayoutDynaFolderLevels;
        current->BypassSODFGrouping = state.LayoutBypassSODFGrouping;
    }
}

// --- Replies of the main request component --------------------------------------------------------

namespace {

// A reply whose layout ID is not a number changes nothing; the user learns why.
std::optional<int> ReplyLayoutID(const TMainReply& Reply, QWidget* Owner)
{
    // value(0) gives an empty text for a reply without items, so that case ends in the same
    // warning instead of an index error.
    const std::optional<int> id = TextToInt(Reply.Items.value(0).trimmed());
    if (!id) {
        const QString message = QStringLiteral("The server's reply about the layout cannot be read: ")
            + SingleQuoted(Reply.Items.value(0)) + QStringLiteral(" is not a layout ID.");
        qCWarning(lcLayouts).noquote() << message;
        platform::Dialogs::tellTopMost(platform::DialogIcon::Warning, message, Owner);
    }
    return id;
}

}  // namespace

// The reply holds the ID, the name and the permission. No search follows: the tree already shows
// the columns that were sent. The layout starts without levels and not as the default.
TMainReplyEnd TResultLayouts::SaveLayoutReply(const TMainReply& Reply)
{
    const std::optional<int> id = ReplyLayoutID(Reply, Context.Owner());
    if (!id)
        return TMainReplyEnd::SharedEnd;
    const QString name = Reply.Items.value(1);
    // An unreadable permission becomes 0, which locks the layout for users who are not
    // administrators.
    const int permission = TextToInt(Reply.Items.value(2).trimmed()).value_or(0);
    TResultLayout& layout = AddLayout({*id, name, false, permission, false, {}, nullptr, nullptr});
    layout.Item->setChecked(true);
    MakeCurrent(*id);
    RememberLayout(QString::number(*id));
    ShowCaptionOf(name);
    return TMainReplyEnd::SharedEnd;
}

TMainReplyEnd TResultLayouts::ModifyLayoutReply(const TMainReply& Reply)
{
    const std::optional<int> id = ReplyLayoutID(Reply, Context.Owner());
    if (!id)
        return TMainReplyEnd::SharedEnd;
    const QString name = Reply.Items.value(1);
    // The item shows the caption with its default mark, the button the bare name, so the two texts
    // are set separately.
    if (TResultLayout* layout = Find(*id)) {
        layout->Name = name;
        layout->Item->setText(layout->Caption());
        layout->Button->setText(name);
    }
    ShowCaptionOf(name);
    return TMainReplyEnd::SharedEnd;
}

TMainReplyEnd TResultLayouts::SetDefaultLayoutReply(const TMainReply& Reply)
{
    const std::optional<int> id = ReplyLayoutID(Reply, Context.Owner());
    if (!id)
        return TMainReplyEnd::SharedEnd;
    // Runs over the whole list because the former default has to lose its mark as the new one
    // gains it.
    for (TResultLayout& layout : layouts_) {
        layout.Default = layout.ID == *id;
        layout.Item->setText(layout.Caption());
    }
    return TMainReplyEnd::SharedEnd;
}

TMainReplyEnd TResultLayouts::DeleteLayoutReply(const TMainReply& Reply)
{
    const std::optional<int> id = ReplyLayoutID(Reply, Context.Owner());
    if (!id)
        return TMainReplyEnd::SharedEnd;
    // Removed before "[None]" is chosen, so that the search started there already runs without it.
    RemoveLayout(*id);
    // "[None]" empties the remembered layout, the caption and the tag as well.
    ResultsPUMNoneClick();
    return TMainReplyEnd::SharedEnd;
}

// The last step of loading a layout. The reply holds the ID, the column list and the bypass flag,
// where "1" means on and anything else off.
TMainReplyEnd TResultLayouts::GetLayoutReply(const TMainReply& Reply)
{
    // A list the tree cannot take leaves no layout remembered, so the next login starts without it.
    const bool applied = ApplyLayoutColumnList(Context.ResultsTree(), Reply.Items.value(1));
    Search.Behaviour.RefreshHint();
    RememberLayout(applied ? Reply.Items.value(0) : QStringLiteral("0"));
    Search.Query.State.LayoutBypassSODFGrouping = Reply.Items.value(2) == QLatin1String("1");
    LayoutReloadPending = false;
    if (ReloadLoginAddressList)
        ReloadLoginAddressList();
    // ResultReply held the e-mail report back while the reload was pending; it goes out now that
    // the columns have been dealt with.
    Search.Results.SendEmailReport();
    return TMainReplyEnd::SharedEnd;
}
