/*
 * Runs an icon window and the component behind it against a local fake server, then checks what
 * was sent and what the grid, the cache folder and the dialogs show. A typical test sets the
 * replies and the cached files, lists the icons and acts through keys, clicks or calls. Completed
 * requests raise a counter, and the helpers follow progress by comparing it with the number of
 * requests the server has seen. Replies, dialog answers and cached files must therefore be in
 * place before the action that uses them.
 */
#include "SVIcons.h"
#include "SVIconsUI.h"

#include "CommaText.h"
#include "FakeServer.h"
#include "IcoBytes.h"
#include "RequestsSettled.h"
#include "SVFormats.h"
#include "SVTKWRegistry.h"
#include "SVTP.h"
#include "SVTPThread.h"
#include "StavlinTest.h"
#include "TreeGridView.h"

#include <QAction>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <mutex>
#include <optional>

namespace {

constexpr int kWait = 20'000;  // ms; a guard against a hang, never a measure

const QDateTime kServerTime(QDate(2026, 3, 14), QTime(10, 30, 0));

// Text for the fourth column of a list row, against which the age of the cached file is judged.
// Tests that leave this column empty write no cached file for the icon they expect to be
// downloaded.
QString ServerTimeText()
{
    return DateTimeToStr(EncodeDateTime(kServerTime));
}

// How an icon's cache file stands against the server's time.
enum class Cached { Newer, Older, Missing };

// The callbacks only count or collect, so a test learns from these members whether its requests
// completed, failed or were cancelled. Both ports of the caller lead to the one server, which
// keeps all requests in a single list.
class SVIconsTest : public StavlinTest {
protected:
    void SetUp() override
    {
        StavlinTest::SetUp();
        owner = std::make_unique<QWidget>();
        caller.Server.Server = QStringLiteral("127.0.0.1");
        caller.Server.Port = server.port();
        caller.Server.DocPort = server.port();
        icons = std::make_unique<TSVIcons>(owner.get());
        icons->UI.Settings.Persistent = false;
        icons->Session = {QStringLiteral("icons.example"), QStringLiteral("Main"), true};
        icons->OnComplete = [this](const QString&, const QStringList&) { ++completions; };
        icons->OnFailure = [this](const QString& text, int) { failures.append(text); };
        icons->OnCancelled = [this] { ++cancellations; };
    }

    // The component was built on owner, so it goes first, and the base tear-down waits until no
    // request thread is left. The wait uses EXPECT because a failed ASSERT would return before the
    // base tear-down.
    void TearDown() override
    {
        icons.reset();
        owner.reset();
        EXPECT_TRUE(QTest::qWaitFor([] { return TSVTPThread::LiveCount() == 0; }, kWait));
        StavlinTest::TearDown();
    }

    // The result is dereferenced, so pass only IDs that have a cache file. The session is read at
    // each call: after a change of host or database the path is the new one.
    QString CacheFile(const QString& id) const { return *IconCacheFile(icons->Session, id); }

    // A stale file holds no picture, so a test can tell when its download replaced it.
    void WriteCached(const QString& id, Cached state) const
    {
        QFile::remove(CacheFile(id));
        if (state == Cached::Missing)
            return;
        QDir().mkpath(IconCacheFolder(icons->Session));
        QFile file(CacheFile(id));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(state == Cached::Newer ? IcoBytes(qRgb(0, 0, 255)) : QByteArray("stale"));
        // The bytes must reach the disk before the time is set, since a buffered write on closing
        // would move the time to now. Against the server's 10:30, Newer becomes 11:30 and Older
        // 9:30.
        ASSERT_TRUE(file.flush());
        const QDateTime written = kServerTime.addSecs(state == Cached::Newer ? 3600 : -3600);
        ASSERT_TRUE(file.setFileTime(written, QFileDevice::FileModificationTime));
    }

