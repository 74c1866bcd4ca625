/*
 * Checks Registry, which keeps keys and text values in a SQLite file below the config folder. The
 * tests work on the object from Registry::user(); a second Registry, or the registry_writer
 * program, shows what another connection or process sees. Lookups and deletes come first, then
 * stores that are damaged or out of room, then concurrent writers and Registry::Batch, which joins
 * writes into one transaction. RegistryWriterProcess runs the other program and either lets it end
 * or kills it in the middle of its work.
 */
#include "Registry.h"
#include "FileSizeLimit.h"
#include "LogCatcher.h"
#include "StavlinTest.h"
#include "StavlinToolsDir.h"
#include "SecondProcess.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>

#include <stdexcept>
#include <thread>
#include <vector>

namespace {

using namespace Qt::StringLiterals;
using platform::Registry;
using platform::RegistryRoot;

constexpr RegistryRoot kUser = RegistryRoot::CurrentUser;

class RegistryTest : public StavlinTest {
protected:
    static QString configHome() { return qEnvironmentVariable("XDG_CONFIG_HOME"); }
    // The store goes by this variable at its next call, so changing it moves later reads and
    // writes to another file.
    static void pointConfigHomeAt(const QString& folder) { qputenv("XDG_CONFIG_HOME", QFile::encodeName(folder)); }

    Registry& registry = Registry::user();
};

// Collects what the store logs while it is alive.
QString everyCodeUnit()
{
    QString text;
    // The counter is an int because a char16_t would wrap from 0xFFFF to 0 and never end the loop.
    // The 65,536 units hold one valid surrogate pair, 0xDBFF before 0xDC00; the other 2,046
    // surrogates stand alone.
    for (int unit = 0; unit <= 0xFFFF; ++unit)
        text.append(QChar(char16_t(unit)));
    return text;
}

// Written under one spelling and read under another, which must name the same value.
struct RoundTripCase {
    const char* name;
    // Printed as its name, so the test list reads like the table.
    friend void PrintTo(const RoundTripCase& c, std::ostream* os) { *os << c.name; }
    QString writtenKey;
    QString writtenName;
    QString readKey;
    QString readName;
    QString data;
};

class RegistryRoundTrip : public RegistryTest, public ::testing::WithParamInterface<RoundTripCase> {};

TEST_P(RegistryRoundTrip, ReadsBackExactlyWhatWasWritten)
{
    const RoundTripCase& c = GetParam();
    ASSERT_TRUE(registry.setValue(kUser, c.writtenKey, c.writtenName, c.data));
    const std::optional<QString> read = registry.value(kUser, c.readKey, c.readName);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->size(), c.data.size());
    // Compared as a bool so that a failure does not print 65,536 characters.
    EXPECT_TRUE(*read == c.data);
    EXPECT_TRUE(registry.valueExists(kUser, c.readKey, c.readName));
}

