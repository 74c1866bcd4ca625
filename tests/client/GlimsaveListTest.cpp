/*
 * Exercises the list of folder-watching instances kept in the registry, from the first run through
 * creating, editing, enabling, disabling, sorting and deleting, and the rules that refuse a
 * folder. The tests that need existing instances write their registry values first and call
 * Initialize afterwards, because the list is loaded only once. They then drive the list form or
 * the editor directly and compare the live instances, the stored strings and the grid cells.
 * Dialog answers are queued before the action that raises the question, since that action does not
 * return until it is answered.
 */
#include "CheckInTestContext.h"
#include "Glimsave.h"
#include "SVGS.h"
#include "SVGSUI.h"
#include "SVGSs.h"
#include "SVGSsUI.h"
#include "SVTKWDecs.h"
#include "SVTKWRegistry.h"
#include "SVTP.h"
#include "SVTxt.h"
#include "SVUCI.h"
#include "ModalWindows.h"
#include "ClientTest.h"
#include "TreeGridView.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QGuiApplication>
#include <QHeaderView>
#include <QImage>
#include <QPushButton>
#include <QTest>
#include <QTreeView>

using platform::RegistryRoot;

namespace {

const QString kListKey = QStringLiteral("Software\\Tolvaine\\Tutorvale\\Client\\Glimsave");
// Each instance has a subkey here named by its number, so the values of instance 2 lie under
// "\Instances\2", while LastID and IDs sit directly under the list key.
const QString kInstancesKey = kListKey + QStringLiteral("\\Instances");

// Reads the registry itself and not an instance's fields, so a check through it shows that the
// value was really saved. The editor test counts on a value that was never written reading as
// empty.
QString Stored(int ID, const char* Name)
{
    return TKWRegGetValueString(RegistryRoot::CurrentUser, kInstancesKey + u'\\' + QString::number(ID),
                                QString::fromLatin1(Name));
}

// Writes past any loaded instance, which lets a test make the stored values differ from those an
// instance already holds.
void Store(int ID, const char* Name, const QString& Value)
{
    TKWRegSetValueString(RegistryRoot::CurrentUser, kInstancesKey + u'\\' + QString::number(ID), QString::fromLatin1(Name),
                         Value);
}

class GlimsaveListTest : public ClientTest {
protected:
    void SetUp() override
    {
        ClientTest::SetUp();
        // Has to be set before a test calls Initialize, which loads from and writes to this key.
        gss.RegKeyPath = kListKey;
    }
    void TearDown() override
    {
        // The list is a member and outlives TearDown, so its watchers are stopped here, before the
        // base class clears away what the test used.
        gss.Terminate();
        ClientTest::TearDown();
    }

    // An instance stored as the editor would store it.
    void StoreInstance(int ID, const QString& Name, const QString& Dir, bool Active)
    {
        // Only the instance's own subkey is filled. The caller must also name the number in IDs
        // and set LastID, or Initialize has no list to find it by.
        Store(ID, "Name", Name);
        Store(ID, "Dir", Dir);
        Store(ID, "DTID", QStringLiteral("-1"));
        Store(ID, "Active", Active ? QStringLiteral("1") : QStringLiteral("0"));
    }

    // Nothing is loaded until a test calls Initialize, which leaves each test time to prepare the
    // registry.
    TSVGSs gss;
};

}  // namespace

