// The Upload source: a document-type name and a key in the file name find the record of that type
// under the key's master record, or make them, and the file becomes its document.

#include "ClientSourceFixture.h"

#include "ModalWindows.h"
#include "TreeGridView.h"
#include "UploadSource.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QThread>

namespace {

struct NameCase {
    const char* name;
    friend void PrintTo(const NameCase& c, std::ostream* os) { *os << c.name; }
    const char* file;
    const char* delimiter;
    bool dtFirst;
    // The three results are joined into one string, so an empty one shows as nothing between or
    // after the bars.
    const char* parts;  // document type | key | upload name
};

class UploadNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(UploadNameTest, TheNameGivesTypeKeyAndUploadName)
{
    const NameCase& c = GetParam();
    const service::TUploadName name =
        service::ReadUploadName(QString::fromUtf8(c.file), QString::fromUtf8(c.delimiter), c.dtFirst);
    EXPECT_EQ(QStringList({name.DTName, name.Key, name.UploadName}).join(u'|'), QString::fromUtf8(c.parts));
}

// A name without the delimiter becomes the key and leaves the type empty. The upload name is
// filled just for the double extension, where "Invoices_10042.tif.pdf" loses its inner ".tif".
// With "~" chosen an underscore is ordinary text, so "10_042" stays whole.
const NameCase kNames[] = {
    {"TypeFirst", "Invoices_10042.pdf", "_", true, "Invoices|10042|"},
    {"KeyFirst", "10042_Invoices.pdf", "_", false, "Invoices|10042|"},
    {"DoubleExtension", "Invoices_10042.tif.pdf", "_", true, "Invoices|10042|Invoices_10042.pdf"},
    {"ThreeParametersUseTwo", "A_B_C.pdf", "_", true, "A|B|"},
    {"NoDelimiterTypeFirst", "Invoices10042.pdf", "_", true, "|Invoices10042|"},
    {"Tilde", "Invoices~10_042.pdf", "~", true, "Invoices|10_042|"},
};

INSTANTIATE_TEST_SUITE_P(Names, UploadNameTest, ::testing::ValuesIn(kNames),
                         [](const auto& info) { return std::string(info.param.name); });

// Looks the key up as a value of field 31 and reads the type before the delimiter:
// "Invoices_12345.pdf" asks for client 12345.
const ClientSourceTest::Settings kByPrimary = {
    {"MDTUDFName", "Client Number"}, {"MDTUDFID", "31"}, {"DTIsFirstParam", "1"}};

}  // namespace

class UploadSourceTest : public ClientSourceTest {
protected:
    service::TSourceTab* Upload() const { return window->Tab(QStringLiteral("Upload")); }
};

// "Invoices" becomes type 3 and 12345 master 901; 186 then finds record 7101 for that pair, and
// the upload goes to it. Method 53, which would make a record, must not be sent.
TEST_F(UploadSourceTest, AFoundRecordTakesTheFileWithoutANewRecord)
{
    StoreTab(QStringLiteral("Upload"), {kByPrimary});
    const QString path = WriteOldFile(QStringLiteral("Upload/Invoices_12345.pdf"), "%PDF-1.4 invoice");
    LogInAndPass();
    ASSERT_TRUE(Upload()->Started());
    // The size is asserted before [0] is used, since indexing an empty list is invalid.
    ASSERT_EQ(SentOf(162).size(), 1);
    EXPECT_EQ(SentOf(162)[0].callerHeaderLines(), QStringList({"UDFID: 31", "UDFFormat: 0", "UDFValue: 12345"}));
    ASSERT_EQ(SentOf(186).size(), 1);
    EXPECT_EQ(SentOf(186)[0].callerHeaderLines(),
              QStringList({"DT: 3", "MDT: 901", "SuppressErr: 1", "NonElectronic: 1", "Revision: 0"}));
    EXPECT_TRUE(SentOf(53).isEmpty());
    ASSERT_EQ(SentOf(1).size(), 1);
    EXPECT_EQ(SentOf(1)[0].callerHeaderLines().mid(0, 3),
              QStringList({"CV_DS_HY: CV_DS_HY_Upload", "ID: 7101", "SuppressOriginalFN: 0"}));
    EXPECT_EQ(SentOf(1)[0].body, QByteArray("%PDF-1.4 invoice"));
    EXPECT_FALSE(QFileInfo::exists(path));
}

// A record lookup answered with something that names no record says nothing about the record.
TEST_F(UploadSourceTest, ALookupReplyOfNoRecordIDLeavesTheFileWithoutANewRecord)
{
    StoreTab(QStringLiteral("Upload"), {kByPrimary});
    const QString path = WriteOldFile(QStringLiteral("Upload/Invoices_12345.pdf"));
    // The reply succeeds as HTTP but holds no number. Were it taken for "no such record", 53 would
    // follow and could make a duplicate of a record that exists.
    server.replyOnce(186, FakeReply::ok("<html>Busy</html>"));
    LogInAndPass();
    EXPECT_EQ(SentOf(186).size(), 1);
    EXPECT_TRUE(SentOf(53).isEmpty());
    EXPECT_TRUE(SentOf(1).isEmpty());
    EXPECT_TRUE(QFileInfo::exists(path));
}

