/*
 * Builds the results popup and the drop menu from two tables and decides, before a menu opens or a
 * command runs, which items are on offer. Preparing a menu collects facts about the rows, session,
 * clipboard and search, hands them to a gating function and applies its answer to the actions. The
 * popup state kept with the command routes joins these steps: it has to be filled before the facts
 * are read, and it keeps the row and file for the command. Arriving document type icons are also
 * passed on from here to the views that show them.
 */
#include "ResultsPopup.h"

#include "CommandRoutes.h"
#include "MainContext.h"
#include "MainSearch.h"
#include "PreferencesFrm.h"
#include "ResultsTypeIcons.h"
#include "SearchOptions.h"

#include "SVEntryForm.h"
#include "TreeGridView.h"

#include <QAbstractItemView>
#include <QAction>
#include <QClipboard>
#include <QCoreApplication>
#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <QUrl>

// Item and Style entries become clickable actions, and Style ones can also be checked. A Submenu
// entry becomes a menu that later entries name as their parent. A Separator needs no more than its
// parent and kind.
enum class TMenuEntryKind { Item, Submenu, Separator, Style };

// One line of a menu's design, top to bottom. Captions the preparation replaces are the ones
// shown before the first preparation; the key names are shown beside the items whose keys the
// tree carries out.
struct TMenuEntry {
    // Otherwise the name of a submenu entry that stands earlier, because BuildMenu looks the
    // parent up while it walks the table.
    const char* Parent;  // nullptr: the menu itself
    TMenuEntryKind Kind;
    // Serves as the action's object name, its key in the lookup maps and the command name given to
    // Invoke, so it has to be unique across both tables.
    const char* Name = nullptr;
    const char* Caption = nullptr;
    const char* Keys = nullptr;
    // BuildMenu stores it for Style entries only; for the other kinds the value is not read.
    int Tag = 0;
};