TEST_F(GlimsaveListTest, FirstRunWritesMyDocumentsInactiveAndDefaultActiveInItsNewFolder)
{
    // Nothing was stored beforehand, and the missing list is what makes this a first run.
    gss.Initialize();
    // Stops the test here if a number is missing, because instances 1 and 2 are dereferenced
    // further down.
    ASSERT_EQ(gss.InstanceIDs(), (QList<int>{1, 2}));
    EXPECT_EQ(Stored(1, "Name"), u"My Documents");
    EXPECT_EQ(Stored(1, "Active"), u"0");
    EXPECT_EQ(Stored(2, "Name"), u"Default");
    EXPECT_EQ(Stored(2, "Active"), u"1");
    EXPECT_EQ(Stored(2, "DTID"), u"-1");
    EXPECT_EQ(Stored(2, "DeleteAfterUpload"), u"1");
    const QString sendTo = QDir::homePath() + QStringLiteral("/_Send to Tutorvale");
    EXPECT_EQ(Stored(2, "Dir"), sendTo);
    // The folder has to exist already at this point, as instance 2 starts watching it during
    // Initialize.
    EXPECT_TRUE(QFileInfo(sendTo).isDir());
    // LastID records the highest number given out, as text, apart from the list of numbers in use.
    EXPECT_EQ(TKWRegGetValueString(RegistryRoot::CurrentUser, kListKey, QStringLiteral("LastID")), u"2");
    EXPECT_FALSE(gss.Instance(1)->Watching());
    EXPECT_TRUE(gss.Instance(2)->Watching());
    EXPECT_EQ(gss.Instance(2)->objectName(), u"GS2");

    // Loaded once per run.
    gss.Initialize();
    EXPECT_EQ(gss.InstanceIDs().size(), 2);

    gss.Terminate();
    // Terminate stops the watcher but keeps the instance, so it can still be asked for its state.
    EXPECT_FALSE(gss.Instance(2)->Watching());
}

TEST_F(GlimsaveListTest, DeletedNumbersAreNeverGivenOutAgain)
{
    gss.Initialize();
    TSVGSsUIFrm form(gss);
    // Stands in for the modal editor. Returning true only reports acceptance, so the function has
    // to save the instance itself, as the stored name of number 4 later confirms.
    form.Edit = [this](TSVGS& Instance, const QString&) {
        Instance.InstanceName = QStringLiteral("Scans");
        Instance.Dir = makeFolder(QStringLiteral("scans"));
        Instance.SaveToRegistry();
        return true;
    };
    form.Reload();
    form.PUMCreateGSClick();
    EXPECT_EQ(gss.InstanceIDs(), (QList<int>{1, 2, 3}));
    // Removes the highest number on purpose: counting on from the largest number in use would give
    // 2 + 1 = 3 again, whereas counting on from LastID, still 3, gives 4.
    gss.DeleteInstance(3);
    form.PUMCreateGSClick();
    EXPECT_EQ(gss.InstanceIDs(), (QList<int>{1, 2, 4}));
    EXPECT_EQ(TKWRegGetValueString(RegistryRoot::CurrentUser, kListKey, QStringLiteral("IDs")), u"1,2,4");
    EXPECT_EQ(Stored(4, "Name"), u"Scans");
    // Rows are found by instance number, not by position. Column 4 shows the active state, and it
    // reads No because nothing has enabled the new instance.
    EXPECT_TRUE(form.FTV->grid()->find(4).isValid());
    EXPECT_EQ(form.FTV->grid()->cell(form.FTV->grid()->find(4), 4), u"No");

    // A cancelled creation must use up no number: the list stays 1,2,4 and LastID stays 4, so 5 is
    // not lost.
    form.Edit = [](TSVGS&, const QString&) { return false; };
    form.PUMCreateGSClick();
    EXPECT_EQ(gss.InstanceIDs(), (QList<int>{1, 2, 4}));
    EXPECT_EQ(TKWRegGetValueString(RegistryRoot::CurrentUser, kListKey, QStringLiteral("LastID")), u"4");
}

