/*
 * Checks that an alert written to its .svssa file reads back the same, and what a reader gets from
 * a damaged or absent file. MonthlyAlert supplies the filled alert, the fixture a folder to write
 * to, and kNow a fixed current time, so the fallback for an unreadable start can be compared
 * exactly.
 */
#include "SVTKWAlerts.h"

#include "StavlinTest.h"

#include <QDate>
#include <QTime>

#include <gtest/gtest.h>

namespace {

const TDateTime kNow = EncodeDate(QDate(2026, 3, 10)) + EncodeTime(QTime(9, 15, 0));

class AlertFileTest : public StavlinTest {
protected:
    void SetUp() override
    {
        StavlinTest::SetUp();
        SetFormatSettings({});
        // Ends in a slash because the tests append file names to it directly.
        folder = makeFolder(QStringLiteral("Saved Searches")) + u'/';
    }

    QString folder;
};

// The description holds a comma and quotes, so the round trip covers those characters too.
TKWAlert MonthlyAlert()
{
    TKWAlert alert;
    alert.Index = 4;
    alert.Description = QStringLiteral("Invoices, \"due\" soon");
    alert.Condition = 1;
    alert.Kind = AlertKindMonthly;
    alert.Start = EncodeDate(QDate(2026, 1, 5)) + EncodeTime(QTime(8, 30, 0));
    alert.RepeatUnit = AlertRepeatMinutes;
    alert.RepeatEvery = 15;
    alert.EveryNDays = 2;
    alert.EveryNWeeks = 3;
    alert.Weekdays[1] = true;
    alert.Months[0] = alert.Months[11] = true;
    alert.MonthlyMode = AlertMonthlyByWeekdays;
    alert.MonthDays[30] = true;
    alert.LastDayOfMonth = true;
    alert.WeekOrdinals[2] = true;
    alert.LastWeek = true;
    alert.OnWeekdays[5] = true;
    alert.LastRun = EncodeDate(QDate(2026, 3, 1)) + EncodeTime(QTime(10, 0, 0));
    alert.Seen = false;
    alert.ResultIDs = {QStringLiteral("17"), QStringLiteral("23")};
    alert.NewCount = 1;
    alert.ResultCount = 2;
    return alert;
}

TEST_F(AlertFileTest, AWrittenAlertReadsBackFieldForField)
{
    const TKWAlert written = MonthlyAlert();
    // An empty string means success; otherwise the returned text is the error.
    ASSERT_EQ(WriteAlertFile(written, folder, QStringLiteral("Invoices")), QString());
    ASSERT_TRUE(QFile::exists(folder + QStringLiteral("Invoices.svssa")));
    TKWAlert read;
    read.Index = 4;
    ASSERT_EQ(ReadAlertFile(read, folder, QStringLiteral("Invoices"), kNow), QString());
    EXPECT_EQ(AlertFileLines(read), AlertFileLines(written));
    EXPECT_EQ(read.ResultIDs, written.ResultIDs);
    EXPECT_FALSE(read.Seen);
}

TEST_F(AlertFileTest, UnreadableTimesReadAsNowAndNeverWhileABadNumberKeepsItsFieldAndIsNamed)
{
    QStringList lines = AlertFileLines(MonthlyAlert());
    lines[3] = QStringLiteral("not a date");
    lines[5] = QStringLiteral("x");
    lines[15] = QStringLiteral("yesterday-ish");
    writeFile(QStringLiteral("Saved Searches/Invoices.svssa"), lines.join(QStringLiteral("\r\n")).toLatin1());
    TKWAlert read;
    read.Index = 4;
    // Differs from the 2 that MonthlyAlert holds, so finding 9 afterwards shows the bad number
    // left the field alone, while 3 weeks and 2 results still come from the file.
    read.EveryNDays = 9;
    const QString error = ReadAlertFile(read, folder, QStringLiteral("Invoices"), kNow);
    EXPECT_TRUE(error.startsWith(QStringLiteral("Line 6 "))) << error.toStdString();
    EXPECT_EQ(read.Start, kNow);
    EXPECT_EQ(read.LastRun, NeverDateTime);
    EXPECT_EQ(read.EveryNDays, 9);
    EXPECT_EQ(read.EveryNWeeks, 3);
    EXPECT_EQ(read.ResultCount, 2);
}

TEST_F(AlertFileTest, AMissingFileLeavesTheAlertAlone)
{
    TKWAlert read;
    read.Index = 4;
    // Set beforehand so that a failed read which cleared or replaced it would show.
    read.Description = QStringLiteral("kept");
    EXPECT_FALSE(ReadAlertFile(read, folder, QStringLiteral("Gone"), kNow).isEmpty());
    EXPECT_EQ(read.Description, "kept");
}

}  // namespace