// A leading, doubled or trailing backslash and the case of letters make no difference to the key
// that is found. The Greek name needs full case folding, since both the final sigma and the plain
// one must match a capital sigma. The zero-character text is built with an explicit length of 6,
// as fromUtf16 would otherwise stop at the first zero and yield nothing. An empty text still
// counts as a value, and a null and an empty name mean the same value of a key.
INSTANTIATE_TEST_SUITE_P(
    Registry, RegistryRoundTrip,
    ::testing::Values(
        RoundTripCase{"SameSpelling", u"Software\\Tolvaine\\Tutorvale\\MainFrm"_s, u"Left"_s,
                      u"Software\\Tolvaine\\Tutorvale\\MainFrm"_s, u"Left"_s, u"120"_s},
        RoundTripCase{"OtherCaseAndStraySeparators", u"Software\\Tolvaine\\Tutorvale\\MainFrm\\SearchTP"_s,
                      u"SplitterPos"_s, u"\\SOFTWARE\\\\tolvaine\\TUTORVALE\\mainfrm\\searchtp\\"_s,
                      u"SPLITTERPOS"_s, u"1"_s},
        RoundTripCase{"NonLatinNamesFoldedFully", u"Software\\Ключ\\σοφίας"_s, u"Ärger"_s,
                      u"software\\КЛЮЧ\\ΣΟΦΊΑΣ"_s, u"äRGER"_s, u"Грузовик 中文 😀"_s},
        RoundTripCase{"ZeroCharactersKeptWhole", u"Software\\Tolvaine\\Cipher"_s, u"Password"_s,
                      u"Software\\Tolvaine\\Cipher"_s, u"password"_s, QString::fromUtf16(u"\0a\0\0b\0", 6)},
        RoundTripCase{"EveryCodeUnitIncludingLoneSurrogates", u"Software\\Tolvaine"_s, u"All"_s,
                      u"Software\\Tolvaine"_s, u"All"_s, everyCodeUnit()},
        RoundTripCase{"EmptyText", u"Software\\Tolvaine"_s, u"Empty"_s, u"Software\\Tolvaine"_s,
                      u"Empty"_s, QString()},
        RoundTripCase{"DefaultValueOfAKey", u"Software\\Tolvaine"_s, QString(), u"Software\\Tolvaine"_s,
                      u""_s, u"default"_s}),
    [](const ::testing::TestParamInfo<RoundTripCase>& info) { return std::string(info.param.name); });

TEST_F(RegistryTest, RewritingInAnotherCaseKeepsOneValueAndTheFirstSpelling)
{
    ASSERT_TRUE(registry.setValue(kUser, u"Software\\Tolvaine\\MainFrm", u"Width", u"100"));
    ASSERT_TRUE(registry.setValue(kUser, u"SOFTWARE\\TOLVAINE\\MAINFRM", u"WIDTH", u"200"));

    EXPECT_EQ(registry.value(kUser, u"Software\\Tolvaine\\MainFrm", u"width"), u"200"_s);
    EXPECT_EQ(registry.valueNames(kUser, u"software\\tolvaine\\mainfrm"), QStringList{u"Width"_s});
    EXPECT_EQ(registry.subKeys(kUser, u"software\\tolvaine"), QStringList{u"MainFrm"_s});
}

TEST_F(RegistryTest, ListsDirectSubkeysByNameAndValuesInWritingOrder)
{
    const QString app = u"Software\\Tolvaine\\Tutorvale"_s;
    for (const QString& form : {u"SearchFrm"_s, u"aboutFrm"_s, u"MainFrm"_s})
        ASSERT_TRUE(registry.setValue(kUser, app + u'\\' + form + u"\\Columns"_s, u"CO"_s, u"0,1"_s));
    for (const QString& name : {u"Top"_s, u"left"_s, u"Maximized"_s})
        ASSERT_TRUE(registry.setValue(kUser, app, name, u"1"_s));

    // Sorted without regard to case: by plain code units "MainFrm" would come before "aboutFrm".
    // Values keep the order they were written in.
    EXPECT_EQ(registry.subKeys(kUser, app), (QStringList{u"aboutFrm"_s, u"MainFrm"_s, u"SearchFrm"_s}));
    EXPECT_EQ(registry.valueNames(kUser, app), (QStringList{u"Top"_s, u"left"_s, u"Maximized"_s}));
    EXPECT_EQ(registry.subKeys(kUser, u""), QStringList{u"Software"_s});
    // Both keys exist, so they give an empty list and not nullopt. MainFrm was never written to
    // itself; it exists as the parent of Columns.
    EXPECT_EQ(registry.subKeys(kUser, app + u"\\MainFrm\\Columns"_s), QStringList());
    EXPECT_EQ(registry.valueNames(kUser, app + u"\\MainFrm"_s), QStringList());
}

