// The Ultra 2 field-map wizard: map 1's parts on the first page, its lookups and revision control
// on the second, and the table written back on Finish.

#include "ClientSourceFixture.h"

#include "FieldFrm.h"
#include "SVLUS.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QPushButton>
#include <QStackedWidget>
#include <QTreeWidget>

using namespace service;

// Record fields 41 "Tax Year", 42 "Form Code", 43 "Engagement", 44 "Filing Year"; master field 31
// "Client Number"; document type 3 "Invoices".
class FieldFrmTest : public ClientSourceTest {
protected:
    // A given map is stored before the login, so that the service and the wizard both start with
    // it. Without one, the wizard opens on its default map.
    TFieldFrm& OpenWizard(std::optional<Hopperly_Map> Stored = std::nullopt)
    {
        if (Stored) {
            Hopperly_Maps table;
            table.Append(*Stored);
            SaveMaps(Key(), TMapTable::Ultra2, table);
        }
        LogIn();
        // The window is the wizard's parent and the fixture only watches it, so a wizard that
        // closes and deletes itself leaves no dangling pointer.
        wizard = new TFieldFrm(*window, window.get());
        wizard->show();
        return *wizard;
    }
    void Click(const char* Name) { wizard->findChild<QAbstractButton*>(QString::fromLatin1(Name))->click(); }
    void Select(QTreeWidget* List, const QString& Caption)
    {
        const QList<QTreeWidgetItem*> found = List->findItems(Caption, Qt::MatchExactly);
        // The caption must match exactly one entry, so a renamed or doubled one fails here with
        // its name.
        ASSERT_EQ(found.size(), 1) << Caption.toStdString();
        List->setCurrentItem(found.first());
    }
    void Move(const QString& Caption)
    {
        Select(wizard->TS3->Available, Caption);
        Click("TS3AddBtn");
    }
    QString Page() const { return wizard->PC->currentWidget()->objectName(); }
    bool Closed() const
    {
        // Qt holds back a deferred delete until events are processed, so it is delivered here by
        // hand; only then does the pointer turn null.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return wizard.isNull();
    }

    QPointer<TFieldFrm> wizard;
};

TEST_F(FieldFrmTest, TheDefaultMapGetsItsPartsItsLookupsAndRevisionControl)
{
    OpenWizard();
    EXPECT_EQ(Page(), "TS3");
    EXPECT_TRUE(wizard->windowTitle().endsWith(QStringLiteral(" - Record Field Map")));
    EXPECT_TRUE(wizard->BackBtn->isHidden());
    EXPECT_EQ(ListCaptions(wizard->TS3->Selected), QStringList({"MDT Lookup"}));
    EXPECT_EQ(ListCaptions(wizard->TS3->Available),
              QStringList({"Document Type", "Tax Year", "Form Code", "Engagement", "Filing Year"}));
    // Entry 0 is Document Type, so entry 1 is Tax Year, the first record field.
    EXPECT_TRUE(wizard->TS3->Available->topLevelItem(1)->font(0).bold()) << "record fields show bold";

    Select(wizard->TS3->Selected, QStringLiteral("MDT Lookup"));
    Click("TS3RemoveBtn");
    EXPECT_EQ(dialogs.messageTexts(),
              QStringList({"'MDT Lookup' is a required field and cannot be removed from the map."}));
    Move(QStringLiteral("Tax Year"));
    Move(QStringLiteral("Form Code"));
    // The part added last is still selected, so Up lifts Form Code above Tax Year.
    Click("TS3UDUp");
    EXPECT_EQ(ListCaptions(wizard->TS3->Selected), QStringList({"MDT Lookup", "Form Code", "Tax Year"}));

    Click("NextBtn");
    EXPECT_EQ(Page(), "TS4");
    EXPECT_EQ(wizard->NextBtn->text(), "&Finish");
    EXPECT_FALSE(wizard->BackBtn->isHidden());
    EXPECT_FALSE(wizard->TS4LUS1->isHidden());
    EXPECT_FALSE(wizard->TS4LUS3->isHidden()) << "the map holds no Document Type part";
    EXPECT_TRUE(wizard->windowTitle().endsWith(QStringLiteral(" - MDT Lookup, Document Type, Revision Control")));
    // Finish checks the lookup field first and the document type second. Each failure shows its
    // own message and leaves the wizard on this page, so the test fills in one value at a time.
    Click("NextBtn");
    EXPECT_EQ(dialogs.messageTexts().last(), "An MDT Lookup UDF must be assigned to the map.");
    wizard->TS4LUS1->SetValue({QStringLiteral("31")});
    wizard->TS4LUS1->SetText(QStringLiteral("Client Number"));
    Click("NextBtn");
    EXPECT_EQ(dialogs.messageTexts().last(), "A Document Type must be assigned to the map.");
    EXPECT_EQ(Page(), "TS4");
    wizard->TS4LUS3->SetValue({QStringLiteral("3")});
    wizard->TS4LUS3->SetText(QStringLiteral("Invoices"));
    wizard->TS4Chk1->setChecked(true);
    Click("NextBtn");

    EXPECT_TRUE(Closed());
    // Maps are counted from 1, so this is the first one.
    const Hopperly_Map stored = LoadMaps(Key(), TMapTable::Ultra2)[1];
    // The parts are stored in the order shown. "-31" stands for the MDT Lookup part, while 42 and
    // 41 are the IDs of Form Code and Tax Year; the field chosen for the lookup is kept apart, in
    // MDTLookup_UDF.
    EXPECT_EQ(stored.RecFields, QStringList({"-31", "42", "41"}));
    EXPECT_EQ(stored.MDTLookup_UDF, 31);
    EXPECT_EQ(stored.DT, 3);
    EXPECT_TRUE(stored.RevisionControl);
    EXPECT_EQ(stored.ImportType, itCreateRecord);
    // Finish must update the maps in memory as well as the stored table, as no new login follows.
    EXPECT_EQ(window->Ultra2Maps[1], stored) << "the running service uses what it stored";
}

