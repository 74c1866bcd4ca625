/*
 * Checks which items the results tree's popup menus offer for a row, and that a menu click, a key,
 * a double click or a dropped file ends at the right command. The fixture fills the tree from a
 * server reply and gives some commands routes that only note their names in a list, which the
 * tests compare. Preparing a popup sets captions, visibility and the rows kept in the shared popup
 * state; running a command by name prepares it again and refuses an item that is then hidden.
 * Selection, rights and preferences must therefore be set before the command is run.
 */
#include "SearchFixture.h"

#include "CommandRoutes.h"
#include "ResultsPopup.h"
#include "ResultsTree.h"

#include "SVTKWProfiles.h"

#include "Activation.h"
#include "CaseName.h"

#include <QAction>
#include <QClipboard>
#include <QMenu>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>

using namespace searchtest;

namespace {

// Container tags are shifted by an offset, so container 300 and a record numbered 300 can stand in
// the same tree without sharing a tag.
constexpr qint64 kBox = 300 + kContainerTagOffset;

// The results popup over the search features' fake window, with one record with a document,
// one without and a container; every command's route records that it ran.
class ResultsPopupTest : public SearchTest {
protected:
    void SetUp() override
    {
        SearchTest::SetUp();
        CurrentProfile = {};
        PortalProfile = {};
        // An empty profile has no rights, and the popup hides what the user may not do, so the
        // rights are given here. One test takes one of them away again.
        CurrentProfile.CreateRecord = CurrentProfile.ModifyRecord = CurrentProfile.DeleteRecord = true;
        CurrentProfile.CreateDocument = CurrentProfile.ModifyDocument = true;
        CurrentProfile.MDTName = QStringLiteral("Student");
        popup = std::make_unique<TResultsPopup>(*context, *search);
        deliver(TKWMethod::MethodGetRootRecordsFull,
                ResultsReply("0", {}, {RecordRow("12", "Invoice", "March invoice", "march.pdf"),
                                       RecordRow("13", "Memo", "Note"), {"300", "Archive box 3"}}));
        // The names are string literals, so the pointer each route captures stays good after the
        // loop. An item that is not in this list, such as PUMPrintRecord, has no route here.
        for (const char* item : {"PUMModifyRecord", "PUMDeleteRecord", "PUMDeleteContainer", "PUMHistory",
                                 "PUMCreateRecord", "PUMModifyDT", "PUMViewDocument", "DragDropPUMModifyDocument"})
            commands().Route(QString::fromLatin1(item), [this, item] { ran << QString::fromLatin1(item); });
    }

    void TearDown() override
    {
        // The popup was built on the base fixture's context and search, so it goes before they do.
        popup.reset();
        CurrentProfile = {};
        SearchTest::TearDown();
    }

    TCommandRoutes& commands() { return context->commands; }

    void select(qint64 Tag) { context->tree->setCurrentIndex(grid().find(Tag)); }

    QAction* item(const char* Name) { return popup->Item(QString::fromLatin1(Name)); }