    // Lists the icons and waits until the list and the pictures it is to download have arrived.
    void ListIcons(const QList<QStringList>& rows, qsizetype downloads)
    {
        // Starts from the requests already made: after one list and one download, an empty list
        // gives 2 + 1 + 0 = 3. Completions are measured against the same total, so this helper
        // fits only where every earlier request of the test has completed.
        const qsizetype total = server.requests().size() + 1 + downloads;
        server.replyOnce(TKWMethod::MethodEnumIcons, FakeReply::ok(WriteListReply(rows)));
        EXPECT_EQ(icons->EnumIcons(&caller, false, false, false), 0);
        ASSERT_TRUE(server.waitForRequests(total));
        ASSERT_TRUE(QTest::qWaitFor([&] { return completions >= total; }, kWait));
        // Settling before the final count brings a surplus download to light, which would come
        // after the awaited ones.
        ASSERT_TRUE(RequestsSettled());
        EXPECT_EQ(server.requests().size(), total);
    }

    // In the order the server received them, counted from the start of the test and not from the
    // latest list.
    QList<int> DownloadedIDs() const
    {
        QList<int> ids;
        for (const FakeRequest& request : server.requestsFor(TKWMethod::MethodGetIcon))
            ids.append(request.postParams().value(0).toInt());
        return ids;
    }

    TreeGridModel* Grid() const { return icons->Items(); }
    TreeGridView* FTV() const { return icons->Form()->FTV; }

    QList<qint64> Tags() const
    {
        QList<qint64> tags;
        for (int r = 0; r < Grid()->rowCount(); ++r)
            tags.append(Grid()->tag(Grid()->index(r, 0)));
        return tags;
    }

    // An index into the component's pictures. The first two belong to the menu, so 2 or more means
    // that the row has an icon of its own. The tag must be in the grid.
    int ImageOf(qint64 tag) const { return Grid()->row(Grid()->find(tag)).imageIndex; }

    QAction* Item(const char* name) const { return icons->Form()->findChild<QAction*>(QString::fromLatin1(name)); }

    // Leaves one request and one completion behind, as every icon gets a newer cached file and
    // needs no download. Tests count on from there and wait for request 2 after their first
    // command. Clicks and screen grabs need the window to be exposed.
    void ShowWithRows(const QList<qint64>& ids)
    {
        QList<QStringList> rows;
        for (const qint64 id : ids) {
            rows.append({QString::number(id), QStringLiteral("1"), QStringLiteral("0"), ServerTimeText()});
            WriteCached(QString::number(id), Cached::Newer);
        }
        ListIcons(rows, 0);
        icons->Show(false);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(icons->Form()));
    }

    FakeServer server;
    TSVTP caller;
    std::unique_ptr<QWidget> owner;
    std::unique_ptr<TSVIcons> icons;
    qsizetype completions = 0;
    qsizetype cancellations = 0;
    QStringList failures;
};

// --- The picture cache ----------------------------------------------------------------------------

struct CacheCase {
    const char* name;
    QList<Cached> rows;  // icon IDs 1, 2, 3 ... in grid order
    // In request order. Older and missing files are fetched and newer ones are not, so the five
    // rows of the mixed case give 2, 3, 5.
    QList<int> downloads;
};

