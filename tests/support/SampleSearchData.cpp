/*
 * Builds a set of sample records in cabinets and drawers and answers the client's searches from
 * it. Data makes the set on first use and keeps it for the whole run; handlers and exported
 * functions share that one store, so a change shows in the next search. A search goes through
 * Matching, which tests each record with Matches, and then through a function that shapes the rows
 * as a tree level, a folder or a flat list for Reply. Documents and icons are painted on the main
 * thread. SetSampleRecordCount has to come before the first use.
 */
#include "SampleSearchData.h"
#include "SampleAlerts.h"
#include "SampleMDTDefinition.h"
#include "SampleMDTRecords.h"

#include "FakeServer.h"

#include "CommaText.h"
#include "SVTKWDecs.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QImage>
#include <QMutex>
#include <QPainter>
#include <QThread>
#include <QPdfWriter>
#include <QTemporaryFile>
#include <QHash>
#include <QList>
#include <QStringList>

#include <tiffio.h>

#include <algorithm>
#include <cstdio>

namespace {

// Added to the container IDs that Level writes. The container asked for in slot 9 is compared
// without it, so 0 keeps the two alike.
constexpr qint64 kContainerBase = 0;
constexpr int kFirstRecord = 1000;
constexpr int kCabinets = 4;
constexpr int kDrawersPerCabinet = 4;
constexpr int kRecordsPerDrawer = 18;
constexpr int kLooseRecords = 12;
// 4 x 4 x 18 + 12 = 300 records, with the IDs 1000 to 1299.
constexpr int kDefaultRecords = kCabinets * kDrawersPerCabinet * kRecordsPerDrawer + kLooseRecords;
// A large data set's further records take IDs of their own, clear of the records the sample
// commands create from 5001.
constexpr int kFirstLargeSetRecord = 1'000'000;
constexpr int kMostRecords = 1'000'000;
// Read once, when Data builds the records; a later change has no effect on them.
int gRecordCount = kDefaultRecords;
// Parts the pieces of a type cell, and as a whole cell says that the field does not apply to the
// record's type.
const QChar kMarker(0x01);

// Types are found by ID but also by their place in kTypes, and IconOf relies on the IDs running
// from 1 in that order. A SearchForm row is a field ID, a caption and a kind code.
struct SampleType {
    int ID;
    const char* Name;
    QList<int> Fields;  // the field IDs that apply
    QList<QStringList> SearchForm;
};

struct SampleField {
    int ID;
    const char* Name;
    int Format;
};

// The order fixes the columns: the field at position n is column 16 + n of a record's row. A field
// put in between would shift the columns of those after it.
const QList<SampleField> kFields = {{101, "Student ID", 0}, {102, "Term", 4},      {103, "Credits", 1},
                                    {104, "Due Date", 2},   {105, "Paid", 3},      {106, "Advisor", 0},
                                    {107, "Program", 0},    {108, "Amount", 1},    {109, "Received", 2},
                                    {110, "Priority", 0}};

// Together the forms use every kind code a search form knows.
const QList<SampleType> kTypes = {
    {1, "Transcript", {101, 102, 103, 106, 107},
     {{"101", "Student ID", "0"}, {"102", "Term", "4"}, {"103", "Credits", "1"}, {"-2", "Title", "-2"},
      {"-12", "Document Contents", "-12"}, {"-7", "Record Created", "-7"}}},
    {2, "Invoice", {101, 104, 105, 107, 108, 109},
     {{"101", "Student ID", "0"}, {"108", "Amount", "1"}, {"104", "Due Date", "2"}, {"105", "Paid", "3"},
      {"-18", "Hold", "-18"}, {"-19", "Retention Schedule", "-19"}, {"-8", "Record Modified", "-8"}}},
    {3, "Memo", {106, 107, 110},
     {{"110", "Priority", "0"}, {"-15", "Any Word", "-15"}, {"-11", "Document Filename", "-11"},
      {"-13", "Physical Location", "-13"}, {"-6", "Container", "-6"}, {"-9", "Document Created", "-9"},
      {"-3", "Security Level", "-3"}}},
    {4, "Enrollment Form", {101, 102, 107, 105, 109},
     {{"-17", "Student", "-17"}, {"107", "Program", "0"}, {"109", "Received", "2"}, {"-22", "Destroyed By", "-22"},
      {"-10", "Document Modified", "-10"}, {"-14", "Document Deleted", "-14"}, {"-20", "Destruction Due", "-20"},
      {"-21", "Destroyed", "-21"}}},
};

using SampleRecord = SampleStoredRecord;
using SampleContainer = SampleStoredContainer;

// Types points into kTypes, which is constant, so the pointers stay good for the whole run.
struct SampleData : SampleStore {
    QHash<int, const SampleType*> Types;
};

QString Date(int Day)
{
    return QDate(2024, 9, 1).addDays(Day).toString(QStringLiteral("M/d/yyyy"));
}

// The value follows from the field and the index alone, so each run makes the same data. Index 7
// gives Student ID S-20107, Term Spring 2025, Credits 10, Program Biology and Amount 150 + 259 =
// 409. An ID without a case of its own gets a priority.
QString FieldValue(int Field, int Index)
{
    static const QStringList terms = {"Fall 2024", "Spring 2025", "Summer 2025"};
    static const QStringList advisors = {"Dr. Okafor", "Ms. Lindqvist", "Mr. Haddad", "Dr. Moreau"};
    static const QStringList programs = {"Nursing", "History", "Biology", "Accounting", "Music"};
    static const QStringList priorities = {"Low", "Normal", "High"};
    switch (Field) {
    case 101:
        return QStringLiteral("S-%1").arg(20100 + Index % 60);
    case 102:
        return terms.at(Index % terms.size());
    case 103:
        return QString::number(3 + Index % 16);
    case 104:
        return Date(30 + Index % 90);
    case 105:
        return Index % 3 == 0 ? QStringLiteral("No") : QStringLiteral("Yes");
    case 106:
        return advisors.at(Index % advisors.size());
    case 107:
        return programs.at(Index % programs.size());
    case 108:
        return QString::number(150 + (Index * 37) % 2400);
    case 109:
        return Date(Index % 120);
    default:
        return priorities.at(Index % priorities.size());
    }
}

// As the server writes it: type ID, name, checked out by, comment-sheet mark, publication mark
// and font flags, each after the byte 0x01.
QString ComposeTypeCell(int TypeID, const QString& Name, const QString& CheckedOut, const QString& CommentMark,
                        const QString& Published, const QString& FontFlags)
{
    // Type 1 without marks reads 1, "Transcript", "", 0, 0, "0000", with the byte 0x01 in place of
    // the commas.
    return QString::number(TypeID) + kMarker + u'"' + Name + u'"' + kMarker + u'"' + CheckedOut + u'"' + kMarker
        + CommentMark + kMarker + Published + kMarker + u'"' + FontFlags + u'"';
}

// The marks recur at different steps, so a result list shows them alone and together: checked out
// at multiples of 23, a comment sheet at 19, published at 7, font flags at 29. Index 0 has them
// all. Index 77 is a multiple of both 7 and 11; the 7 is tested first, so its publication mark is
// 1.
QString TypeCell(const SampleType& Type, int Index, const QString& CheckedOutBy = {})
{
    const QString checkedOut = !CheckedOutBy.isEmpty() ? CheckedOutBy : Index % 23 == 0 ? QStringLiteral("ann") : QString();
    const QString commentMark = Index % 19 == 0 ? QStringLiteral("1") : QStringLiteral("0");
    const QString published = Index % 7 == 0 ? QStringLiteral("1") : (Index % 11 == 0 ? QStringLiteral("-1") : QStringLiteral("0"));
    const QString fontFlags = Index % 29 == 0 ? QStringLiteral("0010") : QStringLiteral("0000");
    return ComposeTypeCell(Type.ID, QLatin1String(Type.Name), checkedOut, commentMark, published, fontFlags);
}

// Index 299 is ID 1299 and index 300 is ID 1,000,000.
int RecordID(int Index)
{
    return Index < kDefaultRecords ? kFirstRecord + Index : kFirstLargeSetRecord + Index - kDefaultRecords;
}

// The inverse of RecordID: 1,000,005 gives 305. An ID made by the sample commands, such as 5001,
// gives 4001, which then serves only to derive marks and dates.
int RecordIndex(int ID)
{
    return ID < kFirstLargeSetRecord ? ID - kFirstRecord : kDefaultRecords + ID - kFirstLargeSetRecord;
}

// The student a record's documents are filed under: each student with documents in turn, so the
// source documents of every one of them are a share of the records.
int StudentOf(int Index)
{
    // Must not be empty, as the index is taken modulo its length.
    static const QList<int> students = SampleStudentsWithDocuments();
    return students.at(Index % students.size());
}

// Columns 0 to 15 mean the same for every type and are read elsewhere by number: 2 the title, 3
// the file name, 5 and 7 the creation times of record and document, 10 the hold. Columns 16 to 25
// are the fields in the order of kFields. Moving a column breaks Matches, GroupValue and the
// document functions.
SampleRecord MakeRecord(int Index, int Container)
{
    const SampleType& type = kTypes.at(Index % kTypes.size());
    SampleRecord record;
    record.ID = RecordID(Index);
    record.Container = Container;
    record.Type = type.ID;
    record.MDT = StudentOf(Index);
    static const QStringList extensions = {"pdf", "tif", "pdf", "docx", "txt"};
    // Indexes 4, 13, 22 and so on have no document: the file name and both document dates stay
    // empty. The empty file name is what other code tests for.
    const bool withDocument = Index % 9 != 4;
    // Index 3 is an Enrollment Form and gives enrollment-form-1003.docx.
    const QString fileName = withDocument
        ? QStringLiteral("%1-%2.%3").arg(QString::fromLatin1(type.Name).toLower().replace(u' ', u'-')).arg(record.ID).arg(extensions.at(Index % extensions.size()))
        : QString();
    const QString created = Date(Index % 200) + QStringLiteral(" 9:%1 AM").arg(10 + Index % 50);
    // The record is modified 3 days after its creation, the document 5 days after. Destruction
    // falls due 2555 days on, 7 x 365, in line with the Seven Years schedule.
    record.Fields = {QString::number(record.ID),
                     TypeCell(type, Index),
                     QStringLiteral("%1 %2").arg(QLatin1String(type.Name)).arg(FieldValue(101, Index)),
                     fileName,
                     Index % 5 == 0 ? QStringLiteral("Records Room B") : QStringLiteral("Main Archive"),
                     created,
                     Date(Index % 200 + 3) + QStringLiteral(" 2:15 PM"),
                     withDocument ? created : QString(),
                     withDocument ? Date(Index % 200 + 5) + QStringLiteral(" 11:40 AM") : QString(),
                     QString(),
                     Index % 31 == 0 ? QStringLiteral("Audit 2025") : QString(),
                     QStringLiteral("Seven Years"),
                     Date(2555 + Index % 200),
                     QString(),
                     QString(),
                     QString::number(Index % 4)};
    // A Memo has no Student ID, so its column 16 holds the marker, though its title still shows
    // the number its index gives.
    for (const SampleField& field : kFields)
        record.Fields << (type.Fields.contains(field.ID) ? FieldValue(field.ID, Index) : QString(kMarker));
    return record;
}

// C++ runs the initialiser of a local static once, even when the server's thread and the main
// thread ask at the same moment.
SampleData& Data()
{
    static SampleData data = [] {
        SampleData made;
        for (const SampleType& type : kTypes)
            made.Types.insert(type.ID, &type);
        // One counter runs through the drawers, the loose records and the large set, so no index
        // or ID comes twice. Containers count separately: Cabinet A is 1, its drawers 2 to 5,
        // Cabinet B is 6. Drawer A1 gets the records 1000 to 1017.
        int index = 0;
        int nextContainer = 1;
        for (int cabinet = 0; cabinet < kCabinets; ++cabinet) {
            const int cabinetID = nextContainer++;
            made.Containers.append({cabinetID, 0, QStringLiteral("Cabinet %1").arg(QChar(u'A' + cabinet))});
            for (int drawer = 0; drawer < kDrawersPerCabinet; ++drawer) {
                const int drawerID = nextContainer++;
                made.Containers.append({drawerID, cabinetID,
                                        QStringLiteral("Drawer %1%2").arg(QChar(u'A' + cabinet)).arg(drawer + 1)});
                for (int record = 0; record < kRecordsPerDrawer; ++record)
                    made.Records.append(MakeRecord(index++, drawerID));
            }
        }
        for (int loose = 0; loose < kLooseRecords; ++loose)
            made.Records.append(MakeRecord(index++, 0));
        // A large data set lies at the root, where a search shows it at once.
        made.Records.reserve(gRecordCount);
        while (index < gRecordCount)
            made.Records.append(MakeRecord(index++, 0));
        return made;
    }();
    return data;
}

// One format and name pair for each field, written as comma text inside the outer comma text, in
// the order of the columns from 16 on.
QString ResultConfig()
{
    QStringList config;
    for (const SampleField& field : kFields)
        config << WriteCommaText({QString::number(field.Format), QLatin1String(field.Name)});
    return WriteCommaText(config);
}

// The container comes first, then the field configuration, the rows and a fixed number at the end.
// Rows go in as given, so a row of several cells must be comma text already.
QString Reply(const QString& Container, const QStringList& Rows)
{
    QStringList items{Container, ResultConfig()};
    items << Rows << QStringLiteral("0.042");
    return WriteCommaText(items);
}

// Field 104 is fourth in kFields and gives column 19. Callers must test for -1 before using the
// result as an index.
int FieldColumn(int FieldID)
{
    for (int column = 0; column < kFields.size(); ++column) {
        if (kFields.at(column).ID == FieldID)
            return 16 + column;
    }
    return -1;
}

// What the query's slots and blocks ask of a record; unknown criteria match everything.
bool Matches(const SampleRecord& Record, const QStringList& Params)
{
    // All criteria must hold, and an empty slot asks for nothing. From slot 21 on, a slot is a
    // block of lines: field ID, kind, value. The block 101, 0, s-2010 finds the Student IDs
    // S-20100 to S-20109, since a part of the text is enough and case does not count.
    if (const QString type = Params.value(0); !type.isEmpty() && type.toInt() != Record.Type)
        return false;
    if (const QString mdts = Params.value(14); !mdts.isEmpty() && !ReadCommaText(mdts).contains(QString::number(Record.MDT)))
        return false;
    // Any text in slot 15 asks for records on some hold; which hold is not compared.
    if (const QString hold = Params.value(15); !hold.isEmpty() && Record.Fields.at(10).isEmpty())
        return false;
    if (const QString ids = Params.value(20); !ids.isEmpty() && !ReadCommaText(ids).contains(QString::number(Record.ID)))
        return false;
    for (qsizetype block = 21; block < Params.size(); ++block) {
        const QStringList lines = Params.at(block).split(QStringLiteral("\r\n"));
        const int field = lines.value(0).toInt();
        const QString value = lines.value(2).trimmed();
        // A block left blank, or with the word Null, asks for nothing.
        if (value.isEmpty() || value == u"Null")
            continue;
        QString text;
        if (field == -15)
            text = Record.Fields.mid(2).join(u' ');
        else if (field == -2)
            text = Record.Fields.at(2);
        else if (field == -11 || field == -37)
            text = Record.Fields.at(3);
        else if (const int column = FieldColumn(field); column >= 0)
            text = Record.Fields.at(column);
        else
            continue;
        if (lines.value(1) == u"3") {
            // Value 1 asks for Yes, any other for the rest. A record whose type lacks the field
            // holds the marker there and so counts as not Yes.
            if ((text == u"Yes") != (value == u"1"))
                return false;
        } else if (!text.contains(value, Qt::CaseInsensitive)) {
            return false;
        }
    }
    return true;
}

void TellIgnored(const QStringList& Params);

// The pointers go into the store's record list and follow its order. They are good only until a
// record is added or removed.
QList<const SampleRecord*> Matching(const QStringList& Params)
{
    TellIgnored(Params);
    QList<const SampleRecord*> found;
    for (const SampleRecord& record : Data().Records) {
        if (Matches(record, Params))
            found.append(&record);
    }
    return found;
}

// The containers that hold matching records somewhere below them.
bool HoldsMatch(int Container, const QList<const SampleRecord*>& Found)
{
    // Climbs from each record's container to the root. A record in Drawer A1 (2) counts for
    // container 2 and for its parent, Cabinet A (1); a record at the root counts for none. A
    // parent that is not in the list ends the climb like the root does. Parents must never form a
    // circle, or the climb might not end.
    for (const SampleRecord* record : Found) {
        int at = record->Container;
        while (at != 0) {
            if (at == Container)
                return true;
            at = [&] {
                for (const SampleContainer& container : Data().Containers) {
                    if (container.ID == at)
                        return container.Parent;
                }
                return 0;
            }();
        }
    }
    return false;
}

// The contents of one container level (0: the root) for a tree-shaped search.
QString Level(const QStringList& Params, int Container, bool EmptyContainersToo)
{
    // Only this level's own containers and records are listed, containers first; matches further
    // down merely decide, through HoldsMatch, whether a container shows.
    const QList<const SampleRecord*> found = Matching(Params);
    QStringList rows;
    for (const SampleContainer& container : Data().Containers) {
        if (container.Parent == Container && (EmptyContainersToo || HoldsMatch(container.ID, found)))
            rows << WriteCommaText({QString::number(container.ID + kContainerBase), container.Name});
    }
    for (const SampleRecord* record : found) {
        if (record->Container == Container)
            rows << WriteCommaText(record->Fields);
    }
    return Reply(QString::number(Container), rows);
}

// 0 groups by document type, -1 and -2 by the day the record or its document was created, with the
// time cut off, and other numbers by the field of that ID. An empty result means there is nothing
// to group by: no document, a field the type lacks or an unknown field.
QString GroupValue(const SampleRecord& Record, const QString& Grouping)
{
    if (Grouping == u"0")
        return QLatin1String(Data().Types.value(Record.Type)->Name);
    if (Grouping == u"-1")
        return Record.Fields.at(5).section(u' ', 0, 0);
    if (Grouping == u"-2")
        return Record.Fields.at(7).section(u' ', 0, 0);
    const int column = FieldColumn(Grouping.toInt());
    if (column < 0)
        return QString();
    const QString value = Record.Fields.at(column);
    return value == QString(kMarker) ? QString() : value;
}

QString FolderContents(const QStringList& Params)
{
    // Slot 13 holds one grouping and one value here, such as 102 and Fall 2024, unlike the path of
    // joined entries that InPath takes.
    const QStringList folder = ReadCommaText(Params.value(13));
    QStringList rows;
    for (const SampleRecord* record : Matching(Params)) {
        if (GroupValue(*record, folder.value(0)) == folder.value(1))
            rows << WriteCommaText(record->Fields);
    }
    return Reply(Params.value(9), rows);
}

// The records of the query inside every folder of the path.
QList<const SampleRecord*> InPath(const QStringList& Params, const QStringList& Path)
{
    // Entries read grouping=value, such as 107=Nursing, and are cut at the first equals sign, so a
    // value may hold another. An empty path keeps the whole query.
    QList<const SampleRecord*> found;
    for (const SampleRecord* record : Matching(Params)) {
        const bool inside = std::all_of(Path.cbegin(), Path.cend(), [record](const QString& Entry) {
            const qsizetype equals = Entry.indexOf(u'=');
            return GroupValue(*record, Entry.left(equals)) == Entry.mid(equals + 1);
        });
        if (inside)
            found << record;
    }
    return found;
}

QString ListOf(const QList<const SampleRecord*>& Records)
{
    QStringList rows;
    for (const SampleRecord* record : Records)
        rows << WriteCommaText(record->Fields);
    return Reply(QStringLiteral("0"), rows);
}

// Compares the IDs as text, so 01000 does not find record 1000. The pointer is good only until the
// record list changes.
const SampleRecord* RecordByID(const QString& ID)
{
    for (const SampleRecord& record : Data().Records) {
        if (QString::number(record.ID) == ID.trimmed())
            return &record;
    }
    return nullptr;
}

// A page of a sample document: its title and a few lines of its fields.
void PaintPage(QPainter& Painter, const QRect& Area, const SampleRecord& Record, int Page, int Pages)
{
    QFont font = Painter.font();
    font.setPointSize(16);
    Painter.setFont(font);
    Painter.drawText(Area.adjusted(0, 0, 0, -Area.height() * 3 / 4), Qt::AlignLeft | Qt::AlignTop, Record.Fields.at(2));
    font.setPointSize(10);
    Painter.setFont(font);
    QStringList lines{QStringLiteral("Record #%1, page %2 of %3").arg(Record.ID).arg(Page).arg(Pages)};
    for (int column = 0; column < kFields.size(); ++column) {
        const QString value = Record.Fields.value(16 + column);
        if (!value.isEmpty() && value != QString(kMarker))
            lines << QLatin1String(kFields.at(column).Name) + QStringLiteral(": ") + value;
    }
    Painter.drawText(Area.adjusted(0, Area.height() / 6, 0, 0), Qt::AlignLeft | Qt::AlignTop, lines.join(u'\n'));
}

QByteArray PdfOf(const SampleRecord& Record)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter pdf(&buffer);
    pdf.setTitle(Record.Fields.at(2));
    // At 72 dots per inch a unit is a point, so the page rectangle below is in points.
    pdf.setResolution(72);
    QPainter painter(&pdf);
    constexpr int kPages = 2;
    for (int page = 1; page <= kPages; ++page) {
        if (page > 1)
            pdf.newPage();
        PaintPage(painter, QRect(40, 40, 500, 700), Record, page, kPages);
    }
    // Ending the painter finishes the PDF; the buffer is incomplete before that.
    painter.end();
    return buffer.data();
}

