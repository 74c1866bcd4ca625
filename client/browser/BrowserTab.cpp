/*
 * Runs the Browser tab: an editable address box, a replaceable page view and a popup of address
 * lists held by the server. The constructor builds the widgets and registers the reply handlers,
 * while the view comes later through CreateBrowserControls. Typed addresses pass through Navigate
 * to the view, which answers through callbacks that update the status bar, the toolbar and the
 * box. List commands send requests, and the matching reply handler then brings the menu, the box
 * or the stored list ID up to date. BrowserPUMTag joins the two halves: it names the list that the
 * next command acts on.
 */
#include "BrowserTab.h"

#include "DesktopBrowserView.h"
#include "InputBoxes.h"
#include "SearchHistory.h"
#include "SearchQuery.h"
#include "SessionReply.h"

#include "Dialogs.h"
#include "SVDropDownCombo.h"
#include "SVTKWProfiles.h"
#include "SVTKWRegistry.h"

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

Q_DECLARE_LOGGING_CATEGORY(lcBrowser)

namespace {

const QString kDefaultMark = QStringLiteral(" (Default)");
// Start of a list item's object name, followed by the list ID: list 12 is "BrowserPUM12", the name
// AddressListItem looks up.
const QString kItemPrefix = QStringLiteral("BrowserPUM");
// "&Create New Address List", "&Add URL...", "Set as D&efault", a separator, "&Delete...", a separator.
constexpr int kFixedItems = 6;

QString browserKey()
{
    return SessionUserKey(QGuiApplication::applicationDisplayName()) + QStringLiteral("\\WB");
}

}  // namespace

QString BrowserAddress(const QString& Typed)
{
    if (Typed.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)
        || Typed.startsWith(QLatin1String("https://"), Qt::CaseInsensitive))
        return Typed;
    return QStringLiteral("http://") + Typed;
}

TBrowserTab::TBrowserTab(TMainContext& Context, TSearchHistory& History, TBrowserViewFactory MakeView)
    : Context(Context)
    , History(History)
    , MakeView(std::move(MakeView))
    , Pages(Context.BrowserPages())
{
    // The widgets must exist before the replies are registered, because the handlers use WBCB and
    // BrowserPUM without a null check.
    BuildPage();
    BuildPopup();
    RegisterReplies();
    // The window system's context-menu gesture: a right button's press reaches no tab bar.
    QTabBar* tabs = Pages.MainPC->tabBar();
    tabs->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(tabs, &QWidget::customContextMenuRequested, this,
                     [this](const QPoint& Pos) { MainPCMouseUp(Qt::RightButton, Pos); });
    // Fires for switches made in code as well as by clicks, so a navigation that brings this tab
    // forward also sets up the toolbar. Pages other than these two leave the toolbar as it was.
    QObject::connect(Pages.MainPC, &QTabWidget::currentChanged, this, [this] {
        if (Pages.MainPC->currentWidget() == Pages.WBTS)
            WBTSShow();
        else if (Pages.MainPC->currentWidget() == Pages.FTVTS)
            FTVTSShow();
    });
}

TBrowserTab::~TBrowserTab() = default;

