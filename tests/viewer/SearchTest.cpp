/*
 * Drives the viewer's main window over a twelve-row export and checks the search panel built from
 * its columns, the rows a search puts in the tree, and the customiser that hides and reorders the
 * panel's fields. A test writes the export and opens the viewer, then fills fields or edits the
 * customiser, and reads the panel or the tree back as strings and row numbers. Pressing OK in the
 * customiser stores the layout in the registry under the export's identifier and changes the
 * panel, and a later showing starts from what was stored. The single-search cases come from a
 * table whose entries fill the panel through a callback.
 */
#include "ViewerTest.h"

#include "ComboItems.h"
#include "CSF.h"
#include "ModalWindows.h"
#include "Registry.h"
#include "SVBool.h"
#include "SVDTP.h"
#include "SVInt.h"
#include "SVTxt.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>

#include <algorithm>

namespace {

// The helpers reach the windows through forms, so openTwelve() has to run before the others. They
// look widgets up afresh on each call, which keeps them usable after the panel has been rebuilt.
class SearchTest : public ViewerTest {
protected:
    viewer::TMainFrm& openTwelve()
    {
        // The export must be on disk first, because showing the main window loads the folder.
        writeExport(rows(12));
        return openViewer();
    }

    // The search panel's fields, top to bottom.
    QStringList panelFields() const
    {
        QList<TSVFieldControl*> fields = forms->Main()->SBox->widget()->findChildren<TSVFieldControl*>();
        // findChildren() follows the object tree, not the screen, so the vertical position decides
        // the order. This is what lets a test see that a field has moved.
        std::sort(fields.begin(), fields.end(), [](auto* a, auto* b) { return a->y() < b->y(); });
        QStringList names;
        for (const TSVFieldControl* f : fields)
            names.append(f->objectName() + ":" + f->Caption());
        return names;
    }

    viewer::TCSFFrm& customiser() const { return *forms->Main()->CSFFrm; }

    // Fills the customiser as the link does, without its window.
    viewer::TCSFFrm& showCustomiser()
    {
        viewer::TCSFFrm& csf = customiser();
        // The columns and the identifier go in before FormShow(), which fills the rows and picks
        // up a layout stored for that identifier.
        csf.Captions = forms->Main()->Export().Captions;
        csf.Codes = forms->Main()->Export().Codes;
        csf.ExportID = forms->Main()->Export().ExportID;
        // The callback goes through forms at the time it is called, so it must not run once forms
        // has been reset.
        csf.BuildSearchForm = [this] { forms->Main()->BuildSearchForm(); };
        csf.FormShow();
        return csf;
    }

