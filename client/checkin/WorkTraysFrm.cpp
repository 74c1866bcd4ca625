/*
 * Lists the checked-out documents of the drawer whose tab is active and checks them in as a
 * replacement, as a revision or by discarding the changes. The drawers live in CheckOutTrays; tab
 * data and row tags hold 1-based drawer and document indexes, which stay valid because deleted
 * entries are flagged, not erased. A check-in is a chain: StartCheckIn queues documents, Send
 * requests one, and TPComplete drops it from its drawer and sends the next. Changes to the drawers
 * stay in memory until a batch ends or the window closes, except that a rename also renames the
 * drawer's file at once.
 */
#include "WorkTraysFrm.h"

#include "CommaText.h"
#include "DirFrm.h"
#include "Dialogs.h"
#include "KWTrays.h"
#include "MainContext.h"
#include "PreferencesFrm.h"
#include "PortalPublishing.h"
#include "ResultsTypeIcons.h"
#include "RevEFFrm.h"
#include "SVCC.h"
#include "SVStatusPanel.h"
#include "SVTKWFiles.h"
#include "SVTKWPlacement.h"
#include "SVTKWProfiles.h"
#include "SVTKWShellIcons.h"
#include "SVTKWShellOpen.h"
#include "SVTP.h"
#include "TreeGridView.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLoggingCategory>
#include <QMenu>
#include <QProgressBar>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QTabBar>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcWorkTrays, "stavlin.client.worktrays")

QPointer<TWorkTraysFrm> WorkTraysFrm;

