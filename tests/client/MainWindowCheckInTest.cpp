#include "MainFrmFixture.h"

#include "Activation.h"
#include "CheckInFrm.h"
#include "CheckInTestContext.h"
#include "CommaText.h"
#include "CommandRoutes.h"
#include "InsertDirectoryFrm.h"
#include "FakeServer.h"
#include "MainContext.h"
#include "MainSearch.h"
#include "ModalWindows.h"
#include "RequestsSettled.h"
#include "SVTP.h"
#include "SampleCheckInData.h"
#include "SampleSearchData.h"
#include "SVLUS.h"
#include "SVTxt.h"
#include "TreeGrid.h"
#include "TreeGridView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDropEvent>
#include <QFileSystemModel>
#include <QItemSelectionModel>
#include <QTreeView>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QUrl>

#include <memory>
#include <ostream>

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

    void showWindow()
    {
        window->resize(900, 600);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    // Drops the file at that point of the results tree; the file name, target row and caption of
    // the check-in form it opens.
    QStringList dropAndReadForm(const QPoint& at, const QString& file)
    {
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
        EXPECT_TRUE(QTest::qWaitFor([&] { return !seen.isEmpty(); }, 20000));
        return seen;
    }

    // A check-in form over the window's own results, on the window's request component.
    std::unique_ptr<TCheckInFrm> newForm()
    {
        auto form = std::make_unique<TCheckInFrm>(window->CheckInContext(), window.get());
        form->CallerTP = window->TP;
        return form;
    }

    // Shows the form and clicks its OK once its controls are there.
    static int RunForm(TCheckInFrm& form)
    {
        WhenReady([&] { return form.OKBtn->isEnabled() && form.isVisible(); }, [&] { form.OKBtn->click(); });
        return form.exec();
    }

    TreeGridModel& grid() { return *window->FTV->grid(); }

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
    const qint64 box = 40 + kContainerTagOffset;
    QStringList cells(ResultsColumn::FirstUDF);
    cells[ResultsColumn::DocumentType] = "0";
    cells[ResultsColumn::ID] = "40";
    cells[ResultsColumn::Title] = "Box 40";
    const QModelIndex row = grid().addRow({}, box, cells);
    showWindow();
    const QString file = writeFile("in/Memo.pdf", "x");

    const QStringList seen = dropAndReadForm(window->FTV->visualRect(row).center(), file);

    EXPECT_EQ(seen, (QStringList{file, QString::number(box), "Check-In 'Memo.pdf' into Container 'Box 40'"}));
    EXPECT_EQ(window->CheckInContext().TargetNode(), box);
}

TEST_F(MainWindowCheckInTest, AFileDroppedOnTheEmptyResultsTreeOpensTheForm)
{
    showWindow();
    const QString file = writeFile("in/Memo.pdf", "x");

    const QStringList seen = dropAndReadForm(window->FTV->viewport()->rect().center(), file);

    EXPECT_EQ(seen, (QStringList{file, "0", "Check-In 'Memo.pdf'"}));
}

// The form's reply goes into the tree the searches fill: a row of the results tree's own making,
// with its file's icon and the reply's user-defined column.
TEST_F(MainWindowCheckInTest, ACheckedInRecordShowsInTheResultsTree)
{
    server.reply(52, FakeReply::ok(SimpleEntryForm()));
    auto form = newForm();
    form->FileName = writeFile("in/scan.pdf", "%PDF-1.4 sample");
    form->DTID = QStringLiteral("5");
    form->DTName = QStringLiteral("Invoice");
    form->RequestEntryForm(form->DTID, form->DTName, nullptr, nullptr);

    ASSERT_EQ(RunForm(*form), QDialog::Accepted);

    ASSERT_EQ(form->RecordIDs.size(), 1);
    const QModelIndex row = grid().find(form->RecordIDs.first().toLongLong());
    ASSERT_TRUE(row.isValid());
    EXPECT_FALSE(row.parent().isValid());
    // The reply's empty last line is no row of its own.
    EXPECT_EQ(grid().rowCount(), 1);
    EXPECT_EQ(grid().cell(row, ResultsColumn::Title), "scan");
    EXPECT_EQ(grid().columnCaption(ResultsColumn::FirstUDF), "Document Status");
    EXPECT_EQ(window->UDFNames, QStringList{"Document Status"});
    // The document's icon came with the upload's reply, after the row: the tree has its image.
    EXPECT_EQ(grid().cell(row, ResultsColumn::Filename), "scan.pdf");
    const int icon = window->FTV->cellImage(row.siblingAtColumn(ResultsColumn::Filename));
    EXPECT_GT(icon, 0);
    EXPECT_LT(icon, window->FTV->images().size());
}