TEST_F(UploadSourceTest, AMissingMasterIsCreatedWithTheChosenWorkflowAndThenTheRecord)
{
    // These settings are added to those of kByPrimary; without CreateUponLookupFailure an unknown
    // key leaves the file in place.
    StoreTab(QStringLiteral("Upload"), {kByPrimary, {{"CreateUponLookupFailure", "1"}, {"RWFID", "2"},
                                                     {"RWFName", "Review"}, {"SuppressOriginalFilename", "1"}}});
    const QString path = WriteOldFile(QStringLiteral("Upload/Letters_55555.pdf"));
    LogInAndPass();
    auto* workflows = Upload()->findChild<QComboBox*>(QStringLiteral("UploadRWFCB"));
    ASSERT_TRUE(workflows);
    EXPECT_TRUE(workflows->isEnabled());
    EXPECT_EQ(workflows->currentText(), QStringLiteral("Review"));
    ASSERT_EQ(SentOf(110).size(), 1);
    EXPECT_EQ(SentOf(110)[0].callerHeaderLines(), QStringList({"ReturnID: 1"}));
    // The new master gets workflow 2 and carries the key in field 31, the field it was looked up
    // by.
    EXPECT_EQ(SentOf(110)[0].postParams(), QStringList({"", "2", "31\r\n55555\r\n"}));
    // 950 is the master that 110 has just made. The record lookup still runs under it, finds
    // nothing, and 53 then makes the record with type 4, "Letters".
    EXPECT_EQ(SentOf(186)[0].header(u"MDT"), QStringLiteral("950"));
    ASSERT_EQ(SentOf(53).size(), 1);
    EXPECT_EQ(SentOf(53)[0].postParams(), QStringList({"4", "0", "", "", "", "", "0", "0", "950", "", "-1"}));
    EXPECT_EQ(SentOf(53)[0].callerHeaderLines(), QStringList({"DefaultValues: 1"}));
    ASSERT_EQ(SentOf(1).size(), 1);
    EXPECT_EQ(SentOf(1)[0].header(u"SuppressOriginalFN"), QStringLiteral("1"));
    EXPECT_FALSE(QFileInfo::exists(path));
}

// In this lookup mode the key is itself the master's ID, so 901 goes straight into the record
// lookup and no 162 is sent. The type is matched without regard to case: "invoices" still gives
// type 3.
TEST_F(UploadSourceTest, ByIDWithAnExcludedTypeAndADoubleExtension)
{
    StoreTab(QStringLiteral("Upload"), {{{"DTIsFirstParam", "1"}, {"UploadMDTLookupMode", "2"}}});
    // A damaged count: the list ends at its first missing entry, and the next save writes the true count.
    SetSetting(QStringLiteral("Upload\\DTExclusions"), QStringLiteral("Count"), QStringLiteral("2000000000"));
    SetSetting(QStringLiteral("Upload\\DTExclusions"), QStringLiteral("1"), QStringLiteral("3"));
    const QString path = WriteOldFile(QStringLiteral("Upload/invoices_901.tif.pdf"));
    const QString noMaster = WriteOldFile(QStringLiteral("Upload/Invoices_0.pdf"));
    LogInAndPass();
    EXPECT_TRUE(SentOf(162).isEmpty());
    // Two files were waiting but one lookup was sent: the file with key "0" is stopped before it.
    ASSERT_EQ(SentOf(186).size(), 1);
    // An excluded type asks for no revision.
    EXPECT_EQ(SentOf(186)[0].callerHeaderLines(), QStringList({"DT: 3", "MDT: 901", "SuppressErr: 1", "NonElectronic: 1"}));
    ASSERT_EQ(SentOf(1).size(), 1);
    EXPECT_EQ(SentOf(1)[0].header(u"Filename"), QStringLiteral("invoices_901.pdf"));
    EXPECT_FALSE(QFileInfo::exists(path));
    // Key "0" is no master record; without "Create upon Lookup Failure" the file stays.
    EXPECT_TRUE(QFileInfo::exists(noMaster));

    // The settings are read after Stop(), which is when the tab has saved them.
    Stop();
    EXPECT_EQ(Setting(QStringLiteral("Upload\\DTExclusions"), QStringLiteral("1")), QStringLiteral("3"));
    EXPECT_EQ(Setting(QStringLiteral("Upload\\DTExclusions"), QStringLiteral("Count")), QStringLiteral("1"));
    EXPECT_EQ(Setting(QStringLiteral("Upload"), QStringLiteral("UploadMDTLookupMode")), QStringLiteral("2"));
}

