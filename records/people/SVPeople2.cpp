/*
 * Describes the people tree, requests its rows and turns checked or focused rows into the plain
 * values that a picker's caller takes. ChosenPeopleRows builds on the two narrower functions, and
 * these share ChosenRow, so a row yields the same tag, name and kind whichever way it was chosen.
 */
#include "SVPeople2.h"

#include "SVPeople2UI.h"
#include "SVTP.h"
#include "TreeGridView.h"

const TSVRecordFamily& People2Family()
{
    static const TSVRecordFamily family = [] {
        TSVRecordFamily people;
        people.X = QStringLiteral("People2");
        people.DisplayName = QStringLiteral("People");
        people.PluralName = QStringLiteral("People");
        people.MethodEnum = TKWMethod::MethodEnumPeople2;
        people.ListClientSize = {457, 438};
        people.ListFallbackSize = {465, 457};
        people.Columns = {{QStringLiteral("Name"), 400, false}};
        return people;
    }();
    return family;
}

namespace {

// A kind the tree does not know is no person, department or organization, so it matches no
// restriction a caller makes.
TKWPeopleType KindOfImage(int ImageIndex)
{
    switch (ImageIndex) {
    case 0:
        return TKWPeopleType::PTPerson;
    case 1:
        return TKWPeopleType::PTDept;
    case 2:
        return TKWPeopleType::PTOrg;
    default:
        return TKWPeopleType::PTAny;
    }
}

// Copies the values out of the grid, so the result does not depend on the row afterwards.
TSVPeopleChosenRow ChosenRow(const TreeGridModel& Grid, const QModelIndex& Row)
{
    const TreeGridRow& row = Grid.row(Row);
    return {row.tag, row.cell(kPeopleNameColumn), KindOfImage(row.imageIndex)};
}

// Walks depth first, a parent before its children. A checked unit does not stand for what is under
// it: if a unit and one of its two persons are checked, the result is the unit and that person.
void CollectChecked(const TreeGridModel& Grid, const QModelIndex& Parent, QList<TSVPeopleChosenRow>& Chosen)
{
    for (int row = 0; row < Grid.rowCount(Parent); ++row) {
        const QModelIndex index = Grid.index(row, 0, Parent);
        // A placeholder is no person or unit, so it is neither reported nor searched for children.
        if (Grid.isPlaceholder(index))
            continue;
        if (Grid.isChecked(index))
            Chosen.append(ChosenRow(Grid, index));
        CollectChecked(Grid, index, Chosen);
    }
}

}  // namespace

std::optional<TSVPeopleChosenRow> FocusedPeopleRow(const TreeGridView* Items)
{
    if (!Items)
        return std::nullopt;
    // The current cell may lie in any column, while the row is looked up by its first one. Without
    // a current cell the index stays invalid and the next test catches it.
    const QModelIndex focused = Items->currentIndex().siblingAtColumn(0);
    if (!focused.isValid() || Items->grid()->isPlaceholder(focused))
        return std::nullopt;
    return ChosenRow(*Items->grid(), focused);
}

QList<TSVPeopleChosenRow> CheckedPeopleRows(const TreeGridView* Items)
{
    QList<TSVPeopleChosenRow> checked;
    if (Items)
        CollectChecked(*Items->grid(), {}, checked);
    return checked;
}

// The focused row counts only when nothing is checked; with neither, the list is empty.
QList<TSVPeopleChosenRow> ChosenPeopleRows(const TreeGridView* Items)
{
    QList<TSVPeopleChosenRow> chosen = CheckedPeopleRows(Items);
    if (chosen.isEmpty()) {
        if (const std::optional<TSVPeopleChosenRow> focused = FocusedPeopleRow(Items))
            chosen.append(*focused);
    }
    return chosen;
}

TSVPeople2::TSVPeople2(QWidget* Owner) : TSVGridComponent(Owner, People2Family()) {}

// The caller's header lines mean nothing to this request; the server groups by unit unless the
// window's check box says otherwise later.
int TSVPeople2::EnumPeople2(TSVTP* CallerTP, const QString& ExistingPeople, bool Show, bool Modal)
{
    return Request(CallerTP, Show, Modal, [&ExistingPeople](TSVTP& TP) {
        TP.ID = 0;
        TP.PostParams = {QStringLiteral("0")};
        // The header is sent even when the caller lists nobody, then with no value after the
        // colon.
        TP.Server.RequestHeaders = {QStringLiteral("ExistingPeople: ") + ExistingPeople, QStringLiteral("OUs: 1")};
    });
}

// The cast relies on NewGridForm creating this very type, so the two must change together.
TSVPeople2UIFrm* TSVPeople2::Form() const
{
    return static_cast<TSVPeople2UIFrm*>(GridForm());
}

std::unique_ptr<TSVGridForm> TSVPeople2::NewGridForm() const
{
    return std::make_unique<TSVPeople2UIFrm>();
}
