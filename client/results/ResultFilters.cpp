/*
 * Gives each field column a combo of the values found in the shown rows and hides the record rows
 * that do not match the choices. AddRows merely notes which part of a reply was shown; a combo
 * reads the values when the user first reaches it, so columns nobody filters cost no scan. Labels,
 * combos and Taken are parallel lists, where Taken counts the entries of Pending a combo has
 * already read. They must grow, shrink and be cleared together, and Build has to make the combos
 * before rows are added. A choice then runs ApplyFilters over the whole tree.
 */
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
#include <functional>

namespace {

constexpr int kComboRows = 32;

bool CaselessLess(const QString& A, const QString& B)
{
    return A.compare(B, Qt::CaseInsensitive) < 0;
}

// A combo that says when the user first reaches it: opened, or focused by a click, the keyboard or
// the wheel (which focuses a combo before it turns its items).
class TFilterCombo : public QComboBox {
public:
    TFilterCombo(QWidget* Parent, std::function<void(QComboBox*)> Reached)
        : QComboBox(Parent), Reached(std::move(Reached))
    {
    }

    void showPopup() override
    {
        // The values must be in the combo before the base class opens the list, or the popup would
        // lack them.
        Reached(this);
        QComboBox::showPopup();
    }

protected:
    void focusInEvent(QFocusEvent* Event) override
    {
        Reached(this);
        QComboBox::focusInEvent(Event);
    }

private:
    std::function<void(QComboBox*)> Reached;
};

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
    // The stretch stays the last item and keeps the combos at the top; Build inserts in front of
    // it.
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
    // Repainting is held back until all labels and combos are in place.
    FiltersSB->setUpdatesEnabled(false);
    // Surplus combos go from the end, so the remaining ones keep their numbers and columns. Combos
    // that are kept also keep their items and choice; Reset is what empties them.
    while (FilterCombos.size() > FieldNames.size()) {
        delete FilterCombos.takeLast();
        delete FilterLabels.takeLast();
        Taken.removeLast();
    }
    auto* layout = static_cast<QVBoxLayout*>(Box->layout());
    for (int n = 1; n <= FieldNames.size(); ++n) {
        if (n > FilterLabels.size()) {
            auto* label = new QLabel(Box);
            label->setObjectName(QStringLiteral("FilterLbl%1").arg(n));
            QComboBox* combo = NewCombo(n);
            // With the stretch alone the count is 1, so the label goes to place 0; the count is
            // then 2 and the combo goes to place 1, still before the stretch.
            layout->insertWidget(layout->count() - 1, label);
            layout->insertWidget(layout->count() - 1, combo);
            FilterLabels.append(label);
            FilterCombos.append(combo);
            // The rows shown before the combo was made were never its column's.
            Taken.append(Pending.size());
        }
        FilterLabels[n - 1]->setText(FieldNames.at(n - 1));
    }
    FiltersSB->setUpdatesEnabled(true);
}

QComboBox* TResultFilters::NewCombo(int Number)
{
    auto* combo = new TFilterCombo(Box, [this](QComboBox* Reached) { TakeValues(Reached); });
    combo->setObjectName(QStringLiteral("Filter%1").arg(Number));
    combo->setMaxVisibleItems(kComboRows);
    // The empty first item means no filter, so an index above 0 marks an active one throughout
    // this class.
    combo->addItem(QString());
    // Qt emits activated for a user's choice and not for changes made by code, so refilling or
    // resetting a combo does not start a filter run.
    QObject::connect(combo, &QComboBox::activated, combo, [this] { ApplyFilters(); });
    return combo;
}

void TResultFilters::Free()
{
    qDeleteAll(FilterCombos);
    qDeleteAll(FilterLabels);
    FilterCombos.clear();
    FilterLabels.clear();
    Taken.clear();
    Pending.clear();
}

void TResultFilters::Reset()
{
    ForgetRows();
    for (QComboBox* combo : std::as_const(FilterCombos)) {
        combo->clear();
        combo->addItem(QString());
    }
}

