#pragma once

#include "SVTKWDecs.h"
#include "TreeGrid.h"

#include <QDialog>
#include <QPointer>
#include <QSize>
#include <QString>

#include <functional>
#include <vector>

class QAction;
class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;
class TMainContext;
class TSVCC;
class TSVTP;
class TreeGridView;

// A column of a list of server rows: its caption, its width and the order a header click sorts by.
struct TServerRowsColumn {
    QString caption;
    int width;
    std::function<TreeGridOrder(int column, bool ascending)> order;
};

// Flat rows with grid lines, movable columns and no check column; a header click sorts by the
// column's order, ascending first with AscendingFirst, else largest first, reversing on every
// further click.
void CreateServerRowsGrid(TreeGridView& View, const std::vector<TServerRowsColumn>& Columns, bool AscendingFirst);

// A read-only window over the rows the server logged for one record: it asks on its own request
// component with the caller's connection, shows the reply's rows, sorts by header clicks (largest
// first on the first click) and offers the column chooser. It stays on top and lives as long as
// the program; "&OK", Enter and Escape close it.
class TRecordLogFrm : public QDialog {
    Q_OBJECT

public:
    QString RecordID;  // set by the caller before it asks for the rows
    // The main window as these windows reach it (its session, preferences and activation); set
    // when the window is made, nullptr for a window on its own.
    TMainContext* Context = nullptr;

    TSVTP* TP;
    TreeGridView* FTV;
    QLabel* StatusLbl;
    QProgressBar* StatusPB;
    QPushButton* OKBtn;
    QMenu* PUM;
    QAction* PUMCustomizeColumns;
    TSVCC* CC;

protected:
    using LogColumn = TServerRowsColumn;

    TRecordLogFrm(QWidget* Owner, const QString& Name, const QString& Caption, QSize DesignedSize,
                  const std::vector<LogColumn>& Columns);

    // Replaces the rows with the server's reply to Method for RecordID; until the reply arrives the
    // window keeps showing the rows it has.
    void RequestRows(const TSVTP& CallerTP, TKWMethod Method, const QString& MethodText, const QString& ActiveMsg);

    // Ordinal comparison of the upper-cased cells.
    static TreeGridOrder TextOrder(int column, bool ascending);

    QSize DesignedSize() const { return designedSize_; }
    virtual void PlaceOnShow();
    // A window whose placement is kept for the session's server, database and user, under
    // "...\Client\<server>\<db>\<user>\<form name>\Win".
    QString SessionPlacementKey() const;
    // The kept placement, maximised when it says so; false when none is kept.
    bool RestoreSessionPlacement();
    void SaveSessionPlacement();

    void showEvent(QShowEvent* event) override;

private:
    void CreatePopup();
    void CopyCallerConnection(const TSVTP& CallerTP);
    void ShowRows(const QString& Reply);
    void CustomizeColumnsClick();

    QSize designedSize_;
};