// The user picks the type in the first file's form, as on screen.
void ChooseInvoice(TCheckInFrm& form)
{
    ASSERT_TRUE(ActivateNow(form));
    form.DTCB->setFocus();  // entering the combo asks for the types
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.DTCB->findText("Invoice") >= 0; }, 20000));
    const int type = form.DTCB->findText("Invoice");
    form.DTCB->setCurrentIndex(type);
    Q_EMIT form.DTCB->activated(type);
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.OKBtn->isEnabled(); }, 20000));
}

// The sample server's entry form wants a student, picked from the lookup's list, and a number.
// The list comes on entering the lookup, with record caching on as the sample session has it.
void FillSampleEntryForm(TCheckInFrm& form)
{
    auto* student = form.findChild<TSVLUS*>("LUSMDT");
    ASSERT_NE(student, nullptr);
    ASSERT_TRUE(ActivateNow(form));
    student->SetFocus();  // entering the field asks for its rows
    ASSERT_TRUE(QTest::qWaitFor([&] { return student->ComboBox->findText("Carl Gauss") >= 0; }, 20000));
    const int row = student->ComboBox->findText("Carl Gauss");
    student->ComboBox->setCurrentIndex(row);
    Q_EMIT student->ComboBox->activated(row);
    form.findChild<TSVTxt*>("Txt12")->SetText("A-17");
}

// `stavdesk --checkin` into a window that shows no results yet, against the sample server's
// entry form: the one new row shows its type, title and the reply's columns, as a searched row does.
TEST_F(MainWindowCheckInTest, AFileHandedOverIntoEmptyResultsShowsItsRowWithItsType)
{
    window->SetRecordCaching(true);
    showWindow();
    const QString file = writeFile("in/Minutes.pdf", "%PDF-1.4 sample");
    bool accepted = false;
    WhenReady([] { return VisibleWindow<TCheckInFrm>("CheckInFrm") != nullptr; }, [&accepted] {
        TCheckInFrm& form = *VisibleWindow<TCheckInFrm>("CheckInFrm");
        ChooseInvoice(form);
        FillSampleEntryForm(form);
        QObject::connect(&form, &QDialog::accepted, [&accepted] { accepted = true; });
        form.OKBtn->click();
    });

    window->Messages.Host.ShowShellCheckIn({file, "Minutes", false});
    ASSERT_TRUE(QTest::qWaitFor([&] { return accepted && grid().rowCount() == 1; }, 20000));

    const QModelIndex row = grid().index(0, 0);
    const auto shown = [&](int column) { return row.siblingAtColumn(column).data().toString().trimmed(); };
    EXPECT_EQ(shown(ResultsColumn::DocumentType), "Invoice");
    EXPECT_EQ(shown(ResultsColumn::Title), "Minutes");
    EXPECT_EQ(grid().columnCaption(ResultsColumn::FirstUDF), "Document Status");
    EXPECT_EQ(grid().columnCount(), ResultsColumn::FirstUDF + 1);
}