TEST_F(GlimsaveListTest, EnablingTwoCheckedOfWhichOneIsActiveRestartsItAndStartsTheOther)
{
    // With LastID and IDs present, Initialize loads these two instances and does not create the
    // first-run pair.
    TKWRegSetValueString(RegistryRoot::CurrentUser, kListKey, QStringLiteral("LastID"), QStringLiteral("2"));
    TKWRegSetValueString(RegistryRoot::CurrentUser, kListKey, QStringLiteral("IDs"), QStringLiteral("1,2"));
    StoreInstance(1, QStringLiteral("One"), makeFolder(QStringLiteral("one")), false);
    StoreInstance(2, QStringLiteral("Two"), makeFolder(QStringLiteral("two")), true);
    gss.Initialize();
    ASSERT_TRUE(gss.Instance(2)->Watching());
    // The running watcher watches the folder it was started on until it is started again.
    const QString moved = makeFolder(QStringLiteral("two-moved"));
    // Changed in the registry only. Instance 2 can show this folder later only if enabling it
    // reads the stored values again, which a mere check that it is already watching would skip.
    Store(2, "Dir", moved);

    TSVGSsUIFrm form(gss);
    form.Reload();
    // Checked rows decide what the menu acts on, with no current row needed; two checks give the
    // captions their count of 2.
    form.FTV->selectAllChecks();
    form.PreparePopup();
    EXPECT_EQ(form.PUMEnableInstance->text(), u"Enable 2 Selected Glimsave Instances");
    EXPECT_EQ(form.PUMDeleteGS->text(), u"&Delete 2 Selected Glimsave Instances (Del)");
    form.PUMEnableInstanceClick();

    EXPECT_TRUE(gss.Instance(1)->Watching());
    EXPECT_TRUE(gss.Instance(2)->Watching());
    // Shows that the active instance was restarted with fresh values and not passed over.
    EXPECT_EQ(gss.Instance(2)->Dir, moved);
    EXPECT_EQ(Stored(1, "Active"), u"1");
    for (const qint64 tag : {1, 2})
        EXPECT_EQ(form.FTV->grid()->cell(form.FTV->grid()->find(tag), 4), u"Yes");

    // The checks are still set after enabling, so this acts on the same two instances.
    form.PUMDisableInstanceClick();
    EXPECT_FALSE(gss.Instance(1)->Watching());
    EXPECT_FALSE(gss.Instance(2)->Watching());
    EXPECT_EQ(Stored(2, "Active"), u"0");
}

TEST_F(GlimsaveListTest, PopupNamesTheFocusedInstanceAndOffersOnlyWhatItsStateAllows)
{
    TKWRegSetValueString(RegistryRoot::CurrentUser, kListKey, QStringLiteral("LastID"), QStringLiteral("1"));
    TKWRegSetValueString(RegistryRoot::CurrentUser, kListKey, QStringLiteral("IDs"), QStringLiteral("1"));
    StoreInstance(1, QStringLiteral("Scans"), makeFolder(QStringLiteral("scans")), false);
    gss.Initialize();
    TSVGSsUIFrm form(gss);
    form.Reload();
    // With no row focused and none checked there is nothing to act on, so both entries are hidden.
    // The visibility tested is the action's own flag, which does not depend on the menu being
    // open.
    form.PreparePopup();
    EXPECT_FALSE(form.PUMModifyGS->isVisible());
    EXPECT_FALSE(form.PUMDeleteGS->isVisible());

    form.FTV->setCurrentIndex(form.FTV->grid()->find(1));
    form.PreparePopup();
    EXPECT_EQ(form.PUMModifyGS->text(), u"&Modify Glimsave 'Scans' (Enter)");
    EXPECT_EQ(form.PUMDeleteGS->text(), u"&Delete Glimsave 'Scans' (Del)");
    // An inactive instance can only be enabled, so just one of the two opposite entries is
    // offered.
    EXPECT_TRUE(form.PUMEnableInstance->isVisible());
    EXPECT_FALSE(form.PUMDisableInstance->isVisible());

    // Queued before the key press, because the confirmation comes up while the key is being
    // handled.
    dialogs.answer(platform::Answer::Yes);
    QTest::keyClick(form.FTV, Qt::Key_Delete);
    ASSERT_EQ(dialogs.calls().size(), 1);
    EXPECT_EQ(dialogs.calls()[0].messageBox.text, u"Delete Glimsave Instance 'Scans'?");
    EXPECT_TRUE(gss.InstanceIDs().isEmpty());
    EXPECT_FALSE(form.FTV->grid()->find(1).isValid());
    // Deleting takes the number out of the list and the row out of the grid, but the instance's
    // own subkey keeps its values.
    EXPECT_EQ(Stored(1, "Name"), u"Scans");
}