// Stacks the address panel, a stretch and the status bar. The stretch at index 1 holds the place
// that UseView gives to the first view.
void TBrowserTab::BuildPage()
{
    auto* panel = new QWidget(Pages.WBTS);
    panel->setObjectName(QStringLiteral("WBPanel"));
    WBCB = new QComboBox(panel);
    WBCB->setObjectName(QStringLiteral("WBCB"));
    WBCB->setEditable(true);
    // Keeps typed text out of the drop-down, whose entries are the URLs of the loaded address
    // list.
    WBCB->setInsertPolicy(QComboBox::NoInsert);
    WatchComboKeys(*WBCB, *this);
    // Only a choice from the drop-down: Enter is taken before the box would report it again.
    QObject::connect(WBCB, &QComboBox::activated, this, [this] { Navigate(WBCB->currentText()); });
    auto* panelLayout = new QHBoxLayout(panel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->addWidget(WBCB);
    WBSB = new QStatusBar(Pages.WBTS);
    WBSB->setObjectName(QStringLiteral("WBSB"));
    WBSB->setSizeGripEnabled(false);
    auto* layout = new QVBoxLayout(Pages.WBTS);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(panel);
    layout->addStretch(1);
    layout->addWidget(WBSB);
}

// The fixed entries take indexes 0 to 5 and the list items follow from 6. Another fixed entry
// needs kFixedItems raised with it, or BuildAddressLists would delete the last one as if it were a
// list.
void TBrowserTab::BuildPopup()
{
    BrowserPUM = new QMenu(Pages.WBTS);
    BrowserPUM->setObjectName(QStringLiteral("BrowserPUM"));
    const auto item = [this](const char* Name, const char* Caption, void (TBrowserTab::*Click)()) {
        QAction* added = BrowserPUM->addAction(QString::fromLatin1(Caption));
        added->setObjectName(QString::fromLatin1(Name));
        QObject::connect(added, &QAction::triggered, this, Click);
        return added;
    };
    BrowserPUMSaveAL = item("BrowserPUMSaveAL", "&Create New Address List", &TBrowserTab::BrowserPUMSaveALClick);
    BrowserPUMAddURLtoAL = item("BrowserPUMAddURLtoAL", "&Add URL to Address List", &TBrowserTab::BrowserPUMAddURLtoALClick);
    BrowserPUMSetasDefault = item("BrowserPUMSetasDefault", "Set as D&efault", &TBrowserTab::BrowserPUMSetasDefaultClick);
    BrowserPUM->addSeparator();
    BrowserPUMDeleteAL = item("BrowserPUMDeleteAL", "&Delete Address List", &TBrowserTab::BrowserPUMDeleteALClick);
    BrowserPUM->addSeparator();
    QObject::connect(BrowserPUM, &QMenu::aboutToShow, this, &TBrowserTab::BrowserPUMPopup);
    // An action group is exclusive by default, so checking one list unchecks the one before.
    listGroup_ = new QActionGroup(BrowserPUM);
}

void TBrowserTab::RegisterReplies()
{
    // Wraps a member function as a reply handler. The wrapper holds a plain this, so the tab must
    // still exist whenever one of these replies is dispatched.
    const auto branch = [this](TMainReplyEnd (TBrowserTab::*Reply)(const TMainReply&)) {
        return [this, Reply](const TMainReply& Answer) { return (this->*Reply)(Answer); };
    };
    Context.RegisterReply(TKWMethod::MethodSaveAddressList, branch(&TBrowserTab::SaveAddressListReply));
    Context.RegisterReply(TKWMethod::MethodDeleteAddressList, branch(&TBrowserTab::DeleteAddressListReply));
    Context.RegisterReply(TKWMethod::MethodSetDefaultAddressList, branch(&TBrowserTab::SetDefaultAddressListReply));
    Context.RegisterReply(TKWMethod::MethodGetAddressList, branch(&TBrowserTab::GetAddressListReply));
    Context.RegisterReply(TKWMethod::MethodAddToAddressList, branch(&TBrowserTab::AddToAddressListReply));
}

// --- The view ------------------------------------------------------------------------------------

void TBrowserTab::CreateBrowserControls()
{
    if (view_)
        return;
    QString why;
    std::unique_ptr<TBrowserView> view = MakeView(Pages.WBTS, why);
    UseView(std::move(view), why);
}

void TBrowserTab::UseView(std::unique_ptr<TBrowserView> View, const QString& Why)
{
    auto* layout = static_cast<QVBoxLayout*>(Pages.WBTS->layout());
    // Between the address panel and the status bar: an old view's widget leaves the layout with
    // it; before the first view a stretch holds the place.
    if (view_)
        view_.reset();
    else
        delete layout->takeAt(1);
    view_ = std::move(View);
    layout->insertWidget(1, view_->Widget(), 1);
    // The callbacks are members of the view and go with it, so each new view has to be given them
    // again.
    view_->OnStatusTextChange = [this](const QString& Text) { WBStatusTextChange(Text); };
    view_->OnCommandStateChange = [this](TBrowserCommand Command, bool Enabled) { WBCommandStateChange(Command, Enabled); };
    view_->OnBeforeNavigate = [this](const QUrl&) { WBBeforeNavigate2(); };
    view_->OnFailed = [this](const QString& Reason) {
        // Called from inside the failing view: it goes once its event has returned.
        QMetaObject::invokeMethod(this, [this, Reason] { FallBackToDesktop(Reason); }, Qt::QueuedConnection);
    };
    if (!Why.isEmpty())
        WBSB->showMessage(QStringLiteral("Web pages open in the desktop's web browser: %1.").arg(Why));
}

// Both command states are reset because the failed view may have left a button enabled, while the
// desktop view has no history to step through. The same calls copy the new view's address into the
// box, which is empty until it navigates.
void TBrowserTab::FallBackToDesktop(const QString& Why)
{
    UseView(std::make_unique<TDesktopBrowserView>(Pages.WBTS, Why), Why);
    WBCommandStateChange(TBrowserCommand::NavigateBack, false);
    WBCommandStateChange(TBrowserCommand::NavigateForward, false);
}

bool TBrowserTab::IsShown() const
{
    return Pages.MainPC->currentWidget() == Pages.WBTS;
}

void TBrowserTab::WBStatusTextChange(const QString& Text)
{
    WBSB->showMessage(Text);
}

// The toolbar's buttons belong to the results while their tab shows, so the page's own
// navigations in the background leave them alone.
void TBrowserTab::WBCommandStateChange(TBrowserCommand Command, bool Enabled)
{
    // Recorded even while another tab shows, so that WBTSShow can restore the buttons later.
    const bool back = Command == TBrowserCommand::NavigateBack;
    (back ? BrowserCanGoBack : BrowserCanGoForward) = Enabled;
    if (IsShown())
        (back ? Pages.BackTBtn : Pages.ForwardTBtn)->setEnabled(Enabled);
    if (view_)
        WBCB->setEditText(view_->LocationURL());
}

void TBrowserTab::WBBeforeNavigate2()
{
    Pages.MainPC->setCurrentWidget(Pages.WBTS);
}

// The three buttons are shared with the results, so each show handler replaces all the tooltips
// and takes the enabled states from its own source: the view's last reports here, the search
// history in FTVTSShow.
void TBrowserTab::WBTSShow()
{
    Pages.BackTBtn->setToolTip(QStringLiteral("Previous Page"));
    Pages.RefreshTBtn->setToolTip(QStringLiteral("Refresh Page"));
    Pages.ForwardTBtn->setToolTip(QStringLiteral("Next Page"));
    Pages.BackTBtn->setEnabled(BrowserCanGoBack);
    Pages.ForwardTBtn->setEnabled(BrowserCanGoForward);
    WBCB->setFocus();
}

void TBrowserTab::FTVTSShow()
{
    Pages.BackTBtn->setToolTip(QStringLiteral("Previous Results"));
    Pages.RefreshTBtn->setToolTip(QStringLiteral("Refresh Results"));
    Pages.ForwardTBtn->setToolTip(QStringLiteral("Next Results"));
    // The index is treated as counting from 1. With three entries, index 1 enables only Forward, 2
    // enables both and 3 only Back; 0 of 0 enables neither.
    Pages.BackTBtn->setEnabled(History.HistoryIndex > 1);
    Pages.ForwardTBtn->setEnabled(History.HistoryIndex < History.HistoryCount);
}

// Does nothing until a view has been made; GoForward and Refresh keep the same rule.
void TBrowserTab::GoBack()
{
    if (view_)
        view_->GoBack();
}

void TBrowserTab::GoForward()
{
    if (view_)
        view_->GoForward();
}

void TBrowserTab::Refresh()
{
    if (view_)
        view_->Refresh();
}

void TBrowserTab::Navigate(const QString& Typed)
{
    const QString address = BrowserAddress(Typed);
    if (!view_) {
        qCWarning(lcBrowser) << "No page is shown before the login has made the web view:" << address;
        return;
    }
    // Tolerant parsing repairs common slips in typed text, such as a stray percent sign, where
    // strict parsing would reject the address.
    view_->Navigate(QUrl(address, QUrl::TolerantMode));
}

void TBrowserTab::MainPCMouseUp(Qt::MouseButton Button, const QPoint& Pos)
{
    QTabBar* tabs = Pages.MainPC->tabBar();
    const int tab = tabs->tabAt(Pos);
    // A point beside the tabs gives -1; the current tab then stays, and a right-click opens that
    // tab's popup.
    if (tab >= 0)
        Pages.MainPC->setCurrentIndex(tab);
    if (Button != Qt::RightButton)
        return;
    // Opened once the button is up: the window system asks for the menu while it is still down,
    // and its release would close a menu already open.
    const QPoint at = tabs->mapToGlobal(Pos);
    QMetaObject::invokeMethod(
        this,
        [this, at] {
            // Decided when the queued call runs, by the tab current at that moment.
            if (IsShown())
                BrowserPUM->popup(at);
            else if (ShowResultsPUM)
                ShowResultsPUM(at);
        },
        Qt::QueuedConnection);
}

bool TBrowserTab::eventFilter(QObject* Watched, QEvent* Event)
{
    if (IsComboKeyTarget(WBCB, Watched) && Event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(Event)->key();
        // Key_Return is the main key, Key_Enter the one on the keypad.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Navigate(WBCB->currentText());
            return true;
        }
    }
    return QObject::eventFilter(Watched, Event);
}