TEST_F(SVIconsTest, DownloadsOnlyStalePicturesOneAfterTheOtherInGridOrder)
{
    const CacheCase cases[] = {
        {"all current", {Cached::Newer, Cached::Newer, Cached::Newer}, {}},
        {"mixed", {Cached::Newer, Cached::Older, Cached::Missing, Cached::Newer, Cached::Older}, {2, 3, 5}},
    };
    for (const CacheCase& c : cases) {
        SCOPED_TRACE(c.name);
        server.reply(TKWMethod::MethodGetIcon, FakeReply::ok(IcoBytes(qRgb(255, 0, 0))));
        // Each download may be asked for only once the one before has been saved and shown.
        std::mutex mutex;
        QStringList outOfTurn;
        QString previous;
        server.onRequest([&](const FakeRequest& request) {
            if (request.method != int(TKWMethod::MethodGetIcon))
                return;
            const std::lock_guard lock(mutex);
            // When icon 3 is requested, the file of icon 2 must already have the size of the full
            // picture; a stale file has five bytes and a missing one counts as 0. The first
            // download has no predecessor to check.
            if (!previous.isEmpty() && QFile(CacheFile(previous)).size() != IcoBytes(qRgb(255, 0, 0)).size())
                outOfTurn.append(request.postParams().value(0));
            previous = request.postParams().value(0);
        });

        // The server's list runs on through both cases, so only what follows this mark belongs to
        // the present one.
        const qsizetype downloadsBefore = DownloadedIDs().size();
        QList<QStringList> rows;
        for (int id = 1; id <= c.rows.size(); ++id) {
            rows.append({QString::number(id), QStringLiteral("1"), QStringLiteral("0"), ServerTimeText()});
            WriteCached(QString::number(id), c.rows[id - 1]);
        }
        ListIcons(rows, c.downloads.size());

        EXPECT_EQ(DownloadedIDs().mid(downloadsBefore), c.downloads);
        EXPECT_TRUE(outOfTurn.isEmpty()) << outOfTurn.join(u',').toStdString();
        for (const qint64 tag : Tags())
            EXPECT_GE(ImageOf(tag), 2) << "icon " << tag;
        // Two menu pictures plus one for each row: 5 in the first case, 7 in the second. Pictures
        // kept from the previous list would make the number too high.
        EXPECT_EQ(icons->Icons().size(), 2 + c.rows.size());
        EXPECT_FALSE(icons->Busy());
        // The handler refers to locals of this round, so it has to be removed before they go out
        // of scope.
        server.onRequest({});
    }
}

// A second icon is queued behind the failing one, which shows that loading stops there and does
// not go on to icon 2. ListIcons is no help here, because it waits for every download to complete.
TEST_F(SVIconsTest, AFailedDownloadIsReportedAndEndsThePictureLoading)
{
    server.reply(TKWMethod::MethodGetIcon, FakeReply::status("HTTP/1.1 404 Not Found"));
    server.replyOnce(TKWMethod::MethodEnumIcons,
                     FakeReply::ok(WriteListReply({{QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("0"), QString()},
                                                   {QStringLiteral("2"), QStringLiteral("1"), QStringLiteral("0"), QString()}})));
    icons->EnumIcons(&caller, false, false, false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !failures.isEmpty(); }, kWait));
    ASSERT_TRUE(RequestsSettled());

    EXPECT_EQ(DownloadedIDs(), QList<int>{1});
    ASSERT_EQ(dialogs.messageTexts().size(), 1);
    EXPECT_EQ(dialogs.messageTexts().first(), QStringLiteral("404 (1):  ") + failures.first());
    EXPECT_EQ(icons->Form()->CloseBtn->text(), u"&OK");
    EXPECT_FALSE(icons->Busy());
}

TEST_F(SVIconsTest, ListRequestCarriesTheEnabledOnlyHeader)
{
    // The reply waits until the running request was looked at: the exchange needs nothing of the
    // main thread before its end, which could otherwise come before the look.
    std::promise<void> lookedAt;
    // A shared future can be copied along with the handler. Should the test return early, the
    // promise is destroyed and that also ends the wait.
    server.respond(TKWMethod::MethodEnumIcons, [looked = lookedAt.get_future().share()](const FakeRequest&) {
        looked.wait_for(std::chrono::milliseconds(kWait));
        return FakeReply::ok(QString(kEmptyListReply));
    });
    icons->EnumIcons(&caller, true, false, false);
    ASSERT_TRUE(server.waitForRequests(1));
    EXPECT_EQ(server.requests().first().method, int(TKWMethod::MethodEnumIcons));
    EXPECT_EQ(server.requests().first().header(u"EnabledOnly"), u"1");
    // Has to be read before the promise is fulfilled; after that the reply may end the request at
    // any moment.
    EXPECT_TRUE(icons->Busy());
    lookedAt.set_value();
    ASSERT_TRUE(QTest::qWaitFor([&] { return completions == 1; }, kWait));
    EXPECT_FALSE(icons->Busy());
}

