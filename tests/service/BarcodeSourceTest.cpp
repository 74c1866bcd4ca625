// The barcode source: the file name names a master record and a document type; the file becomes
// the document of that record, or goes to the record found there as its document handling says.

#include "ClientSourceFixture.h"

#include "BarcodeSource.h"
#include "CommaText.h"
#include "ModalWindows.h"
#include "SampleBarcodeImport.h"
#include "SVTP.h"
#include "TreeGridView.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidget>

namespace {

struct NameCase {
    const char* name;
    const char* file;
    const char* parts;  // master record | document type
};

void PrintTo(const NameCase& c, std::ostream* os)
{
    *os << c.file;
}

class BarcodeNameTest : public ::testing::TestWithParam<NameCase> {};

// Both parts are compared as one text, so a missing part shows as an empty side of the bar.
TEST_P(BarcodeNameTest, TheNameGivesMasterRecordAndDocumentType)
{
    const service::TBarcodeName name = service::ReadBarcodeName(QString::fromUtf8(GetParam().file));
    EXPECT_EQ(name.MDTID + u'|' + name.DTID, QString::fromUtf8(GetParam().parts));
}

// The extension goes first, then the name splits at its first underscore, and the type ends where
// "dupe" begins in either case: "1042_17dupe2.pdf" gives 1042 and 17. A second underscore belongs
// to the type, as in "17_2".
const NameCase kNames[] = {
    {"Plain", "1042_17.pdf", "1042|17"},
    {"Dupe", "1042_17dupe2.pdf", "1042|17"},
    {"DupeInCapitals", "1042_17DUPE.pdf", "1042|17"},
    {"SecondUnderscoreStaysInTheType", "1042_17_2.pdf", "1042|17_2"},
    {"NoUnderscore", "104217.pdf", "|04217"},
    {"NoExtension", "1042_17", "1042|17"},
};

INSTANTIATE_TEST_SUITE_P(Names, BarcodeNameTest, ::testing::ValuesIn(kNames), [](const auto& info) { return std::string(info.param.name); });

// Empty parts are skipped so that "" gives an empty list; a plain split would give a list of one
// empty string and never equal "no lines".
QStringList Lines(const char* Joined)
{
    return QString::fromUtf8(Joined).split(u'|', Qt::SkipEmptyParts);
}

// The files below a folder, sorted, as readable text: "a.pdf|Sub/b.pdf".
QStringList FilesIn(const QString& Folder);
std::string FilesBelow(const QString& Folder)
{
    return FilesIn(Folder).join(u'|').toStdString();
}

// Walks the folder recursively, sorted by name on each level, and puts the subfolder's name before
// each file found in it. Folders themselves are not listed, so an emptied subfolder leaves no
// entry.
QStringList FilesIn(const QString& Folder)
{
    QStringList files;
    const QDir dir(Folder);
    for (const QFileInfo& info : dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        if (info.isDir()) {
            for (const QString& below : FilesIn(info.filePath()))
                files.append(info.fileName() + u'/' + below);
        } else {
            files.append(info.fileName());
        }
    }
    return files;
}

// The header lines of the record lookup after DT and MDT. The plain form goes with adding a new
// document; the handled form adds "Electronic: 1" when a document already there would be revised,
// replaced or cause the file to be ignored.
const char kPlainLookup[] = "NonElectronic: 1|Revision: 0|SuppressErr: 1";
const char kHandledLookup[] = "NonElectronic: 1|Electronic: 1|Revision: 0|SuppressErr: 1";

}  // namespace

class BarcodeSourceTest : public ClientSourceTest {
protected:
    void SetUp() override
    {
        // The base fixture goes first; the sample answers are then put on its server, and a test's
        // own replies come on top of them.
        ClientSourceTest::SetUp();
        ServeSampleBarcodeImport(server);
    }