// A check-in into results a search filled: exactly the new record's row joins them, under the
// search's columns, whatever columns the server's reply describes.
TEST_F(MainWindowCheckInTest, ACheckedInRecordJoinsTheSearchsRowsUnderTheirColumns)
{
    const QString config = WriteCommaText({Line({"0", "Student"}), Line({"0", "Document Status"})});
    QStringList searched = {"100", "Invoice", "Old", ""};
    while (searched.size() < 16)
        searched << QString();
    searched << "S-1" << "Closed";
    window->Search().Results.ResultReply(TKWMethod::MethodGetRootRecordsFull,
                                         WriteCommaText({"0", config, Line(searched), "0.1"}), {});
    const QStringList captions = {grid().columnCaption(ResultsColumn::FirstUDF),
                                  grid().columnCaption(ResultsColumn::FirstUDF + 1)};
    ASSERT_EQ(captions, (QStringList{"Student", "Document Status"}));
    server.reply(52, FakeReply::ok(SimpleEntryForm()));
    auto form = newForm();
    form->FileName = writeFile("in/scan.pdf", "%PDF-1.4 sample");
    form->DTID = QStringLiteral("5");
    form->DTName = QStringLiteral("Invoice");
    form->RequestEntryForm(form->DTID, form->DTName, nullptr, nullptr);

    ASSERT_EQ(RunForm(*form), QDialog::Accepted);

    ASSERT_EQ(form->RecordIDs.size(), 1);
    const QModelIndex row = grid().find(form->RecordIDs.first().toLongLong());
    ASSERT_TRUE(row.isValid());
    EXPECT_EQ(grid().rowCount(), 2);
    EXPECT_FALSE(grid().find(0).isValid());
    EXPECT_EQ(grid().columnCount(), ResultsColumn::FirstUDF + 2);
    EXPECT_EQ((QStringList{grid().columnCaption(ResultsColumn::FirstUDF), grid().columnCaption(ResultsColumn::FirstUDF + 1)}),
              captions);
    EXPECT_EQ(grid().cell(row, ResultsColumn::FirstUDF), "");
    EXPECT_EQ(grid().cell(row, ResultsColumn::FirstUDF + 1), "Filed");
    EXPECT_EQ(grid().cell(grid().find(100), ResultsColumn::FirstUDF), "S-1");
}

// Rows a check-in adds where no search put them may be of a type whose icon the tree never asked
// for: the enabled types' icons are listed again. Rows of a search leave that to the search.
TEST_F(MainWindowCheckInTest, ARecordCreatedOutsideASearchSynchronizesTheTypeIcons)
{
    server.reply(52, FakeReply::ok(SimpleEntryForm()));
    server.reply(TKWMethod::MethodEnumIcons, FakeReply::ok(QString()));
    for (bool searched : {true, false}) {
        *window->Search().Query.State.QueryParams = searched ? QStringList{"", "5"} : QStringList{};
        const qsizetype before = server.requestsFor(TKWMethod::MethodEnumIcons).size();
        auto form = newForm();
        form->DTID = QStringLiteral("5");
        form->DTName = QStringLiteral("Invoice");
        form->RequestEntryForm(form->DTID, form->DTName, nullptr, nullptr);

        ASSERT_EQ(RunForm(*form), QDialog::Accepted);

        if (!searched) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return server.requestsFor(TKWMethod::MethodEnumIcons).size() > before; }, 20000));
        }
        ASSERT_TRUE(RequestsSettled());
        EXPECT_EQ(server.requestsFor(TKWMethod::MethodEnumIcons).size(), before + (searched ? 0 : 1))
            << "searched " << searched;
    }
}

struct ModifyCase {
    const char* name;
    QStringList line;  // the 68 reply's line for record 100
    bool rowStays;
    friend void PrintTo(const ModifyCase& c, std::ostream* os) { *os << c.name; }
};

class MainWindowModifyTest : public MainWindowCheckInTest, public ::testing::WithParamInterface<ModifyCase> {};

