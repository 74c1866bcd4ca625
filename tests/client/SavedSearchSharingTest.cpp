/*
 * Tests how saved searches are packed and published, and how a download of them is unpacked into
 * the user's folder. A download is an archive of archives: the outer one holds one inner archive
 * per saved search, and the inner ones hold the files. Helpers build such archives, with odd names
 * or false sizes where needed, and the fixture either hands them straight to the reply branch or
 * lets a fake server deliver them. The tests then compare the files in the folder and the messages
 * shown, covering name clashes, size and count bounds, refused entries and the overwrite question.
 */
#include "SavedSearchArchive.h"
#include "SavedSearches.h"

#include "SavedSearchFixture.h"

#include "SVTKWProfiles.h"

#include "RequestsSettled.h"
#include "SampleSavedSearches.h"

#include <QDir>
#include <QtEndian>

#include <minizip/unzip.h>
#include <minizip/zip.h>

namespace {

using namespace searchtest;

// An archive of the given entries (name and bytes), names written as they are given.
void writeZip(const QString& Path, const QList<QPair<QByteArray, QByteArray>>& Entries)
{
    zipFile zip = zipOpen(QFile::encodeName(Path).constData(), APPEND_STATUS_CREATE);
    ASSERT_NE(zip, nullptr);
    for (const auto& [name, bytes] : Entries) {
        zip_fileinfo info{};
        ASSERT_EQ(zipOpenNewFileInZip(zip, name.constData(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                      Z_DEFAULT_COMPRESSION),
                  ZIP_OK);
        zipWriteInFileInZip(zip, bytes.constData(), unsigned(bytes.size()));
        zipCloseFileInZip(zip);
    }
    // Closing writes the central directory, so the archive can't be read before this point.
    zipClose(zip, nullptr);
}

// Lists the entry names in the order of the archive's directory. An archive that can't be opened
// gives an empty list, as the first step then returns an error status.
QStringList zipEntries(const QString& Path)
{
    QStringList names;
    unzFile zip = unzOpen(QFile::encodeName(Path).constData());
    for (int status = unzGoToFirstFile(zip); status == UNZ_OK; status = unzGoToNextFile(zip)) {
        // The buffer is zeroed and one byte is held back from the call, so a name that fills it
        // still ends in a null.
        char name[256] = {};
        unz_file_info info{};
        unzGetCurrentFileInfo(zip, &info, name, sizeof name - 1, nullptr, 0, nullptr, 0);
        names << QString::fromUtf8(name);
    }
    unzClose(zip);
    return names;
}

// An archive whose headers claim Size for every entry, whatever the entries hold.
QByteArray claimingSize(QByteArray Zip, quint32 Size)
{
    // Overwrites the uncompressed size behind each occurrence of the signature, at an offset
    // counted from the signature's first byte. The parameter Zip is a copy, so the caller's
    // archive keeps its true sizes.
    const auto patch = [&Zip, Size](QByteArrayView Signature, qsizetype SizeAt) {
        for (qsizetype at = Zip.indexOf(Signature); at >= 0; at = Zip.indexOf(Signature, at + 1))
            qToLittleEndian(Size, Zip.data() + at + SizeAt);
    };
    patch("PK\x03\x04", 22);  // each local header
    patch("PK\x01\x02", 24);  // each entry of the central directory
    return Zip;
}

class SavedSearchSharingTest : public SavedSearchesTest {
protected:
    void SetUp() override
    {
        SavedSearchesTest::SetUp();
        // Publications are uploads, which go to the document port.
        context->TPComponent.Server.DocPort = server.port();
        // The main reply handler's part: each reply of the main component to its branch.
        context->TPComponent.OnComplete = [this](const QString& Text, const QStringList& Headers, int ID) {
            const QStringList items = ReadCommaText(Text);
            // Looks up the branch by the method of the finished request; a method without a
            // registered branch gives an empty one, and its reply is ignored.
            const TMainReplyBranch branch = context->branches.value(Ord(context->TPComponent.Server.Method));
            if (branch)
                branch({Text, items, Headers, ID});
        };
    }
    // Ends in a slash, so file names can be appended directly.
    QString folder() const { return CurrentProfile.SavedSearchDir; }
    // Builds an archive on disk and returns its bytes, which lets it become an entry of an outer
    // archive. The file is reused by each call.
    QByteArray zipped(const QList<QPair<QByteArray, QByteArray>>& Entries) const
    {
        const QString path = filePath(QStringLiteral("zipped.zip"));
        QFile::remove(path);
        writeZip(path, Entries);
        return readFile(path);
    }
    // The server's download of the entries, handled as its reply is.
    void download(const QList<QPair<QByteArray, QByteArray>>& Entries)
    {
        // The archive is placed under the name the download is saved as, then the registered
        // branch is run without a request having been sent.
        writeZip(folder() + QStringLiteral("Saved Searches.zip"), Entries);
        const TMainReplyBranch branch = context->branches.value(Ord(TKWMethod::MethodGetSavedSearches));
        ASSERT_TRUE(branch);
        const QString text;
        const QStringList items;
        const QStringList headers{QStringLiteral("Count: 1")};
        branch({text, items, headers, -1});
    }
    // Hidden files are not listed, so on Unix a name that starts with a dot wouldn't show up here.
    QStringList folderFiles() const { return QDir(folder()).entryList(QDir::Files, QDir::Name); }
};

TEST_F(SavedSearchSharingTest, TheArchiveHoldsTheQueryItsCompanionsAndOnlyTheNewestSettings)
{
    // Two settings versions are written, 3 and 7, and the archive must take 7 alone.
    for (const char* name : {"S.svss", "S.mdtss", "S.bmp", "S.svssa", "S.ssff3", "S.ssff7"})
        writeFile(QStringLiteral("ss/") + QLatin1String(name), "1");
    // An empty result means that the archive was written.
    ASSERT_TRUE(WriteSavedSearchArchive(folder(), QStringLiteral("S")).isEmpty());
    EXPECT_EQ(zipEntries(folder() + QStringLiteral("S.zip")),
              (QStringList{"S.svss", "S.mdtss", "S.bmp", "S.svssa", "S.ssff7"}));
}

TEST_F(SavedSearchSharingTest, ANameTakenOnTheServerIsOverwrittenWithItsIDAfterYes)
{
    writeFile(QStringLiteral("ss/S.svss2"), "3");
    writeFile(QStringLiteral("ss/Defaultsvss"), "S\r\n");
    saved->LoadSavedSearchButtons();
    // The first upload is answered with -17: the negative number says that the name is taken, by
    // the search with ID 17. The reply after it is the positive 17, which reports success.
    server.replyOnce(TKWMethod::MethodPublishSavedSearch, FakeReply::ok(WriteCommaText({"-17", "S"})));
    server.reply(TKWMethod::MethodPublishSavedSearch, FakeReply::ok(WriteCommaText({"17", "S"})));
    dialogs.answer(platform::Answer::Yes);
    // Stands in for opening the popup on the first button, which the publish command then works
    // on.
    saved->PopupSavedSearchIndex = 0;
    saved->SSPUMPublishSavedSearchClick();
    // Two messages: the question whether to overwrite, and the success note.
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialogs.messageTexts().size() == 2; }, kWait));
    const QList<FakeRequest> sent = server.requestsFor(TKWMethod::MethodPublishSavedSearch);
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[0].callerHeaderLines(), (QStringList{"Name: S", "Exec_Login: 1", "Filename: S.zip"}));
    // The second upload differs from the first by the ID header, which turns it into an update of
    // search 17.
    EXPECT_EQ(sent[1].callerHeaderLines(), (QStringList{"Name: S", "Exec_Login: 1", "ID: 17", "Filename: S.zip"}));
    EXPECT_EQ(dialogs.messageTexts()[1], "Saved Search 'S' successfully published");
    EXPECT_EQ(folderFiles(), (QStringList{"Defaultsvss", "S.svss2"})) << "the archive is gone";
}