namespace {

// Whether the cell shows anything but its background: its right and bottom edges, where the grid
// lines go, are left out.
bool PaintsOnlyBackground(const QImage& Cell)
{
    // The top left pixel serves as the background, so a mark must not reach that corner. The image
    // must not be empty; the caller checks the cell's rectangle first. For a cell of 20 by 18
    // pixels, columns 0 to 18 and rows 0 to 16 are compared.
    const QRgb background = Cell.pixel(0, 0);
    for (int y = 0; y < Cell.height() - 1; ++y)
        for (int x = 0; x < Cell.width() - 1; ++x)
            if (Cell.pixel(x, y) != background)
                return false;
    return true;
}

}  // namespace

TEST_F(GlimsaveListTest, CheckCellShowsTheMarkWhenCheckedAndNothingOtherwise)
{
    TKWRegSetValueString(RegistryRoot::CurrentUser, kListKey, QStringLiteral("LastID"), QStringLiteral("2"));
    TKWRegSetValueString(RegistryRoot::CurrentUser, kListKey, QStringLiteral("IDs"), QStringLiteral("1,2"));
    StoreInstance(1, QStringLiteral("One"), makeFolder(QStringLiteral("one")), false);
    StoreInstance(2, QStringLiteral("Two"), makeFolder(QStringLiteral("two")), false);
    gss.Initialize();
    TSVGSsUIFrm form(gss);
    form.Reload();
    TreeGridModel* grid = form.FTV->grid();
    grid->setChecked(grid->find(2), true);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // Drops both the selection and the current index, since a highlight or focus frame would add
    // colours to a cell that should be blank.
    form.FTV->selectionModel()->clear();
    const QImage shown = form.FTV->viewport()->grab().toImage();

    // Each entry gives the instance number, the text the check column holds, and whether the
    // painted cell must be blank.
    const struct {
        qint64 Tag;
        const char* Cell;
        bool Blank;
    } rows[] = {{1, "0", true}, {2, "1", false}};
    for (const auto& row : rows) {
        const QModelIndex check = grid->find(row.Tag, 0);
        EXPECT_EQ(grid->cell(check, 0), QString::fromLatin1(row.Cell));
        // The column's value is kept from the display role; otherwise the digit would be drawn as
        // text and even an unchecked cell would not be blank.
        EXPECT_EQ(check.data(Qt::DisplayRole).toString(), QString()) << "tag " << row.Tag;
        const QRect cell = form.FTV->visualRect(check);
        ASSERT_FALSE(cell.isEmpty());
        // The grabbed image is in device pixels but visualRect is in logical ones. At a ratio of
        // 2, a cell at (0, 20) sized 30 by 20 is cut out at (0, 40) sized 60 by 40.
        const qreal ratio = shown.devicePixelRatio();
        const QImage painted = shown.copy(QRect(cell.topLeft() * ratio, cell.size() * ratio));
        EXPECT_EQ(PaintsOnlyBackground(painted), row.Blank) << "tag " << row.Tag;
    }
}

