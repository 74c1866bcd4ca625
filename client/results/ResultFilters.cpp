#include "ResultFilters.h"

#include "MainContext.h"
#include "ResultsTree.h"
#include "SVStatusPanel.h"

#include "TreeGridView.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kComboRows = 32;

bool CaselessLess(const QString& A, const QString& B)
{
    return A.compare(B, Qt::CaseInsensitive) < 0;
}

}  // namespace

TResultFilters::TResultFilters(TMainContext& Context, QWidget* FiltersTS)
    : Context(Context)
{
    FiltersSB = new QScrollArea(FiltersTS);
    FiltersSB->setObjectName(QStringLiteral("FiltersSB"));
    FiltersSB->setWidgetResizable(true);
    Box = new QWidget(FiltersSB);
    auto* boxLayout = new QVBoxLayout(Box);
    boxLayout->setContentsMargins(5, 5, 5, 5);
    boxLayout->setSpacing(2);
    boxLayout->addStretch();
    FiltersSB->setWidget(Box);
    ClearFiltersBtn = new QPushButton(QStringLiteral("Clear Filters"), FiltersTS);
    ClearFiltersBtn->setObjectName(QStringLiteral("ClearFiltersBtn"));
    ClearFiltersBtn->setEnabled(false);
    QObject::connect(ClearFiltersBtn, &QPushButton::clicked, ClearFiltersBtn, [this] { ClearFiltersBtnClick(); });
    StatusLbl4 = new QLabel(QStringLiteral("Idle..."), FiltersTS);
    StatusLbl4->setObjectName(QStringLiteral("StatusLbl4"));
    StatusPB4 = new QProgressBar(FiltersTS);
    StatusPB4->setObjectName(QStringLiteral("StatusPB4"));
    auto* layout = new QVBoxLayout(FiltersTS);
    layout->addWidget(FiltersSB, 1);
    layout->addWidget(ClearFiltersBtn);
    layout->addLayout(MakeStatusRow(StatusLbl4, StatusPB4));
}

void TResultFilters::Build(const QStringList& FieldNames)
{
    FiltersSB->setUpdatesEnabled(false);
    while (FilterCombos.size() > FieldNames.size()) {
        delete FilterCombos.takeLast();
        delete FilterLabels.takeLast();
    }
    auto* layout = static_cast<QVBoxLayout*>(Box->layout());
    for (int n = 1; n <= FieldNames.size(); ++n) {
        if (n > FilterLabels.size()) {
            auto* label = new QLabel(Box);
            label->setObjectName(QStringLiteral("FilterLbl%1").arg(n));
            auto* combo = new QComboBox(Box);
            combo->setObjectName(QStringLiteral("Filter%1").arg(n));
            combo->setMaxVisibleItems(kComboRows);
            combo->addItem(QString());
            QObject::connect(combo, &QComboBox::activated, combo, [this] { ApplyFilters(); });
            layout->insertWidget(layout->count() - 1, label);
            layout->insertWidget(layout->count() - 1, combo);
            FilterLabels.append(label);
            FilterCombos.append(combo);
        }
        FilterLabels[n - 1]->setText(FieldNames.at(n - 1));
    }
    FiltersSB->setUpdatesEnabled(true);
}

void TResultFilters::Free()
{
    qDeleteAll(FilterCombos);
    qDeleteAll(FilterLabels);
    FilterCombos.clear();
    FilterLabels.clear();
}

void TResultFilters::Reset()
{
    for (QComboBox* combo : std::as_const(FilterCombos)) {
        combo->clear();
        combo->addItem(QString());
    }
}

void TResultFilters::AddValues(const QList<QSet<QString>>& Values)
{
    for (int n = 0; n < FilterCombos.size() && n < Values.size(); ++n) {
        if (Values.at(n).isEmpty())
            continue;
        QComboBox* combo = FilterCombos.at(n);
        QSet<QString> all = Values.at(n);
        for (int item = 1; item < combo->count(); ++item)
            all.insert(combo->itemText(item));
        QStringList sorted(all.cbegin(), all.cend());
        std::sort(sorted.begin(), sorted.end(), CaselessLess);
        const QString chosen = combo->currentIndex() > 0 ? combo->currentText() : QString();
        combo->clear();
        combo->addItem(QString());
        combo->addItems(sorted);
        combo->setCurrentIndex(chosen.isEmpty() ? 0 : std::max(0, combo->findText(chosen, Qt::MatchFixedString | Qt::MatchCaseSensitive)));
    }
}

bool TResultFilters::AnyActive() const
{
    return std::any_of(FilterCombos.cbegin(), FilterCombos.cend(),
                       [](const QComboBox* Combo) { return Combo->currentIndex() > 0; });
}

void TResultFilters::ApplyFilters()
{
    if (!Context.FiltersEnabled())
        return;
    TreeGridModel& grid = *Context.ResultsTree().grid();
    // Without an active filter and with nothing hidden there is nothing to walk.
    if (!AnyActive() && grid.hiddenRowTotal() == 0)
        return;
    QList<std::pair<int, QString>> active;
    for (int n = 1; n <= FilterCombos.size(); ++n) {
        if (FilterCombos.at(n - 1)->currentIndex() > 0)
            active.append({ResultsColumn::Revision + n, FilterCombos.at(n - 1)->currentText()});
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    grid.beginBatch();
    for (int row = 0; row < grid.rowCount(); ++row)
        ApplyToNode(grid.index(row, 0), active);
    grid.endBatch();
    QApplication::restoreOverrideCursor();
}

// Container and folder rows hold no field values; hiding them would hide the matching records
// inside, so only record rows are filtered.
void TResultFilters::ApplyToNode(const QModelIndex& Row, const QList<std::pair<int, QString>>& Active)
{
    TreeGridModel& grid = *Context.ResultsTree().grid();
    const TreeGridRow& row = grid.row(Row);
    if (IsRecordRow(row)) {
        const bool hidden = std::any_of(Active.cbegin(), Active.cend(), [&row](const auto& Filter) {
            return row.cell(Filter.first).compare(Filter.second, Qt::CaseInsensitive) != 0;
        });
        grid.setRowHidden(Row, hidden);
    }
    if (grid.rowCount(Row) == 0 || grid.hasPlaceholder(Row))
        return;
    for (int child = 0; child < grid.rowCount(Row); ++child)
        ApplyToNode(grid.index(child, 0, Row), Active);
}

void TResultFilters::ClearFiltersBtnClick()
{
    if (!Context.FiltersEnabled())
        return;
    for (QComboBox* combo : std::as_const(FilterCombos))
        combo->setCurrentIndex(0);
    ApplyFilters();
}
