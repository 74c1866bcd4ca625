/*
 * Translates between the server's comma text and the structures used by the entry forms. Replies
 * are nested: the body splits into lines, a line into items, and some items split once more. The
 * readers fill a local result and move it to the output only at the end, so a failed read leaves
 * the caller's data as it was. In the other direction, TRecordEntryList collects fixed head values
 * and one block per field, and PostParams joins them into the request parameters.
 */
#include "SVEntryForm.h"

#include "CommaText.h"
#include "NewRecordReply.h"
#include "SVTKWText.h"
#include "SVTP.h"

#include <QLoggingCategory>

#include <algorithm>
#include <limits>

Q_LOGGING_CATEGORY(lcEntryForm, "stavlin.entryform")

namespace {

constexpr int kHeadLines = 5;

QString ItemAt(const QStringList& Items, int Index)
{
    // A missing trailing item reads as empty, which lets callers ask for optional items without
    // counting first. Only the upper end is checked, so the index must not be negative.
    return Index < Items.size() ? Items[Index] : QString();
}

QList<TEFIDName> ReadIDNames(const QString& Text)
{
    QList<TEFIDName> entries;
    for (const QString& entry : ReadCommaText(Text)) {
        // Each entry is comma text in itself: one holding 7,Legal gives the ID 7 and the name
        // Legal, and one without a second part gets an empty name.
        const QStringList pair = ReadCommaText(entry);
        entries.append({ItemAt(pair, 0), ItemAt(pair, 1)});
    }
    return entries;
}

bool ReadHead(const QList<QStringList>& Lines, TEntryFormHead& Head, QString& Error)
{
    // Only the number of lines is checked; a head line that is present but empty is accepted and
    // gives an empty value.
    if (Lines.size() < kHeadLines) {
        Error = QStringLiteral("The entry form has %1 of its %2 head lines.").arg(Lines.size()).arg(kHeadLines);
        return false;
    }
    Head.SLID = ItemAt(Lines[0], 0);
    Head.SecurityFlags = ReadIDNames(ItemAt(Lines[1], 0));
    Head.SecurityGroups = ReadIDNames(ItemAt(Lines[2], 0));
    Head.PLID = ItemAt(Lines[3], 0);
    Head.RSID = ItemAt(Lines[4], 0);
    return true;
}

QList<QStringList> ReadLines(QStringView Body)
{
    QList<QStringList> lines;
    for (const QString& line : ReadCommaText(Body))
        lines.append(ReadCommaText(line));
    return lines;
}

// The least number of items a line of the type must have; optional trailing items not counted.
// -1: a type that describes no control.
int LeastItems(int Type)
{
    switch (Type) {
    case EFType::Text:
    case EFType::Title:
    case EFType::YesNo:
    case EFType::MDT:
    case EFType::Hold:
    case EFType::DocumentFile:
    case EFType::DocumentContents:
        return 3;
    case EFType::SecurityFlags:
    case EFType::SecurityGroup:
        return 4;
    case EFType::SecurityLevel:
    case EFType::Container:
    case EFType::PhysicalLocation:
    case EFType::RetentionSchedule:
        return 5;
    // Seven items reach index 6, where ReadTypeItems finds the required flag of an integer and the
    // day offset of a date.
    case EFType::Integer:
    case EFType::Date:
        return 7;
    // Nine items reach index 8, the link slot. Raise these counts together with the indexes in
    // ReadTypeItems, or short lines will pass as complete with empty items.
    case EFType::LookupSet:
        return 9;
    default:
        return -1;
    }
}

void ReadTypeItems(const QStringList& Items, TEFField& Field)
{
    const auto item = [&](int i) { return ItemAt(Items, i); };
    // Tells an absent value from an empty one: a text line of three items has no value, while one
    // of four items with an empty last item has an empty value.
    Field.HasValue = Items.size() > 3;
    switch (Field.Type) {
    case EFType::Text:
        Field.Value = item(3);
        Field.Required = IsFlag(item(4));
        Field.InheritFileName = IsFlag(item(5));
        break;
    case EFType::Title:
        Field.Value = item(3);
        break;
    case EFType::Integer:
        Field.Value = item(3);
        Field.Minimum = item(4);
        Field.Maximum = item(5);
        Field.Required = IsFlag(item(6));
        break;
    case EFType::Date:
        Field.Value = item(3);
        Field.Required = IsFlag(item(4));
        Field.DrivenFieldID = TextToIntDef(item(5).trimmed(), 0);
        Field.OffsetDays = TextToIntDef(item(6).trimmed(), 0);
        break;
    case EFType::YesNo:
        Field.Value = IsFlag(item(3)) ? QStringLiteral("1") : QStringLiteral("0");
        break;
    case EFType::LookupSet: {
        Field.Value = item(3);
        Field.Required = IsFlag(item(4));
        Field.TriggerValue = item(5);
        Field.TriggerFieldID = TextToIntDef(item(6).trimmed(), 0);
        Field.TriggerSetValue = item(7);
        const int slot = TextToIntDef(item(8).trimmed(), 0);
        // Slots other than 1 and 2 count as no link, so a 3 becomes 0.
        Field.MDTLinkSlot = (slot == 1 || slot == 2) ? slot : 0;
        break;
    }
    case EFType::SecurityFlags:
    case EFType::SecurityGroup:
        Field.Entries = ReadIDNames(item(3));
        break;
    case EFType::Hold:
        // The server leaves both out of a hold line without a preset hold.
        if (Items.size() > 4) {
            Field.Value = item(3);
            Field.ValueName = item(4);
        } else {
            // A line of four items set HasValue above although it lacks the name; it is taken back
            // here, so a hold counts as preset only with both items.
            Field.HasValue = false;
        }
        break;
    case EFType::SecurityLevel:
    case EFType::Container:
    case EFType::PhysicalLocation:
    case EFType::MDT:
    case EFType::RetentionSchedule:
        Field.Value = item(3);
        Field.ValueName = item(4);
        break;
    default:
        break;
    }
}

TEFField ReadFieldLine(const QStringList& Items, int LineNumber)
{
    TEFField field;
    // The first item carries two things: 12,General means field 12 on the tab General.
    const QStringList idAndTab = ReadCommaText(ItemAt(Items, 0));
    field.IDText = ItemAt(idAndTab, 0);
    field.Tab = ItemAt(idAndTab, 1);
    field.Caption = ItemAt(Items, 1);
    bool idOk = false;
    bool typeOk = false;
    field.ID = field.IDText.toInt(&idOk);
    field.Type = ItemAt(Items, 2).toInt(&typeOk);
    // A type that is not a number takes the same way out as an unknown one. Both early returns
    // hand back the ID, tab and caption with HasControl unset, so the field keeps its place in the
    // form's list.
    const int least = typeOk ? LeastItems(field.Type) : -1;
    if (least < 0) {
        qCInfo(lcEntryForm) << "entry form line" << LineNumber << "has type" << ItemAt(Items, 2)
                            << "which describes no control";
        return field;
    }
    // A date line with six items, for example, ends here because seven are needed; its value items
    // are not read at all.
    if (!idOk || Items.size() < least) {
        qCWarning(lcEntryForm) << "entry form line" << LineNumber << "is malformed: field" << field.IDText
                               << "type" << field.Type << "with" << Items.size() << "of" << least << "items";
        return field;
    }
    field.HasControl = true;
    ReadTypeItems(Items, field);
    return field;
}

// A container row that does not read names at most the first 40 characters of itself.
QString NoContainerIDError(const QString& Row)
{
    constexpr int kShown = 40;
    return QStringLiteral("The reply's container row %1 does not start with a container ID.").arg(SingleQuoted(Row.left(kShown)));
}

bool IsReducedType(int Type)
{
    switch (Type) {
    case EFType::Text:
    case EFType::Title:
    case EFType::Container:
    case EFType::Integer:
    case EFType::Date:
    case EFType::YesNo:
        return true;
    default:
        return false;
    }
}

// The check-in form sends its blocks grouped by the kind of control, in this order.
int BlockRank(int Type)
{
    switch (Type) {
    case EFType::Text:
    case EFType::Title:
        return 0;
    case EFType::Integer:
        return 1;
    case EFType::Date:
        return 2;
    case EFType::YesNo:
        return 3;
    case EFType::LookupSet:
        return 4;
    // Types without a rank of their own go last and, because the sort is stable, keep the order in
    // which they were added.
    default:
        return 5;
    }
}

}  // namespace