    std::unique_ptr<TResultsPopup> popup;
    // The names of the commands that ran, in order. Comparing the whole list also shows that
    // nothing else ran and nothing ran twice.
    QStringList ran;
};

TEST_F(ResultsPopupTest, BothMenusHoldEveryItemByNameWithTheKeysTheTreeCarriesOut)
{
    ASSERT_EQ(popup->PUM->objectName(), "PUM");
    ASSERT_EQ(popup->DragDropPUM->objectName(), "DragDropPUM");
    for (const char* name : {"PUMCreateDocument", "PUMModifyDocumentAsReplacement", "PUMRenameDocumentToOriginalFilename",
                             "PUMRavelbookCat_CopyJob", "PUMCommentSheetsCreatefromRecord", "PUMFilterResults",
                             "PUMInsertfromFileInheritMetadataofRecord", "PUMModifySFRemove", "PUMRecordHoldsRemovefromHold",
                             "PUMApplyRetentionUsingSelectedSchedule", "PUMExportEventChainByMDT", "PUMEmailUsingUserDefinedFilenames",
                             "PUMCustomizeFontStrikethrough", "PUMClearResults", "DragDropPUMCreateDescendantRecordWithoutEntryForm",
                             "DragDropPUMModifyDocumentContents"})
        EXPECT_NE(item(name), nullptr) << name;
    const struct {
        const char* name;
        const char* keys;
    } keys[] = {{"PUMViewDocument", "Ctrl+V"}, {"PUMCreateRecord", "Ctrl+N"}, {"PUMModifyRecord", "Ctrl+M"},
                {"PUMModifyDT", "Ctrl+S"}, {"PUMHistory", "Ctrl+H"}};
    for (const auto& key : keys)
        EXPECT_EQ(item(key.name)->shortcut().toString(), key.keys) << key.name;
    EXPECT_EQ(item("PUMCustomizeFontItalics")->data().toInt(), 2);
    EXPECT_TRUE(item("PUMCustomizeFontItalics")->isCheckable());
    // The submenus other units fill are there, empty, under their names.
    for (const char* name : {"PUMDynaSubfoldersHistory", "PUMDynaSubfoldersBy", "PUMCheckOut", "PUMPDFTrays"}) {
        // The lookup by name and the search among the menu's children must give the same object;
        // otherwise a unit could fill a submenu that the popup does not show.
        QMenu* menu = popup->Submenu(QString::fromLatin1(name));
        ASSERT_NE(menu, nullptr) << name;
        EXPECT_TRUE(menu->actions().isEmpty()) << name;
        EXPECT_EQ(popup->PUM->findChild<QMenu*>(QString::fromLatin1(name)), menu) << name;
    }
    EXPECT_EQ(popup->DynaSubfoldersByMenu()->title(), "View by...");
}

TEST_F(ResultsPopupTest, APreparationWithoutShowingLeavesTheRowsAndCaptionsForTheCommands)
{
    select(12);
    // A file left over from an earlier drop is planted here, to see that an ordinary preparation
    // clears it.
    commands().Popup.DroppedFile = QStringLiteral("/tmp/old.pdf");
    popup->PUMPopup();

    EXPECT_FALSE(popup->PUM->isVisible());
    const TPopupState& state = commands().Popup;
    EXPECT_EQ(state.PopupNode, grid().find(12));
    EXPECT_EQ(state.CommandNode, grid().find(12));
    // Only a container row becomes the target; on a record it stays invalid.
    EXPECT_FALSE(state.TargetNode.isValid());
    EXPECT_TRUE(state.DroppedFile.isEmpty());
    EXPECT_EQ(item("PUMModifyRecord")->text(), "&Modify Record #12 (Enter)");
    EXPECT_EQ(item("PUMViewDocument")->text(), "&View Document of Record #12");
    EXPECT_TRUE(popup->IsOffered(QStringLiteral("PUMModifyDocumentAsReplacement")));
    EXPECT_FALSE(popup->IsOffered(QStringLiteral("PUMModifyDocumentAsRevision")));

    // On the container the container is the target, and a document item under a hidden submenu is
    // not offered even though it was shown for the record before.
    select(kBox);
    popup->PUMPopup();
    EXPECT_EQ(commands().Popup.TargetNode, grid().find(kBox));
    EXPECT_EQ(item("PUMCreateRecord")->text(), "&Create Record within Container #300");
    // The item's own flag is still set from the record; it is the submenu around it that is
    // hidden. IsOffered therefore has to look at the enclosing menus too, not just at the item.
    EXPECT_TRUE(item("PUMModifyDocumentAsReplacement")->isVisible());
    EXPECT_FALSE(popup->IsOffered(QStringLiteral("PUMModifyDocumentAsReplacement")));
}

TEST_F(ResultsPopupTest, RunCommandRefusesWhatThePreparationHidesAndRunsWhatItShows)
{
    select(13);
    EXPECT_FALSE(commands().RunCommand(QStringLiteral("PUMViewDocument"))) << "no document";
    EXPECT_TRUE(commands().RunCommand(QStringLiteral("PUMModifyRecord")));
    // No popup is prepared between this change and the next call, so the refusal shows that
    // RunCommand looks at the rights afresh.
    CurrentProfile.ModifyRecord = false;
    EXPECT_FALSE(commands().RunCommand(QStringLiteral("PUMModifyRecord"))) << "the right is gone";
    EXPECT_EQ(ran, QStringList{"PUMModifyRecord"});
}

struct KeyCase {
    const char* name;
    qint64 row;
    int key;
    Qt::KeyboardModifiers modifiers;
    const char* runs;  // nullptr: nothing
};

// Stands in the namespace of KeyCase because googletest finds it by the type of its argument.
void PrintTo(const KeyCase& Case, std::ostream* Out)
{
    *Out << CaseName(Case.name);
}

class ResultsPopupKeysTest : public ResultsPopupTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(ResultsPopupKeysTest, ACommandKeyRunsItsItemOnlyWhereThePopupOffersIt)
{
    const KeyCase& c = GetParam();
    select(c.row);
    // The key goes to the tree, not to the menu, which is never opened here. The tree must pick
    // the item for the selected row and ask whether it is offered.
    QTest::keyClick(context->tree, Qt::Key(c.key), c.modifiers);
    EXPECT_EQ(ran, c.runs ? QStringList{QString::fromLatin1(c.runs)} : QStringList{});
}

// Several keys are tried on both a record and a container: Del runs a different command for each,
// while Enter and Ctrl+H do nothing on a container.
INSTANTIATE_TEST_SUITE_P(
    ResultsPopup, ResultsPopupKeysTest,
    ::testing::Values(KeyCase{"enter on a record", 12, Qt::Key_Return, Qt::NoModifier, "PUMModifyRecord"},
                      KeyCase{"enter on a container", kBox, Qt::Key_Return, Qt::NoModifier, nullptr},
                      KeyCase{"del on a record", 12, Qt::Key_Delete, Qt::NoModifier, "PUMDeleteRecord"},
                      KeyCase{"del on a container", kBox, Qt::Key_Delete, Qt::NoModifier, "PUMDeleteContainer"},
                      KeyCase{"ctrl h on a record", 13, Qt::Key_H, Qt::ControlModifier, "PUMHistory"},
                      KeyCase{"ctrl h on a container", kBox, Qt::Key_H, Qt::ControlModifier, nullptr},
                      KeyCase{"ctrl n", kBox, Qt::Key_N, Qt::ControlModifier, "PUMCreateRecord"},
                      KeyCase{"ctrl s", 13, Qt::Key_S, Qt::ControlModifier, "PUMModifyDT"},
                      KeyCase{"ctrl v with a document", 12, Qt::Key_V, Qt::ControlModifier, "PUMViewDocument"},
                      KeyCase{"ctrl v without one", 13, Qt::Key_V, Qt::ControlModifier, nullptr}),
    PrintedCaseName());

TEST_F(ResultsPopupTest, DoubleClickViewsADocumentElseModifiesTheRecord)
{
    // Each row is selected before its double click, because a double click acts only on the
    // selected row. Record 12 has a document and is viewed; 13 has none and is opened for changes.
    select(12);
    search->Behaviour.DblClick(grid().find(12, 3));
    select(13);
    search->Behaviour.DblClick(grid().find(13, 3));
    EXPECT_EQ(ran, (QStringList{"PUMViewDocument", "PUMModifyRecord"}));

    // A row that is not the selected one does nothing; the drawer preference checks out instead.
    ran.clear();
    // Record 13 is still selected, so this click on 12 must be ignored.
    search->Behaviour.DblClick(grid().find(12, 3));
    EXPECT_TRUE(ran.isEmpty());
    // With this value a double click no longer views the document but passes the preference's
    // text, unchanged, to CheckOutToDrawer.
    context->preferences.DefaultDocumentRetrievalBehavior = 1;
    context->preferences.DefaultDocumentRetrievalBehaviorWT = QStringLiteral("Check-Out to Check-Out Drawer 'Gone'");
    QStringList drawers;
    search->Behaviour.CheckOutToDrawer = [&drawers](const QString& Caption) {
        drawers << Caption;
        // Returning false reports that there is no such drawer, which must lead to exactly one
        // message.
        return false;
    };
    select(12);
    search->Behaviour.DblClick(grid().find(12, 3));
    EXPECT_EQ(drawers, QStringList{"Check-Out to Check-Out Drawer 'Gone'"});
    ASSERT_EQ(dialogs.messageTexts().size(), 1);
    EXPECT_TRUE(dialogs.messageTexts().first().startsWith("The Check-Out Drawer assigned"));
}

TEST_F(ResultsPopupTest, TheRightButtonOpensThePopupOnlyWhileTheWindowIsActive)
{
    context->window.show();
    select(12);
    // Another program's window is in front: the shown window's own activation, which the window
    // system delivers when it likes, has come and gone.
    QCoreApplication::processEvents();
    QApplication::setActiveWindow(nullptr);
    const QPoint at = context->tree->viewport()->mapToGlobal(QPoint(5, 5));
    Q_EMIT context->tree->popupRequested(at);
    EXPECT_FALSE(popup->PUM->isVisible());
    ASSERT_TRUE(ActivateNow(context->window));
    Q_EMIT context->tree->popupRequested(at);
    EXPECT_TRUE(popup->PUM->isVisible());
    // The menu is open at this point and is closed so that it does not outlast the test.
    popup->PUM->hide();
}

TEST_F(ResultsPopupTest, AClickOnAShownItemGoesToItsRouteAndAnUnroutedOneIsOnlyLogged)
{
    select(12);
    popup->PUMPopup();
    item("PUMHistory")->trigger();
    EXPECT_EQ(ran, QStringList{"PUMHistory"});
    // The selection items are the tree's own.
    item("PUMSelectAll")->trigger();
    // All three rows of the fixture count: two records and the container. The item works although
    // this fixture gave it no route.
    EXPECT_EQ(grid().checkCounts().rows, 3);
    item("PUMPrintRecord")->trigger();  // no route of this fixture's takes it
    EXPECT_EQ(ran, QStringList{"PUMHistory"});
}

TEST_F(ResultsPopupTest, ADropOnARecordPreparesTheDropMenuForThatRecordAndFile)
{
    // The dropped file is never created, since preparing the menu needs only its path.
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("Scan.pdf"));
    popup->ShowDropMenu(grid().find(12), file, QPoint(10, 10));
    // The row comes from the call itself; nothing was selected before.
    EXPECT_EQ(commands().Popup.CommandNode, grid().find(12));
    EXPECT_EQ(commands().Popup.DroppedFile, file);
    EXPECT_EQ(item("DragDropPUMModifyDocument")->text(), "Replace Docume&nt 'march.pdf' for Record 'March invoice' (#12)");
    popup->DragDropPUM->hide();
    // Preparing the ordinary popup empties the dropped file, so a drop item must be run without
    // going through that preparation, or its command would have no file to work with.
    EXPECT_TRUE(commands().RunCommand(QStringLiteral("DragDropPUMModifyDocument")));
    EXPECT_EQ(commands().Popup.DroppedFile, file) << "running a drop item keeps the dropped file";
    EXPECT_EQ(ran, QStringList{"DragDropPUMModifyDocument"});
}

