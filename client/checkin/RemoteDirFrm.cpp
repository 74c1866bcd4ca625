/*
 * Lets the user choose a folder on the server from a tree that is loaded level by level. Showing
 * the window asks for the drives, expanding a row that still has its placeholder asks for its
 * subfolders, and the menu asks for a new folder. These requests share one component: Request
 * fills it, with the row's tag as ID where a row is concerned, and TPComplete passes the reply to
 * the handler for the method, which finds the row again by that ID. The path of the current row
 * goes into PathTxt, and its text decides whether OK is enabled.
 */
#include "RemoteDirFrm.h"

#include "CommaText.h"
#include "Dialogs.h"
#include "SVButtonRow.h"
#include "SVStatusPanel.h"
#include "SVTP.h"
#include "TreeGrid.h"
#include "TreeGridView.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

QPointer<TRemoteDirFrm> RemoteDirFrm;

namespace {

constexpr int kFixedDriveType = 3;
// The values go to setImageIndex as they stand, so renumbering them changes the pictures.
enum Image { FixedDrive = 0, OtherDrive = 1, Folder = 2 };

}  // namespace

TRemoteDirFrm::TRemoteDirFrm(QWidget* Owner)
    : QDialog(Owner)
    , TP(new TSVTP(this))
{
    setObjectName(QStringLiteral("RemoteDirFrm"));
    setAttribute(Qt::WA_QuitOnClose, false);
    resize(784, 564);
    setMinimumSize(305, 296);

    PathLbl = new QLabel(QStringLiteral("Path:"), this);
    PathLbl->setObjectName(QStringLiteral("PathLbl"));
    PathTxt = new QLineEdit(this);
    PathTxt->setObjectName(QStringLiteral("PathTxt"));
    PathTxt->setReadOnly(true);
    PathTxt->setMaxLength(255);
    PathTxt->setFocusPolicy(Qt::NoFocus);
    TV = new TreeGridView(this);
    TV->setObjectName(QStringLiteral("TV"));
    TV->grid()->addColumn(QString());
    TV->setHeaderHidden(true);
    TV->setIndentation(19);
    TV->showSelectionWithoutFocus();
    const TSVOKCancelRow buttons = MakeOKCancelRow(this, [this] { accept(); });
    OKBtn = buttons.OK;
    CancelBtn = buttons.Cancel;
    // Stays off until the textChanged handler below sees a path that is not blank.
    OKBtn->setEnabled(false);
    const TSVStatusPanel status = MakeStatusPanel(this);
    StatusPanel = status.Panel;
    StatusLbl = status.Label;
    StatusPB = status.PB;
    PUM = new QMenu(this);
    PUM->setObjectName(QStringLiteral("PUM"));
    PUMCreateFolder = PUM->addAction(QStringLiteral("&Create Folder within \"\""));
    PUMCreateFolder->setObjectName(QStringLiteral("PUMCreateFolder"));

    auto* pathRow = new QHBoxLayout;
    pathRow->addWidget(PathLbl);
    pathRow->addWidget(PathTxt, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(pathRow);
    layout->addWidget(TV, 1);
    layout->addLayout(buttons.Row);
    layout->addWidget(StatusPanel);

    TP->setObjectName(QStringLiteral("TP"));
    TP->BufferSize = 32767;
    TP->UI.Display = false;
    TP->UI.Parent.StatusLabel = StatusLbl;
    TP->UI.Parent.PB = StatusPB;
    TP->UI.Parent.IdleMsg = QStringLiteral("Idle");
    TP->OnComplete = [this](const QString& Text, const QStringList&, int ID) { TPComplete(Text, ID); };
    TP->OnFailure = [this](const QString& Text, int Code, int ID) { ShowRequestFailure(this, Text, Code, ID); };

    connect(TV, &QTreeView::expanded, this, [this](const QModelIndex& Row) { Expand(Row); });
    // Bound to the present selection model; QTreeView makes a new one when its model is replaced,
    // and this connection would then have to be made again.
    connect(TV->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& Row) { SelectRow(Row); });
    connect(PathTxt, &QLineEdit::textChanged, this,
            [this](const QString& Text) { OKBtn->setEnabled(!Text.trimmed().isEmpty()); });
    connect(TV, &TreeGridView::popupRequested, this, [this](const QPoint& Position) { Popup(Position); });
    connect(PUMCreateFolder, &QAction::triggered, this, [this] { PUMCreateFolderClick(); });
}

