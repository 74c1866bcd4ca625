// The map wizard: creating, modifying and deleting batch maps page by page, with the checks each
// page makes before it lets the user on, and the table written back to the settings store.

#include "ServiceFixture.h"

#include "CommaText.h"
#include "MapFrm.h"
#include "SVLUS.h"
#include "SVTP.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTreeWidget>

using namespace service;

// Drives the wizard as a user would, finding its controls by object name and clicking through the
// pages. Tests that need existing maps call StoreMaps before OpenWizard, and check the outcome by
// loading the table from the store again. Once the wizard has finished, Closed must be the last
// use of it, as the pointer is null from then on.
class MapFrmTest : public ServiceTest {
protected:
    TMapFrm& OpenWizard()
    {
        OpenWindow();
        wizard = new TMapFrm(*window, window.get());
        wizard->show();
        return *wizard;
    }
    template <typename T>
    T* Control(const char* Name) const
    {
        // The search covers all descendants and matches both name and type; a control of another
        // type under that name gives null, which callers here use unchecked.
        return wizard->findChild<T*>(QString::fromLatin1(Name));
    }
    // QAbstractButton is the common base of push buttons and radio buttons, so one helper serves
    // "NextBtn" as well as "TS2RB1".
    void Click(const char* Name) { Control<QAbstractButton>(Name)->click(); }
    void Next() { Click("NextBtn"); }
    bool Closed() const
    {
        // A widget released with deleteLater lives until its DeferredDelete event is delivered.
        // Without this line the pointer could still be set although the wizard has closed.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return wizard.isNull();
    }
    QString Page() const { return wizard->PC->currentWidget()->objectName(); }
    void SelectIn(const char* List, const QString& Caption)
    {
        QTreeWidget* list = Control<QTreeWidget>(List);
        const QList<QTreeWidgetItem*> found = list->findItems(Caption, Qt::MatchExactly);
        // A caption that is missing or listed twice stops here, before first() is called. The
        // ASSERT returns from this helper only, so the test continues with the old selection.
        ASSERT_EQ(found.size(), 1) << Caption.toStdString();
        list->setCurrentItem(found.first());
    }
    void StoreMaps(std::initializer_list<Hopperly_Map> Maps)
    {
        Hopperly_Maps table;
        for (const Hopperly_Map& map : Maps)
            table.Append(map);
        // Maps are numbered from 1 in the order given, so the first one is read back as table[1].
        SaveMaps(Key(), TMapTable::Batch, table);
    }

    // Does not own the wizard; it turns null by itself when the wizard is deleted, which is what
    // Closed looks at.
    QPointer<TMapFrm> wizard;
};

TEST_F(MapFrmTest, WithoutMapsOnlyCreateIsOfferedAndACreateStandardRecordMapSkipsTheLookups)
{
    OpenWizard();
    EXPECT_EQ(Page(), "TS1");
    EXPECT_TRUE(wizard->windowTitle().endsWith(QStringLiteral(" - Task")));
    // An empty part in the middle of the title would show up as two separators in a row.
    EXPECT_FALSE(wizard->windowTitle().contains(QStringLiteral(" -  - ")));
    // isHidden is true only for a widget that is hidden itself, not for one whose page is merely
    // not the current one.
    EXPECT_TRUE(Control<QRadioButton>("TS1RB2")->isHidden());
    EXPECT_TRUE(Control<QRadioButton>("TS1RB3")->isHidden());
    EXPECT_TRUE(wizard->BackBtn->isHidden());
    Next();
    EXPECT_EQ(Page(), "TS2");
    Click("TS2RB1");
    Next();
    EXPECT_EQ(Page(), "TS3");
    EXPECT_EQ(ListCaptions(wizard->TS3->Selected), QStringList({"Document Type"}));
    EXPECT_EQ(ListCaptions(wizard->TS3->Available), QStringList({"Username", "Filename", "MDT Lookup"}));
    Next();
    EXPECT_EQ(Page(), "TS5") << "no MDT Lookup: no lookups page";
    Next();
    EXPECT_EQ(Page(), "TS6");
    // The blanks around the name must be gone from the stored map, which is checked as "Invoices"
    // below.
    Control<QLineEdit>("TS6LUS1")->setText(QStringLiteral("  Invoices  "));
    Next();

    EXPECT_TRUE(Closed()) << "Finish closes and frees the wizard";
    // The open window's own table has to change along with the store, so both are checked.
    ASSERT_EQ(window->BatchMaps.Count, 1);
    EXPECT_EQ(window->BatchMaps[1].Name, "Invoices");
    EXPECT_EQ(window->BatchMaps[1].ImportType, itCreateRecord);
    EXPECT_EQ(window->BatchMaps[1].FieldMapType, fmtUDF);
    EXPECT_EQ(window->BatchMaps[1].MDTLookup_UDF, 0);
    EXPECT_EQ(Setting("Maps\\Map1", "RecFields"), LoadMaps(Key(), TMapTable::Batch)[1].RecFields.join(u','))
        << "written to the store";
    // Document Type was the only field selected, so -32 is the ID it is stored under.
    EXPECT_EQ(LoadMaps(Key(), TMapTable::Batch)[1].RecFields, QStringList({"-32"}));
}