TEST_P(MainWindowModifyTest, AModifyReplyChangesOrRemovesTheSearchsRow)
{
    const ModifyCase& c = GetParam();
    window->Search().Results.ResultReply(
        TKWMethod::MethodGetRootRecordsFull,
        WriteCommaText({"0", "", Line({"100", "Invoice", "Old", ""}), Line({"101", "Invoice", "Other", ""}), "0.1"}), {});
    grid().setChecked(grid().find(100), true);
    server.reply(70, FakeReply::ok(SimpleEntryForm()));
    server.reply(68, FakeReply::ok(WriteCommaText({Line(c.line)})));
    auto form = newForm();
    form->RecordID = QStringLiteral("100");
    form->RecordTitle = QStringLiteral("Old");

    ASSERT_EQ(RunForm(*form), QDialog::Accepted);

    const QModelIndex row = grid().find(100);
    ASSERT_EQ(row.isValid(), c.rowStays);
    EXPECT_TRUE(grid().find(101).isValid());
    if (c.rowStays) {
        EXPECT_EQ(grid().cell(row, ResultsColumn::Title), "Renamed");
        EXPECT_EQ(grid().cell(row, ResultsColumn::Filename), "new.pdf");
        EXPECT_TRUE(grid().isChecked(row));
    }
}

const ModifyCase kModifyCases[] = {
    {"ARowLineFillsTheRowAndKeepsItsCheck", {"0", "100", "", Line({"100", "Invoice", "Renamed", "new.pdf"}), ""}, true},
    {"ALineOfFourItemsRemovesTheRow", {"0", "100", "", Line({"100", "Invoice", "Renamed", "new.pdf"})}, false},
};
INSTANTIATE_TEST_SUITE_P(Replies, MainWindowModifyTest, ::testing::ValuesIn(kModifyCases),
                         [](const ::testing::TestParamInfo<ModifyCase>& info) { return std::string(info.param.name); });

// Modify Record against the sample server: the form opens with the record's own title, and the
// changed title stays with the record, in the row and for the next search.
TEST_F(MainWindowCheckInTest, TheSampleServerModifiesItsSearchsRecordAndKeepsTheChange)
{
    ServeSampleSearchData(server);
    const qint64 id = 1002;
    const QStringList before = SampleRecordRow(id);
    ASSERT_FALSE(before.isEmpty());
    window->Search().Results.ResultReply(TKWMethod::MethodGetRootRecordsFull,
                                         WriteCommaText({"0", SampleResultConfig(), Line(before), "0.1"}), {});
    auto form = newForm();
    form->RecordID = QString::number(id);
    form->RecordTitle = before.value(kResultTitle);
    QString shownTitle;
    WhenReady([&] { return form->OKBtn->isEnabled() && form->isVisible(); }, [&] {
        auto* title = form->findChild<TSVTxt*>(QStringLiteral("TxtTitle"));
        shownTitle = title->Text();
        title->SetText(QStringLiteral("Memo renamed"));
        form->OKBtn->click();
    });

    ASSERT_EQ(form->exec(), QDialog::Accepted);

    EXPECT_EQ(shownTitle, before.value(kResultTitle));
    EXPECT_EQ(SampleRecordRow(id).value(kResultTitle), "Memo renamed");
    const QModelIndex row = grid().find(id);
    ASSERT_TRUE(row.isValid());
    EXPECT_EQ(grid().cell(row, ResultsColumn::Title), "Memo renamed");
    EXPECT_EQ(grid().cell(row, ResultsColumn::DocumentType), before.value(ResultsColumn::DocumentType));
    ChangeSampleRecord(id, [&before](QStringList& Row) { Row = before; });
}

