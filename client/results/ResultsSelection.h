#pragma once

#include <QModelIndex>
#include <QString>
#include <QStringList>

class TreeGridView;

// The rows a command of the results popup acts on: the checked rows of its kind among the rows the
// tree shows (top to bottom; rows inside collapsed rows and hidden rows are not shown), else the
// selected row. A checked row inside a collapsed row still counts in the tree's counters but is
// neither sent nor counted here, so a command's question names exactly what it sends.
enum class TResultsRowKind { Record, Container };

class TResultsSelection {
public:
    TResultsSelection(const TreeGridView& View, TResultsRowKind Kind);

    // True when the command works on checked rows; false when on the selected row alone.
    bool Checked() const { return !checked_.isEmpty(); }
    // The rows in display order: the checked ones, else the selected row when there is one.
    const QModelIndexList& Rows() const { return rows_; }
    int Count() const { return int(rows_.size()); }
    // The server's IDs of the rows: record IDs, or container IDs (tag less the container offset).
    QStringList IDs() const;

    // The selected row and its title and ID cells as the texts show them (TITLE and ID).
    QModelIndex Selected() const { return selected_; }
    QString Title() const;
    QString ID() const;

private:
    const TreeGridView& view_;
    TResultsRowKind kind_;
    QModelIndexList checked_;
    QModelIndexList rows_;
    QModelIndex selected_;
};

// The tree's selected row in column 0; invalid when none.
QModelIndex SelectedResultsRow(const TreeGridView& View);

// A type cell read as its six items: items the server left out read empty, the font flags "0000"
// (and at least four characters), so a reply that rewrites one item writes the cell back whole.
QStringList TypeCellItems(const QString& Cell);
inline constexpr int kTypeCellFontFlags = 5;