TEST_F(SavedSearchSharingTest, DecliningTheOverwriteDeletesTheArchive)
{
    writeFile(QStringLiteral("ss/S.svss2"), "3");
    saved->LoadSavedSearchButtons();
    server.reply(TKWMethod::MethodPublishSavedSearch, FakeReply::ok(WriteCommaText({"-17", "S"})));
    dialogs.answer(platform::Answer::No);
    saved->PopupSavedSearchIndex = 0;
    saved->SSPUMPublishSavedSearchClick();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialogs.messageTexts().isEmpty(); }, kWait));
    // Without this wait a second upload still on its way would be missed by the count below.
    ASSERT_TRUE(RequestsSettled());
    EXPECT_EQ(server.requestsFor(TKWMethod::MethodPublishSavedSearch).size(), 1);
    // The archive made for the first upload is deleted although nothing more is sent.
    EXPECT_EQ(folderFiles(), QStringList{"S.svss2"});
}

TEST_F(SavedSearchSharingTest, TheDownloadExtractsBothLevelsAndRefusesEntriesOutsideTheFolder)
{
    const QString inner = filePath(QStringLiteral("A.zip"));
    // One plain entry, one that climbs out of the folder and one in a subfolder. The last stays
    // inside the folder but is refused as well, since a saved search's files lie directly in it.
    writeZip(inner, {{"A.svss2", "3"}, {"../x", "escape"}, {"sub/B.bmp", "no"}});
    QFile innerFile(inner);
    ASSERT_TRUE(innerFile.open(QIODevice::ReadOnly));
    writeZip(folder() + QStringLiteral("Saved Searches.zip"), {{"A.zip", innerFile.readAll()}, {"../y.zip", "x"}});
    ExtractSavedSearchDownload(folder() + QStringLiteral("Saved Searches.zip"), folder());
    // Neither the downloaded archive nor the inner A.zip is left behind.
    EXPECT_EQ(folderFiles(), QStringList{"A.svss2"});
    EXPECT_FALSE(QFile::exists(folder() + QStringLiteral("../x")));
    EXPECT_FALSE(QFile::exists(folder() + QStringLiteral("../y.zip")));
}

