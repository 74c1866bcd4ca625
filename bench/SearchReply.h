#pragma once

// The search reply the results benchmarks fill the tree from: a list reply of record rows of 26
// fields (27 columns with the check column), as the server sends it, in Windows-1252 bytes.

#include "ResultsTree.h"

#include "AnsiCodePage.h"
#include "CommaText.h"

#include <QAbstractTableModel>
#include <QByteArray>
#include <QStandardItemModel>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <memory>
#include <utility>

namespace bench {

inline constexpr int kSearchReplyFields = 26;

// Item 1 of the reply: the user-defined fields after the 16 fixed ones.
inline QString SearchReplyConfig()
{
    QStringList config;
    for (int field = 0; field < kSearchReplyFields - 16; ++field)
        config << WriteCommaText({QStringLiteral("0"), QStringLiteral("Field %1").arg(field)});
    return WriteCommaText(config);
}

inline QByteArray SearchReplyBytes(int Rows)
{
    QStringList items{QStringLiteral("0"), SearchReplyConfig()};
    for (int row = 0; row < Rows; ++row) {
        QStringList fields{QString::number(100000 + row),
                           QStringLiteral("%1\x01\"Invoice\"\x01\"\"\x01\x30\x01\x31").arg(row % 40),
                           QStringLiteral("Invoice %1 for account %2").arg(row * 7919 % 100000).arg(row % 9000),
                           row % 9 == 4 ? QString() : QStringLiteral("invoice-%1.pdf").arg(row),
                           QStringLiteral("Main Archive")};
        while (fields.size() < kSearchReplyFields)
            fields << (fields.size() % 3 == 0 ? QStringLiteral("%1/%2/2024").arg(1 + row % 12).arg(1 + row % 28)
                                              : QStringLiteral("Caf\u00e9 \"%1\"").arg(row % 50));
        items << WriteCommaText(fields);
    }
    items << QStringLiteral("0.532");
    return platform::ToAnsi(WriteCommaText(items));
}

// What a Qt developer would write to show the reply: the least model over the split reply, a row a
// record row, each cell's text made when the view asks for it, in the results tree's columns (the
// check column empty, the type cell's name, the ID, then the fields).
class ReplyTableModel : public QAbstractTableModel {
public:
    explicit ReplyTableModel(ListReply Items) : items_(std::move(Items)) {}

    int rowCount(const QModelIndex& Parent = {}) const override
    {
        // Item 0 is the reply's code, item 1 the field configuration, the last the server's time.
        return Parent.isValid() ? 0 : int(std::max<qsizetype>(items_.size() - 3, 0));
    }
    int columnCount(const QModelIndex& Parent = {}) const override
    {
        return Parent.isValid() ? 0 : kSearchReplyFields + 1;
    }
    QVariant data(const QModelIndex& Index, int Role) const override
    {
        if (Role != Qt::DisplayRole)
            return {};
        const ListReplyRow& fields = items_[Index.row() + 2];
        switch (Index.column()) {
        case 0: return QString();
        case 1: return TypeName(fields.value(1).toString());
        case 2: return fields.value(0).toString();
        default: return fields.value(Index.column() - 1).toString();
        }
    }

private:
    ListReply items_;
};

// The reference the results benchmarks used before, kept beside the least model for comparison:
// each record row an item a cell of a QStandardItemModel, in the same columns. Its 2.7 million
// items at 100,000 rows cost more than the tree itself, so it flatters the tree.
inline void FillStandardResults(const ListReply& Items, QStandardItemModel& Model)
{
    Model.setColumnCount(kSearchReplyFields + 1);
    for (qsizetype item = 2; item + 1 < Items.size(); ++item) {
        const ListReplyRow& fields = Items[item];
        QList<QStandardItem*> row;
        row.reserve(kSearchReplyFields + 1);
        row << new QStandardItem() << new QStandardItem(TypeName(fields.value(1).toString()))
            << new QStandardItem(fields.value(0).toString());
        for (qsizetype field = 2; field < kSearchReplyFields; ++field)
            row << new QStandardItem(fields.value(field).toString());
        Model.appendRow(row);
    }
}

// The model a reference shows the split reply in: the least model over it, or the old reference's
// QStandardItemModel filled from it.
inline std::unique_ptr<QAbstractItemModel> ReferenceModel(ListReply Items, bool StandardItems)
{
    if (!StandardItems)
        return std::make_unique<ReplyTableModel>(std::move(Items));
    auto standard = std::make_unique<QStandardItemModel>();
    FillStandardResults(Items, *standard);
    return standard;
}

}  // namespace bench
