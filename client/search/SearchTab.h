#pragma once

#include "SearchQuery.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;
class QWidget;
class TMainContext;

// What the By DT and By Field tabs end with, under their own controls: the checks My Docs, BC Scan
// and Missing Docs, the Search and Clear Results buttons, a row of Options, Refresh and Clear
// Search, and the tab's status text and bar.
struct TSearchTabFoot {
    QPushButton* Search = nullptr;
    QPushButton* Refresh = nullptr;
    QPushButton* SearchOptions = nullptr;
    QPushButton* ClearResults = nullptr;
    QPushButton* ClearSearch = nullptr;
    QCheckBox* MyDocs = nullptr;
    QCheckBox* MissingDocs = nullptr;
    QCheckBox* BCScan = nullptr;
    QLabel* StatusLbl = nullptr;
    QProgressBar* StatusPB = nullptr;
};

// What the By DT and By Field search tabs share: a chooser button ("...") and a scroll box of
// fields above the tab's own controls, the foot below them, and the search the foot's Search and
// Refresh run.
class TSearchTab : public QObject {
public:
    // The foot's controls on the tab's page, made after the tab's own so that Tab reaches them
    // last, named as the tab names them: the search button SearchName, the other buttons and the
    // checks their names with Suffix ("RefreshBtn2"), the status outputs "StatusLbl" and
    // "StatusPB" with StatusSuffix.
    TSearchTabFoot Foot;
    // Clear Results of the tab; given after the tab is made.
    std::function<void()> ClearResults;

protected:
    TSearchTab(TMainContext& Context, TSearchQuery& Query, QWidget* Page, const QString& SearchName,
               const QString& Suffix, const QString& StatusSuffix);

    // The "..." button that chooses what the tab searches by.
    QToolButton* NewChooserButton(const QString& Name);
    // A resizing scroll box on the page around a box (BoxName) with a vertical layout.
    QScrollArea* NewFieldBox(const QString& Name, const QString& BoxName);
    // Makes the foot at the end of the page's Layout and wires its buttons: Search and Refresh run
    // Search, Clear Search runs ClearSearch, Options shows the search options, Clear Results runs
    // ClearResults when the tab has been given one.
    void FinishLayout(QVBoxLayout* Layout, const std::function<void()>& Search,
                      const std::function<void()>& ClearSearch);
    // The tab's search: the slots of a new query (none when its grouping cannot be chosen), which
    // Fill completes (false: a field refused its value, and nothing goes out), go by the search
    // mode; the foot's checks become the search's flags and its header lines, and the search
    // context is reset for Origin.
    void RunSearch(TSearchOrigin Origin, const std::function<bool(QStringList&)>& Fill);

    TMainContext& Context;
    TSearchQuery& Query;

private:
    QWidget* page_;
    QString searchName_;
    QString suffix_;
    QString statusSuffix_;
};
