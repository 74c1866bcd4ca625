/*
 * Answers the requests of a check-in: the types to choose from, the entry form, creating and
 * modifying a record, the upload and a folder tree. Forms and result rows are nested lists, each
 * level written with WriteCommaText, so the number and order of items matter to the reader.
 * Records of the sample searches are read and retitled through their own functions. For other
 * records nothing is stored here; their replies are built from the request, and just the counter
 * of new record IDs lives on between calls.
 */
#include "SampleCheckInData.h"

#include "CommaText.h"
#include "FakeServer.h"
#include "SampleMDTRecords.h"
#include "SampleSearchData.h"
#include "SVTKWDecs.h"

#include <QAtomicInt>

namespace {

QString Line(const QStringList& Items)
{
    return WriteCommaText(Items);
}

// Writes each row as a text of its own and then the rows as items of one outer text. A reader has
// to split twice: first into rows, then each row into cells.
QString Lines(const QList<QStringList>& Rows)
{
    QStringList lines;
    for (const QStringList& row : Rows)
        lines.append(Line(row));
    return WriteCommaText(lines);
}

// Nests in the same way as Lines, but the result serves as a single item of a larger row. Pairs
// such as 11, Registrar and 4, Faculty thus stay together in one cell.
QString IDNames(const QList<QStringList>& Entries)
{
    QStringList texts;
    for (const QStringList& entry : Entries)
        texts.append(Line(entry));
    return WriteCommaText(texts);
}

// The document types the check-in form offers: ID and name.
QList<QStringList> CheckInTypes()
{
    return {{QStringLiteral("5"), QStringLiteral("Invoice")},
            {QStringLiteral("6"), QStringLiteral("Transcript")},
            {QStringLiteral("8"), QStringLiteral("Application")}};
}

// The check-in's types first; the sample records' types, which the full sample server lists in
// their place, after them.
QString TypeName(const QString& TypeID)
{
    // The order decides when both sources know an ID: 5 is Invoice here whatever the sample types
    // call it. An ID neither of them has, say 99, becomes "Document Type 99".
    for (const QStringList& type : CheckInTypes()) {
        if (type.first() == TypeID)
            return type.value(1);
    }
    for (const auto& [id, name] : SampleDocumentTypeNames()) {
        if (QString::number(id) == TypeID)
            return name;
    }
    return QStringLiteral("Document Type ") + TypeID;
}

QStringList ResultsRow(const QString& ID, const QString& TypeID, const QString& Title, const QString& FileName)
{
    // Cells are found by position, so the empty ones must stay: the title is the third, the file
    // name the fourth, and Open the eighteenth and last.
    return {ID, SampleTypeCell(TypeID.toInt(), TypeName(TypeID)), Title, FileName, QString(), QStringLiteral("3/14/2025 9:05 AM"),
            QStringLiteral("3/14/2025 9:05 AM"), QString(), QString(), QString(), QString(), QString(), QString(),
            QString(), QString(), QString(), QStringLiteral("1"), QStringLiteral("Open")};
}

}  // namespace

QList<QStringList> SampleStudents()
{
    return {{QStringLiteral("1001"), QStringLiteral("Ada Byron"), QStringLiteral("S-1001")},
            {QStringLiteral("1002"), QStringLiteral("Carl Gauss"), QStringLiteral("S-1002")},
            {QStringLiteral("1003"), QStringLiteral("Emmy Noether"), QStringLiteral("S-1003")}};
}