TEST_F(RegistryTest, DeletingAKeyRemovesItsSubtreeAndNothingElse)
{
    const QString app = u"Software\\Tolvaine\\App"_s;
    // The neighbours differ from "Forms\" in the next character. '!', '2' and 'Z' sort below the
    // backslash, 0x5C, and ']' is 0x5D, right above it, so a delete by bare prefix or by too wide
    // a range would take one of them along.
    for (const QString& key : {u"Forms"_s, u"Forms\\Main"_s, u"Forms\\Main\\Grid"_s, u"Forms2"_s,
                               u"Forms!"_s, u"Forms]"_s, u"FormsZ"_s})
        ASSERT_TRUE(registry.setValue(kUser, app + u'\\' + key, u"V"_s, key));

    EXPECT_TRUE(registry.deleteKey(kUser, u"software\\tolvaine\\app\\FORMS"));

    EXPECT_FALSE(registry.keyExists(kUser, app + u"\\Forms"_s));
    EXPECT_FALSE(registry.keyExists(kUser, app + u"\\Forms\\Main\\Grid"_s));
    EXPECT_FALSE(registry.value(kUser, app + u"\\Forms\\Main"_s, u"V").has_value());
    // ']' comes before 'Z' because names are ordered by their folded form: 'z' is 0x7A and ']' is
    // 0x5D, while a capital 'Z' is 0x5A.
    EXPECT_EQ(registry.subKeys(kUser, app), (QStringList{u"Forms!"_s, u"Forms2"_s, u"Forms]"_s, u"FormsZ"_s}));
    EXPECT_EQ(registry.value(kUser, app + u"\\Forms]"_s, u"V"), u"Forms]"_s);

    // Creating the key anew must not bring back the value V it had before.
    ASSERT_TRUE(registry.setValue(kUser, app + u"\\Forms\\Main"_s, u"Other"_s, u"x"_s));
    EXPECT_EQ(registry.valueNames(kUser, app + u"\\Forms\\Main"_s), QStringList{u"Other"_s});
}

TEST_F(RegistryTest, DeletingAValueLeavesItsKeyAndSiblings)
{
    ASSERT_TRUE(registry.setValue(kUser, u"Software\\Tolvaine", u"A", u"1"));
    ASSERT_TRUE(registry.setValue(kUser, u"Software\\Tolvaine", u"B", u"2"));

    EXPECT_TRUE(registry.deleteValue(kUser, u"SOFTWARE\\Tolvaine", u"a"));

    EXPECT_FALSE(registry.valueExists(kUser, u"Software\\Tolvaine", u"A"));
    EXPECT_EQ(registry.valueNames(kUser, u"Software\\Tolvaine"), QStringList{u"B"_s});
    EXPECT_TRUE(registry.keyExists(kUser, u"Software\\Tolvaine"));
}

TEST_F(RegistryTest, MissingKeysAndValuesGiveNothing)
{
    ASSERT_TRUE(registry.setValue(kUser, u"Software\\Tolvaine", u"Present", u"1"));

    EXPECT_FALSE(registry.value(kUser, u"Software\\Elsewhere", u"Present").has_value());
    EXPECT_FALSE(registry.value(kUser, u"Software\\Tolvaine", u"Absent").has_value());
    // The roots are separate trees, so the same path below another root finds nothing.
    EXPECT_FALSE(registry.value(RegistryRoot::LocalMachine, u"Software\\Tolvaine", u"Present").has_value());
    EXPECT_FALSE(registry.subKeys(kUser, u"Software\\Elsewhere").has_value());
    EXPECT_FALSE(registry.valueNames(kUser, u"Software\\Elsewhere").has_value());
    EXPECT_FALSE(registry.keyExists(kUser, u"Software\\Elsewhere"));
    EXPECT_FALSE(registry.valueExists(kUser, u"Software\\Tolvaine", u"Absent"));
    EXPECT_FALSE(registry.deleteValue(kUser, u"Software\\Tolvaine", u"Absent"));
    EXPECT_FALSE(registry.deleteKey(kUser, u"Software\\Elsewhere"));
}