// "1" is the second entry of the delimiter list, "~". The file can go only if its name is really
// cut there, as it holds no underscore.
TEST_F(UploadSourceTest, TheDelimiterIsKeptAsItsPlaceInTheList)
{
    StoreTab(QStringLiteral("Upload"), {kByPrimary, {{"Delimiter", "1"}}});
    const QString path = WriteOldFile(QStringLiteral("Upload/Invoices~12345.pdf"));
    LogInAndPass();
    EXPECT_EQ(Upload()->findChild<QComboBox*>(QStringLiteral("UploadDelimiterCB"))->currentText(), QStringLiteral("~"));
    EXPECT_FALSE(QFileInfo::exists(path));
    Stop();
    EXPECT_EQ(Setting(QStringLiteral("Upload"), QStringLiteral("Delimiter")), QStringLiteral("1"));
}

// Client 99999 is unknown and creation is off, so the first pass fails after its 162. The second
// pass falls within the 30 seconds and sends nothing; once the interval is 1 second and 1100 ms
// have gone by, the third looks the key up again.
TEST_F(UploadSourceTest, AFileLeftInPlaceIsTriedAgainOnlyAPollIntervalAfterItsFailure)
{
    StoreTab(QStringLiteral("Upload"), {kByPrimary});
    const QString path = WriteOldFile(QStringLiteral("Upload/Invoices_99999.pdf"));
    // The next pass comes surely within this interval, however slow the machine; the file is older.
    OpenWindow().SetPollInterval(30);
    LogInAndPass();
    EXPECT_EQ(SentOf(162).size(), 1);
    Pass();
    EXPECT_EQ(SentOf(162).size(), 1);
    // The file is put off, not dropped: it still stands in the queue.
    EXPECT_EQ(Upload()->Vars.FileQueue, QStringList({path}));
    window->SetPollInterval(1);
    QThread::msleep(1100);
    Pass();
    EXPECT_EQ(SentOf(162).size(), 2);
    EXPECT_TRUE(QFileInfo::exists(path));
}

TEST_F(UploadSourceTest, TheWorkflowListComesFromItsOwnRequestAndStartsEmpty)
{
    StoreTab(QStringLiteral("Upload"), {kByPrimary, {{"CreateUponLookupFailure", "1"}}});
    LogIn();
    auto* workflows = Upload()->findChild<TSVDropDownCombo*>(QStringLiteral("UploadRWFCB"));
    ASSERT_TRUE(workflows);
    workflows->showPopup();
    QElapsedTimer guard;
    guard.start();
    // The list is filled by a reply that arrives through the event loop. The ten-second guard
    // turns a reply that never comes into a failed count instead of a hang.
    while (workflows->count() < 3 && guard.elapsed() < 10'000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    workflows->hidePopup();
    ASSERT_EQ(workflows->count(), 3);
    EXPECT_EQ(workflows->itemText(0), QString());
    EXPECT_EQ(workflows->itemText(2), QStringLiteral("Review"));
    workflows->setCurrentIndex(2);
    // setCurrentIndex does not emit activated, which Qt keeps for a user's choice, so the test
    // emits it to have the choice stored in Vars.
    workflows->activated(2);
    EXPECT_EQ(Upload()->Vars.RWFID, 2);
    EXPECT_EQ(Upload()->Vars.RWFName, QStringLiteral("Review"));
    Stop();
    EXPECT_EQ(Setting(QStringLiteral("Upload"), QStringLiteral("RWFID")), QStringLiteral("2"));
    EXPECT_EQ(Setting(QStringLiteral("Upload"), QStringLiteral("RWFName")), QStringLiteral("Review"));
}

TEST_F(UploadSourceTest, TheExclusionsAreTheTypesCheckedInTheDocumentTypeList)
{
    StoreTab(QStringLiteral("Upload"), {kByPrimary});
    LogIn();
    auto* exclusions = Upload()->findChild<QListWidget*>(QStringLiteral("UploadDTsLB"));
    ASSERT_TRUE(exclusions);
    // Registered before the click, so that the type window is answered when its grid has loaded.
    WhenGridLoaded(QStringLiteral("SVDTsUIFrm"), [](QWidget& window, TreeGridView& grid) {
        grid.selectAllChecks();
        window.findChild<QPushButton*>(QStringLiteral("CloseBtn"))->click();
    });
    // The click goes to the viewport, because that is the widget of a Qt item view that receives
    // the mouse events.
    QTest::mouseClick(exclusions->viewport(), Qt::LeftButton);
    QStringList names;
    for (int i = 0; i < exclusions->count(); ++i)
        names.append(exclusions->item(i)->text());
    EXPECT_EQ(names, QStringList({"Invoices", "Letters", "Transcripts"}));
}
