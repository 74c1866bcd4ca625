#pragma once

#include "CommaText.h"
#include "TreeGridView.h"

#include <QList>
#include <QStringList>

// Lists as the server writes them, and as a window's list shows them.

// Comma text of rows, each itself comma text.
inline QString Rows(const QList<QStringList>& rows)
{
    QStringList texts;
    for (const QStringList& row : rows)
        texts << WriteCommaText(row);
    return WriteCommaText(texts);
}

inline QList<QStringList> ReadRows(const QString& text)
{
    QList<QStringList> rows;
    for (const QString& row : ReadCommaText(text))
        rows << ReadCommaText(row);
    return rows;
}

// The texts of column 1, after the check column, top to bottom.
inline QStringList Names(const TreeGridView* list)
{
    QStringList names;
    for (int row = 0; row < list->grid()->rowCount(); ++row)
        names << list->grid()->cell(list->grid()->index(row, 0), 1);
    return names;
}