TEST_F(FieldFrmTest, AMapWithItsDocumentTypePartShowsItsChoicesAndForgetsTheDefaultType)
{
    Hopperly_Map map;
    map.Name = QStringLiteral("Kept");
    map.ImportType = itCreateRecord;
    map.FieldMapType = fmtUDF;
    map.RecFields = {QStringLiteral("-31"), QStringLiteral("41")};
    map.MDTLookup_UDF = 31;
    map.DT = 3;
    map.RevisionControl = true;
    OpenWizard(map);
    EXPECT_EQ(ListCaptions(wizard->TS3->Selected), QStringList({"MDT Lookup", "Tax Year"}));
    Click("NextBtn");
    // The map holds only the IDs 31 and 3, so the wizard has to find both captions itself.
    EXPECT_EQ(wizard->TS4LUS1->Text(), "Client Number");
    EXPECT_EQ(wizard->TS4LUS3->Text(), "Invoices");
    EXPECT_TRUE(wizard->TS4Chk1->isChecked());
    // Going back must undo the look of the last page: the button reads Next again and Back is
    // hidden.
    Click("BackBtn");
    EXPECT_EQ(Page(), "TS3");
    EXPECT_EQ(wizard->NextBtn->text(), "&Next");
    EXPECT_TRUE(wizard->BackBtn->isHidden());
    // Once the map has its own Document Type part, the default type is no longer asked for on the
    // second page and leaves its title.
    Move(QStringLiteral("Document Type"));
    Click("NextBtn");
    EXPECT_TRUE(wizard->TS4LUS3->isHidden());
    EXPECT_TRUE(wizard->windowTitle().endsWith(QStringLiteral(" - MDT Lookup, Revision Control")));
    Click("NextBtn");

    const Hopperly_Map stored = LoadMaps(Key(), TMapTable::Ultra2)[1];
    // The new part goes to the end as "-32". The default type, stored as 3 before, is reset to 0.
    EXPECT_EQ(stored.RecFields, QStringList({"-31", "41", "-32"}));
    EXPECT_EQ(stored.DT, 0) << "the part names the type";
    EXPECT_EQ(stored.Name, "Kept");
}

TEST_F(FieldFrmTest, AMapOfAnotherKindShowsEmptyListsAndIsNeverOverwritten)
{
    Hopperly_Map map;
    map.ImportType = itCreateRecord;
    // The wizard edits maps of the fmtUDF kind, so this one differs from the map above in the one
    // value that matters.
    map.FieldMapType = fmtString;
    map.RecFields = {QStringLiteral("-31"), QStringLiteral("-27")};
    OpenWizard(map);
    EXPECT_EQ(wizard->TS3->Selected->topLevelItemCount(), 0);
    EXPECT_EQ(wizard->TS3->Available->topLevelItemCount(), 0);
    // With nothing to edit, Next must not lead on to the page where Finish would write the map.
    Click("NextBtn");
    EXPECT_EQ(Page(), "TS3");
    Click("CancelBtn");
    EXPECT_TRUE(Closed());
    // Read back from storage after the cancel, to show that the parts are still the ones stored at
    // the start.
    EXPECT_EQ(LoadMaps(Key(), TMapTable::Ultra2)[1].RecFields, QStringList({"-31", "-27"}));
}
