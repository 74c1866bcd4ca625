#pragma once

#include "MainReplies.h"
#include "SVTKWDecs.h"

#include <QIcon>
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>

class QAction;
class QLabel;
class QTabWidget;
class TCheckInContext;
class TCheckInOpenings;
class TPendingInsert;
struct TMainComponents;
class TCommandRoutes;
class QProgressBar;
class QToolBar;
class QWidget;
class TSVTP;
class TreeGridView;
struct TKWClientPreferences;
struct TKWDynaSubfolderHistory;
struct TKWSearchOptions;
struct TWindowModeControls;
struct TSearchHandoff;

// The user-defined-field columns of the results tree, which the window keeps between runs.
struct TResultsColumns {
    QString& UDFColConfig;
    QStringList& UDFFormats;  // one format code a column, in column order
    QStringList& UDFNames;    // one caption a column
};

// The page control of the results and the browser, its two pages, and the toolbar buttons that
// act on the page shown.
struct TBrowserPages {
    QTabWidget* MainPC = nullptr;
    QWidget* FTVTS = nullptr;
    QWidget* WBTS = nullptr;
    QAction* BackTBtn = nullptr;
    QAction* RefreshTBtn = nullptr;
    QAction* ForwardTBtn = nullptr;
};

// What the search and results features reach of the main window: its session, its two request
// components, the results tree, the status outputs of the visible search tab, the branches of the
// main reply handler and the search options. The window implements it; tests give their own.
class TMainContext {
public:
    virtual ~TMainContext() = default;

    // Owns the features' message boxes.
    virtual QWidget* Owner() = 0;
    virtual TSVTP& TP() = 0;
    virtual TSVTP& SearchTP() = 0;
    virtual TreeGridView& ResultsTree() = 0;
    // Brings the results page forward and gives the tree the focus; with KeepKeywordFocus the
    // keyword box keeps it while the user is typing there.
    virtual void ShowResultsPage(bool KeepKeywordFocus = false) = 0;
    // The label and bar of the visible search tab, or of the window's own status panel when the
    // left panel is hidden.
    virtual QLabel* ActiveStatusLabel() = 0;
    virtual QProgressBar* ActiveStatusBar() = 0;
    // A reply of the main request component for this method goes to the branch.
    virtual void RegisterReply(TKWMethod Method, TMainReplyBranch Branch) = 0;
    virtual TKWSearchOptions SearchOptions() const = 0;
    virtual void ShowSearchOptionsForm() = 0;
    virtual const TKWClientPreferences& Preferences() const = 0;
    virtual TResultsColumns Columns() = 0;
    // The Filters tab is in use (every edition but Tutorvale).
    virtual bool FiltersEnabled() const = 0;
    // View > "&BC Scan".
    virtual bool BCScanChecked() const = 0;
    virtual TSearchHandoff& Handoff() = 0;
    // The shared image list of small file icons.
    virtual QList<QIcon>& ShellIconList() = 0;
    // The items of the results popup, what carries each out, and the popup's latest preparation.
    virtual TCommandRoutes& Commands() = 0;

    // Portal publishing: logs in again, to the portal's server (PortalMode) or back to the DMS; with
    // TransferPending that login then moves the documents fetched from the portal into the DMS.
    virtual void SwitchPortalLogin(bool PortalMode, bool TransferPending) = 0;

    // The browser tab: its page beside the results and the toolbar's page buttons.
    virtual TBrowserPages BrowserPages() = 0;

    // The window's view modes: what the "&View" menu's toolbar and collapse items act on.
    virtual TWindowModeControls WindowModeControls() = 0;

    // Alerts: the pop-up keeps clear of the window when it is collapsed to its toolbar.
    virtual QRect MainWindowRect() const = 0;
    virtual bool CollapsedToToolbar() const = 0;
    // The session caches master-document-type records on this computer: their editors load them.
    virtual bool CRCMode() const = 0;

    // Document retrieval: while a download loop runs on TP, each failed download is told to
    // Failed (after the reply handler's warning, which a loop saving to a drive goes without);
    // EndDownloadLoop gives TP's failures back to the reply handler.
    virtual void BeginDownloadLoop(std::function<void(int ID)> Failed) = 0;
    virtual void EndDownloadLoop() = 0;
    // A command about to send on TP ends a running download loop first, and tells the user.
    virtual void EndDownloadLoopForOtherCommand() = 0;
    // Document commands: the roads into the check-in form, the copy of a record that takes a
    // file, what the check-in windows need of the window, and the list components the commands
    // share; nullptr while the window has none.
    virtual TCheckInOpenings* CheckInOpenings() = 0;
    virtual TPendingInsert* PendingInsert() = 0;
    virtual TCheckInContext* CheckInContext() = 0;
    virtual TMainComponents* Components() = 0;
    // Result layouts and dynamic subfolders.
    virtual QToolBar& ResultsToolbar() = 0;                   // FTVTB, above the results tree
    virtual void SetResultsCaption(const QString& Caption) = 0;  // the results tab's
    virtual void SetLayoutID(int LayoutID) = 0;               // "LOID" of TP, GSTP and SearchTP
    // Read at login and kept at a real close with the search options.
    virtual TKWDynaSubfolderHistory& DynaSubfolderHistory() = 0;

    // Record commands: View > "L&oop Mode", the toolbar's Refresh, and the window's own status
    // outputs whatever page shows.
    virtual bool LoopModeChecked() const = 0;
    virtual void Refresh() = 0;
    virtual QLabel* MainStatusLabel() = 0;
    virtual QProgressBar* MainStatusBar() = 0;
    // Saved searches: the toolbar their buttons join (none while it is hidden), the saved-search
    // tab with its create button, and whether the toolbar has its compact size.
    virtual QToolBar* SavedSearchToolbar() = 0;
    virtual QWidget* SavedSearchTab() = 0;
    virtual bool CompactToolbar() const = 0;
};
