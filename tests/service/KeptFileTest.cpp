// What the service keeps of a file (the record made for it, or that the server took it) belongs to
// that very file: another file put at its path, with the same size and last change, is a new file
// that goes up; the file moved within the folder, or away for a moment, keeps what was kept of it.

#include "ClientSourceFixture.h"

#include "FileTimes.h"
#include "LogCatcher.h"
#include "Registry.h"
#include "SVTP.h"
#include "UndeletableFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace std::chrono_literals;

namespace {

// What the service keeps of the file after the first pass.
enum class TKept {
    Uploaded,      // the server took it and it could not be deleted
    ReplyLost,     // the server took it, the reply never came: the record holds a document of its size
    UploadFailed,  // the record was made, the upload refused
};

// How another file of the same size and last change takes its place.
enum class TSwap {
    RenamedOver,
    WrittenInPlace,
    PutAfterItWasMovedAway,
};

struct SwapCase {
    const char* name;
    friend void PrintTo(const SwapCase& c, std::ostream* os) { *os << c.name; }
    TKept kept;
    TSwap swap;
    bool restart;
};

const QByteArray kFirst = "%PDF-1.4 the first file";
const QByteArray kOther = "%PDF-1.4 the other file";

}  // namespace

class KeptFileTest : public ClientSourceTest {
protected:
    void SetUp() override
    {
        ClientSourceTest::SetUp();
        StoreTab(QStringLiteral("File"), {});
    }

    void Open()
    {
        OpenWindow();
        // The request component's own tries at a delete need not last: every pass tries again.
        window->Tab(QStringLiteral("File"))->TP->FileWaitTime = 10ms;
    }

    void Restart()
    {
        Stop();
        Open();
        LogIn();
        loginRequests = server.requests().size();
    }

    QStringList PendingEntries() const
    {
        return platform::Registry::user()
            .subKeys(platform::RegistryRoot::CurrentUser, Key(QStringLiteral("File\\Pending Uploads")))
            .value_or(QStringList());
    }

    static QList<FakeRequest> All(const FakeServer& Server, int Method) { return Server.requestsFor(Method); }

    void Swap(const QString& Path, TSwap How)
    {
        const timespec modified = ModifiedOf(Path);
        switch (How) {
        case TSwap::RenamedOver: {
            const QString next = Path + QStringLiteral(".part");
            ASSERT_TRUE(writeFileAt(next, kOther));
            ASSERT_TRUE(::rename(QFile::encodeName(next).constData(), QFile::encodeName(Path).constData()) == 0);
            break;
        }
        case TSwap::WrittenInPlace: {
            QFile file(Path);
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            ASSERT_EQ(file.write(kOther), kOther.size());
            file.close();
            break;
        }
        case TSwap::PutAfterItWasMovedAway:
            ASSERT_TRUE(QFile::rename(Path, filePath(QStringLiteral("away.pdf"))));
            ASSERT_TRUE(writeFileAt(Path, kOther));
            break;
        }
        ASSERT_TRUE(SetModified(Path, modified));
    }

    static bool writeFileAt(const QString& Path, const QByteArray& Bytes)
    {
        QFile file(Path);
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(Bytes) == Bytes.size();
    }
};

class KeptFileSwapTest : public KeptFileTest, public ::testing::WithParamInterface<SwapCase> {};

// The other file goes up as a record of its own, and is never deleted as one the server has.
TEST_P(KeptFileSwapTest, AnotherFileOfTheSameSizeAndLastChangeAtItsPathIsUploaded)
{
    const SwapCase& c = GetParam();
    const QString path = WriteOldFile(QStringLiteral("File/Invoices/a.pdf"), kFirst);
    std::optional<UndeletableFile> undeletable;
    if (c.kept == TKept::Uploaded) {
        undeletable.emplace(path);
        SKIP_UNLESS_UNDELETABLE(*undeletable);
    } else if (c.kept == TKept::UploadFailed) {
        server.replyOnce(1, FakeReply::status("HTTP/1.1 499 Invalid DB"));
    } else {
        server.replyOnce(1, FakeReply::drop());
    }
    // A record holds a document of the size of what was uploaded to it.
    server.respond(91, [this](const FakeRequest& Request) {
        qint64 held = 0;
        for (const FakeRequest& upload : server.requestsFor(1)) {
            if (upload.header(u"ID") == Request.postParams().value(0))
                held = upload.body.size();
        }
        return FakeReply::ok(QByteArray::number(held));
    });
    Open();
    LogInAndPass();
    ASSERT_EQ(All(server, 53).size(), 1);
    ASSERT_EQ(All(server, 1).size(), 1);
    ASSERT_TRUE(QFileInfo::exists(path));
    if (undeletable)
        undeletable->Allow();

    Swap(path, c.swap);
    if (c.restart)
        Restart();
    // A file that changed since the scan queued it is held a pass, as one still being written.
    Pass();
    Pass();

    const QList<FakeRequest> records = All(server, 53);
    const QList<FakeRequest> uploads = All(server, 1);
    ASSERT_EQ(records.size(), 2);
    ASSERT_EQ(uploads.size(), 2);
    EXPECT_EQ(uploads[1].body, kOther);
    EXPECT_NE(uploads[1].header(u"ID"), uploads[0].header(u"ID"));
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_EQ(OutcomeOf(QStringLiteral("a.pdf")), QStringLiteral("Imported"));
}

