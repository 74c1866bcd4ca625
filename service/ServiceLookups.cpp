/*
 * Finds rows of the loaded definition grids by name, code or ID, and turns a field's raw value
 * into a block for a list. Searches by name share one row walk that accepts a null grid; searches
 * for a field by ID use the grid's own find and test for null themselves. AddUDFValue joins the
 * parts: it settles which field list applies, lets that field's format judge and rewrite the
 * value, then appends the block.
 */
#include "ServiceLookups.h"

#include "ImportMaps.h"
#include "SVDTP.h"
#include "SVDTs.h"
#include "SVEntryForm.h"
#include "SVFieldControl.h"
#include "SVFormats.h"
#include "SVTKWText.h"
#include "TreeGrid.h"

namespace service {

namespace {

constexpr int kNameCell = 1;
// Cell 2 holds a code in the document type grid and a format number in the field grids.
constexpr int kCodeOrFormatCell = 2;
// The integer field control's range on a new control.
constexpr int kIntegerFieldMin = -32767;
constexpr int kIntegerFieldMax = 32767;

// The walk goes on while visit returns true. A null grid is never visited, so callers use the grid
// inside visit untested and fall back to their not-found value. The row count is read once, so
// visit must not add or remove rows.
template <typename Visit>
void ForEachRow(const TreeGridModel* Grid, Visit visit)
{
    if (!Grid)
        return;
    const int rows = Grid->rowCount(QModelIndex());
    for (int i = 0; i < rows; ++i) {
        if (!visit(Grid->index(i, 0)))
            return;
    }
}

// No value means the format refuses the text; formats without a case here pass it unchanged.
std::optional<QString> NormalisedValue(int Format, QString Value)
{
    switch (Format) {
    case 1: {
        const std::optional<int> number = FieldTextToInt(Value);
        if (!number || *number < kIntegerFieldMin || *number > kIntegerFieldMax)
            return std::nullopt;
        return QString::number(*number);
    }
    case 2: {
        // Dashes become slashes first, so 1-2-2024 is judged as 1/2/2024.
        Value.replace(u'-', u'/');
        if (!IsValidFieldDate(Value, true))
            return std::nullopt;
        const std::optional<TDateTime> date = StrToDate(Value);
        if (!date)
            return std::nullopt;
        return DateToStr(*date);
    }
    case 3: {
        const QString flag = YesNoToFlag(Value);
        if (flag.isEmpty())
            return std::nullopt;
        return flag;
    }
    default:
        return Value;
    }
}

QModelIndex DTRowByID(const TreeGridModel* DTs, const QString& ID)
{
    QModelIndex found;
    ForEachRow(DTs, [&](const QModelIndex& row) {
        if (QString::number(DTRowTag(*DTs, row)) != ID)
            return true;
        found = row;
        return false;
    });
    return found;
}

}  // namespace

// Names and codes are tested in the same pass, so an earlier row's code beats a later row's name.
// Text is tried as an ID last, so a type named 12 wins over the type whose ID is 12.
QString DTIDByName(const TreeGridModel* DTs, const QString& Text)
{
    const QString wanted = FoldAsciiUpper(Text);
    QString found;
    ForEachRow(DTs, [&](const QModelIndex& row) {
        if (FoldAsciiUpper(DTs->cell(row, kNameCell)) == wanted
            || FoldAsciiUpper(DTs->cell(row, kCodeOrFormatCell)) == wanted) {
            found = QString::number(DTRowTag(*DTs, row));
            return false;
        }
        return true;
    });
    if (!found.isEmpty())
        return found;
    bool isNumber = false;
    const qint64 id = Text.toLongLong(&isNumber);
    // The number is written afresh because DTRowByID compares text, where 007 would not equal 7.
    if (isNumber && id != 0 && DTRowByID(DTs, QString::number(id)).isValid())
        return Text;
    return QStringLiteral("0");
}

QString DTNameByID(const TreeGridModel* DTs, const QString& ID)
{
    const QModelIndex row = DTRowByID(DTs, ID);
    return row.isValid() ? DTs->cell(row, kNameCell) : QString();
}

QStringList CheckedDTNames(const TreeGridModel* DTs)
{
    QStringList names;
    ForEachRow(DTs, [&](const QModelIndex& row) {
        if (DTs->tag(row) != -1 && DTs->cell(row, 0) == u"1")
            names.append(DTs->cell(row, kNameCell));
        return true;
    });
    return names;
}

int UDFIDByName(const TreeGridModel* Fields, const QString& Name)
{
    const QString wanted = FoldAsciiUpper(Name);
    int id = 0;
    ForEachRow(Fields, [&](const QModelIndex& row) {
        if (FoldAsciiUpper(Fields->cell(row, kNameCell)) != wanted)
            return true;
        id = int(Fields->tag(row));
        return false;
    });
    return id;
}

QString UDFNameByID(const TreeGridModel* Fields, int ID)
{
    if (!Fields)
        return {};
    const QModelIndex row = Fields->find(ID);
    return row.isValid() ? Fields->cell(row, kNameCell) : QString();
}

QList<int> UDFIDs(const TreeGridModel* Fields)
{
    QList<int> ids;
    ForEachRow(Fields, [&](const QModelIndex& row) {
        ids.append(int(Fields->tag(row)));
        return true;
    });
    return ids;
}

// A format cell that is no number reads as 0, the text format; -1 is what sends FieldListOf on to
// its second list.
int UDFFormatByID(const TreeGridModel* Fields, int ID)
{
    if (!Fields)
        return -1;
    const QModelIndex row = Fields->find(ID);
    if (!row.isValid())
        return -1;
    return Fields->cell(row, kCodeOrFormatCell).toInt();
}

namespace {

// The field list that defines field ID for a value (a record field before a master-document-type
// field of the same ID); none when neither does. ID loses the master-field offset.
const TreeGridModel* FieldListOf(const TreeGridModel* UDFs, const TreeGridModel* MDTUDFs, int& ID)
{
    // The caller's ID changes too, even when neither list has the field.
    ID = FieldIDOfCode(ID);
    if (UDFFormatByID(UDFs, ID) != -1)
        return UDFs;
    return UDFFormatByID(MDTUDFs, ID) != -1 ? MDTUDFs : nullptr;
}

}  // namespace

bool AddUDFValue(const TreeGridModel* UDFs, const TreeGridModel* MDTUDFs, QStringList& List, int ID, QString Value)
{
    if (ID < 1)
        return false;
    // Besides choosing the list, this strips ID for the block below: 2000000005 is written as 5.
    const TreeGridModel* fields = FieldListOf(UDFs, MDTUDFs, ID);
    if (Value.isEmpty())
        return true;
    if (Value == u" ") {
        Value.clear();
    } else {
        if (!fields)
            return false;
        const int format = UDFFormatByID(fields, ID);
        const std::optional<QString> normalised = NormalisedValue(format, Value);
        if (!normalised)
            return false;
        Value = *normalised;
    }
    List.append(FieldValueBlock(QString::number(ID), Value));
    return true;
}

QString FieldNameByID(const TreeGridModel* UDFs, const TreeGridModel* MDTUDFs, int ID)
{
    const TreeGridModel* fields = FieldListOf(UDFs, MDTUDFs, ID);
    return fields ? UDFNameByID(fields, ID) : QString();
}

bool ListHasID(const QStringList& List, int ID)
{
    // Whole entries are compared, so 12 is not found in a list holding only 112.
    return List.contains(QString::number(ID));
}

}  // namespace service