// With automatic retrieval on, the form opens the focused row's document beside it, but only for
// a checked row whose document the popup offers to view.
TEST_F(MainWindowCheckInTest, TheFormViewsTheFocusedCheckedRowsDocumentWhenRetrievalIsAutomatic)
{
    window->Search().Results.ResultReply(
        TKWMethod::MethodGetRootRecordsFull,
        WriteCommaText({"0", "", Line({"100", "Invoice", "With", "a.pdf"}), Line({"101", "Invoice", "Without", ""}),
                        "0.1"}),
        {});
    int viewed = 0;
    window->Context().Commands().Route(QStringLiteral("PUMViewDocument"), [&viewed] { ++viewed; });
    struct Case {
        bool automatic;
        qint64 focused;
        bool checked;
        int views;
    };
    const Case cases[] = {{true, 100, true, 1}, {false, 100, true, 0}, {true, 100, false, 0}, {true, 101, true, 0}};
    for (const Case& c : cases) {
        window->MainMenuViewAutomaticDocumentRetrieval->setChecked(c.automatic);
        const QModelIndex row = grid().find(c.focused);
        grid().setChecked(row, c.checked);
        window->FTV->setCurrentIndex(row);
        viewed = 0;
        auto form = newForm();
        form->show();
        form->reject();
        EXPECT_EQ(viewed, c.views) << "automatic " << c.automatic << ", row " << c.focused << ", checked " << c.checked;
    }
}

struct EntryFormCase {
    const char* name;
    QString form;  // the 52 reply
    void (*fill)(TCheckInFrm&);  // what the user enters beyond the type; none: nothing
    friend void PrintTo(const EntryFormCase& c, std::ostream* os) { *os << c.name; }
};

class MainWindowInsertDirectoryTest : public MainWindowCheckInTest,
                                      public ::testing::WithParamInterface<EntryFormCase> {};

// Insert from a folder as the main window's command opens it: the first file's form is filled by
// the user, the other two go in with the same entry, each through the one kept form, whatever
// fields the form has.
TEST_P(MainWindowInsertDirectoryTest, EveryFileOfAFolderGoesInThroughTheOneEntryForm)
{
    server.reply(52, FakeReply::ok(GetParam().form));
    window->SetRecordCaching(true);
    const QString folder = makeFolder("scans");
    for (const char* name : {"a.pdf", "b.pdf", "c.pdf"})
        writeFile(QStringLiteral("scans/") + name, "%PDF-1.4 sample");
    showWindow();
    bool inserted = false;
    WhenReady([] { return VisibleWindow<TInsertDirectoryFrm>("InsertDirectoryFrm") != nullptr; }, [&] {
        auto* insert = VisibleWindow<TInsertDirectoryFrm>("InsertDirectoryFrm");
        // The user picks the folder in the tree; the list then shows its files, all selected.
        auto* folders = qobject_cast<QFileSystemModel*>(insert->DirTree->model());
        insert->DirTree->setCurrentIndex(folders->index(folder));
        const bool listed = QTest::qWaitFor([&] {
            const QModelIndexList rows = insert->FileList->selectionModel()->selectedRows();
            return rows.size() == 3 && rows.first().parent() == insert->FileList->rootIndex();
        }, 20000);
        EXPECT_TRUE(listed) << "the folder's files were never listed";
        insert->DocumentFilenamesAsTitleChk->setChecked(true);
        insert->SameDocumentTypeChk->setChecked(true);
        insert->SameMetadataChk->setChecked(true);
        WhenReady([] { return VisibleWindow<TCheckInFrm>("CheckInFrm") != nullptr; }, [] {
            TCheckInFrm& form = *VisibleWindow<TCheckInFrm>("CheckInFrm");
            ChooseInvoice(form);
            if (GetParam().fill)
                GetParam().fill(form);
            form.OKBtn->click();
        });
        if (listed)
            insert->InsertBtn->click();
        inserted = true;
        insert->close();
    });

    window->Context().Commands().RunCommand(QStringLiteral("PUMInsertFromDirectory"));

    EXPECT_TRUE(inserted);
    EXPECT_EQ(dialogs.messageTexts(), QStringList{"3 / 3 Documents successfully inserted."}) << dialogs.messageTexts().join("\n").toStdString();
    const QList<FakeRequest> creates = server.requestsFor(53);
    ASSERT_EQ(creates.size(), 3);
    EXPECT_EQ(creates[2].postParams().value(4), "c");
    EXPECT_EQ(server.requestsFor(1).size(), 3);
    // The types are asked for at most once (not at all while an earlier session's are cached).
    EXPECT_LE(server.requestsFor(47).size(), 1);
    EXPECT_EQ(server.requestsFor(52).size(), 1);
}