TEST_F(SVIconsTest, EmptyListReplyEmptiesTheGridAndDownloadsNothing)
{
    server.reply(TKWMethod::MethodGetIcon, FakeReply::ok(IcoBytes(qRgb(0, 255, 0))));
    ListIcons({{QStringLiteral("4"), QStringLiteral("1"), QStringLiteral("1"), QString()}}, 1);
    ASSERT_EQ(Tags(), QList<qint64>{4});

    ListIcons({}, 0);  // written as the single 0x01 character
    EXPECT_EQ(server.requests().last().method, int(TKWMethod::MethodEnumIcons));
    EXPECT_EQ(Grid()->rowCount(), 0);
    EXPECT_EQ(icons->Icons().size(), 2);  // the two menu pictures
    EXPECT_EQ(DownloadedIDs(), QList<int>{4});
}

TEST_F(SVIconsTest, RowsShowTheFlagsAsTheServerSentThem)
{
    WriteCached(QStringLiteral("8"), Cached::Newer);
    WriteCached(QStringLiteral("9"), Cached::Newer);
    // Icon 8 is sent 1 and 1 and shows -1 and Yes. Icon 9 is sent 0 and x and shows 0 and No, so
    // an unknown custom flag does not count as set.
    ListIcons({{QStringLiteral("8"), QStringLiteral("1"), QStringLiteral("1"), ServerTimeText()},
               {QStringLiteral("9"), QStringLiteral("0"), QStringLiteral("x"), ServerTimeText()}},
              0);
    using F = TSVIconsUIFrm;
    EXPECT_EQ(Grid()->row(Grid()->find(8)).cells,
              QStringList({"0", "-1", "", "Yes", ServerTimeText()}));
    EXPECT_EQ(Grid()->cell(Grid()->find(9), F::ColEnabled), u"0");
    EXPECT_EQ(Grid()->cell(Grid()->find(9), F::ColCustom), u"No");
}

TEST_F(SVIconsTest, ThePictureShowsInTheMiddleOfTheIconCell)
{
    ShowWithRows({1});
    const QRect cell = FTV()->visualRect(Grid()->index(0, TSVIconsUIFrm::ColIcon));
    const QImage shown = FTV()->viewport()->grab().toImage();
    // The style may tint a selected row a little; the cached picture is pure blue.
    const auto bluish = [&](QPoint at) {
        const QColor colour = shown.pixelColor(at);
        return colour.blue() > 200 && colour.red() < 60 && colour.green() < 60;
    };
    EXPECT_TRUE(bluish(cell.center()));
    // A picture stretched over the whole cell would pass the check at the centre, but not this one
    // close to the left edge.
    EXPECT_FALSE(bluish(QPoint(cell.left() + 2, cell.center().y())));
}

// --- Names from outside stay inside the cache -----------------------------------------------------

TEST_F(SVIconsTest, PathComponentsAreSingleAndPlain)
{
    // The names . and .. lose their dots and an empty name becomes one underscore. Elsewhere dots
    // stay, while slashes, backslashes and line breaks are replaced, so ../../etc turns into the
    // single folder name .._.._etc.
    const std::pair<const char*, const char*> cases[] = {
        {"icons.example", "icons.example"}, {"..", "__"}, {".", "_"}, {"", "_"},
        {"../../etc", ".._.._etc"}, {"a\\..\\b", "a_.._b"}, {"line\nbreak", "line_break"},
    };
    for (const auto& [name, component] : cases)
        EXPECT_EQ(IconCachePathComponent(QString::fromUtf8(name)), QString::fromUtf8(component)) << name;

    for (const char* id : {"12", "0", "007"})
        EXPECT_TRUE(IsIconID(QString::fromLatin1(id))) << id;
    // Signs, points, slashes and blanks are refused. The last entry has digits only, but is too
    // large for 32 bits.
    for (const char* id : {"", "-1", "1.5", "../3", "3/", " 3", "99999999999"})
        EXPECT_FALSE(IsIconID(QString::fromLatin1(id))) << id;
}