    service::TSourceTab* BC() const { return window->Tab(QStringLiteral("BC")); }
    // findChild() returns null unless both the object name and the type match, so a renamed
    // control makes the tests that use it fail.
    template <class T>
    T* Control(const char* Name) const
    {
        return BC()->findChild<T*>(QLatin1String(Name));
    }
    // The designated document types, as the "BC\DTs" list.
    static void StoreDesignated(const QStringList& IDs)
    {
        const QString key = QStringLiteral("BC\\DTs");
        SetSetting(key, QStringLiteral("Count"), QString::number(IDs.size()));
        for (qsizetype i = 0; i < IDs.size(); ++i)
            SetSetting(key, QString::number(i + 1), IDs[i]);
    }
    // The one request that carried the file, of any of the three upload methods.
    QList<FakeRequest> Uploads() const { return SentOf(1) + SentOf(75) + SentOf(78); }
};

// One file against the sample master record 1042 (Invoices record 7301 holds a document, Letters
// record 7302 none) or a master record without records.
struct HandlingCase {
    const char* name;
    const char* handling;    // "BCDHMode"
    const char* designated;  // the designated types' IDs, "|" between; "": all types
    const char* file;        // below the tab's folder
    const char* lookup;      // the record lookup's lines after "DT" and "MDT"
    int upload;              // the method that carries the file; 0: none goes
    const char* uploadLines; // its lines
    const char* left;        // what stays in the folder
};

void PrintTo(const HandlingCase& c, std::ostream* os)
{
    *os << c.name;
}

class BarcodeHandlingTest : public BarcodeSourceTest, public ::testing::WithParamInterface<HandlingCase> {};

TEST_P(BarcodeHandlingTest, TheHandlingDecidesWhatTheFoundRecordGets)
{
    const HandlingCase& c = GetParam();
    // The settings are stored before login, since the tab takes its choices from them when it
    // starts.
    const QString folder = StoreTab(QStringLiteral("BC"), {{{"BCDHMode", c.handling}}});
    // Without designated types the mode is left unstored, and the handling applies to all types.
    if (*c.designated) {
        SetSetting(QStringLiteral("BC"), QStringLiteral("BCDTMode"), QStringLiteral("2"));
        StoreDesignated(Lines(c.designated));
    }
    WriteOldFile(QStringLiteral("BC/") + QString::fromUtf8(c.file));
    LogInAndPass();
    ASSERT_TRUE(BC()->Started());

    // The name is read without its folder. In "Dupes/1042_3dupe2.pdf" the folder contains "dupe"
    // as well, but the record is still 1042 and the type 3.
    const service::TBarcodeName name = service::ReadBarcodeName(QFileInfo(QString::fromUtf8(c.file)).fileName());
    ASSERT_EQ(SentOf(186).size(), 1);
    EXPECT_EQ(SentOf(186)[0].callerHeaderLines(),
              QStringList({"DT: " + name.DTID, "MDT: " + name.MDTID}) + Lines(c.lookup));
    // Method 53 makes a record. Each case here has a record to be found, so none may be made.
    EXPECT_TRUE(SentOf(53).isEmpty());
    const QList<FakeRequest> uploads = Uploads();
    if (c.upload == 0) {
        EXPECT_TRUE(uploads.isEmpty());
    } else {
        ASSERT_EQ(uploads.size(), 1);
        EXPECT_EQ(uploads[0].method, c.upload);
        const QStringList expected = Lines(c.uploadLines);
        // Only the leading lines are compared; the upload may carry more after them.
        EXPECT_EQ(uploads[0].callerHeaderLines().mid(0, expected.size()), expected);
    }
    EXPECT_EQ(FilesBelow(folder), c.left);
}