const EntryFormCase kEntryFormCases[] = {
    {"SimpleFields", SimpleEntryForm(), nullptr},
    {"AStudentLookup", SampleEntryForm(), FillSampleEntryForm},
};
INSTANTIATE_TEST_SUITE_P(Forms, MainWindowInsertDirectoryTest, ::testing::ValuesIn(kEntryFormCases),
                         [](const ::testing::TestParamInfo<EntryFormCase>& info) { return std::string(info.param.name); });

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

// The sample session caches the students on this computer, and the first form of a session opens
// before any list of them was loaded.
class SampleSessionModifyTest : public mainfrmtest::SampleServerWindowTest {
protected:
    // The record's row in the results, focused and checked, as a search shows it.
    static void showRecord(TMainFrm& Main, qint64 ID)
    {
        Main.Search().Results.ResultReply(TKWMethod::MethodGetRootRecordsFull,
                                          WriteCommaText({"0", SampleResultConfig(), Line(SampleRecordRow(ID)), "0.1"}), {});
        TreeGridModel& rows = *Main.FTV->grid();
        Main.FTV->setCurrentIndex(rows.find(ID));
        rows.setChecked(rows.find(ID), true);
    }

    // The caption of the Modify Record form the act opens and the text its student field shows
    // when the form is ready; the form is cancelled then.
    static QStringList modifyFormOpenedBy(const std::function<void()>& Act)
    {
        QStringList shown;
        WhenReady([] { TCheckInFrm* form = VisibleWindow<TCheckInFrm>("CheckInFrm"); return form && form->OKBtn->isEnabled(); },
                  [&shown] {
                      TCheckInFrm& form = *VisibleWindow<TCheckInFrm>("CheckInFrm");
                      shown = {form.windowTitle(), form.findChild<TSVLUS*>("LUSMDT")->ComboBox->currentText()};
                      form.reject();
                  });
        Act();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !shown.isEmpty(); }, 20000));
        return shown;
    }
};

const QStringList kRecord1020Form = {"Modify Record 'Transcript S-20120' (#1020)", "Emmy Noether"};

TEST_F(SampleSessionModifyTest, ModifyRecordFromTheResultsShowsTheRecordsStudent)
{
    TMainFrm& main = logInAs(QStringLiteral("ann"));
    showRecord(main, 1020);

    EXPECT_EQ(modifyFormOpenedBy([&] { main.Context().Commands().RunCommand(QStringLiteral("PUMModifyRecord")); }),
              kRecord1020Form);
}

// The remote publisher, logged in to the portal, transfers a document to the DMS: the window logs
// back in to the DMS, files the document, and the record it was filed under opens by itself.
TEST_F(SampleSessionModifyTest, TheRecordATransferToTheDMSOpensShowsItsStudent)
{
    TMainFrm& main = logInAs(QStringLiteral("remote-publisher"));
    main.MenuFilePortalLogin->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return PortalProfile.PortalSession && CurrentProfile.LoggedIn && !main.LoginDialog().isVisible(); },
                                20000));
    showRecord(main, 1020);

    EXPECT_EQ(modifyFormOpenedBy([&] { main.Context().Commands().RunCommand(QStringLiteral("PUMTransferToDMS")); }),
              kRecord1020Form);
    EXPECT_FALSE(PortalProfile.PortalSession);
}

}  // namespace