TEST_F(RegistryTest, RootsAlwaysExistAndCannotBeDeleted)
{
    // A lone backslash names the root itself, just as the empty path does.
    EXPECT_TRUE(registry.keyExists(RegistryRoot::Users, u"\\"));
    EXPECT_EQ(registry.subKeys(RegistryRoot::Users, u""), QStringList());

    ASSERT_TRUE(registry.setValue(kUser, u"Software", u"V", u"1"));
    EXPECT_FALSE(registry.deleteKey(kUser, u""));
    EXPECT_TRUE(registry.valueExists(kUser, u"Software", u"V"));
}

TEST_F(RegistryTest, FollowsTheConfigFolderWhenItChanges)
{
    ASSERT_TRUE(registry.setValue(kUser, u"Software\\Tolvaine", u"Where", u"first"));
    const QString storeFolder = configHome() + u"/Tolvaine"_s;
    EXPECT_TRUE(QFileInfo::exists(storeFolder + u"/registry.sqlite3"_s));
    struct stat folderStatus {};
    ASSERT_EQ(stat(QFile::encodeName(storeFolder).constData(), &folderStatus), 0);
    EXPECT_EQ(folderStatus.st_mode & 0777, 0700u);

    const QString firstHome = configHome();
    pointConfigHomeAt(makeFolder(u"other-config"_s));
    EXPECT_FALSE(registry.valueExists(kUser, u"Software\\Tolvaine", u"Where"));
    {
        // The batch has to open its transaction on the new store; "first" read back at the end
        // shows that it did not write to the old one.
        const Registry::Batch batch;
        ASSERT_TRUE(registry.setValue(kUser, u"Software\\Tolvaine", u"Where", u"second"));
    }

    pointConfigHomeAt(firstHome);
    EXPECT_EQ(registry.value(kUser, u"Software\\Tolvaine", u"Where"), u"first"_s);
}

struct BrokenStoreCase {
    const char* name;
    friend void PrintTo(const BrokenStoreCase& c, std::ostream* os) { *os << c.name; }
    void (*breakStore)(const QString& store);
    const char* reason;
};

class RegistryBrokenStore : public RegistryTest, public ::testing::WithParamInterface<BrokenStoreCase> {};

// A store that cannot open stays so until someone mends it: each read and write fails, the failure
// is logged once rather than at every call, and fault() gives it to a program's start.
TEST_P(RegistryBrokenStore, FailsSaysWhyOnceAndGivesItsFault)
{
    // Asking for the location does not create the folder; the first case relies on that, as its
    // blocking file could not be opened where a folder stands.
    const QString store = Registry::location();
    ASSERT_EQ(store, configHome() + u"/Tolvaine/registry.sqlite3"_s);
    GetParam().breakStore(store);
    const LogCatcher log("stavlin.registry");

    EXPECT_FALSE(registry.setValue(kUser, u"Software\\Tolvaine", u"V", u"1"));
    EXPECT_FALSE(registry.value(kUser, u"Software\\Tolvaine", u"V").has_value());
    EXPECT_FALSE(registry.subKeys(kUser, u"Software").has_value());
    const Registry::Fault fault = registry.fault();
    EXPECT_EQ(fault.reason, QLatin1String(GetParam().reason));
    EXPECT_EQ(fault.kind, Registry::FaultKind::Lasting);

    // Four calls have met the broken store by now, fault() included, and left one message.
    ASSERT_EQ(log.texts().size(), 1) << log.texts().join(u'\n').toStdString();
    EXPECT_TRUE(log.texts().front().contains(store + u" : "_s + QLatin1String(GetParam().reason)))
        << log.texts().front().toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Stores, RegistryBrokenStore,
    ::testing::Values(
        BrokenStoreCase{"AFileWhereItsFolderShouldBe",
                        [](const QString& store) {
                            QFile blocker(QFileInfo(store).path());
                            ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
                        },
                        "its folder could not be created"},
        BrokenStoreCase{"NotADatabase",
                        [](const QString& store) {
                            ASSERT_TRUE(QDir().mkpath(QFileInfo(store).path()));
                            QFile damaged(store);
                            ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
                            // 47 bytes a hundred times over make 4,700, well past SQLite's
                            // 100-byte header, and the start is not the one SQLite looks for. The
                            // file is closed on leaving the lambda, before the store opens it.
                            damaged.write(QByteArray("what a failing disk left in place of the store\n").repeated(100));
                        },
                        "file is not a database"}),
    [](const ::testing::TestParamInfo<BrokenStoreCase>& info) { return std::string(info.param.name); });

