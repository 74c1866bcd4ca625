// The sample server program as the import service and the client meet it when a person tries it by
// hand: the program registers many samples, and a later one's answer to a method replaces an
// earlier one's, so each answer the service and the guide's roads rely on is checked against the
// program itself, read as the client reads it.

#include "StavlinToolsDir.h"

#include "CommaText.h"
#include "FakeServerProgram.h"
#include "SecondProcess.h"

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <QProcess>

#include <memory>
#include <optional>

namespace {

constexpr int kWait = 20'000;

struct Answer {
    long Status = 0;
    QByteArray Body;
    QByteArray Head;

    // The value of a header line of the reply, "" without one.
    QByteArray Header(const QByteArray& Name) const
    {
        for (const QByteArray& line : Head.split('\n')) {
            if (line.toLower().startsWith(Name.toLower() + ':'))
                return line.mid(Name.size() + 1).trimmed();
        }
        return {};
    }
    QString Text() const { return QString::fromLatin1(Body); }
};

size_t Collect(char* Data, size_t Size, size_t Count, void* Into)
{
    static_cast<QByteArray*>(Into)->append(Data, qsizetype(Size * Count));
    return Size * Count;
}

Answer Post(int Port, int Method, const QStringList& Headers, const QByteArray& Body)
{
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> handle(curl_easy_init(), &curl_easy_cleanup);
    curl_slist* lines = nullptr;
    for (const QString& header : Headers)
        lines = curl_slist_append(lines, header.toLatin1().constData());
    const std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> owned(lines, &curl_slist_free_all);
    const QByteArray url = "http://127.0.0.1:" + QByteArray::number(Port) + '/' + QByteArray::number(Method);
    Answer answer;
    curl_easy_setopt(handle.get(), CURLOPT_URL, url.constData());
    curl_easy_setopt(handle.get(), CURLOPT_HTTPHEADER, lines);
    curl_easy_setopt(handle.get(), CURLOPT_POSTFIELDS, Body.constData());
    curl_easy_setopt(handle.get(), CURLOPT_POSTFIELDSIZE, long(Body.size()));
    curl_easy_setopt(handle.get(), CURLOPT_WRITEFUNCTION, &Collect);
    curl_easy_setopt(handle.get(), CURLOPT_WRITEDATA, &answer.Body);
    curl_easy_setopt(handle.get(), CURLOPT_HEADERFUNCTION, &Collect);
    curl_easy_setopt(handle.get(), CURLOPT_HEADERDATA, &answer.Head);
    curl_easy_setopt(handle.get(), CURLOPT_TIMEOUT_MS, long(kWait));
    if (curl_easy_perform(handle.get()) == CURLE_OK)
        curl_easy_getinfo(handle.get(), CURLINFO_RESPONSE_CODE, &answer.Status);
    return answer;
}

bool IsNumberAtLeast(const QByteArray& Text, long long Least)
{
    bool number = false;
    const long long value = Text.toLongLong(&number);
    return number && value >= Least;
}

struct ServiceAsk {
    const char* Name;
    int Method;
    QStringList Headers;
    QByteArray Body;
    // What the service reads of the answer.
    bool (*Understood)(const QByteArray& Body);
    // Any other status is a failure to the service: the line or file that asked fails.
    long Status = 200;
};

void PrintTo(const ServiceAsk& Ask, std::ostream* Out)
{
    *Out << Ask.Name;
}

// A master record created or changed for the batch and Upload sources: the ID alone.
const ServiceAsk kAsks[] = {
    {"CreateMasterRecordForItsID", 110, {"ReturnID: 1"}, ",0,\"202\r\n000200\r\n\"",
     [](const QByteArray& Body) { return IsNumberAtLeast(Body, 1); }},
    {"ModifyMasterRecordForItsID", 112, {"ReturnID: 1"}, "1001,0,\"203\r\n60\r\n\"",
     [](const QByteArray& Body) { return Body == "1001"; }},
    // A batch line deleting a record the server does not hold must fail.
    {"DeleteOfAMasterRecordItDoesNotHoldFails", 113, {}, "999", [](const QByteArray&) { return true; }, 499},
    {"DeleteOfARecordItDoesNotHoldFails", 69, {}, "999", [](const QByteArray&) { return true; }, 499},
    {"DeleteOfAMasterRecordItHolds", 113, {}, "1005", [](const QByteArray& Body) { return Body == "1005"; }},
    {"DeleteOfARecordItHolds", 69, {}, "1000", [](const QByteArray& Body) { return Body == "1000"; }},
    // The client sources read the ID from the first field of the reply's second line.
    {"CreateMasterRecordForItsRow", 110, {}, ",0,\"202\r\n99999\r\n\"",
     [](const QByteArray& Body) {
         return IsNumberAtLeast(ReadCommaText(ReadCommaText(QString::fromLatin1(Body)).value(1)).value(0).toLatin1(), 1);
     }},
    // A new record must not take over one of the sample searches' records.
    {"CreateRecordPastTheSampleRecords", 53, {}, "3,0,,,x,,0,0,0,,-1",
     [](const QByteArray& Body) {
         return IsNumberAtLeast(ReadCommaText(QString::fromLatin1(Body)).value(1).toLatin1(), 5001);
     }},
    // A "Create Standard Record" line finds its master record by the "MDT Lookup" column: a student
    // by a field of the students, a client by its number.
    {"MasterRecordByStudentNumber", 162, {"UDFID: 202", "UDFFormat: 0", "UDFValue: S-1001"}, "",
     [](const QByteArray& Body) { return Body == "1001"; }},
    {"MasterRecordByClientNumber", 162, {"UDFID: 202", "UDFFormat: 0", "UDFValue: 12345"}, "",
     [](const QByteArray& Body) { return Body == "901"; }},
    {"MasterRecordOfNoStudent", 162, {"UDFID: 202", "UDFFormat: 0", "UDFValue: S-9999"}, "",
     [](const QByteArray& Body) { return Body == "0"; }},
    // The revision of a record the service has just made, which the sample searches do not hold.
    {"RevisionOfANewRecord", 78, {"ID: 5001", "Filename: a.pdf"}, "%PDF-1.4",
     [](const QByteArray&) { return true; }},
};

// The program on a port of its own, fresh for each test.
class SampleServerProgram : public ::testing::Test {
protected:
    void SetUp() override { Start({}); }

