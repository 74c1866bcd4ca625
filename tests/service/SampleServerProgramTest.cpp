// The sample server program as the import service meets it when a person tries it by hand: the
// program registers many samples, and a later one's answer to a method replaces an earlier one's,
// so each answer the service relies on is checked against the program itself.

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
