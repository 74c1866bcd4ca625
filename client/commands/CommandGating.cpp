/*
 * Decides, for one right-click or one file drop, which menu items show, what they are captioned
 * and what tag they carry. The rules are data: a table builder lists rows of item, stage and small
 * tests over TPopupFacts, and Apply walks the rows from first to last, writing into a gating keyed
 * by item name. Because a later row overwrites what an earlier one wrote, the position of a row in
 * its table is part of its meaning. The two tables are built once and kept for the run, so
 * anything that varies between popups must be read from the facts inside a test or caption
 * function and not captured while building. The results menu and the drop menu share the machinery
 * but have separate tables and entry points.
 */
#include "CommandGating.h"

#include "ResultsTree.h"

#include "SVTKWText.h"

#include <QFileInfo>

#include <functional>
#include <vector>

namespace {

using TFactsTest = std::function<bool(const TPopupFacts&)>;
using TFactsText = std::function<QString(const TPopupFacts&)>;

// The stages of a preparation, in the order they run; a later stage overrides an earlier one.
enum class TStage {
    // The enumerators are not compared or sorted anywhere: the running order is the order in which
    // PopupTable pushes its rows. A new stage needs its rows pushed at the right place as well as
    // a name here.
    Clipboard,         // every row
    Hidden,            // every row: the document items start hidden
    CreateFromRecord,  // every row
    ContainerRow,      // only on a container row
    NoRecordRow,       // no row, or a folder row
    RecordRow,         // only on a record row
    // Covers record rows, folder rows and a popup without a row alike, so it can give the
    // container items one common state for all three.
    NotContainerRow,   // after the two branches above
    EveryRow,
    GroupedResults,    // only while the results are grouped into folders
    FolderRow,         // every row
    Last,              // every row
};

// One item in one stage: when the row applies (null: always), whether the item shows (null:
// left as it is), its caption (null: left as it is) and tag (-1: left as it is).
struct TGatingRow {
    TStage Stage;
    // Only the pointer is kept, and the tables live as long as the program, so the name must be a
    // string literal or something else that is never freed.
    const char* Item;
    // Applies and Visible have the same type and the rows are written positionally, so swapping
    // them compiles without a word. They differ in effect: when Applies is false the row changes
    // nothing, while a false Visible hides the item.
    TFactsTest Applies;
    TFactsTest Visible;
    TFactsText Caption;
    int Tag = -1;
    // For captions that make sense only when the item is offered. When the item is hidden at that
    // point, the caption stays unset or keeps what an earlier row gave it.
    bool CaptionOnlyWhenVisible = false;
};

// Looks only at the kind of the popup row and at the grouping, so it selects whole blocks of the
// table. Stages without a case of their own run for every row; a new conditional stage that is not
// added here would therefore run everywhere.
bool StageRuns(TStage Stage, const TPopupFacts& F)
{
    switch (Stage) {
    case TStage::ContainerRow:
        return F.Row.Kind == TPopupRowKind::Container;
    case TStage::NoRecordRow:
        return F.Row.Kind == TPopupRowKind::None || F.Row.Kind == TPopupRowKind::Folder;
    case TStage::RecordRow:
        return F.Row.Kind == TPopupRowKind::Record;
    case TStage::NotContainerRow:
        return F.Row.Kind != TPopupRowKind::Container;
    case TStage::GroupedResults:
        return F.Grouped;
    default:
        return true;
    }
}

// Goes through QString::number, which writes plain digits without group separators whatever the
// locale, so 1234 appears as 1234 in a caption.
QString Number(qint64 N)
{
    return QString::number(N);
}

// Returns a reference into the facts, so it must not outlive them. This is the row under the
// popup, not F.Selected, which some captions use instead.
const QString& ID(const TPopupFacts& F)
{
    return F.Row.ID;
}

// The selected row's file, without the "<address>" a mailed document's name may carry.
QString File(const TPopupFacts& F)
{
    return StripAddressSuffix(F.Selected.FileName);
}

int Rows(const TPopupFacts& F)
{
    return F.Checked.rows;
}
// Records, Documents and Containers stay plain functions because Counted takes a function pointer;
// a capturing lambda would not fit its parameter.
int Records(const TPopupFacts& F)
{
    return F.Checked.records;
}
int Documents(const TPopupFacts& F)
{
    return F.Checked.documents;
}
int Containers(const TPopupFacts& F)
{
    return F.Checked.containers;
}

// The popup row's own document, whatever is checked. It needs an existing row, a file name and a
// current row in the tree, so negating it is true for a missing row too and not only for a record
// without a file.
bool Doc(const TPopupFacts& F)
{
    return F.Row.Exists() && !F.Row.FileName.isEmpty() && F.HasCurrentRow;
}

// Folder rows exist only while results are grouped; PopupRowKind turns the same type cell into a
// container otherwise.
bool IsFolderRow(const TPopupFacts& F)
{
    return F.Row.Kind == TPopupRowKind::Folder;
}

// The third item of the type cell carries the mark. A cell with fewer than three items, or with an
// empty third one, counts as not checked out; any other text there counts as checked out, without
// being read as a flag.
bool NotCheckedOut(const TPopupFacts& F)
{
    const QStringList parts = SplitTypeCell(F.Row.TypeCell);
    return parts.size() < 3 || parts.at(2).isEmpty();
}

// Rows whose type cell carries no sheet item, and no row at all, count as marked.
bool SheetMark(const TPopupFacts& F)
{
    const QStringList parts = SplitTypeCell(F.Row.TypeCell);
    return parts.size() <= 3 || FlagToBoolDef(parts.at(3), false);
}

// An exact, case-sensitive comparison with the application title held in the facts.
bool EditionIs(const TPopupFacts& F, QLatin1String Title)
{
    return F.Title == Title;
}

// The one place that lists the editions with document contents; both the results menu and the drop
// menu ask it, so a change here reaches both.
bool ContentsEdition(const TPopupFacts& F)
{
    return EditionIs(F, QLatin1String("Pellicort")) || EditionIs(F, QLatin1String("Farrowcap"));
}

// Shared by the three document contents items, so they show or hide together. It wants both the
// record and the document right, while the drop menu's counterpart also accepts the revise right
// in place of the document right.
bool DocumentContentsOffered(const TPopupFacts& F)
{
    return F.Session.ModifyRecord && F.Session.ModifyDocument && ContentsEdition(F);
}

// Checked documents are enough by themselves, even when the popup row has none; used by the export
// commands.
bool DocsOrDoc(const TPopupFacts& F)
{
    return Documents(F) > 0 || Doc(F);
}

// "<Prefix> n Selected <Noun>s<Suffix>" for n > 0 checked rows, else "<Prefix> <Single>".
TFactsText Counted(int (*Count)(const TPopupFacts&), QString Prefix, QString Noun, QString Suffix, TFactsText Single)
{
    // Captures by value because the returned function is stored in the static table long after
    // these parameters are gone. The count is taken at each popup.
    return [=](const TPopupFacts& F) {
        const int n = Count(F);
        if (n > 0)
            return Prefix + Number(n) + QStringLiteral(" Selected ") + Noun + PluralSuffix(n) + Suffix;
        // Suffix is not added on this path, so Single must bring its own ending. That is why
        // callers pass " (Del)" or "..." twice: with "&Delete " and ID 57, no checked record gives
        // "&Delete Record #57 (Del)" and three give "&Delete 3 Selected Records (Del)".
        return Prefix + Single(F);
    };
}

// Mostly serves as the Single part of Counted, for a popup with nothing checked; the Suffix given
// here takes the place of the one Counted leaves out.
TFactsText RecordNumber(QString Suffix = {})
{
    return [=](const TPopupFacts& F) { return QStringLiteral("Record #") + ID(F) + Suffix; };
}

// A caption that does not depend on the facts. Rows use it to write a plain text where another
// stage would write one with an ID.
TFactsText Fixed(QString Text)
{
    return [=](const TPopupFacts&) { return Text; };
}

// An explicit "hide". It is not the same as a null test, which leaves the visibility as earlier
// rows set it.
TFactsTest Never()
{
    return [](const TPopupFacts&) { return false; };
}

// Takes a pointer to the session's field instead of its text, so the field name is looked up at
// each popup. Passing the text would freeze the name that was current when the table was built.
TFactsText ChangeField(QString TKWProfileItem::*Name)
{
    return [=](const TPopupFacts& F) {
        const QString& name = F.Session.*Name;
        const int n = Records(F);
        if (n > 0)
            return QStringLiteral("Change ") + name + QStringLiteral(" of ") + Number(n) + QStringLiteral(" Selected Record")
                + PluralSuffix(n);
        return QStringLiteral("Change ") + name + QStringLiteral(" of Record #") + ID(F);
    };
}

// The items a container row, no row and a folder row hide.
const char* const kRecordItems[] = {"PUMModifyRecord", "PUMRavelbook", "PUMRavelbook_CopyJob", "PUMPrintBarcodes",
                                    "PUMDeleteRecord", "PUMCustomizeFont", "PUMModifyDT", "PUMModifyMDT",
                                    "PUMModifyUDF", "PUMModifySF", "PUMCommentSheets"};

// These start hidden on every row and are shown again only by a stage that has a reason to.
// RecordRow decides each of them, NoRecordRow only the two create items, and ContainerRow none, so
// over a container they all stay hidden. An item added here without a later row that shows it
// never appears.
const char* const kDocumentItems[] = {
    "PUMCreateDocument", "PUMCreateDocumentAsStatusMatch", "PUMCheckOut", "PUMPDFTrays", "PUMModifyDocument",
    "PUMRenameDocument", "PUMDeleteDocument", "PUMSyncDocument", "PUMRevisions", "PUMDocumentContents",
    "PUMDocumentContentsModify", "PUMDocumentContentsDelete", "PUMModifyPhysicalLocation", "PUMRecordHolds",
    "PUMApplyRetention", "PUMValidateDestruction"};

// Builds the text from the column and cell that were clicked. An empty or not applicable cell
// reads "[Nothing]" without quotes, so it can be told from a cell whose text is really that word
// in quotes.
QString FilterResultsCaption(const TPopupFacts& F)
{
    // The doubled ampersand is how Qt menu text shows a single one; a lone one would be taken as a
    // shortcut mark.
    const QString head = QStringLiteral("Source Documents of this ") + F.Session.MDTName + QStringLiteral(" && ")
        + F.ClickedColumnName + QStringLiteral(" = ");
    const QString& value = F.ClickedCell;
    if (value.isEmpty() || IsNotApplicable(value))
        return head + QStringLiteral("[Nothing]");
    return head + u'\'' + value + u'\'';
}

// Rows must be pushed stage by stage in running order, and within a stage a later row for the same
// item also wins. To change an item, follow every row that names it down to the last stage, since
// the first match is seldom the final word.
std::vector<TGatingRow> PopupTable()
{
    using R = TGatingRow;
    // The explicit return type keeps this a reference; without it every test would copy the whole
    // profile item. The lambda captures nothing, so the tests can hold a copy of it after this
    // function has returned.
    const auto s = [](const TPopupFacts& F) -> const TKWProfileItem& { return F.Session; };
    std::vector<R> table;
    // Offered on container rows and on empty ground as well as on records. One of the three
    // document rights is enough, but a folder row never takes it.
    table.push_back({TStage::Clipboard, "PUMInsertFileFromCB", nullptr,
                     [=](const TPopupFacts& F) {
                         return !F.ClipboardFile.isEmpty() && !IsFolderRow(F)
                             && (s(F).CreateDocument || s(F).ModifyDocument || s(F).ReviseDocument);
                     },
                     [](const TPopupFacts& F) {
                         return QStringLiteral("Insert '") + QFileInfo(F.ClipboardFile).fileName() + QStringLiteral("'...");
                     }});
    // Must come before the branches per row kind, because it would otherwise undo what they show.
    for (const char* item : kDocumentItems)
        table.push_back({TStage::Hidden, item, nullptr, Never(), nullptr});
    // The number in the caption is the row's Tag and not its ID. A popup without a row counts as
    // marked in SheetMark, so it never offers this item.
    table.push_back({TStage::CreateFromRecord, "PUMCommentSheetsCreatefromRecord", nullptr,
                     [=](const TPopupFacts& F) { return !SheetMark(F) && s(F).AccessCommentSheets; },
                     [](const TPopupFacts& F) { return QStringLiteral("Create from Record #") + Number(F.Row.Tag); }, -1,
                     true});

    // A container row.
    table.push_back({TStage::ContainerRow, "PUMCreateRecord", nullptr, nullptr,
                     [](const TPopupFacts& F) { return QStringLiteral("&Create Record within Container #") + ID(F); }});
    // Only the caption is set here and in the create rows beside it; whether they show is settled
    // in EveryRow by the user's rights.
    table.push_back({TStage::ContainerRow, "PUMInsert", nullptr, nullptr,
                     [](const TPopupFacts& F) { return QStringLiteral("Insert into Container #") + ID(F) + QStringLiteral("..."); }});
    table.push_back({TStage::ContainerRow, "PUMInsertfromFileInheritMetadataofRecord", nullptr, Never(), nullptr});
    table.push_back({TStage::ContainerRow, "PUMCreateContainer", nullptr, nullptr, [](const TPopupFacts& F) {
                         return QStringLiteral("Create C&ontainer within Container #") + ID(F);
                     }});
    // Container commands follow the record rights, as there is no separate right for containers in
    // these tests.
    table.push_back({TStage::ContainerRow, "PUMModifyContainer", nullptr, [=](const TPopupFacts& F) { return s(F).ModifyRecord; },
                     [](const TPopupFacts& F) { return QStringLiteral("M&odify Container #") + ID(F); }});
    // The checked containers win over the row under the popup: with two checked, the caption
    // counts those two and does not name this row's ID.
    table.push_back({TStage::ContainerRow, "PUMDeleteContainer", nullptr, [=](const TPopupFacts& F) { return s(F).DeleteRecord; },
                     Counted(Containers, QStringLiteral("D&elete "), QStringLiteral("Container"), {},
                             [](const TPopupFacts& F) { return QStringLiteral("Container #") + ID(F); })});
    // Record items are not hidden up front like the document items, so each branch other than the
    // record's has to hide them itself. A fourth kind of row would need the same loop.
    for (const char* item : kRecordItems)
        table.push_back({TStage::ContainerRow, item, nullptr, Never(), nullptr});
    table.push_back({TStage::ContainerRow, "PUMFilterResults", nullptr, Never(), nullptr});

    // No row, or a folder row.
    for (const char* item : kRecordItems)
        table.push_back({TStage::NoRecordRow, item, nullptr, Never(), nullptr});
    table.push_back({TStage::NoRecordRow, "PUMInsertfromFileInheritMetadataofRecord", nullptr, Never(), nullptr});
    table.push_back({TStage::NoRecordRow, "PUMFilterResults", nullptr, Never(), nullptr});
    // Brings back an item that the Hidden stage switched off, since a document can be inserted
    // without a record to attach it to. The tag differs from the 0 of the record row and so tells
    // the two uses of the item apart.
    table.push_back({TStage::NoRecordRow, "PUMCreateDocument", nullptr, [=](const TPopupFacts& F) { return s(F).CreateDocument; },
                     Fixed(QStringLiteral("Insert Doc&ument")), 1});
    // Needs a status value in the session besides the right to create documents. The tag is again
    // different from the one the record row writes for the same item.
    table.push_back({TStage::NoRecordRow, "PUMCreateDocumentAsStatusMatch", nullptr,
                     [=](const TPopupFacts& F) { return !s(F).DocStatusValue.isEmpty() && s(F).CreateDocument; },
                     Fixed(QStringLiteral("Insert Docu&ment as Status Match")), 2});

    // A record row: n is the checked records in record captions, the checked documents in
    // document captions.
    const TFactsTest modifyRecord = [=](const TPopupFacts& F) { return s(F).ModifyRecord; };
    // Kept as a named function because five tests combine or reuse it, here and in EveryRow. Each
    // lambda that uses it holds its own copy, so it may go out of scope with this function.
    const TFactsTest newRecordWithDocument = [=](const TPopupFacts& F) { return s(F).CreateRecord && s(F).CreateDocument; };
    table.push_back({TStage::RecordRow, "PUMDocumentContentsModify", nullptr, DocumentContentsOffered, nullptr});
    table.push_back({TStage::RecordRow, "PUMDocumentContentsDelete", nullptr, DocumentContentsOffered, nullptr});
    table.push_back({TStage::RecordRow, "PUMDocumentContents", nullptr, DocumentContentsOffered,
                     [](const TPopupFacts& F) { return QStringLiteral("Document Contents for Record #") + ID(F); }});
    table.push_back({TStage::RecordRow, "PUMModifyRecord", nullptr, modifyRecord,
                     [](const TPopupFacts& F) { return QStringLiteral("&Modify Record #") + ID(F) + QStringLiteral(" (Enter)"); }});
    // Always true is not the same as null here: it records the item as visible, whereas null would
    // leave its visibility unset.
    table.push_back({TStage::RecordRow, "PUMRavelbook", nullptr, [](const TPopupFacts&) { return true; }, nullptr});
    table.push_back({TStage::RecordRow, "PUMRavelbook_CopyJob", nullptr, [](const TPopupFacts&) { return true; }, nullptr});
    table.push_back({TStage::RecordRow, "PUMPrintBarcodes", nullptr,
                     [](const TPopupFacts& F) { return EditionIs(F, QLatin1String("Tutorvale")); },
                     [](const TPopupFacts& F) { return QStringLiteral("Print Barcodes for Record #") + ID(F); }});
    // On a record row this covers both the single and the counted case. The row for the same item
    // in EveryRow matters for the other kinds of row, where this stage does not run.
    table.push_back({TStage::RecordRow, "PUMDeleteRecord", nullptr, [=](const TPopupFacts& F) { return s(F).DeleteRecord; },
                     Counted(Records, QStringLiteral("&Delete "), QStringLiteral("Record"), QStringLiteral(" (Del)"),
                             RecordNumber(QStringLiteral(" (Del)")))});
    table.push_back({TStage::RecordRow, "PUMCustomizeFont", nullptr, modifyRecord,
                     Counted(Records, QStringLiteral("Customize Font of "), QStringLiteral("Record"), {}, RecordNumber())});
    table.push_back({TStage::RecordRow, "PUMModifyDT", nullptr, modifyRecord,
                     Counted(Records, QStringLiteral("Change Document Type of "), QStringLiteral("Record"), {}, RecordNumber())});
    table.push_back({TStage::RecordRow, "PUMModifyMDT", nullptr, modifyRecord, ChangeField(&TKWProfileItem::MDTName)});
    // Only "0" hides the field and flag commands; an empty ID still offers them.
    table.push_back({TStage::RecordRow, "PUMModifyUDF", nullptr,
                     [=](const TPopupFacts& F) { return s(F).ModifyRecord && s(F).ChangeUDFID != u"0"; },
                     ChangeField(&TKWProfileItem::ChangeUDFName)});
    // The caption starts with a name from the session, which is unknown while the table is built,
    // so Counted with its fixed prefix cannot be used.
    table.push_back({TStage::RecordRow, "PUMModifySF", nullptr,
                     [=](const TPopupFacts& F) { return s(F).ModifyRecord && s(F).ChangeSFID != u"0"; },
                     [](const TPopupFacts& F) {
                         const int n = Records(F);
                         if (n > 0)
                             return F.Session.ChangeSFName + QStringLiteral(" (") + Number(n) + QStringLiteral(" Selected Record")
                                 + PluralSuffix(n) + QStringLiteral(")...");
                         return F.Session.ChangeSFName + QStringLiteral(" (Record #") + ID(F) + QStringLiteral(")...");
                     }});
    table.push_back({TStage::RecordRow, "PUMCommentSheets", nullptr,
                     [=](const TPopupFacts& F) { return s(F).AccessCommentSheets; }, nullptr});
    // The counterpart of PUMModifyDocument: one needs Doc to be false and the other needs it to be
    // true, so a popup never offers both. Tag 0 is a real value and is written; only -1 leaves the
    // tag alone.
    table.push_back({TStage::RecordRow, "PUMCreateDocument", nullptr,
                     [=](const TPopupFacts& F) { return !Doc(F) && s(F).CreateDocument; },
                     [](const TPopupFacts& F) { return QStringLiteral("Insert Doc&ument for Record #") + ID(F); }, 0});
    table.push_back({TStage::RecordRow, "PUMCreateDocumentAsStatusMatch", nullptr,
                     [=](const TPopupFacts& F) { return !s(F).DocStatusValue.isEmpty() && !Doc(F) && s(F).CreateDocument; },
                     [](const TPopupFacts& F) {
                         return QStringLiteral("Insert Docu&ment for Record #") + ID(F) + QStringLiteral(" as Status Match");
                     },
                     1});
    table.push_back({TStage::RecordRow, "PUMCheckOut", nullptr,
                     [=](const TPopupFacts& F) {
                         const bool mayCheckOut = s(F).ModifyDocument || s(F).ReviseDocument;
                         // With documents checked, the rights alone decide and the popup row's own
                         // state is not asked. With none checked the command is about this row,
                         // which must then have a document that is not checked out.
                         return Documents(F) > 0 ? mayCheckOut : mayCheckOut && Doc(F) && NotCheckedOut(F);
                     },
                     Counted(Documents, QStringLiteral("Check-Out "), QStringLiteral("Document"), QStringLiteral("..."),
                             [](const TPopupFacts& F) { return QStringLiteral("Document of Record #") + ID(F) + QStringLiteral("..."); })});
    // The visibility set here does not last, since the Last stage hides the item again on every
    // row. The caption does remain in the gating.
    table.push_back({TStage::RecordRow, "PUMPDFTrays", nullptr, [=](const TPopupFacts& F) { return Doc(F) && s(F).SaveDocument; },
                     Counted(Documents, QStringLiteral("Send "), QStringLiteral("Document"), QStringLiteral(" to PDF Tray..."),
                             [](const TPopupFacts& F) {
                                 return QStringLiteral("Document of Record #") + ID(F) + QStringLiteral(" to PDF Tray...");
                             })});
    table.push_back({TStage::RecordRow, "PUMModifyDocument", nullptr,
                     [=](const TPopupFacts& F) {
                         // Joins the rights tested by the five PUMModifyDocumentAs... items below.
                         // Those items do not look for a document themselves; given one, this item
                         // shows exactly when at least one of them does.
                         return Doc(F) && (s(F).ModifyDocument || s(F).ReviseDocument || newRecordWithDocument(F));
                     },
                     Fixed(QStringLiteral("Insert Document..."))});
    table.push_back({TStage::RecordRow, "PUMModifyDocumentAsNew", nullptr, newRecordWithDocument, nullptr});
    table.push_back({TStage::RecordRow, "PUMModifyDocumentAsRevision", nullptr,
                     [=](const TPopupFacts& F) { return s(F).ReviseDocument; }, nullptr});
    table.push_back({TStage::RecordRow, "PUMModifyDocumentAsDescendant", nullptr, newRecordWithDocument, nullptr});
    table.push_back({TStage::RecordRow, "PUMModifyDocumentAsReplacement", nullptr,
                     [=](const TPopupFacts& F) { return s(F).ModifyDocument; }, nullptr});
    // Narrower than PUMModifyDocumentAsNew: the same rights plus a status value, so it never shows
    // where that item is hidden.
    table.push_back({TStage::RecordRow, "PUMModifyDocumentAsStatusMatch", nullptr,
                     [=](const TPopupFacts& F) { return !s(F).DocStatusValue.isEmpty() && newRecordWithDocument(F); }, nullptr});
    table.push_back({TStage::RecordRow, "PUMRenameDocument", nullptr,
                     [=](const TPopupFacts& F) {
                         // Unlike the check-out item, checked documents do not lift the conditions
                         // on the popup row, which must have a document that is not checked out.
                         return NotCheckedOut(F) && Doc(F) && (s(F).ModifyDocument || s(F).ReviseDocument);
                     },
                     [](const TPopupFacts& F) { return QStringLiteral("Rename Document for Record #") + ID(F) + QStringLiteral("..."); }});
    table.push_back({TStage::RecordRow, "PUMRenameDocumentToOriginalFilename", nullptr, nullptr, [](const TPopupFacts& F) {
                         const int n = Documents(F);
                         if (n > 0)
                             return QStringLiteral("...and ") + Number(n - 1) + QStringLiteral(" other Document") + PluralSuffix(n - 1)
                                 + QStringLiteral(" to Original Filename");
                         return QStringLiteral("...to Original Filename");
                     }});
    // The popup row needs a document of its own even when others are checked. The shortcut mark
    // sits inside the noun, so the plural ending is added behind it: "Delete 3 Selected
    // Documen&ts".
    table.push_back({TStage::RecordRow, "PUMDeleteDocument", nullptr, [=](const TPopupFacts& F) { return Doc(F) && s(F).DeleteDocument; },
                     Counted(Documents, QStringLiteral("Delete "), QStringLiteral("Documen&t"), {},
                             [](const TPopupFacts& F) { return QStringLiteral("Documen&t for Record #") + ID(F); })});
    table.push_back({TStage::RecordRow, "PUMRevisionsAdd", nullptr,
                     [=](const TPopupFacts& F) { return NotCheckedOut(F) && Doc(F) && s(F).ReviseDocument; }, nullptr});
    // Listing revisions needs only a document, whereas adding one in the row above also needs the
    // revise right and a document that is not checked out.
    table.push_back({TStage::RecordRow, "PUMRevisions", nullptr, Doc,
                     [](const TPopupFacts& F) { return QStringLiteral("&Revisions of Document for Record #") + ID(F); }});
    table.push_back({TStage::RecordRow, "PUMModifyPhysicalLocation", nullptr, modifyRecord,
                     Counted(Records, QStringLiteral("Modify &Physical Location for "), QStringLiteral("Record"), {},
                             RecordNumber())});
    // The only stage that shows this item; the container and no-record branches both hide it,
    // because there is no record to take metadata from.
    table.push_back({TStage::RecordRow, "PUMInsertfromFileInheritMetadataofRecord", nullptr, [](const TPopupFacts&) { return true; },
                     [](const TPopupFacts& F) {
                         return QStringLiteral("...from F&ile (Inherit Metadata of Record #") + ID(F) + u')';
                     }});
    table.push_back({TStage::RecordRow, "PUMRecordHolds", nullptr, [=](const TPopupFacts& F) { return s(F).Holds; },
                     Counted(Records, QStringLiteral("Record Holds for "), QStringLiteral("Record"), {}, RecordNumber())});
    // The session's retention flag alone decides, and the record right is not asked. The ending
    // "..." is given to Counted and to RecordNumber, so that both forms of the caption carry it.
    table.push_back({TStage::RecordRow, "PUMApplyRetention", nullptr,
                     [=](const TPopupFacts& F) { return s(F).RetentionManagement; },
                     Counted(Records, QStringLiteral("Apply Retention to "), QStringLiteral("Record"), QStringLiteral("..."),
                             RecordNumber(QStringLiteral("...")))});
    table.push_back({TStage::RecordRow, "PUMValidateDestruction", nullptr,
                     [=](const TPopupFacts& F) { return s(F).DestructionValidation; },
                     Counted(Records, QStringLiteral("Validate Destruction of "), QStringLiteral("Record"), {}, RecordNumber())});
    table.push_back({TStage::RecordRow, "PUMSyncDocument", nullptr,
                     [=](const TPopupFacts& F) {
                         // Three conditions must hold together: the edition, a document on the
                         // popup row, and a session whose Role is 0.
                         return EditionIs(F, QLatin1String("Tutorvale")) && Doc(F) && s(F).Role == 0;
                     },
                     Counted(Documents, QStringLiteral("Sync "), QStringLiteral("Documen&t"), {},
                             [](const TPopupFacts& F) { return QStringLiteral("Documen&t for Record #") + ID(F); })});
    // Offered for a user-defined field's column only.
    table.push_back({TStage::RecordRow, "PUMFilterResults", nullptr,
                     [](const TPopupFacts& F) { return F.ClickedColumn >= ResultsColumn::FirstUDF; },
                     [](const TPopupFacts& F) { return FilterResultsCaption(F); }, -1, true});

    // After a branch other than the container's.
    table.push_back({TStage::NotContainerRow, "PUMCreateRecord", nullptr, nullptr, Fixed(QStringLiteral("&Create Record"))});
    // Gives the item its general caption, the opposite of the container branch, which names the
    // container. One of the two runs at every popup, so the caption is always written.
    table.push_back({TStage::NotContainerRow, "PUMInsert", nullptr, nullptr, Fixed(QStringLiteral("Insert..."))});
    table.push_back({TStage::NotContainerRow, "PUMCreateContainer", nullptr, nullptr, Fixed(QStringLiteral("Create C&ontainer"))});
    table.push_back({TStage::NotContainerRow, "PUMModifyContainer", nullptr, Never(), nullptr});
    // Not final: EveryRow shows this item again when containers are checked, even though the popup
    // row is not one.
    table.push_back({TStage::NotContainerRow, "PUMDeleteContainer", nullptr, Never(), nullptr});

    // Every row.
    const auto documentsOr = [](int AtLeast, TFactsTest Right) {
        // The right is always required; the documents may come from the check marks or from the
        // popup row. With AtLeast 2 and exactly one document checked, a popup row without a file
        // hides the item, while AtLeast 1 would show it.
        return [=](const TPopupFacts& F) { return Right(F) && (Documents(F) >= AtLeast || Doc(F)); };
    };
    table.push_back({TStage::EveryRow, "PUMViewDocument", nullptr, Doc,
                     [](const TPopupFacts& F) { return QStringLiteral("&View Document of Record #") + ID(F); }, -1, true});
    table.push_back({TStage::EveryRow, "PUMHistory", nullptr,
                     [](const TPopupFacts& F) { return F.Row.Kind == TPopupRowKind::Record; },
                     [](const TPopupFacts& F) { return QStringLiteral("&History of Record #") + ID(F); }, -1, true});
    // Adds the visibility to the caption that ContainerRow or NotContainerRow has already written;
    // the null caption keeps that text.
    table.push_back({TStage::EveryRow, "PUMCreateRecord", nullptr, [=](const TPopupFacts& F) { return s(F).CreateRecord; }, nullptr});
    table.push_back({TStage::EveryRow, "PUMInsert", nullptr, newRecordWithDocument, nullptr});
    // Stricter than PUMCreateRecord by one condition: in DynaFolderMode no container can be
    // created, whatever the rights.
    table.push_back({TStage::EveryRow, "PUMCreateContainer", nullptr,
                     [=](const TPopupFacts& F) { return s(F).CreateRecord && !F.DynaFolderMode; }, nullptr});
    // Shows the command on any row once containers are checked. With none checked, Applies is
    // false and the state from the earlier branches stands. The same condition means the empty
    // Fixed({}) text is never used.
    table.push_back({TStage::EveryRow, "PUMDeleteContainer", [](const TPopupFacts& F) { return Containers(F) > 0; },
                     [=](const TPopupFacts& F) { return s(F).DeleteRecord; },
                     Counted(Containers, QStringLiteral("D&elete "), QStringLiteral("Container"), {}, Fixed({}))});
    // Lets checked records be deleted from a container, a folder or empty ground, undoing the
    // hiding done by those branches. Over a container with two records checked the caption is
    // "&Delete 2 Selected Records (Del)".
    table.push_back({TStage::EveryRow, "PUMDeleteRecord", [](const TPopupFacts& F) { return Records(F) > 0; },
                     [=](const TPopupFacts& F) { return s(F).DeleteRecord; },
                     Counted(Records, QStringLiteral("&Delete "), QStringLiteral("Record"), QStringLiteral(" (Del)"), Fixed({}))});
    // Same pattern as deletion, but in grouped results a folder row hides it again even with
    // records checked.
    table.push_back({TStage::EveryRow, "PUMCustomizeFont", [](const TPopupFacts& F) { return Records(F) > 0; }, modifyRecord,
                     Counted(Records, QStringLiteral("Customize Font of "), QStringLiteral("Record"), {}, Fixed({}))});
    // Publishing and transferring to the DMS rest on the same right and on opposite values of
    // PortalSession, so a session sees at most one of the two. The caption names the file of the
    // selected row, while visibility looks at the popup row.
    table.push_back({TStage::EveryRow, "PUMP2P", nullptr,
                     documentsOr(1, [=](const TPopupFacts& F) { return s(F).PublishToPortal && !F.PortalSession; }),
                     Counted(Documents, QStringLiteral("Publish "), QStringLiteral("Document"), QStringLiteral(" to Portal"),
                             [](const TPopupFacts& F) { return QStringLiteral("Document '") + File(F) + QStringLiteral("' to Portal"); })});
    table.push_back({TStage::EveryRow, "PUMRemoveFromPortal", nullptr,
                     documentsOr(1, [=](const TPopupFacts& F) { return s(F).RemoveFromPortal && !F.PortalSession; }),
                     Counted(Documents, QStringLiteral("Remove "), QStringLiteral("Document"), QStringLiteral(" from Portal"),
                             [](const TPopupFacts& F) { return QStringLiteral("Document '") + File(F) + QStringLiteral("' from Portal"); })});
    table.push_back({TStage::EveryRow, "PUMTransferToDMS", nullptr,
                     documentsOr(1, [=](const TPopupFacts& F) { return s(F).PublishToPortal && F.PortalSession; }),
                     Counted(Documents, QStringLiteral("Transfer "), QStringLiteral("Document"), QStringLiteral(" to DMS"),
                             [](const TPopupFacts& F) { return QStringLiteral("Document '") + File(F) + QStringLiteral("' to DMS"); })});
    // There is no right to test; a target name in the session is what offers the command.
    table.push_back({TStage::EveryRow, "PUMT2FTP", nullptr,
                     documentsOr(1, [=](const TPopupFacts& F) { return !s(F).FTPTargetName.isEmpty(); }),
                     [](const TPopupFacts& F) {
                         // The target is known only from the facts, which is why this caption is
                         // built by hand: the suffix of Counted is fixed when the table is made.
                         const QString target = QStringLiteral(" to '") + F.Session.FTPTargetName + u'\'';
                         const int n = Documents(F);
                         if (n > 0)
                             return QStringLiteral("Transfer ") + Number(n) + QStringLiteral(" Selected Document") + PluralSuffix(n) + target;
                         return QStringLiteral("Transfer Document '") + File(F) + u'\'' + target;
                     }});
    table.push_back({TStage::EveryRow, "PUMExportDocuments", nullptr, DocsOrDoc, nullptr});
    // Independent of selection and check marks: it asks for rows in the tree and for the viewer
    // beside it.
    table.push_back({TStage::EveryRow, "PUMExportAllData", nullptr,
                     [](const TPopupFacts& F) { return F.TreeHasRows && F.ViewerBeside; }, nullptr});
    // Accepts checked rows of any kind, or just a selected row, since no document is needed here.
    table.push_back({TStage::EveryRow, "PUMExportMetadatatoCSV", nullptr,
                     [](const TPopupFacts& F) { return Rows(F) > 0 || F.Selected.Exists(); }, nullptr});
    table.push_back({TStage::EveryRow, "PUMExportDocumentsbyMDT", nullptr,
                     [=](const TPopupFacts& F) { return s(F).Export2Archive && DocsOrDoc(F); }, nullptr});
    table.push_back({TStage::EveryRow, "PUMExport2Archive", nullptr,
                     [=](const TPopupFacts& F) { return s(F).Export2Archive && DocsOrDoc(F); }, nullptr});
    table.push_back({TStage::EveryRow, "PUMExportDynafolderNames", nullptr, IsFolderRow, nullptr});
    table.push_back({TStage::EveryRow, "PUMExport2Tree", nullptr,
                     [=](const TPopupFacts& F) {
                         return s(F).Export2Archive && DocsOrDoc(F) && !EditionIs(F, QLatin1String("Quillby"));
                     },
                     nullptr});
    table.push_back({TStage::EveryRow, "PUMExportEventChain", nullptr,
                     [](const TPopupFacts& F) {
                         // A selected row serves too, unless it is a folder. The cell "0" means a
                         // folder only while results are grouped, so the same cell is accepted as
                         // a container when they are not.
                         return Records(F) > 0
                             || (F.Selected.Exists() && (!F.Grouped || F.Selected.TypeCell != u"0"));
                     },
                     nullptr});
    table.push_back({TStage::EveryRow, "PUMEmailReport", nullptr,
                     [](const TPopupFacts& F) { return Rows(F) > 0 || F.Selected.Exists(); }, nullptr});
    // One checked document is still the popup row's own document: from two on, the count.
    const auto several = [](const TPopupFacts& F) { return Documents(F) >= 2; };
    // The threshold 2 matches the one in the caption. If the count form is not used, the item
    // shows only when the popup row has a document, so there is a single document for the text to
    // speak of.
    table.push_back({TStage::EveryRow, "PUMEmail", nullptr,
                     documentsOr(2, [=](const TPopupFacts& F) { return s(F).EMailDocument; }),
                     [=](const TPopupFacts& F) {
                         if (several(F))
                             return QStringLiteral("&E-Mail ") + Number(Documents(F)) + QStringLiteral(" Selected Documents...");
                         return QStringLiteral("&E-Mail Document '") + File(F) + QStringLiteral("'...");
                     }});
    // Sets only the caption, as for the item after it; neither has a visibility test in this
    // table.
    table.push_back({TStage::EveryRow, "PUMEmailUsingDMSFilenames", nullptr, nullptr, [=](const TPopupFacts& F) {
                         return QStringLiteral("...using DMS Filename") + (several(F) ? QStringLiteral("s") : QString());
                     }});
    table.push_back({TStage::EveryRow, "PUMEmailUsingUserDefinedFilenames", nullptr, nullptr, [=](const TPopupFacts& F) {
                         return QStringLiteral("...using User-defined Filename") + (several(F) ? QStringLiteral("s") : QString());
                     }});
    table.push_back({TStage::EveryRow, "PUMP2Postrel", nullptr,
                     documentsOr(2, [=](const TPopupFacts& F) { return s(F).PublishToPostrel; }),
                     [=](const TPopupFacts& F) {
                         if (several(F))
                             return QStringLiteral("Publish ") + Number(Documents(F)) + QStringLiteral(" Selected Documents to Postrel");
                         return QStringLiteral("Publish Document '") + File(F) + QStringLiteral("' to Postrel");
                     }});
    // A single checked record does not count: the command is then about the selected row, which
    // must be a record. Three checked give "Print 3 Selected Records", whereas one checked with
    // record 57 selected gives "Print Record #57".
    table.push_back({TStage::EveryRow, "PUMPrintRecord", nullptr,
                     [](const TPopupFacts& F) { return Records(F) >= 2 || F.Selected.Kind == TPopupRowKind::Record; },
                     [](const TPopupFacts& F) {
                         if (Records(F) >= 2)
                             return QStringLiteral("Print ") + Number(Records(F)) + QStringLiteral(" Selected Records");
                         return QStringLiteral("Print Record #") + F.Selected.ID;
                     }});

    // Grouped results: folders are values, not places records live in.
    const auto onFolder = [](const TPopupFacts& F) { return IsFolderRow(F); };
    const auto onFolderWithoutRecords = [](const TPopupFacts& F) { return IsFolderRow(F) && Records(F) == 0; };
    // Stands after EveryRow on purpose, so that checked containers cannot bring the delete item
    // back while results are grouped.
    for (const char* item : {"PUMCreateContainer", "PUMModifyContainer", "PUMDeleteContainer"})
        table.push_back({TStage::GroupedResults, item, nullptr, Never(), nullptr});
    // The folder condition is in Applies and not in Visible. A visibility test for "not a folder"
    // would answer true on record rows and so show these items to users whose rights had hidden
    // them.
    for (const char* item : {"PUMModifyRecord", "PUMPrintBarcodes", "PUMCustomizeFont"})
        table.push_back({TStage::GroupedResults, item, onFolder, Never(), nullptr});
    // Leaves the gates alone when records are checked: on a folder with three checked records,
    // PUMDeleteRecord keeps the state and the counted caption it received in EveryRow.
    for (const char* item : {"PUMDeleteRecord", "PUMModifyDT", "PUMModifyMDT", "PUMModifyUDF", "PUMModifySF", "PUMCommentSheets"})
        table.push_back({TStage::GroupedResults, item, onFolderWithoutRecords, Never(), nullptr});
    table.push_back({TStage::GroupedResults, "PUMCreateRecord", nullptr, nullptr, Fixed(QStringLiteral("&Create Record"))});

    // The subfolder items get an explicit false on every other kind of row, because nothing
    // earlier in the table touches them.
    table.push_back({TStage::FolderRow, "PUMDynaSubfolders", nullptr, onFolder, nullptr});
    table.push_back({TStage::FolderRow, "PUMDynaSubfoldersBy", nullptr, onFolder, nullptr});
    table.push_back({TStage::FolderRow, "PUMDynaSubfoldersHistory", nullptr,
                     [](const TPopupFacts& F) { return IsFolderRow(F) && F.DynaSubfolderHistory; }, nullptr});
    // The PDF tray commands are reached from the toolbar and the drawers, never from here.
    table.push_back({TStage::Last, "PUMPDFTrays", nullptr, Never(), nullptr});
    return table;
}

// Every row is in the EveryRow stage and names a different item, so here the order has no effect
// and nothing is overridden. Adding a second row for an item would make the order count, as it
// does in the results menu.
std::vector<TGatingRow> DropMenuTable()
{
    const auto s = [](const TPopupFacts& F) -> const TKWProfileItem& { return F.Session; };
    // Only a type cell of exactly three items forbids replacing, and only with "1" as its third.
    const auto replaceAllowed = [](const TPopupFacts& F) {
        const QStringList parts = SplitTypeCell(F.Row.TypeCell);
        // Narrower than NotCheckedOut: a cell of four items never forbids replacing, and a third
        // item must read as a true flag to do so. The two tests are therefore not interchangeable.
        return parts.size() != 3 || !FlagToBoolDef(parts.at(2), false);
    };
    const auto forRecord = [](const TPopupFacts& F) {
        return QStringLiteral("Record '") + F.Row.Title + QStringLiteral("' (#") + F.Row.ID + u')';
    };
    const auto file = [](const TPopupFacts& F) { return StripAddressSuffix(F.Row.FileName); };
    const auto hasFile = [](const TPopupFacts& F) { return !F.Row.FileName.isEmpty(); };
    std::vector<TGatingRow> table;
    table.push_back({TStage::EveryRow, "DragDropPUMModifyDocumentContents", nullptr,
                     [=](const TPopupFacts& F) {
                         // The suffix is what follows the last dot, in lower case: "Notes.TXT"
                         // qualifies and "notes.txt.bak" does not.
                         return s(F).ModifyRecord && (s(F).ModifyDocument || s(F).ReviseDocument)
                             && QFileInfo(F.DroppedFile).suffix().toLower() == u"txt" && ContentsEdition(F);
                     },
                     nullptr});
    // A target without a file can only receive a first document; the replace and revision items
    // both need a file, so they never stand beside this one.
    table.push_back({TStage::EveryRow, "DragDropPUMCreateDocument", nullptr,
                     [=](const TPopupFacts& F) { return !hasFile(F) && s(F).CreateDocument; },
                     [=](const TPopupFacts& F) { return QStringLiteral("Insert Doc&ument for ") + forRecord(F); }});
    table.push_back({TStage::EveryRow, "DragDropPUMModifyDocument", nullptr,
                     [=](const TPopupFacts& F) { return hasFile(F) && replaceAllowed(F) && s(F).ModifyDocument; },
                     [=](const TPopupFacts& F) {
                         return QStringLiteral("Replace Docume&nt '") + file(F) + QStringLiteral("' for ") + forRecord(F);
                     }});
    // Does not ask replaceAllowed, so a row whose type cell forbids replacing can still be offered
    // a new revision.
    table.push_back({TStage::EveryRow, "DragDropPUMAddRevision", nullptr,
                     [=](const TPopupFacts& F) { return hasFile(F) && s(F).ReviseDocument; },
                     [=](const TPopupFacts& F) {
                         return QStringLiteral("&Add Revision of Document '") + file(F) + QStringLiteral("' for ") + forRecord(F);
                     }});
    table.push_back({TStage::EveryRow, "DragDropPUMCreateDescendantRecord", nullptr,
                     [=](const TPopupFacts& F) { return s(F).CreateRecord && !F.HideCDRWEF; },
                     [=](const TPopupFacts& F) { return QStringLiteral("Create Descendant Record of ") + forRecord(F); }});
    // Takes the place of the item above when HideCDRWEF is set: with the right to create records
    // exactly one of the two shows, without it neither. It has no caption function, so its text is
    // left as it is.
    table.push_back({TStage::EveryRow, "DragDropPUMCreateDescendantRecord2", nullptr,
                     [=](const TPopupFacts& F) { return s(F).CreateRecord && F.HideCDRWEF; }, nullptr});
    table.push_back({TStage::EveryRow, "DragDropPUMCreateDescendantRecordWithoutEntryForm", nullptr,
                     [](const TPopupFacts& F) { return !F.HideCDRWEF; }, nullptr});
    return table;
}

// A single pass without sorting. Gating should come in fresh, since whatever it already holds
// counts as the result of earlier rows.
void Apply(const std::vector<TGatingRow>& Table, const TPopupFacts& Facts, TPopupGating& Gating)
{
    for (const TGatingRow& row : Table) {
        // Tested before the gate is looked up, because the lookup creates an entry. A skipped row
        // thus leaves no trace of an item in the gating.
        if (!StageRuns(row.Stage, Facts) || (row.Applies && !row.Applies(Facts)))
            continue;
        TItemGate& gate = Gating.Items[QString::fromLatin1(row.Item)];
        if (row.Visible)
            gate.Visible = row.Visible(Facts);
        // Must follow the visibility step, as it reads the state this row has just set. A gate
        // without a visibility counts as visible. A later stage that hides the item does not take
        // the caption back.
        if (row.Caption && (!row.CaptionOnlyWhenVisible || gate.Visible.value_or(true)))
            gate.Caption = row.Caption(Facts);
        if (row.Tag >= 0)
            gate.Tag = row.Tag;
    }
}

}  // namespace