TEST_F(MapFrmTest, RequiredFieldsStayAndTheUpDownButtonsReorderTheMap)
{
    OpenWizard();
    Next();
    Click("TS2RB1");
    // Ticking this before the field page opens puts "String" into the map as a second required
    // field.
    Control<QAbstractButton>("TS2Chk1")->setChecked(true);
    Next();
    EXPECT_EQ(ListCaptions(wizard->TS3->Selected), QStringList({"Document Type", "String"}));
    SelectIn("TS3FTV2", QStringLiteral("String"));
    Click("TS3RemoveBtn");
    EXPECT_EQ(dialogs.messageTexts(),
              QStringList({"'String' is a required field and cannot be removed from the map."}));
    SelectIn("TS3FTV1", QStringLiteral("Filename"));
    Click("TS3AddBtn");
    // Nothing is selected between Add and Up, so the field just added must be the current one:
    // Filename moves from third place to second, above String. The Remove below acts on it too.
    Click("TS3UDUp");
    EXPECT_EQ(ListCaptions(wizard->TS3->Selected), QStringList({"Document Type", "Filename", "String"}));
    Click("TS3RemoveBtn");
    // A removed field goes to the end of the available list, not back to its former place before
    // MDT Lookup.
    EXPECT_EQ(ListCaptions(wizard->TS3->Available), QStringList({"Username", "MDT Lookup", "Filename"}));
}

// The field page reads left to right, for the eye and for Tab, and its up-down arrows are one
// control.
TEST_F(MapFrmTest, TheFieldPageTabsLeftToRightAndItsArrowsTouch)
{
    OpenWizard();
    Next();
    Click("TS2RB1");
    Next();
    ASSERT_EQ(Page(), "TS3");
    const QStringList stops = TabStops(wizard);
    const qsizetype first = stops.indexOf(QStringLiteral("TS3FTV1"));
    // indexOf gives -1 for a name that is not found, and mid would then compare a meaningless
    // stretch of the list.
    ASSERT_GE(first, 0);
    EXPECT_EQ(stops.mid(first, 6),
              (QStringList{"TS3FTV1", "TS3AddBtn", "TS3RemoveBtn", "TS3FTV2", "TS3UDUp", "TS3UDDown"}));
    const QRect up = Control<QWidget>("TS3UDUp")->geometry();
    const QRect down = Control<QWidget>("TS3UDDown")->geometry();
    // QRect::bottom() is the last row inside the rectangle: with top 10 and height 20 it is 29,
    // and a widget touching it starts at 30.
    EXPECT_EQ(down.top(), up.bottom() + 1);
    EXPECT_EQ(down.left(), up.left());
}