// A multi-page bilevel TIFF, CCITT Group 4 as scanners write them.
QByteArray TiffOf(const SampleRecord& Record)
{
    // libtiff is given a path to write to, so the pages go through a temporary file, deleted when
    // this object goes.
    QTemporaryFile file;
    if (!file.open())
        return {};
    const QByteArray path = QFile::encodeName(file.fileName());
    TIFF* tiff = TIFFOpen(path.constData(), "w");
    if (!tiff)
        return {};
    constexpr int kPages = 3;
    constexpr int kWidth = 612;
    constexpr int kHeight = 792;
    for (int page = 1; page <= kPages; ++page) {
        QImage grey(kWidth, kHeight, QImage::Format_Grayscale8);
        grey.fill(Qt::white);
        QPainter painter(&grey);
        PaintPage(painter, QRect(40, 40, kWidth - 80, kHeight - 80), Record, page, kPages);
        painter.end();
        // Group 4 takes one bit per pixel. The threshold makes the grey edges of the text plainly
        // black or white instead of a dot pattern.
        const QImage bits = grey.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither);
        // Tags belong to one page's directory, so they are set anew for each page.
        TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, kWidth);
        TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, kHeight);
        TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 1);
        TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
        TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
        TIFFSetField(tiff, TIFFTAG_FILLORDER, FILLORDER_MSB2LSB);
        TIFFSetField(tiff, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
        TIFFSetField(tiff, TIFFTAG_PAGENUMBER, page - 1, kPages);
        TIFFSetField(tiff, TIFFTAG_XRESOLUTION, 72.0);
        TIFFSetField(tiff, TIFFTAG_YRESOLUTION, 72.0);
        TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, kHeight);
        // Which bit value means black depends on the image's colour table, so it is read from
        // there; the bytes are inverted when black is 0.
        const int black = qGray(bits.color(0)) < 128 ? 0 : 1;
        // Qt pads its lines to 4 bytes, so a row has 80 bytes where 612 pixels need 77; libtiff
        // takes what the width needs.
        QByteArray row(bits.bytesPerLine(), '\0');
        for (int y = 0; y < kHeight; ++y) {
            const uchar* line = bits.constScanLine(y);
            // Mini-is-white: a set bit is black.
            for (int byte = 0; byte < row.size(); ++byte)
                row[byte] = char(black == 1 ? line[byte] : ~line[byte]);
            TIFFWriteScanline(tiff, row.data(), uint32_t(y), 0);
        }
        TIFFWriteDirectory(tiff);
    }
    TIFFClose(tiff);
    // Read only after TIFFClose has written everything out, and by name, as libtiff used a handle
    // of its own.
    QFile written(file.fileName());
    return written.open(QIODevice::ReadOnly) ? written.readAll() : QByteArray();
}

