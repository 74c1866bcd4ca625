#pragma once

#include "SearchQuery.h"

#include <QString>
#include <QStringList>

#include <functional>

class QCheckBox;
class QObject;
class QLabel;
class QProgressBar;
class QPushButton;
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

// The foot's controls on Page, named as the tab names them: the search button SearchName, the
// other buttons and the checks their names with Suffix ("RefreshBtn2"), the status outputs
// "StatusLbl" and "StatusPB" with StatusSuffix.
TSearchTabFoot MakeSearchTabFoot(QWidget* Page, const QString& SearchName, const QString& Suffix,
                                 const QString& StatusSuffix);
// Adds the foot at the end of the tab's Layout.
void LayOutSearchTabFoot(QVBoxLayout* Layout, const TSearchTabFoot& Foot);
// The foot's buttons: Search and Refresh run Search, Clear Search runs ClearSearch, Options shows
// the search options, Clear Results runs the tab's ClearResults when it has been given one.
void ConnectSearchTabFoot(const TSearchTabFoot& Foot, QObject* Tab, TMainContext& Context,
                          const std::function<void()>& Search, const std::function<void()>& ClearSearch,
                          const std::function<void()>& ClearResults);

// The checks of a tab's foot, read as its search goes out.
struct TSearchTabChecks {
    const QCheckBox* MyDocs;
    const QCheckBox* MissingDocs;
    const QCheckBox* BCScan;
};
// A tab's search: the slots of a new query (none when its grouping cannot be chosen), which Fill
// completes (false: a field refused its value, and nothing goes out), go by the search mode; the
// checks become the search's flags and its header lines, and the search context is reset for
// Origin.
void RunSearchTabQuery(TMainContext& Context, TSearchQuery& Query, TSearchOrigin Origin,
                       const TSearchTabChecks& Checks, const std::function<bool(QStringList&)>& Fill);