// The folders the editor refuses, with the text it shows.
TEST(GlimsaveFolderRules, SystemFoldersAndTheRootAreRefused)
{
    const QString root = QStringLiteral("Drive roots cannot be monitored.  Please specify a directory.");
    const QString system = QStringLiteral("The 'System' folder cannot be monitored.  Please specify a different directory.");
    const QString none = QStringLiteral("Please specify the directory to be monitored.");
    // An empty refusal means the folder is accepted. A relative path gets the same text as no path
    // at all, and folders below a system folder are refused like the folder itself.
    const std::pair<const char*, QString> cases[] = {
        {"", none},          {"relative/dir", none}, {"/", root},        {"/etc", system},
        {"/usr/share", system}, {"/lib64", system},  {"/proc/1", system}, {"/home/user/Scans", QString()},
        {"/srv/scans", QString()}};
    for (const auto& [folder, refusal] : cases)
        EXPECT_EQ(GSFolderRefusal(QString::fromLatin1(folder)), refusal) << folder;
    // A server's folder whose name holds a null character would be watched as the folder before it.
    EXPECT_EQ(GSFolderRefusal(QStringLiteral("/srv/scans") + QChar(u'\0') + QStringLiteral("/x")),
              QStringLiteral("The directory's name holds a null character.  Please specify another directory."));
}

TEST_F(GlimsaveListTest, EditorGivesCancelsResultOnCancelAndOnClosingAndIgnoreOnlyHidesIt)
{
    TSVGS instance;
    instance.ID = 5;
    // This instance is made by hand and is not in the list, so it has to be told where its values
    // are stored.
    instance.UI.Settings.RegKeyPath = kInstancesKey;
    const struct {
        int CancelResult;
        bool ByButton;
    } cases[] = {{mrCancel, true}, {mrCancel, false}, {mrIgnore, true}, {mrIgnore, false}};
    for (const auto& c : cases) {
        // A new editor for each case, so that a result left by the case before cannot satisfy the
        // check.
        TSVGSUIFrm editor(instance, nullptr);
        editor.CancelResult = c.CancelResult;
        editor.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
        if (c.ByButton)
            editor.CancelBtn->click();
        else
            editor.close();
        // The button and the window's close must end alike: both give whatever CancelResult was
        // set, not a fixed value.
        EXPECT_EQ(editor.result(), c.CancelResult) << c.CancelResult << (c.ByButton ? " Cancel" : " close");
        EXPECT_FALSE(editor.isVisible());
    }
}

TEST_F(GlimsaveListTest, EditorRefusesTheRootAndStoresAnAcceptedInstance)
{
    TSVGS instance;
    instance.ID = 5;
    instance.UI.Settings.RegKeyPath = kInstancesKey;
    TSVGSUIFrm editor(instance, nullptr);
    editor.NameTxt->SetText(QStringLiteral("Scans"));
    // Selecting the root raises no message yet; the folder is judged when OK is clicked.
    editor.SelectDir(QStringLiteral("/"));
    editor.OKBtn->click();
    ASSERT_EQ(dialogs.calls().size(), 1);
    EXPECT_EQ(dialogs.calls()[0].messageBox.text, u"Drive roots cannot be monitored.  Please specify a directory.");
    // Rejected is also the result a new dialog starts with, so this says that the editor was not
    // accepted, not that it was closed.
    EXPECT_EQ(editor.result(), QDialog::Rejected);

    const QString scans = makeFolder(QStringLiteral("scans"));
    // The same editor goes on after the refusal, with the name typed earlier still in place.
    editor.SelectDir(scans);
    editor.TitleAsFilenameChk->setChecked(true);
    editor.OKBtn->click();
    EXPECT_EQ(editor.result(), QDialog::Accepted);
    EXPECT_EQ(Stored(5, "Name"), u"Scans");
    EXPECT_EQ(Stored(5, "Dir"), scans);
    EXPECT_EQ(Stored(5, "DTID"), u"-1");
    EXPECT_EQ(Stored(5, "TitleAsFilename"), u"1");
    EXPECT_EQ(Stored(5, "UseCheckInForm"), u"1");
    // Saving from the editor leaves Active unwritten, so editing an instance does not by itself
    // turn watching on.
    EXPECT_TRUE(Stored(5, "Active").isEmpty());
}