QString KeepValueText()
{
    return QString(kKeepValue);
}

bool ReadEntryForm(QStringView Body, const QStringList& ResponseHeaders, TEntryForm& Out, QString& Error)
{
    const QList<QStringList> lines = ReadLines(Body);
    TEntryForm form;
    if (!ReadHead(lines, form.Head, Error))
        return false;
    for (int i = kHeadLines; i < lines.size(); ++i)
        form.Fields.append(ReadFieldLine(lines[i], i));
    // This flag comes from the response headers, not from the body.
    form.TempDT = IsFlag(ResponseHeaderValue(ResponseHeaders, u"TempDT").trimmed());
    Out = std::move(form);
    return true;
}

bool ReadDTUDFs(QStringView Body, TDTUDFs& Out, QString& Error)
{
    const QList<QStringList> lines = ReadLines(Body);
    TDTUDFs udfs;
    if (!ReadHead(lines, udfs.Head, Error))
        return false;
    for (int i = kHeadLines; i < lines.size(); ++i) {
        const QStringList& items = lines[i];
        bool typeOk = false;
        const int type = ItemAt(items, 2).toInt(&typeOk);
        // Lines of other types are dropped without a log entry, so positions in Fields need not
        // match line positions.
        if (!typeOk || !IsReducedType(type))
            continue;
        TDTUDFField field;
        field.IDText = ItemAt(items, 0);
        field.Type = type;
        // A yes/no field without a value item becomes "0", other types become empty. A value that
        // was sent is kept as it stands, not normalized as in ReadTypeItems.
        field.Value = items.size() > 3 ? items[3] : (type == EFType::YesNo ? QStringLiteral("0") : QString());
        if (type == EFType::Integer) {
            field.Minimum = ItemAt(items, 4);
            field.Maximum = ItemAt(items, 5);
        }
        udfs.Fields.append(field);
    }
    Out = std::move(udfs);
    return true;
}