// Runs Make on the program's main thread, where painting must happen: at once when called there (a
// test asking for a sample document itself), else waiting for it (the server's thread).
template <typename F>
void OnMainThread(const F& Make)
{
    // A blocking call queued to its own thread would wait for ever, hence the test. For a call
    // from another thread the main thread must run its event loop, and the caller must hold no
    // lock that the main thread may want.
    if (QThread::currentThread() == QCoreApplication::instance()->thread())
        Make();
    else
        QMetaObject::invokeMethod(QCoreApplication::instance(), Make, Qt::BlockingQueuedConnection);
}

// The document of a record (or the PDF the server makes of it), made the first time it is asked
// for; painting needs the program's main thread.
QByteArray DocumentOf(const SampleRecord& Record, bool AsPdf = false)
{
    static QMutex lock;
    static QHash<int, QByteArray> made;
    // Record 1000 has the key 2000 for its own document and 2001 for the PDF made of it.
    const int key = Record.ID * 2 + (AsPdf ? 1 : 0);
    {
        // The lock is let go before painting. Otherwise the server's thread could hold it while
        // waiting for the main thread, and the main thread, asking for a document itself, would
        // wait for the lock.
        const QMutexLocker locked(&lock);
        if (const auto known = made.constFind(key); known != made.cend())
            return *known;
    }
    const QString fileName = Record.Fields.at(3);
    QByteArray bytes;
    const auto make = [&] {
        if (AsPdf || fileName.endsWith(QLatin1String(".pdf")))
            bytes = PdfOf(Record);
        else if (fileName.endsWith(QLatin1String(".tif")))
            bytes = TiffOf(Record);
        else
            bytes = (Record.Fields.at(2) + QStringLiteral("\r\nRecord #") + QString::number(Record.ID) + QStringLiteral("\r\n")).toUtf8();
    };
    OnMainThread(make);
    const QMutexLocker locked(&lock);
    // If two threads made the same document meanwhile, the later one replaces the earlier. A
    // document once made stays as it is when the record's row changes.
    made.insert(key, bytes);
    return bytes;
}

