/*
 * Carries the replies of check-ins into the results tree, which it reaches through TCheckInContext
 * and its row tags. PlaceNewResultsRow decides where a created row goes, if anywhere; FitUDFCells
 * brings a reply's user-defined cells into the tree's column order; ApplyUploadedDocuments updates
 * the rows an upload reply names and passes over records without a row.
 */
#include "CheckInContext.h"

#include "Dialogs.h"

#include <algorithm>

void PlaceNewResultsRow(TCheckInContext& Context, const QString& ParentContainerID, const TResultsRowText& Row,
                        TUnshownContainer Unshown)
{
    // Checked by the row's own tag: a record and a container may share a number.
    const bool shown = Context.HasResultsRow(Row.Tag);
    const std::optional<qint64> parent = ContainerTag(ParentContainerID);
    if (!parent || !Context.HasResultsRow(*parent)) {
        // Empty or unreadable text gives 0 in toLongLong and so counts as no container, just as
        // "0" does.
        const bool topLevel = Unshown == TUnshownContainer::TopLevel || ParentContainerID.toLongLong() == 0;
        if (topLevel && !shown)
            Context.AddResultsRow(0, Row);
        return;
    }
    const QList<qint64> children = Context.ChildTags(*parent);
    if (children.isEmpty()) {
        Context.AddPlaceholderRow(*parent);
        return;
    }
    if (children.first() == kPlaceholderTag || shown)
        return;
    Context.AddResultsRow(*parent, Row);
}

bool HasContainerRow(const TCheckInContext& Context, const QString& ContainerID)
{
    const std::optional<qint64> tag = ContainerTag(ContainerID);
    return tag && Context.HasResultsRow(*tag);
}

void FitUDFCells(TResultsRowText& Row, const QList<TUDFColumn>& ReplyColumns, const QStringList& TreeNames)
{
    if (Row.IsContainer)
        return;
    // The fixed cells are padded up to FirstUDF, so the first user-defined cell lands in its
    // column even when the reply's row is short.
    QStringList cells = Row.Cells.mid(0, ResultsColumn::FirstUDF);
    while (cells.size() < ResultsColumn::FirstUDF)
        cells.append(QString());
    for (const QString& name : TreeNames) {
        const auto column = std::find_if(ReplyColumns.begin(), ReplyColumns.end(), [&name](const TUDFColumn& Column) {
            return Column.Name.compare(name, Qt::CaseInsensitive) == 0;
        });
        // A column's place in ReplyColumns is its cell's distance from FirstUDF. With reply
        // columns A, B and tree columns B, C the row ends in B's cell and an empty one.
        cells.append(column == ReplyColumns.end()
                         ? QString()
                         : Row.Cells.value(ResultsColumn::FirstUDF + int(column - ReplyColumns.begin())));
    }
    Row.Cells = cells;
}

void ApplyUploadedDocuments(TCheckInContext& Context, const QList<TUploadedDocument>& Documents, QWidget* WarnOwner)
{
    for (const TUploadedDocument& document : Documents) {
        const qint64 tag = document.RecordID.toLongLong();
        if (!Context.HasResultsRow(tag))
            continue;
        Context.SetResultsCell(tag, ResultsColumn::Filename, document.FileName);
        if (document.IsNewDocument) {
            Context.SetResultsCell(tag, ResultsColumn::DocumentCreated, document.Time);
            const int status = Context.UDFColumnNamed(QStringLiteral("DOCUMENT STATUS"));
            // An empty status leaves the cell as it stands.
            if (!document.Status.isEmpty() && status >= 0)
                Context.SetResultsCell(tag, status, document.Status);
        } else if (document.IsRevision) {
            Context.SetResultsCell(tag, ResultsColumn::DocumentModified, document.Time);
            Context.SetResultsCell(tag, ResultsColumn::Revision, document.Revision);
            if (!document.PortalErrors.isEmpty())
                platform::Dialogs::tell(
                    platform::DialogIcon::Warning,
                    QStringLiteral("The following errors were encountered during Portal Revision notification:  ") +
                        document.PortalErrors,
                    WarnOwner);
        }
    }
}