TEST_F(SVIconsTest, OddIDsAreSkippedAndOddHostAndDatabaseStayInsideTheCache)
{
    // Changed before listing, because the cache path is worked out from the session. Of the three
    // rows only 7 is a proper ID, so one download is expected and the other two rows never reach
    // the grid.
    icons->Session.Host = QStringLiteral("../../outside");
    icons->Session.DB = QStringLiteral("..");
    server.reply(TKWMethod::MethodGetIcon, FakeReply::ok(IcoBytes(qRgb(0, 255, 0))));
    ListIcons({{QStringLiteral("../7"), QStringLiteral("1"), QStringLiteral("0"), QString()},
               {QStringLiteral("7"), QStringLiteral("1"), QStringLiteral("0"), QString()},
               {QStringLiteral("7a"), QStringLiteral("1"), QStringLiteral("0"), QString()}},
              1);

    EXPECT_EQ(Tags(), QList<qint64>{7});
    EXPECT_EQ(DownloadedIDs(), QList<int>{7});
    const QDir cache(QStandardPaths::writableLocation(QStandardPaths::CacheLocation));
    const QString saved = cache.filePath(QStringLiteral("Icons/.._.._outside/__/7.ico"));
    EXPECT_TRUE(QFile::exists(saved));
    EXPECT_EQ(CacheFile(QStringLiteral("7")), saved);
    EXPECT_GE(ImageOf(7), 2);
}

// --- Commands -------------------------------------------------------------------------------------

TEST_F(SVIconsTest, DeletingTwoCheckedIconsAsksOnceAndSendsBothIDsInOneRequest)
{
    // Icon 2 has the focus while 1 and 3 are checked, which shows that checked rows take
    // precedence over the focused one.
    ShowWithRows({1, 2, 3});
    Grid()->setChecked(Grid()->find(1), true);
    Grid()->setChecked(Grid()->find(3), true);
    FTV()->setCurrentIndex(Grid()->find(2));
    icons->Form()->RefreshMenu();
    EXPECT_EQ(Item("DeleteMI")->text(), u"&Delete 2 Selected Icons (Del)");

    server.reply(TKWMethod::MethodDeleteIcon, FakeReply::ok("1,3"));
    dialogs.answer(platform::Answer::Yes);
    QTest::keyClick(FTV(), Qt::Key_Delete);
    // The list was request 1 and the deletion is request 2. As both icons go in one request, the
    // completion count also ends at 2.
    ASSERT_TRUE(server.waitForRequests(2));
    ASSERT_TRUE(QTest::qWaitFor([&] { return completions == 2; }, kWait));

    EXPECT_EQ(dialogs.messageTexts(), QStringList{"Delete Selected Icons (2 Selected Items)?"});
    const QList<FakeRequest> deletes = server.requestsFor(TKWMethod::MethodDeleteIcon);
    ASSERT_EQ(deletes.size(), 1);
    EXPECT_EQ(deletes.first().postParams(), QStringList({"1", "3"}));
    EXPECT_EQ(Tags(), QList<qint64>{2});
    EXPECT_EQ(Grid()->checkCounts().rows, 0);
}

TEST_F(SVIconsTest, DeletingTheFocusedIconNamesIt)
{
    // With nothing checked the key acts on the focused row. That No sends nothing can be told only
    // once the requests have settled.
    ShowWithRows({5, 6});
    FTV()->setCurrentIndex(Grid()->find(6));
    dialogs.answer(platform::Answer::No);
    QTest::keyClick(FTV(), Qt::Key_Delete);
    EXPECT_EQ(dialogs.messageTexts(), QStringList{"Delete Icon '6'?"});
    ASSERT_TRUE(RequestsSettled());
    EXPECT_TRUE(server.requestsFor(TKWMethod::MethodDeleteIcon).isEmpty());
}

