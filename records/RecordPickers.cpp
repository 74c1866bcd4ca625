#include "RecordPickers.h"

#include "SVContainers.h"
#include "SVDTs.h"
#include "SVHolds.h"
#include "SVKDXDBs.h"
#include "SVLUS.h"
#include "SVLUSPickers.h"
#include "SVPLs.h"
#include "SVPeople2.h"
#include "SVRSs.h"
#include "SVSCs.h"
#include "SVSLs.h"

namespace {

// Cells of the list windows: 0 is the check column, then the family's columns.
constexpr int kNameCell = 1;
constexpr int kLevelCell = 2;
// The container and KDX-database pickers have no check column.
constexpr int kPickerNameCell = 0;

// The picker component with its window's settings under the control's key.
template <class Picker>
std::unique_ptr<Picker> NewPicker(const TKWLUSPickerCall& Call)
{
    auto picker = std::make_unique<Picker>(Call.Owner);
    picker->UI.Settings.RegKeyPath = Call.RegKeyPath;
    return picker;
}

// A level is referred to by its number everywhere else, so the level column is the value.
TKWLUSPick PickSecurityLevel(const TKWLUSPickerCall& Call)
{
    const auto picker = NewPicker<TSVSLs>(Call);
    if (picker->EnumSLs(Call.TP, true, true) != mrOk)
        return {};
    const QList<TSVChosenRow> focused = ChosenRows(picker->Items(), false);
    if (focused.isEmpty())
        return {};
    return LUSPickOfRow(TKWLUSPickedRow{focused.first().Cells.value(kLevelCell), focused.first().Cells.value(kNameCell)});
}

TKWLUSPick PickSecurityFlags(const TKWLUSPickerCall& Call)
{
    const auto picker = NewPicker<TSVSCs>(Call);
    if (picker->EnumSCs(Call.TP, QString(), true, true) != mrOk)
        return {};
    QList<TKWLUSPickedRow> rows;
    for (const TSVChosenRow& chosen : ChosenRows(picker->Items(), Call.Control->SFAllowMultiSelect))
        rows.append({QString::number(chosen.Tag), chosen.Cells.value(kNameCell)});
    return LUSPickOfRows(rows);
}

// A restriction applies to the focused row the pick falls back to; checked rows are taken as they
// are. A refused row empties the control.
TKWLUSPick PickSecurityGroup(const TKWLUSPickerCall& Call)
{
    const auto picker = NewPicker<TSVPeople2>(Call);
    if (picker->EnumPeople2(Call.TP, QString(), true, true) != mrOk)
        return {};
    QList<TSVPeopleChosenRow> chosen;
    if (Call.Control->SGAllowMultiSelect)
        chosen = CheckedPeopleRows(picker->Items());
    const std::optional<TSVPeopleChosenRow> focused = FocusedPeopleRow(picker->Items());
    if (chosen.isEmpty() && focused) {
        const TKWPeopleType wanted = Call.Control->SGRestrictToType;
        if (wanted != TKWPeopleType::PTAny && focused->Kind != wanted) {
            static const char* const kKindWords[] = {"a Person", "a Department", "an Organization"};
            return LUSPickRefused(u'\'' + focused->Name + QStringLiteral("' is not ") +
                                  QString::fromLatin1(kKindWords[static_cast<int>(wanted)]) + u'.');
        }
        chosen.append(*focused);
    }
    QList<TKWLUSPickedRow> rows;
    for (const TSVPeopleChosenRow& row : std::as_const(chosen))
        rows.append({QString::number(row.Tag), row.Name});
    return LUSPickOfRows(rows);
}

TKWLUSPick PickPhysicalLocation(const TKWLUSPickerCall& Call)
{
    const auto picker = NewPicker<TSVPLs>(Call);
    if (picker->EnumPLs(Call.TP, true, true) != mrOk)
        return {};
    return LUSPickOfRow(FocusedPickerRow(picker->Items(), kNameCell));
}

// The window may show the types grouped by classification; a classification is never a type.
TKWLUSPick PickDocumentType(const TKWLUSPickerCall& Call)
{
    const auto picker = NewPicker<TSVDTs>(Call);
    if (picker->EnumDTs(Call.TP, false, true, true) != mrOk)
        return {};
    const QList<TSVDTChosenRow> chosen = ChosenDTRows(picker->Items(), TSVDTRowKind::DocumentType, false);
    if (chosen.isEmpty())
        return {};
    return LUSPickOfRow(TKWLUSPickedRow{QString::number(chosen.first().Tag), chosen.first().Cells.value(kNameCell)});
}

TKWLUSPick PickContainer(const TKWLUSPickerCall& Call)
{
    const auto picker = NewPicker<TSVContainers>(Call);
    if (picker->EnumContainers(Call.TP, QStringLiteral("0"), true, true) != mrOk)
        return {};
    return LUSPickOfRow(FocusedPickerRow(picker->Items(), kPickerNameCell));
}

// The control keeps the value it has: the database is known by its name alone.
TKWLUSPick PickKDXDatabase(const TKWLUSPickerCall& Call)
{
    const auto picker = NewPicker<TSVKDXDBs>(Call);
    if (picker->EnumKDXDBs(Call.TP, true, true) != mrOk)
        return {};
    const std::optional<TKWLUSPickedRow> row = FocusedPickerRow(picker->Items(), kPickerNameCell);
    if (!row)
        return {};
    return {.Accepted = true, .Text = row->Name};
}

// A hold or a schedule is chosen by any close but Cancel, as the main window's own pickers do.
TKWLUSPick PickHold(const TKWLUSPickerCall& Call)
{
    const auto picker = NewPicker<TSVHolds>(Call);
    if (picker->EnumHolds(Call.TP, true, true) == mrCancel)
        return {};
    return LUSPickOfRow(FocusedPickerRow(picker->Items(), kNameCell));
}

TKWLUSPick PickRetentionSchedule(const TKWLUSPickerCall& Call)
{
    const auto picker = NewPicker<TSVRSs>(Call);
    if (picker->EnumRSs(Call.TP, true, true) == mrCancel)
        return {};
    return LUSPickOfRow(FocusedPickerRow(picker->Items(), kNameCell));
}

}  // namespace

void RegisterRecordPickers()
{
    RegisterLUSPicker(TKWSVLUSStyle::LUSStyleSecurityLevel, PickSecurityLevel);
    RegisterLUSPicker(TKWSVLUSStyle::LUSStyleSecurityFlags, PickSecurityFlags);
    RegisterLUSPicker(TKWSVLUSStyle::LUSStyleSecurityGroup, PickSecurityGroup);
    RegisterLUSPicker(TKWSVLUSStyle::LUSStylePhysicalLocation, PickPhysicalLocation);
    RegisterLUSPicker(TKWSVLUSStyle::LUSStyleDocumentType, PickDocumentType);
    RegisterLUSPicker(TKWSVLUSStyle::LUSStyleContainer, PickContainer);
    RegisterLUSPicker(TKWSVLUSStyle::LUSStyleKDXDB, PickKDXDatabase);
    RegisterLUSPicker(TKWSVLUSStyle::LUSStyleHold, PickHold);
    RegisterLUSPicker(TKWSVLUSStyle::LUSStyleRetentionSchedule, PickRetentionSchedule);
}