namespace {

// Short names that keep a table entry on one line.
constexpr TMenuEntryKind I = TMenuEntryKind::Item;
constexpr TMenuEntryKind M = TMenuEntryKind::Submenu;
constexpr TMenuEntryKind Sep = TMenuEntryKind::Separator;

// The order here is the order on screen, and a submenu has to come before its own entries. Some
// submenus, such as PUMCheckOut, have no entries here and leave BuildMenu empty. Key hints written
// inside a caption, such as "(Ctrl+A)", are plain text and set no shortcut.
const TMenuEntry kPUM[] = {
    {nullptr, I, "PUMCreateDocument", "Insert Doc&ument"},
    {nullptr, I, "PUMCreateDocumentAsStatusMatch", "Insert Docu&ment as Status Match"},
    {nullptr, M, "PUMModifyDocument", "Insert Document..."},
    {"PUMModifyDocument", I, "PUMModifyDocumentAsStatusMatch", "...as Status Match"},
    {"PUMModifyDocument", Sep},
    {"PUMModifyDocument", I, "PUMModifyDocumentAsNew", "...as New"},
    {"PUMModifyDocument", I, "PUMModifyDocumentAsRevision", "...as Revision"},
    {"PUMModifyDocument", I, "PUMModifyDocumentAsDescendant", "...as Descendant"},
    {"PUMModifyDocument", I, "PUMModifyDocumentAsReplacement", "...as Replacement"},
    {nullptr, I, "PUMInsertFileFromCB", "Insert..."},
    {nullptr, M, "PUMRenameDocument", "Rename Document..."},
    {"PUMRenameDocument", I, "PUMRenameDocumentTo", "...to"},
    {"PUMRenameDocument", I, "PUMRenameDocumentToOriginalFilename", "...to Original Filename"},
    {nullptr, I, "PUMDeleteDocument", "Delete Documen&t"},
    {nullptr, Sep},
    {nullptr, I, "PUMPrintBarcodes", "Print Barcodes"},
    {nullptr, M, "PUMRevisions", "&Revisions of Document"},
    {"PUMRevisions", I, "PUMRevisionsAdd", "&Add"},
    {"PUMRevisions", I, "PUMRevisionsHistory", "&History"},
    {nullptr, M, "PUMDocumentContents", "Document Contents"},
    {"PUMDocumentContents", I, "PUMDocumentContentsModify", "&Modify"},
    {"PUMDocumentContents", I, "PUMDocumentContentsDelete", "&Delete"},
    {nullptr, Sep},
    {nullptr, I, "PUMViewDocument", "&View Document", "Ctrl+V"},
    {nullptr, M, "PUMCheckOut", "Check-Out Document..."},
    {nullptr, M, "PUMPDFTrays", "Send Document to PDF Tray..."},
    {nullptr, M, "PUMRavelbook", "Merge to Ravelbook..."},
    {"PUMRavelbook", I, "PUMRavelbookCat", "Categories"},
    {"PUMRavelbook", Sep},
    {nullptr, M, "PUMRavelbook_CopyJob", "Copy Job..."},
    {"PUMRavelbook_CopyJob", I, "PUMRavelbookCat_CopyJob", "Categories"},
    {"PUMRavelbook_CopyJob", Sep},
    {nullptr, Sep},
    {nullptr, M, "PUMCommentSheets", "Comment Sheets"},
    {"PUMCommentSheets", I, "PUMCommentSheetsAddTo", "Add to..."},
    {"PUMCommentSheets", I, "PUMCommentSheetsRemoveFrom", "Remove from..."},
    {"PUMCommentSheets", I, "PUMCommentSheetsGoTo", "Go to..."},
    {"PUMCommentSheets", Sep},
    {"PUMCommentSheets", I, "PUMCommentSheetsCreatefromRecord", "Create from Record"},
    {nullptr, Sep},
    {nullptr, I, "PUMFilterResults", "Source Documents"},
    {nullptr, I, "PUMDynaSubfolders", "View by Document Type"},
    {nullptr, M, "PUMDynaSubfoldersHistory", "View History"},
    {nullptr, M, "PUMDynaSubfoldersBy", "View by..."},
    {nullptr, Sep},
    {nullptr, I, "PUMSelectAll", "&Select All (Ctrl+A)"},
    {nullptr, I, "PUMDeselectAll", "D&eselect All (Ctrl+E)"},
    {nullptr, I, "PUMInvertSelection", "&Invert Selection (Ctrl+I)"},
    {nullptr, Sep},
    {nullptr, I, "PUMCreateRecord", "&Create Record", "Ctrl+N"},
    {nullptr, M, "PUMInsert", "Insert..."},
    {"PUMInsert", I, "PUMInsertFromFile", "...from &File"},
    {"PUMInsert", I, "PUMInsertfromFileInheritMetadataofRecord", "...from F&ile (Inherit Metadata of Record)"},
    {"PUMInsert", I, "PUMInsertFromDirectory", "...from &Directory"},
    {nullptr, I, "PUMModifyRecord", "&Modify Record (Enter)", "Ctrl+M"},
    {nullptr, I, "PUMDeleteRecord", "&Delete Record (Del)"},
    {nullptr, I, "PUMModifyDT", "Change Document Type", "Ctrl+S"},
    {nullptr, I, "PUMModifyMDT", "Change MDT"},
    {nullptr, I, "PUMModifyUDF", "Change UDF"},
    {nullptr, M, "PUMModifySF", "Change Security Flag..."},
    {"PUMModifySF", I, "PUMModifySFApply", "...Apply"},
    {"PUMModifySF", I, "PUMModifySFRemove", "...Remove"},
    {nullptr, Sep},
    {nullptr, I, "PUMCreateContainer", "Create C&ontainer"},
    {nullptr, I, "PUMModifyContainer", "M&odify Container"},
    {nullptr, I, "PUMDeleteContainer", "D&elete Container"},
    {nullptr, Sep},
    {nullptr, I, "PUMModifyPhysicalLocation", "Modify &Physical Location"},
    {nullptr, M, "PUMRecordHolds", "Record Holds"},
    {"PUMRecordHolds", I, "PUMRecordHoldsAddToHold", "&Add to Hold"},
    {"PUMRecordHolds", I, "PUMRecordHoldsRemovefromHold", "&Remove from Hold"},
    {nullptr, M, "PUMApplyRetention", "Apply Retention..."},
    {"PUMApplyRetention", I, "PUMApplyRetentionUsingDocumentTypesDefault", "...using Document Type's Default"},
    {"PUMApplyRetention", I, "PUMApplyRetentionUsingSelectedSchedule", "...using Selected Schedule"},
    {nullptr, I, "PUMValidateDestruction", "Validate Destruction"},
    {nullptr, I, "PUMHistory", "&History", "Ctrl+H"},
    {nullptr, Sep},
    {nullptr, I, "PUMP2P", "Publish Document to Portal"},
    {nullptr, I, "PUMRemoveFromPortal", "Remove Document from Portal"},
    {nullptr, I, "PUMTransferToDMS", "Transfer Document to DMS"},
    {nullptr, I, "PUMSyncDocument", "Sync Documen&t"},
    {nullptr, I, "PUMT2FTP", "Transfer Document"},
    {nullptr, Sep},
    {nullptr, M, "PUMExport", "Export..."},
    {"PUMExport", I, "PUMExportDocuments", "...Documents"},
    {"PUMExport", I, "PUMExportMetadatatoCSV", "...&Metadata to CSV"},
    {"PUMExport", I, "PUMExportAllData", "...&All Data"},
    {"PUMExport", I, "PUMExportDynafolderNames", "...Dynafolder Names"},
    {"PUMExport", Sep},
    {"PUMExport", I, "PUMExport2Archive", "...Documents by MDT (Archive)"},
    {"PUMExport", I, "PUMExport2Tree", "...Documents by Tree (Archive)"},
    {"PUMExport", Sep},
    {"PUMExport", I, "PUMExportDocumentsbyMDT", "...Documents by MDT (Server-Side)"},
    {"PUMExport", Sep},
    {"PUMExport", M, "PUMExportEventChain", "...Event Chain..."},
    {"PUMExportEventChain", I, "PUMExportEventChainMerged", "...Merged"},
    {"PUMExportEventChain", I, "PUMExportEventChainByMDT", "...by MDT"},
    {nullptr, I, "PUMEmailReport", "E-mail Report"},
    {nullptr, M, "PUMEmail", "&E-Mail Document..."},
    {"PUMEmail", I, "PUMEmailUsingDMSFilenames", "...using DMS Filename"},
    {"PUMEmail", I, "PUMEmailUsingUserDefinedFilenames", "...using User-defined Filename"},
    {nullptr, I, "PUMP2Postrel", "Publish Document to Postrel"},
    {nullptr, I, "PUMPrintRecord", "Print Record"},
    {nullptr, Sep},
    {nullptr, M, "PUMCustomizeFont", "Customize Font"},
    {"PUMCustomizeFont", TMenuEntryKind::Style, "PUMCustomizeFontBold", "Bold", nullptr, 1},
    {"PUMCustomizeFont", TMenuEntryKind::Style, "PUMCustomizeFontItalics", "Italics", nullptr, 2},
    {"PUMCustomizeFont", TMenuEntryKind::Style, "PUMCustomizeFontUnderline", "Underline", nullptr, 3},
    {"PUMCustomizeFont", TMenuEntryKind::Style, "PUMCustomizeFontStrikethrough", "Strikethrough", nullptr, 4},
    {nullptr, I, "PUMCustomizeColumns", "C&ustomize Columns"},
    {nullptr, I, "PUMClearResults", "C&lear Results"},
};

// The names here all start with DragDropPUM. IsDropMenuItem relies on that prefix, so an entry
// without it would be prepared as part of the main popup.
const TMenuEntry kDragDropPUM[] = {
    {nullptr, I, "DragDropPUMCreateDocument", "Insert Doc&ument"},
    {nullptr, I, "DragDropPUMModifyDocument", "Replace Docume&nt"},
    {nullptr, I, "DragDropPUMAddRevision", "&Add Revision"},
    {nullptr, Sep},
    {nullptr, M, "DragDropPUMCreateDescendantRecord", "Create Descendant Record"},
    {"DragDropPUMCreateDescendantRecord", I, "DragDropPUMCreateDescendantRecordUsingEntryForm", "...using Entry Form"},
    {"DragDropPUMCreateDescendantRecord", I, "DragDropPUMCreateDescendantRecordWithoutEntryForm", "...without Entry Form"},
    {nullptr, I, "DragDropPUMCreateDescendantRecord2", "Create Descendant &Record Using Entry Form"},
    {nullptr, Sep},
    {nullptr, I, "DragDropPUMModifyDocumentContents", "&Modify Document Contents"},
};

// Tells the two menus apart by name alone: DragDropPUMAddRevision belongs to the drop menu,
// PUMRevisionsAdd to the main one. The prefix has to match in case too.
bool IsDropMenuItem(const QString& Name)
{
    return Name.startsWith(QLatin1String("DragDropPUM"));
}

// Copies the cells the gating needs, so it works on plain values and not on the grid.
TPopupRow RowOf(const TreeGridModel& Grid, const QModelIndex& Index, bool Grouped)
{
    TPopupRow row;
    // No row and a placeholder row give the same default result, which Facts then tests with
    // Exists().
    if (!Index.isValid() || Grid.isPlaceholder(Index))
        return row;
    const TreeGridRow& cells = Grid.row(Index);
    row.Tag = cells.tag;
    row.TypeCell = cells.cell(ResultsColumn::DocumentType);
    row.ID = cells.cell(ResultsColumn::ID);
    row.Title = cells.cell(ResultsColumn::Title);
    row.FileName = cells.cell(ResultsColumn::Filename);
    row.Kind = PopupRowKind(true, row.TypeCell, Grouped);
    return row;
}

}  // namespace