QString FieldValueBlock(const QString& FieldID, const QString& Value)
{
    return FieldID + QStringLiteral("\r\n") + Value + QStringLiteral("\r\n");
}

TRecordEntryList::TRecordEntryList(TPurpose Purpose)
    : purpose_(Purpose)
{
    // Every head position exists from the start. Positions never set go out as empty parameters,
    // which keeps the later ones and the field blocks at fixed places. Set and Get index this list
    // unchecked.
    for (int i = 0; i < kEntryHeadCount; ++i)
        head_.append(QString());
}

void TRecordEntryList::Set(TEntryPos Pos, const QString& Value)
{
    head_[int(Pos)] = Value;
}

QString TRecordEntryList::Get(TEntryPos Pos) const
{
    return head_[int(Pos)];
}

void TRecordEntryList::SetIDs(TEntryPos Pos, const QStringList& IDs)
{
    Set(Pos, WriteCommaText(IDs));
}

void TRecordEntryList::SetSecurityGroupIDs(QStringList IDs)
{
    // The order is that of strings, not numbers: "10" comes before "9".
    IDs.sort();
    SetIDs(TEntryPos::SecurityGroups, IDs);
}

void TRecordEntryList::AddValue(int Type, const QString& FieldID, const QString& Value)
{
    const QString value = Value.trimmed();
    // A new record leaves out empty values, and blanks alone count as empty after the trim; yes/no
    // fields are sent regardless. For other purposes the empty block stays in, so a cleared field
    // is still part of the request.
    if (value.isEmpty() && purpose_ == TPurpose::Create && Type != EFType::YesNo)
        return;
    // Blocks are not matched by field: adding the same ID twice sends two blocks. HasBlock tells a
    // caller whether one is already there.
    blocks_.append({BlockRank(Type), FieldID, FieldValueBlock(FieldID, value)});
}

