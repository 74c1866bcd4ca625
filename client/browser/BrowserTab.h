#pragma once

#include "BrowserViewFactory.h"
#include "MainContext.h"
#include "MainReplies.h"

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class QAction;
class QActionGroup;
class QComboBox;
class QMenu;
class QStatusBar;
class TSearchHistory;
struct TKWLayoutMenus;

// "http://" in front of an address that names neither "http://" nor "https://" (in any case).
QString BrowserAddress(const QString& Typed);

// The Browser tab: the address box `WBCB`, the web view, the status bar `WBSB`, and the address
// lists the server keeps per user, chosen and kept in the popup `BrowserPUM`. While the tab shows,
// the toolbar's back, refresh and forward buttons act on the view.
class TBrowserTab : public QObject {
    Q_OBJECT

public:
    TBrowserTab(TMainContext& Context, TSearchHistory& History, TBrowserViewFactory MakeView = MakeBrowserView);
    ~TBrowserTab() override;

    QComboBox* WBCB = nullptr;
    QStatusBar* WBSB = nullptr;
    QMenu* BrowserPUM = nullptr;
    QAction* BrowserPUMSaveAL = nullptr;
    QAction* BrowserPUMAddURLtoAL = nullptr;
    QAction* BrowserPUMSetasDefault = nullptr;
    QAction* BrowserPUMDeleteAL = nullptr;

    // The view's last reported command states.
    bool BrowserCanGoBack = false;
    bool BrowserCanGoForward = false;
    // The popup's tag: the current address list, 0 for none.
    int BrowserPUMTag = 0;
    // The list chosen at login, loaded again after every layout reply.
    QPointer<QAction> LoginAddressListItem;

    // Makes the view once; later calls keep it.
    void CreateBrowserControls();
    TBrowserView* View() const { return view_.get(); }
    bool IsShown() const;

    // Login: the popup's list items from the session's rows (the stored or default list is
    // checked and remembered), and the remembered address shown without navigating.
    void BuildAddressLists(const TKWLayoutMenus& Menus);
    void ShowAddress(const QString& URL);
    QString Address() const;
    // After every reply to the layout request: the list chosen at login is loaded again.
    void ClickLoginAddressListItem();

    void WBTSShow();
    void FTVTSShow();
    void GoBack();
    void GoForward();
    void Refresh();
    void Navigate(const QString& Typed);

    void BrowserPUMPopup();
    void LoadAddressList(QAction* Item);
    void BrowserPUMSaveALClick();
    void BrowserPUMAddURLtoALClick();
    void BrowserPUMSetasDefaultClick();
    void BrowserPUMDeleteALClick();

    // A right-click on the Results tab opens the layouts popup `ResultsPUM` at that screen point.
    std::function<void(const QPoint& GlobalPos)> ShowResultsPUM;
    // A click on the tab strip: the tab under it becomes active; the right button opens the popup
    // of that tab.
    void MainPCMouseUp(Qt::MouseButton Button, const QPoint& Pos);

    // The item of an address list, nullptr when there is none.
    QAction* AddressListItem(int ID) const;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void BuildPage();
    void BuildPopup();
    void RegisterReplies();
    void UseView(std::unique_ptr<TBrowserView> View, const QString& Why);
    void FallBackToDesktop(const QString& Why);
    void WBStatusTextChange(const QString& Text);
    void WBCommandStateChange(TBrowserCommand Command, bool Enabled);
    void WBBeforeNavigate2();
    QAction* AddListItem(int ID, const QString& Caption);
    void ClearAddressBox();
    void RememberAddressList(const QString& ID);

    TMainReplyEnd SaveAddressListReply(const TMainReply& Reply);
    TMainReplyEnd DeleteAddressListReply(const TMainReply& Reply);
    TMainReplyEnd SetDefaultAddressListReply(const TMainReply& Reply);
    TMainReplyEnd GetAddressListReply(const TMainReply& Reply);
    TMainReplyEnd AddToAddressListReply(const TMainReply& Reply);

    TMainContext& Context;
    TSearchHistory& History;
    TBrowserViewFactory MakeView;
    TBrowserPages Pages;
    QActionGroup* listGroup_ = nullptr;
    std::unique_ptr<TBrowserView> view_;
};