// Looks beside the program first, then in the installed folder. With the display name "App" it
// searches for "App_Viewer". When neither file is there, the path beside the program is returned
// all the same, so a result does not prove that the viewer exists.
QString ViewerProgramIn(const QString& ProgramFolder)
{
    const QString name = QGuiApplication::applicationDisplayName() + QStringLiteral("_Viewer");
    const QDir folder(ProgramFolder);
    const QString beside = folder.filePath(name);
    if (QFileInfo(beside).isFile())
        return beside;
    const QString installed = QDir::cleanPath(folder.filePath(QStringLiteral(STAVLIN_VIEWER_FOLDER "/") + name));
    return QFileInfo(installed).isFile() ? installed : beside;
}

QString ViewerProgram()
{
    return ViewerProgramIn(QCoreApplication::applicationDirPath());
}

// Gives the path of the first file on the clipboard, or an empty string. Further files are
// ignored. No data, an address that is not local, a folder and a file that no longer exists all
// give the empty string.
QString ClipboardFileOf(const QMimeData* Data)
{
    if (!Data)
        return {};
    QList<QUrl> urls = Data->urls();
    // GNOME's file manager puts "copy" or "cut" first, then one address a line.
    static const QString kGnomeFiles = QStringLiteral("x-special/gnome-copied-files");
    // Read only when the standard list of addresses is empty, so the same file is not added twice.
    if (urls.isEmpty() && Data->hasFormat(kGnomeFiles)) {
        const QStringList lines = QString::fromUtf8(Data->data(kGnomeFiles)).split(u'\n', Qt::SkipEmptyParts);
        for (qsizetype line = 1; line < lines.size(); ++line)
            urls.append(QUrl(lines.at(line).trimmed()));
    }
    if (urls.isEmpty() || !urls.first().isLocalFile())
        return {};
    const QFileInfo file(urls.first().toLocalFile());
    return file.isFile() ? file.absoluteFilePath() : QString();
}