TEST_F(GlimsaveListTest, ServerFolderIsRefusedWhenTheEditorWouldRefuseItAndAskedForOnceOtherwise)
{
    FakeCheckInContext context;
    TSVTP tp;
    context.tp = &tp;
    TSVUCI uci;
    std::vector<QString> notices;
    {
        // The inner block ends this object's life once the first run has written its instances, so
        // every later login starts from the registry alone.
        TGlimsave glimsave(context, uci, [&](const QString& Text) { notices.push_back(Text); });
        glimsave.Initialize();  // the first run
        glimsave.StopWatchers();
    }
    const QString stored = Stored(2, "Dir");
    // Plays one program start: the server's folder is put in the registry first, then a new object
    // reads it in Initialize.
    auto login = [&](const QString& ServerDir) {
        TKWRegSetValueString(RegistryRoot::CurrentUser, kListKey, GSServerFolderValue(), ServerDir);
        TGlimsave glimsave(context, uci, [&](const QString& Text) { notices.push_back(Text); });
        glimsave.Initialize();
    };

    login(QStringLiteral("/"));
    EXPECT_EQ(Stored(2, "Dir"), stored);
    // A refused folder produces a notice and leaves the stored folder alone.
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_TRUE(notices[0].contains(u"Drive roots cannot be monitored.")) << notices[0].toStdString();

    const QString offered = makeFolder(QStringLiteral("server-folder"));
    dialogs.answer(platform::Answer::No);
    login(offered);
    EXPECT_EQ(Stored(2, "Dir"), stored);
    ASSERT_EQ(dialogs.calls().size(), 1);
    EXPECT_TRUE(dialogs.calls()[0].messageBox.text.contains(offered));

    // The same folder is offered again after a No, so a refusal by the user is not remembered.
    dialogs.answer(platform::Answer::Yes);
    login(offered);
    EXPECT_EQ(Stored(2, "Dir"), offered);

    // Agreed once: not asked again.
    Store(2, "Dir", stored);
    login(offered);
    EXPECT_EQ(Stored(2, "Dir"), offered);
    // One question was answered No and one Yes; the third login applied the folder without asking.
    EXPECT_EQ(dialogs.calls().size(), 2);
}

