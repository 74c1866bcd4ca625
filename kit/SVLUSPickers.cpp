/*
 * Keeps the program-wide registrations through which a lookup control reaches its pickers, and
 * turns what a picker showed into a TKWLUSPick. One map holds a picker for each registered style,
 * and a separate optional holds the resolver of shared display values. Registering an empty
 * function removes the entry, so a lookup that returns null means none is registered. A fixed
 * table gives each style's key end and kind, whether or not its picker is registered.
 */
#include "SVLUSPickers.h"

#include "CommaText.h"
#include "TreeGridView.h"

#include <iterator>
#include <map>

namespace {

std::map<TKWSVLUSStyle, TKWLUSPicker>& pickers()
{
    // Built on the first call, so a registration made during static initialization already finds
    // the map.
    static std::map<TKWSVLUSStyle, TKWLUSPicker> registered;
    return registered;
}

}  // namespace

void RegisterLUSPicker(TKWSVLUSStyle Style, TKWLUSPicker Picker)
{
    if (Picker)
        pickers()[Style] = std::move(Picker);
    else
        pickers().erase(Style);
}

const TKWLUSPicker* LUSPickerFor(TKWSVLUSStyle Style)
{
    const auto found = pickers().find(Style);
    // The pointer leads into the map: registering other styles leaves it good, removing this style
    // makes it dangle.
    return found == pickers().end() ? nullptr : &found->second;
}

namespace {

struct StylePicker {
    TKWSVLUSStyle Style;
    const char* KeyEnd;
    const char* Kind;
};

// Indexed by the style's numeric value, so the rows must keep the order of the enumerators; the
// assertion below checks only their number.
const StylePicker kStylePickers[] = {
    {TKWSVLUSStyle::LUSStyleDocumentFilename, "", "document"},
    {TKWSVLUSStyle::LUSStyleDocumentContents, "", "text document"},
    {TKWSVLUSStyle::LUSStyleSecurityLevel, "SLs", "security level"},
    {TKWSVLUSStyle::LUSStyleSecurityFlags, "SCs", "security flag"},
    {TKWSVLUSStyle::LUSStyleSecurityGroup, "People", "people"},
    {TKWSVLUSStyle::LUSStylePhysicalLocation, "PLs", "physical location"},
    {TKWSVLUSStyle::LUSStyleDocumentType, "DTs", "document type"},
    {TKWSVLUSStyle::LUSStyleContainer, "Containers", "container"},
    {TKWSVLUSStyle::LUSStyleUDFLUS, "UDFLUSs", "lookup set"},
    {TKWSVLUSStyle::LUSStyleUDF, "UDFs", "user-defined field"},
    {TKWSVLUSStyle::LUSStyleMDT, "", "MDT record"},
    {TKWSVLUSStyle::LUSStyleHold, "Holds", "hold"},
    {TKWSVLUSStyle::LUSStyleRetentionSchedule, "RSs", "retention schedule"},
    {TKWSVLUSStyle::LUSStyleKDXDB, "KDXDBs", "KDX database"},
};

const StylePicker& stylePicker(TKWSVLUSStyle Style)
{
    return kStylePickers[static_cast<int>(Style)];
}

std::optional<TKWMDTRecordsByDisplayValue>& recordsByDisplayValue()
{
    static std::optional<TKWMDTRecordsByDisplayValue> registered;
    return registered;
}

const QString kRecordPrefix = QStringLiteral("Record #");

QString FocusedCell(const TKWMDTRecsChoice& Choice, int Column)
{
    // A column past the end gives an empty string.
    return Choice.FocusedCells.value(Column);
}

// The text of the focused record alone.
QString FocusedRecordText(const TKWMDTRecsChoice& Choice, bool WithSecondDisplay)
{
    // With record 57 focused the text is "Record #57" when there is no display field, otherwise
    // its display value, such as "Smith", or "Smith (Leeds)" with a second one.
    const QString id = Choice.FocusedID.value_or(QString());
    if (Choice.DisplayUDFCol == 1)
        return kRecordPrefix + id;
    const QString display = FocusedCell(Choice, Choice.DisplayUDFCol);
    if (WithSecondDisplay && Choice.DisplayUDF2Col != 0)
        return display + QStringLiteral(" (") + FocusedCell(Choice, Choice.DisplayUDF2Col) + u')';
    return display;
}

}  // namespace

