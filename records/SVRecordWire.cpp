/*
 * Carries lookups and lists between the windows and the comma text of requests and replies. An ID
 * of "0" stands for an empty lookup in both directions.
 */
#include "SVRecordWire.h"

#include "CommaText.h"
#include "SVLUS.h"
#include "TreeGridView.h"

void LoadLookupPair(TSVLUS* Lookup, const QString& Pair)
{
    Lookup->SetValue({});
    Lookup->SetText(QString());
    const QStringList parts = ReadCommaText(Pair);
    const QString id = parts.value(0);
    // "7,Public" sets ID 7 and shows Public; "0,None" leaves both empty, and its name is dropped.
    if (id.isEmpty() || id == u"0")
        return;
    Lookup->SetValue({id});
    Lookup->SetText(parts.value(1));
}

QString LookupPairID(const TSVLUS* Lookup)
{
    // The text decides: once it is cleared "0" is sent, even if the lookup still holds an ID.
    if (Lookup->Text().isEmpty())
        return QStringLiteral("0");
    return Lookup->Value().value(0, QStringLiteral("0"));
}

QList<QStringList> ReadListRows(const QString& Text)
{
    return ReadListReply(Text).toLists();
}

QStringList ListTags(const TreeGridView* List)
{
    const TreeGridModel* grid = List->grid();
    QStringList ids;
    for (int row = 0; row < grid->rowCount(); ++row)
        ids << QString::number(grid->tag(grid->index(row, 0)));
    return ids;
}

QString ActiveFieldRows(const TreeGridView* List)
{
    const TreeGridModel* grid = List->grid();
    QStringList rows;
    for (int row = 0; row < grid->rowCount(); ++row) {
        const QModelIndex index = grid->index(row, 0);
        // Each row is written as one text first, so checked field 5 and unchecked field 8 give the
        // two entries "-1,5" and "0,8", not four.
        rows << WriteCommaText({grid->isChecked(index) ? QStringLiteral("-1") : QStringLiteral("0"),
                                QString::number(grid->tag(index))});
    }
    return WriteCommaText(rows);
}