TEST_F(SavedSearchSharingTest, AnOuterEntryLeavesTheUsersFileOfItsNameAlone)
{
    put(QStringLiteral("Mine.svss2"), "user's");
    put(QStringLiteral("Pending.zip"), "user's");
    // The outer entries Mine.svss2 and Pending.zip share their names with files of the user. Inner
    // archives are temporary, so Pending.zip is the delicate one: it must be neither overwritten
    // by the entry nor removed in the clean-up.
    download({{"A.zip", zipped({{"A.svss2", "3"}})}, {"Mine.svss2", "server's"}, {"Pending.zip", "server's"}});
    EXPECT_EQ(folderFiles(), (QStringList{"A.svss2", "Mine.svss2", "Pending.zip"}));
    EXPECT_EQ(readFile(folder() + QStringLiteral("Mine.svss2")), "user's");
    EXPECT_EQ(readFile(folder() + QStringLiteral("Pending.zip")), "user's");
}

// Entries of zeros, a few KB deflated however large: inner archives by name, each a list of
// entries and their sizes.
struct OversizeCase {
    const char* name;
    QList<QPair<QByteArray, QList<QPair<QByteArray, qint64>>>> archives;
    QStringList extracted;
    QStringList skipped;
};

// Lets GoogleTest print the case by its name.
void PrintTo(const OversizeCase& Case, std::ostream* Out) { *Out << Case.name; }

class ArchiveBoundsTest : public SavedSearchSharingTest, public testing::WithParamInterface<OversizeCase> {};

TEST_P(ArchiveBoundsTest, AnEntryOverTheBoundsIsSkippedAndNamed)
{
    QList<QPair<QByteArray, QByteArray>> outer;
    for (const auto& [archive, entries] : GetParam().archives) {
        QList<QPair<QByteArray, QByteArray>> inner;
        for (const auto& [name, size] : entries)
            inner.append({name, QByteArray(size, '\0')});
        outer.append({archive, zipped(inner)});
    }
    download(outer);
    EXPECT_EQ(folderFiles(), GetParam().extracted);
    // However many entries are skipped, there is one message for the whole download.
    ASSERT_EQ(dialogs.messageTexts().size(), 1);
    const QString told = dialogs.messageTexts()[0];
    for (const QString& skipped : GetParam().skipped)
        EXPECT_TRUE(told.contains(skipped)) << told.toStdString();
}

// Six entries of exactly the permitted size, which together use six eighths of the total bound.
const QList<QPair<QByteArray, qint64>> kFullEntries = {
    {"E1.bmp", kMaxArchiveEntryBytes}, {"E2.bmp", kMaxArchiveEntryBytes}, {"E3.bmp", kMaxArchiveEntryBytes},
    {"E4.bmp", kMaxArchiveEntryBytes}, {"E5.bmp", kMaxArchiveEntryBytes}, {"E6.bmp", kMaxArchiveEntryBytes}};