TEST_F(MapFrmTest, AModifyStandardRecordMapNeedsExactlyOneIdentifier)
{
    OpenWizard();
    Next();
    Click("TS2RB2");
    Next();
    EXPECT_EQ(ListCaptions(wizard->TS3->Selected), QStringList({"Record ID"}));
    SelectIn("TS3FTV1", QStringLiteral("Record Lookup"));
    Click("TS3AddBtn");
    // Refused, as the map now holds both identifiers. The next attempt fails for the other reason:
    // the restriction is there, but with Record ID instead of Record Lookup.
    Next();
    SelectIn("TS3FTV2", QStringLiteral("Record Lookup"));
    Click("TS3RemoveBtn");
    SelectIn("TS3FTV1", QStringLiteral("Document Type Restriction"));
    Click("TS3AddBtn");
    Next();
    // The whole list is compared, so each refused Next must have shown exactly one message, in
    // this order.
    EXPECT_EQ(dialogs.messageTexts(),
              QStringList({"Only one Identifier Field is permitted.  Please remove either 'Record ID' or 'Record "
                           "Lookup'.",
                           "'Document Type Restriction' is dependent upon 'Record Lookup'.  Please replace 'Record "
                           "ID' with 'Record Lookup'."}));
    EXPECT_EQ(Page(), "TS3");
    // Swapping the identifier while the restriction stays satisfies both rules, and the wizard
    // moves on to the lookups page.
    SelectIn("TS3FTV2", QStringLiteral("Record ID"));
    Click("TS3RemoveBtn");
    SelectIn("TS3FTV1", QStringLiteral("Record Lookup"));
    Click("TS3AddBtn");
    Next();
    EXPECT_EQ(Page(), "TS4");
    EXPECT_FALSE(wizard->TS4LUS2->isHidden());
    EXPECT_TRUE(wizard->TS4LUS1->isHidden());
    // No lookup has been chosen yet, so the page must hold the user back.
    Next();
    EXPECT_EQ(dialogs.messageTexts().last(), "A Record Lookup UDF must be assigned to the map.");
    EXPECT_EQ(Page(), "TS4");
}

TEST_F(MapFrmTest, ModifyingAMapOfAnotherTypeStartsItsFieldMapFromThePresetAndKeepsItsNumber)
{
    Hopperly_Map invoices;
    invoices.Name = QStringLiteral("Invoices");
    invoices.ImportType = itCreateRecord;
    invoices.FieldMapType = fmtUDF;
    invoices.RecFields = {QStringLiteral("-32"), QStringLiteral("-28")};
    Hopperly_Map letters = invoices;
    letters.Name = QStringLiteral("Letters");
    StoreMaps({invoices, letters});
    OpenWizard();
    EXPECT_EQ(Control<QComboBox>("TS1CB1")->currentText(), "Letters") << "the last map is chosen";
    Click("TS1RB2");
    // Picks Invoices, map number 1, in place of the preselected Letters.
    Control<QComboBox>("TS1CB1")->setCurrentIndex(0);
    Next();
    EXPECT_TRUE(Control<QRadioButton>("TS2RB1")->isChecked());
    Click("TS2RB4");
    Next();
    // The stored fields -32 and -28 belong to the old import type; with a new type the page starts
    // from that type's preset alone.
    EXPECT_EQ(ListCaptions(wizard->TS3->Selected), QStringList({"MDT Lookup"}));
    Next();
    EXPECT_EQ(Page(), "TS4");
    Click("BackBtn");
    EXPECT_EQ(Page(), "TS3");
    Click("BackBtn");
    // The type is changed once more after going back. This one leads from the field page straight
    // to the last page, past TS4 and TS5.
    Click("TS2RB3");
    Next();
    Next();
    EXPECT_EQ(Page(), "TS6");
    EXPECT_FALSE(wizard->RWFCB->isHidden());
    // Differs from the other map's "Letters" only in case, and must still count as taken.
    Control<QLineEdit>("TS6LUS1")->setText(QStringLiteral("LETTERS"));
    Next();
    EXPECT_EQ(dialogs.messageTexts().last(),
              "A map with the name 'LETTERS' already exists.  Map names must be unique.");
    Control<QLineEdit>("TS6LUS1")->setText(QStringLiteral("Students"));
    Next();

    const Hopperly_Maps stored = LoadMaps(Key(), TMapTable::Batch);
    ASSERT_EQ(stored.Count, 2);
    // The edited map is renamed in place: it remains number 1, Letters remains number 2, and none
    // of its old fields are left.
    EXPECT_EQ(stored[1].Name, "Students");
    EXPECT_EQ(stored[1].ImportType, itCreateMDTRecord);
    EXPECT_TRUE(stored[1].RecFields.isEmpty());
    EXPECT_EQ(stored[2].Name, "Letters");
}