TEST_F(GlimsaveListTest, ModifyOpensTheEditorOnTheStoredValuesAndRefreshesTheRow)
{
    TKWRegSetValueString(RegistryRoot::CurrentUser, kListKey, QStringLiteral("LastID"), QStringLiteral("1"));
    TKWRegSetValueString(RegistryRoot::CurrentUser, kListKey, QStringLiteral("IDs"), QStringLiteral("1"));
    StoreInstance(1, QStringLiteral("Scans"), makeFolder(QStringLiteral("scans")), false);
    gss.Initialize();
    TSVGSsUIFrm form(gss);
    form.Reload();
    form.FTV->setCurrentIndex(form.FTV->grid()->find(1));
    // Set inside the callback, because its checks would go unnoticed if the editor never appeared.
    bool seen = false;
    WhenReady([] { return VisibleWindow<TSVGSUIFrm>(QStringLiteral("SVGSUIFrm")) != nullptr; },
              [&] {
                  auto* editor = VisibleWindow<TSVGSUIFrm>(QStringLiteral("SVGSUIFrm"));
                  seen = true;
                  EXPECT_EQ(editor->windowTitle(), u"Modify Glimsave Instance");
                  EXPECT_EQ(editor->OKBtn->text(), u"Modify");
                  EXPECT_TRUE(editor->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
                  EXPECT_EQ(editor->NameTxt->Text(), u"Scans");
                  EXPECT_EQ(editor->SelectedDir(), filePath(QStringLiteral("scans")));
                  editor->NameTxt->SetText(QStringLiteral("Scans 2"));
                  // Accepting also ends the modal editor, which lets the PUMModifyGSClick call
                  // below return. That is why the callback is registered before the call.
                  editor->OKBtn->click();
              });
    form.PUMModifyGSClick();
    EXPECT_TRUE(seen);
    EXPECT_EQ(Stored(1, "Name"), u"Scans 2");
    // Column 1 holds the name, and it is current without another Reload.
    EXPECT_EQ(form.FTV->grid()->cell(form.FTV->grid()->find(1), 1), u"Scans 2");
}

TEST_F(GlimsaveListTest, ShowWithoutModalityShowsTheOneEditorWithTheSessionsConnection)
{
    TSVGS instance;
    instance.ID = 5;
    instance.UI.Settings.RegKeyPath = kInstancesKey;
    TSVTP session;
    session.Server.Server = QStringLiteral("records.example");
    session.Login.DB = QStringLiteral("Records");
    instance.AssignTP(&session);
    // Without modality the call returns 0 at once and the editor stays open, so the test can
    // inspect it directly.
    EXPECT_EQ(instance.Show(false), 0);
    auto* editor = VisibleWindow<TSVGSUIFrm>(QStringLiteral("SVGSUIFrm"));
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->windowTitle(), u"Glimsave");
    EXPECT_EQ(editor->TP->Server.Server, u"records.example");
    EXPECT_EQ(editor->TP->Login.DB, u"Records");
    // Hidden but not destroyed; the pointer is compared and used again below.
    editor->hide();
    instance.UI.Caption = QStringLiteral("Create Glimsave Instance");
    // With false, CreateGS also returns 0 and leaves the editor hidden. The following Show brings
    // back the same window, now with the new caption.
    EXPECT_EQ(instance.CreateGS(&session, false), 0);
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(instance.Show(false), 0);
    EXPECT_EQ(VisibleWindow<TSVGSUIFrm>(QStringLiteral("SVGSUIFrm")), editor);
    EXPECT_EQ(editor->windowTitle(), u"Create Glimsave Instance");
    EXPECT_EQ(editor->OKBtn->text(), u"Create");
}

TEST_F(GlimsaveListTest, NamesSortIgnoringCaseAndSortingByActiveLeavesTheRowsInPlace)
{
    TKWRegSetValueString(RegistryRoot::CurrentUser, kListKey, QStringLiteral("LastID"), QStringLiteral("3"));
    TKWRegSetValueString(RegistryRoot::CurrentUser, kListKey, QStringLiteral("IDs"), QStringLiteral("1,2,3"));
    StoreInstance(1, QStringLiteral("b"), makeFolder(QStringLiteral("b")), false);
    // The capital matters: by character code "C" (67) comes before "a" (97), so only a comparison
    // that ignores case gives a, b, C.
    StoreInstance(2, QStringLiteral("C"), makeFolder(QStringLiteral("c")), false);
    StoreInstance(3, QStringLiteral("a"), makeFolder(QStringLiteral("a")), false);
    gss.Initialize();
    TSVGSsUIFrm form(gss);
    form.Reload();
    // Changes the grid alone; instance 2 is not started.
    form.FTV->grid()->setCell(form.FTV->grid()->find(2), 4, QStringLiteral("Yes"));
    // Reads the names by row position from the top, so the result is the order shown and not the
    // order of the numbers.
    auto names = [&form] {
        QStringList shown;
        for (int row = 0; row < form.FTV->grid()->rowCount(); ++row)
            shown.append(form.FTV->grid()->cell(form.FTV->grid()->index(row, 0), 1));
        return shown;
    };
    // Emitting the header's signal takes the place of a mouse click, so the form need not be
    // shown.
    Q_EMIT form.FTV->header()->sectionClicked(1);
    const QStringList byName = names();
    EXPECT_EQ(byName, QStringList({"a", "b", "C"}));
    Q_EMIT form.FTV->header()->sectionClicked(4);
    EXPECT_EQ(names(), byName);
}