// A document type's icon: a coloured sheet with the type's initial.
QByteArray IconOf(int Type)
{
    static const QList<QColor> colours = {QColor(40, 110, 200), QColor(200, 120, 30), QColor(60, 160, 80),
                                          QColor(150, 60, 160)};
    QByteArray bytes;
    const auto make = [&] {
        QImage image(16, 16, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        // Type IDs start at 1, so type 1 takes the first colour. A type below 1 would give a
        // negative index; the icon request lets only known types through.
        painter.fillRect(QRect(2, 1, 12, 14), colours.at((Type - 1) % colours.size()));
        painter.setPen(Qt::white);
        QFont font = painter.font();
        font.setPixelSize(10);
        font.setBold(true);
        painter.setFont(font);
        painter.drawText(QRect(2, 1, 12, 14), Qt::AlignCenter, QString(QLatin1Char(kTypes.at((Type - 1) % kTypes.size()).Name[0])));
        painter.end();
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "ICO");
    };
    OnMainThread(make);
    return bytes;
}

// What the sample server does not look at, said where the person trying the client reads it.
void TellIgnored(const QStringList& Params)
{
    // The slots that Matches, the tree and the folder functions read. A slot that newly gets a use
    // must be added here, or it is still reported as ignored. Slots from 21 on are field blocks
    // and are not reported.
    static const QList<int> read = {0, 9, 10, 13, 14, 15, 20};
    QStringList ignored;
    for (int slot = 0; slot < qMin<qsizetype>(Params.size(), 21); ++slot) {
        if (!Params.at(slot).isEmpty() && !read.contains(slot))
            ignored << QStringLiteral("slot %1").arg(slot);
    }
    if (!ignored.isEmpty())
        std::printf("sample data ignores %s\n", qPrintable(ignored.join(QStringLiteral(", "))));
    std::fflush(stdout);
}

}  // namespace