    QStringList customiserRows() const
    {
        TreeGridModel& grid = *customiser().SFFTV->grid();
        QStringList shown;
        // Grid column 1 holds the caption and column 0 the check state, so a checked Title row
        // reads "Title=1" and a hidden Amount row "Amount=0".
        for (int r = 0; r < grid.rowCount(); ++r)
            shown.append(grid.cell(grid.index(r, 0), 1) + "=" + grid.cell(grid.index(r, 0), 0));
        return shown;
    }
};

struct SearchCase {
    const char* name;
    // Takes the base fixture because SearchCaseTest needs this struct declared first. The entries
    // cast down to SearchCaseTest, which is valid because the parameterised test passes itself.
    std::function<void(SearchTest&)> fill;
    // Expected fixture row numbers in the order the tree shows them; empty means that the search
    // finds nothing.
    QList<int> rows;
};

// GoogleTest finds this by argument-dependent lookup and prints the name instead of the bytes of
// the struct.
void PrintTo(const SearchCase& c, std::ostream* os)
{
    *os << c.name;
}

// Makes the protected field() lookup reachable from the table's lambdas, which are not members of
// the fixture.
class SearchCaseTest : public SearchTest, public ::testing::WithParamInterface<SearchCase> {
public:
    template <typename Field>
    Field* find(const char* name) const
    {
        return field<Field>(name);
    }
};

// The default panel always holds the Paid check box, so every search keeps only unpaid rows
// (4 and 5 are paid) unless the box is ticked.
const SearchCase kSearches[] = {
    {"NoCriterion", [](SearchTest&) {}, {0, 1, 10, 11, 2, 3, 6, 7, 8, 9}},
    {"Title", [](SearchTest& t) { static_cast<SearchCaseTest&>(t).find<TSVTxt>("TxtTitle")->SetText("Invoice"); },
     {0, 1, 10, 2}},
    {"TitleInBlanks", [](SearchTest& t) { static_cast<SearchCaseTest&>(t).find<TSVTxt>("TxtTitle")->SetText("  Invoice "); },
     {0, 1, 10, 2}},
    {"BlankTitleIsNoCriterion", [](SearchTest& t) { static_cast<SearchCaseTest&>(t).find<TSVTxt>("TxtTitle")->SetText("   "); },
     {0, 1, 10, 11, 2, 3, 6, 7, 8, 9}},
    {"TitleExactCase", [](SearchTest& t) { static_cast<SearchCaseTest&>(t).find<TSVTxt>("TxtTitle")->SetText("invoice"); },
     {3}},
    {"UserText", [](SearchTest& t) { static_cast<SearchCaseTest&>(t).find<TSVTxt>("Txt3")->SetText("Café"); },
     {1, 11, 3, 7, 9}},
    {"Integer", [](SearchTest& t) { static_cast<SearchCaseTest&>(t).find<TSVInt>("Int1")->SetText("2"); }, {11, 2, 8}},
    {"IntegerBlanksArePartOfIt", [](SearchTest& t) { static_cast<SearchCaseTest&>(t).find<TSVInt>("Int1")->SetText(" 2"); },
     {}},
    {"Date", [](SearchTest& t) { static_cast<SearchCaseTest&>(t).find<TSVDTP>("DTP2")->SetText("5/1/2024"); },
     {10, 11, 6, 7, 8, 9}},
    {"RecordCreated",
     [](SearchTest& t) { static_cast<SearchCaseTest&>(t).find<TSVDTP>("DTPRecordCreated")->SetText(" 3/11/2024 "); }, {10}},
    {"DocumentFilename",
     [](SearchTest& t) { static_cast<SearchCaseTest&>(t).find<TSVTxt>("TxtDocumentFilename")->SetText("doc7.tif"); }, {7}},
    {"CheckBoxTicked", [](SearchTest& t) { static_cast<SearchCaseTest&>(t).find<TSVBool>("Bool1")->SetChecked(true); },
     {4, 5}},
    {"TwoCriteria",
     [](SearchTest& t) {
         // Both criteria must hold: the title gives rows 0, 1, 2 and 10, Amount 1 gives rows 1, 4,
         // 7 and 10, and the two share 1 and 10.
         auto& s = static_cast<SearchCaseTest&>(t);
         s.find<TSVTxt>("TxtTitle")->SetText("Invoice");
         s.find<TSVInt>("Int1")->SetText("1");
     },
     {1, 10}},
    {"NoMatch", [](SearchTest& t) { static_cast<SearchCaseTest&>(t).find<TSVTxt>("TxtTitle")->SetText("Nothing"); }, {}},
};

// The numbers compared as text are the zero-based row numbers, so 10 and 11 come between 1 and 2.
// Record IDs 100 to 111 all have three digits and would sort as text in plain file order.
TEST_P(SearchCaseTest, ListsTheMatchingRowsInTheTextOrderOfTheirNumbers)
{
    viewer::TMainFrm& main = openTwelve();
    const SearchCase& c = GetParam();
    c.fill(*this);
    // A marker text, so that an untouched status can be told from one the search has written.
    main.StatusLbl->setText("before");

    main.SearchBtn->click();

    EXPECT_EQ(shownRows(), c.rows);
    EXPECT_EQ(main.CheckedCount(), 0);
    // A search that finds nothing stops before it touches the status text.
    EXPECT_EQ(main.StatusLbl->text(), c.rows.isEmpty() ? QStringLiteral("before") : QStringLiteral("Idle..."));
}

// The case names become part of the test names, so they must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, SearchCaseTest, ::testing::ValuesIn(kSearches),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SearchTest, TheDefaultPanelHasOneFieldPerSearchableColumnWithSortedPickLists)
{
    openTwelve();

    EXPECT_EQ(panelFields(), (QStringList{"TxtTitle:Title", "TxtDocumentFilename:Document Filename",
                                          "DTPRecordCreated:Record Created", "Txt3:Customer", "Int1:Amount",
                                          "DTP2:Due", "Bool1:Paid"}));
    // The list is made when the user first opens it.
    QComboBox* titles = field<TSVTxt>("TxtTitle")->findChild<QComboBox*>();
    titles->showPopup();
    titles->hidePopup();
    const QStringList picks = ComboItems(titles);
    // One entry per spelling met first, whatever its case.
    EXPECT_EQ(picks.first(), QStringLiteral("Invoice"));
    EXPECT_FALSE(picks.contains("invoice"));
    // Rows 4 to 9 and 11 give seven distinct "Letter" titles, and the "Invoice" and "invoice" rows
    // share one entry, which makes eight.
    EXPECT_EQ(picks.size(), 8);
    // A user-defined field carries its column's index, 5 for Customer, while the Title field has
    // -1.
    EXPECT_EQ(field<TSVTxt>("Txt3")->ID, 5);
    EXPECT_EQ(field<TSVTxt>("TxtTitle")->ID, -1);
    EXPECT_EQ(forms->Main()->SlotList, (QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
}

// Tab runs down the panel's fields, a stop per field, then to the buttons and the tree and back,
// also after the panel was made anew.
TEST_F(SearchTest, TabRunsDownTheFieldsThenToTheButtonsAndTheTree)
{
    viewer::TMainFrm& main = openTwelve();
    const auto tabStops = [&main] {
        QStringList stops;
        for (QWidget* at = main.nextInFocusChain(); at != &main; at = at->nextInFocusChain()) {
            if (!(at->focusPolicy() & Qt::TabFocus) || !at->isVisibleTo(&main) || !at->isEnabled())
                continue;
            QWidget* owner = at;
            // Focus often sits on a widget inside a field, so climb to the field, button, tree or
            // scroll area that holds it. Neighbouring stops with the same owner count once, and a
            // widget with no such owner is left out.
            while (owner != &main && !qobject_cast<TSVFieldControl*>(owner) && !qobject_cast<QPushButton*>(owner)
                   && owner != main.FTV && owner != main.SBox)
                owner = owner->parentWidget();
            if (owner != &main && (stops.isEmpty() || stops.last() != owner->objectName()))
                stops.append(owner->objectName());
        }
        // The chain is a ring: read it from the first field.
        const qsizetype first = stops.indexOf(QStringLiteral("TxtTitle"));
        // Rotates the list: with the buttons and the tree ahead of TxtTitle, first is 3, and those
        // three move to the end. Without a TxtTitle the list stays as found, so a failure shows
        // the real chain.
        return first < 0 ? stops : stops.mid(first) + stops.first(first);
    };
    const QStringList stops{"TxtTitle", "TxtDocumentFilename", "DTPRecordCreated", "Txt3", "Int1",
                            "DTP2",     "Bool1",               "RefreshBtn",       "SearchBtn", "FTV"};
    EXPECT_EQ(tabStops(), stops);

    main.BuildSearchForm();
    EXPECT_EQ(tabStops(), stops);
}

TEST_F(SearchTest, EnterInATextFieldSearches)
{
    openTwelve();
    // Keys go where the focus is: to the combo, which hands them to its line edit itself.
    QComboBox* title = field<TSVTxt>("TxtTitle")->findChild<QComboBox*>();
    QTest::keyClicks(title, "invoice");
    QTest::keyClick(title, Qt::Key_Return);
    // Row 3 alone has the lower-case title. Had the typed text been completed to the pick list's
    // "Invoice", rows 0, 1, 10 and 2 would be listed instead.
    EXPECT_EQ(shownRows(), (QList<int>{3}));
}

TEST_F(SearchTest, FirstUseOfTheCustomiserListsEveryColumnButIDAndDTChecked)
{
    openTwelve();
    showCustomiser();

    EXPECT_EQ(customiserRows(), (QStringList{"Title=1", "Document Filename=1", "Record Created=1", "Customer=1",
                                             "Amount=1", "Due=1", "Paid=1"}));
}

TEST_F(SearchTest, AllUncheckedLeavesAnEmptyPanelAndASearchListsEveryRowInFileOrder)
{
    openTwelve();
    viewer::TCSFFrm& csf = showCustomiser();
    csf.SFFTV->deselectAllChecks();
    csf.OKBtnClick();

    EXPECT_TRUE(panelFields().isEmpty());
    forms->Main()->SearchBtn->click();
    // With the Paid box gone no criterion is left, so the paid rows 4 and 5 appear too, and 10 and
    // 11 stay at the end.
    EXPECT_EQ(shownRows(), (QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));

    const QString key = viewer::ExportLayoutFieldsKey("45123.5.987654\r\n");
    auto& registry = platform::Registry::user();
    // Stored entries count from 1, so Paid, the seventh row of the customiser, has suffix 7. Its
    // values are the caption, the format 3, visibility 0, and 8, its index among the export's
    // columns.
    EXPECT_EQ(registry.value(platform::RegistryRoot::CurrentUser, key, u"FN7").value_or(""), QStringLiteral("Paid"));
    EXPECT_EQ(registry.value(platform::RegistryRoot::CurrentUser, key, u"FF7").value_or(""), QStringLiteral("3"));
    EXPECT_EQ(registry.value(platform::RegistryRoot::CurrentUser, key, u"FV7").value_or(""), QStringLiteral("0"));
    EXPECT_EQ(registry.value(platform::RegistryRoot::CurrentUser, key, u"FO7").value_or(""), QStringLiteral("8"));
    EXPECT_FALSE(registry.value(platform::RegistryRoot::CurrentUser, viewer::ExportLayoutKey("45123.5.987654\r\n"), u"EXEName")
                     .value_or("")
                     .isEmpty());
}

TEST_F(SearchTest, AReorderedLayoutOrdersThePanelAndHiddenFieldsKeepTheirPlace)
{
    openTwelve();
    viewer::TCSFFrm& csf = showCustomiser();
    TreeGridModel& grid = *csf.SFFTV->grid();
    // Customer up above Record Created; Amount hidden; Paid moved down to the end: nothing.
    csf.SFFTV->setCurrentIndex(grid.index(3, 0));
    // Customer moves from row 3 to row 2 and pushes Record Created down to 3. Amount is still at
    // row 4 and Paid at row 6, so the indexes used below stay right.
    csf.SFSBtn.UpBtn->click();
    csf.SFFTV->setCurrentIndex(grid.index(4, 0));
    grid.toggleChecked(grid.index(4, 0));
    csf.SFFTV->setCurrentIndex(grid.index(6, 0));
    csf.SFSBtn.DownBtn->click();
    ASSERT_EQ(customiserRows(), (QStringList{"Title=1", "Document Filename=1", "Customer=1", "Record Created=1",
                                             "Amount=0", "Due=1", "Paid=1"}));
    csf.OKBtnClick();

    EXPECT_EQ(panelFields(), (QStringList{"TxtTitle:Title", "TxtDocumentFilename:Document Filename", "Txt3:Customer",
                                          "DTPRecordCreated:Record Created", "DTP2:Due", "Bool1:Paid"}));
    // The moved field still searches its own column.
    field<TSVTxt>("Txt3")->SetText("Café");
    forms->Main()->SearchBtn->click();
    // Customer is "Café" on the odd rows; row 5 drops out because the Paid box is still on the
    // panel, unticked.
    EXPECT_EQ(shownRows(), (QList<int>{1, 11, 3, 7, 9}));

    // The next showing reads the stored layout back.
    showCustomiser();
    EXPECT_EQ(customiserRows(), (QStringList{"Title=1", "Document Filename=1", "Customer=1", "Record Created=1",
                                             "Amount=0", "Due=1", "Paid=1"}));
}

TEST_F(SearchTest, ANewExportIdentifierStartsFromTheDefaultLayout)
{
    openTwelve();
    viewer::TCSFFrm& csf = showCustomiser();
    csf.SFFTV->deselectAllChecks();
    csf.OKBtnClick();
    // The first viewer is closed before the folder is rewritten with another identifier. The
    // layout just stored hides every field, so applying it to the new export would leave the panel
    // empty instead of with seven fields.
    forms.reset();

    writeExport(rows(12), QStringLiteral("45200.25.1\r\n"));
    openViewer();

    EXPECT_EQ(panelFields().size(), 7);
}

TEST_F(SearchTest, TheLinkOpensTheCustomiserAndCancelStoresNothing)
{
    viewer::TMainFrm& main = openTwelve();
    // The action is set up before the link is clicked, since it is what works the dialog and
    // closes it. It unchecks everything before cancelling, so a change that slipped through would
    // show in the panel or in the stored layout.
    WhenReady([] { return VisibleWindow<QDialog>("CSFFrm") != nullptr; },
              [] {
                  auto* dialog = VisibleWindow<QDialog>("CSFFrm");
                  EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Customize Search Form"));
                  dialog->findChild<TreeGridView*>("SFFTV")->deselectAllChecks();
                  dialog->findChild<QPushButton*>("CancelBtn")->click();
              });
    main.CustomizeSearchFormLblClick();

    EXPECT_EQ(panelFields().size(), 7);
    EXPECT_TRUE(viewer::ReadSearchLayout("45123.5.987654\r\n").isEmpty());
}

}  // namespace
