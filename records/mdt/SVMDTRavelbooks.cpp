/*
 * Shows an MDT's Ravelbooks and their categories on two inner tabs and keeps both in step with the
 * server. Load fills the lists from texts handed to it. Categories are changed by requests whose
 * replies come back through Reply, whereas Ravelbooks are created and edited in a separate window
 * and only deleted by a request from here. That window holds its own category lists, CatIDs and
 * CatNames, so each category change has to reach the tab's list, the window's lists and the
 * category column of the Ravelbooks.
 */
#include "SVMDTRavelbooks.h"

#include "CommaText.h"
#include "NewRecordReply.h"
#include "SVCheckList.h"
#include "SVMDT_Ravelbook.h"
#include "SVSpinButton.h"
#include "SVTKWText.h"
#include "SVRecordWire.h"
#include "SVTP.h"
#include "TreeGridView.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace SVCheckList;

namespace {

constexpr int kCatName = 1;

// Completes words cut off after "Categor": a count of 1 gives "Category", a count of 2
// "Categories".
QString CategoryEnding(qint64 Count)
{
    return Ending(Count, QStringLiteral("y"), QStringLiteral("ies"));
}

}  // namespace

// Keeps the function, not its result, so EditRavelbook asks for the status field afresh each time
// it opens the window.
TSVMDTRavelbooks::TSVMDTRavelbooks(QWidget* Sheet, TSVTP* EditorTP, std::function<QString()> StatusFieldID)
    : TMDTEditorTab(Sheet, EditorTP), statusFieldID_(std::move(StatusFieldID))
{
    setObjectName(QStringLiteral("Ravelbooks"));
    CreateControls(Sheet);
    CreatePopups();
}

TSVMDTRavelbooks::~TSVMDTRavelbooks() = default;

void TSVMDTRavelbooks::CreateControls(QWidget* Sheet)
{
    RavelbookPC = new QTabWidget(Sheet);
    RavelbookPC->setObjectName(QStringLiteral("RavelbookPC"));
    auto* categories = new QWidget(RavelbookPC);
    categories->setObjectName(QStringLiteral("CatTS"));
    CatFTV = Make(categories, "CatFTV", {{QStringLiteral("Name"), 468}}, HeaderSort::Never);
    auto* catLayout = new QVBoxLayout(categories);
    catLayout->addWidget(CatFTV);
    auto* ravelbooks = new QWidget(RavelbookPC);
    ravelbooks->setObjectName(QStringLiteral("RavelbooksTS"));
    // The headings name the columns from 1 on; Load and CreateRavelbookClick put a "0" cell in
    // front of name, description and category to match. Sorting by header is off, so the order the
    // user sets with the spin button is not undone by a click on a heading.
    RavelbookFTV = Make(ravelbooks, "RavelbookFTV",
                        {{QStringLiteral("Name"), 158}, {QStringLiteral("Description"), 183},
                         {QStringLiteral("Category"), 126}},
                        HeaderSort::Never);
    auto* ravelbookLayout = new QHBoxLayout(ravelbooks);
    ravelbookLayout->addWidget(RavelbookFTV, 1);
    // The order stays in the window: the server keeps none.
    ravelbookLayout->addLayout(
        MakeSpinButton(RavelbookFTV, ravelbooks, QStringLiteral("RavelbookSpin")).Layout);
    RavelbookPC->addTab(categories, QStringLiteral("Categories"));
    RavelbookPC->addTab(ravelbooks, QStringLiteral("Ravelbooks"));
    auto* layout = new QVBoxLayout(Sheet);
    layout->addWidget(RavelbookPC);

    // A double click runs the same handler as the menu item, so the handlers check for a focused
    // row themselves.
    connect(CatFTV, &TreeGridView::doubleClicked, this, [this] { ModifyCatClick(); });
    connect(RavelbookFTV, &TreeGridView::doubleClicked, this, [this] { ModifyRavelbookClick(); });
}

