#include "MainFrmFixture.h"

#include "CheckInFrm.h"
#include "FakeServer.h"
#include "ModalWindows.h"
#include "SVTP.h"
#include "SampleCheckInData.h"
#include "TreeGrid.h"
#include "TreeGridView.h"

#include <QDropEvent>
#include <QMimeData>
#include <QTest>
#include <QUrl>

namespace {

using mainfrmtest::MainFrmTest;

class MainWindowCheckInTest : public MainFrmTest {
protected:
    void SetUp() override
    {
        MainFrmTest::SetUp();
        CurrentProfile.CreateRecord = true;
        CurrentProfile.CreateDocument = true;
        AddSampleCheckInReplies(server);
        TMainFrm& main = createWindow();
        main.TP->Server.Server = QStringLiteral("127.0.0.1");
        main.TP->Server.Port = server.port();
        main.TP->Server.DocPort = server.port();
    }

    FakeServer server;
};

TEST_F(MainWindowCheckInTest, AFileHandedOverOpensTheFormForIt)
{
    const QString file = writeFile("in/Minutes.pdf", "x");
    QStringList seen;
    WhenReady([] { return VisibleWindow<TCheckInFrm>("CheckInFrm") != nullptr; }, [&seen] {
        TCheckInFrm* form = VisibleWindow<TCheckInFrm>("CheckInFrm");
        seen = {form->FileName, form->DefaultTitle, form->DTID, form->windowTitle()};
        form->reject();
    });

    window->Messages.Host.ShowShellCheckIn({file, "Minutes", false});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !seen.isEmpty(); }, 20000));

    EXPECT_EQ(seen, (QStringList{file, "Minutes", "0", "Check-In 'Minutes.pdf'"}));
}

TEST_F(MainWindowCheckInTest, AFileDroppedOnAContainerRowGoesIntoThatContainer)
{
    TreeGridModel& grid = *window->FTV->grid();
    const qint64 box = 40 + kContainerTagOffset;
    QStringList cells(ResultsColumn::FirstUDF);
    cells[ResultsColumn::DocumentType] = "0";
    cells[ResultsColumn::ID] = "40";
    cells[ResultsColumn::Title] = "Box 40";
    const QModelIndex row = grid.addRow({}, box, cells);
    window->resize(900, 600);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    const QPoint at = window->FTV->visualRect(row).center();
    const QString file = writeFile("in/Memo.pdf", "x");
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(file)});
    QStringList seen;
    WhenReady([] { return VisibleWindow<TCheckInFrm>("CheckInFrm") != nullptr; }, [&seen] {
        TCheckInFrm* form = VisibleWindow<TCheckInFrm>("CheckInFrm");
        seen = {form->FileName, QString::number(form->TargetNode), form->windowTitle()};
        form->reject();
    });

    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window->FTV->viewport(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window->FTV->viewport(), &drop);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !seen.isEmpty(); }, 20000));

    EXPECT_EQ(seen, (QStringList{file, QString::number(box), "Check-In 'Memo.pdf' into Container 'Box 40'"}));
}

TEST_F(MainWindowCheckInTest, ADropOfAFolderOrOfTwoFilesIsRefused)
{
    QMimeData folder;
    folder.setUrls({QUrl::fromLocalFile(makeFolder("in"))});
    QMimeData two;
    two.setUrls({QUrl::fromLocalFile(writeFile("a.pdf", "a")), QUrl::fromLocalFile(writeFile("b.pdf", "b"))});
    for (QMimeData* data : {&folder, &two}) {
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        enter.ignore();
        QCoreApplication::sendEvent(window->FTV->viewport(), &enter);
        EXPECT_FALSE(enter.isAccepted());
    }
}

}  // namespace
