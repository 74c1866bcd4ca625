#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class QComboBox;
class QLabel;
class QModelIndex;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QWidget;
class ListReply;
class TMainContext;

// The Filters tab: one drop-down list a user-defined column of the results, holding that column's
// distinct values; choosing values hides the rows that do not match. Nothing here asks the
// server. Combo n belongs to tree column 16 + n. A reply's values join a combo's list when the
// user first reaches the combo after it (opens, focuses or scrolls it): a search of 100,000 rows
// would otherwise gather a million values that nobody may look at.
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
    // The reply's rows from First on, Count of them, whose fields from the revision's on are the
    // combos' values, in combo order.
    void AddRows(std::shared_ptr<const ListReply> Items, qsizetype First, qsizetype Count);

    void ApplyFilters();
    void ClearFiltersBtnClick();

private:
    struct TPendingRows {
        std::shared_ptr<const ListReply> Items;
        qsizetype First = 0;
        qsizetype Count = 0;
    };

    QComboBox* NewCombo(int Number);
    // Merges the values of the rows added since the combo last took them into its sorted list;
    // the chosen item stays chosen.
    void TakeValues(QComboBox* Combo);
    void ForgetRows();
    bool AnyActive() const;
    void ApplyToNode(const QModelIndex& Row, const QList<std::pair<int, QString>>& Active);

    TMainContext& Context;
    QWidget* Box = nullptr;
    std::vector<TPendingRows> Pending;
    // How many of Pending each combo has taken, by combo.
    QList<std::size_t> Taken;
};
