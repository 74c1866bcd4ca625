#include "FieldFilterFrm.h"

#include "Activation.h"
#include "ModalWindows.h"
#include "SavedSearchFixture.h"

#include "TreeGridView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

namespace {

using namespace searchtest;

class SavedSearchSettingsTest : public SavedSearchesTest {
protected:
    // The settings window for the saved search "S" with this stored query, its fields loaded.
    TFieldFilterFrm& open(const QStringList& Query, bool WaitForFields = true)
    {
        entry.Name = QStringLiteral("S");
        entry.Criteria = {WriteCommaText(Query)};
        form = new TFieldFilterFrm(entry, TSavedSearches::Folder(), context->TPComponent, {}, true, false);
        form->SavedSearchName = QStringLiteral("S");
        // Keeps what the window hands over on closing, so a test can compare it with the file.
        form->Closed = [this](const TKWTBSS& Search) { closed = Search; };
        // Called directly, so the loading runs without the window being shown.
        form->FormShow();
        // OK becomes enabled once the fields have arrived. The assertion sits in a lambda because
        // it returns without a value, which a function returning a reference can't do; a failure
        // leaves just the lambda, and the window is still returned.
        if (WaitForFields)
            [&] { ASSERT_TRUE(QTest::qWaitFor([&] { return form->OKBtn->isEnabled(); }, kWait)); }();
        return *form;
    }
    // A file that ends in a line break gives one empty item at the end, which is why the expected
    // lists finish with "".
    QStringList lines(const QString& Name) const
    {
        return QString::fromLatin1(readFile(TSavedSearches::Folder() + Name)).split(QStringLiteral("\r\n"));
    }
    void SetUp() override
    {
        SavedSearchesTest::SetUp();
        server.reply(TKWMethod::MethodEnumUDFs,
                     FakeReply::ok(WriteCommaText({WriteCommaText({"12", "Term"}), WriteCommaText({"40", "Due"})})));
    }
    void TearDown() override
    {
        // The window uses the fixture's request component, so it goes first. If it has already
        // been deleted, the QPointer is null and the delete does nothing.
        delete form.data();
        SavedSearchesTest::TearDown();
    }

    TKWTBSS entry;
    TKWTBSS closed;
    QPointer<TFieldFilterFrm> form;
};

TEST_F(SavedSearchSettingsTest, WithoutAFileTheFlagsAreTheWindowsAndSavingWritesTheNewestVersion)
{
    TFieldFilterFrm& settings = open(QStringList(21));
    EXPECT_TRUE(settings.MyDocsChk->isChecked());
    EXPECT_FALSE(settings.MissingDocsChk->isChecked());
    EXPECT_TRUE(settings.DynDates.isEmpty());
    settings.OKBtn->click();
    // Twelve lines and the empty item after the last break: no dates, no recipients and no fields.
    EXPECT_EQ(lines(QStringLiteral("S.ssff7")),
              (QStringList{"1", "0", "-1", "0", "0", "0", "0", "", "", "", "", "", ""}));
}

TEST_F(SavedSearchSettingsTest, AnOlderFileLoadsAndOnlyTheNewestVersionIsSavedWithoutUnknownFields)
{
    put(QStringLiteral("S.ssff5"), "0\r\n1\r\n-1\r\n1\r\n0\r\n-2\r\n12\r\n99\r\n");
    TFieldFilterFrm& settings = open(QStringList(21));
    EXPECT_FALSE(settings.MyDocsChk->isChecked());
    EXPECT_TRUE(settings.ListOnlyChk->isChecked());
    EXPECT_TRUE(settings.SelectDyanfolderContentsChk->isChecked());
    settings.OKBtn->click();
    // Saving replaces the older file instead of leaving two versions side by side.
    EXPECT_EQ(QDir(TSavedSearches::Folder()).entryList(QDir::Files), QStringList{"S.ssff7"});
    EXPECT_EQ(lines(QStringLiteral("S.ssff7")).mid(12), (QStringList{"-2", "12", ""}));
}

TEST_F(SavedSearchSettingsTest, ATodayMarkerStartsItsOwnDateDynamic)
{
    // The three dates sit at entries 1 and 2 and, through the appended block, at entry 21. Only
    // the second consists of today markers, so it alone starts as dynamic, and the marker must not
    // affect its neighbours.
    QStringList query(21);
    query[1] = QStringLiteral("1/1/2026 1/2/2026");
    query[2] = QString(kTodayMarker) + u' ' + QString(kTodayMarker);
    query << FieldBlock(40, kBlockDateRange, QStringLiteral("2/1/2026 2/3/2026"));
    TFieldFilterFrm& settings = open(query);
    ASSERT_EQ(settings.DynDates.size(), 3);
    EXPECT_TRUE(settings.DynDates[0].Static->isChecked());
    EXPECT_TRUE(settings.DynDates[1].Before->isChecked());
    EXPECT_EQ(settings.DynDates[1].BeforeComparison->currentText(), "=");
    // The position is the index in the query, so the block after the 21 fixed entries has 21.
    EXPECT_EQ(settings.DynDates[2].Position, "21");
    settings.DynDates[2].After->click();
    settings.DynDates[2].AfterDays->setText(QStringLiteral("5"));
    settings.OKBtn->click();
    // Each line holds one value per date, in the order of DynDates. Reading down the last column,
    // the third date has position 21, 5 days and direction 2. The directions 0, 1 and 2 stand for
    // static, before and after, and the closing callback delivers the same three.
    EXPECT_EQ(lines(QStringLiteral("S.ssff7")).mid(7, 4), (QStringList{"-1,1,0", "1,2,21", "0,0,5", "0,1,2"}));
    EXPECT_EQ(closed.DateDirections, (QStringList{"0", "1", "2"}));
}

TEST_F(SavedSearchSettingsTest, AnInvalidDayCountBlocksSaving)
{
    QStringList query(21);
    query[1] = QStringLiteral("1/1/2026 1/2/2026");
    TFieldFilterFrm& settings = open(query);
    settings.DynDates[0].Before->click();
    settings.DynDates[0].BeforeDays->setText(QStringLiteral("-3"));
    settings.OKBtn->click();
    EXPECT_EQ(dialogs.messageTexts(), QStringList{"'-3' is not a valid positive integer"});
    EXPECT_FALSE(QFile::exists(TSavedSearches::Folder() + QStringLiteral("S.ssff7")));
}

TEST_F(SavedSearchSettingsTest, OKWaitsUntilTheFieldsHaveArrived)
{
    put(QStringLiteral("S.ssff7"), "0\r\n0\r\n-1\r\n0\r\n0\r\n0\r\n0\r\n\r\n\r\n\r\n\r\n\r\n12\r\n");
    // Replaces the field list of SetUp by an error, so the fields never arrive and waiting for OK
    // would run into the time limit.
    server.reply(TKWMethod::MethodEnumUDFs, FakeReply::status("HTTP/1.1 500 Internal Server Error"));
    TFieldFilterFrm& settings = open(QStringList(21), false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialogs.messageTexts().isEmpty(); }, kWait));
    EXPECT_FALSE(settings.OKBtn->isEnabled());
    // A click on a disabled button does nothing, so the handler is called directly: even then it
    // must not write a file without field 12.
    settings.OKBtnClick();
    EXPECT_EQ(lines(QStringLiteral("S.ssff7")).value(12), "12") << "the stored field survives";
}

}  // namespace