// The order of the tests matters: without a row the cell is not looked at. Only a cell that is
// exactly "0" makes a container or folder; an empty cell, or one with further items, is a record.
TPopupRowKind PopupRowKind(bool Exists, const QString& TypeCell, bool Grouped)
{
    if (!Exists)
        return TPopupRowKind::None;
    if (TypeCell != u"0")
        return TPopupRowKind::Record;
    return Grouped ? TPopupRowKind::Folder : TPopupRowKind::Container;
}

// An item that no row touched, or whose rows set no visibility, counts as shown. A misspelt name
// therefore answers true and does not fail.
bool TPopupGating::Shows(const QString& Item) const
{
    const auto gate = Items.constFind(Item);
    return gate == Items.constEnd() || gate->Visible.value_or(true);
}

// Returns an empty string both for an unknown item and for one whose caption was left alone, so a
// caller should read empty as "keep the present text".
QString TPopupGating::Caption(const QString& Item) const
{
    const auto gate = Items.constFind(Item);
    return gate == Items.constEnd() ? QString() : gate->Caption.value_or(QString());
}

TPopupGating GatePopup(const TPopupFacts& Facts)
{
    // Built on the first call and reused afterwards; C++ makes the initialisation of a local
    // static happen once. The gating below is new on each call, so nothing carries over from the
    // last popup.
    static const std::vector<TGatingRow> table = PopupTable();
    TPopupGating gating;
    Apply(table, Facts, gating);
    // Set by hand because a table row has no field for Enabled. The item always shows and is
    // merely greyed out when the tree is empty.
    TItemGate& clear = gating.Items[QStringLiteral("PUMClearResults")];
    clear.Visible = true;
    clear.Enabled = Facts.TreeHasRows;
    // True only for a container under the popup; a folder in grouped results does not count as a
    // place to put things.
    gating.TargetIsPopupRow = Facts.Row.Kind == TPopupRowKind::Container;
    return gating;
}

// Runs the same Apply over its own table and returns its result unchanged: there is no entry for
// clearing the results, and TargetIsPopupRow is not set here.
TPopupGating GateDropMenu(const TPopupFacts& Facts)
{
    static const std::vector<TGatingRow> table = DropMenuTable();
    TPopupGating gating;
    Apply(table, Facts, gating);
    return gating;
}