// The keys reach the handlers without PrepareCatPUM or PrepareRavelbookPUM having run, so hiding
// an item there does not replace the checks in the handlers.
void TSVMDTRavelbooks::CreatePopups()
{
    CatPUM = new QMenu(CatFTV);
    CatPUM->setObjectName(QStringLiteral("CatPUM"));
    PUMCreateCat = AddItem(CatPUM, "PUMCreateCat", QStringLiteral("&Create Ravelbook Category (Ctrl+N)"),
                           [this] { CreateCatClick(); });
    PUMModifyCat = AddItem(CatPUM, "PUMModifyCat", QStringLiteral("&Modify Ravelbook Category"),
                           [this] { ModifyCatClick(); });
    PUMDeleteCat = AddItem(CatPUM, "PUMDeleteCat", QStringLiteral("&Delete Ravelbook Category (Del)"),
                           [this] { DeleteCatClick(); });
    AddSelectionItems(CatPUM, CatFTV);
    OnPopup(CatFTV, CatPUM, [this] { PrepareCatPUM(); });
    OnKeys(CatFTV, [this] { DeleteCatClick(); }, [this] { CreateCatClick(); });

    RavelbookPUM = new QMenu(RavelbookFTV);
    RavelbookPUM->setObjectName(QStringLiteral("RavelbookPUM"));
    PUMCreateRavelbook = AddItem(RavelbookPUM, "PUMCreateRavelbook", QStringLiteral("&Create Ravelbook (Ctrl+N)"),
                                 [this] { CreateRavelbookClick(); });
    PUMModifyRavelbook = AddItem(RavelbookPUM, "PUMModifyRavelbook", QStringLiteral("&Modify Ravelbook"),
                                 [this] { ModifyRavelbookClick(); });
    PUMDeleteRavelbook = AddItem(RavelbookPUM, "PUMDeleteRavelbook", QStringLiteral("&Delete Ravelbook (Del)"),
                                 [this] { DeleteRavelbookClick(); });
    AddSelectionItems(RavelbookPUM, RavelbookFTV);
    OnPopup(RavelbookFTV, RavelbookPUM, [this] { PrepareRavelbookPUM(); });
    OnKeys(RavelbookFTV, [this] { DeleteRavelbookClick(); }, [this] { CreateRavelbookClick(); });
}

// Creating and modifying a Ravelbook are missing on purpose: EditRavelbook's window delivers those
// results in its Result fields, not through Reply. The four methods here must match the cases in
// Reply.
bool TSVMDTRavelbooks::Handles(TKWMethod Method)
{
    switch (Method) {
    case TKWMethod::MethodDeleteRavelbook:
    case TKWMethod::MethodCreateRavelbookCat:
    case TKWMethod::MethodModifyRavelbookCat:
    case TKWMethod::MethodDeleteRavelbookCat:
        return true;
    default:
        return false;
    }
}

void TSVMDTRavelbooks::Reply(TKWMethod Method, const QString& ResponseText, const QStringList& ResponseHeaders)
{
    const QStringList items = IsEmptyListReply(ResponseText) ? QStringList() : ReadCommaText(ResponseText);
    // The changed categories come in the reply's text, the Ravelbooks affected by the change in
    // this header. Only the modify and delete replies for categories use it.
    const QStringList rvIDs = ReadCommaText(ResponseHeaderValue(ResponseHeaders, u"RVIDs"));
    switch (Method) {
    case TKWMethod::MethodDeleteRavelbook:
        RemoveRowsByTag(RavelbookFTV, items);
        break;
    case TKWMethod::MethodCreateRavelbookCat:
        CategoryCreated(items);
        break;
    case TKWMethod::MethodModifyRavelbookCat:
        CategoryModified(items, rvIDs);
        break;
    case TKWMethod::MethodDeleteRavelbookCat:
        CategoriesDeleted(items, rvIDs);
        break;
    default:
        break;
    }
}