TEST_F(SVIconsTest, WithoutTheConfigurationRightNothingCanBeChanged)
{
    icons->Session.Configuration = false;
    ShowWithRows({1, 2});
    Grid()->setChecked(Grid()->find(1), true);
    FTV()->setCurrentIndex(Grid()->find(2));
    icons->Form()->RefreshMenu();
    for (const char* item : {"CreateMI", "ModifyMI", "DeleteMI"})
        EXPECT_FALSE(Item(item)->isVisible()) << item;
    EXPECT_TRUE(Item("SelectAllMI")->isVisible());

    // Would confirm a question if one came up, so a command that got through would go on to send
    // its request and show in the count below.
    dialogs.answer(platform::Answer::Yes);
    QTest::keyClick(FTV(), Qt::Key_N, Qt::ControlModifier);
    QTest::keyClick(FTV(), Qt::Key_Return);
    QTest::keyClick(FTV(), Qt::Key_Delete);
    const QPoint enabledCell = FTV()->visualRect(Grid()->index(1, TSVIconsUIFrm::ColEnabled)).center();
    QTest::mouseClick(FTV()->viewport(), Qt::LeftButton, {}, enabledCell);
    const QPoint customCell = FTV()->visualRect(Grid()->index(1, TSVIconsUIFrm::ColCustom)).center();
    QTest::mouseClick(FTV()->viewport(), Qt::LeftButton, {}, customCell);
    QTest::mouseDClick(FTV()->viewport(), Qt::LeftButton, {}, customCell);
    ASSERT_TRUE(RequestsSettled());

    EXPECT_TRUE(dialogs.calls().isEmpty());
    EXPECT_EQ(server.requests().size(), 1);  // the list alone
    EXPECT_EQ(Grid()->cell(Grid()->find(2), TSVIconsUIFrm::ColEnabled), u"-1");

    // The same window with the right offers every command.
    icons->Session.Configuration = true;
    icons->Show(false);
    icons->Form()->RefreshMenu();
    for (const char* item : {"CreateMI", "ModifyMI", "DeleteMI"})
        EXPECT_TRUE(Item(item)->isVisible()) << item;
    // The single click must open nothing; only then do both clicks together lead to one dialog.
    QTest::mouseClick(FTV()->viewport(), Qt::LeftButton, {}, customCell);
    QTest::mouseDClick(FTV()->viewport(), Qt::LeftButton, {}, customCell);
    ASSERT_EQ(dialogs.calls().size(), 1);  // the double click now asks for the new picture
    EXPECT_EQ(dialogs.calls().first().fileDialog.title, u"Please select an Icon...");
}

struct UploadCase {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    TKWMethod method;
    std::optional<QString> idHeader;  // what the request names
};

TEST_F(SVIconsTest, AnUploadedIconReplacesTheCachedPictureAndShowsOnItsRow)
{
    // The order counts: modify acts on the focused icon 3, and create then moves the focus to the
    // new icon 12. The other way round, modify would act on 12.
    const UploadCase cases[] = {
        {"modify", Qt::Key_Return, Qt::NoModifier, TKWMethod::MethodModifyIcon, QStringLiteral("3")},
        {"create", Qt::Key_N, Qt::ControlModifier, TKWMethod::MethodCreateIcon, std::nullopt},
    };
    ShowWithRows({3});
    FTV()->setCurrentIndex(Grid()->find(3));
    // Yellow, unlike the blue file ShowWithRows put in the cache, so the file's content tells
    // whether it was replaced.
    const QByteArray picture = IcoBytes(qRgb(255, 255, 0));
    const QString chosen = writeFile(QStringLiteral("new.ico"), picture);
    for (const UploadCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new icon has no ID to send, so the reply supplies it: modify keeps 3, and create falls
        // back to 12.
        const QString id = c.idHeader.value_or(QStringLiteral("12"));
        server.reply(c.method, FakeReply::ok().header(QStringLiteral("ID"), id));
        dialogs.choosePaths({chosen});
        // The counter already includes the list and perhaps the case before, so the wait is for a
        // rise and not for a fixed number.
        const qsizetype before = completions;
        QTest::keyClick(FTV(), c.key, c.modifiers);
        ASSERT_TRUE(QTest::qWaitFor([&] { return completions > before; }, kWait));

        const FakeRequest request = server.requests().last();
        EXPECT_EQ(request.method, int(c.method));
        EXPECT_EQ(request.header(u"ID"), c.idHeader);
        EXPECT_TRUE(request.body.contains(picture));
        EXPECT_EQ(readFile(CacheFile(id)), picture);
        EXPECT_EQ(Grid()->cell(Grid()->find(id.toLongLong()), TSVIconsUIFrm::ColCustom), u"Yes");
        EXPECT_GE(ImageOf(id.toLongLong()), 2);
        EXPECT_EQ(FTV()->currentIndex(), Grid()->find(id.toLongLong()));
    }
    EXPECT_EQ(Tags(), QList<qint64>({3, 12}));
}