// Clears the checks of the direct children of the collapsed row. Placeholder children are skipped.
// The checked rows are gathered first and cleared in one call, so no check changes while the
// children are being walked.
void FTVCollapsing(TreeGridModel& Grid, const QModelIndex& Row)
{
    QModelIndexList checked;
    for (int child = 0; child < Grid.rowCount(Row); ++child) {
        const QModelIndex index = Grid.index(child, 0, Row);
        if (!Grid.isPlaceholder(index) && Grid.isChecked(index))
            checked.append(index);
    }
    if (!checked.isEmpty())
        Grid.setChecked(checked, false);
}

TResultsPopup::TResultsPopup(TMainContext& Context, TMainSearch& Search)
    : Context(Context)
    , Search(Search)
{
    TreeGridView& view = Context.ResultsTree();
    // The menus come first because the connections below use PUM as their context object, which
    // has to exist by then.
    PUM = BuildMenu(QStringLiteral("PUM"), kPUM);
    DragDropPUM = BuildMenu(QStringLiteral("DragDropPUM"), kDragDropPUM);
    TCommandRoutes& commands = Context.Commands();
    // Answers whether a named command may run now. It prepares the menu the item belongs to, just
    // as opening it would, and then looks at the resulting state of the item. The main popup is
    // prepared without a mouse point, so the current row counts; the drop menu works from the
    // popup state as it stands.
    commands.PrepareFor = [this](const QString& Name) {
        if (IsDropMenuItem(Name))
            DragDropPUMPopup();
        else
            PUMPopup();
        return IsOffered(Name);
    };
    // The popup opens only over the active window: a right-click on a window behind another one
    // brings it forward and no more.
    QObject::connect(&view, &TreeGridView::popupRequested, PUM, [this](const QPoint& At) {
        if (this->Context.Owner()->isActiveWindow())
            ShowPUM(At);
    });
    // Collapsing never loses a check the counters still count.
    QObject::connect(&view, &QTreeView::collapsed, PUM,
                     [&view](const QModelIndex& Row) { FTVCollapsing(*view.grid(), Row.siblingAtColumn(0)); });
    // The hook hands over a record and a file but no position, so the menu opens at the cursor.
    Search.Behaviour.DropOnRecord = [this](const QModelIndex& Record, const QString& File) {
        ShowDropMenu(Record, File, QCursor::pos());
    };
    // The results tree has no refresh function of its own; a repaint is enough for it.
    TypeIconViews.append(TTypeIconView{&view, {}});
    Search.Behaviour.TypeIcons->IconsArrived = [this] { DTIconsComplete(); };
}