// A page the disk damaged opens without a word and fails only the reads that reach it: a program's
// start learns of it from fault() before any use.
TEST_F(RegistryTest, ADamagedPageIsTheStoresFault)
{
    ASSERT_TRUE(registry.setValue(kUser, u"Software\\Tolvaine", u"V", u"1"));
    const QString store = Registry::location();
    const QString firstHome = configHome();
    // Leaving the store closes it, which writes its log into the file.
    pointConfigHomeAt(makeFolder(u"other-config"_s));
    // Changing the variable alone closes nothing; this call makes the store move to the other
    // folder and let go of the first file.
    EXPECT_FALSE(registry.keyExists(kUser, u"Software"_s));
    QFile file(store);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.seek(4096));  // the second page, the keys' table
    // Pages count from 1 and are 4,096 bytes here, so offset 4096 begins page 2. The page's header
    // lies in its first bytes, and 0xFF is no valid page type.
    ASSERT_EQ(file.write(QByteArray(16, '\xff')), 16);
    file.close();

    pointConfigHomeAt(firstHome);
    const Registry::Fault fault = registry.fault();
    EXPECT_TRUE(fault.reason.startsWith(u"it is damaged: Page 2: "_s)) << fault.reason.toStdString();
    EXPECT_EQ(fault.kind, Registry::FaultKind::Lasting);
}

// A disk with no room left mends once room is made, where a damaged store waits for a person: a
// program's start may wait for the one and give up on the other.
TEST_F(RegistryTest, AFullDiskIsAFaultThatPasses)
{
    ASSERT_TRUE(registry.setValue(kUser, u"Software\\Tolvaine", u"V", u"1"));
    Registry::Fault full;
    {
        // The limit covers fault() alone and is gone again at the end of this block, before any
        // result is checked.
        const FileSizeLimit noRoom(1);
        full = registry.fault();
    }
    EXPECT_EQ(full.kind, Registry::FaultKind::Passing) << full.reason.toStdString();
    EXPECT_FALSE(full.reason.isEmpty());
    // A passing fault is not remembered: the same object looks again and finds the store usable.
    const Registry::Fault roomMade = registry.fault();
    EXPECT_EQ(roomMade.kind, Registry::FaultKind::None) << roomMade.reason.toStdString();
}

TEST_F(RegistryTest, ThreadsWritingAtOnceLoseNothing)
{
    constexpr int kThreads = 4;
    constexpr int kValuesEach = 50;
    // Opens the connection first, so that every thread goes through the same one.
    ASSERT_TRUE(registry.setValue(kUser, u"Software", u"Opened", u"1"));
    std::vector<std::thread> writers;
    for (int t = 0; t < kThreads; ++t) {
        writers.emplace_back([this, t] {
            // Each thread writes names of its own, t0-0 to t3-49, so one lost write makes the
            // count fall short of 200.
            for (int i = 0; i < kValuesEach; ++i)
                registry.setValue(kUser, u"Software\\Threads", QStringLiteral("t%1-%2").arg(t).arg(i), u"x");
        });
    }
    for (std::thread& writer : writers)
        writer.join();

    EXPECT_EQ(registry.valueNames(kUser, u"Software\\Threads").value_or(QStringList()).size(), kThreads * kValuesEach);
}