QString SampleSubfolders(const QStringList& Params)
{
    // The last entry of the path is the grouping to open next, those before it the folders already
    // open: 0=Invoice and then 107 gives the programs among the invoices. With slot 13 empty there
    // is no grouping and no folder results.
    QStringList path = ReadCommaText(Params.value(13));
    const QString grouping = path.isEmpty() ? QString() : path.takeLast();
    QStringList values;
    for (const SampleRecord* record : InPath(Params, path)) {
        const QString value = GroupValue(*record, grouping);
        if (!value.isEmpty() && !values.contains(value))
            values << value;
    }
    // Dates are sorted as text too, so 10/1/2024 comes before 9/1/2024.
    values.sort(Qt::CaseInsensitive);
    return Reply(QStringLiteral("0"), values);
}

// Here each entry of slot 13 is a folder, with no grouping at the end. Slot 9 goes back as the
// reply's container.
QString SampleSubfolderContents(const QStringList& Params)
{
    QStringList rows;
    for (const SampleRecord* record : InPath(Params, ReadCommaText(Params.value(13))))
        rows << WriteCommaText(record->Fields);
    return Reply(Params.value(9), rows);
}

QList<std::pair<int, QString>> SampleDocumentTypeNames()
{
    QList<std::pair<int, QString>> names;
    for (const SampleType& type : kTypes)
        names.append({type.ID, QLatin1String(type.Name)});
    return names;
}