namespace {

// An entry form: the head, the title and the student, then the given fields, then the security tab.
QString EntryForm(const QString& MDTRecordID, const QString& Title, const QList<QStringList>& Fields)
{
    // A new record has no student, so the name is not looked up; its student line below still has
    // five items, the last two of them empty.
    const QString student = MDTRecordID.isEmpty() ? QString() : SampleStudentName(MDTRecordID);
    QStringList title{QStringLiteral("-2,"), QStringLiteral("Title"), QStringLiteral("-2")};
    // The title line has three items without a title and four with one, so an empty title is left
    // out and not sent as an empty item.
    if (!Title.isEmpty())
        title.append(Title);
    // Five head lines come before the title, and the form is read by position there. The first
    // item of a field line joins the field's ID to its tab: "-3,Security" is on the Security tab,
    // while "-2," names none.
    QList<QStringList> lines = {
        {QStringLiteral("2")},
        {IDNames({{QStringLiteral("7"), QStringLiteral("Staff")}})},
        {IDNames({{QStringLiteral("11"), QStringLiteral("Registrar")}, {QStringLiteral("4"), QStringLiteral("Faculty")}})},
        {QStringLiteral("3")},
        {QStringLiteral("4")},
        title,
        {QStringLiteral("-17,"), QStringLiteral("Student"), QStringLiteral("-17"), MDTRecordID, student},
    };
    lines << Fields;
    lines << QList<QStringList>{
        {QStringLiteral("-3,Security"), QStringLiteral("Security Level"), QStringLiteral("-3"), QStringLiteral("2"), QStringLiteral("Confidential")},
        {QStringLiteral("-4,Security"), QStringLiteral("Security Flags"), QStringLiteral("-4"), IDNames({{QStringLiteral("7"), QStringLiteral("Staff")}})},
        {QStringLiteral("-5,Security"), QStringLiteral("Security Groups"), QStringLiteral("-5"), IDNames({{QStringLiteral("11"), QStringLiteral("Registrar")}, {QStringLiteral("4"), QStringLiteral("Faculty")}})},
        {QStringLiteral("-6,Security"), QStringLiteral("Container"), QStringLiteral("-6"), QString(), QString()},
        {QStringLiteral("-13,Security"), QStringLiteral("Physical Location"), QStringLiteral("-13"), QStringLiteral("3"), QStringLiteral("Shelf 3")},
        {QStringLiteral("-18,Security"), QStringLiteral("Hold"), QStringLiteral("-18")},
        {QStringLiteral("-19,Security"), QStringLiteral("Retention Schedule"), QStringLiteral("-19"), QStringLiteral("4"), QStringLiteral("Seven Years")},
    };
    return Lines(lines);
}

// Both kinds of form append these two lines, the sample types' form at the end of its fields and
// the invoice form ahead of the Dates tab.
const QList<QStringList> kDocumentFields = {
    {QStringLiteral("-11,"), QStringLiteral("Document"), QStringLiteral("-11")},
    {QStringLiteral("-12,"), QStringLiteral("Contents"), QStringLiteral("-12")},
};

// The line of one of the sample records' fields ([ID, name, format] as the field list sends it)
// holding Value, none of them required.
QStringList SampleFieldLine(const QStringList& Field, const QString& Value)
{
    // The comma stays although no tab follows it, so field 12 becomes "12," like the other lines
    // without a tab.
    const QString id = Field.value(0) + u',';
    const QString format = Field.value(2);
    // The format decides how many items follow the first three: four for 1 and 2, one for 3, two
    // for 4. Format 0, a missing format or an unknown one takes the default with three.
    switch (format.toInt()) {
    case 1:
        return {id, Field.value(1), format, Value, QStringLiteral("0"), QStringLiteral("100000"), QStringLiteral("0")};
    case 2:
        return {id, Field.value(1), format, Value, QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0")};
    case 3:
        // The stored text is turned into a flag here: Yes gives 1, and anything else gives 0,
        // including the empty value of a new record.
        return {id, Field.value(1), format, Value == u"Yes" ? QStringLiteral("1") : QStringLiteral("0")};
    case 4:
        return {id, Field.value(1), format, Value, QStringLiteral("0")};
    default:
        return {id, Field.value(1), format, Value, QStringLiteral("0"), QStringLiteral("0")};
    }
}

// The entry form of one of the sample records' document types, with the values of Record (0: a new
// record), the fields that apply to the type in the field list's order.
QString SampleTypeEntryForm(int TypeID, qint64 Record)
{
    const QList<int> applying = SampleDocumentTypeFields(TypeID);
    QList<QStringList> fields;
    // Loops over the field list and not over applying, because that is what keeps the fields in
    // the list's order.
    for (const QStringList& field : SampleFieldRows()) {
        const int id = field.value(0).toInt();
        if (applying.contains(id))
            fields.append(SampleFieldLine(field, Record == 0 ? QString() : SampleRecordFieldValue(Record, id)));
    }
    fields << kDocumentFields;
    // Record 0 must leave before the student and the row are looked up, since it stands for no
    // stored record.
    if (Record == 0)
        return EntryForm({}, {}, fields);
    return EntryForm(QString::number(SampleRecordStudent(Record)), SampleRecordRow(Record).value(kResultTitle), fields);
}

// The form of a new record of a document type: its own for the sample records' types, the
// invoice form for the check-in's own.
QString NewRecordEntryForm(const FakeRequest& Request)
{
    // Text that is not a number becomes type 0. Whether a type has a form of its own is judged by
    // its field list: an empty one leads to the invoice form.
    const int type = Request.postParams().value(0).trimmed().toInt();
    return SampleDocumentTypeFields(type).isEmpty() ? SampleEntryForm() : SampleTypeEntryForm(type, 0);
}

}  // namespace

QString SampleEntryForm(const QString& MDTRecordID, const QString& Title)
{
    // Together these lines cover formats 0 to 4. The items after the format differ in number, as
    // in SampleFieldLine; Paid, for one, ends with its flag.
    QList<QStringList> fields = {
        {QStringLiteral("12,"), QStringLiteral("Invoice No"), QStringLiteral("0"), QString(), QStringLiteral("0"), QStringLiteral("0")},
        {QStringLiteral("13,"), QStringLiteral("Amount"), QStringLiteral("1"), QString(), QStringLiteral("0"), QStringLiteral("100000"), QStringLiteral("0")},
        {QStringLiteral("14,"), QStringLiteral("Paid"), QStringLiteral("3"), QStringLiteral("0")},
    };
    // Appended here so that the document lines come before the Dates fields, with the other lines
    // that name no tab.
    fields << kDocumentFields;
    fields << QList<QStringList>{
        {QStringLiteral("20,Dates"), QStringLiteral("Received"), QStringLiteral("2"), QString(), QStringLiteral("0"), QStringLiteral("21"), QStringLiteral("30")},
        {QStringLiteral("21,Dates"), QStringLiteral("Due"), QStringLiteral("2"), QString(), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0")},
        {QStringLiteral("30,Dates"), QStringLiteral("Status"), QStringLiteral("4"), QString(), QStringLiteral("0"), QStringLiteral("Closed"), QStringLiteral("21"), QStringLiteral("12/31/2025"), QString()},
    };
    return EntryForm(MDTRecordID, Title, fields);
}

QString SampleCreateRecordReply(const QString& RecordID, const QString& Title, const QString& FileName,
                                const QString& TypeID)
{
    // The fifth, empty line makes the client show the row: a reply of exactly four lines leaves
    // the results as they are.
    return WriteCommaText({QStringLiteral("0"), RecordID, IDNames({{QStringLiteral("0"), QStringLiteral("Document Status")}}),
                           Line(ResultsRow(RecordID, TypeID, Title, FileName)), QString()});
}

void AddSampleCheckInReplies(FakeServer& Server)
{
    // Replies given with reply() are built once, now; those given with respond() are worked out
    // for each request and can show changes made to the sample records.
    Server.reply(47, FakeReply::ok(Lines(CheckInTypes())));
    Server.respond(52, [](const FakeRequest& Request) { return FakeReply::ok(NewRecordEntryForm(Request)); });
    // A record of the sample searches is modified on its own type's form, with its values and
    // student, and keeps a new title; any other record on the invoice form of the first student.
    Server.respond(70, [](const FakeRequest& Request) {
        const qint64 record = Request.postParams().value(0).trimmed().toLongLong();
        // Decided by the record's type: without fields for that type, the invoice form is used.
        // The title comes from the record's row in both cases, and a row without one leaves the
        // title item out.
        if (const int type = SampleRecordType(record); !SampleDocumentTypeFields(type).isEmpty())
            return FakeReply::ok(SampleTypeEntryForm(type, record));
        return FakeReply::ok(SampleEntryForm(SampleStudents().first().first(), SampleRecordRow(record).value(kResultTitle)));
    });
    Server.respond(90, [](const FakeRequest& Request) { return FakeReply::ok(NewRecordEntryForm(Request)); });
    Server.reply(TKWMethod::MethodEnumMDT, FakeReply::ok(Lines(SampleStudents())));
    const QStringList statuses = {QStringLiteral("Open"), QStringLiteral("Closed"), QStringLiteral("Void")};
    Server.reply(TKWMethod::MethodEnumUDFLUSLUIs, FakeReply::ok(WriteCommaText(statuses)));
    // Past the sample searches' records, so a new record never takes over one of them.
    static QAtomicInt nextRecord(5001);
    Server.respond(53, [](const FakeRequest& Request) {
        // Returns the value before the increment, so the first new record is 5001. The counter is
        // static, so a second server in the same process goes on counting. Relaxed order is enough
        // because the IDs only need to differ.
        const QString id = QString::number(nextRecord.fetchAndAddRelaxed(1));
        const QStringList params = Request.postParams();
        // The first parameter is the type and the fifth the title. The file name is empty, as this
        // request brings no document.
        return FakeReply::ok(SampleCreateRecordReply(id, params.value(4), QString(), params.value(0)));
    });
    Server.respond(68, [](const FakeRequest& Request) {
        // The ID is the last part of the first parameter: "0,5001" and "5001" both give 5001.
        // Splitting an empty text still yields one empty part, so last() has an element to return.
        const QString id = Request.postParams().value(0).split(QLatin1Char(',')).last();
        const QString title = Request.postParams().value(4);
        // The change is made in the condition, before the reply reads the row again, so the row
        // sent back has the new title.
        if (ChangeSampleRecord(id.toLongLong(), [&title](QStringList& Row) { Row[kResultTitle] = title; }))
            return FakeReply::ok(WriteCommaText({Line({QString::number(SampleRecordContainer(id.toLongLong())), id,
                                                       SampleResultConfig(), Line(SampleRecordRow(id.toLongLong())),
                                                       QString()})}));
        // Any other record gets a row made up on the spot, with the posted title and type 5
        // whatever type it was created with. Both replies wrap the record's line in an outer list,
        // unlike the reply to a create, which is one flat list.
        return FakeReply::ok(WriteCommaText({Line({QStringLiteral("0"), id, QString(),
                                                   Line(ResultsRow(id, QStringLiteral("5"), title, QString())), QString()})}));
    });
    Server.respond(1, [](const FakeRequest& Request) {
        // The reply repeats the ID and file name from the headers with a fixed time; the uploaded
        // bytes are not looked at or kept.
        const QString id = Request.header(u"ID").value_or(QString());
        const QString file = Request.header(u"Filename").value_or(QString());
        return FakeReply::ok(WriteCommaText({Line({id, file, QStringLiteral("3/14/2025 9:06 AM"), QStringLiteral("Filed")})}));
    });
    Server.reply(63, FakeReply::ok());
    // The last item of a drive or folder is 1 just where the next responder has folders to list
    // below it: C: and Data, but not D:, Scans or 2025. Keep the two in step.
    Server.reply(148, FakeReply::ok(Lines({{QStringLiteral("C:"), QStringLiteral("3"), QStringLiteral("1")},
                                           {QStringLiteral("D:"), QStringLiteral("3"), QStringLiteral("0")}})));
    Server.respond(149, [](const FakeRequest& Request) {
        // Paths are compared whole, apart from case: "c:\data" matches, "C:\Data\" does not. Any
        // other path is answered with the single character of code 1 in place of a list.
        if (Request.postParams().value(0).compare(QStringLiteral("C:"), Qt::CaseInsensitive) == 0)
            return FakeReply::ok(Lines({{QStringLiteral("Data"), QStringLiteral("1")}, {QStringLiteral("Scans"), QStringLiteral("0")}}));
        if (Request.postParams().value(0).compare(QStringLiteral("C:\\Data"), Qt::CaseInsensitive) == 0)
            return FakeReply::ok(Lines({{QStringLiteral("2025"), QStringLiteral("0")}}));
        return FakeReply::ok(QString(QChar(1)));
    });
    Server.respond(150, [](const FakeRequest& Request) {
        const QString path = Request.postParams().value(0);
        // Gives the part after the last backslash, so "C:\Data\2025" becomes "2025". Without a
        // backslash the index is -1, the cut starts at 0 and the whole path comes back.
        return FakeReply::ok(path.mid(path.lastIndexOf(QLatin1Char('\\')) + 1));
    });
}
