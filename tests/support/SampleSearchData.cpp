#include "SampleSearchData.h"

#include "FakeServer.h"

#include "CommaText.h"
#include "SVTKWDecs.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QStringList>

#include <cstdio>

namespace {

constexpr qint64 kContainerBase = 0;
constexpr int kFirstRecord = 1000;
constexpr int kCabinets = 4;
constexpr int kDrawersPerCabinet = 4;
constexpr int kRecordsPerDrawer = 18;
constexpr int kLooseRecords = 12;
const QChar kMarker(0x01);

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

const QList<SampleField> kFields = {{101, "Student ID", 0}, {102, "Term", 4},      {103, "Credits", 1},
                                    {104, "Due Date", 2},   {105, "Paid", 3},      {106, "Advisor", 0},
                                    {107, "Program", 0},    {108, "Amount", 1},    {109, "Received", 2},
                                    {110, "Priority", 0}};

// Together the forms use every kind code a search form knows.
const QList<SampleType> kTypes = {
    {1, "Transcript", {101, 102, 103, 106, 107},
     {{"101", "Student ID", "0"}, {"102", "Term", "4"}, {"103", "Credits", "1"}, {"-2", "Title", "-2"},
      {"-12", "Document Contents", "-12"}, {"-7", "Record Created", "-7"}}},
    {2, "Invoice", {101, 104, 105, 108, 109},
     {{"101", "Student ID", "0"}, {"108", "Amount", "1"}, {"104", "Due Date", "2"}, {"105", "Paid", "3"},
      {"-18", "Hold", "-18"}, {"-19", "Retention Schedule", "-19"}, {"-8", "Record Modified", "-8"}}},
    {3, "Memo", {106, 110},
     {{"110", "Priority", "0"}, {"-15", "Any Word", "-15"}, {"-11", "Document Filename", "-11"},
      {"-13", "Physical Location", "-13"}, {"-6", "Container", "-6"}, {"-9", "Document Created", "-9"},
      {"-3", "Security Level", "-3"}}},
    {4, "Enrollment Form", {101, 102, 107, 105, 109},
     {{"-17", "Student", "-17"}, {"107", "Program", "0"}, {"109", "Received", "2"}, {"-22", "Destroyed By", "-22"},
      {"-10", "Document Modified", "-10"}, {"-14", "Document Deleted", "-14"}, {"-20", "Destruction Due", "-20"},
      {"-21", "Destroyed", "-21"}}},
};

struct SampleRecord {
    int ID = 0;
    int Container = 0;  // 0: at the root
    int Type = 0;
    int MDT = 0;
    QStringList Fields;  // as a result row sends them
};

struct SampleContainer {
    int ID = 0;
    int Parent = 0;
    QString Name;
};

struct SampleData {
    QList<SampleContainer> Containers;
    QList<SampleRecord> Records;
    QHash<int, const SampleType*> Types;
};

QString Date(int Day)
{
    return QDate(2024, 9, 1).addDays(Day).toString(QStringLiteral("M/d/yyyy"));
}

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

QString TypeCell(const SampleType& Type, int Index)
{
    const QString checkedOut = Index % 23 == 0 ? QStringLiteral("ann") : QString();
    const QString commentMark = Index % 19 == 0 ? QStringLiteral("1") : QStringLiteral("0");
    const QString published = Index % 7 == 0 ? QStringLiteral("1") : (Index % 11 == 0 ? QStringLiteral("-1") : QStringLiteral("0"));
    const QString fontFlags = Index % 29 == 0 ? QStringLiteral("0010") : QStringLiteral("0000");
    return QString::number(Type.ID) + kMarker + u'"' + QLatin1String(Type.Name) + u'"' + kMarker + u'"' + checkedOut
        + u'"' + kMarker + commentMark + kMarker + published + kMarker + u'"' + fontFlags + u'"';
}

SampleRecord MakeRecord(int Index, int Container)
{
    const SampleType& type = kTypes.at(Index % kTypes.size());
    SampleRecord record;
    record.ID = kFirstRecord + Index;
    record.Container = Container;
    record.Type = type.ID;
    record.MDT = 500 + Index % 60;
    static const QStringList extensions = {"pdf", "tif", "pdf", "docx", "txt"};
    const bool withDocument = Index % 9 != 4;
    const QString fileName = withDocument
        ? QStringLiteral("%1-%2.%3").arg(QString::fromLatin1(type.Name).toLower().replace(u' ', u'-')).arg(record.ID).arg(extensions.at(Index % extensions.size()))
        : QString();
    const QString created = Date(Index % 200) + QStringLiteral(" 9:%1 AM").arg(10 + Index % 50);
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
    for (const SampleField& field : kFields)
        record.Fields << (type.Fields.contains(field.ID) ? FieldValue(field.ID, Index) : QString(kMarker));
    return record;
}

const SampleData& Data()
{
    static const SampleData data = [] {
        SampleData made;
        for (const SampleType& type : kTypes)
            made.Types.insert(type.ID, &type);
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
        return made;
    }();
    return data;
}

QString ResultConfig()
{
    QStringList config;
    for (const SampleField& field : kFields)
        config << WriteCommaText({QString::number(field.Format), QLatin1String(field.Name)});
    return WriteCommaText(config);
}

QString Reply(const QString& Container, const QStringList& Rows)
{
    QStringList items{Container, ResultConfig()};
    items << Rows << QStringLiteral("0.042");
    return WriteCommaText(items);
}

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
    if (const QString type = Params.value(0); !type.isEmpty() && type.toInt() != Record.Type)
        return false;
    if (const QString mdts = Params.value(14); !mdts.isEmpty() && !ReadCommaText(mdts).contains(QString::number(Record.MDT)))
        return false;
    if (const QString hold = Params.value(15); !hold.isEmpty() && Record.Fields.at(10).isEmpty())
        return false;
    if (const QString ids = Params.value(20); !ids.isEmpty() && !ReadCommaText(ids).contains(QString::number(Record.ID)))
        return false;
    for (qsizetype block = 21; block < Params.size(); ++block) {
        const QStringList lines = Params.at(block).split(QStringLiteral("\r\n"));
        const int field = lines.value(0).toInt();
        const QString value = lines.value(2).trimmed();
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
            if ((text == u"Yes") != (value == u"1"))
                return false;
        } else if (!text.contains(value, Qt::CaseInsensitive)) {
            return false;
        }
    }
    return true;
}