TResultsPopup::~TResultsPopup()
{
    // These two hooks captured this object. Emptied, they can no longer call into it once it is
    // gone.
    Context.Commands().PrepareFor = {};
    Search.Behaviour.DropOnRecord = {};
    Search.Behaviour.TypeIcons->IconsArrived = [this] {
        Search.Behaviour.SyncImages();
        Context.ResultsTree().viewport()->update();
    };
}

// Builds a menu in one pass and records its entries by name for Item, Submenu and IsOffered. Both
// menus share these maps. PUMExportEventChainMerged, for example, is placed in
// PUMExportEventChain, which was itself placed in PUMExport a few entries before. Separators get
// no name and cannot be looked up later.
QMenu* TResultsPopup::BuildMenu(const QString& Name, std::span<const TMenuEntry> Entries)
{
    // The tree is the parent, so Qt deletes the menu together with it.
    auto* root = new QMenu(&Context.ResultsTree());
    root->setObjectName(Name);
    for (const TMenuEntry& entry : Entries) {
        QMenu* parent = entry.Parent ? Submenus.value(QString::fromLatin1(entry.Parent)) : root;
        if (entry.Kind == TMenuEntryKind::Separator) {
            parent->addSeparator();
            continue;
        }
        const QString name = QString::fromLatin1(entry.Name);
        QAction* action = nullptr;
        if (entry.Kind == TMenuEntryKind::Submenu) {
            QMenu* menu = parent->addMenu(QString::fromLatin1(entry.Caption));
            menu->setObjectName(name);
            Submenus.insert(name, menu);
            // Recording the submenu's own action under its name lets the gating hide or rename a
            // submenu just like an item.
            action = menu->menuAction();
        } else {
            // The lambda below keeps its own copy of the name, since it runs long after this loop
            // has ended. Submenu actions get no such connection: they open a menu and run no
            // command.
            action = parent->addAction(QString::fromLatin1(entry.Caption));
            // Only a click on the shown menu lands here: it was prepared as shown.
            QObject::connect(action, &QAction::triggered, root, [this, name] { Context.Commands().Invoke(name); });
        }
        action->setObjectName(name);
        if (entry.Keys) {
            // The tree carries the keys out; the menu only names them.
            action->setShortcut(QKeySequence(QString::fromLatin1(entry.Keys)));
            // Qt's default context would claim the key for the whole window and compete with the
            // tree's own handling of it.
            action->setShortcutContext(Qt::WidgetShortcut);
        }
        if (entry.Kind == TMenuEntryKind::Style) {
            action->setCheckable(true);
            // Apply writes a gate's tag into this same data slot, so a tag in the gating replaces
            // the one from the table.
            action->setData(entry.Tag);
        }
        Items.insert(name, action);
        ParentOf.insert(name, parent);
    }
    return root;
}

// Gives null for an unknown name, which IsOffered and Apply check before using the action.
QAction* TResultsPopup::Item(const QString& Name) const
{
    return Items.value(Name);
}