// The first category is the server's own: every Ravelbook may take it, and the tab leaves it alone.
void TSVMDTRavelbooks::Load(const QString& Categories, const QString& Ravelbooks)
{
    TSVMDT_RavelbookFrm& window = EnsureRavelbookFrm(Editor());
    // The window sends through its own request component, so it needs the editor's connection
    // before it is first opened from this tab.
    CopyConnection(*TP, *window.TP);
    // CatIDs and CatNames belong together by position. They are cleared, extended and shortened as
    // a pair here and in the reply methods; changing only one would give later categories the
    // wrong names.
    window.CatIDs.clear();
    window.CatNames.clear();
    Empty(CatFTV);
    Empty(RavelbookFTV);
    const QList<QStringList> categories = ReadListRows(Categories);
    CatFTV->grid()->beginBatch();
    for (qsizetype row = 0; row < categories.size(); ++row) {
        const QStringList& category = categories.at(row);
        window.CatIDs.append(category.value(0).trimmed());
        window.CatNames.append(category.value(1));
        // Row 0 goes to the window's lists only, so a Ravelbook can take it but the user can't
        // rename or delete it here. With three categories in the text the window gets three and
        // the tab shows the last two.
        if (row > 0)
            CatFTV->grid()->addRow({}, category.value(0).toLongLong(), {QStringLiteral("0"), category.value(1)});
    }
    CatFTV->grid()->endBatch();
    RavelbookFTV->grid()->beginBatch();
    for (const QStringList& ravelbook : ReadListRows(Ravelbooks))
        RavelbookFTV->grid()->addRow({}, ravelbook.value(0).toLongLong(),
                                     {QStringLiteral("0"), ravelbook.value(1), ravelbook.value(2), ravelbook.value(3)});
    RavelbookFTV->grid()->endBatch();
}

std::optional<QString> TSVMDTRavelbooks::AskCategoryName(const QString& Default)
{
    return AskName(QStringLiteral("Please enter a Ravelbook Category Name:"), Default);
}

// Categories ---------------------------------------------------------------------------------------

void TSVMDTRavelbooks::PrepareCatPUM()
{
    PUMModifyCat->setText(QStringLiteral("&Modify Ravelbook Category ") + SingleQuoted(FocusedCell(CatFTV, kCatName)));
    // Modifying needs one focused row, while deleting can also take the checked ones, so only this
    // item is hidden.
    PUMModifyCat->setVisible(HasFocusedRow(CatFTV));
    SetRemoveCaption(PUMDeleteCat, CatFTV, kCatName,
                     {QStringLiteral("&Delete "), QStringLiteral(" Selected Ravelbook Categor"), QStringLiteral("ies"),
                      QStringLiteral("y"), QStringLiteral("&Delete Ravelbook Category")});
}

void TSVMDTRavelbooks::CreateCatClick()
{
    const std::optional<QString> name = AskCategoryName(QString());
    if (!name)
        return;
    Send(TKWMethod::MethodCreateRavelbookCat, QStringLiteral("Create Ravelbook Category"), {*name}, {},
         QStringLiteral("Creating Ravelbook Category ") + SingleQuoted(*name) + QStringLiteral(" - Waiting On Reply..."));
}

void TSVMDTRavelbooks::ModifyCatClick()
{
    if (!HasFocusedRow(CatFTV))
        return;
    // ID and current name are taken before the question, so the answer applies to the row that was
    // focused at the click.
    const qint64 id = FocusedTag(CatFTV);
    const QString current = FocusedCell(CatFTV, kCatName);
    const std::optional<QString> name = AskCategoryName(current);
    if (!name)
        return;
    // The new name is the only parameter; the category is named in an extra line such as "ID: 5".
    // The status text shows the old name, as the list still does until CategoryModified runs.
    Send(TKWMethod::MethodModifyRavelbookCat, QStringLiteral("Modify Ravelbook Category"), {*name},
         {QStringLiteral("ID: ") + QString::number(id)},
         QStringLiteral("Modifying Ravelbook Category ") + SingleQuoted(current) + QStringLiteral(" - Waiting On Reply..."));
}