QList<const SampleRecord*> Matching(const QStringList& Params)
{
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

QString Folders(const QStringList& Params)
{
    const QString grouping = Params.value(13);
    QStringList values;
    for (const SampleRecord* record : Matching(Params)) {
        const QString value = GroupValue(*record, grouping);
        if (!value.isEmpty() && !values.contains(value))
            values << value;
    }
    values.sort(Qt::CaseInsensitive);
    return Reply(QStringLiteral("0"), values);
}

QString FolderContents(const QStringList& Params)
{
    const QStringList folder = ReadCommaText(Params.value(13));
    QStringList rows;
    for (const SampleRecord* record : Matching(Params)) {
        if (GroupValue(*record, folder.value(0)) == folder.value(1))
            rows << WriteCommaText(record->Fields);
    }
    return Reply(Params.value(9), rows);
}

QString ListOf(const QList<const SampleRecord*>& Records)
{
    QStringList rows;
    for (const SampleRecord* record : Records)
        rows << WriteCommaText(record->Fields);
    return Reply(QStringLiteral("0"), rows);
}

const SampleRecord* RecordByID(const QString& ID)
{
    for (const SampleRecord& record : Data().Records) {
        if (QString::number(record.ID) == ID.trimmed())
            return &record;
    }
    return nullptr;
}

}  // namespace

void ServeSampleSearchData(FakeServer& Server)
{
    using M = TKWMethod;
    const auto ok = [](const QString& Text) { return FakeReply::ok(Text); };
    QStringList types;
    for (const SampleType& type : kTypes)
        types << WriteCommaText({QString::number(type.ID), QLatin1String(type.Name), QString()});
    Server.reply(M::MethodEnumDTs, ok(WriteCommaText(types)));
    Server.reply(M::MethodEnumDTsByClassification, ok(WriteCommaText(types)));
    QStringList fields;
    for (const SampleField& field : kFields)
        fields << WriteCommaText({QString::number(field.ID), QLatin1String(field.Name), QString::number(field.Format),
                                  QString(), QString(), QString()});
    Server.reply(M::MethodEnumUDFs, ok(WriteCommaText(fields)));
    Server.respond(M::MethodGetSF, [](const FakeRequest& Request) {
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
        const bool emptyToo = params.value(10) == u"0" || params.value(10) == u"-1";
        return FakeReply::ok(Level(params, params.value(9).toInt(), emptyToo));
    };
    for (M method : {M::MethodGetRootRecordsFull, M::MethodGetContainedRecordsFull, M::MethodGetRootRecordsSimple,
                     M::MethodGetContainedRecordsSimple})
        Server.respond(method, tree);
    Server.respond(M::MethodGetRecordsList,
                   [](const FakeRequest& Request) { return FakeReply::ok(ListOf(Matching(Request.postParams()))); });
    Server.respond(M::MethodGetDynaFolders,
                   [](const FakeRequest& Request) { return FakeReply::ok(Folders(Request.postParams())); });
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
        const SampleField& field = kFields.at(column - 16);
        return FakeReply::ok(WriteCommaText({params.value(0), QLatin1String(field.Name), QString::number(field.Format),
                                             record->Fields.at(column)}));
    });
    Server.respond(M::MethodGetRecordMDTID, [](const FakeRequest& Request) {
        const SampleRecord* record = RecordByID(Request.postParams().value(0));
        return FakeReply::ok(record ? QString::number(record->MDT) : QStringLiteral("0"));
    });
    Server.respond(M::MethodGetUDFIDByName, [](const FakeRequest& Request) {
        const QString name = Request.postParams().value(0);
        for (const SampleField& field : kFields) {
            if (name.compare(QLatin1String(field.Name), Qt::CaseInsensitive) == 0)
                return FakeReply::ok(QString::number(field.ID));
        }
        return FakeReply::ok(QStringLiteral("0"));
    });
}