// The third case below counts on the total being eight full entries; if either bound changes, the
// build stops here instead of the case testing something else.
static_assert(8 * kMaxArchiveEntryBytes == kMaxArchiveBytes);

// In the third case the bound spans both inner archives. A.zip takes 6 full entries, B.svss2 adds
// 1 byte and B1.bmp makes it 7 entries and 1 byte. B2.bmp would bring it to 8 entries and 1 byte,
// so it is skipped, but B3.bmp with its 1 byte still fits and is written. The case names become
// part of the test names, so they may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Bounds, ArchiveBoundsTest,
    testing::Values(
        OversizeCase{"OneEntryBomb",
                     {{"A.zip", {{"Big.svss2", 16 * kMaxArchiveEntryBytes}, {"A.svss2", 1}}}},
                     {"A.svss2"},
                     {"\"Big.svss2\" of \"A.zip\""}},
        OversizeCase{"OneByteOver", {{"A.zip", {{"A.bmp", kMaxArchiveEntryBytes + 1}, {"A.svss2", 1}}}}, {"A.svss2"},
                     {"\"A.bmp\" of \"A.zip\""}},
        OversizeCase{"TheDownloadTogether",
                     {{"A.zip", kFullEntries},
                      {"B.zip",
                       {{"B.svss2", 1}, {"B1.bmp", kMaxArchiveEntryBytes}, {"B2.bmp", kMaxArchiveEntryBytes}, {"B3.bmp", 1}}}},
                     {"B.svss2", "B1.bmp", "B3.bmp", "E1.bmp", "E2.bmp", "E3.bmp", "E4.bmp", "E5.bmp", "E6.bmp"},
                     {"\"B2.bmp\" of \"B.zip\""}}),
    [](const testing::TestParamInfo<OversizeCase>& info) { return info.param.name; });

TEST_F(SavedSearchSharingTest, AnEntryLongerThanItsHeaderClaimsKeepsTheUsersFile)
{
    put(QStringLiteral("A.svss2"), "user's");
    // The header claims 10 bytes, well within the bound, while the data is twice the bound. The
    // size therefore has to be checked on the bytes actually read, and the existing file must keep
    // its content when the entry fails.
    download({{"A.zip", claimingSize(zipped({{"A.svss2", QByteArray(2 * kMaxArchiveEntryBytes, 'x')}}), 10)}});
    EXPECT_EQ(folderFiles(), QStringList{"A.svss2"});
    EXPECT_EQ(readFile(folder() + QStringLiteral("A.svss2")), "user's");
}

// A saved search is a handful of files: a download of more small entries than that writes no more
// than the bound and tells of the rest once.
TEST_F(SavedSearchSharingTest, ADownloadOfMoreEntriesThanSavedSearchesHaveWritesOnlyTheBoundAndTellsOnce)
{
    QList<QPair<QByteArray, QByteArray>> many;
    // The names are distinct and of a permitted kind, so the number of entries alone decides which
    // are left out.
    for (int entry = 0; entry < kMaxArchiveEntries + 50; ++entry)
        many.append({QByteArray::number(entry) + ".svssa", "1"});
    download({{"A.zip", zipped(many)}});
    EXPECT_EQ(folderFiles().size(), kMaxArchiveEntries);
    ASSERT_EQ(dialogs.messageTexts().size(), 1);
    EXPECT_TRUE(dialogs.messageTexts()[0].contains("50 more were left out unread")) << dialogs.messageTexts()[0].toStdString();
}

// Only the files a saved search has come out; every other entry, inner or outer, is named in the
// one box of the download.
TEST_F(SavedSearchSharingTest, EntriesThatAreNoSavedSearchFilesAreRefusedInOneBox)
{
    // The refused names each miss in their own way: an unknown ending, an unknown settings
    // version, an ending with no name before it, and a permitted ending that isn't the last one.
    // B.svss2 would do inside an inner archive but not at the outer level, so its message names
    // the download itself.
    download({{"A.zip", zipped({{"A.svss2", "3"},
                                {"A.ssff7", "1"},
                                {"A.nomdtss", "q"},
                                {"A.txt", "x"},
                                {"A.ssff9", "x"},
                                {".bmp", "x"},
                                {"A.bmp.desktop", "x"}})},
              {"B.svss2", "x"}});
    EXPECT_EQ(folderFiles(), (QStringList{"A.nomdtss", "A.ssff7", "A.svss2"}));
    ASSERT_EQ(dialogs.messageTexts().size(), 1);
    const QString told = dialogs.messageTexts()[0];
    for (const char* refused : {"\"A.txt\" of \"A.zip\"", "\"A.ssff9\" of \"A.zip\"", "\".bmp\" of \"A.zip\"",
                                "\"A.bmp.desktop\" of \"A.zip\"", "\"B.svss2\" of \"Saved Searches.zip\""})
        EXPECT_TRUE(told.contains(QLatin1String(refused))) << refused << " in " << told.toStdString();
}