// --- Address lists -------------------------------------------------------------------------------

void TBrowserTab::BuildAddressLists(const TKWLayoutMenus& Menus)
{
    // Set before the items are built, since the loop below compares each row with it. If no row
    // has this ID, nothing is checked and LoginAddressListItem stays null.
    BrowserPUMTag = Menus.AddressListID;
    LoginAddressListItem = nullptr;
    ClearAddressBox();
    // The returned list is a copy, so deleting items does not shift the indexes of the loop. A
    // deleted QAction removes itself from the menu and from its group.
    const QList<QAction*> items = BrowserPUM->actions();
    for (qsizetype n = kFixedItems; n < items.size(); ++n)
        delete items[n];
    for (const TKWLayoutRow& row : Menus.Rows) {
        if (!row.AddressList)
            continue;
        QAction* item = AddListItem(row.ID, row.Default ? row.Name + kDefaultMark : row.Name);
        if (row.ID == BrowserPUMTag) {
            item->setChecked(true);
            LoginAddressListItem = item;
        }
    }
}

void TBrowserTab::ShowAddress(const QString& URL)
{
    WBCB->setEditText(URL);
}

QString TBrowserTab::Address() const
{
    return WBCB->currentText();
}

void TBrowserTab::ClickLoginAddressListItem()
{
    // The pointer turns null if the item is deleted, for instance by DeleteAddressListReply.
    // trigger() takes the same path as a user's click, so it ends in LoadAddressList even when the
    // item is already checked.
    if (LoginAddressListItem)
        LoginAddressListItem->trigger();
}