TEST_F(RegistryTest, TwoProcessesWritingAtOnceLoseNothing)
{
    // Neither writer finds a database: creating it is part of the race.
    constexpr int kValuesEach = 300;
    const QString writer = QStringLiteral(STAVLIN_TOOLS_DIR "/registry_writer");
    QProcess first;
    QProcess second;
    for (auto [process, prefix] : {std::pair{&first, "a"}, std::pair{&second, "b"}}) {
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->start(writer, {u"Software\\Tolvaine\\Race"_s, QString::fromLatin1(prefix),
                                QString::number(kValuesEach)});
    }
    for (QProcess* process : {&first, &second}) {
        ASSERT_TRUE(process->waitForFinished(kSecondProcessWait));
        EXPECT_EQ(process->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process->exitCode(), 0);
    }

    const std::optional<QStringList> names = registry.valueNames(kUser, u"software\\tolvaine\\race");
    ASSERT_TRUE(names.has_value());
    EXPECT_EQ(names->size(), 2 * kValuesEach);
    for (const char* prefix : {"a", "b"}) {
        for (int i = 0; i < kValuesEach; ++i) {
            const QString name = QString::fromLatin1(prefix) + QString::number(i);
            // The writer stores each name as its own data, so "b17" must hold "b17"; a mixed-up
            // write could keep the count and would fail here.
            EXPECT_EQ(registry.value(kUser, u"Software\\Tolvaine\\Race", name), name);
        }
    }
}

// A second store object has a connection of its own to the same database, so it sees what
// another process would see.
TEST_F(RegistryTest, ANestedBatchJoinsTheOuterOneAndAllIsSeenWhenTheOuterEnds)
{
    Registry elsewhere;
    ASSERT_TRUE(registry.setValue(kUser, u"Software\\Batch", u"Before", u"0"));
    ASSERT_TRUE(elsewhere.keyExists(kUser, u"Software\\Batch"));
    {
        const Registry::Batch outer;
        ASSERT_TRUE(registry.setValue(kUser, u"Software\\Batch", u"Outer", u"1"));
        {
            const Registry::Batch inner;
            ASSERT_TRUE(registry.setValue(kUser, u"Software\\Batch\\Sub", u"Inner", u"2"));
        }
        // The batch's own connection sees its writes at once. For the other one the end of the
        // inner batch changes nothing, as the transaction is still open.
        EXPECT_EQ(registry.value(kUser, u"Software\\Batch\\Sub", u"Inner"), u"2"_s);
        EXPECT_FALSE(elsewhere.valueExists(kUser, u"Software\\Batch", u"Outer"));
        EXPECT_FALSE(elsewhere.keyExists(kUser, u"Software\\Batch\\Sub"));
        ASSERT_TRUE(registry.deleteValue(kUser, u"Software\\Batch", u"Before"));
        EXPECT_TRUE(elsewhere.valueExists(kUser, u"Software\\Batch", u"Before"));
    }
    EXPECT_EQ(elsewhere.value(kUser, u"Software\\Batch", u"Outer"), u"1"_s);
    EXPECT_EQ(elsewhere.value(kUser, u"Software\\Batch\\Sub", u"Inner"), u"2"_s);
    EXPECT_FALSE(elsewhere.valueExists(kUser, u"Software\\Batch", u"Before"));
}

TEST_F(RegistryTest, ABatchEndedByAnExceptionKeepsWhatItWrote)
{
    try {
        // Leaving the try block destroys the batch before the handler runs, and its destructor
        // commits what was written.
        const Registry::Batch batch;
        registry.setValue(kUser, u"Software\\Batch", u"Written", u"1");
        throw std::runtime_error("the caller failed half-way");
    } catch (const std::runtime_error&) {
    }
    Registry elsewhere;
    EXPECT_EQ(elsewhere.value(kUser, u"Software\\Batch", u"Written"), u"1"_s);
    // The store is free again for other writers.
    EXPECT_TRUE(elsewhere.setValue(kUser, u"Software\\Batch", u"After", u"2"));
}