TEST_F(ResultsPopupTest, TheClipboardsFirstExistingFileIsTheClipboardFile)
{
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("Form 7.pdf"));
    // Creates an empty file, because only an existing file counts. The temporary QFile closes it
    // at the end of the statement.
    QFile(file).open(QIODevice::WriteOnly);
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(file), QUrl::fromLocalFile(folder.path())});
    EXPECT_EQ(ClipboardFileOf(&files), file);
    QMimeData folderFirst;
    // A folder exists too but is not a file, so the result is an empty string.
    folderFirst.setUrls({QUrl::fromLocalFile(folder.path())});
    EXPECT_EQ(ClipboardFileOf(&folderFirst), QString());
    QMimeData gnome;
    // In this format the first line names the operation and the URLs follow, so "copy" must not be
    // taken for a file.
    gnome.setData(QStringLiteral("x-special/gnome-copied-files"), ("copy\n" + QUrl::fromLocalFile(file).toEncoded()));
    EXPECT_EQ(ClipboardFileOf(&gnome), file);

    // The clipboard takes ownership of the object it is given, so it gets one from the heap;
    // handing it the local one above would delete that twice.
    auto* onClipboard = new QMimeData;
    onClipboard->setUrls(files.urls());
    QGuiApplication::clipboard()->setMimeData(onClipboard);
    select(13);
    popup->PUMPopup();
    EXPECT_EQ(commands().Popup.ClipboardFile, file);
    EXPECT_TRUE(popup->IsOffered(QStringLiteral("PUMInsertFileFromCB")));
    EXPECT_EQ(item("PUMInsertFileFromCB")->text(), "Insert 'Form 7.pdf'...");
    // The clipboard is shared by the whole process, so it is emptied for the tests that follow.
    QGuiApplication::clipboard()->clear();
}

