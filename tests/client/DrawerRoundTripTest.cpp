#include "MainFrmFixture.h"

#include "CommandRoutes.h"
#include "DocumentRetrieval.h"
#include "KWTrays.h"
#include "MainFeatures.h"
#include "ResultsPopup.h"
#include "WorkTraysFrm.h"

#include "CommaText.h"
#include "FakeServer.h"
#include "OpenRecorder.h"
#include "SVEntryForm.h"
#include "SVFormats.h"
#include "SVTP.h"
#include "SampleDocuments.h"
#include "SampleDrawers.h"
#include "SampleSearchData.h"
#include "TreeGridView.h"

#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QTest>

namespace {

using mainfrmtest::MainFrmTest;

constexpr int kWait = 20'000;  // ms; a guard against a hang, never a measure
constexpr qint64 kRecord = 1003;  // a sample record whose document is a .docx
constexpr qint64 kSecondRecord = 1002;  // one whose document is a PDF

// A document checked out of the sample server into the drawer "My Documents" and checked in again
// from the drawers window, as a user does it: the drawer lives in the user's documents folder
// under the server and the database.
class DrawerRoundTripTest : public MainFrmTest {
protected:
    void SetUp() override
    {
        MainFrmTest::SetUp();
        ServeSampleDocuments(server);
        ServeSampleDrawers(server);
        documents = makeFolder("Documents");
        writeFile("../config/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"" + documents.toUtf8() + "\"\n");
        CurrentProfile.Host = QStringLiteral("127.0.0.1");
        CurrentProfile.DB = QStringLiteral("Sample Server");
        CurrentProfile.UN = QStringLiteral("ann");
        CurrentProfile.ModifyDocument = true;
        CurrentProfile.ReviseDocument = true;
        TMainFrm& main = createWindowOn(server.port());
        main.Preferences.ViewDocNotify = false;
        drawers = std::make_unique<TWorkTraysFrm>();
        drawers->Context = &main.Context();
        WorkTraysFrm = drawers.get();
        // The drawers' last column as the sample session names it.
        main.ReloadTrays(filePath("Work Trays/127.0.0.1/Sample Server/ann") + u'/', QStringLiteral("Due Back"),
                         makeFolder("PDF Trays") + u'/');
        for (const qint64 record : {kRecord, kSecondRecord}) {
            const TResultsRowText row = *ReadResultsRow(WriteCommaText(SampleRecordRow(record)));
            main.FTV->grid()->addRow({}, row.Tag, row.Cells);
        }
    }

    void TearDown() override
    {
        drawers.reset();
        CheckOutTrays = {};
        PDFTrays = {};
        MainFrmTest::TearDown();
    }

    // Checks Record out into "My Documents"; the path of the file the drawer lists.
    QString checkOut(qint64 Record)
    {
        TDocumentRetrieval& retrieval = window->Features().Retrieval();
        QMenu& menu = *window->Features().Popup->Submenu(QStringLiteral("PUMCheckOut"));
        Q_EMIT menu.aboutToShow();
        window->Context().Commands().Popup.CommandNode = window->FTV->grid()->find(Record);
        menu.actions().value(0)->trigger();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !retrieval.Loop.Running() && !retrieval.DocTP; }, kWait));
        const TKWTray& drawer = *CheckOutTrays.Tray(1);
        return drawer.Docs.isEmpty() ? QString() : drawer.Dir + drawer.Docs.last().Filename;
    }

    // The drawers window's row of Record's document.
    QModelIndex drawerRow(qint64 Record) const
    {
        const TreeGridModel& grid = *drawers->FTV->grid();
        for (int row = 0; row < grid.rowCount(); ++row) {
            if (grid.cell(grid.index(row, 0), TWorkTraysFrm::ColID) == QString::number(Record))
                return grid.index(row, 0);
        }
        return {};
    }

    // Checks Record's document in from the drawers window by Command; the upload the server
    // received. Its row has left the window when this returns.
    FakeRequest checkIn(qint64 Record, void (TWorkTraysFrm::*Command)(), TKWMethod Method)
    {
        drawers->show();
        const QModelIndex row = drawerRow(Record);
        EXPECT_TRUE(row.isValid()) << Record << " is not listed";
        drawers->FTV->setCurrentIndex(row);
        const qsizetype sent = server.requestsFor(Method).size();
        (drawers.get()->*Command)();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !drawerRow(Record).isValid(); }, kWait)) << Record << " stays listed";
        return server.requestsFor(Method).value(sent);
    }

    FakeServer server;
    OpenRecorder opener;
    QString documents;
    std::unique_ptr<TWorkTraysFrm> drawers;
};

