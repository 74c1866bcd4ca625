/*
 * Turns the results tree's checked rows, or failing those one focused row, into the ID and
 * file-name lists a command sends, words the question and the progress text for them, and later
 * puts the outcome back on the rows. ConfirmDocuments and RunningDocuments take the set
 * SelectedDocuments built, so the wording and the lists agree. MarkDocumentRows works from IDs
 * alone and finds its rows anew in the tree as it then stands.
 */
#include "SelectedDocuments.h"

#include "CommandRequest.h"
#include "CommandRoutes.h"
#include "DocumentRetrieval.h"
#include "MainContext.h"
#include "ResultsSelection.h"
#include "ResultsTree.h"

#include "Dialogs.h"
#include "SVTKWText.h"
#include "TreeGridView.h"

namespace {

// Index from zero of the publication mark in the list TypeCellItems returns; writing through it
// needs a list of at least five items.
constexpr int kPublishedItem = 4;

}  // namespace

TSelectedDocuments SelectedDocuments(TMainContext& Context)
{
    TreeGridView& view = Context.ResultsTree();
    const TreeGridModel& grid = *view.grid();
    TSelectedDocuments documents;
    const auto take = [&](const QModelIndex& Row) {
        documents.IDs.append(QString::number(grid.tag(Row)));
        documents.Names.append(DocumentFileName(grid.cell(Row, ResultsColumn::Filename)));
        documents.Rows.append(Row);
    };
    // Once any document is checked the focused row no longer counts. If none of the checked rows
    // is shown, the set comes back empty with Checked still true.
    if (grid.checkCounts().documents != 0) {
        documents.Checked = true;
        for (const QModelIndex& row : view.shownRows()) {
            if (grid.isChecked(row) && !grid.cell(row, ResultsColumn::Filename).isEmpty())
                take(row);
        }
        return documents;
    }
    // The row the popup was prepared for goes before the tree's current row; column 0 is then
    // taken, whichever cell was hit.
    QModelIndex focused = Context.Commands().Popup.CommandNode;
    if (!focused.isValid())
        focused = view.currentIndex();
    focused = focused.siblingAtColumn(0);
    if (focused.isValid() && !grid.cell(focused, ResultsColumn::Filename).isEmpty())
        take(focused);
    return documents;
}

QString DescribedDocuments(TMainContext& Context, const TSelectedDocuments& Documents, const QString& Verb,
                           const QString& Ending)
{
    // The question counts what is sent: a checked row inside a collapsed row is neither.
    if (Documents.Checked) {
        const int count = Documents.Count();
        return Verb + u' ' + QString::number(count) + QStringLiteral(" Selected Document") + PluralSuffix(count) + Ending;
    }
    // Without checks the set holds at most one ID, so the first one is enough to find the row
    // again by its tag.
    const TreeGridModel& grid = *Context.ResultsTree().grid();
    const QModelIndex row = grid.find(Documents.IDs.value(0).toLongLong());
    return Verb + QStringLiteral(" Document '") + grid.cell(row, ResultsColumn::Filename) + QStringLiteral("' (#")
           + grid.cell(row, ResultsColumn::ID) + u')' + Ending;
}

bool ConfirmDocuments(TMainContext& Context, const TSelectedDocuments& Documents, const QString& Verb,
                      const QString& Ending)
{
    if (Documents.Count() == 0)
        return false;
    return platform::Dialogs::askYesNo(DescribedDocuments(Context, Documents, Verb, Ending) + u'?', Context.Owner());
}

QString RunningDocuments(TMainContext& Context, const TSelectedDocuments& Documents, const QString& Verb,
                         const QString& Ending)
{
    if (!Documents.Checked)
        return DescribedDocuments(Context, Documents, Verb, Ending);
    return Verb + u' ' + Counted(Documents.Count(), QStringLiteral("Document")) + Ending;
}

QString Counted(qsizetype Count, const QString& Noun)
{
    return QString::number(Count) + u' ' + Noun + PluralSuffix(Count);
}

void MarkDocumentRows(TMainContext& Context, const QStringList& IDs, std::optional<bool> Published)
{
    TreeGridModel& grid = *Context.ResultsTree().grid();
    for (const QString& ID : IDs) {
        // An ID that is not a number, or whose row has left the tree, is passed over, and the
        // remaining IDs are still handled.
        bool isNumber = false;
        const qint64 tag = ID.trimmed().toLongLong(&isNumber);
        const QModelIndex row = isNumber ? grid.find(tag) : QModelIndex();
        if (!row.isValid())
            continue;
        if (grid.isChecked(row))
            grid.setChecked(row, false);
        if (!Published)
            continue;
        // The whole cell goes back, the font flags included, however short the server wrote it.
        QStringList items = TypeCellItems(grid.cell(row, ResultsColumn::DocumentType));
        items[kPublishedItem] = *Published ? QStringLiteral("1") : QStringLiteral("0");
        grid.setCell(row, ResultsColumn::DocumentType, JoinTypeCell(items));
    }
}