TEST_F(SavedSearchSharingTest, ACountOfZeroLeavesTheFolderEmpty)
{
    // A count of zero means there is nothing to unpack, so this file's content doesn't matter; it
    // is removed.
    writeFile(QStringLiteral("ss/Saved Searches.zip"), "PK");
    writeFile(QStringLiteral("ss/Comments_svssa"), "kept");
    CurrentProfile.SavedSearchDownloadPending = true;
    const TMainReplyBranch branch = context->branches.value(Ord(TKWMethod::MethodGetSavedSearches));
    ASSERT_TRUE(branch);
    const QString text;
    const QStringList items;
    const QStringList headers{QStringLiteral("Count: 0")};
    branch({text, items, headers, -1});
    // The folder isn't wiped: a file that is already there stays.
    EXPECT_EQ(folderFiles(), QStringList{"Comments_svssa"});
    EXPECT_FALSE(CurrentProfile.SavedSearchDownloadPending);
}

TEST_F(SavedSearchSharingTest, TheSampleServerKeepsWhatIsPublishedForTheNextDownload)
{
    ServeSampleSavedSearches(server);
    // Hides the fixture's download within this test: this one sends a real request and lets the
    // reply reach its branch through OnComplete.
    const auto download = [this] {
        // Set before the request because its clearing is the sign, awaited below, that the reply
        // has been handled.
        CurrentProfile.SavedSearchDownloadPending = true;
        TSVTP& tp = context->TPComponent;
        tp.Server.Method = TKWMethod::MethodGetSavedSearches;
        // Headers of an earlier request on this component would otherwise be sent again.
        tp.Server.RequestHeaders.clear();
        tp.SaveAs.Filename = folder() + QStringLiteral("Saved Searches.zip");
        tp.GetFile();
        ASSERT_TRUE(QTest::qWaitFor([] { return !CurrentProfile.SavedSearchDownloadPending; }, kWait));
        saved->LoadSavedSearchButtons();
    };
    download();
    ASSERT_EQ(saved->SavedSearchButtons.size(), 2);
    EXPECT_EQ(saved->SavedSearchButtons[0].Name, "Created This Week");
    EXPECT_EQ(saved->SavedSearchButtons[1].Name, "Transcripts");
    EXPECT_FALSE(QFile::exists(folder() + QStringLiteral("Saved Searches.zip")));

    // A name the server keeps asks first; a new one is published at once.
    dialogs.answer(platform::Answer::Yes);
    // Index 1 is "Transcripts", a name the server already has, hence the question and then the
    // success note.
    saved->PopupSavedSearchIndex = 1;
    saved->SSPUMPublishSavedSearchClick();
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialogs.messageTexts().size() == 2; }, kWait));
    EXPECT_EQ(dialogs.messageTexts()[0],
              "A Saved Search with the name 'Transcripts' already exists.  Overwrite/update the existing Saved Search?");
    writeFile(QStringLiteral("ss/Mine.svss2"), "5");
    saved->LoadSavedSearchButtons();
    // After reloading, "Mine" takes index 1, between "Created This Week" and "Transcripts".
    saved->PopupSavedSearchIndex = 1;
    saved->SSPUMPublishSavedSearchClick();
    // The count goes from two to three, so the success note came without a question before it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialogs.messageTexts().size() == 3; }, kWait));
    EXPECT_EQ(dialogs.messageTexts()[2], "Saved Search 'Mine' successfully published");

    // With the local file gone, "Mine" can come back only from the server, and its criteria "5" is
    // the content written above.
    QFile::remove(folder() + QStringLiteral("Mine.svss2"));
    download();
    ASSERT_EQ(saved->SavedSearchButtons.size(), 3);
    EXPECT_EQ(saved->SavedSearchButtons[1].Name, "Mine");
    EXPECT_EQ(saved->SavedSearchButtons[1].Criteria, QStringList{"5"});
}

}  // namespace