// On a full disk the writes of a batch answer true, as they only reach the transaction; the commit
// is where the disk refuses them, and the caller that must know asks the commit. An inner batch
// ends into the outer one, whose commit answers for both.
TEST_F(RegistryTest, ABatchsCommitSaysWhetherItsWritesReachedAFullDisk)
{
    ASSERT_TRUE(registry.setValue(kUser, u"Software\\Batch", u"Before", u"0"));
    {
        Registry::Batch outer;
        {
            Registry::Batch inner;
            ASSERT_TRUE(registry.setValue(kUser, u"Software\\Batch", u"Kept", QString(4096, u'k')));
            EXPECT_TRUE(inner.commit());
        }
        // Set after the writes and before the commit, so the commit is what meets the full disk.
        // It is declared after outer and so is lifted before outer's destructor runs.
        const FileSizeLimit full(1);
        EXPECT_FALSE(outer.commit());
    }
    Registry elsewhere;
    // The failed commit dropped the inner batch's write as well, and outer's destructor, by then
    // with room on the disk, did not commit it after all.
    EXPECT_FALSE(elsewhere.valueExists(kUser, u"Software\\Batch", u"Kept"));
    // A new batch can begin, so the failure left no transaction open. It commits while still in
    // scope, and the other connection sees the write before the destructor runs.
    Registry::Batch after;
    ASSERT_TRUE(registry.setValue(kUser, u"Software\\Batch", u"After", u"1"));
    EXPECT_TRUE(after.commit());
    EXPECT_EQ(elsewhere.value(kUser, u"Software\\Batch", u"After"), u"1"_s);
}

// A write finds its key once for a whole batch: a key deleted meanwhile, by this process or
// another, is created again.
TEST_F(RegistryTest, AWriteAfterItsKeyWasDeletedCreatesTheKeyAgain)
{
    Registry elsewhere;
    ASSERT_TRUE(registry.setValue(kUser, u"Software\\Window", u"Left", u"1"));
    // Deleted through another connection, so registry is not told of it; Left must not return
    // together with the new key.
    ASSERT_TRUE(elsewhere.deleteKey(kUser, u"Software\\Window"));
    ASSERT_TRUE(registry.setValue(kUser, u"Software\\Window", u"Top", u"2"));
    EXPECT_EQ(elsewhere.valueNames(kUser, u"Software\\Window"), QStringList{u"Top"_s});
    {
        const Registry::Batch batch;
        // Width makes the batch find its key, the delete takes that key away, and Height must not
        // go to the one found before. The other spelling on the last write leads to the same key.
        ASSERT_TRUE(registry.setValue(kUser, u"Software\\Window", u"Width", u"3"));
        ASSERT_TRUE(registry.deleteKey(kUser, u"Software\\Window"));
        ASSERT_TRUE(registry.setValue(kUser, u"Software\\WINDOW", u"Height", u"4"));
    }
    EXPECT_EQ(elsewhere.valueNames(kUser, u"Software\\Window"), QStringList{u"Height"_s});
    EXPECT_EQ(elsewhere.value(kUser, u"Software\\Window", u"Height"), u"4"_s);
}

// Another thread waits for the batch instead of slipping its write into it or failing.
TEST_F(RegistryTest, AnotherThreadWritesAfterTheBatch)
{
    ASSERT_TRUE(registry.setValue(kUser, u"Software", u"Opened", u"1"));
    // Declared outside the block because it must be joined after the batch has ended; joining
    // inside would wait for a thread that waits for the batch.
    std::thread other;
    {
        const Registry::Batch batch;
        other = std::thread([this] { registry.setValue(kUser, u"Software\\Batch", u"V", u"thread"); });
        // Gives the thread time to reach its write while the batch is open. Had it slipped in,
        // "batch" would be written over it and be the value at the end.
        QThread::msleep(50);
        registry.setValue(kUser, u"Software\\Batch", u"V", u"batch");
    }
    other.join();
    EXPECT_EQ(registry.value(kUser, u"Software\\Batch", u"V"), u"thread"_s);
}