// Keeps the ID twice: in the object name for AddressListItem, and in data() for LoadAddressList
// and SetDefaultAddressListReply. The menu must be the parent, because the lookup searches only
// its direct children.
QAction* TBrowserTab::AddListItem(int ID, const QString& Caption)
{
    auto* item = new QAction(Caption, BrowserPUM);
    item->setObjectName(kItemPrefix + QString::number(ID));
    item->setData(ID);
    item->setCheckable(true);
    listGroup_->addAction(item);
    BrowserPUM->addAction(item);
    // Clicks and trigger() emit triggered but setChecked does not, so marking an item as current
    // in code sends no request.
    QObject::connect(item, &QAction::triggered, this, [this, item] { LoadAddressList(item); });
    return item;
}

QAction* TBrowserTab::AddressListItem(int ID) const
{
    return BrowserPUM->findChild<QAction*>(kItemPrefix + QString::number(ID), Qt::FindDirectChildrenOnly);
}

void TBrowserTab::ClearAddressBox()
{
    WBCB->clear();
    // Typed text is not an item, so the edit field is emptied explicitly.
    WBCB->clearEditText();
}

// Stores the ID as text for the current user; "0" means no list, as DeleteAddressListReply writes
// it.
void TBrowserTab::RememberAddressList(const QString& ID)
{
    TKWRegSaveSetting(platform::RegistryRoot::CurrentUser, browserKey(), QStringLiteral("AL"), ID);
}