// Type 3 leads to record 7301, which holds a document, and type 4 to 7302, which does not. So
// handling 4 sets "1042_3.pdf" aside but uploads "1042_4.pdf" by method 1. A type outside the
// designated list is treated as handling 1: with "4|5" designated, type 3 gets the plain lookup
// and a new document in spite of handling 2.
const HandlingCase kHandlings[] = {
    {"NewDocumentAddsAnotherDocument", "1", "", "1042_3.pdf", kPlainLookup, 1, "ID: 7301|BoldAndUnderline: 1", ""},
    {"RevisionOfTheDocument", "2", "", "1042_3.pdf", kHandledLookup, 78, "ID: 7301|BoldAndUnderline: 1", ""},
    {"ReplacementOfTheDocument", "3", "", "1042_3.pdf", kHandledLookup, 75, "ID: 7301|BoldAndUnderline: 1", ""},
    {"IgnoreSetsTheFileAside", "4", "", "1042_3.pdf", kHandledLookup, 0, "", "1042_3.pdf.Ignored"},
    {"IgnoreOfARecordWithoutDocumentUploads", "4", "", "1042_4.pdf", kHandledLookup, 1, "ID: 7302|BoldAndUnderline: 1", ""},
    {"RevisionOfADesignatedType", "2", "3", "1042_3.pdf", kHandledLookup, 78, "ID: 7301|BoldAndUnderline: 1", ""},
    {"RevisionOfAnotherTypeIsANewDocument", "2", "4|5", "1042_3.pdf", kPlainLookup, 1, "ID: 7301|BoldAndUnderline: 1", ""},
    {"DupeInAFolderNamedDupe", "3", "", "Dupes/1042_3dupe2.pdf", kHandledLookup, 75, "ID: 7301|BoldAndUnderline: 1", ""},
};

INSTANTIATE_TEST_SUITE_P(Handlings, BarcodeHandlingTest, ::testing::ValuesIn(kHandlings), [](const auto& info) { return std::string(info.param.name); });

TEST_F(BarcodeSourceTest, AMissingRecordIsMadeAndTakesTheFileWithTheBarcodeMark)
{
    const QString folder = StoreTab(QStringLiteral("BC"), {{{"BCDHMode", "2"}}});
    WriteOldFile(QStringLiteral("BC/1043_5.pdf"), "%PDF-1.4 transcript");
    LogInAndPass();
    ASSERT_EQ(SentOf(53).size(), 1);
    // The document type leads and the master record is the ninth value, both taken from the name
    // "1043_5.pdf".
    EXPECT_EQ(SentOf(53)[0].postParams(), QStringList({"5", "0", "", "", "", "", "0", "0", "1043", "", "-1"}));
    EXPECT_EQ(SentOf(53)[0].callerHeaderLines(), QStringList({"DefaultValues: 1", "BoldAndUnderline: 1"}));
    ASSERT_EQ(SentOf(1).size(), 1);
    const QStringList upload = SentOf(1)[0].callerHeaderLines();
    // 5001 is the ID given to the record just made. The BoldAndUnderline line went with the making
    // of the record and must not be repeated on its upload, unlike an upload to a record that was
    // found.
    EXPECT_EQ(upload.mid(0, 2), QStringList({"CV_DS_HY: CV_DS_HY_BC", "ID: 5001"}));
    EXPECT_FALSE(upload.contains(QStringLiteral("BoldAndUnderline: 1")));
    EXPECT_EQ(SentOf(1)[0].body, QByteArray("%PDF-1.4 transcript"));
    EXPECT_EQ(FilesBelow(folder), "");
}

