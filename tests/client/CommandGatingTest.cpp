/*
 * Checks which commands the results popup menu and the drop menu show, and with what captions,
 * without opening a window. A test builds a TPopupFacts, mostly with ClickOn, changes some fields
 * and passes it to GatePopup or GateDropMenu; the gating that comes back is asked by item name
 * through Shows and Caption. Several tests reuse one facts object, so a field set earlier still
 * counts in later calls. The four numbers in Checked are the checked rows in all, then containers,
 * records and documents. The last test drives a tree model instead, to check that such counts
 * follow a collapse.
 */
#include "CommandGating.h"
#include "ResultsPopup.h"
#include "ResultsTree.h"

#include "TreeGrid.h"

#include "CaseName.h"

#include <gtest/gtest.h>

#include <QSet>

namespace {

// Every right of the session, the Tutorvale edition, nothing checked.
TKWProfileItem AllRights()
{
    TKWProfileItem session;
    for (bool* right : {&session.CreateRecord, &session.ModifyRecord, &session.DeleteRecord, &session.CreateDocument,
                        &session.ModifyDocument, &session.DeleteDocument, &session.SaveDocument, &session.EMailDocument,
                        &session.PublishToPostrel, &session.RetentionManagement, &session.DestructionValidation,
                        &session.Holds, &session.AccessCommentSheets, &session.PublishToPortal,
                        &session.RemoveFromPortal, &session.ReviseDocument, &session.Export2Archive})
        *right = true;
    // These names end up in captions: MDTName gives "Change Student of Record #41" and
    // ChangeSFName gives "Confidential (Record #41)...". The two IDs need to differ from "0",
    // which would hide their items.
    session.MDTName = QStringLiteral("Student");
    session.DocStatusValue = QStringLiteral("Final");
    session.ChangeUDFID = QStringLiteral("12");
    session.ChangeUDFName = QStringLiteral("Term");
    session.ChangeSFID = QStringLiteral("3");
    session.ChangeSFName = QStringLiteral("Confidential");
    return session;
}

QString TypeCell(const QStringList& Items)
{
    return JoinTypeCell(Items);
}

TPopupRow Record(const QString& ID, const QString& File = QString(), const QString& Type = TypeCell({"5", "Invoice"}))
{
    // A record's tag is its ID as a number. The default type cell has two items, so tests of the
    // third or fourth item pass their own; an empty File means a record without a document.
    return {TPopupRowKind::Record, ID.toLongLong(), Type, ID, QStringLiteral("Title ") + ID, File};
}

TPopupRow ContainerRow(const QString& ID, bool Grouped = false)
{
    // Container 77 gets tag 2000000077, which keeps it apart from a record whose tag is 77.
    // Grouped turns the row into a folder of grouped results, where the container commands are
    // hidden.
    return {Grouped ? TPopupRowKind::Folder : TPopupRowKind::Container, 2'000'000'000 + ID.toLongLong(),
            QStringLiteral("0"), ID, QStringLiteral("Box ") + ID, QString()};
}

// A right click on Row (or below the rows), which becomes the selected row.
TPopupFacts ClickOn(const TPopupRow& Row)
{
    TPopupFacts facts;
    facts.Row = Row;
    facts.Selected = Row;
    // ClickOn({}) passes a row that does not exist, so there is no current row. TreeHasRows is
    // still set to true then; a test of an empty tree has to clear it.
    facts.HasCurrentRow = Row.Exists();
    facts.Session = AllRights();
    facts.Title = QStringLiteral("Tutorvale");
    facts.TreeHasRows = true;
    return facts;
}

void ExpectShows(const TPopupGating& Gating, std::initializer_list<const char*> Items, bool Shows)
{
    for (const char* item : Items)
        EXPECT_EQ(Gating.Shows(QString::fromLatin1(item)), Shows) << item;
}

void ExpectCaptions(const TPopupGating& Gating, std::initializer_list<std::pair<const char*, const char*>> Captions)
{
    for (const auto& [item, caption] : Captions)
        EXPECT_EQ(Gating.Caption(QString::fromLatin1(item)), QString::fromUtf8(caption)) << item;
}

QSet<QString> VisibleDecided(const TPopupGating& Gating)
{
    QSet<QString> items;
    // Visible is optional: an item the gating left undecided counts as not shown here, so the set
    // holds just those it decided to show.
    for (auto gate = Gating.Items.constBegin(); gate != Gating.Items.constEnd(); ++gate)
        if (gate->Visible.value_or(false))
            items.insert(gate.key());
    return items;
}

TEST(CommandGatingTest, BelowTheRowsOnlyTheInsertCreateAndClearItemsCanShow)
{
    TPopupFacts facts = ClickOn({});
    const TPopupGating gating = GatePopup(facts);
    // Comparing the whole set also catches an item that shows when it should not, which a list of
    // expected items would miss.
    EXPECT_EQ(VisibleDecided(gating), (QSet<QString>{"PUMCreateDocument", "PUMCreateDocumentAsStatusMatch", "PUMCreateRecord",
                                                     "PUMInsert", "PUMCreateContainer", "PUMClearResults"}));
    EXPECT_EQ(gating.Caption("PUMCreateDocument"), "Insert Doc&ument");
    EXPECT_EQ(gating.Items["PUMCreateDocument"].Tag, 1);
    EXPECT_EQ(gating.Caption("PUMCreateDocumentAsStatusMatch"), "Insert Docu&ment as Status Match");
    EXPECT_EQ(gating.Items["PUMCreateDocumentAsStatusMatch"].Tag, 2);
    EXPECT_EQ(gating.Caption("PUMCreateRecord"), "&Create Record");
    EXPECT_EQ(gating.Caption("PUMInsert"), "Insert...");
    EXPECT_FALSE(gating.TargetIsPopupRow);

    // The checked rows bring their own items even there, and an empty tree disables Clear Results.
    facts.Checked = {3, 1, 2, 1};
    facts.TreeHasRows = false;
    const TPopupGating checked = GatePopup(facts);
    ExpectShows(checked, {"PUMDeleteRecord", "PUMCustomizeFont", "PUMDeleteContainer", "PUMExportMetadatatoCSV",
                          "PUMEmailReport", "PUMPrintRecord", "PUMExportEventChain", "PUMExportDocuments"}, true);
    EXPECT_EQ(checked.Caption("PUMDeleteContainer"), "D&elete 1 Selected Container");
    EXPECT_EQ(checked.Caption("PUMPrintRecord"), "Print 2 Selected Records");
    EXPECT_EQ(checked.Items["PUMClearResults"].Enabled, false);
    EXPECT_FALSE(checked.Shows("PUMEmail")) << "one checked document is not enough without a document row";
}

TEST(CommandGatingTest, AContainerRowWithThreeCheckedRecordsNamesTheContainerAndCountsTheRecords)
{
    TPopupFacts facts = ClickOn(ContainerRow("77"));
    facts.Checked = {3, 0, 3, 0};
    const TPopupGating gating = GatePopup(facts);
    // The clicked container is the target, so its number goes into the captions. Where
    // TargetIsPopupRow is false, as on a folder row or below the rows, Create Record keeps its
    // general caption.
    EXPECT_TRUE(gating.TargetIsPopupRow);
    // One menu mixes two sources: the container commands name the clicked row, while the record
    // commands count the three checks, since the clicked row is no record.
    ExpectCaptions(gating, {
        {"PUMCreateRecord", "&Create Record within Container #77"},
        {"PUMInsert", "Insert into Container #77..."},
        {"PUMCreateContainer", "Create C&ontainer within Container #77"},
        {"PUMModifyContainer", "M&odify Container #77"},
        {"PUMDeleteContainer", "D&elete Container #77"},
        {"PUMDeleteRecord", "&Delete 3 Selected Records (Del)"},
        {"PUMCustomizeFont", "Customize Font of 3 Selected Records"},
        {"PUMPrintRecord", "Print 3 Selected Records"},
    });
    ExpectShows(gating, {"PUMCreateRecord", "PUMInsert", "PUMCreateContainer", "PUMModifyContainer",
                         "PUMDeleteContainer", "PUMDeleteRecord", "PUMCustomizeFont"}, true);
    ExpectShows(gating, {"PUMModifyRecord", "PUMModifyDT", "PUMModifyMDT", "PUMRavelbook", "PUMCommentSheets",
                         "PUMFilterResults", "PUMInsertfromFileInheritMetadataofRecord", "PUMHistory",
                         "PUMViewDocument", "PUMCreateDocument", "PUMDynaSubfolders"}, false);

    // Without the rights the container commands hide, and with no checks the record ones stay hidden.
    facts.Session.ModifyRecord = facts.Session.DeleteRecord = false;
    facts.Checked = {};
    const TPopupGating bare = GatePopup(facts);
    ExpectShows(bare, {"PUMModifyContainer", "PUMDeleteContainer", "PUMDeleteRecord", "PUMCustomizeFont"}, false);
}

struct CheckedDocumentsCase {
    const char* name;
    int documents;
    bool popupRowHasDocument;
    bool emailShows;
    const char* email;
    const char* postrel;
    const char* dmsFilename;
};

void PrintTo(const CheckedDocumentsCase& Case, std::ostream* Out)
{
    *Out << CaseName(Case.name);
}

class CheckedDocumentsTest : public ::testing::TestWithParam<CheckedDocumentsCase> {};

// One checked document is still the popup row's own document; from two on, the count.
TEST_P(CheckedDocumentsTest, EmailAndPostrelTakeTheRowsDocumentUntilTwoAreChecked)
{
    const CheckedDocumentsCase& c = GetParam();
    // The expected captions say just 'Letter.pdf': the part in angle brackets after the file name
    // must be dropped.
    TPopupFacts facts = ClickOn(Record("41", c.popupRowHasDocument ? "Letter.pdf <ann@example.com>" : ""));
    // Each checked row here is a record with a document, so total, records and documents are the
    // same number and containers is 0.
    facts.Checked = {c.documents, 0, c.documents, c.documents};
    const TPopupGating gating = GatePopup(facts);
    EXPECT_EQ(gating.Shows("PUMEmail"), c.emailShows);
    EXPECT_EQ(gating.Shows("PUMP2Postrel"), c.emailShows);
    // The captions are compared even when emailShows is false, because the gating sets them for
    // the hidden item too.
    EXPECT_EQ(gating.Caption("PUMEmail"), c.email);
    EXPECT_EQ(gating.Caption("PUMP2Postrel"), c.postrel);
    EXPECT_EQ(gating.Caption("PUMEmailUsingDMSFilenames"), c.dmsFilename);
}

// With one checked, the row decides: its own document shows the items, a missing one hides them.
// With two checked the count wins, even on a row without a document, and the filename caption
// turns plural.
INSTANTIATE_TEST_SUITE_P(
    CommandGating, CheckedDocumentsTest,
    ::testing::Values(
        CheckedDocumentsCase{"one checked, row with a document", 1, true, true, "&E-Mail Document 'Letter.pdf'...",
                             "Publish Document 'Letter.pdf' to Postrel", "...using DMS Filename"},
        CheckedDocumentsCase{"one checked, row without a document", 1, false, false, "&E-Mail Document ''...",
                             "Publish Document '' to Postrel", "...using DMS Filename"},
        CheckedDocumentsCase{"two checked, row without a document", 2, false, true, "&E-Mail 2 Selected Documents...",
                             "Publish 2 Selected Documents to Postrel", "...using DMS Filenames"}),
    PrintedCaseName());

TEST(CommandGatingTest, ARecordRowWithADocumentOffersItsDocumentCommandsByID)
{
    // The empty third item means the document is not checked out; the fourth is "0", so Create
    // from Record is offered.
    TPopupFacts facts = ClickOn(Record("41", "Letter.pdf", TypeCell({"5", "Invoice", "", "0"})));
    // Column 18 is not one of the fixed columns, so the filter takes its name and the clicked
    // cell. In the caption && is Qt's escape for a plain &; a single one would mark a shortcut
    // letter.
    facts.ClickedColumn = 18;
    facts.ClickedColumnName = QStringLiteral("Term");
    facts.ClickedCell = QStringLiteral("Fall");
    const TPopupGating gating = GatePopup(facts);
    ExpectCaptions(gating, {
        {"PUMModifyRecord", "&Modify Record #41 (Enter)"},
        {"PUMViewDocument", "&View Document of Record #41"},
        {"PUMHistory", "&History of Record #41"},
        {"PUMDeleteDocument", "Delete Documen&t for Record #41"},
        {"PUMCheckOut", "Check-Out Document of Record #41..."},
        {"PUMModifyMDT", "Change Student of Record #41"},
        {"PUMModifySF", "Confidential (Record #41)..."},
        {"PUMCommentSheetsCreatefromRecord", "Create from Record #41"},
        {"PUMFilterResults", "Source Documents of this Student && Term = 'Fall'"},
        {"PUMP2P", "Publish Document 'Letter.pdf' to Portal"},
    });
    ExpectShows(gating, {"PUMModifyDocument", "PUMRenameDocument", "PUMRevisions", "PUMRevisionsAdd", "PUMCheckOut",
                         "PUMSyncDocument", "PUMPrintBarcodes", "PUMFilterResults", "PUMExport2Tree"}, true);
    // A document row offers no new document, the tray commands never show here, and the document
    // contents are another edition's.
    ExpectShows(gating, {"PUMCreateDocument", "PUMPDFTrays", "PUMDocumentContents", "PUMDynaSubfolders"}, false);

    // Checked out: no check-out, rename or revision; an empty value filters on nothing.
    facts.Row.TypeCell = facts.Selected.TypeCell = TypeCell({"5", "Invoice", "bob", "0"});
    // A cell holding the single character U+0001 counts as empty, and the filter caption then says
    // [Nothing] instead of a quoted value. The clicked column must still be 18 for this.
    facts.ClickedCell = QString(QChar(1));
    const TPopupGating out = GatePopup(facts);
    ExpectShows(out, {"PUMCheckOut", "PUMRenameDocument", "PUMRevisionsAdd"}, false);
    EXPECT_EQ(out.Caption("PUMFilterResults"), "Source Documents of this Student && Term = [Nothing]");

    // A fixed column offers no filter; another edition offers no sync, barcodes or tree export.
    facts.ClickedColumn = 3;
    facts.Title = QStringLiteral("Quillby");
    const TPopupGating other = GatePopup(facts);
    ExpectShows(other, {"PUMFilterResults", "PUMSyncDocument", "PUMPrintBarcodes", "PUMExport2Tree"}, false);
}

TEST(CommandGatingTest, OnlyTheValueZeroHidesTheFieldAndFlagChanges)
{
    struct Case {
        QString id;
        bool shows;
    };
    for (const Case& c : {Case{"", true}, Case{"0", false}, Case{"7", true}}) {
        TPopupFacts facts = ClickOn(Record("41"));
        facts.Session.ChangeUDFID = c.id;
        // An empty name does not hide the item; it leaves a gap in the caption, which is why two
        // spaces follow "Change" below.
        facts.Session.ChangeUDFName.clear();
        facts.Session.ChangeSFID = c.id;
        const TPopupGating gating = GatePopup(facts);
        EXPECT_EQ(gating.Shows("PUMModifyUDF"), c.shows) << "ChangeUDFID '" << c.id.toStdString() << "'";
        EXPECT_EQ(gating.Shows("PUMModifySF"), c.shows) << "ChangeSFID '" << c.id.toStdString() << "'";
        if (c.shows) {
            EXPECT_EQ(gating.Caption("PUMModifyUDF"), "Change  of Record #41");
        }
    }
}

TEST(CommandGatingTest, CreateFromRecordNeedsAFourthTypeItemThatIsNotOne)
{
    struct Case {
        QStringList type;
        bool shows;
    };
    // A fourth item that is present but empty allows the command, while three items do not. The
    // joined cell must therefore keep trailing empty items, or the first and last case would look
    // the same.
    for (const Case& c : {Case{{"5", "Invoice", ""}, false}, Case{{"5", "Invoice", "", "1"}, false},
                          Case{{"5", "Invoice", "", "0"}, true}, Case{{"5", "Invoice", "", ""}, true}}) {
        const TPopupGating gating = GatePopup(ClickOn(Record("41", "", TypeCell(c.type))));
        EXPECT_EQ(gating.Shows("PUMCommentSheetsCreatefromRecord"), c.shows) << c.type.join('|').toStdString();
    }
    // No row counts as marked.
    EXPECT_FALSE(GatePopup(ClickOn({})).Shows("PUMCommentSheetsCreatefromRecord"));
}

TEST(CommandGatingTest, GroupedResultsOfferNoContainerCommandAndFolderRowsOnlyTheFolderOnes)
{
    TPopupFacts facts = ClickOn(ContainerRow("3", true));
    // Both flags are set so that the folder items can show. The folder row is not the target, so
    // Create Record does not name it.
    facts.Grouped = true;
    facts.DynaFolderMode = true;
    const TPopupGating folder = GatePopup(facts);
    EXPECT_FALSE(folder.TargetIsPopupRow);
    ExpectShows(folder, {"PUMCreateContainer", "PUMModifyContainer", "PUMDeleteContainer", "PUMModifyRecord",
                         "PUMDeleteRecord", "PUMModifyDT", "PUMModifyMDT", "PUMModifyUDF", "PUMModifySF",
                         "PUMCommentSheets", "PUMCustomizeFont", "PUMPrintBarcodes", "PUMDynaSubfoldersHistory"}, false);
    ExpectShows(folder, {"PUMDynaSubfolders", "PUMDynaSubfoldersBy", "PUMExportDynafolderNames", "PUMCreateRecord"}, true);
    EXPECT_EQ(folder.Caption("PUMCreateRecord"), "&Create Record");

    // Checked records bring Delete Record back; a history shows its submenu.
    facts.Checked = {2, 0, 2, 0};
    facts.DynaSubfolderHistory = true;
    const TPopupGating checked = GatePopup(facts);
    EXPECT_TRUE(checked.Shows("PUMDeleteRecord"));
    EXPECT_TRUE(checked.Shows("PUMDynaSubfoldersHistory"));
    // The same kind of checks brings Customize Font to a container row, but not to a folder row.
    EXPECT_FALSE(checked.Shows("PUMCustomizeFont"));

    // A record inside a folder keeps its record commands, but no container command and no folder item.
    TPopupFacts record = ClickOn(Record("41"));
    record.Grouped = true;
    const TPopupGating inFolder = GatePopup(record);
    ExpectShows(inFolder, {"PUMModifyRecord", "PUMModifyDT", "PUMDeleteRecord"}, true);
    ExpectShows(inFolder, {"PUMCreateContainer", "PUMDynaSubfolders", "PUMDynaSubfoldersBy", "PUMExportDynafolderNames"}, false);
}

TEST(CommandGatingTest, RightsHideTheirItemsAndThePortalSessionSwapsPublishForTransfer)
{
    TPopupFacts facts = ClickOn(Record("41", "Letter.pdf"));
    facts.Session = TKWProfileItem{};
    // Only "0" hides the field and flag changes, so taking away the rights is not enough: both IDs
    // have to be set to it.
    facts.Session.ChangeUDFID = facts.Session.ChangeSFID = QStringLiteral("0");
    const TPopupGating none = GatePopup(facts);
    ExpectShows(none, {"PUMModifyRecord", "PUMDeleteRecord", "PUMCreateRecord", "PUMInsert", "PUMModifyDocument",
                       "PUMDeleteDocument", "PUMEmail", "PUMP2P", "PUMP2Postrel", "PUMRecordHolds",
                       "PUMApplyRetention", "PUMValidateDestruction", "PUMCheckOut", "PUMExport2Archive",
                       "PUMCommentSheets", "PUMModifyUDF", "PUMT2FTP"}, false);
    // These items ask for no right of the session, so they remain on a record with a document.
    ExpectShows(none, {"PUMViewDocument", "PUMHistory", "PUMRevisions", "PUMExportDocuments", "PUMPrintRecord"}, true);

    // The facts are rebuilt to get all rights back. Both portal items are therefore hidden by
    // PortalSession, even with PublishToPortal and RemoveFromPortal granted.
    facts = ClickOn(Record("41", "Letter.pdf"));
    facts.PortalSession = true;
    facts.Session.FTPTargetName = QStringLiteral("Archive");
    const TPopupGating portal = GatePopup(facts);
    EXPECT_FALSE(portal.Shows("PUMP2P"));
    EXPECT_FALSE(portal.Shows("PUMRemoveFromPortal"));
    EXPECT_TRUE(portal.Shows("PUMTransferToDMS"));
    EXPECT_EQ(portal.Caption("PUMTransferToDMS"), "Transfer Document 'Letter.pdf' to DMS");
    EXPECT_EQ(portal.Caption("PUMT2FTP"), "Transfer Document 'Letter.pdf' to 'Archive'");
}

TEST(CommandGatingTest, ClipboardFileAndViewerBringTheirItems)
{
    TPopupFacts facts = ClickOn(Record("41"));
    facts.ClipboardFile = QStringLiteral("/home/ann/Scans/Form 7.pdf");
    facts.ViewerBeside = true;
    const TPopupGating gating = GatePopup(facts);
    EXPECT_TRUE(gating.Shows("PUMInsertFileFromCB"));
    EXPECT_EQ(gating.Caption("PUMInsertFileFromCB"), "Insert 'Form 7.pdf'...");
    EXPECT_TRUE(gating.Shows("PUMExportAllData"));

    // The clipboard file and the viewer stay set from above, so what hides the two items is the
    // folder row and the empty tree.
    facts.TreeHasRows = false;
    facts.Row = ContainerRow("3", true);
    facts.Grouped = true;
    const TPopupGating folder = GatePopup(facts);
    EXPECT_FALSE(folder.Shows("PUMInsertFileFromCB")) << "not on a folder row";
    EXPECT_FALSE(folder.Shows("PUMExportAllData")) << "not without rows";
}

struct DropCase {
    const char* name;
    QStringList type;
    QString file;
    bool replaceShows;
};

void PrintTo(const DropCase& Case, std::ostream* Out)
{
    *Out << CaseName(Case.name);
}

class DropMenuTest : public ::testing::TestWithParam<DropCase> {};

// Only a type cell of exactly three items whose third is "1" forbids replacing.
TEST_P(DropMenuTest, ReplaceDocumentFollowsTheThirdTypeItemOfThreeOnly)
{
    const DropCase& c = GetParam();
    TPopupFacts facts = ClickOn(Record("41", c.file, TypeCell(c.type)));
    facts.DroppedFile = QStringLiteral("/tmp/Notes.TXT");
    const TPopupGating gating = GateDropMenu(facts);
    EXPECT_EQ(gating.Shows("DragDropPUMModifyDocument"), c.replaceShows);
    // Insert and add revision exclude each other: a record without a document can be given one, a
    // record with a document can be given a revision.
    EXPECT_EQ(gating.Shows("DragDropPUMCreateDocument"), c.file.isEmpty());
    EXPECT_EQ(gating.Shows("DragDropPUMAddRevision"), !c.file.isEmpty());
    if (!c.file.isEmpty()) {
        EXPECT_EQ(gating.Caption("DragDropPUMModifyDocument"), "Replace Docume&nt 'Letter.pdf' for Record 'Title 41' (#41)");
        EXPECT_EQ(gating.Caption("DragDropPUMAddRevision"), "&Add Revision of Document 'Letter.pdf' for Record 'Title 41' (#41)");
    } else {
        EXPECT_EQ(gating.Caption("DragDropPUMCreateDocument"), "Insert Doc&ument for Record 'Title 41' (#41)");
    }
}

// The two cases with "1" in third place differ only in length: three items forbid replacing, four
// allow it. The last case is hidden for another reason, the missing document. The names hold
// spaces and commas, which gtest does not take in a test name, so they are not returned as they
// stand.
INSTANTIATE_TEST_SUITE_P(
    CommandGating, DropMenuTest,
    ::testing::Values(DropCase{"three items, third one", {"5", "Invoice", "1"}, "Letter.pdf", false},
                      DropCase{"three items, third zero", {"5", "Invoice", "0"}, "Letter.pdf", true},
                      DropCase{"four items, third one", {"5", "Invoice", "1", "0"}, "Letter.pdf", true},
                      DropCase{"two items", {"5", "Invoice"}, "Letter.pdf", true},
                      DropCase{"no document", {"5", "Invoice"}, "", false}),
    PrintedCaseName());

TEST(CommandGatingTest, DropMenuDescendantItemsFollowThePreferenceAndContentsTheEdition)
{
    TPopupFacts facts = ClickOn(Record("41", "Letter.pdf"));
    facts.DroppedFile = QStringLiteral("/tmp/Notes.TXT");
    // HideCDRWEF swaps the descendant commands. When true, the one ending in 2 shows and the other
    // two hide; when false, it is the other way round.
    facts.HideCDRWEF = true;
    const TPopupGating hidden = GateDropMenu(facts);
    EXPECT_FALSE(hidden.Shows("DragDropPUMCreateDescendantRecord"));
    EXPECT_TRUE(hidden.Shows("DragDropPUMCreateDescendantRecord2"));
    EXPECT_FALSE(hidden.Shows("DragDropPUMCreateDescendantRecordWithoutEntryForm"));
    EXPECT_FALSE(hidden.Shows("DragDropPUMModifyDocumentContents")) << "Tutorvale has no document contents";

    facts.HideCDRWEF = false;
    facts.Title = QStringLiteral("Pellicort");
    const TPopupGating shown = GateDropMenu(facts);
    EXPECT_TRUE(shown.Shows("DragDropPUMCreateDescendantRecord"));
    EXPECT_EQ(shown.Caption("DragDropPUMCreateDescendantRecord"), "Create Descendant Record of Record 'Title 41' (#41)");
    EXPECT_FALSE(shown.Shows("DragDropPUMCreateDescendantRecord2"));
    EXPECT_TRUE(shown.Shows("DragDropPUMCreateDescendantRecordWithoutEntryForm"));
    EXPECT_TRUE(shown.Shows("DragDropPUMModifyDocumentContents"));
    // The contents command needs both the edition and a fitting file: Notes.TXT passed above with
    // its upper-case extension, and Notes.pdf fails with nothing else changed.
    facts.DroppedFile = QStringLiteral("/tmp/Notes.pdf");
    EXPECT_FALSE(GateDropMenu(facts).Shows("DragDropPUMModifyDocumentContents"));
}

TEST(CommandGatingTest, CollapsingUnchecksTheDirectChildrenAndKeepsTheCountersTrue)
{
    TreeGridModel grid;
    for (int column = 0; column < 17; ++column)
        grid.addColumn(QString());
    grid.setCheckKind(ResultsCheckKind);
    // The cells are check, type, ID, title and file; type "0" makes a container. Box holds record
    // 41, which has a file, and Inner, which holds record 42, which has none.
    const QModelIndex box = grid.addRow({}, 2'000'000'001, {"0", "0", "1", "Box"});
    const QModelIndex record = grid.addRow(box, 41, {"0", TypeCell({"5", "Invoice"}), "41", "Letter", "Letter.pdf"});
    const QModelIndex inner = grid.addRow(box, 2'000'000'002, {"0", "0", "2", "Inner"});
    const QModelIndex deep = grid.addRow(inner, 42, {"0", TypeCell({"5", "Invoice"}), "42", "Deep"});
    grid.setChecked({box, record, inner, deep}, true);
    // Four rows are checked: containers Box and Inner, records 41 and 42, and one document, that
    // of 41. The assert stops the test if this start is wrong, as the later counts would then mean
    // nothing.
    ASSERT_EQ(grid.checkCounts(), (TreeGridCheckCounts{4, 2, 2, 1}));

    FTVCollapsing(grid, box);

    // Record 41 and Inner lose their checks: 4 - 2 = 2 in all, 2 - 1 = 1 container, 2 - 1 = 1
    // record and 1 - 1 = 0 documents. What remains is Box and record 42.
    EXPECT_EQ(grid.checkCounts(), (TreeGridCheckCounts{2, 1, 1, 0}));
    EXPECT_FALSE(grid.isChecked(record));
    EXPECT_FALSE(grid.isChecked(inner));
    EXPECT_TRUE(grid.isChecked(deep)) << "deeper rows keep their checks";
    EXPECT_TRUE(grid.isChecked(box));
}

}  // namespace
