#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class TKeywordSearch;
class TMainContext;
class TResultsTree;
class TSearchQuery;
class TSVTP;
struct TMainReply;
enum class TMainReplyEnd;

// The refresh of the last search, and the source documents: the records that belong to the same
// master-document-type record as a chosen record, found by a short chain of requests on the main
// request component that ends in a search.
class TSourceDocuments {
public:
    TSourceDocuments(TMainContext& Context, TSearchQuery& Query, TResultsTree& Results, TKeywordSearch& Keyword);

    int SourceMDTID = 0;
    int SourceUDFID = 0;  // 0 while it is looked up by name, -1 for no field criterion
    QString SourceUDFName;
    int SourceUDFFormat = 0;
    QString SourceUDFValue;
    QStringList SourceCriterion;

    // The session's source-documents field (login reply field 56); 0 for none.
    int SessionSourceDocsField = 0;

    // Clear Results of the window.
    std::function<void()> ClearResults;
    // Switches to the result layout of source-documents searches.
    std::function<void()> UseSourceDocsLayout;
    // The Browser tab is the active page of the result area; a refresh then reloads the browser.
    std::function<bool()> BrowserActive;
    std::function<void()> ReloadBrowser;
    // "Create Saved Search" becomes available after a refresh.
    std::function<void()> EnableSavedSearchButton;

    // The toolbar's Refresh (and F5): reloads the browser's page while the Browser tab shows.
    void RefreshTBtnClick();
    // Brings the results forward and runs the last query again: the end of every command whose
    // point is a search (source documents, a layout change, a comment sheet's linked records).
    void ShowResultsAndSearch();
    void SourceDocsTBtnClick();
    void PUMFilterResultsClick(int ClickedColumn);
    void ShowSourceDocuments(const QString& MDTIDs, int FieldID, bool NoCriterion);

private:
    void SearchAgain();
    void RefreshSearch();
    void SendOnTP(int Method, const QString& MethodText, const QString& ActiveMsg, const QStringList& Params);
    TMainReplyEnd RecordUDFReply(const TMainReply& Reply);
    TMainReplyEnd RecordMDTIDReply(const TMainReply& Reply);
    TMainReplyEnd UDFIDByNameReply(const TMainReply& Reply);

    TMainContext& Context;
    TSearchQuery& Query;
    TResultsTree& Results;
    TKeywordSearch& Keyword;
};