namespace {

TEST_F(SavedSearchSettingsTest, CtrlNAndDelOnTheTreesDoWhatTheirPopupsOffer)
{
    const QByteArray recipients =
        WriteCommaText({WriteCommaText({"7", "Ann"}), WriteCommaText({"8", "Bob"})}).toLatin1();
    put(QStringLiteral("S.ssff7"), "0\r\n0\r\n-1\r\n0\r\n0\r\n0\r\n0\r\n\r\n\r\n\r\n\r\n" + recipients + "\r\n12\r\n40\r\n");
    TFieldFilterFrm& settings = open(QStringList(21));
    settings.show();
    // The keys are the trees' shortcuts, which answer in the active window only.
    const auto press = [](TreeGridView* Tree, Qt::Key Key, Qt::KeyboardModifiers Modifiers = Qt::NoModifier) {
        // Offscreen or not, the window has to be active and the tree focused before the key is
        // sent.
        ASSERT_TRUE(ActivateNow(*Tree->window()));
        Tree->setFocus();
        QTest::keyClick(Tree, Key, Modifiers);
    };
    TreeGridModel& fields = *settings.EFFTV->grid();
    settings.EFFTV->setCurrentIndex(fields.find(12));
    press(settings.EFFTV, Qt::Key_Delete);
    EXPECT_FALSE(fields.find(12).isValid()) << "Del removes the user-defined field";
    settings.EFFTV->setCurrentIndex(fields.find(-2));
    press(settings.EFFTV, Qt::Key_Delete);
    EXPECT_TRUE(fields.find(-2).isValid()) << "a built-in row stays";

    // Set up before Ctrl+N is pressed, since the picker is operated while it is open: it selects
    // field 40 and closes.
    WhenGridLoaded(QStringLiteral("SVUDFsUIFrm"), [](QWidget& picker, TreeGridView& found) {
        found.setCurrentIndex(found.grid()->find(40));
        picker.findChild<QPushButton*>(QStringLiteral("CloseBtn"))->click();
    });
    press(settings.EFFTV, Qt::Key_N, Qt::ControlModifier);
    EXPECT_TRUE(fields.find(40).isValid()) << "Ctrl+N adds the picked field";
    EXPECT_FALSE(fields.find(12).isValid()) << "the picker's list leaves the settings as the user changed them";

    TreeGridModel& people = *settings.ERRFTV->grid();
    ASSERT_EQ(people.rowCount(), 2);
    // The recipients' tree is on this tab; it has to be the current one for the tree to take the
    // focus.
    settings.PC->setCurrentIndex(3);
    settings.ERRFTV->setCurrentIndex(people.find(8));
    press(settings.ERRFTV, Qt::Key_Delete);
    EXPECT_EQ(people.rowCount(), 1);
    EXPECT_TRUE(people.find(7).isValid());
}

}  // namespace