namespace {

constexpr QSize kDefaultFrameSize(700, 450);
const QString kInvalidCharacters = QStringLiteral("\\/:*?\"<>");

QString AppTitle()
{
    return QGuiApplication::applicationDisplayName();
}

// TitleSuffix is joined straight to the application name, so callers start it with " - ".
void Tell(platform::DialogIcon Icon, const QString& TitleSuffix, const QString& Text, QWidget* Parent)
{
    platform::MessageBoxRequest box;
    box.title = AppTitle() + TitleSuffix;
    box.text = Text;
    box.icon = Icon;
    box.topMost = true;
    box.parent = Parent;
    platform::Dialogs::messageBox(box);
}


bool HasInvalidCharacter(const QString& Name)
{
    for (const QChar character : kInvalidCharacters) {
        if (Name.contains(character))
            return true;
    }
    return false;
}

QString InvalidNameText(const QString& Name)
{
    // Each character is put in quotes and followed by a space; trimming drops the last space so
    // that the full stop comes right after the last quote.
    QString characters;
    for (const QChar character : kInvalidCharacters)
        characters += u'\'' + QString(character) + QStringLiteral("' ");
    return QStringLiteral("The Check-Out Drawer name '") + Name
           + QStringLiteral("' contains one or more of the following invalid characters: ") + characters.trimmed()
           + u'.';
}

// A chosen folder as a drawer keeps it: with one trailing separator.
QString DrawerDir(const QString& Chosen)
{
    // D:/Work and D:/Work/ both become D:/Work/. Other methods build a path as Dir plus file name
    // with nothing between, so the separator must be part of the value.
    QString dir = Chosen + u'/';
    while (dir.contains(QStringLiteral("//")))
        dir.replace(QStringLiteral("//"), QStringLiteral("/"));
    return dir;
}

// Drawer names are file names, which may differ in case only on some file systems.
bool NamesAnotherDrawer(const QString& Name, const QString& Own)
{
    // A rename may keep the drawer's own name or change only its case, as from Invoices to
    // invoices. For a new drawer Own is empty and exempts nothing, because AskDrawerName has
    // already turned away empty names.
    if (Name.compare(Own, Qt::CaseInsensitive) == 0)
        return false;
    for (const TKWTray& drawer : CheckOutTrays.Items) {
        // The name of a deleted drawer is free to be used again.
        if (!drawer.Deleted && drawer.Name.compare(Name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// A checked-out file carries its record ID as an inner extension; the server files it without:
// Report.1234.docx goes up as Report.docx.
QString UploadName(const QString& Path)
{
    const QFileInfo file(Path);
    const QString name = file.fileName();
    const qsizetype lastDot = name.lastIndexOf(u'.');
    // With no dot, or only a leading one, there is no extension to keep and the path goes back
    // unchanged.
    if (lastDot <= 0)
        return Path;
    // For Report.1234.docx the last dot is at 11 and the inner one at 6, so left(6) gives Report
    // and mid(11) gives .docx. Report.docx has no inner dot and keeps its name.
    const qsizetype innerDot = name.lastIndexOf(u'.', lastDot - 1);
    if (innerDot <= 0)
        return Path;
    return file.path() + u'/' + name.left(innerDot) + name.mid(lastDot);
}

// Send uses this to choose where progress is shown: an upload uses the request component's own
// display, a discard the window's status panel.
bool SendsFile(TKWMethod Method)
{
    return Method != TKWMethod::MethodCheckInDiscard;
}

}  // namespace

TWorkTraysFrm::TWorkTraysFrm(QWidget* Owner)
    : QWidget(Owner, Qt::Window)
{
    setObjectName(QStringLiteral("WorkTraysFrm"));
    setWindowTitle(QStringLiteral("Check-Out Drawers"));
    // The window closes itself at the end of a batch that empties the drawer; that must not count
    // as closing the application's last window.
    setAttribute(Qt::WA_QuitOnClose, false);
    resize(kDefaultFrameSize);

    PC = new QTabBar(this);
    PC->setObjectName(QStringLiteral("PC"));
    PC->setContextMenuPolicy(Qt::CustomContextMenu);
    CreateList();
    const TSVStatusPanel status = MakeStatusPanel(this);
    StatusLbl = status.Label;
    StatusPB = status.PB;

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PC);
    layout->addWidget(FTV, 1);
    layout->addWidget(status.Panel);
    BuildMenus();

    // The window has its own request component, so a check-in does not overwrite the state of the
    // main session's; Send copies the connection into it before each request.
    TP = new TSVTP(this);
    TP->setObjectName(QStringLiteral("TP"));
    TP->OnComplete = [this](const QString& Text, const QStringList& Headers, int) { TPComplete(Text, Headers); };
    TP->OnFailure = [this](const QString& Text, int Code, int ID) { TPFailure(Text, Code, ID); };

    // Creating and deleting a drawer rely on this signal to refill the list when the current tab
    // changes; BuildDrawerTabs blocks it and refills by itself.
    connect(PC, &QTabBar::currentChanged, this, [this] { ShowDrawer(ActiveDrawer()); });
    connect(PC, &QTabBar::customContextMenuRequested, this, [this](const QPoint& At) {
        const int tab = PC->tabAt(At);
        // The menu's commands act on the active drawer, so the tab under the mouse has to become
        // current first. Beside the tabs tabAt gives -1 and the current drawer stays.
        if (tab >= 0)
            PC->setCurrentIndex(tab);
        PrepareWTPUM();
        WTPUM->popup(PC->mapToGlobal(At));
    });
    connect(FTV, &TreeGridView::popupRequested, this, [this](const QPoint& At) {
        PreparePUM();
        PUM->popup(At);
    });
    connect(FTV, &QAbstractItemView::doubleClicked, this, [this] { PUMOpenDocumentClick(); });
}

// Numbers sort as numbers, types by their names, the rest by their upper-cased texts; the first
// click on a column sorts it ascending.
void TWorkTraysFrm::CreateList()
{
    FTV = new TreeGridView(this);
    FTV->setObjectName(QStringLiteral("FTV"));
    FTV->addCheckColumn();
    TreeGridModel* grid = FTV->grid();
    // These follow the check column, in the order in which ShowDrawer passes its cells to addRow.
    // The last one has no caption until SetMDTColumnCaption supplies it.
    const std::pair<QString, int> columns[] = {{QStringLiteral("DT"), 140}, {QStringLiteral("ID"), 60},
                                               {QStringLiteral("Title"), 160}, {QStringLiteral("Filename"), 160},
                                               {QString(), 100}};
    for (const auto& [caption, width] : columns)
        FTV->setStoredColumnWidth(grid->addColumn(caption), width);
    // The key must be set before showEvent restores the columns and closeEvent saves them.
    FTV->setColumnStateKey(SettingsKey());
    FTV->setSortOrder([](int Column, int Direction) {
        // A direction of -1 means ascending; any other value sorts descending.
        const bool ascending = Direction == -1;
        if (Column == ColCheck || Column == ColID)
            return TreeGridNumberOrder(Column, ascending);
        if (Column == ColDT)
            return DocTypeNameOrder(Column, ascending);
        return TreeGridTextOrder(Column, ascending);
    });
    // The type's icon and the file's icon sit left of their texts.
    grid->setDisplayText(
        [](const TreeGridRow& Row, int Column) { return CheckedOutDocumentText(Row, Column, ColDT, ColFilename); });
    FTV->setCellImage([this](const TreeGridRow& Row, int Column) { return CellImage(Row, Column); });

    CC = new TSVCC(this);
    CC->setObjectName(QStringLiteral("CC"));
    CC->FTV = FTV;
    CC->UI.Settings.Persistent = true;
}

QString TWorkTraysFrm::SettingsKey() const
{
    return QStringLiteral("Software\\Tolvaine\\") + AppTitle() + QStringLiteral("\\WorkTraysFrm");
}

// All columns draw from one image list, so the result is a position in that list and -1 means no
// picture. A marked row gets image 0, a file name the shell icon index ShowDrawer stored as the
// row's state index, and a type its picture number moved up by typeIconsAt_: with an offset of 40,
// picture 3 becomes 43.
int TWorkTraysFrm::CellImage(const TreeGridRow& Row, int Column)
{
    if (Column == ColCheck)
        return Row.cell(ColCheck) == u"1" ? 0 : -1;
    if (Column == ColFilename)
        return Row.stateIndex;
    if (Column != ColDT || !TypeIcons)
        return -1;
    const TTypeIconsRequest request{Session(), StatusLbl, StatusPB, QStringLiteral("Idle..."), true};
    const int picture = TypeIcons->PictureOfType(DocTypeID(Row.cell(ColDT)), request);
    return picture < 0 ? -1 : typeIconsAt_ + picture;
}

void TWorkTraysFrm::SyncImages()
{
    // Without a Context the shell icon list is empty; ShowDrawer then sets no state index either.
    FTV->setImages(TypeColumnImages(Context ? Context->ShellIconList() : QList<QIcon>(), TypeIcons, typeIconsAt_));
}

void TWorkTraysFrm::BuildMenus()
{
    WTPUM = new QMenu(this);
    WTPUM->setObjectName(QStringLiteral("WTPUM"));
    WTPUM->addAction(QStringLiteral("&Create New Check-Out Drawer"), this, &TWorkTraysFrm::WTPUMCreateTrayClick)
        ->setObjectName(QStringLiteral("WTPUMCreateTray"));
    // The captions of this and the next two items name the drawer, so they stay empty until
    // PrepareWTPUM fills them in before the menu shows.
    renameItem_ = WTPUM->addAction(QString(), this, &TWorkTraysFrm::WTPUMRenameTrayClick);
    renameItem_->setObjectName(QStringLiteral("WTPUMRenameTray"));
    changeDirItem_ = WTPUM->addAction(QString(), this, &TWorkTraysFrm::WTPUMChangeDirectoryClick);
    changeDirItem_->setObjectName(QStringLiteral("WTPUMChangeDirectory"));
    deleteItem_ = WTPUM->addAction(QString(), this, &TWorkTraysFrm::WTPUMDeleteTrayClick);
    deleteItem_->setObjectName(QStringLiteral("WTPUMDeleteTray"));

    PUM = new QMenu(this);
    PUM->setObjectName(QStringLiteral("PUM"));
    openItem_ = PUM->addAction(QString(), this, &TWorkTraysFrm::PUMOpenDocumentClick);
    openItem_->setObjectName(QStringLiteral("PUMOpenDocument"));
    checkInMenu_ = PUM->addMenu(QString());
    checkInMenu_->setObjectName(QStringLiteral("PUMCheckIn"));
    revisionItem_ = checkInMenu_->addAction(QStringLiteral("...as &New Revision"), this,
                                            &TWorkTraysFrm::PUMCheckInAsNewRevisionClick);
    revisionItem_->setObjectName(QStringLiteral("PUMCheckInAsNewRevision"));
    replacementItem_ = checkInMenu_->addAction(QStringLiteral("...as &Replacement"), this,
                                               &TWorkTraysFrm::PUMCheckInAsReplacementClick);
    replacementItem_->setObjectName(QStringLiteral("PUMCheckInAsReplacement"));
    checkInMenu_->addAction(QStringLiteral("&Discard Changes"), this, &TWorkTraysFrm::PUMCheckInDiscardChangesClick)
        ->setObjectName(QStringLiteral("PUMCheckInDiscardChanges"));
    PUM->addSeparator();
    // Items added through this helper also go into rowItems_, the list PreparePUM hides while no
    // row is selected.
    const auto addRowItem = [this](const QString& Name, const QString& Caption, void (TWorkTraysFrm::*Slot)()) {
        QAction* item = PUM->addAction(Caption, this, Slot);
        item->setObjectName(Name);
        rowItems_.append(item);
    };
    addRowItem(QStringLiteral("PUMSelectAll"), QStringLiteral("Select &All"), &TWorkTraysFrm::PUMSelectAllClick);
    addRowItem(QStringLiteral("PUMDeselectAll"), QStringLiteral("&Deselect All"), &TWorkTraysFrm::PUMDeselectAllClick);
    addRowItem(QStringLiteral("PUMInvertSelection"), QStringLiteral("&Invert Selection"),
               &TWorkTraysFrm::PUMInvertSelectionClick);
    PUM->addSeparator();
    PUM->addAction(QStringLiteral("C&ustomize Columns"), this, &TWorkTraysFrm::PUMCustomizeColumnsClick)
        ->setObjectName(QStringLiteral("PUMCustomizeColumns"));
    // These two were made before the helper and join the list here. A submenu is shown or hidden
    // through its menuAction. Customize Columns stays out of the list, so an empty drawer still
    // offers it.
    rowItems_.append(openItem_);
    rowItems_.append(checkInMenu_->menuAction());
}

int TWorkTraysFrm::ActiveDrawer() const
{
    // Returns the drawer's index, not the tab's position, and 0 when there is no tab. The two
    // differ once a drawer is deleted: with drawers 1 and 3 left, the tab at position 1 holds
    // index 3. Callers that need the drawer itself check the pointer that Tray returns.
    return PC->currentIndex() < 0 ? 0 : PC->tabData(PC->currentIndex()).toInt();
}

int TWorkTraysFrm::AddDrawerTab(int Index)
{
    const int tab = PC->addTab(CheckOutTrays.Tray(Index)->Name);
    PC->setTabData(tab, Index);
    return tab;
}

void TWorkTraysFrm::BuildDrawerTabs()
{
    {
        // Removing and adding tabs changes the current one and would refill the list again and
        // again; with the signals blocked, the single ShowDrawer call after this block does it
        // once.
        const QSignalBlocker quiet(PC);
        while (PC->count() > 0)
            PC->removeTab(0);
        // Drawer indexes start at 1, hence the inclusive upper bound. Skipped drawers still use up
        // their index.
        for (int index = 1; index <= CheckOutTrays.Count(); ++index) {
            if (!CheckOutTrays.Tray(index)->Deleted)
                AddDrawerTab(index);
        }
        PC->setCurrentIndex(PC->count() > 0 ? 0 : -1);
    }
    ShowDrawer(ActiveDrawer());
}

void TWorkTraysFrm::SetMDTColumnCaption(const QString& Caption)
{
    FTV->grid()->setColumnCaption(ColMDT, Caption);
}

int TWorkTraysFrm::CheckedCount() const
{
    return FTV->grid()->checkCounts().rows;
}

// A row's tag is its document's index in the drawer.
void TWorkTraysFrm::ShowDrawer(int Index)
{
    // The queued numbers are document indexes of the drawer shown so far and would point at other
    // documents in a different one, so a refill ends the batch.
    pending_.clear();
    TreeGridModel* grid = FTV->grid();
    grid->beginBatch();
    grid->clear();
    const TKWTray* drawer = CheckOutTrays.Tray(Index);
    // The null test sits in the loop condition so that a missing drawer still clears the list and
    // closes the grid's batch.
    for (qsizetype doc = 0; drawer && doc < drawer->Docs.size(); ++doc) {
        const TKWTrayDoc& entry = drawer->Docs.at(doc);
        if (entry.Deleted)
            continue;
        // The tag counts deleted entries too: if the first document is deleted, the first row has
        // tag 2. Send passes this number to the server and finds the document by it, so it must
        // not be replaced by the row's position.
        const QModelIndex row = grid->addRow(
            {}, doc + 1, {QStringLiteral("0"), entry.DT, entry.RecordID, entry.Title, entry.Filename, entry.MDTUDF});
        if (Context)
            grid->setStateIndex(row, ShellIconIndex(entry.Filename, Context->ShellIconList(), false, false));
    }
    grid->endBatch();
    SyncImages();
}

bool TWorkTraysFrm::ShownDrawerHasDocuments() const
{
    // Entries marked deleted have no row, so a drawer that holds nothing else counts as empty
    // here.
    return FTV->grid()->rowCount() > 0;
}

QModelIndex TWorkTraysFrm::SelectedRow() const
{
    const QModelIndex current = FTV->currentIndex();
    // The current cell can be in any column; the row is passed on as its index in column 0.
    return current.isValid() ? current.siblingAtColumn(0) : QModelIndex();
}

QString TWorkTraysFrm::Filename(const QModelIndex& Row) const
{
    return Row.isValid() ? FTV->grid()->cell(Row, ColFilename) : QString();
}

// --- The drawer menu -----------------------------------------------------------------------------

void TWorkTraysFrm::PrepareWTPUM()
{
    const TKWTray* drawer = CheckOutTrays.Tray(ActiveDrawer());
    const QString name = drawer ? drawer->Name : QString();
    renameItem_->setText(QStringLiteral("&Rename '%1' Check-Out Drawer").arg(name));
    changeDirItem_->setText(QStringLiteral("Change '%1' Check-Out Drawer D&irectory").arg(name));
    deleteItem_->setText(QStringLiteral("&Delete '%1' Check-Out Drawer").arg(name));
    // Without a drawer there is nothing to rename, move or delete, and only the item that creates
    // one remains.
    for (QAction* item : {renameItem_, changeDirItem_, deleteItem_})
        item->setVisible(drawer != nullptr);
}

// The trimmed name, asked again while it holds a character no file name may hold or names another
// drawer (both would be written to one file); empty when the user gave none or cancelled.
QString TWorkTraysFrm::AskDrawerName(const QString& BoxTitle, const QString& Initial)
{
    platform::InputBoxRequest request;
    request.title = AppTitle() + BoxTitle;
    request.prompt = QStringLiteral("Check-Out Drawer Name:");
    request.text = Initial;
    request.parent = this;
    // The request is not changed between rounds, so after a refused name the box opens with the
    // initial text again, not with the refused one.
    for (;;) {
        // Cancelling and entering only blanks both end up as an empty name, which callers take as
        // giving up.
        const QString name = platform::Dialogs::inputBox(request).value_or(QString()).trimmed();
        if (name.isEmpty())
            return name;
        if (HasInvalidCharacter(name))
            Tell(platform::DialogIcon::Warning, BoxTitle, InvalidNameText(name), this);
        else if (NamesAnotherDrawer(name, Initial))
            Tell(platform::DialogIcon::Warning, BoxTitle,
                 QStringLiteral("A Check-Out Drawer named '") + name + QStringLiteral("' already exists."), this);
        else
            return name;
    }
}

QString TWorkTraysFrm::PickFolder(const QString& Caption)
{
    if (!DirFrm) {
        qCWarning(lcWorkTrays) << "No folder picker to choose a drawer's folder with";
        return {};
    }
    // The picker is shared, so its caption is set on each use.
    DirFrm->setWindowTitle(Caption);
    return DirFrm->exec() == QDialog::Accepted ? DirFrm->SelectedPath() : QString();
}

// A new drawer lives in memory only until the drawers are next written.
void TWorkTraysFrm::WTPUMCreateTrayClick()
{
    const QString name = AskDrawerName(QStringLiteral(" - Create New Check-Out Drawer"), QString());
    if (name.isEmpty())
        return;
    const QString folder =
        PickFolder(AppTitle() + QStringLiteral(" - Create New Check-Out Drawer '") + name + u'\'');
    if (folder.isEmpty())
        return;
    // Appending leaves the indexes held by the existing tabs valid, and the new count is the new
    // drawer's index.
    CheckOutTrays.Items.append(TKWTray{name, DrawerDir(folder), false, {}});
    PC->setCurrentIndex(AddDrawerTab(CheckOutTrays.Count()));
}

// The drawer's file takes the new name at once.
void TWorkTraysFrm::WTPUMRenameTrayClick()
{
    TKWTray* drawer = CheckOutTrays.Tray(ActiveDrawer());
    if (!drawer)
        return;
    const QString name = AskDrawerName(QStringLiteral(" - Rename Check-Out Drawer"), drawer->Name);
    if (name.isEmpty() || name == drawer->Name)
        return;
    const QString from = CheckOutTrays.Dir + DrawerFileName(drawer->Name);
    // The file is renamed before the name in memory, so a failure leaves both under the old name.
    // A drawer that has not been written yet has no file, and only its name changes.
    if (QFile::exists(from) && !QFile::rename(from, CheckOutTrays.Dir + DrawerFileName(name))) {
        qCWarning(lcWorkTrays) << "Cannot rename the drawer file" << from << "to" << name;
        Tell(platform::DialogIcon::Warning, QStringLiteral(" - Rename Check-Out Drawer"),
             QStringLiteral("The Check-Out Drawer '") + drawer->Name + QStringLiteral("' could not be renamed to '")
                 + name + QStringLiteral("'."),
             this);
        return;
    }
    drawer->Name = name;
    PC->setTabText(PC->currentIndex(), name);
}

void TWorkTraysFrm::WTPUMChangeDirectoryClick()
{
    TKWTray* drawer = CheckOutTrays.Tray(ActiveDrawer());
    if (!drawer)
        return;
    // A document's path is built from the drawer's directory each time it is opened or sent, so
    // documents already listed would be looked for in the new folder while their files lie in the
    // old one.
    if (ShownDrawerHasDocuments()) {
        Tell(platform::DialogIcon::Information, QStringLiteral(" - Change Check-Out Drawer Directory"),
             QStringLiteral("Check-Out Drawers must be empty before their Directories can be changed."), this);
        return;
    }
    const QString folder = PickFolder(AppTitle() + QStringLiteral(" - Change Check-Out Drawer '") + drawer->Name
                                      + QStringLiteral("' Directory"));
    if (!folder.isEmpty())
        drawer->Dir = DrawerDir(folder);
}

void TWorkTraysFrm::WTPUMDeleteTrayClick()
{
    TKWTray* drawer = CheckOutTrays.Tray(ActiveDrawer());
    if (!drawer)
        return;
    const QString title = QStringLiteral(" - Delete Check-Out Drawer");
    // Only drawers that are not deleted have a tab, so the tab count is the number of drawers
    // left.
    if (PC->count() == 1) {
        Tell(platform::DialogIcon::Information, title, QStringLiteral("The last Check-Out Drawer cannot be deleted."),
             this);
        return;
    }
    if (ShownDrawerHasDocuments()) {
        Tell(platform::DialogIcon::Information, title,
             QStringLiteral("Check-Out Drawers must be empty before they can be deleted."), this);
        return;
    }
    if (!platform::Dialogs::askYesNo(AppTitle() + title,
                                     QStringLiteral("Delete the Check-Out Drawer '") + drawer->Name + QStringLiteral("'?"),
                                     this, true))
        return;
    // The entry is flagged and kept, because erasing it would shift the indexes of the drawers
    // after it, which their tabs hold. Removing the tab makes another one current, and that
    // refills the list.
    drawer->Deleted = true;
    PC->removeTab(PC->currentIndex());
}

// --- The document menu ---------------------------------------------------------------------------

void TWorkTraysFrm::PreparePUM()
{
    const QModelIndex row = SelectedRow();
    const QString file = Filename(row);
    const int checked = CheckedCount();
    openItem_->setText(QStringLiteral("&Open Document '%1'").arg(file));
    // Marked rows take precedence over the selected one, as in CheckInDocs, so the caption tells
    // what the command will act on. One mark reads "1 Selected Document", three read "3 Selected
    // Documents".
    if (checked > 0)
        checkInMenu_->setTitle(QStringLiteral("&Check-In %1 Selected Document%2").arg(checked).arg(checked == 1 ? "" : "s"));
    else
        checkInMenu_->setTitle(QStringLiteral("&Check-In Document '%1'").arg(file));
    // The profile's rights decide which uploads are offered; discarding does not depend on them
    // here.
    revisionItem_->setVisible(CurrentProfile.ReviseDocument);
    replacementItem_->setVisible(CurrentProfile.ModifyDocument);
    for (QAction* item : rowItems_)
        item->setVisible(row.isValid());
}

void TWorkTraysFrm::PUMOpenDocumentClick()
{
    const TKWTray* drawer = CheckOutTrays.Tray(ActiveDrawer());
    const QModelIndex row = SelectedRow();
    if (!drawer || !row.isValid())
        return;
    const QString path = drawer->Dir + Filename(row);
    // The folder is an ordinary one that other programs can change while the drawer still lists
    // the file, so its presence is checked just before opening.
    if (!QFileInfo::exists(path)) {
        Tell(platform::DialogIcon::Critical, QStringLiteral(" - Open Check-Out Drawer Document"),
             QStringLiteral("The Document '") + path
                 + QStringLiteral("' no longer exists.  It may have been renamed, moved, or deleted by an external operation."),
             this);
        return;
    }
    // A checked-out file came from the server: one that would run is opened only once the user agrees.
    ShellOpenFile(path);
}

void TWorkTraysFrm::PUMSelectAllClick()
{
    FTV->selectAllChecks();
}

void TWorkTraysFrm::PUMDeselectAllClick()
{
    FTV->deselectAllChecks();
}

void TWorkTraysFrm::PUMInvertSelectionClick()
{
    FTV->invertChecks();
}

void TWorkTraysFrm::PUMCustomizeColumnsClick()
{
    CC->UI.Settings.RegKeyPath = SettingsKey() + QStringLiteral("\\CC");
    CC->Show(true);
}

// --- Checking in ---------------------------------------------------------------------------------

// The documents of the marked rows in row order, else the selected one's.
QList<int> TWorkTraysFrm::CheckInDocs() const
{
    const TreeGridModel* grid = FTV->grid();
    QList<int> docs;
    // The count in the loop condition skips the walk when nothing is marked. Tags are collected
    // instead of row numbers because rows disappear as the batch goes on.
    for (int row = 0; CheckedCount() > 0 && row < grid->rowCount(); ++row) {
        const QModelIndex index = grid->index(row, 0);
        if (grid->isChecked(index))
            docs.append(int(grid->tag(index)));
    }
    // With neither a mark nor a selection the list stays empty, and callers then start nothing.
    if (docs.isEmpty() && SelectedRow().isValid())
        docs.append(int(grid->tag(SelectedRow())));
    return docs;
}

void TWorkTraysFrm::PUMCheckInAsReplacementClick()
{
    StartCheckIn(TKWMethod::MethodCheckInModify);
}

void TWorkTraysFrm::PUMCheckInAsNewRevisionClick()
{
    StartCheckIn(TKWMethod::MethodCheckInRevision);
}

void TWorkTraysFrm::PUMCheckInDiscardChangesClick()
{
    const QList<int> docs = CheckInDocs();
    if (docs.isEmpty())
        return;
    const int checked = CheckedCount();
    // With no marks docs holds just the selected row's document, and find turns its index back
    // into a row to get the name.
    const QString text =
        checked == 0
            ? QStringLiteral("Are you sure you want to discard changes to the document '")
                  + Filename(FTV->grid()->find(docs.first())) + QStringLiteral("'?")
            : QStringLiteral("Are you sure you want to discard changes to the %1 selected document%2?")
                  .arg(checked)
                  .arg(checked == 1 ? "" : "s");
    if (platform::Dialogs::askYesNo(AppTitle() + QStringLiteral(" - Check-In (Discard)"), text, this, true))
        StartCheckIn(TKWMethod::MethodCheckInDiscard);
}

void TWorkTraysFrm::StartCheckIn(TKWMethod Method)
{
    // The whole batch is fixed here, so marks changed while it runs do not affect it.
    pending_ = CheckInDocs();
    if (pending_.isEmpty())
        return;
    // Kept for the whole batch, since TPComplete calls Send for the later documents without naming
    // a method.
    method_ = Method;
    Send(pending_.takeFirst());
}

TSVTP* TWorkTraysFrm::Session() const
{
    // ConnectionTP, when set, takes precedence over the main window's session. With neither the
    // result is null, and Send refuses to start.
    return ConnectionTP ? ConnectionTP : (Context ? &Context->TP() : nullptr);
}

bool TWorkTraysFrm::RecycleDeletedFiles() const
{
    return Context && Context->Preferences().SendToRecycleBin;
}

void TWorkTraysFrm::Send(int DocIndex)
{
    const TSVTP* session = Session();
    TKWTray* drawer = CheckOutTrays.Tray(ActiveDrawer());
    // DocIndex is 1-based, so it is checked against 1 and the size before 1 is subtracted to read
    // the entry.
    if (!session || !drawer || DocIndex < 1 || DocIndex > drawer->Docs.size()) {
        qCWarning(lcWorkTrays) << "Cannot check in document" << DocIndex << "of drawer" << ActiveDrawer();
        return;
    }
    const TKWTrayDoc& doc = drawer->Docs.at(DocIndex - 1);
    // The connection is copied for each document, so every request of a batch uses the session as
    // it is at that moment.
    CopyConnectionKeepingUserAgent(*session, *TP);
    TP->Server.DocServer = session->Server.DocServer;
    TP->Server.DocPort = session->Server.DocPort;
    // The pair is remembered because the user may switch tabs before the reply comes; from then on
    // it, not the active tab, tells which document was sent.
    sentDrawer_ = ActiveDrawer();
    sentDoc_ = DocIndex;
    TP->Server.Method = method_;
    TP->PostParams.clear();
    // Document 3 of drawer 2 goes out as "WT: 2" and "Doc: 3", and the reply has to start with the
    // same two numbers to be acted on.
    TP->Server.RequestHeaders = {QStringLiteral("WT: %1").arg(sentDrawer_), QStringLiteral("ID: ") + doc.RecordID,
                                 QStringLiteral("Doc: %1").arg(DocIndex)};
    const bool upload = SendsFile(method_);
    TP->UI.Display = upload;
    TP->UI.Parent.StatusLabel = upload ? nullptr : StatusLbl;
    TP->UI.Parent.PB = upload ? nullptr : StatusPB;
    TP->UI.Parent.IdleMsg = QStringLiteral("Idle...");
    TP->SendToRecycleBin = RecycleDeletedFiles();
    // A revision's file must outlast the upload, because KeepPortalCopy may still have to copy it
    // when the reply comes; DropCheckedIn deletes it afterwards.
    TP->DeleteAfterUpload = method_ == TKWMethod::MethodCheckInModify;
    const QString path = drawer->Dir + doc.Filename;
    if (method_ == TKWMethod::MethodCheckInModify) {
        TP->UI.Parent.ActiveMsg = QStringLiteral("Checking In Document as Replacement - Waiting on Reply...");
        // The file is read under its name on disk but sent under the name without the record ID.
        TP->PostFile(path, UploadName(path));
    } else if (method_ == TKWMethod::MethodCheckInRevision) {
        TP->UI.Parent.ActiveMsg = QStringLiteral("Checking In Document as Revision - Waiting on Reply...");
        TP->PostFile(path, UploadName(path));
    } else {
        // A discard sends no file, only the header lines set above.
        TP->UI.Parent.ActiveMsg = QStringLiteral("Discarding Check-Out - Waiting on Reply...");
        TP->GetData();
    }
}

// The reply names the drawer and the document; one that is not the pair just sent is not acted
// on, so a wrong reply cannot delete another checked-out file.
bool TWorkTraysFrm::NamesSentDocument(const QStringList& Reply) const
{
    // A field that is not a number converts to 0, which cannot match a sent document since those
    // start at 1. For document 3 of drawer 2, a reply of 2,3,517 passes, and 517 is left for
    // TPComplete to read as the portal record.
    if (Reply.size() >= 2 && Reply.at(0).toInt() == sentDrawer_ && Reply.at(1).toInt() == sentDoc_)
        return true;
    qCWarning(lcWorkTrays) << "The check-in reply" << Reply << "does not name drawer" << sentDrawer_ << "document"
                           << sentDoc_ << "that was sent; the entry stays";
    return false;
}

void TWorkTraysFrm::DropCheckedIn()
{
    TKWTray* drawer = CheckOutTrays.Tray(sentDrawer_);
    if (!drawer || sentDoc_ < 1 || sentDoc_ > drawer->Docs.size())
        return;
    TKWTrayDoc& doc = drawer->Docs[sentDoc_ - 1];
    // The server has already finished the check-in, so a file that cannot be deleted is only
    // logged and the entry is dropped all the same.
    if (!DeleteFileOrRecycle(drawer->Dir + doc.Filename, RecycleDeletedFiles()))
        qCWarning(lcWorkTrays) << "The checked-in file" << drawer->Dir + doc.Filename << "stays on this computer";
    doc.Deleted = true;
    // When another drawer is shown, a row with the same tag stands for a different document and
    // must stay.
    if (sentDrawer_ != ActiveDrawer())
        return;
    if (const QModelIndex row = FTV->grid()->find(sentDoc_); row.isValid())
        FTV->grid()->removeRow(row);
}

// Taken before the drawer's file is deleted; it goes up under the name the server files the
// revision by, and the portal's upload deletes it.
QString TWorkTraysFrm::KeepPortalCopy() const
{
    const TKWTray* drawer = CheckOutTrays.Tray(sentDrawer_);
    if (!drawer || sentDoc_ < 1 || sentDoc_ > drawer->Docs.size())
        return {};
    const QString path = drawer->Dir + drawer->Docs.at(sentDoc_ - 1).Filename;
    // Only the name part of the upload path is used, so the copy of Report.1234.docx is called
    // Report.docx.
    return KeepPortalRevisionCopy(path, QFileInfo(UploadName(path)).fileName());
}

void TWorkTraysFrm::SendRevisionToPortal(const QString& PortalID, const QString& Copy)
{
    // Copy is empty when the copying failed, and also when the reply did not name the sent
    // document, since TPComplete then makes no copy.
    if (Copy.isEmpty()) {
        qCWarning(lcWorkTrays) << "The revision for portal record" << PortalID << "is not sent: its file could not be kept";
        return;
    }
    if (!ForwardRevisionToPortal) {
        qCWarning(lcWorkTrays) << "Nothing sends the revision for portal record" << PortalID;
        // With no one to hand the copy to, it has to be removed here or it would be left behind.
        QFile::remove(Copy);
        return;
    }
    ForwardRevisionToPortal(PortalID, Copy);
}

void TWorkTraysFrm::TPComplete(const QString& ResponseText, const QStringList& ResponseHeaders)
{
    const TKWMethod method = TP->Server.Method;
    if (method != TKWMethod::MethodCheckInModify && method != TKWMethod::MethodCheckInRevision
        && method != TKWMethod::MethodCheckInDiscard)
        return;
    const QStringList reply = ReadCommaText(ResponseText);
    const bool revision = method == TKWMethod::MethodCheckInRevision;
    // value gives an empty string when the reply has fewer than three fields. Empty and 0 both
    // mean that no portal record takes the revision.
    const QString portalID = reply.value(2).trimmed();
    const bool toPortal = revision && !portalID.isEmpty() && portalID != u"0";
    QString portalCopy;
    if (NamesSentDocument(reply)) {
        // The copy has to come first, because DropCheckedIn deletes the file it is made from.
        if (toPortal)
            portalCopy = KeepPortalCopy();
        DropCheckedIn();
    }
    if (revision)
        AskNewRevisionProperties(ResponseHeaderValue(ResponseHeaders, u"RevID"));
    if (toPortal)
        SendRevisionToPortal(portalID, portalCopy);
    // The chain also goes on after a reply that did not match; that document just stays listed.
    if (pending_.isEmpty()) {
        EndCheckInBatch();
        return;
    }
    const int next = pending_.takeFirst();
    // The next document must still have a row in the list; if it has none, the rest of the batch
    // is given up and nothing more is sent.
    if (!FTV->grid()->find(next).isValid()) {
        pending_.clear();
        return;
    }
    Send(next);
}

// The window stays open while it lists documents still to be checked in or discarded; the drawers
// are written either way, as closing writes them.
void TWorkTraysFrm::EndCheckInBatch()
{
    if (!ShownDrawerHasDocuments()) {
        // Closing writes the drawers in closeEvent, so they are not saved here as well.
        close();
        return;
    }
    if (!SaveDrawers(0))
        qCWarning(lcWorkTrays) << "The drawers are not all written; see the lines above";
}

void TWorkTraysFrm::TPFailure(const QString& StatusText, int StatusCode, int ID)
{
    ShowRequestFailure(this, StatusText, StatusCode, ID);
    // A failed upload ends with the message and its entry stays in the drawer. Only a discard
    // offers a second try.
    if (TP->Server.Method != TKWMethod::MethodCheckInDiscard)
        return;
    if (!platform::Dialogs::askYesNo(
            AppTitle(), QStringLiteral("Would you still like to delete the copy of the document on your computer?"), this,
            true))
        return;
    // The request component still holds the method and header lines of the failed discard, so
    // adding one line and calling GetData repeats it. A successful reply passes through
    // TPComplete, which then deletes the local file and the entry.
    TP->Server.RequestHeaders.append(QStringLiteral("IgnoreError: 1"));
    TP->GetData();
}

// --- Showing and closing -------------------------------------------------------------------------

void TWorkTraysFrm::showEvent(QShowEvent* Event)
{
    QWidget::showEvent(Event);
    // A spontaneous show comes from the window system, as when a minimized window is restored.
    // Going on would put the window back to its saved placement, and refilling the list would end
    // a running batch.
    if (Event->spontaneous())
        return;
    FTV->restoreColumns();
    RestoreFormPlacement(this, platform::RegistryRoot::CurrentUser, SettingsKey(), kDefaultFrameSize);
    // The list is filled on each show, so it picks up changes made to the drawers while the window
    // was hidden.
    ShowDrawer(ActiveDrawer());
}

void TWorkTraysFrm::closeEvent(QCloseEvent* Event)
{
    {
        // The batch covers both registry writes and ends with this block, before the drawers are
        // written.
        const platform::Registry::Batch batch;
        FTV->saveColumns();
        SaveFormPlacement(this, platform::RegistryRoot::CurrentUser, SettingsKey());
    }
    // A failed save is logged and does not keep the window open.
    if (!SaveDrawers(0))
        qCWarning(lcWorkTrays) << "The drawers are not all written; see the lines above";
    QWidget::closeEvent(Event);
}