QMenu* TResultsPopup::Submenu(const QString& Name) const
{
    return Submenus.value(Name);
}

// An item is on offer when it is visible and enabled and none of the submenus around it is hidden.
// The submenus need their own test, because hiding a submenu does not change the visible flag of
// the actions inside it.
bool TResultsPopup::IsOffered(const QString& Name) const
{
    const QAction* action = Item(Name);
    if (!action || !action->isVisible() || !action->isEnabled())
        return false;
    // Climbs from the item to the root. For PUMRecordHoldsAddToHold it tests the submenu
    // PUMRecordHolds, then reaches PUM and stops. The roots are not tested, as they are no entry
    // in another menu.
    for (QMenu* menu = ParentOf.value(Name); menu && menu != PUM && menu != DragDropPUM;
         menu = ParentOf.value(menu->objectName())) {
        if (!menu->menuAction()->isVisible())
            return false;
    }
    return true;
}

// Row is the row the popup was opened on and Selected the current row; they differ when the popup
// opens over empty space. The clipboard and dropped files come from the popup state, so the caller
// has to set them before calling this.
TPopupFacts TResultsPopup::Facts(const QModelIndex& PopupRow) const
{
    TreeGridView& view = Context.ResultsTree();
    const TreeGridModel& grid = *view.grid();
    TPopupFacts facts;
    facts.Grouped = !Search.Query.State.DynaFolderGrouping.isEmpty();
    facts.Row = RowOf(grid, PopupRow, facts.Grouped);
    // The current index may lie in any column, and its sibling in column 0 stands for the row as a
    // whole.
    const QModelIndex selected = view.currentIndex().siblingAtColumn(0);
    facts.Selected = RowOf(grid, selected, facts.Grouped);
    facts.HasCurrentRow = facts.Selected.Exists();
    facts.DynaFolderMode = Context.SearchOptions().Mode == TKWSearchMode::Dynafolder;
    facts.Checked = grid.checkCounts();
    facts.Session = CurrentProfile;
    facts.PortalSession = PortalProfile.PortalSession;
    facts.Title = QGuiApplication::applicationDisplayName();
    facts.HideCDRWEF = Context.Preferences().HideCDRWEF;
    facts.ClipboardFile = Context.Commands().Popup.ClipboardFile;
    facts.TreeHasRows = grid.rowTotal() > 0;
    // ViewerProgram returns a path even when no viewer was found, so the file is checked here.
    facts.ViewerBeside = QFileInfo(ViewerProgram()).isFile();
    // The callback may be unset, which counts as having no history.
    facts.DynaSubfolderHistory = HasDynaSubfolderHistory && HasDynaSubfolderHistory();
    const int column = Search.Behaviour.ClickedColumn;
    facts.ClickedColumn = column;
    // Columns from FirstUDF on are named by the UDF list: column FirstUDF + 2 takes the name at
    // index 2. A column beyond the end of the list gives an empty name.
    if (column >= ResultsColumn::FirstUDF)
        facts.ClickedColumnName = Context.Columns().UDFNames.value(column - ResultsColumn::FirstUDF);
    if (facts.Selected.Exists())
        facts.ClickedCell = grid.cell(selected, column);
    facts.DroppedFile = Context.Commands().Popup.DroppedFile;
    return facts;
}