void TResultFilters::ForgetRows()
{
    // Taken counts into Pending, so both must return to zero together; an old count would make
    // TakeValues pass over new rows. Items already in the combos stay.
    Pending.clear();
    std::fill(Taken.begin(), Taken.end(), 0);
}

void TResultFilters::AddRows(std::shared_ptr<const ListReply> Items, qsizetype First, qsizetype Count)
{
    // The shared pointer keeps the reply alive until its values are read. Without combos nothing
    // is kept, as no one would read it.
    if (Count > 0 && !FilterCombos.isEmpty())
        Pending.push_back({std::move(Items), First, Count});
}

void TResultFilters::TakeValues(QComboBox* Combo)
{
    const qsizetype number = FilterCombos.indexOf(Combo);
    // Nothing to do for a combo that is not in the list or has read all the rows so far.
    if (number < 0 || Taken.at(number) == Pending.size())
        return;
    // A field from the revision on stands in the column after it, the type and ID having changed
    // places in front; the field itself stands at the same place in the reply.
    const qsizetype field = ResultsColumn::Revision + number;
    // The views point into the replies held by Pending, so repeated values are dropped without
    // copying each one. They must be turned into strings before Pending is cleared.
    QSet<QStringView> seen;
    // With 2 entries read and 5 pending, this scans entries 2 to 4, and Taken becomes 5.
    for (std::size_t rows = Taken.at(number); rows < Pending.size(); ++rows) {
        const TPendingRows& pending = Pending[rows];
        for (qsizetype row = pending.First; row < pending.First + pending.Count; ++row) {
            const QStringView value = (*pending.Items)[row].value(field);
            if (!value.isEmpty() && !IsNotApplicable(value))
                seen.insert(value);
        }
    }
    Taken[number] = Pending.size();
    // Without a new value the list and the user's choice are left untouched.
    if (seen.isEmpty())
        return;
    QSet<QString> all;
    all.reserve(seen.size() + Combo->count());
    for (QStringView value : std::as_const(seen))
        all.insert(value.toString());
    // Starts at 1 to leave out the empty item, which is added again in front of the sorted values.
    for (int item = 1; item < Combo->count(); ++item)
        all.insert(Combo->itemText(item));
    QStringList sorted(all.cbegin(), all.cend());
    std::sort(sorted.begin(), sorted.end(), CaselessLess);
    const QString chosen = Combo->currentIndex() > 0 ? Combo->currentText() : QString();
    Combo->clear();
    Combo->addItem(QString());
    Combo->addItems(sorted);
    // Clearing the combo lost the choice, so it is looked up again by its exact text. findText
    // gives -1 when there is no match, which becomes 0, the empty item.
    Combo->setCurrentIndex(chosen.isEmpty() ? 0 : std::max(0, Combo->findText(chosen, Qt::MatchFixedString | Qt::MatchCaseSensitive)));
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
        // The grid column is one further than the reply field: combo 1 reads field Revision + 0 in
        // TakeValues but filters column Revision + 1.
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
        // A row must match every active filter, so one mismatch hides it. With no filters the test
        // is false and the row is shown, which is how clearing brings rows back. Case is ignored:
        // choosing "Draft" also keeps "DRAFT", though the combo lists them apart.
        const bool hidden = std::any_of(Active.cbegin(), Active.cend(), [&row](const auto& Filter) {
            return row.cell(Filter.first).compare(Filter.second, Qt::CaseInsensitive) != 0;
        });
        grid.setRowHidden(Row, hidden);
    }
    // A placeholder stands for children that have not been loaded, so there are no records below
    // to test.
    if (grid.rowCount(Row) == 0 || grid.hasPlaceholder(Row))
        return;
    for (int child = 0; child < grid.rowCount(Row); ++child)
        ApplyToNode(grid.index(child, 0, Row), Active);
}

void TResultFilters::ClearFiltersBtnClick()
{
    if (!Context.FiltersEnabled())
        return;
    // Setting the index in code does not emit activated, so the tree is walked once, after all the
    // combos are empty.
    for (QComboBox* combo : std::as_const(FilterCombos))
        combo->setCurrentIndex(0);
    ApplyFilters();
}