    void Start(const QStringList& Options)
    {
        program.emplace(Options);
        port = program->port();
        ASSERT_GT(port, 0) << program->firstLine().constData();
    }

    std::optional<FakeServerProgram> program;
    int port = 0;
};

class SampleServerProgramTest : public SampleServerProgram, public ::testing::WithParamInterface<ServiceAsk> {};

TEST_P(SampleServerProgramTest, AnswersWhatTheServiceReads)
{
    const ServiceAsk& ask = GetParam();
    const Answer answer = Post(port, ask.Method, ask.Headers, ask.Body);
    EXPECT_EQ(answer.Status, ask.Status);
    EXPECT_TRUE(ask.Understood(answer.Body)) << answer.Body.constData();
}

INSTANTIATE_TEST_SUITE_P(ServiceAsks, SampleServerProgramTest, ::testing::ValuesIn(kAsks),
                         [](const ::testing::TestParamInfo<ServiceAsk>& Info) { return std::string(Info.param.Name); });

// A student the service creates with the master fields the server lists is the one the client's
// MDT records window shows by name.
TEST_F(SampleServerProgram, AStudentMadeWithTheListedMasterFieldsIsListedByName)
{
    const Answer fields = Post(port, 10, {"FilterToType: 2"}, "");
    QString nameField;
    for (const QString& row : ReadCommaText(QString::fromLatin1(fields.Body))) {
        const QStringList field = ReadCommaText(row);
        if (field.value(1) == u"Name")
            nameField = field.value(0);
    }
    ASSERT_FALSE(nameField.isEmpty()) << fields.Body.constData();

    const Answer made = Post(port, 110, {"ReturnID: 1"}, ",0,\"" + nameField.toLatin1() + "\r\nMary Somerville\r\n\"");
    ASSERT_EQ(made.Status, 200);
    const Answer listed = Post(port, 114, {}, "");
    QStringList row;
    for (const QString& line : ReadCommaText(QString::fromLatin1(listed.Body))) {
        if (ReadCommaText(line).value(0).section(u',', 0, 0) == QString::fromLatin1(made.Body))
            row = ReadCommaText(line);
    }
    EXPECT_EQ(row.value(1), u"Mary Somerville") << listed.Body.constData();
}

// What the client sends on the guide's roads and reads of the answer, as its windows read it.
struct ClientAsk {
    const char* Name;
    int Method;
    QStringList Headers;
    QByteArray Body;
    bool (*Understood)(const Answer& Reply);
    long Status = 200;
};

void PrintTo(const ClientAsk& Ask, std::ostream* Out)
{
    *Out << Ask.Name;
}

QList<QStringList> ListRows(const Answer& Reply)
{
    QList<QStringList> rows;
    for (const ListReplyRow& row : ReadListReply(Reply.Text()))
        rows.append(row.toStringList());
    return rows;
}

// The people tree's rows by kind (0 a person, 1 a department, 2 an organization).
QStringList KindsOf(const Answer& Reply)
{
    QStringList kinds;
    for (const QStringList& row : ListRows(Reply))
        kinds.append(row.value(5));
    return kinds;
}

// A search reply's rows: the items between the container and field columns and the search time.
QStringList ResultRows(const Answer& Reply)
{
    const QStringList items = ReadCommaText(Reply.Text());
    return items.size() < 3 ? QStringList{QStringLiteral("not a search reply")} : items.mid(2, items.size() - 3);
}

// A records query as the Glimhook lookup sends it: the query slots, then one field block.
QByteArray GlimhookQuery(const QString& Field, const QString& Value)
{
    QStringList params(21);
    params[9] = QStringLiteral("0");
    params[10] = QStringLiteral("2");
    params << Field + QStringLiteral("\r\n0\r\n") + Value + QStringLiteral("\r\n");
    return WriteCommaText(params).toLatin1();
}

const ClientAsk kClientAsks[] = {
    // The lookup-set editor adds a row of the reply's ID, name and alias.
    {"CreateLookupItem", 94, {}, "102,\"Winter 2026\",W26,0",
     [](const Answer& Reply) {
         const QStringList item = ReadCommaText(Reply.Text());
         return item.size() == 3 && IsNumberAtLeast(item.value(0).toLatin1(), 1) && item.value(1) == u"Winter 2026"
                && item.value(2) == u"W26";
     }},
    {"CreateLookupItemOfATakenName", 94, {}, "102,\"Fall 2025\",,0", [](const Answer&) { return true; }, 499},
    {"CreateLookupItemWithoutAName", 94, {}, "102,\" \",,0", [](const Answer&) { return true; }, 499},
    // A changed item's row takes the reply's name and alias; the rows of the IDs named go.
    {"ModifyLookupItem", 95, {}, "301,\"Fall 2024\",F24",
     [](const Answer& Reply) { return ReadCommaText(Reply.Text()) == QStringList{"301", "Fall 2024", "F24"}; }},
    {"ModifyLookupItemTheSetsDoNotHold", 95, {}, "999,Gone,", [](const Answer&) { return true; }, 499},
    {"DeleteLookupItems", 96, {}, "302,999,303",
     [](const Answer& Reply) { return ReadCommaText(Reply.Text()) == QStringList{"302", "303"}; }},
    // Export People writes every row but the first field: the server's first row names the columns.
    {"ExportPeople", 307, {}, "",
     [](const Answer& Reply) {
         const QList<QStringList> rows = ListRows(Reply);
         return !IsEmptyListReply(Reply.Text()) && rows.size() == 4 && rows.value(0).value(1) == u"Last Name"
                && rows.value(3).mid(1) == QStringList{"Ng", "Carla", "Registrar's Office"};
     }},
    {"PeopleGroupedByUnit", 55, {"OUs: 1"}, "0",
     [](const Answer& Reply) {
         return KindsOf(Reply) == QStringList{"2", "0", "0"} && ListRows(Reply).value(0).value(4) == u"1";
     }},
    {"PeopleOfTheUnit", 55, {"OUs: 1"}, "1",
     [](const Answer& Reply) { return ListRows(Reply).value(0).mid(1, 2) == QStringList{"Ng", "Carla"}; }},
    {"PeopleNotGroupedByUnit", 55, {"OUs: 0"}, "0",
     [](const Answer& Reply) { return KindsOf(Reply) == QStringList{"0", "0", "0"}; }},
    // The layout dynasubfolders window lists a row of ID and name per level and ticks the bypass.
    {"LayoutDynasubfolders", 269, {}, "11",
     [](const Answer& Reply) {
         return ListRows(Reply)
                    == QList<QStringList>{{"-33", "Document Type"}, {"107", "Program"}}
                && Reply.Header("BypassSODFGrouping") == "1";
     }},
    {"LayoutDynasubfoldersOfALayoutWithoutLevels", 269, {}, "12",
     [](const Answer& Reply) { return IsEmptyListReply(Reply.Text()) && Reply.Header("BypassSODFGrouping") == "0"; }},
    // The transfer to the DMS ends by showing the records it filed under.
    {"TransferredRecords", 4, {"GetRec: 1000,1001,999"}, "",
     [](const Answer& Reply) {
         const QStringList rows = ResultRows(Reply);
         return rows.size() == 2 && ReadCommaText(rows.value(0)).value(0) == u"1000"
                && ReadCommaText(rows.value(1)).value(0) == u"1001";
     }},
    // The Glimhook lookup "Invoice Number" opens its one match, or says that none qualifies. The
    // guide's road sends the sample edit field's whole text.
    {"GlimhookInvoiceNumberOfTheGuidesField", 83, {}, GlimhookQuery(QStringLiteral("71"), QStringLiteral("Invoice 12345")),
     [](const Answer& Reply) {
         const QStringList rows = ResultRows(Reply);
         return rows.size() == 1 && ReadCommaText(rows.value(0)).value(0) == u"12345";
     }},
    {"GlimhookInvoiceNumberAlone", 83, {}, GlimhookQuery(QStringLiteral("71"), QStringLiteral("12345")),
     [](const Answer& Reply) {
         const QStringList rows = ResultRows(Reply);
         return rows.size() == 1 && ReadCommaText(rows.value(0)).value(0) == u"12345";
     }},
    {"GlimhookInvoiceNumberOfAnotherInvoice", 83, {}, GlimhookQuery(QStringLiteral("71"), QStringLiteral("Invoice 12346")),
     [](const Answer& Reply) { return ResultRows(Reply).isEmpty(); }},
    {"GlimhookInvoiceNumberOfNoRecord", 83, {}, GlimhookQuery(QStringLiteral("71"), QStringLiteral("777")),
     [](const Answer& Reply) { return ResultRows(Reply).isEmpty(); }},
    {"SearchByAFieldOfTheSampleRecords", 83, {}, GlimhookQuery(QStringLiteral("107"), QStringLiteral("Nursing")),
     [](const Answer& Reply) { return ResultRows(Reply).size() > 1; }},
};

class SampleServerClientAsksTest : public SampleServerProgram, public ::testing::WithParamInterface<ClientAsk> {};

TEST_P(SampleServerClientAsksTest, AnswersWhatTheClientReads)
{
    const ClientAsk& ask = GetParam();
    const Answer answer = Post(port, ask.Method, ask.Headers, ask.Body);
    EXPECT_EQ(answer.Status, ask.Status);
    EXPECT_TRUE(ask.Understood(answer)) << answer.Head.constData() << answer.Body.constData();
}

INSTANTIATE_TEST_SUITE_P(ClientAsks, SampleServerClientAsksTest, ::testing::ValuesIn(kClientAsks),
                         [](const ::testing::TestParamInfo<ClientAsk>& Info) { return std::string(Info.param.Name); });

// The students' IDs of a records window reply: its lines between the columns and the display
// fields and time.
QStringList StudentIDs(const Answer& Reply)
{
    const QStringList lines = ReadCommaText(Reply.Text());
    QStringList ids;
    for (const QString& line : lines.mid(1, lines.size() - 4))
        ids.append(ReadCommaText(line).value(0).section(u',', 0, 0));
    return ids;
}

// A records query as "Source Documents of ..." of the student records window sends it: the
// students' IDs in slot 14.
QByteArray SourceDocumentsQuery(const QString& Students)
{
    QStringList params(21);
    params[9] = QStringLiteral("0");
    params[10] = QStringLiteral("2");
    params[14] = Students;
    return WriteCommaText(params).toLatin1();
}

// Every student "View All" lists has documents filed under them, but those the unlinked view lists.
TEST_F(SampleServerProgram, TheSourceDocumentsOfEveryLinkedStudentAreRecordsFiledUnderThem)
{
    const QStringList students = StudentIDs(Post(port, 114, {}, ""));
    const QStringList unlinked = StudentIDs(Post(port, 114, {"Unlinked: 1"}, ""));
    ASSERT_GE(students.size(), 8) << students.join(u' ').toStdString();
    ASSERT_EQ(unlinked, (QStringList{"1004", "1005"}));
    qsizetype found = 0;
    for (const QString& student : students) {
        const QStringList rows = ResultRows(Post(port, 83, {}, SourceDocumentsQuery(student)));
        EXPECT_EQ(rows.isEmpty(), unlinked.contains(student)) << student.toStdString();
        for (const QString& row : rows) {
            const QByteArray record = ReadCommaText(row).value(0).toLatin1();
            EXPECT_EQ(Post(port, 115, {}, record).Text(), student) << record.constData();
        }
        found += rows.size();
    }
    EXPECT_EQ(ResultRows(Post(port, 83, {}, SourceDocumentsQuery(WriteCommaText(students)))).size(), found);
}

// An entry form's title, student and user fields, "caption=value" each (the student's value is
// its ID and name).
QStringList FormFields(const Answer& Reply)
{
    QStringList fields;
    for (const QString& line : ReadCommaText(Reply.Text()).mid(5)) {
        const QStringList items = ReadCommaText(line);
        const int field = items.value(0).section(u',', 0, 0).toInt();
        if (field == -17)
            fields.append(items.value(1) + u'=' + items.value(3) + u' ' + items.value(4));
        else if (field > 0 || field == -2)
            fields.append(items.value(1) + u'=' + items.value(3));
    }
    return fields;
}

struct EntryFormAsk {
    const char* Name;
    int Method;
    QByteArray Param;
    QStringList Fields;
};

void PrintTo(const EntryFormAsk& Ask, std::ostream* Out)
{
    *Out << Ask.Name;
}

// Modify Record of a sample record (after a Transfer to DMS too) and the check-in of a sample type
// show the fields of its type, with the record's values and student.
const EntryFormAsk kEntryFormAsks[] = {
    {"ATranscriptsRecord", 70, "1020",
     {"Title=Transcript S-20120", "Student=1003 Emmy Noether", "Student ID=S-20120", "Term=Summer 2025", "Credits=7",
      "Advisor=Dr. Okafor", "Program=Nursing"}},
    {"AnEnrollmentFormsRecord", 70, "1003",
     {"Title=Enrollment Form S-20103", "Student=1006 Grace Hopper", "Student ID=S-20103", "Term=Fall 2024", "Paid=0",
      "Program=Accounting", "Received=9/4/2024"}},
    {"ANewInvoice", 52, "2",
     {"Title=", "Student= ", "Student ID=", "Due Date=", "Paid=0", "Program=", "Amount=", "Received="}},
    {"ANewInvoiceWithoutAForm", 90, "2",
     {"Title=", "Student= ", "Student ID=", "Due Date=", "Paid=0", "Program=", "Amount=", "Received="}},
};

class SampleServerEntryFormsTest : public SampleServerProgram, public ::testing::WithParamInterface<EntryFormAsk> {};

TEST_P(SampleServerEntryFormsTest, FollowTheRecordsType)
{
    const EntryFormAsk& ask = GetParam();
    const Answer answer = Post(port, ask.Method, {}, ask.Param);
    ASSERT_EQ(answer.Status, 200);
    EXPECT_EQ(FormFields(answer), ask.Fields) << answer.Body.constData();
}

INSTANTIATE_TEST_SUITE_P(EntryForms, SampleServerEntryFormsTest, ::testing::ValuesIn(kEntryFormAsks),
                         [](const ::testing::TestParamInfo<EntryFormAsk>& Info) { return std::string(Info.param.Name); });

TEST_F(SampleServerProgram, ALookupItemMadeIsInItsSetFromThenOn)
{
    const Answer made = Post(port, 94, {}, "102,\"Winter 2026\",,0");
    ASSERT_EQ(made.Status, 200);
    const QString id = ReadCommaText(made.Text()).value(0);
    const Answer set = Post(port, 92, {}, "102");
    EXPECT_TRUE(ReadCommaText(set.Text()).contains(WriteCommaText({id, "Winter 2026", ""}))) << set.Body.constData();
    EXPECT_EQ(Post(port, 94, {}, "102,\"winter 2026\",,0").Status, 499);
}

// The levels stored for a layout are those the window shows next and the next login's layout list
// drills down by.
TEST_F(SampleServerProgram, StoredDynasubfolderLevelsAreTheLayoutsFromThenOn)
{
    const Answer stored = Post(port, 270, {"BypassSODFGrouping: 0"}, "12,\"-9,108\"");
    ASSERT_EQ(stored.Status, 200);
    EXPECT_EQ(stored.Text(), "-9,108");
    const Answer levels = Post(port, 269, {}, "12");
    EXPECT_EQ(ListRows(levels), (QList<QStringList>{{"-9", "Document Created"}, {"108", "Amount"}}));
    EXPECT_EQ(levels.Header("BypassSODFGrouping"), "0");

    const Answer login = Post(port, 2, {}, "");
    QStringList finance;
    for (const QString& entry : ReadCommaText(ReadCommaText(login.Text()).value(33))) {
        if (ReadCommaText(entry).value(0) == u"12")
            finance = ReadCommaText(entry);
    }
    EXPECT_EQ(finance.value(6), "-9,108") << login.Body.constData();
    EXPECT_EQ(Post(port, 269, {}, "2").Status, 499);
}

// After a kill the service asks how large a record's documents are to learn whether the server
// took the file: the answer is the size of what it took.
TEST_F(SampleServerProgram, ARecordsDocumentsAreTheSizeOfWhatItTook)
{
    const Answer record = Post(port, 53, {}, "3,0,,,x,,0,0,0,,-1");
    const QString id = ReadCommaText(record.Text()).value(1);
    ASSERT_TRUE(IsNumberAtLeast(id.toLatin1(), 5001)) << record.Body.constData();
    EXPECT_EQ(Post(port, 91, {}, id.toLatin1()).Body, "0");

    ASSERT_EQ(Post(port, 1, {"ID: " + id, "Filename: a.pdf"}, QByteArray(1234, 'x')).Status, 200);
    EXPECT_EQ(Post(port, 91, {}, id.toLatin1()).Body, "1234");
    ASSERT_EQ(Post(port, 78, {"ID: " + id, "Filename: a.pdf"}, QByteArray(10, 'y')).Status, 200);
    EXPECT_EQ(Post(port, 91, {}, id.toLatin1()).Body, "10");

    // A sample record keeps its own document's size beside it.
    const qint64 sample = Post(port, 91, {}, "1000").Body.toLongLong();
    EXPECT_GT(sample, 0);
    EXPECT_EQ(Post(port, 91, {}, "1000," + id.toLatin1()).Body.toLongLong(), sample + 10);
}

// A large data set on request: the records past the sample's three hundred lie at the root, where
// a search of the root shows them beside the sample's cabinets and loose records.
class LargeSampleServerProgram : public SampleServerProgram {
protected:
    void SetUp() override { Start({QStringLiteral("--records"), QStringLiteral("2000")}); }
};

TEST_F(LargeSampleServerProgram, ARootSearchFindsEveryRecordPastTheSample)
{
    const Answer root = Post(port, 71, {}, "");
    ASSERT_EQ(root.Status, 200);
    const QStringList items = ReadCommaText(QString::fromLatin1(root.Body));
    // The container, the field columns, the rows and the search time.
    const QStringList rows = items.mid(2, items.size() - 3);
    constexpr int kCabinets = 4;
    constexpr int kSampleLooseRecords = 12;
    EXPECT_EQ(rows.size(), kCabinets + kSampleLooseRecords + 2000 - 300);
    EXPECT_EQ(ReadCommaText(rows.last()).value(0), u"1001699");
}

TEST(SampleServerProgramOptions, ARecordCountOutsideItsRangeIsRefused)
{
    for (const char* count : {"299", "1000001", "many"}) {
        QProcess program;
        program.start(QStringLiteral(STAVLIN_TOOLS_DIR "/fake_server"),
                      {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--records"), QLatin1String(count)});
        ASSERT_TRUE(program.waitForFinished(kSecondProcessWait)) << count;
        EXPECT_EQ(program.exitCode(), 2) << count;
        EXPECT_TRUE(program.readAllStandardError().contains("--records takes a number from 300 to 1000000")) << count;
    }
}

}  // namespace