TRemoteDirFrm::~TRemoteDirFrm()
{
    // TP is a child object and is deleted only after this destructor has run. Its callbacks
    // capture this window, so the request is ended while the window is still whole.
    TP->Abort();
}

void TRemoteDirFrm::reject()
{
    // Escape and the title bar's close button reach a QDialog through reject, so they too end with
    // CancelResult and not with QDialog's own code.
    done(CancelResult);
}

void TRemoteDirFrm::done(int Result)
{
    // Only cancelling drops a request that is still running; accepting leaves it alone.
    if (Result == mrCancel)
        TP->Abort();
    QDialog::done(Result);
}

void TRemoteDirFrm::showEvent(QShowEvent* Event)
{
    QDialog::showEvent(Event);
    // Each such show loads the drives again, and their reply replaces the whole tree.
    if (!Event->spontaneous())
        EnumServerDrives();
}

void TRemoteDirFrm::Request(int Method, const QString& MethodText, const QString& ActiveText, int ID,
                            const QStringList& Params)
{
    // TPComplete reads the method back from the component to tell the replies apart, so it has to
    // stay unchanged until the reply is handled.
    TP->Server.Method = static_cast<TKWMethod>(Method);
    TP->Server.MethodText = MethodText;
    TP->UI.Parent.ActiveMsg = ActiveText;
    TP->ID = ID;
    TP->PostParams = Params;
    TP->GetData();
}

void TRemoteDirFrm::EnumServerDrives()
{
    // The drives belong to no row, so the component's ID is passed back as it is.
    Request(int(TKWMethod::MethodEnumServerDrives), QStringLiteral("Enum Server Drives"),
            QStringLiteral("Requesting Usable Server Drives - Waiting On Reply..."), TP->ID, {});
}

QString TRemoteDirFrm::RowPath(const QModelIndex& Row) const
{
    QStringList names;
    QModelIndex top = Row.siblingAtColumn(0);
    // Climbs from the row to its drive, putting each folder name in front; the drive's own caption
    // is left for the lines below.
    while (top.parent().isValid()) {
        names.prepend(TV->grid()->cell(top, 0));
        top = top.parent();
    }
    const QString caption = TV->grid()->cell(top, 0);
    // The drive is the two characters after the first bracket, or the first two without one. For
    // "Data (D:)" the bracket is at 5 and mid(6, 2) gives "D:"; with the folders Docs and In below
    // it the result is "D:\Docs\In". A drive row alone gives "D:" with no backslash.
    const qsizetype open = caption.indexOf(QLatin1Char('('));
    const QString drive = open < 0 ? caption.left(2) : caption.mid(open + 1, 2);
    return names.isEmpty() ? drive : drive + QLatin1Char('\\') + names.join(QLatin1Char('\\'));
}

QModelIndex TRemoteDirFrm::AddFolderRow(const QModelIndex& Parent, const QString& Name, bool HasFolders)
{
    // The counter goes on when the tree is cleared, so a late reply for a row of the old tree does
    // not hit a new one.
    const QModelIndex row = TV->grid()->addRow(Parent, nextTag_++, {Name});
    TV->grid()->setImageIndex(row, Folder);
    // The placeholder is a child that makes the row expandable and marks its folders as not loaded
    // yet, which Expand tests.
    if (HasFolders)
        TV->grid()->addPlaceholder(row);
    return row;
}

void TRemoteDirFrm::TPComplete(const QString& ResponseText, int ID)
{
    switch (TP->Server.Method) {
    case TKWMethod::MethodEnumServerDrives:
        DrivesReply(ResponseText);
        break;
    case TKWMethod::MethodEnumSubDirs:
        SubDirsReply(ResponseText, ID);
        break;
    case TKWMethod::MethodCreateFolder:
        CreateFolderReply(ResponseText, ID);
        break;
    default:
        break;
    }
}

void TRemoteDirFrm::DrivesReply(const QString& ResponseText)
{
    TV->setVisible(true);
    TreeGridModel& grid = *TV->grid();
    grid.beginBatch();
    grid.clear();
    for (const ListReplyRow& drive : ReadListReply(ResponseText)) {
        const QModelIndex row = grid.addRow({}, nextTag_++, {drive.value(0).toString()});
        // The fields of a drive are its caption, its type and a "1" when it can be expanded.
        grid.setImageIndex(row, drive.value(1).toInt() == kFixedDriveType ? FixedDrive : OtherDrive);
        if (drive.value(2) == QLatin1String("1"))
            grid.addPlaceholder(row);
    }
    grid.endBatch();
}

