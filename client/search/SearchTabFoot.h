#pragma once

#include <QString>

class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QVBoxLayout;
class QWidget;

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