TEST_F(ResultsPopupTest, CollapsingAContainerUnchecksItsCheckedChildren)
{
    deliver(TKWMethod::MethodGetContainedRecordsFull,
            ResultsReply("300", {}, {RecordRow("21", "Memo", "Inside", "in.pdf"), {"301", "Inner box"}}));
    const QModelIndex box = grid().find(kBox);
    // Collapsing a row that is not expanded does nothing, so the container has to be open first.
    context->tree->expand(box);
    grid().setChecked({grid().find(21), grid().find(301 + kContainerTagOffset)}, true);
    // Two rows are checked: a record with a document, and a container. The check makes sure that
    // the zero counts after the collapse are a real change.
    ASSERT_EQ(grid().checkCounts(), (TreeGridCheckCounts{2, 1, 1, 1}));
    context->tree->collapse(box);
    EXPECT_EQ(grid().checkCounts(), TreeGridCheckCounts{});
}

}  // namespace

namespace {

TEST_F(ResultsPopupTest, TheFilterItemRunsOnlyFromAFieldColumnAndAsksForTheRecordsMasterRecord)
{
    // The reply brings one field column, "Term", with the value "Fall" for this record. It follows
    // the 17 fixed columns and so is column 17.
    deliver(TKWMethod::MethodGetRecordsList,
            ResultsReply("0", {{"0", "Term"}}, {RecordRow("12", "Invoice", "March invoice", "march.pdf", {"Fall"})}));
    select(12);
    // Column 3 is a fixed column, with no field name and value to search by, so the item is
    // refused.
    search->Behaviour.ClickedColumn = 3;
    EXPECT_FALSE(commands().RunCommand(QStringLiteral("PUMFilterResults")));

    search->Behaviour.ClickedColumn = 17;
    popup->PUMPopup();
    // In a Qt menu text "&&" shows as a single "&"; one alone would underline the next letter.
    EXPECT_EQ(item("PUMFilterResults")->text(), "Source Documents of this Student && Term = 'Fall'");
    const FakeRequest asked = nextRequest(Ord(TKWMethod::MethodGetRecordMDTID), [this] {
        EXPECT_TRUE(commands().RunCommand(QStringLiteral("PUMFilterResults")));
    });
    EXPECT_EQ(asked.postParams(), QStringList{"12"});
    // The field and its value are kept here, since the request carries only the record number.
    EXPECT_EQ(search->SourceDocs.SourceUDFName, "Term");
    EXPECT_EQ(search->SourceDocs.SourceUDFValue, "Fall");
}

}  // namespace

namespace {

TEST_F(ResultsPopupTest, AHandedOverSearchOfOneRecordWithADocumentViewsItAtOnce)
{
    // The replies differ only in the file name; an empty one makes a record without a document.
    const auto single = [](const char* File) {
        return ResultsReply("0", {}, {RecordRow("44", "Invoice", "Handed over", QString::fromLatin1(File))});
    };
    deliver(TKWMethod::MethodGetRecordsList, single("april.pdf"), {"IsCVSearch:1"});
    EXPECT_TRUE(ran.isEmpty()) << "CampusVue asks for it with its button only";
    deliver(TKWMethod::MethodGetRecordsList, single(""), {"IsTalismaSearch:1"});
    EXPECT_TRUE(ran.isEmpty()) << "no document to view";
    // The list of commands was empty up to here, so the single entry expected next can only come
    // from this reply, which has both the document and the button's header.
    deliver(TKWMethod::MethodGetRecordsList, single("april.pdf"), {"IsCVSearch:1", "Vellmoth_Button2:1"});
    EXPECT_EQ(ran, QStringList{"PUMViewDocument"});
    // No row was selected in this test: the command's row is set to the one record that arrived.
    EXPECT_EQ(commands().Popup.CommandNode, grid().find(44));
}

}  // namespace