void TRemoteDirFrm::Expand(const QModelIndex& Row)
{
    // Making the row current also updates PathTxt and makes it the row the menu acts on.
    TV->setCurrentIndex(Row);
    TreeGridModel& grid = *TV->grid();
    // A loaded row sends nothing when it is opened again. A row whose reply was empty keeps its
    // placeholder and asks once more.
    if (!grid.hasPlaceholder(Row))
        return;
    Request(int(TKWMethod::MethodEnumSubDirs), QStringLiteral("Enum SubDirs"),
            QStringLiteral("Requesting Subdirectories - Waiting On Reply..."), int(grid.tag(Row)), {RowPath(Row)});
}

void TRemoteDirFrm::SubDirsReply(const QString& ResponseText, int ID)
{
    // No folders: the placeholder stays.
    if (IsEmptyListReply(ResponseText))
        return;
    TreeGridModel& grid = *TV->grid();
    const QModelIndex parent = grid.find(ID);
    // The row may be gone by now, for the drives may have been loaded again since the request.
    if (!parent.isValid())
        return;
    grid.beginBatch();
    if (grid.hasPlaceholder(parent))
        grid.removeChildRows(parent, 0, 1);
    // The parent is looked up by its ID for each folder, since a QModelIndex is not to be kept
    // across changes to the model.
    for (const ListReplyRow& folder : ReadListReply(ResponseText))
        AddFolderRow(grid.find(ID), folder.value(0).toString(), folder.value(1) == QLatin1String("1"));
    grid.endBatch();
    // If this makes the view report an expansion, Expand finds no placeholder and sends no second
    // request.
    TV->expand(grid.find(ID));
}

void TRemoteDirFrm::SelectRow(const QModelIndex& Row)
{
    // Clearing the tree leaves no current row; the path then keeps its last text.
    if (Row.isValid())
        PathTxt->setText(RowPath(Row));
}

void TRemoteDirFrm::Popup(const QPoint& GlobalPosition)
{
    // The menu works on the current row, not on the one under the mouse, and PUMCreateFolderClick
    // uses the same row.
    const QModelIndex row = TV->currentIndex();
    PUMCreateFolder->setVisible(row.isValid());
    if (row.isValid())
        PUMCreateFolder->setText(QStringLiteral("&Create Folder within '") + TV->grid()->cell(row, 0) +
                                 QStringLiteral("'"));
    PUM->popup(GlobalPosition);
}

void TRemoteDirFrm::PUMCreateFolderClick()
{
    platform::InputBoxRequest ask;
    ask.title = QStringLiteral("Create Folder");
    ask.prompt = QStringLiteral("Please specify a name for the Folder:");
    ask.parent = this;
    const std::optional<QString> name = platform::Dialogs::inputBox(ask);
    // Cancelling the box and leaving the name empty both end here without a request.
    if (!name || name->isEmpty())
        return;
    CreateFolder(TV->currentIndex(), *name);
}

void TRemoteDirFrm::CreateFolder(const QModelIndex& Row, const QString& Name)
{
    if (!Row.isValid())
        return;
    // The ID is the tag of the parent row, as the new folder has no row yet. For "D:\Docs" and the
    // name New the parameter is "D:\Docs\New".
    Request(int(TKWMethod::MethodCreateFolder), QStringLiteral("Create Folder"),
            QStringLiteral("Creating Folder '") + Name + QStringLiteral("' - Waiting On Reply..."),
            int(TV->grid()->tag(Row)), {RowPath(Row) + QLatin1Char('\\') + Name});
}

void TRemoteDirFrm::CreateFolderReply(const QString& ResponseText, int ID)
{
    TreeGridModel& grid = *TV->grid();
    const QModelIndex row = grid.find(ID);
    if (!row.isValid())
        return;
    // A row without children gets a placeholder, so that it can be opened and will load the new
    // folder. A loaded row gets the folder added under the name in the reply. A row still holding
    // its placeholder is left alone, because its first expansion will fetch the folder with the
    // others.
    if (grid.rowCount(row) == 0)
        grid.addPlaceholder(row);
    else if (!grid.hasPlaceholder(row))
        AddFolderRow(row, ResponseText, false);
}
