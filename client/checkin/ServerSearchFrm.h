#pragma once

#include "RecordLogFrm.h"
#include "SVTKWDecs.h"
#include "TreeGrid.h"

#include <QHash>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QAction;
class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;
class QSplitter;
class QVBoxLayout;
class TMainContext;
class TSVCC;
class TSVDTP2;
class TSVFieldControl;
class TSVLUS;
class TSVTP;
class TreeGridView;

// A window that searches a server-wide list by the fields of its search panel (left of a
// splitter) and shows the rows of the reply: "&Search" and "&Refresh" run the same search with the
// fields as they are, "&Clear Results" empties the list, "C&lear Search" the fields. It asks on its
// own request component with the main window's connection, stays on top, lives as long as the
// program, and keeps its placement and columns under "Software\Tolvaine\<title>\<form name>".
class TServerSearchFrm : public QWidget {
    Q_OBJECT

public:
    // The main window whose session the window asks with and whose shell icons it draws; set
    // when the window is made.
    TMainContext* Context = nullptr;

    TSVTP* TP;
    TreeGridView* FTV;
    QSplitter* Splitter;
    QWidget* SearchPanel;
    QPushButton* SearchBtn;
    QPushButton* RefreshBtn;
    QPushButton* ClearResultsBtn;
    QPushButton* ClearSearchBtn;
    QLabel* StatusLbl;
    QProgressBar* StatusPB;
    QMenu* PUM;
    QAction* PUMCustomizeColumns;
    QAction* PUMClearResults;
    TSVCC* CC;

    // The server's time of the last search in seconds, as it sent it.
    QString LastSearchTime;

    virtual void SearchBtnClick() = 0;
    virtual void ClearSearchClick() = 0;
    // Empties the list.
    virtual void ClearResults();

    // "Software\Tolvaine\<application title>\<form name>".
    QString SettingsKey() const;

protected:
    using SearchColumn = TServerRowsColumn;

    TServerSearchFrm(QWidget* Owner, const QString& Name, const QString& Caption,
                     const std::vector<SearchColumn>& Columns);

    // A security-group lookup whose value is the chosen IDs, and a date range with today's date as
    // value and no text, both captioned above and placed in the search panel in tab order.
    TSVLUS* AddGroupLookup(const char* Name, const QString& Caption);
    TSVDTP2* AddDateRange(const char* Name, const QString& Caption);

    // "<Name>: '<from> 00:00:00' And '<to> 23:59:59'" when the range passes its validation (the
    // field reports why not, and there is no header); an empty to-date takes the from-date. The
    // dates are written anew from what they were read as, never passed on as typed.
    static std::optional<QString> DateRangeHeader(TSVDTP2& Range, const QString& Name, bool RequireFrom);

    // Sends Method with these header lines and no post parameters, as the main window's session.
    void Send(TKWMethod Method, const QString& MethodText, const QString& ActiveMsg, const QStringList& Headers);
    // The rows of a search reply (all items but the last, the server's time, which it keeps).
    QList<QStringList> ReadSearchReply(const QString& Reply);
    // "<n> Result(s) Returned in <t>s" for the rows the list has now.
    void ShowResultCount();
    // Draws the shell's small icon of each row's file name (cell FileColumn) in that cell, from the
    // main window's shell icon list; a window with a check list keeps the check mark in column 0.
    void ShowFileIcons(int FileColumn, bool CheckList);

    virtual void TPComplete(const QString& ResponseText, const QStringList& ResponseHeaders) = 0;
    // Brings the popup's items in line with the list before it shows.
    virtual void UpdatePUM();

    void showEvent(QShowEvent* Event) override;
    void closeEvent(QCloseEvent* Event) override;
    // Escape closes the window, as it does the client's other windows.
    void keyPressEvent(QKeyEvent* Event) override;

private:
    void CreateSearchPanel();
    void CreatePopup();
    void CustomizeColumnsClick();
    // Below the fields before it, next in tab order, captioned above.
    void PlaceField(TSVFieldControl* Field, const QString& Caption);

    QVBoxLayout* fieldsLayout_ = nullptr;
    TSVFieldControl* firstField_ = nullptr;
    TSVFieldControl* lastField_ = nullptr;
    bool placed_ = false;
    QHash<qint64, int> fileIcons_;
};
