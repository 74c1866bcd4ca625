#pragma once

#include <QString>

#include <memory>

class TAlertsFrm;
class TArchiveExport;
class TBrowserTab;
class TCheckOutCommands;
class TCommentSheetCommands;
class TDocumentCommands;
class TDocumentRetrieval;
class TDynaSubfolders;
class TEmailDocuments;
class TExportAllData;
class TOtherExports;
class TPortalPublishing;
class TRavelbookCommands;
class TPostrelPublishing;
class TTreeArchiveExport;
class TMainContext;
class TMainSearch;
class TPrintCommands;
class TRecordCommands;
class TRecordsManagementCommands;
class TDocumentSyncCommands;
class TResultLayouts;
class TResultsPopup;
class TSavedSearches;
class TWindowModes;
class TWorkTraysFrm;

// The feature units of the main window besides searching (layouts, the browser tab, the results
// popup and its commands, documents, saved searches, exports). Each reaches the window only
// through the context and registers its popup items with the context's routes and its reply
// branches with the main reply handler; the window owns this one object and nothing of theirs.
class TMainFeatures {
public:
    TMainFeatures(TMainContext& Context, TMainSearch& Search);
    ~TMainFeatures();
    TMainFeatures(const TMainFeatures&) = delete;
    TMainFeatures& operator=(const TMainFeatures&) = delete;

    // The results popup and its drop menu, made first: the command units find their items and
    // submenus there (Popup->Item, Popup->Submenu) and route them through the context.
    std::unique_ptr<TResultsPopup> Popup;
    // View, e-mail and check out documents; the download loop on TP.
    TDocumentRetrieval& Retrieval() { return *retrieval_; }
    TEmailDocuments& Email() { return *email_; }
    TCheckOutCommands& CheckOut() { return *checkOut_; }
    // The result layouts (their popup over the results tab, their toolbar) and the dynamic
    // subfolders (the popup's "View by" item and submenus).
    TResultLayouts& Layouts() { return *layouts_; }
    TDynaSubfolders& DynaSubfolders() { return *dynaSubfolders_; }
    // The exports of the results to local files.
    TExportAllData& ExportAllData() { return *exportAllData_; }
    TTreeArchiveExport& TreeArchiveExport() { return *treeArchiveExport_; }
    TArchiveExport& ArchiveExport() { return *archiveExport_; }
    TSavedSearches& SavedSearches() { return *savedSearches_; }

    // The alerts window lists, runs and shows the saved searches' alerts through these.
    void ConnectSavedSearchAlerts(TAlertsFrm& Alerts);
    // The drawers window shows the document types' icons the results keep, repaints when they
    // arrive, and sends new revisions of published documents to the portal.
    void ConnectDrawers(TWorkTraysFrm& Drawers);

    // The comment-sheets window's commands: File > "Comment Sheets", "Comments Assigned to Me" and
    // the popup's "Comment Sheets" items.
    TCommentSheetCommands& CommentSheets() { return *commentSheets_; }

    // Publishing to the web portal, the transfer back, the portal login and the recently
    // published documents' buttons.
    TPortalPublishing& Portal() { return *portal_; }
    // Publishing documents by e-mail through Postrel.
    TPostrelPublishing& Postrel() { return *postrel_; }

    // The results popup's Ravelbook items, made again from the session's Ravelbooks at login.
    TRavelbookCommands& Ravelbooks() { return *ravelbooks_; }

    TBrowserTab& Browser() { return *browser_; }
    TWindowModes& WindowModes() { return *windowModes_; }

private:
    // "Saved Search Settings" for one saved search, made for this use.
    void OpenSavedSearchSettings(int Index, const QString& Name, bool Modal);
    bool ChooseSavedLayout(const QString& Tag);

    TMainContext& Context;
    TMainSearch& Search;
    std::unique_ptr<TDocumentRetrieval> retrieval_;
    std::unique_ptr<TEmailDocuments> email_;
    std::unique_ptr<TCheckOutCommands> checkOut_;
    std::unique_ptr<TDocumentCommands> documentCommands_;
    std::unique_ptr<TPrintCommands> printCommands_;
    std::unique_ptr<TResultLayouts> layouts_;
    std::unique_ptr<TDynaSubfolders> dynaSubfolders_;
    std::unique_ptr<TExportAllData> exportAllData_;
    std::unique_ptr<TOtherExports> otherExports_;
    std::unique_ptr<TTreeArchiveExport> treeArchiveExport_;
    std::unique_ptr<TArchiveExport> archiveExport_;
    std::unique_ptr<TBrowserTab> browser_;
    std::unique_ptr<TWindowModes> windowModes_;
    std::unique_ptr<TRecordCommands> recordCommands_;
    std::unique_ptr<TRecordsManagementCommands> recordsManagement_;
    std::unique_ptr<TSavedSearches> savedSearches_;
    std::unique_ptr<TCommentSheetCommands> commentSheets_;
    std::unique_ptr<TPortalPublishing> portal_;
    std::unique_ptr<TRavelbookCommands> ravelbooks_;
    std::unique_ptr<TPostrelPublishing> postrel_;
    std::unique_ptr<TDocumentSyncCommands> documentSync_;
};