// Brings the popup state and the main menu up to date without showing it. With a mouse point, the
// row under the mouse becomes the current one; without it, the current row is used. The state is
// filled before Facts reads it, and the target node is set last because it depends on the gating.
void TResultsPopup::PUMPopup(std::optional<QPoint> MouseAt)
{
    TreeGridView& view = Context.ResultsTree();
    const TreeGridModel& grid = *view.grid();
    QModelIndex row = view.currentIndex().siblingAtColumn(0);
    if (MouseAt) {
        // indexAt expects viewport coordinates, while the point arrives in screen coordinates.
        row = view.indexAt(view.viewport()->mapFromGlobal(*MouseAt)).siblingAtColumn(0);
        // The right-click moves the current index to another row but keeps its column. Over empty
        // space or a placeholder the current row stays as it was and the popup row is left empty.
        if (row.isValid() && !grid.isPlaceholder(row))
            view.setCurrentIndex(view.currentIndex().isValid() ? row.siblingAtColumn(view.currentIndex().column()) : row);
        else
            row = {};
    }
    // Needed for the call without a mouse point, where the current row itself may be a
    // placeholder.
    if (row.isValid() && grid.isPlaceholder(row))
        row = {};
    TPopupState& state = Context.Commands().Popup;
    // Read again here, because setCurrentIndex above may have moved the current row.
    const QModelIndex selected = view.currentIndex().siblingAtColumn(0);
    // A persistent index follows its row when others are inserted or removed while the menu is
    // open, and turns invalid when the row itself goes.
    state.CommandNode = selected.isValid() && !grid.isPlaceholder(selected) ? QPersistentModelIndex(selected) : QPersistentModelIndex();
    // Drops the file of an earlier drag, which Facts would otherwise report for this popup.
    state.DroppedFile.clear();
    state.PopupNode = row;
    state.PopupPoint = MouseAt.value_or(QCursor::pos());
    state.ClipboardFile = ClipboardFileOf(QGuiApplication::clipboard()->mimeData());
    const TPopupGating gating = GatePopup(Facts(row));
    // The gating decides whether the commands act on the popup row; if not, the target is cleared
    // so that none is left from an earlier popup.
    state.TargetNode = gating.TargetIsPopupRow ? QPersistentModelIndex(row) : QPersistentModelIndex();
    Apply(gating);
}

// Takes its row from CommandNode, the record the file was dropped on, and not from the current
// row.
void TResultsPopup::DragDropPUMPopup()
{
    Apply(GateDropMenu(Facts(Context.Commands().Popup.CommandNode)));
}

// The menu is prepared first, so it opens with its final captions and items.
void TResultsPopup::ShowPUM(const QPoint& At)
{
    PUMPopup(At);
    PUM->popup(At);
}

void TResultsPopup::ShowDropMenu(const QModelIndex& Record, const QString& File, const QPoint& At)
{
    // The record and file have to be stored before the preparation, which reads both. The target
    // node is cleared because a drop has no popup row.
    TPopupState& state = Context.Commands().Popup;
    state.CommandNode = Record;
    state.TargetNode = QPersistentModelIndex();
    state.DroppedFile = File;
    DragDropPUMPopup();
    DragDropPUM->popup(At);
}

// A field the gating leaves unset keeps its present value, so what an earlier preparation changed
// stays until a later one sets it again. An unknown name is logged and skipped, and the remaining
// items are still applied.
void TResultsPopup::Apply(const TPopupGating& Gating)
{
    for (auto gate = Gating.Items.constBegin(); gate != Gating.Items.constEnd(); ++gate) {
        QAction* action = Item(gate.key());
        if (!action) {
            qCWarning(lcCommands) << "The popup has no item" << gate.key();
            continue;
        }
        // The test asks whether a value is given, not whether it is true: a Visible that holds
        // false hides the item, an unset one leaves it alone.
        if (gate->Visible)
            action->setVisible(*gate->Visible);
        if (gate->Caption)
            action->setText(*gate->Caption);
        if (gate->Tag)
            action->setData(*gate->Tag);
        if (gate->Enabled)
            action->setEnabled(*gate->Enabled);
    }
}

// SyncImages runs first, so the refresh functions and the repaints that follow work with the
// updated images. A view's refresh runs even while the view is hidden; the repaint is left out
// then.
void TResultsPopup::DTIconsComplete()
{
    Search.Behaviour.SyncImages();
    for (const TTypeIconView& entry : TypeIconViews) {
        if (!entry.View)
            continue;
        if (entry.Refresh)
            entry.Refresh();
        if (entry.View->isVisible())
            entry.View->viewport()->update();
    }
    // The results tree repaints even while another page hides it.
    Context.ResultsTree().viewport()->update();
}

// Adding a view a second time replaces its refresh function and makes no second entry, so the view
// is not refreshed twice when icons arrive. Refresh may be empty, in which case the view is just
// repainted.
void TResultsPopup::AddTypeIconView(QAbstractItemView* View, std::function<void()> Refresh)
{
    for (TTypeIconView& entry : TypeIconViews) {
        if (entry.View == View) {
            entry.Refresh = std::move(Refresh);
            return;
        }
    }
    TypeIconViews.append(TTypeIconView{View, std::move(Refresh)});
}