TEST_F(BarcodeSourceTest, AFileSetAsideNeverReplacesAnEarlierOneAndIsNotQueuedAgain)
{
    // With the plain name and "(2)" both taken, the file has to become "(3)". The entry ending in
    // ".IGNORED" shows that the ending is recognised in either case.
    const QString folder = StoreTab(QStringLiteral("BC"), {{{"BCDHMode", "4"}}});
    WriteOldFile(QStringLiteral("BC/1042_3.pdf.Ignored"), "first");
    WriteOldFile(QStringLiteral("BC/1042_3.pdf (2).Ignored"), "second");
    WriteOldFile(QStringLiteral("BC/1042_4.IGNORED"), "set aside by hand");
    WriteOldFile(QStringLiteral("BC/1042_3.pdf"), "third");
    LogInAndPass();
    // The second pass would look up the files set aside if they were queued; the count of one
    // lookup shows that they are not.
    Pass();
    EXPECT_EQ(SentOf(186).size(), 1);
    EXPECT_TRUE(Uploads().isEmpty());
    EXPECT_EQ(FilesBelow(folder), "1042_3.pdf (2).Ignored|1042_3.pdf (3).Ignored|1042_3.pdf.Ignored|1042_4.IGNORED");
    // Names alone would not reveal an overwrite, so the contents are read: the earliest file still
    // holds "first" and the newcomer went to "(3)".
    for (const auto& [name, bytes] : {std::pair{"1042_3.pdf.Ignored", "first"}, std::pair{"1042_3.pdf (3).Ignored", "third"}}) {
        QFile file(folder + u'/' + QLatin1String(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name;
        EXPECT_EQ(file.readAll(), QByteArray(bytes)) << name;
    }
}

TEST_F(BarcodeSourceTest, AFailedLookupLeavesTheFileAndAFailedUploadRetriesOnlyTheUpload)
{
    StoreTab(QStringLiteral("BC"), {});
    const QString path = WriteOldFile(QStringLiteral("BC/1043_5.pdf"));
    server.replyOnce(186, FakeReply::status("HTTP/1.1 500 Internal Server Error"));
    // This failure is used up by the first upload, which does not happen until the second pass
    // because the first one ends at the failed lookup.
    server.replyOnce(1, FakeReply::status("HTTP/1.1 499 Disk Full"));
    LogInAndPass();
    // No record is made on a lookup that said nothing.
    EXPECT_EQ(SentOf(186).size(), 1);
    EXPECT_TRUE(SentOf(53).isEmpty());
    EXPECT_TRUE(QFileInfo::exists(path));

    // Now the lookup is answered, the record is made and the upload fails. The file stays, and the
    // ID of the new record has to be remembered for it.
    Pass();
    EXPECT_EQ(SentOf(53).size(), 1);
    ASSERT_EQ(SentOf(1).size(), 1);
    EXPECT_TRUE(QFileInfo::exists(path));

    Pass();
    // The counts run over all passes: still two lookups and one record made, but a second upload,
    // again to 5001. Repeating the whole sequence would have made a second record for the same
    // file.
    EXPECT_EQ(SentOf(186).size(), 2);
    EXPECT_EQ(SentOf(53).size(), 1);
    ASSERT_EQ(SentOf(1).size(), 2);
    EXPECT_EQ(SentOf(1)[1].callerHeaderLines().mid(0, 2), QStringList({"CV_DS_HY: CV_DS_HY_BC", "ID: 5001"}));
    EXPECT_FALSE(QFileInfo::exists(path));
}

// The lookup of a file's record got no answer that says whether the record is there.
struct LookupFailureCase {
    const char* name;
    FakeReply reply;
};

void PrintTo(const LookupFailureCase& c, std::ostream* os)
{
    *os << c.name;
}

class BarcodeLookupFailureTest : public BarcodeSourceTest, public ::testing::WithParamInterface<LookupFailureCase> {};

// A lookup without a usable answer must not count as "no record", or each such failure could add a
// duplicate record to the server.
TEST_P(BarcodeLookupFailureTest, TheFileWaitsForTheNextPassAndNoRecordIsMadeMeanwhile)
{
    StoreTab(QStringLiteral("BC"), {});
    const QString path = WriteOldFile(QStringLiteral("BC/1043_5.pdf"));
    // Applies to the first lookup only; the one in the second pass gets the sample server's
    // answer.
    server.replyOnce(186, GetParam().reply);
    LogInAndPass();
    EXPECT_EQ(SentOf(186).size(), 1);
    EXPECT_TRUE(SentOf(53).isEmpty());
    EXPECT_TRUE(Uploads().isEmpty());
    EXPECT_TRUE(QFileInfo::exists(path));

    // Answered at the next pass: there is no record, so one is made and takes the file.
    Pass();
    EXPECT_EQ(SentOf(186).size(), 2);
    EXPECT_EQ(SentOf(53).size(), 1);
    EXPECT_EQ(SentOf(1).size(), 1);
    EXPECT_FALSE(QFileInfo::exists(path));
}

// The last two cases are successful replies by their status. They still count as failures, because
// a page of text is no record ID and two IDs do not say which record is meant.
const LookupFailureCase kLookupFailures[] = {
    {"ServerError", FakeReply::status("HTTP/1.1 500 Internal Server Error")},
    {"ConnectionDropped", FakeReply::drop()},
    {"ReplyOfNoRecordID", FakeReply::ok("<html>Busy</html>")},
    {"ReplyOfTwoRecords", FakeReply::ok("7301,7302")},
};

INSTANTIATE_TEST_SUITE_P(Failures, BarcodeLookupFailureTest, ::testing::ValuesIn(kLookupFailures),
                         [](const auto& info) { return std::string(info.param.name); });

// The server's answers that there is no record: nothing, the empty list, or record 0.
class BarcodeNoRecordTest : public BarcodeSourceTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(BarcodeNoRecordTest, AnAnswerOfNoRecordMakesTheRecordAtOnce)
{
    // Replacement is chosen and the sample server has a record for this name, but the scripted
    // answer hides it. The file must therefore go to a new record by method 1, with nothing
    // replaced.
    StoreTab(QStringLiteral("BC"), {{{"BCDHMode", "3"}}});
    const QString path = WriteOldFile(QStringLiteral("BC/1042_3.pdf"));
    server.replyOnce(186, FakeReply::ok(GetParam()));
    LogInAndPass();
    EXPECT_EQ(SentOf(186).size(), 1);
    ASSERT_EQ(SentOf(53).size(), 1);
    ASSERT_EQ(SentOf(1).size(), 1);
    EXPECT_EQ(SentOf(1)[0].callerHeaderLines().mid(0, 2), QStringList({"CV_DS_HY: CV_DS_HY_BC", "ID: 5001"}));
    EXPECT_FALSE(QFileInfo::exists(path));
}

// The tests are named by index because the answers themselves, such as an empty text or a control
// character, cannot be part of a test name.
INSTANTIATE_TEST_SUITE_P(Answers, BarcodeNoRecordTest, ::testing::Values("", "\x01", "0"),
                         [](const auto& info) { return std::string(info.index == 0 ? "Nothing" : info.index == 1 ? "EmptyList" : "Zero"); });

// A server whose database is unavailable (497) is asked again in place: nothing is made on it.
TEST_F(BarcodeSourceTest, AnUnavailableDatabaseIsAskedAgainBeforeARecordIsMade)
{
    StoreTab(QStringLiteral("BC"), {});
    const QString path = WriteOldFile(QStringLiteral("BC/1042_3.pdf"));
    server.replyOnce(186, FakeReply::status("HTTP/1.1 497 Database Unavailable"));
    LogIn();
    // The retry delay is a setting of the tab's connection and is shortened between login and the
    // pass, which is why the two are separate steps here.
    BC()->TP->DatabaseRetryDelay = std::chrono::milliseconds(1);
    loginRequests = server.requests().size();
    Pass();
    // Both lookups belong to the one pass, in contrast to a 500, which leaves the file for the
    // next pass. The second answer finds record 7301, so none is made.
    EXPECT_EQ(SentOf(186).size(), 2);
    EXPECT_TRUE(SentOf(53).isEmpty());
    ASSERT_EQ(SentOf(1).size(), 1);
    EXPECT_EQ(SentOf(1)[0].callerHeaderLines().value(0), QStringLiteral("ID: 7301"));
    EXPECT_FALSE(QFileInfo::exists(path));
}

// The window lists what became of each file, newest first; a file left in place again for the
// same reason is listed once.
TEST_F(BarcodeSourceTest, TheWindowListsEachFileWithWhatBecameOfIt)
{
    const QString folder = StoreTab(QStringLiteral("BC"), {{{"BCDHMode", "4"}}});
    WriteOldFile(QStringLiteral("BC/1042_3.pdf"));
    WriteOldFile(QStringLiteral("BC/1043_5.pdf"));
    WriteOldFile(QStringLiteral("BC/1044_6.pdf"));
    // The capture takes the sample responder before this call replaces it. Lookups for 1044 fail
    // on every pass, and the others are still answered as before.
    server.respond(186, [earlier = server.responderOf(186)](const FakeRequest& Request) {
        return Request.header(u"MDT") == u"1044" ? FakeReply::status("HTTP/1.1 500 Internal Server Error")
                                                 : earlier(Request);
    });
    const auto rows = [this] {
        QStringList rows;
        for (int i = 0; i < window->OutcomesLV->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* row = window->OutcomesLV->topLevelItem(i);
            rows.append(row->text(1) + u'|' + row->text(2) + u'|' + row->text(3));
        }
        return rows;
    };
    LogInAndPass();
    // 1044 fails again here for the same reason, and the list must stay at three rows.
    Pass();
    QStringList listed = rows();
    ASSERT_EQ(listed.size(), 3) << listed.join(u'\n').toStdString();
    // Sorting makes the checks independent of the order in which the pass took the files.
    listed.sort();
    EXPECT_EQ(listed[0], QStringLiteral("B&C|1042_3.pdf|Set aside as 1042_3.pdf.Ignored: record 7301 already holds a document"));
    EXPECT_EQ(listed[1], QStringLiteral("B&C|1043_5.pdf|Imported"));
    EXPECT_TRUE(listed[2].startsWith(QStringLiteral("B&C|1044_6.pdf|Left in place: the record lookup failed: 500")))
        << listed[2].toStdString();

    // Each listed file's name fits its column, the longest one's included.
    for (int i = 0; i < window->OutcomesLV->topLevelItemCount(); ++i) {
        const QString name = window->OutcomesLV->topLevelItem(i)->text(2);
        EXPECT_GE(window->OutcomesLV->columnWidth(2), window->OutcomesLV->fontMetrics().horizontalAdvance(name))
            << name.toStdString();
    }

    // A file of a later pass must come out on top, as row 0. Its name column shows the bare name,
    // while the tooltip gives the full path.
    WriteOldFile(QStringLiteral("BC/1045_5.pdf"));
    Pass();
    ASSERT_EQ(rows().size(), 4);
    EXPECT_EQ(rows()[0], QStringLiteral("B&C|1045_5.pdf|Imported"));
    EXPECT_EQ(window->OutcomesLV->topLevelItem(0)->toolTip(2), folder + QStringLiteral("/1045_5.pdf"));
}

TEST_F(BarcodeSourceTest, DocStatusMatchSendsTheSessionsRestrictionWithEveryUpload)
{
    QStringList items = SampleServiceLoginItems(server.port());
    // This entry of the login reply comes back as the value of the restriction header, so it has
    // to be in place before login.
    items[59] = QStringLiteral("Final");
    server.reply(2, FakeReply::ok(WriteCommaText(items)));
    StoreTab(QStringLiteral("BC"), {{{"DocStatusMatch", "1"}}});
    // One file finds a record and the other needs one made, so both ways to an upload are covered.
    WriteOldFile(QStringLiteral("BC/1042_4.pdf"));
    WriteOldFile(QStringLiteral("BC/1043_5.pdf"));
    LogInAndPass();
    // isVisibleTo() asks whether the box would show if the tab did, so the answer does not depend
    // on the tab being on screen.
    EXPECT_TRUE(Control<QCheckBox>("BCDocStatusMatchChk")->isVisibleTo(BC()));
    ASSERT_EQ(SentOf(1).size(), 2);
    for (const FakeRequest& upload : SentOf(1))
        EXPECT_TRUE(upload.callerHeaderLines().contains(QStringLiteral("CV_DocStatus_RestrictTo_Val: Final")))
            << upload.callerHeaderLines().join(u'|').toStdString();
}

TEST_F(BarcodeSourceTest, TheHandlingChoosesWhetherTypesCanBeDesignatedAndTheListMakesTheTabReady)
{
    StoreTab(QStringLiteral("BC"), {});
    LogIn();
    ASSERT_TRUE(BC()->Started());
    EXPECT_FALSE(Control<QCheckBox>("BCDocStatusMatchChk")->isVisibleTo(BC()));
    auto* designated = Control<QRadioButton>("BCDTRB2");
    auto* list = Control<QListWidget>("BCDTsLB");
    // With nothing stored, the choice of designated types is off: it has no meaning while each
    // file simply becomes a new document.
    EXPECT_FALSE(designated->isEnabled());
    EXPECT_FALSE(list->isEnabled());

    QTest::mouseClick(Control<QRadioButton>("BCDHRB2"), Qt::LeftButton);
    EXPECT_TRUE(designated->isEnabled());
    QTest::mouseClick(designated, Qt::LeftButton);
    EXPECT_TRUE(list->isEnabled());
    // Designated, but none chosen: nothing could be handled, and the started tab stops.
    EXPECT_FALSE(BC()->MonitorBtn->isVisibleTo(BC()));
    EXPECT_FALSE(BC()->Started());

    // The handler is set up before the click, because the click on the list opens the picker and
    // the test goes on after that window has closed.
    WhenGridLoaded(QStringLiteral("SVDTsUIFrm"), [](QWidget& window, TreeGridView& grid) {
        grid.selectAllChecks();
        window.findChild<QPushButton*>(QStringLiteral("CloseBtn"))->click();
    });
    QTest::mouseClick(list->viewport(), Qt::LeftButton);
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->item(2)->text(), QStringLiteral("Transcripts"));
    EXPECT_TRUE(BC()->MonitorBtn->isVisibleTo(BC()));

    // Going back to the first handling also resets the choice to all types. Changing to the third
    // afterwards does not bring the designated choice back, so BCDTMode is stored as 1.
    QTest::mouseClick(Control<QRadioButton>("BCDHRB1"), Qt::LeftButton);
    EXPECT_TRUE(Control<QRadioButton>("BCDTRB1")->isChecked());
    EXPECT_FALSE(designated->isEnabled());
    EXPECT_FALSE(list->isEnabled());
    QTest::mouseClick(Control<QRadioButton>("BCDHRB3"), Qt::LeftButton);

    Stop();
    EXPECT_EQ(Setting(QStringLiteral("BC"), QStringLiteral("BCDHMode")), QStringLiteral("3"));
    EXPECT_EQ(Setting(QStringLiteral("BC"), QStringLiteral("BCDTMode")), QStringLiteral("1"));
    // The three chosen types are stored even though the mode is now "all types", so the list is
    // kept apart from the choice whether to use it.
    EXPECT_EQ(Setting(QStringLiteral("BC\\DTs"), QStringLiteral("Count")), QStringLiteral("3"));
    EXPECT_EQ(Setting(QStringLiteral("BC\\DTs"), QStringLiteral("3")), QStringLiteral("5"));
}

TEST_F(BarcodeSourceTest, TheStoredChoicesComeBackAfterLogin)
{
    StoreTab(QStringLiteral("BC"), {{{"BCDHMode", "4"}, {"BCDTMode", "2"}}});
    StoreDesignated({QStringLiteral("4")});
    LogIn();
    EXPECT_TRUE(Control<QRadioButton>("BCDHRB4")->isChecked());
    EXPECT_TRUE(Control<QRadioButton>("BCDTRB2")->isChecked());
    EXPECT_TRUE(Control<QListWidget>("BCDTsLB")->isEnabled());
    ASSERT_EQ(Control<QListWidget>("BCDTsLB")->count(), 1);
    // The settings hold the ID 4 alone; the name shown for it is looked up again after login.
    EXPECT_EQ(Control<QListWidget>("BCDTsLB")->item(0)->text(), QStringLiteral("Letters"));
    // Handling with designated types needs at least one type in the list. The stored one is enough
    // for the tab to start by itself.
    EXPECT_TRUE(BC()->Started());
    Stop();
    EXPECT_EQ(Setting(QStringLiteral("BC"), QStringLiteral("BCDHMode")), QStringLiteral("4"));
    EXPECT_EQ(Setting(QStringLiteral("BC"), QStringLiteral("BCDTMode")), QStringLiteral("2"));
    EXPECT_EQ(Setting(QStringLiteral("BC\\DTs"), QStringLiteral("1")), QStringLiteral("4"));
}