// Changing the lists is an administrator's; any user chooses and loads them.
void TBrowserTab::BrowserPUMPopup()
{
    // Runs each time the popup is about to show, so captions and visibility follow the role, the
    // current list and the typed text of that moment.
    const bool administrator = CurrentProfile.Role == 0;
    QAction* current = AddressListItem(BrowserPUMTag);
    const QString typed = WBCB->currentText().trimmed();
    BrowserPUMSaveAL->setVisible(administrator);
    if (current)
        BrowserPUMAddURLtoAL->setText(QStringLiteral("Add '") + typed + QStringLiteral("' to '") + current->text()
                                      + QLatin1Char('\''));
    // Without a current list the captions keep their old text, but the entries that carry them are
    // hidden. Adding also needs typed text: "a.b" with list "Work" reads "Add 'a.b' to 'Work'".
    BrowserPUMAddURLtoAL->setVisible(administrator && current && !typed.isEmpty());
    if (current) {
        BrowserPUMSetasDefault->setText(QStringLiteral("Set '") + current->text() + QStringLiteral("' as D&efault"));
        BrowserPUMDeleteAL->setText(QStringLiteral("&Delete Address List '") + current->text() + QLatin1Char('\''));
    }
    BrowserPUMSetasDefault->setVisible(administrator && current);
    BrowserPUMDeleteAL->setVisible(administrator && current);
}

// The tag moves to the chosen list before the server answers, so popup commands act on it at once.
// The stored ID follows only in GetAddressListReply.
void TBrowserTab::LoadAddressList(QAction* Item)
{
    // A click has already checked the item; a direct call has not.
    Item->setChecked(true);
    BrowserPUMTag = Item->data().toInt();
    SendOnMainTP(Context, TKWMethod::MethodGetAddressList, QStringLiteral("Get Address List"),
         QStringLiteral("Loading Address List '") + Item->text() + QStringLiteral("' - Waiting on Reply..."),
         {QString::number(BrowserPUMTag)});
}

// Cancelling sends nothing. The menu item is left to SaveAddressListReply, since the reply brings
// the ID it needs.
void TBrowserTab::BrowserPUMSaveALClick()
{
    const std::optional<QString> answer = AskForText(QStringLiteral("Please enter an Address List Name:"), Context.Owner());
    if (!answer)
        return;
    const QString name = answer->trimmed();
    SendOnMainTP(Context, TKWMethod::MethodSaveAddressList, QStringLiteral("Save Address List"),
         QStringLiteral("Creating Address List '") + name + QStringLiteral("' - Waiting on Reply..."), {name});
}

void TBrowserTab::BrowserPUMAddURLtoALClick()
{
    // The URL is trimmed as in BrowserPUMPopup, so what is sent matches the caption, without the
    // prefix Navigate would add.
    SendOnMainTP(Context, TKWMethod::MethodAddToAddressList, QStringLiteral("Add to Address List"),
         QStringLiteral("Adding URL to Address List - Waiting on Reply..."),
         {QString::number(BrowserPUMTag), WBCB->currentText().trimmed()});
}