// A cell without marks, unlike TypeCell, which derives them from an index.
QString SampleTypeCell(int TypeID, const QString& Name)
{
    return ComposeTypeCell(TypeID, Name, QString(), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0000"));
}

QList<QStringList> SampleFieldRows()
{
    QList<QStringList> rows;
    for (const SampleField& field : kFields)
        rows << QStringList{QString::number(field.ID), QLatin1String(field.Name), QString::number(field.Format),
                            QString(), QString(), QString()};
    return rows;
}

QList<int> SampleDocumentTypeFields(int TypeID)
{
    for (const SampleType& type : kTypes)
        if (type.ID == TypeID)
            return type.Fields;
    return {};
}

void ServeSampleSearchData(FakeServer& Server, SampleUptime Uptime)
{
    using M = TKWMethod;
    const auto ok = [](const QString& Text) { return FakeReply::ok(Text); };
    // A list of master-document-type fields names the students' fields, which the MDT samples
    // share; every other list the ten record fields.
    Server.respond(M::MethodEnumUDFs, [](const FakeRequest& Request) {
        const bool master = Request.header(u"FilterToType").value_or(QString()).trimmed() == u"2";
        QStringList fields;
        for (const QStringList& field : master ? SampleMDTFieldRows() : SampleFieldRows())
            fields << WriteCommaText(field);
        return FakeReply::ok(WriteCommaText(fields));
    });
    Server.respond(M::MethodGetSF, [](const FakeRequest& Request) {
        // An unknown type gives a null pointer and with it an empty form.
        const SampleType* type = Data().Types.value(Request.postParams().value(0).toInt());
        QStringList items;
        if (type) {
            for (const QStringList& field : type->SearchForm)
                items << WriteCommaText(field);
        }
        return FakeReply::ok(WriteCommaText(items));
    });
    const auto tree = [](const FakeRequest& Request) {
        const QStringList params = Request.postParams();
        // Both 0 and -1 in slot 10 ask for empty containers too. An empty slot 9 reads as
        // container 0, the root, so one handler serves root and contained requests.
        const bool emptyToo = params.value(10) == u"0" || params.value(10) == u"-1";
        return FakeReply::ok(Level(params, params.value(9).toInt(), emptyToo));
    };
    for (M method : {M::MethodGetRootRecordsFull, M::MethodGetContainedRecordsFull, M::MethodGetRootRecordsSimple,
                     M::MethodGetContainedRecordsSimple})
        Server.respond(method, tree);
    // An alert query gets only the IDs of its records. Uptime is called for each such reply, so
    // its value is taken when the reply is made.
    Server.respond(M::MethodGetRecordsList, [Uptime = std::move(Uptime)](const FakeRequest& Request) {
        const QList<const SampleRecord*> found = Matching(Request.postParams());
        if (!IsAlertQuery(Request))
            return FakeReply::ok(ListOf(found));
        QStringList ids;
        for (const SampleRecord* record : found)
            ids << QString::number(record->ID);
        return FakeReply::ok(AlertQueryReply(ids, Uptime()));
    });
    // A grouping without a path: the folders of the whole query.
    Server.respond(M::MethodGetDynaFolders,
                   [](const FakeRequest& Request) { return FakeReply::ok(SampleSubfolders(Request.postParams())); });
    Server.respond(M::MethodGetDynaFolderContents,
                   [](const FakeRequest& Request) { return FakeReply::ok(FolderContents(Request.postParams())); });
    Server.respond(M::MethodFindMissingDocuments, [](const FakeRequest&) {
        QList<const SampleRecord*> missing;
        for (const SampleRecord& record : Data().Records) {
            if (record.Fields.at(3).isEmpty())
                missing << &record;
        }
        return FakeReply::ok(ListOf(missing));
    });
    Server.respond(M::MethodGetRecordUDF, [](const FakeRequest& Request) {
        const QStringList params = Request.postParams();
        const SampleRecord* record = RecordByID(params.value(0));
        const int column = FieldColumn(params.value(1).toInt());
        if (!record || column < 0)
            return FakeReply::status("HTTP/1.1 499 Record Not Found");
        // The column less 16 is the field's place in kFields again; the test above has already
        // turned away -1.
        const SampleField& field = kFields.at(column - 16);
        return FakeReply::ok(WriteCommaText({params.value(0), QLatin1String(field.Name), QString::number(field.Format),
                                             record->Fields.at(column)}));
    });
    // The records named in "GetRec" (those the sample holds), as a list: the transfer to the DMS
    // shows the records it filed its documents under.
    Server.respond(M::MethodGetRecord, [](const FakeRequest& Request) {
        QList<const SampleRecord*> named;
        for (const QString& id : ReadCommaText(Request.header(u"GetRec").value_or(QString()))) {
            if (const SampleRecord* record = RecordByID(id))
                named << record;
        }
        return FakeReply::ok(ListOf(named));
    });
    Server.respond(M::MethodGetRecordMDTID, [](const FakeRequest& Request) {
        const SampleRecord* record = RecordByID(Request.postParams().value(0));
        return FakeReply::ok(record ? QString::number(record->MDT) : QStringLiteral("0"));
    });
    QStringList icons;
    for (const SampleType& type : kTypes)
        icons << WriteCommaText({QString::number(type.ID), QStringLiteral("1"), QStringLiteral("0"), QString()});
    Server.reply(M::MethodEnumIcons, ok(WriteCommaText(icons)));
    Server.respond(M::MethodGetIcon, [](const FakeRequest& Request) {
        const int type = Request.postParams().value(0).toInt();
        if (!Data().Types.contains(type))
            return FakeReply::status("HTTP/1.1 499 Icon Not Found");
        return FakeReply::ok(IconOf(type));
    });
    Server.respond(M::MethodGetUDFIDByName, [](const FakeRequest& Request) {
        const QString name = Request.postParams().value(0);
        for (const SampleField& field : kFields) {
            if (name.compare(QLatin1String(field.Name), Qt::CaseInsensitive) == 0)
                return FakeReply::ok(QString::number(field.ID));
        }
        // 0 says that no field has this name; the sample's field IDs start at 101.
        return FakeReply::ok(QStringLiteral("0"));
    });
}

// AsPdf changes only the bytes; the file name stays as the row has it. That name also decides
// whether there is a document, so a row whose name is cleared has none.
std::optional<SampleDocument> SampleRecordDocument(const QString& RecordID, bool AsPdf)
{
    const SampleRecord* record = RecordByID(RecordID);
    if (!record || record->Fields.at(3).isEmpty())
        return std::nullopt;
    // Two weeks after the record was last modified.
    const QString dueBack = Date(RecordIndex(record->ID) % 200 + 17);
    return SampleDocument{record->Fields.at(3), QLatin1String(Data().Types.value(record->Type)->Name),
                          record->Fields.at(2), QString::number(record->MDT), dueBack, DocumentOf(*record, AsPdf)};
}

// The comment, publication and font marks are derived from the index again, not read from the
// stored cell. An empty CheckedOutBy falls back to the check-out mark of the index.
QString SampleCheckedOutTypeCell(const QString& RecordID, const QString& CheckedOutBy)
{
    const SampleRecord* record = RecordByID(RecordID);
    return record ? TypeCell(*Data().Types.value(record->Type), RecordIndex(record->ID), CheckedOutBy) : QString();
}

// Change works on the stored row itself and must keep the columns in their places. It sees only
// the row; the record's Type, Container and MDT are separate members that it does not reach.
bool ChangeSampleRecord(qint64 ID, const std::function<void(QStringList& Row)>& Change)
{
    for (SampleRecord& record : Data().Records) {
        if (record.ID == ID) {
            Change(record.Fields);
            return true;
        }
    }
    return false;
}

QStringList SampleRecordRow(qint64 ID)
{
    const SampleRecord* record = RecordByID(QString::number(ID));
    return record ? record->Fields : QStringList();
}

// 0 stands both for the root and for a record that is not there.
int SampleRecordContainer(qint64 ID)
{
    const SampleRecord* record = RecordByID(QString::number(ID));
    return record ? record->Container : 0;
}

int SampleRecordType(qint64 ID)
{
    const SampleRecord* record = RecordByID(QString::number(ID));
    return record ? record->Type : 0;
}

int SampleRecordStudent(qint64 ID)
{
    const SampleRecord* record = RecordByID(QString::number(ID));
    return record ? record->MDT : 0;
}

// Empty in three cases the caller cannot tell apart: no such record, no such field, or a field the
// record's type lacks.
QString SampleRecordFieldValue(qint64 ID, int FieldID)
{
    const SampleRecord* record = RecordByID(QString::number(ID));
    const int column = FieldColumn(FieldID);
    if (!record || column < 0 || record->Fields.at(column) == QString(kMarker))
        return {};
    return record->Fields.at(column);
}

// Closes the gap in the list, so pointers from Matching or RecordByID are no longer good
// afterwards. An unknown ID changes nothing.
void RemoveSampleRecord(qint64 ID)
{
    QList<SampleRecord>& records = Data().Records;
    records.removeIf([ID](const SampleRecord& Record) { return Record.ID == ID; });
}

// Takes 300 to 1,000,000, both included, and otherwise leaves the count alone. Call it before
// anything touches the sample data: true says only that the number is in range.
bool SetSampleRecordCount(int Count)
{
    if (Count < kDefaultRecords || Count > kMostRecords)
        return false;
    gRecordCount = Count;
    return true;
}

// Hands out the live store, not a copy: what a caller changes is what the next search reads.
SampleStore& SampleSearchStore()
{
    return Data();
}

QString SampleResultConfig()
{
    return ResultConfig();
}
