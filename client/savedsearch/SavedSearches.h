#pragma once

#include "MainReplies.h"
#include "SavedSearchStore.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

class QAction;
class QIcon;
class QMenu;
class QToolBar;
class TMainContext;
class TSVTP;
class TSearchQuery;

// Who runs a saved search: a toolbar button, a button of the saved-resource tab, or the alerts
// window (an alert run, on the alerts window's own request component).
enum class TSavedSearchSender { Toolbar, Tab, Alerts };

// The saved searches and resources of the session's saved-search folder: the toolbar's and the
// tab's records, running them, and the main window's state of the login saved search. The files
// are the only lasting state; the records are rebuilt from them.
class TSavedSearches : public QObject {
    Q_OBJECT
public:
    TSavedSearches(TMainContext& Context, TSearchQuery& Query);

    // Index = a toolbar button's tag; deleted entries keep an empty name until the next build.
    QList<TKWTBSS> SavedSearchButtons;
    // The tab's entries, in the listing's order.
    QList<TKWTBSS> SavedResourceButtons;
    QString LoginSavedSearchName;
    int LoginSavedSearchIndex = -1;
    // Set by the alerts window before it runs a saved search to show an alert's results.
    bool AlertResultsSearch = false;

    // What belongs to other features: the browser tab opens an address; the result layouts clear
    // the results and choose the layout with this menu tag ("0" is "[None]"), false when no
    // layout carries it; the alerts window's request component.
    std::function<void(const QString& URL)> OpenURL;
    std::function<bool(const QString& LayoutTag)> ChooseLayout;
    std::function<TSVTP*()> AlertTP;
    // The tab's "Clear Results": the results tree's own command.
    std::function<void()> ClearResults;

    // The folder, ending in a separator ("" without a session).
    static QString Folder();

    // Rebuilds the toolbar's records from the folder and their buttons after the toolbar's own
    // (pictures of 24 pixels, 16 on the compact toolbar); a hidden toolbar keeps what it had.
    void LoadSavedSearchButtons();
    // Rebuilds the tab's records, and its buttons while it shows.
    void LoadSavedResourceButtons();
    // The tab's buttons and labels, and its create button's state: when the tab is shown.
    void SavedSearchTSShow();
    // The popup over a button (Index set before) or over the toolbar.
    void SSPUMPopup(const QPoint& GlobalPosition);
    // The index of the toolbar record that names this entry, -1 when none does.
    int ToolbarIndexOf(const QString& Name) const;

    // Opens a resource or sends the saved search's query; true when a request went out (the
    // query, or the lookup that the custom search form runs before it), so an alert run can tell
    // a run that sent nothing.
    bool ExecuteSavedSearchClick(TSavedSearchSender Sender, int Index);

    // The entry the popup's commands act on: a toolbar index, -1 for none. A tab's entry is found
    // on the toolbar by its name, so a create or delete since the last build cannot redirect them.
    int PopupSavedSearchIndex = -1;
    void SetPopupEntryFromTab(int TabIndex);

    // The settings window of a saved search (index and name), modal or not; the saved-search
    // settings form's until it exists.
    std::function<void(int Index, const QString& Name, bool Modal)> OpenSettings;
    // The query of the last search, for "Create Saved Search".
    std::function<QStringList()> LastQueryParams;

    // "Saved Search" ("Report" in Merrowfen), "URL Resource", "File Resource", "Folder Resource".
    static QString KindLabel(std::uint8_t Kind);
    static QString KindExtension(std::uint8_t Kind);  // ".svss" for a saved search

    // Popup commands on the entry PopupSavedSearchIndex names.
    void SSPUMCreateSavedSearchClick(std::uint8_t Kind);
    void SavedSearchBtnClick();
    void SSPUMModifySavedSearchNameClick();
    void SSPUMModifySavedSearchImageClick();
    void SSPUMRemoveSavedSearchImageClick();
    void SSPUMModifySavedSearchFieldFilterClick();
    void SSPUMExecuteSavedSearchUponLoginClick();
    void SSPUMDeleteSavedSearchClick();
    // Sends the entry's archive to the server (MethodPublishSavedSearch) on the main component.
    void SSPUMPublishSavedSearchClick();

Q_SIGNALS:
    // A toolbar entry made, renamed or deleted (by its toolbar index): what shows the saved
    // searches elsewhere, the alerts window's rows among them, follows.
    void SavedSearchCreated(int Index);
    void SavedSearchRenamed(int Index, const QString& Name);
    void SavedSearchDeleted(int Index);
    // The toolbar's records were built anew from the folder: their indices may name other entries.
    void SavedSearchesReloaded();

private:
    TMainReplyEnd PublishReply(const TMainReply& Reply);
    TMainReplyEnd DownloadReply(const TMainReply& Reply);
    void UploadArchive(const QString& Name);
    bool ReadEntry(const TSavedSearchFile& File, bool WithAlert, int Index, TKWTBSS& Entry);
    void Tell(const QString& Problem);
    QIcon Picture(const QString& Name, int Side);
    TKWTBSS* PopupEntry();
    // The name asked for a new entry, checked; nothing when cancelled or refused.
    std::optional<QString> AskNewName(std::uint8_t Kind, bool TopMost, bool OnlySvss2);
    // The picture dialog until a non-empty file or cancel; "" for none.
    QString AskPicture(const QString& Prompt, bool Loop);
    int AppendEntry(const QString& Name, std::uint8_t Kind);
    void OpenResource(const TKWTBSS& Entry);
    void ApplyFieldFilter(TKWTBSS& Entry, bool Alert);
    bool SendQuery(TKWTBSS& Entry, int Index, bool Alert);

    bool eventFilter(QObject* Watched, QEvent* Event) override;
    void BuildToolbarButtons(QToolBar* TB);
    void AddToolbarButton(QToolBar* TB, int Index);
    void ClearToolbarButtons();
    void HookWindowParts();
    void HookTab();
    void PSContextPopup(QToolBar* TB, const QPoint& Position);
    void ShowLoginMark();
    void ShowPicture(int Index, const QIcon& Picture);

    TMainContext& Context;
    TSearchQuery& Query;
    QList<QPointer<QAction>> ToolbarActions;
    QPointer<QMenu> SSPUM;
    QPointer<QWidget> SavedSearchSB;
    QPointer<QWidget> HookedTab;
    QPointer<QToolBar> HookedToolbar;
    QSet<QString> ToldProblems;
};