void TSVMDTRavelbooks::DeleteCatClick()
{
    // Collects the IDs from the bottom of the list upwards, and they are sent in that order.
    const QList<qint64> ids = TargetTags(CatFTV, Walk::LastToFirst);
    if (ids.isEmpty())
        return;
    const int checked = CheckedCount(CatFTV);
    const QString name = SingleQuoted(FocusedCell(CatFTV, kCatName));
    if (!Ask(checked > 0 ? QStringLiteral("Delete ") + QString::number(checked) +
                               QStringLiteral(" Selected Ravelbook Categor") + CategoryEnding(checked) +
                               QStringLiteral("?")
                         : QStringLiteral("Delete Ravelbook Category ") + name + QStringLiteral("?")))
        return;
    Send(TKWMethod::MethodDeleteRavelbookCat, QStringLiteral("Delete Ravelbook Category"), IDTexts(ids), {},
         checked > 0 ? QStringLiteral("Deleting ") + QString::number(checked) + QStringLiteral(" Ravelbook Categor") +
                           CategoryEnding(checked) + QStringLiteral(" - Waiting On Reply...")
                     : QStringLiteral("Deleting Ravelbook Category ") + name + QStringLiteral(" - Waiting On Reply..."));
}

void TSVMDTRavelbooks::CategoryCreated(const QStringList& Items)
{
    // Without a valid new ID neither the tab nor the window's lists get an entry, so the two stay
    // alike.
    if (!NewRecordID(Items.value(0))) {
        ShowNoNewRecord(Editor(), TP->ID);
        return;
    }
    CatFTV->grid()->beginBatch();
    CatFTV->grid()->addRow({}, Items.value(0).toLongLong(), {QStringLiteral("0"), Items.value(1)});
    CatFTV->grid()->endBatch();
    // A category created now must also be on offer the next time a Ravelbook is edited. Both lists
    // grow at the end, which keeps each ID and its name at the same position.
    if (TSVMDT_RavelbookFrm* window = RavelbookFrm()) {
        window->CatIDs.append(Items.value(0).trimmed());
        window->CatNames.append(Items.value(1));
    }
}

// The name is kept in three places, and each is updated independently of the others: the tab's
// row, the window's list and the category cells of the Ravelbooks in RVIDs. A category that one of
// them does not hold is skipped there.
void TSVMDTRavelbooks::CategoryModified(const QStringList& Items, const QStringList& RVIDs)
{
    const QString id = Items.value(0).trimmed();
    if (const QModelIndex row = CatFTV->grid()->find(id.toLongLong()); row.isValid())
        CatFTV->grid()->setCell(row, kCatName, Items.value(1));
    if (TSVMDT_RavelbookFrm* window = RavelbookFrm()) {
        if (const qsizetype at = window->CatIDs.indexOf(id); at >= 0)
            window->CatNames[at] = Items.value(1);
    }
    SetCategoryOf(RVIDs, Items.value(1));
}

void TSVMDTRavelbooks::CategoriesDeleted(const QStringList& Items, const QStringList& RVIDs)
{
    if (TSVMDT_RavelbookFrm* window = RavelbookFrm()) {
        for (const QString& item : Items) {
            // Searches again for each ID, because every removal moves the later entries up by one.
            // Removing at the same position from both lists keeps the pairs intact.
            if (const qsizetype at = window->CatIDs.indexOf(item.trimmed()); at >= 0) {
                window->CatIDs.removeAt(at);
                window->CatNames.removeAt(at);
            }
        }
    }
    RemoveRowsByTag(CatFTV, Items);
    // The Ravelbooks themselves remain; the ones named by the server just lose the text in their
    // category column.
    SetCategoryOf(RVIDs, QString());
}

// Writes one category text into the rows of the given Ravelbooks: the new name after a rename, an
// empty text after a deletion. IDs without a row in the list are passed over.
void TSVMDTRavelbooks::SetCategoryOf(const QStringList& RVIDs, const QString& Category)
{
    TreeGridModel* grid = RavelbookFTV->grid();
    grid->beginBatch();
    for (const QString& id : RVIDs) {
        if (const QModelIndex row = grid->find(id.trimmed().toLongLong()); row.isValid())
            grid->setCell(row, kCategory, Category);
    }
    grid->endBatch();
}

// Ravelbooks ---------------------------------------------------------------------------------------

void TSVMDTRavelbooks::PrepareRavelbookPUM()
{
    PUMModifyRavelbook->setText(QStringLiteral("&Modify Ravelbook ") + SingleQuoted(FocusedCell(RavelbookFTV, kName)));
    PUMModifyRavelbook->setVisible(HasFocusedRow(RavelbookFTV));
    SetRemoveCaption(PUMDeleteRavelbook, RavelbookFTV, kName,
                     {QStringLiteral("&Delete "), QStringLiteral(" Selected Ravelbook"), QStringLiteral("s"), {},
                      QStringLiteral("&Delete Ravelbook")});
}