static_assert(std::size(kStylePickers) == static_cast<std::size_t>(TKWSVLUSStyle::LUSStyleKDXDB) + 1,
              "every style has its picker's key end and kind");

QString LUSPickerKeyEnd(TKWSVLUSStyle Style)
{
    return QString::fromLatin1(stylePicker(Style).KeyEnd);
}

QString LUSPickerKind(TKWSVLUSStyle Style)
{
    return QString::fromLatin1(stylePicker(Style).Kind);
}

TKWLUSPick LUSPickOfRow(const std::optional<TKWLUSPickedRow>& Row)
{
    if (!Row)
        return {};
    return {.Accepted = true, .Value = QStringList{Row->ID}, .Text = Row->Name};
}

TKWLUSPick LUSPickOfRows(const QList<TKWLUSPickedRow>& Rows)
{
    QStringList ids;
    QStringList names;
    for (const TKWLUSPickedRow& row : Rows) {
        ids.append(row.ID);
        names.append(row.Name);
    }
    // Without rows, Value is an empty list rather than none, so the pick replaces the control's
    // Value instead of leaving it.
    return {.Accepted = true, .Value = ids, .Text = WriteCommaText(names)};
}

TKWLUSPick LUSPickRefused(const QString& Reason)
{
    // A refused pick is Accepted as well; Refusal alone tells it from a pick of no rows.
    TKWLUSPick pick = LUSPickOfRows({});
    pick.Refusal = Reason;
    return pick;
}

std::optional<TKWLUSPickedRow> FocusedPickerRow(const TreeGridView* Items, int NameColumn)
{
    if (!Items || !Items->currentIndex().isValid())
        return std::nullopt;
    const TreeGridRow& row = Items->grid()->row(Items->currentIndex());
    return TKWLUSPickedRow{QString::number(row.tag), row.cell(NameColumn)};
}

TKWLUSPick ReadMDTChoice(const TKWMDTRecsChoice& Choice, const TKWMDTReadOptions& Options)
{
    TKWLUSPick pick;
    pick.Accepted = true;
    QStringList ids;
    if (Options.AllowMultiSelect) {
        ids = Choice.CheckedIDs;
        if (Options.UseSF && ids.isEmpty() && Choice.FocusedID)
            ids.append(*Choice.FocusedID);
    }
    // Checked records 12 and 15 give both IDs and "[Selection]". With nothing checked, the focused
    // ID becomes the Value in either branch; UseSF then only decides that the text goes without
    // the second display value.
    if (Options.AllowMultiSelect && !ids.isEmpty()) {
        pick.Text = ids.size() > 1 ? QStringLiteral("[Selection]") : FocusedRecordText(Choice, false);
    } else {
        if (Choice.FocusedID)
            ids.append(*Choice.FocusedID);
        pick.Text = FocusedRecordText(Choice, Options.UseSecondDisplay);
    }
    pick.Value = ids;
    return pick;
}

void RegisterMDTRecordsByDisplayValue(TKWMDTRecordsByDisplayValue Resolver)
{
    // An empty function is never stored, so whoever gets a pointer from the getter can call it.
    if (Resolver)
        recordsByDisplayValue() = std::move(Resolver);
    else
        recordsByDisplayValue().reset();
}

const TKWMDTRecordsByDisplayValue* MDTRecordsByDisplayValue()
{
    const auto& registered = recordsByDisplayValue();
    return registered ? &*registered : nullptr;
}
