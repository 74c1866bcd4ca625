#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

class QComboBox;
class QLabel;
class QModelIndex;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QWidget;
class TMainContext;

// The Filters tab: one drop-down list a user-defined column of the results, holding that column's
// distinct values; choosing values hides the rows that do not match. Nothing here asks the
// server. Combo n belongs to tree column 16 + n.
class TResultFilters {
public:
    TResultFilters(TMainContext& Context, QWidget* FiltersTS);

    QScrollArea* FiltersSB = nullptr;
    QPushButton* ClearFiltersBtn = nullptr;
    QLabel* StatusLbl4 = nullptr;
    QProgressBar* StatusPB4 = nullptr;
    // Pair n is at index n - 1.
    QList<QLabel*> FilterLabels;
    QList<QComboBox*> FilterCombos;

    // A pair for each name, reusing the pairs that exist; pairs beyond the names go.
    void Build(const QStringList& FieldNames);
    // Frees every pair.
    void Free();
    // Every combo back to its one empty item.
    void Reset();
    // Merges the values seen in one reply, one set per combo, into the sorted lists; the chosen
    // item stays chosen.
    void AddValues(const QList<QSet<QString>>& Values);

    void ApplyFilters();
    void ClearFiltersBtnClick();

private:
    bool AnyActive() const;
    void ApplyToNode(const QModelIndex& Row, const QList<std::pair<int, QString>>& Active);

    TMainContext& Context;
    QWidget* Box = nullptr;
};
