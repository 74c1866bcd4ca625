#pragma once

#include "CommaText.h"
#include "SVEntryForm.h"
#include "SVTKWDecs.h"
#include "SVTKWShellIcons.h"
#include "TreeGrid.h"

#include <QHash>
#include <QLoggingCategory>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class TMainContext;
class TResultFilters;
class TSearchQuery;

Q_DECLARE_LOGGING_CATEGORY(lcResults)

// The rows of the results tree are tagged and laid out as the kit's reply readers write them
// (`kContainerTagOffset`, `ResultsColumn`); tags are 64-bit, so every container ID fits. A folder
// row has a tag the grid chooses. Cell 1 is "0" on container and folder rows and the type cell on
// record rows.

// A cell of a field that does not belong to the record's document type.
inline constexpr QChar kNotApplicableMarker = QChar(0x01);
bool IsNotApplicable(QStringView Cell);

// The items of a type cell: type ID, type name, checked out by, comment-sheet mark, publication
// mark, font flags. Comma-text rules with 0x01 in place of the comma, so an empty item survives
// only as two quotes and readers test the count first.
QStringList SplitTypeCell(const QString& Cell);
// The reverse, for a cell written back after a change of its items: the two names quoted, the
// other items bare; an empty item is written as two quotes so it keeps its place.
QString JoinTypeCell(const QStringList& Items);
// The type name of a type cell: item 1 when there are two items or more, else the whole text.
QString TypeName(const QString& Cell);

bool IsRecordRow(const TreeGridRow& Row);
TreeGridCheckKind ResultsCheckKind(const TreeGridRow& Row);

// One result or folder reply, read and checked whole before any of it is applied.
struct TResultsReply {
    qint64 ParentTag = 0;  // the row tag of item 0, the container filled
    QString UDFConfig;  // item 1
    // The reply's items read as rows of fields, views into the reply's text that Items keeps (and
    // with it every row of the tree made from them); the rows shown are the items between the
    // first two and the last. Records and containers have an integer ID.
    std::shared_ptr<const ListReply> Items;
    // The tag of each row shown, read from its ID as the reply was checked (none for a folder reply).
    std::vector<qint64> RowTags;
    // A folder reply's rows: each item is one folder's name, not a list of fields.
    QStringList FolderNames;
    double Seconds = 0;
    QString SecondsText;

    qsizetype RowCount() const { return Items->size() - kHeadItems - 1; }
    const ListReplyRow& Row(qsizetype Index) const { return (*Items)[kHeadItems + Index]; }
    static constexpr qsizetype kHeadItems = 2;
};
// Nothing when the reply cannot be read; Error then names the item at fault.
std::optional<TResultsReply> ReadResultsReply(const QString& Text, bool FolderReply, QString& Error);

// "12 Results Returned in 0.532s".
QString ResultsStatusText(int Rows, double Seconds);

// Fills the results tree from every reply of the search component and keeps its user-defined
// columns; the search form of a document type (54) is handed on to whoever builds it.
class TResultsTree {
public:
    TResultsTree(TMainContext& Context, TSearchQuery& Query, TResultFilters& Filters);

    // OnComplete of the search component: one branch a method number; other numbers are ignored.
    void SearchTPComplete(const QString& ResponseText, const QStringList& ResponseHeaders, int ID);
    // A result reply of Method, from whichever request component sent it: a reply of no container
    // shown replaces the tree's rows, one of a shown container fills that container.
    void ResultReply(TKWMethod Method, const QString& Text, const QStringList& Headers);

    std::function<void(const QString& ResponseText)> OnSearchForm;
    // Rows arrived, or a row's file changed (their file icons may be new to the image list).
    std::function<void()> RowsAdded;
    // After every result and folder reply: the collapsed window grows to show the rows.
    std::function<void()> SizeToResults;
    // A snapshot of the tree and the query after every reply that fills or extends it.
    std::function<void()> SaveSearchHistory;
    // A result or folder reply of this method has been shown.
    std::function<void(TKWMethod Method)> ReplyShown;
    // The layout's work that waits for the next result or folder reply.
    std::function<void()> LayoutFollowUp;
    // A reload of the current layout waits for the next reply; the e-mail report then waits for it.
    std::function<bool()> LayoutReloadPending;

    QString LastQuerySeconds;

    // Empties the tree and the counters.
    void Clear();
    // The user-defined-field columns of this configuration, at the right of the fixed ones.
    void RebuildUDFColumns(const QString& Config);

    // The one routine that makes a row, for every reply that adds rows: a container row (cells
    // "0", "0", ID, title) gets its placeholder. Under a
    // container whose placeholder is still its first child, the row takes the placeholder's
    // place. Nothing is added, and an invalid index comes back, when the tag is shown already.
    QModelIndex AddRow(const QModelIndex& Parent, qint64 Tag, TreeGridCells Cells, bool IsContainer);
    // A shown row filled again from a reply's cells; its check cell stays.
    void FillRow(const QModelIndex& Row, const QStringList& Cells);
    // A list-only search that asked for an e-mail report sends it once its rows are shown; the
    // report's recipients go with it.
    void SendEmailReport();

private:
    using Branch = std::function<void(const QString&, const QStringList&)>;

    void FolderReply(TKWMethod Method, const QString& Text, const QStringList& Headers);
    void AfterReply(TKWMethod Method, bool ResultRows);
    bool ReadReply(const QString& Text, bool FolderReply, TResultsReply& Reply);
    void ShowStatus(int Rows, const TResultsReply& Reply);
    void AddResultRow(const QModelIndex& Parent, const ListReplyRow& Fields, qint64 Tag, TreeGridCells Cells,
                      bool CheckOnArrival);
    void ReadHandoffHeaders(const QStringList& Headers);
    void ViewHandedOverDocument();

    TMainContext& Context;
    TSearchQuery& Query;
    TResultFilters& Filters;
    QHash<int, Branch> Branches;
};