TEST_F(SVIconsTest, ClickingTheEnabledCellSendsTheNewState)
{
    ShowWithRows({4});
    server.reply(TKWMethod::MethodEnableIcon, FakeReply::ok());
    const QPoint enabledCell = FTV()->visualRect(Grid()->index(0, TSVIconsUIFrm::ColEnabled)).center();
    QTest::mouseClick(FTV()->viewport(), Qt::LeftButton, {}, enabledCell);
    ASSERT_TRUE(server.waitForRequests(2));
    EXPECT_EQ(server.requests().last().method, int(TKWMethod::MethodEnableIcon));
    // Icon 4 was listed as enabled, so the click asks for the opposite: the ID first, then 0.
    EXPECT_EQ(server.requests().last().postParams(), QStringList({"4", "0"}));
    EXPECT_EQ(Grid()->cell(Grid()->find(4), TSVIconsUIFrm::ColEnabled), u"0");
}

// --- The window ---------------------------------------------------------------------------------

TEST_F(SVIconsTest, ClosingWhileARequestRunsCancelsIt)
{
    // A body announced and never sent: an empty one would end the request at once.
    server.reply(TKWMethod::MethodEnumIcons, FakeReply::ok(QString(kEmptyListReply)).stalledAfter(0));
    icons->EnumIcons(&caller, false, true, false);
    ASSERT_TRUE(server.waitForRequests(1));
    TSVIconsUIFrm* form = icons->Form();
    EXPECT_EQ(form->CloseBtn->text(), u"&Cancel");
    QTest::mouseClick(form->CloseBtn, Qt::LeftButton);

    // Checked without a wait in between: the click itself has to end the request and close the
    // window.
    EXPECT_EQ(cancellations, 1);
    EXPECT_FALSE(icons->Busy());
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(form->result(), mrCancel);
    ASSERT_TRUE(RequestsSettled());
    // A cancelled request reports through OnCancelled alone, so neither of the other two callbacks
    // may have run.
    EXPECT_EQ(completions + failures.size(), 0);
}

TEST_F(SVIconsTest, PlacementAndColumnsAreKeptBetweenShowings)
{
    const QString key = QStringLiteral("Software\\Tolvaine\\Tutorvale\\SVIconsUIFrm");
    // The fixture switches this off. It has to be on before the window closes, or nothing would be
    // stored under the key.
    icons->UI.Settings.Persistent = true;
    icons->UI.Settings.RegKeyPath = key;
    ShowWithRows({1});
    TSVIconsUIFrm* form = icons->Form();
    form->FTV->setColumnWidth(TSVIconsUIFrm::ColCustom, 91);
    form->accept();

    const platform::RegistryRoot user = platform::RegistryRoot::CurrentUser;
    EXPECT_EQ(TKWRegGetValueString(user, key, QStringLiteral("WS")), u"0");
    EXPECT_FALSE(TKWRegGetValueString(user, key, QStringLiteral("W")).isEmpty());
    // The value is named after the column's index: the custom column is number 3, and its width
    // was set to 91 above.
    EXPECT_EQ(TKWRegGetValueString(user, key + QStringLiteral("\\W"), QStringLiteral("3")), u"91");

    // Differs from the stored width, so the 91 found after the next showing must have been read
    // back.
    form->FTV->setColumnWidth(TSVIconsUIFrm::ColCustom, 40);
    icons->Show(false);
    EXPECT_EQ(form->FTV->columnWidth(TSVIconsUIFrm::ColCustom), 91);
    EXPECT_TRUE(form->FTV->isColumnHidden(TSVIconsUIFrm::ColModifiedDT));
}

}  // namespace