// The mark in the menu moves only when SetDefaultAddressListReply arrives.
void TBrowserTab::BrowserPUMSetasDefaultClick()
{
    if (!platform::Dialogs::askYesNo(QStringLiteral("Set the current Address List as the Default?"), Context.Owner()))
        return;
    SendOnMainTP(Context, TKWMethod::MethodSetDefaultAddressList, QStringLiteral("Set Default Address List"),
         QStringLiteral("Setting Default Address List - Waiting on Reply..."), {QString::number(BrowserPUMTag)});
}

void TBrowserTab::BrowserPUMDeleteALClick()
{
    if (!platform::Dialogs::askYesNo(QStringLiteral("Delete the current Address List?"), Context.Owner()))
        return;
    SendOnMainTP(Context, TKWMethod::MethodDeleteAddressList, QStringLiteral("Delete Address List"),
         QStringLiteral("Deleting Address List - Waiting on Reply..."), {QString::number(BrowserPUMTag)});
}

// --- Replies -------------------------------------------------------------------------------------

TMainReplyEnd TBrowserTab::SaveAddressListReply(const TMainReply& Reply)
{
    // The reply carries the ID, then the name: "12" and "Work" add a checked item "Work" and make
    // 12 the current and remembered list. The box is emptied because it may still hold the
    // previous list's URLs.
    const int id = Reply.Items.value(0).toInt();
    ClearAddressBox();
    AddListItem(id, Reply.Items.value(1))->setChecked(true);
    BrowserPUMTag = id;
    RememberAddressList(QString::number(id));
    return TMainReplyEnd::SharedEnd;
}

TMainReplyEnd TBrowserTab::DeleteAddressListReply(const TMainReply& Reply)
{
    ClearAddressBox();
    // When no item has this ID, the lookup gives nullptr and delete does nothing.
    delete AddressListItem(Reply.Items.value(0).toInt());
    BrowserPUMTag = 0;
    RememberAddressList(QStringLiteral("0"));
    return TMainReplyEnd::SharedEnd;
}

TMainReplyEnd TBrowserTab::SetDefaultAddressListReply(const TMainReply& Reply)
{
    const int id = Reply.Items.value(0).toInt();
    const QList<QAction*> items = BrowserPUM->actions();
    for (qsizetype n = kFixedItems; n < items.size(); ++n) {
        QAction* item = items[n];
        QString caption = item->text();
        // The mark is stripped from each caption before one gets it back, so a repeated reply
        // cannot double it. Moving the default from "Work (Default)" to "Home" leaves "Work" and
        // "Home (Default)".
        caption.remove(kDefaultMark);
        item->setText(item->data().toInt() == id ? caption + kDefaultMark : caption);
    }
    return TMainReplyEnd::SharedEnd;
}

TMainReplyEnd TBrowserTab::GetAddressListReply(const TMainReply& Reply)
{
    ClearAddressBox();
    // The first item is the list's ID and the rest are its URLs: "7", "a.b", "c.d" fills the box
    // with a.b and c.d.
    WBCB->addItems(Reply.Items.mid(1));
    // Filling an empty combo box selects its first entry and shows it in the edit field; clearing
    // that leaves no URL looking chosen.
    WBCB->clearEditText();
    RememberAddressList(Reply.Items.value(0));
    return TMainReplyEnd::SharedEnd;
}

TMainReplyEnd TBrowserTab::AddToAddressListReply(const TMainReply& Reply)
{
    // Adding to an empty box would put the new URL in the edit field, so the user's text is saved
    // and put back.
    const QString typed = WBCB->currentText();
    WBCB->addItem(Reply.Items.value(1));
    WBCB->setEditText(typed);
    return TMainReplyEnd::SharedEnd;
}