bool TRecordEntryList::HasBlock(const QString& FieldID) const
{
    return std::any_of(blocks_.begin(), blocks_.end(), [&](const Block& b) { return b.FieldID == FieldID; });
}

QStringList TRecordEntryList::PostParams(TBlockOrder Order) const
{
    QList<Block> blocks = blocks_;
    // The sort works on a copy, so the order of adding survives for later calls. It must be
    // stable: a date, a text and a title added in that order come out as text, title, date.
    if (Order == TBlockOrder::ByKind)
        std::stable_sort(blocks.begin(), blocks.end(), [](const Block& a, const Block& b) { return a.Rank < b.Rank; });
    QStringList params = head_;
    for (const Block& block : blocks)
        params.append(block.Text);
    return params;
}

QString DocFollowsHeader(bool DocumentFollows)
{
    return QStringLiteral("DocFollows: ") + (DocumentFollows ? QLatin1Char('1') : QLatin1Char('0'));
}

QString NewDTHeader(const QString& DTID)
{
    return QStringLiteral("NewDT: ") + DTID;
}

QString DefaultValuesHeader()
{
    return QStringLiteral("DefaultValues: 1");
}

// Plain decimal digits, as the server and the client write an ID, are read without the general
// conversion's copy of the text, which every row of a large reply paid; anything else (a sign,
// blanks, a long number) as the general conversion reads it.
std::optional<qint64> ReadRecordID(QStringView Text)
{
    // The most digits that always fit a qint64.
    constexpr qsizetype kPlainDigits = 18;
    qint64 id = 0;
    bool plain = !Text.isEmpty() && Text.size() <= kPlainDigits;
    for (qsizetype at = 0; plain && at < Text.size(); ++at) {
        const char16_t c = Text[at].unicode();
        plain = c >= u'0' && c <= u'9';
        // A character that is no digit is still added in here, but plain is then false, which ends
        // the loop and discards the sum.
        id = id * 10 + (c - u'0');
    }
    if (plain)
        return id;
    bool isNumber = false;
    // Starts again from the whole text: " 42 " gives 42, while "abc" or a number too large for 64
    // bits gives no ID.
    id = Text.trimmed().toLongLong(&isNumber);
    return isNumber ? std::optional<qint64>(id) : std::nullopt;
}

std::optional<qint64> ContainerTag(QStringView ContainerID)
{
    const std::optional<qint64> id = ReadRecordID(ContainerID);
    // The offset is taken from the maximum instead of being added to the ID, so the test itself
    // can't overflow. An ID too close to the maximum gives no tag.
    if (!id || *id > std::numeric_limits<qint64>::max() - kContainerTagOffset)
        return std::nullopt;
    return *id + kContainerTagOffset;
}

std::optional<TResultsRowText> ReadResultsRow(QStringView Row)
{
    const QStringList items = ReadCommaText(Row);
    TResultsRowText row;
    // The number of items alone marks a container row: exactly three. Its ID must be readable,
    // because the tag is made from it; a record row has no such condition.
    if (items.size() == 3) {
        const std::optional<qint64> tag = ContainerTag(items[0]);
        if (!tag)
            return std::nullopt;
        row.IsContainer = true;
        row.Tag = *tag;
        row.Cells = {QStringLiteral("0"), QStringLiteral("0"), items[0], items[1]};
        return row;
    }
    // A record ID that can't be read gives tag 0 instead of failing the row. The items 15,
    // Invoice, A, B become the cells 0, Invoice, 15, A, B, with tag 15.
    row.Tag = ReadRecordID(ItemAt(items, 0)).value_or(0);
    // Item 0 is the ID and item 1 the document type; the columns show the type first.
    row.Cells.append(QStringLiteral("0"));
    row.Cells.append(ItemAt(items, 1));
    row.Cells.append(ItemAt(items, 0));
    for (int i = 2; i < items.size(); ++i)
        row.Cells.append(items[i]);
    return row;
}