TEST_F(MapFrmTest, DeletingAMapAsksFirstAndRemovesItFromTheStore)
{
    Hopperly_Map first;
    first.Name = QStringLiteral("First");
    first.ImportType = itDeleteRecord;
    Hopperly_Map second = first;
    second.Name = QStringLiteral("Second");
    StoreMaps({first, second});
    OpenWizard();
    Click("TS1RB3");
    // Deleting needs no further page, so the first page is already the last.
    EXPECT_EQ(wizard->NextBtn->text(), "&Finish");
    Control<QComboBox>("TS1CB2")->setCurrentIndex(0);
    // The answer is set before the click because the question comes up while Next is being
    // handled. After No the wizard must stay open with both maps stored, as the same wizard is
    // used again below.
    dialogs.answer(platform::Answer::No);
    Next();
    EXPECT_EQ(LoadMaps(Key(), TMapTable::Batch).Count, 2);
    dialogs.answer(platform::Answer::Yes);
    Next();
    EXPECT_EQ(dialogs.messageTexts().last(), "Are you sure you want to delete the map 'First'?");
    EXPECT_TRUE(Closed());
    const Hopperly_Maps stored = LoadMaps(Key(), TMapTable::Batch);
    ASSERT_EQ(stored.Count, 1);
    // The remaining map moves up from number 2 to number 1, leaving no gap.
    EXPECT_EQ(stored[1].Name, "Second");
}

TEST_F(MapFrmTest, TheWorkflowListComesFromTheServerWhenItDropsDown)
{
    // Each workflow is a comma text of ID and name, and the reply is a comma text of those rows,
    // hence the nested calls.
    server.reply(TKWMethod::MethodEnumRWFs,
                 FakeReply::ok(WriteCommaText({WriteCommaText({"31", "Welcome Letter"}), WriteCommaText({"32", "Review"})})));
    OpenWizard();
    Next();
    Click("TS2RB3");
    Next();
    Next();
    ASSERT_EQ(Page(), "TS6");
    // The wizard's request component must point at the fake server before the drop-down asks for
    // the list.
    wizard->TP->Server.Server = QStringLiteral("127.0.0.1");
    wizard->TP->Server.Port = server.port();
    wizard->RWFCBDropDown();
    QElapsedTimer waited;
    waited.start();
    // Three entries are one besides the two workflows from the server. The reply arrives through
    // the event loop, so events are processed until the list is full or ten seconds have passed.
    while (wizard->RWFCB->count() != 3 && waited.elapsed() < 10'000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    ASSERT_EQ(wizard->RWFCB->count(), 3);
    EXPECT_EQ(wizard->RWFCB->itemText(2), "Review");
    wizard->RWFCB->setCurrentIndex(2);
    Control<QLineEdit>("TS6LUS1")->setText(QStringLiteral("Workflow"));
    Next();
    // The map keeps the workflow's ID from the reply, 32 for "Review", not its index 2 in the
    // list.
    EXPECT_EQ(LoadMaps(Key(), TMapTable::Batch)[1].RWFID, 32);
}