const SwapCase kSwapCases[] = {
    {"UploadedThenRenamedOver", TKept::Uploaded, TSwap::RenamedOver, false},
    {"UploadedThenWrittenInPlaceAcrossARestart", TKept::Uploaded, TSwap::WrittenInPlace, true},
    {"UploadedThenMovedAwayAndReplaced", TKept::Uploaded, TSwap::PutAfterItWasMovedAway, false},
    {"ReplyLostThenWrittenInPlace", TKept::ReplyLost, TSwap::WrittenInPlace, false},
    {"ReplyLostThenMovedAwayAndReplacedAcrossARestart", TKept::ReplyLost, TSwap::PutAfterItWasMovedAway, true},
    {"UploadFailedThenRenamedOverAcrossARestart", TKept::UploadFailed, TSwap::RenamedOver, true},
    {"UploadFailedThenWrittenInPlace", TKept::UploadFailed, TSwap::WrittenInPlace, false},
};

INSTANTIATE_TEST_SUITE_P(Swaps, KeptFileSwapTest, ::testing::ValuesIn(kSwapCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Renamed within the folder, the file the server took is still that file: no second record, and
// once it can go it goes; nothing is left of the old name.
TEST_F(KeptFileTest, AFileTheServerTookRenamedInTheFolderIsNotSentAgain)
{
    const QString path = WriteOldFile(QStringLiteral("File/Invoices/a.pdf"), kFirst);
    const QString renamed = filePath(QStringLiteral("File/Invoices/b.pdf"));
    {
        UndeletableFile undeletable(path);
        SKIP_UNLESS_UNDELETABLE(undeletable);
        Open();
        LogInAndPass();
        ASSERT_EQ(All(server, 1).size(), 1);
        ASSERT_TRUE(QFileInfo::exists(path));
    }
    ASSERT_TRUE(QFile::rename(path, renamed));
    {
        UndeletableFile undeletable(renamed);
        SKIP_UNLESS_UNDELETABLE(undeletable);
        Pass();
        Pass();
        EXPECT_EQ(All(server, 53).size(), 1);
        EXPECT_EQ(All(server, 1).size(), 1);
        EXPECT_TRUE(QFileInfo::exists(renamed));
        EXPECT_EQ(PendingEntries().size(), 1);
    }
    Pass();
    EXPECT_EQ(All(server, 53).size(), 1);
    EXPECT_EQ(All(server, 1).size(), 1);
    EXPECT_FALSE(QFileInfo::exists(renamed));
    EXPECT_EQ(OutcomeOf(QStringLiteral("b.pdf")), QStringLiteral("Deleted at last; imported into record 5001 before"));
    EXPECT_EQ(PendingEntries(), QStringList());
}

// A file away when the worker reaches it (a share that dropped, moved out for a moment) keeps the
// record made for it: back, it goes up to that record.
TEST_F(KeptFileTest, AFileAwayForOnePassKeepsTheRecordMadeForIt)
{
    server.replyOnce(1, FakeReply::status("HTTP/1.1 499 Invalid DB"));
    const QString path = WriteOldFile(QStringLiteral("File/Invoices/a.pdf"), kFirst);
    const QString away = filePath(QStringLiteral("a.pdf"));
    Open();
    LogInAndPass();
    ASSERT_EQ(All(server, 53).size(), 1);
    ASSERT_TRUE(QFile::rename(path, away));
    service::TSourceTab& tab = *window->Tab(QStringLiteral("File"));
    tab.Vars.FileQueue = {path};
    LogCatcher log("stavlin.service.import");
    tab.ProcessQueue();
    ASSERT_TRUE(QFile::rename(away, path));
    Pass();

    EXPECT_EQ(All(server, 53).size(), 1);
    const QList<FakeRequest> uploads = All(server, 1);
    ASSERT_EQ(uploads.size(), 2);
    EXPECT_EQ(uploads[1].header(u"ID"), QStringLiteral("5001"));
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_EQ(PendingEntries(), QStringList());
}
