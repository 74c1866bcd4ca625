#pragma once

#include "SVTKWDecs.h"

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <optional>

class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QTabWidget;
class QToolButton;
class QVBoxLayout;
class TMainContext;
class TSVBool;
class TSVDTP2;
class TSVFieldControl;
class TSVInt;
class TSVLUS;
class TSVTP;
class TSVTxt;
class TSVUDFs;
class TSearchQuery;
class TreeGridView;
struct TKWTBSS;
struct TSearchFormFields;


// "Custom Search Form": an administrator defines once per database which fields a record search
// offers (the "Design" page, a check list of fields kept on the server), and every user searches
// with that definition (the "Search" page, one input a field). It also builds and sends the
// record query of its own search and of saved searches that look up master-document-type records
// first.
class TCSFFrm : public QDialog {
public:
    explicit TCSFFrm(QWidget* Owner = nullptr);
    ~TCSFFrm() override;

    // What the form reaches of the main window, set once the window has made its searches.
    TMainContext* Context = nullptr;
    TSearchQuery* Query = nullptr;
    // The saved search of a toolbar index, or nullptr.
    std::function<TKWTBSS*(int Index)> SavedSearchOf;
    // The main window's "...using &Custom Search Form" item.
    std::function<void()> UsingCSFClick;
    // The alerts window's request component for alert runs, and what it is told of an alert run
    // whose lookup went out on this form's component: the lookup found nothing (its reply is
    // the alert's), failed, or found records but no query went out after it. Until the alerts
    // window is connected an alert run sends nothing.
    std::function<TSVTP*()> AlertTP;
    std::function<void(const QString& ResponseText, int ID)> AlertLookupEmpty;
    std::function<void(const QString& StatusText, int StatusCode, int ID)> AlertLookupFailed;
    std::function<void(int ID)> AlertSentNothing;
    // For an alert run: the alert's own lookup list and its two restrictions.
    QStringList AlertMDTQueryIDs;
    // The next saved search's run shows an alert's results (the header "AlertResultsSearch").
    bool AlertResultsSearch = false;

    QTabWidget* PC;
    QWidget* TS1;
    QWidget* TS2;
    TreeGridView* SFFTV;
    QToolButton* SFSBtnUp;
    QToolButton* SFSBtnDown;
    QScrollArea* SB;
    QPushButton* SearchOptionsBtn;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;
    QLabel* StatusLbl;
    QProgressBar* StatusPB;
    QMenu* SFPUM;
    TSVTP* TP;
    TSVUDFs* UDFs;

    QList<TSVTxt*> TxtFields;
    QList<TSVInt*> IntFields;
    QList<TSVDTP2*> DateFields;
    QList<TSVBool*> BoolFields;
    QList<TSVLUS*> LookupFields;
    QList<TSVLUS*> OtherLookups;  // the built-in lookups named "LUS<n>"

    QStringList MDTRecordIDs;
    bool ForAlert = false;
    bool DefaultFormPending = false;

    // The built-in fields the design page always offers, in its order (captions by the kit's
    // `BuiltInFieldCaption`).
    static const QList<int>& BuiltInFieldIDs();
    static bool IsFixedField(int ID);

    // Page choice of the two menu items.
    void ShowDesignPage();
    void ShowSearchPage();
    bool DesignMode() const;

    void FormShow();
    void OKBtnClick();
    void AddUserDefinedFieldClick(bool MDTFields);
    void RemoveUserDefinedFieldClick();

    // SavedSearch: the index in the saved searches, or -1 for the search page's fields. True when
    // a request went out: the lookup, or the query itself when there is nothing to look up. An
    // alert's run sends nothing while a lookup the user started is out.
    bool ExecuteSearch(int SavedSearch, bool ForAlert);
    bool ExecuteQuery(int SavedSearch);

    // The definition rows as MethodCreateCustomSF posts them, in the tree's order.
    QStringList DefinitionParams() const;

protected:
    void showEvent(QShowEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void TPComplete(const QString& ResponseText, const QStringList& ResponseHeaders, int ID);
    void TPFailure(const QString& StatusText, int StatusCode, int ID);
    void CopyMainConnection(TSVTP& Target, bool WithUserAgent) const;
    // A request of the form's own on TP, without the transfer window.
    void SendOnTP(TKWMethod Method, const QString& MethodText, const QString& ActiveMsg, const QStringList& Headers,
                  const QStringList& Params);
    void BuildDesign(const QList<QStringList>& Rows);
    void BuildSearch(const QList<QStringList>& Rows);
    TSVFieldControl* AddSearchControl(int ID, const QString& Caption, int Kind);
    // The lookup of a field's kind; nullptr for a kind of another control.
    TSVLUS* NewSearchLookup(int ID, int Kind);
    // The search page's controls but OtherLookups.
    TSearchFormFields FormFields();
    void FreeSearchControls();
    void SFPUMPopup(const QPoint& Position);
    void LookupReply(const QString& ResponseText, int ID);
    // The criteria of the search page's controls with Tag 1 (the lookup) or without; nothing when
    // a field's check failed.
    std::optional<QStringList> LookupCriteria();
    bool FillFormQuery(QStringList& Slots);
    bool SendQuery(TSVTP& Target, int SavedSearch, bool FromForm);
    // The alert's lookup is over; silenced by another request, its run ends without a query.
    void EndAlertLookup(bool Silenced);

    int SavedSearchIndex = -1;
    int alertLookup_ = -1;  // the alert whose lookup is out on TP, -1 for none
    bool userLookup_ = false;  // a lookup the user started is out on TP
    int SortColumn = -1;  // the design tree's last sort, kept across openings
    QWidget* SBContents = nullptr;
    QVBoxLayout* SBLayout = nullptr;
};
extern QPointer<TCSFFrm> CSFFrm;