// Runs the window for one Ravelbook, with "0" as the ID of a new one, and reports whether it was
// saved. The callers read the window's Result fields right after a true result.
bool TSVMDTRavelbooks::EditRavelbook(const QString& ID, const QString& Caption)
{
    TSVMDT_RavelbookFrm& window = EnsureRavelbookFrm(Editor());
    // The window is reused, so the last result has to be cleared first. Otherwise closing it
    // without saving would look like a save of the previous Ravelbook.
    window.ResultID = QStringLiteral("0");
    window.ResultName.clear();
    // A missing function and an empty answer both end up as "0", so the window gets a number in
    // either case.
    const QString statusField = statusFieldID_ ? statusFieldID_().trimmed() : QString();
    window.StatusFieldID = statusField.isEmpty() ? QStringLiteral("0") : statusField;
    window.setWindowTitle(Caption);
    window.EditedID = ID;
    // Returns only when the window has been closed, so the title, the ID and the status field must
    // all be set before this point.
    window.exec();
    return !window.ResultID.isEmpty() && window.ResultID != u"0";
}

void TSVMDTRavelbooks::CreateRavelbookClick()
{
    if (!EditRavelbook(QStringLiteral("0"), QStringLiteral("Ravelbook - ")))
        return;
    // The same window EditRavelbook has just run, still holding the saved values. The new row is
    // built from them, with no reply to wait for.
    const TSVMDT_RavelbookFrm& window = *RavelbookFrm();
    RavelbookFTV->grid()->beginBatch();
    RavelbookFTV->grid()->addRow({}, window.ResultID.toLongLong(),
                                 {QStringLiteral("0"), window.ResultName, window.ResultDescription, window.ResultCategory});
    RavelbookFTV->grid()->endBatch();
}

void TSVMDTRavelbooks::ModifyRavelbookClick()
{
    if (!HasFocusedRow(RavelbookFTV))
        return;
    const QString id = QString::number(FocusedTag(RavelbookFTV));
    if (!EditRavelbook(id, QStringLiteral("Ravelbook - ") + FocusedCell(RavelbookFTV, kName)))
        return;
    const TSVMDT_RavelbookFrm& window = *RavelbookFrm();
    TreeGridModel* grid = RavelbookFTV->grid();
    // Finds the row by the ID the window returned, not by the focus, which may have moved while
    // the window was open. If the row is gone, the list is left unchanged.
    const QModelIndex row = grid->find(window.ResultID.toLongLong());
    if (!row.isValid())
        return;
    grid->setCell(row, kName, window.ResultName);
    grid->setCell(row, kDescription, window.ResultDescription);
    grid->setCell(row, kCategory, window.ResultCategory);
}

void TSVMDTRavelbooks::DeleteRavelbookClick()
{
    const QList<qint64> ids = TargetTags(RavelbookFTV, Walk::LastToFirst);
    if (ids.isEmpty())
        return;
    // With rows checked, the question and the status text give their number; with none, they name
    // the focused Ravelbook. The rows disappear only when Reply receives the deleted IDs.
    const int checked = CheckedCount(RavelbookFTV);
    const QString name = SingleQuoted(FocusedCell(RavelbookFTV, kName));
    const QString plural = PluralSuffix(checked);
    if (!Ask(checked > 0 ? QStringLiteral("Delete ") + QString::number(checked) + QStringLiteral(" Selected Ravelbook") +
                               plural + QStringLiteral("?")
                         : QStringLiteral("Delete Ravelbook ") + name + QStringLiteral("?")))
        return;
    Send(TKWMethod::MethodDeleteRavelbook, QStringLiteral("Delete Ravelbook"), IDTexts(ids), {},
         checked > 0 ? QStringLiteral("Deleting ") + QString::number(checked) + QStringLiteral(" Ravelbook") + plural +
                           QStringLiteral(" - Waiting On Reply...")
                     : QStringLiteral("Deleting Ravelbook ") + name + QStringLiteral(" - Waiting On Reply..."));
}