QList<TUDFColumn> ReadUDFColumnConfig(QStringView Config)
{
    QList<TUDFColumn> columns;
    for (const QString& entry : ReadCommaText(Config)) {
        const QStringList pair = ReadCommaText(entry);
        columns.append({ItemAt(pair, 0), ItemAt(pair, 1)});
    }
    return columns;
}

bool ReadCreateRecordReply(QStringView Body, TCreateRecordReply& Out, QString& Error)
{
    const QStringList lines = ReadCommaText(Body);
    if (lines.size() < 2) {
        Error = NoNewRecordText();
        return false;
    }
    TCreateRecordReply reply;
    reply.ParentContainerID = lines[0];
    reply.RecordIDs = ReadCommaText(lines[1]);
    // The second line may be there and still name no record; only the first ID is tested for being
    // blank.
    if (reply.RecordIDs.isEmpty() || reply.RecordIDs.first().trimmed().isEmpty()) {
        Error = NoNewRecordText();
        return false;
    }
    reply.UDFColConfig = ItemAt(lines, 2);
    // Exactly four lines is the one length that clears this flag; two, three, five or more set it.
    // The fourth line is still read as a row below.
    reply.UpdatesResults = lines.size() != 4;
    // One row per record named; a line past them (servers end the reply with an empty one) is none.
    for (qsizetype i = 0; i < reply.RecordIDs.size() && 3 + i < lines.size(); ++i) {
        std::optional<TResultsRowText> row = ReadResultsRow(lines[3 + i]);
        if (!row) {
            Error = NoContainerIDError(lines[3 + i]);
            return false;
        }
        reply.Rows.append(std::move(*row));
    }
    Out = std::move(reply);
    return true;
}

bool ReadModifyRecordReply(QStringView Body, QList<TModifiedRecord>& Out, QString& Error)
{
    QList<TModifiedRecord> records;
    for (const QString& line : ReadCommaText(Body)) {
        const QStringList items = ReadCommaText(line);
        // One short line fails the whole reply, and the records read before it are not handed out.
        if (items.size() < 4) {
            Error = QStringLiteral("A modified record's line has %1 items.").arg(items.size());
            return false;
        }
        TModifiedRecord record;
        record.ParentContainerID = items[0];
        record.RecordID = items[1];
        // The length carries the meaning: four items ask for the row's removal, five or more do
        // not. The row in item 3 is read in both cases and must be readable.
        record.RemovesRow = items.size() == 4;
        record.UDFColConfig = items[2];
        std::optional<TResultsRowText> row = ReadResultsRow(items[3]);
        if (!row) {
            Error = NoContainerIDError(items[3]);
            return false;
        }
        record.Row = std::move(*row);
        records.append(record);
    }
    Out = std::move(records);
    return true;
}

bool ReadCreateDocumentReply(QStringView Body, QList<TUploadedDocument>& Out, QString& Error)
{
    QList<TUploadedDocument> documents;
    // An empty list is a success with no documents. It has to be caught before the loop, where a
    // line of fewer than two items is an error.
    if (IsEmptyListReply(Body)) {
        Out.clear();
        return true;
    }
    for (const QString& line : ReadCommaText(Body)) {
        const QStringList items = ReadCommaText(line);
        if (items.size() < 2) {
            Error = QStringLiteral("An uploaded document's line has %1 items.").arg(items.size());
            return false;
        }
        TUploadedDocument document;
        document.RecordID = items[0];
        document.FileName = items[1];
        // The number of items tells the kind of line: four for a new document, six or more for a
        // revision. With two, three or five items only the ID and file name are taken.
        if (items.size() == 4) {
            document.IsNewDocument = true;
            document.Time = items[2];
            // The keep-value marker is not a status to show, so Status then stays at its default.
            if (items[3] != KeepValueText())
                document.Status = items[3];
        } else if (items.size() >= 6) {
            // Item 4 of a revision line is passed over; the portal errors are in item 5.
            document.IsRevision = true;
            document.Time = items[2];
            document.Revision = items[3];
            document.PortalErrors = items[5];
        }
        documents.append(document);
    }
    Out = std::move(documents);
    return true;
}