class RegistryWriterProcess : public RegistryTest {
protected:
    static constexpr int kValues = 200;
    static constexpr char16_t kKey[] = u"Software\\Tolvaine\\Batch";

    void start(const QString& mode)
    {
        writer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        writer.start(QStringLiteral(STAVLIN_TOOLS_DIR "/registry_writer"),
                     {mode, QString::fromUtf16(kKey), u"v"_s, QString::number(kValues)});
        ASSERT_TRUE(writer.waitForStarted(kSecondProcessWait));
    }

    void waitUntilWritten()
    {
        // Output may arrive in pieces, so this waits until a whole line is there, up to 30 seconds
        // for each piece.
        while (!writer.canReadLine())
            ASSERT_TRUE(writer.waitForReadyRead(30'000));
        ASSERT_EQ(writer.readLine(), "written\n");
    }

    // SIGKILL cannot be caught, so the writer gets no chance to end its batch. The method's own
    // name hides the system call, hence the leading colons.
    void kill()
    {
        ::kill(pid_t(writer.processId()), SIGKILL);
        ASSERT_TRUE(writer.waitForFinished(kSecondProcessWait));
        EXPECT_EQ(writer.exitStatus(), QProcess::CrashExit);
    }

    QStringList values()
    {
        QStringList data;
        // A missing value keeps its place in the list, so index i stands for the value named v
        // followed by i.
        for (int i = 0; i < kValues; ++i)
            data.append(registry.value(kUser, kKey, u"v"_s + QString::number(i)).value_or(u"<missing>"_s));
        return data;
    }

    QProcess writer;
};

TEST_F(RegistryWriterProcess, SeesTheBatchOfAnotherProcessOnlyWhenItEnds)
{
    start(u"--hold"_s);
    waitUntilWritten();
    // This process opens the store while the other holds its batch, and is not kept waiting.
    EXPECT_FALSE(registry.keyExists(kUser, kKey));

    // The writer holds its batch until it reads this line.
    writer.write("end\n");
    ASSERT_TRUE(writer.waitForFinished(kSecondProcessWait));
    EXPECT_EQ(writer.exitCode(), 0);
    const QStringList data = values();
    for (int i = 0; i < kValues; ++i)
        EXPECT_EQ(data[i], u"v"_s + QString::number(i));
}

TEST_F(RegistryWriterProcess, AWriterKilledInsideItsBatchLeavesEveryValueOld)
{
    // The writer uses the same key and names, so a value it left behind would replace an "old"
    // one.
    for (int i = 0; i < kValues; ++i)
        ASSERT_TRUE(registry.setValue(kUser, kKey, u"v"_s + QString::number(i), u"old"_s));
    start(u"--hold"_s);
    waitUntilWritten();
    kill();

    EXPECT_EQ(values(), QStringList(kValues, u"old"_s));
    // The killed process has left no lock behind that would stop this write.
    EXPECT_TRUE(registry.setValue(kUser, kKey, u"After"_s, u"1"_s));
}

TEST_F(RegistryWriterProcess, AWriterKilledAtAnyMomentLeavesOneWholeRound)
{
    start(u"--rounds"_s);
    QDeadlineTimer firstRound(30'000);
    // v0 becomes visible when the first round is committed; killing earlier could leave no value
    // at all.
    while (!registry.valueExists(kUser, kKey, u"v0"_s)) {
        ASSERT_FALSE(firstRound.hasExpired()) << "the writer wrote no round";
        QThread::msleep(5);
    }
    // Lets the writer go on into later rounds, so the kill lands at no particular point of one.
    QThread::msleep(200);
    kill();

    const QStringList data = values();
    EXPECT_NE(data.front(), u"<missing>"_s);
    // A round gives all 200 values the same text, so a single one that differs from the first
    // would mean that a round was stored in part.
    EXPECT_EQ(data, QStringList(kValues, data.front()));
    EXPECT_TRUE(registry.setValue(kUser, kKey, u"After"_s, u"1"_s));
}

}  // namespace