TEST_F(DrawerRoundTripTest, CheckedOutDocumentsGoBackAsReplacementAndAsNewRevision)
{
    const auto document = SampleRecordDocument(QString::number(kRecord));
    ASSERT_TRUE(document && document->FileName.endsWith(".docx"));
    const auto second = SampleRecordDocument(QString::number(kSecondRecord));
    ASSERT_TRUE(second);
    const QString drawer = documents + "/Tutorvale/Check-Out Drawer/127.0.0.1/Sample Server/";
    const QString expected = drawer + QFileInfo(document->FileName).completeBaseName() + ".1003.docx";

    ASSERT_EQ(checkOut(kRecord), expected);
    EXPECT_TRUE(QFile::exists(expected));
    EXPECT_EQ(opener.opened, QStringList{expected});
    ASSERT_EQ(checkOut(kSecondRecord), drawer + QFileInfo(second->FileName).completeBaseName() + ".1002.pdf");
    drawers->show();
    const TreeGridModel& grid = *drawers->FTV->grid();
    ASSERT_EQ(grid.rowCount(), 2);
    EXPECT_EQ(grid.columnCaption(TWorkTraysFrm::ColMDT), "Due Back");
    const QString dueBack = grid.cell(drawerRow(kRecord), TWorkTraysFrm::ColMDT);
    TDateTime date;
    EXPECT_TRUE(TryStrToDate(dueBack, date)) << "not a date in the session's format: " << dueBack.toStdString();

    const FakeRequest replacement =
        checkIn(kRecord, &TWorkTraysFrm::PUMCheckInAsReplacementClick, TKWMethod::MethodCheckInModify);
    EXPECT_EQ(replacement.header(u"ID"), "1003");
    EXPECT_EQ(replacement.header(u"Filename"), document->FileName);
    EXPECT_EQ(replacement.body, document->Bytes);
    EXPECT_FALSE(QFile::exists(expected)) << "a replacement's local copy goes";
    EXPECT_TRUE(drawers->isVisible()) << "the window closes while it still lists a document";
    EXPECT_EQ(grid.rowCount(), 1);

    ASSERT_EQ(checkOut(kRecord), expected) << "the replaced copy is gone, so no earlier copy is kept aside";
    const FakeRequest revision =
        checkIn(kRecord, &TWorkTraysFrm::PUMCheckInAsNewRevisionClick, TKWMethod::MethodCheckInRevision);
    EXPECT_EQ(revision.header(u"Filename"), document->FileName);
    EXPECT_EQ(revision.body, document->Bytes);
    EXPECT_TRUE(drawers->isVisible());

    const FakeRequest last =
        checkIn(kSecondRecord, &TWorkTraysFrm::PUMCheckInAsReplacementClick, TKWMethod::MethodCheckInModify);
    EXPECT_EQ(last.header(u"ID"), "1002");
    EXPECT_EQ(last.body, second->Bytes);
    EXPECT_FALSE(drawers->isVisible()) << "the window stays open with nothing listed";
    EXPECT_TRUE(dialogs.messageTexts().isEmpty()) << dialogs.messageTexts().join("\n").toStdString();

    // Nothing checked in stays listed, in the window or in the drawer's file.
    ASSERT_TRUE(SaveDrawers(0));
    QStringList lines;
    ASSERT_TRUE(TrayFiles::Read(CheckOutTrays.Dir + DrawerFileName("My Documents"), lines));
    EXPECT_EQ(lines, QStringList{CheckOutTrays.Tray(1)->Dir});
}

}  // namespace
