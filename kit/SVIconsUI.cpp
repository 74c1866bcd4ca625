/*
 * Shows the server's icons in a grid and sends the requests that list, download, create, replace,
 * enable and delete them. All requests go through TP: a command fills in headers and parameters,
 * Send or Upload starts the transfer, and TPComplete picks the reply handler by the method stored
 * in TP. After a list reply LoadPictures walks the rows, taking pictures from the disk cache and
 * stopping at the first outdated one to download it; that reply resumes the walk at the next row.
 * downloading_ carries the icon ID across this gap, and uploadFile_ carries the chosen file from
 * an upload to its reply.
 */
#include "SVIconsUI.h"

#include "CommaText.h"
#include "Dialogs.h"
#include "SVCC.h"
#include "SVTKWPlacement.h"
#include "SVTKWRegistry.h"
#include "SVTKWText.h"
#include "SVTP.h"
#include "TreeGridView.h"
#include "WholeFile.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace {

constexpr int kDefaultWidth = 465;
constexpr int kDefaultHeight = 457;
// Image list places 0 and 1 hold the menu pictures; icon pictures follow.
constexpr int kFirstIconImage = 2;

QString ApplicationTitle()
{
    return QGuiApplication::applicationDisplayName();
}

// Trimmed texts as numbers, a blank as 0.
TreeGridOrder NumberOrder(int Column, bool Ascending)
{
    return {[Column](const TreeGridRow& row) {
                const QString text = row.cell(Column).trimmed();
                return TreeGridSortKey{text, text.isEmpty() ? 0 : text.toDouble(), true};
            },
            [Ascending](const TreeGridSortKey& a, const TreeGridSortKey& b) {
                const int order = a.number < b.number ? -1 : (a.number > b.number ? 1 : 0);
                return Ascending ? order : -order;
            }};
}

// Sorts by place in the image list, that is, by the order in which pictures were added. A row
// whose picture could not be read has -1 and comes first when ascending.
TreeGridOrder ImageOrder(bool Ascending)
{
    return {[](const TreeGridRow& row) { return TreeGridSortKey{{}, double(row.imageIndex), true}; },
            [Ascending](const TreeGridSortKey& a, const TreeGridSortKey& b) {
                const int order = a.number < b.number ? -1 : (a.number > b.number ? 1 : 0);
                return Ascending ? order : -order;
            }};
}

// Declares all rows equal, for columns that have no order of their own, such as the hidden
// ModifiedDT.
TreeGridOrder KeepOrder()
{
    return {[](const TreeGridRow&) { return TreeGridSortKey{}; },
            [](const TreeGridSortKey&, const TreeGridSortKey&) { return 0; }};
}

TreeGridOrder IconsOrder(int Column, int Direction)
{
    // A negative Direction stands for ascending here.
    const bool ascending = Direction < 0;
    switch (Column) {
    case TSVIconsUIFrm::ColCheck:
    case TSVIconsUIFrm::ColEnabled: return NumberOrder(Column, ascending);
    case TSVIconsUIFrm::ColIcon: return ImageOrder(ascending);
    case TSVIconsUIFrm::ColCustom: return TreeGridTextOrder(Column, ascending);
    default: return KeepOrder();
    }
}

// The Icon column shows the row's picture in the middle of the cell.
class CentredPictureDelegate : public QStyledItemDelegate {
public:
    CentredPictureDelegate(TreeGridView* View) : QStyledItemDelegate(View), view_(View) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The base class draws the cell's background and selection first; the picture goes on top
        // of them.
        QStyledItemDelegate::paint(painter, option, index);
        const int image = view_->grid()->row(index).imageIndex;
        // Skips rows without a picture (-1), the two menu pictures, and an index past the end of
        // the list.
        if (image < kFirstIconImage || image >= view_->images().size())
            return;
        const QPixmap& picture = view_->images().at(image);
        // The device-independent size keeps a high-resolution picture at its intended size on a
        // scaled screen; its raw pixel size would come out too large.
        QRect place(QPoint(), picture.deviceIndependentSize().toSize());
        place.moveCenter(option.rect.center());
        painter->drawPixmap(place, picture);
    }

private:
    // The view is also the delegate's parent and deletes it, so this plain pointer does not dangle
    // while the delegate is in use.
    TreeGridView* view_;
};

}  // namespace

TSVIconsUIFrm::TSVIconsUIFrm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("SVIconsUIFrm"));
    setWindowTitle(QStringLiteral("Icons"));
    // Must be filled before CreateControls, because both the grid and the menu take their check
    // box pictures from it: place 0 is checked, place 1 unchecked.
    menuPictures_ = {TreeGridCheckBox(true), TreeGridCheckBox(false)};
    TP = new TSVTP(this);
    TP->setObjectName(QStringLiteral("TP"));
    TP->UI.Display = false;
    TP->OnComplete = [this](const QString& text, const QStringList& headers, int) { TPComplete(text, headers); };
    TP->OnFailure = [this](const QString& text, int code, int id) { TPFailure(text, code, id); };
    TP->OnCancelled = [this](int) { TPCancelled(); };
    CreateControls();
    CC = new TSVCC(this);
    CC->setObjectName(QStringLiteral("CC"));
    // The column dialog works on the grid, so it can be connected only after CreateControls has
    // made FTV.
    CC->FTV = FTV;
    resize(275, 430);
}

TSVIconsUIFrm::~TSVIconsUIFrm()
{
    // Stops a running transfer while the form is still whole. TP is a child object and is deleted
    // only in the base destructor, after this class's members are gone, while its callbacks refer
    // to this form.
    TP->Abort();
}

// The returned list includes the two menu pictures, so the first icon picture is at index 2.
QList<QPixmap> TSVIconsUIFrm::IL() const
{
    return FTV->images();
}

void TSVIconsUIFrm::CreateControls()
{
    auto* layout = new QVBoxLayout(this);
    CreateGrid();
    layout->addWidget(FTV, 1);

    auto* statusPanel = new QWidget(this);
    statusPanel->setObjectName(QStringLiteral("StatusPanel"));
    auto* statusLayout = new QHBoxLayout(statusPanel);
    statusLayout->setContentsMargins(0, 0, 0, 0);
    StatusLbl = new QLabel(QStringLiteral("Idle..."), statusPanel);
    StatusLbl->setObjectName(QStringLiteral("StatusLbl"));
    StatusPB = new QProgressBar(statusPanel);
    StatusPB->setObjectName(QStringLiteral("StatusPB"));
    statusLayout->addWidget(StatusLbl, 1);
    statusLayout->addWidget(StatusPB);
    layout->addWidget(statusPanel);

    CloseBtn = new QPushButton(this);
    CloseBtn->setObjectName(QStringLiteral("CloseBtn"));
    // What the button does is decided at the click, from the state SetCloseButton last set, so one
    // connection serves both captions.
    connect(CloseBtn, &QPushButton::clicked, this, [this] {
        if (closeCancels_)
            reject();
        else
            accept();
    });
    layout->addWidget(CloseBtn, 0, Qt::AlignRight);
    SetCloseButton(false);
    CreateMenu();
}

void TSVIconsUIFrm::CreateGrid()
{
    FTV = new TreeGridView(this);
    FTV->setObjectName(QStringLiteral("FTV"));
    TreeGridModel* grid = FTV->grid();
    // The columns must be added in the order in which ListReply and CreateReply fill their cells.
    // ModifiedDT is hidden from the user but kept in the row, because LoadPictures compares it
    // with the cached file.
    grid->addColumn(QString());
    grid->addColumn(QStringLiteral("Enabled"));
    grid->addColumn(QStringLiteral("Icon"));
    grid->addColumn(QStringLiteral("Custom"));
    grid->addColumn(QStringLiteral("ModifiedDT"), true);
    grid->setCheckColumn(ColCheck);
    // The Enabled cell shows as a check box drawn from the menu pictures.
    grid->setDisplayText([](const TreeGridRow& row, int column) {
        // Without this the raw "-1" and "0" would appear next to the check boxes.
        return column == ColCheck || column == ColEnabled ? QString() : row.cell(column);
    });
    FTV->setCellImage([](const TreeGridRow& row, int column) {
        // The results are places in the image list: 0 is the checked box and 1 the unchecked one,
        // while -1 means no picture.
        if (column == ColEnabled)
            return row.cell(ColEnabled) == u"-1" ? 0 : 1;
        return -1;
    });
    FTV->setItemDelegateForColumn(ColIcon, new CentredPictureDelegate(FTV));
    FTV->setSortOrder(&IconsOrder);
    const int widths[] = {24, 50, 50, 50, 75};
    for (int column = 0; column < 5; ++column)
        FTV->setColumnWidth(column, widths[column]);
    FTV->setColumnHidden(ColModifiedDT, true);
    FTV->setImages(menuPictures_);
    // Key presses arrive at the grid, not the dialog, so eventFilter has to watch it to offer the
    // keys named in the menu.
    FTV->installEventFilter(this);
    connect(FTV, &TreeGridView::popupRequested, this, &TSVIconsUIFrm::OpenPopup);
    connect(FTV, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid())
            ModifyIconClick();
    });
    connect(FTV, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        // The right is tested here as well as in SetEnabled, because otherwise the cell would
        // change for a user who may not send the request.
        if (index.isValid() && index.column() == ColEnabled && MayChange()) {
            // The new state is the opposite of the stored one: a cell holding "0" gives true, is
            // set to "-1", and the request sends "1". As the cell is already switched, the reply
            // needs no handler.
            const bool enabled = FTV->grid()->cell(index, ColEnabled) != u"-1";
            FTV->grid()->setCell(index, ColEnabled, enabled ? QStringLiteral("-1") : QStringLiteral("0"));
            SetEnabled(FTV->grid()->tag(index), enabled);
        }
    });
}

void TSVIconsUIFrm::CreateMenu()
{
    PUM = new QMenu(this);
    PUM->setObjectName(QStringLiteral("PUM"));
    // The key names are only part of the captions and register no shortcut. Ctrl+N, Enter and Del
    // are handled in eventFilter, so a changed key must be changed in both places.
    CreateMI = PUM->addAction(QStringLiteral("&Create Icon (Ctrl+N)"), this, &TSVIconsUIFrm::CreateIconClick);
    CreateMI->setObjectName(QStringLiteral("CreateMI"));
    ModifyMI = PUM->addAction(QStringLiteral("&Modify Icon (Enter)"), this, &TSVIconsUIFrm::ModifyIconClick);
    ModifyMI->setObjectName(QStringLiteral("ModifyMI"));
    DeleteMI = PUM->addAction(QStringLiteral("&Delete Icon (Del)"), this, &TSVIconsUIFrm::DeleteIconClick);
    DeleteMI->setObjectName(QStringLiteral("DeleteMI"));
    PUM->addSeparator();
    QAction* selectAll = PUM->addAction(menuPictures_[0], QStringLiteral("&Select All (Ctrl+A)"), FTV,
                                        &TreeGridView::selectAllChecks);
    selectAll->setObjectName(QStringLiteral("SelectAllMI"));
    QAction* deselectAll = PUM->addAction(menuPictures_[1], QStringLiteral("D&eselect All (Ctrl+E)"), FTV,
                                          &TreeGridView::deselectAllChecks);
    deselectAll->setObjectName(QStringLiteral("DeselectAllMI"));
    QAction* invert = PUM->addAction(QStringLiteral("&Invert Selection (Ctrl+I)"), FTV, &TreeGridView::invertChecks);
    invert->setObjectName(QStringLiteral("InvertSelectionMI"));
    PUM->addSeparator();
    QAction* columns =
        PUM->addAction(QStringLiteral("C&ustomize Columns"), this, &TSVIconsUIFrm::CustomizeColumnsClick);
    columns->setObjectName(QStringLiteral("CustomizeColumnsMI"));
}

void TSVIconsUIFrm::SetCloseButton(bool Cancels)
{
    closeCancels_ = Cancels;
    CloseBtn->setText(Cancels ? QStringLiteral("&Cancel") : QStringLiteral("&OK"));
    // A push button in a dialog is auto-default unless told otherwise, and Enter would press it.
    // Here Enter belongs to modifying the focused icon.
    CloseBtn->setDefault(false);
    CloseBtn->setAutoDefault(false);
}

// --- Requests -------------------------------------------------------------------------------------

void TSVIconsUIFrm::RequestList(bool EnabledOnly)
{
    TP->Server.RequestHeaders = {QStringLiteral("EnabledOnly: ") + (EnabledOnly ? u'1' : u'0')};
    TP->PostParams.clear();
    // -1 marks a request that is not about one particular icon; creating and deleting use it too.
    TP->ID = -1;
    Send(TKWMethod::MethodEnumIcons, QStringLiteral("Enum Icons"), TSVAction::ActionView, ActiveMsg);
}

// The common start of both kinds of request. The headers and ID must already be in TP. running_ is
// set before the transfer begins, so that even an ending reported during the call is what clears
// it, and reject uses it to know whether there is something to abort.
void TSVIconsUIFrm::Begin(TKWMethod Method, const QString& MethodText, TSVAction Action, bool TransferWindow)
{
    TP->Server.Method = Method;
    TP->Server.MethodText = MethodText;
    TP->Action = Action;
    TP->UI.Display = TransferWindow;
    running_ = true;
    SetCloseButton(true);
}

void TSVIconsUIFrm::Send(TKWMethod Method, const QString& MethodText, TSVAction Action, const QString& ActiveText)
{
    Begin(Method, MethodText, Action, false);
    TP->UI.Parent.ActiveMsg = ActiveText;
    // A picture goes to the file named in TP->SaveAs, which Download sets beforehand. The other
    // methods deliver their reply as text to the handler.
    if (Method == TKWMethod::MethodGetIcon)
        TP->GetFile();
    else
        TP->GetData();
}

void TSVIconsUIFrm::Upload(TKWMethod Method, const QString& MethodText, TSVAction Action)
{
    Begin(Method, MethodText, Action, true);
    TP->PostParams.clear();
    TP->UI.Caption = QStringLiteral("Uploading Icon...");
    TP->UI.Position.StayOnTop = true;
    // uploadFile_ must keep its value until the reply arrives, because CacheUpload reads the same
    // file again to fill the cache.
    TP->PostFile(uploadFile_);
}

// Maps a method to the member function that handles its reply. A null result means that TPComplete
// does only the work common to all requests.
TSVIconsUIFrm::ReplyHandler TSVIconsUIFrm::HandlerOf(TKWMethod Method)
{
    switch (Method) {
    case TKWMethod::MethodEnumIcons: return &TSVIconsUIFrm::ListReply;
    case TKWMethod::MethodGetIcon: return &TSVIconsUIFrm::DownloadReply;
    case TKWMethod::MethodCreateIcon: return &TSVIconsUIFrm::CreateReply;
    case TKWMethod::MethodModifyIcon: return &TSVIconsUIFrm::ModifyReply;
    case TKWMethod::MethodDeleteIcon: return &TSVIconsUIFrm::DeleteReply;
    default: return nullptr;  // enabling needs nothing more
    }
}

void TSVIconsUIFrm::TPComplete(const QString& ResponseText, const QStringList& ResponseHeaders)
{
    running_ = false;
    SetCloseButton(false);
    // Copied before the handlers run, because a new request started from one of them would
    // overwrite the method in TP.
    const TKWMethod method = TP->Server.Method;
    if (const ReplyHandler handler = HandlerOf(method))
        (this->*handler)(ResponseText, ResponseHeaders);
    // The event is raised before the next download starts, since Download reuses TP and sets
    // running_ again.
    if (RequestCompleted)
        RequestCompleted(ResponseText, ResponseHeaders);
    // With three rows of which only the second is outdated, the list reply starts at row 0, loads
    // its picture and requests row 1. That reply then resumes at row 2. Going on with the next
    // row, without testing the downloaded file again, keeps one icon from being requested
    // endlessly.
    if (method == TKWMethod::MethodEnumIcons) {
        LoadPictures(0);
    } else if (method == TKWMethod::MethodGetIcon) {
        // The visit goes on after the row just downloaded; a row gone meanwhile ends it.
        const QModelIndex downloaded = FTV->grid()->find(downloading_);
        if (downloaded.isValid())
            LoadPictures(downloaded.row() + 1);
    }
}

void TSVIconsUIFrm::TPFailure(const QString& StatusText, int StatusCode, int ID)
{
    running_ = false;
    SetCloseButton(false);
    // The picture walk ends here: only TPComplete continues it, so rows further down stay without
    // pictures until another walk reaches them.
    downloading_ = -1;
    ShowRequestFailure(this, StatusText, StatusCode, ID);
    if (RequestFailed)
        RequestFailed(StatusText, StatusCode);
}

// Reached through TP's callback and also called directly by reject after it aborts a transfer.
void TSVIconsUIFrm::TPCancelled()
{
    running_ = false;
    SetCloseButton(false);
    downloading_ = -1;
    if (RequestCancelled)
        RequestCancelled();
}

// --- Replies --------------------------------------------------------------------------------------

void TSVIconsUIFrm::ListReply(const QString& ResponseText, const QStringList&)
{
    TreeGridModel* grid = FTV->grid();
    grid->beginBatch();
    grid->clear();
    // The old icon pictures can be dropped because the rows that pointed at them have just been
    // cleared. Only the menu pictures in places 0 and 1 must remain.
    FTV->setImages(menuPictures_);
    if (!IsEmptyListReply(ResponseText)) {
        for (const ListReplyRow& row : ReadListReply(ResponseText)) {
            const QStringView id = row.value(0);
            if (!IsIconID(id)) {
                qCWarning(lcIcons) << "Icon row skipped, its ID is no number:" << id;
                continue;
            }
            // Translates the server's flags into cell texts. A reply row of 12, 1, 0 and a time
            // becomes tag 12 with the cells "0" (unchecked), "-1" (enabled), empty, "No" (not
            // custom) and the time.
            grid->addRow({}, id.toLongLong(),
                         {QStringLiteral("0"), row.value(1) == u"1" ? QStringLiteral("-1") : QStringLiteral("0"),
                          QString(), row.value(2) == u"1" ? QStringLiteral("Yes") : QStringLiteral("No"),
                          row.value(3).toString()});
        }
    }
    grid->endBatch();
}

void TSVIconsUIFrm::DownloadReply(const QString&, const QStringList&)
{
    // downloading_ still names the requested icon here, as LoadPictures resets it only after this
    // handler. The row is looked up by ID because sorting or deleting may have moved it during the
    // download.
    const QModelIndex row = FTV->grid()->find(downloading_);
    if (row.isValid())
        FTV->grid()->setImageIndex(row, AddPicture(downloading_));
}

void TSVIconsUIFrm::CreateReply(const QString&, const QStringList& ResponseHeaders)
{
    const QString id = ResponseHeaderValue(ResponseHeaders, u"ID");
    if (!IsIconID(id)) {
        qCWarning(lcIcons) << "The server named no usable ID for the created icon:" << id;
        return;
    }
    // The new row starts unchecked, enabled and custom. Its blank modification time makes any
    // cached copy count as current, so a later walk takes the picture from disk.
    const QModelIndex row = FTV->grid()->addRow(
        {}, id.toLongLong(), {QStringLiteral("0"), QStringLiteral("-1"), QString(), QStringLiteral("Yes"), QString()});
    // addRow gives an invalid index for an ID the grid already lists; the existing row and its
    // cache file are then left alone.
    if (!row.isValid()) {
        qCWarning(lcIcons) << "The server named a listed icon as created:" << id;
        return;
    }
    CacheUpload(id.toLongLong());
}

void TSVIconsUIFrm::ModifyReply(const QString&, const QStringList& ResponseHeaders)
{
    const QString id = ResponseHeaderValue(ResponseHeaders, u"ID");
    // The header is checked for form and then against the grid, so that CacheUpload is called only
    // for an icon that has a row.
    if (!IsIconID(id) || !FTV->grid()->find(id.toLongLong()).isValid()) {
        qCWarning(lcIcons) << "The server named no listed icon as modified:" << id;
        return;
    }
    FTV->grid()->setCell(FTV->grid()->find(id.toLongLong()), ColCustom, QStringLiteral("Yes"));
    CacheUpload(id.toLongLong());
}

void TSVIconsUIFrm::DeleteReply(const QString& ResponseText, const QStringList&)
{
    // The rows to remove come from the server's reply, not from the request, so an icon the server
    // does not name stays listed. Each row is looked up afresh by ID because every removal shifts
    // the positions below it.
    for (const QString& id : ReadCommaText(ResponseText)) {
        if (!IsIconID(id))
            continue;
        const QModelIndex row = FTV->grid()->find(id.toLongLong());
        if (row.isValid())
            FTV->grid()->removeRow(row);
    }
}

// Copies the uploaded file into the cache and shows it from there, which saves downloading it
// again. The steps form one chain, so the first that fails is logged and the rest are skipped; the
// row then keeps the picture it had.
void TSVIconsUIFrm::CacheUpload(qint64 ID)
{
    const QModelIndex row = FTV->grid()->find(ID);
    // Dereferencing is valid because both callers have passed the ID through IsIconID. Writing the
    // number anew also drops leading zeros, so "007" is stored as 7.ico, the name LoadPictures
    // looks for.
    const QString target = *IconCacheFile(Session, QString::number(ID));
    QFile source(uploadFile_);
    if (!source.open(QIODevice::ReadOnly)) {
        qCWarning(lcIcons) << "Uploaded icon could not be read for the cache:" << uploadFile_ << source.errorString();
    } else if (!QDir().mkpath(QFileInfo(target).absolutePath())) {
        qCWarning(lcIcons) << "Icon cache folder could not be made:" << QFileInfo(target).absolutePath();
    } else if (const auto failure = platform::writeWholeFile(target, source.readAll())) {
        qCWarning(lcIcons) << "Icon cache file could not be written:" << target << failure->reason;
    } else {
        FTV->grid()->setImageIndex(row, AddPicture(ID));
    }
    // The row gets the focus even when caching failed, so the user sees which icon the upload
    // concerned.
    FTV->setCurrentIndex(row);
}

// --- Pictures -------------------------------------------------------------------------------------

void TSVIconsUIFrm::LoadPictures(int first)
{
    // Cleared at the start so that a walk reaching the last row leaves no download marked;
    // Download sets it again when one is needed.
    downloading_ = -1;
    TreeGridModel* grid = FTV->grid();
    for (int r = first; r < grid->rowCount(); ++r) {
        const QModelIndex row = grid->index(r, 0);
        const qint64 id = grid->tag(row);
        // Rows are added only with IDs that passed IsIconID, so a file name always exists here.
        const QString file = *IconCacheFile(Session, QString::number(id));
        if (!IsCachedIconCurrent(file, grid->cell(row, ColModifiedDT))) {
            Download(id);
            // Only one download runs at a time, because TP and downloading_ hold a single request.
            // TPComplete calls this function again when it has finished.
            return;
        }
        grid->setImageIndex(row, AddPicture(id));
    }
}

void TSVIconsUIFrm::Download(qint64 ID)
{
    const QString id = QString::number(ID);
    downloading_ = ID;
    TP->Server.RequestHeaders.clear();
    TP->PostParams = {id};
    // Nothing is lost in the narrowing, as IsIconID admits only values that fit an int.
    TP->ID = int(ID);
    // This must be the path AddPicture reads, since DownloadReply loads the picture from the cache
    // and ignores the reply text.
    TP->SaveAs.Filename = *IconCacheFile(Session, id);
    Send(TKWMethod::MethodGetIcon, QStringLiteral("Get Icon"), TSVAction::ActionGetFile,
         QStringLiteral("Downloading Icon '") + id + QStringLiteral(".ico'..."));
}

int TSVIconsUIFrm::AddPicture(qint64 ID)
{
    const QString file = *IconCacheFile(Session, QString::number(ID));
    QPixmap picture;
    if (!picture.load(file)) {
        qCWarning(lcIcons) << "Cached icon could not be read:" << file;
        // -1 makes CentredPictureDelegate leave the cell without a picture.
        return -1;
    }
    // Pictures are only ever appended, which keeps the indexes held by other rows valid. With just
    // the two menu pictures present, the first icon gets 2. Loading an icon a second time gives
    // its row a new index.
    QList<QPixmap> images = FTV->images();
    images.append(picture);
    FTV->setImages(images);
    return int(images.size() - 1);
}

// --- Commands -------------------------------------------------------------------------------------

bool TSVIconsUIFrm::MayChange() const
{
    if (!Session.Configuration)
        qCInfo(lcIcons) << "Icons are changed only with the Configuration right";
    return Session.Configuration;
}

QString TSVIconsUIFrm::ChooseIconFile()
{
    platform::FileDialogRequest request;
    request.kind = platform::FileDialogKind::OpenFile;
    request.title = QStringLiteral("Please select an Icon...");
    request.filter = QStringLiteral("Icons (*.ico)");
    request.defaultSuffix = QStringLiteral("ico");
    request.parent = this;
    const QStringList paths = platform::Dialogs::fileDialog(request);
    // Cancelling the file dialog leaves an empty list, for which value(0) returns an empty text;
    // the callers take that as "do nothing".
    return paths.value(0);
}

void TSVIconsUIFrm::CreateIconClick()
{
    if (!MayChange())
        return;
    uploadFile_ = ChooseIconFile();
    if (uploadFile_.isEmpty())
        return;
    TP->Server.RequestHeaders.clear();
    TP->ID = -1;
    Upload(TKWMethod::MethodCreateIcon, QStringLiteral("Create Icon"), TSVAction::ActionCreate);
}

void TSVIconsUIFrm::ModifyIconClick()
{
    const qint64 id = FocusedID();
    // A negative ID means that no row has the focus, for instance when a double-click or Enter
    // finds an empty grid.
    if (!MayChange() || id < 0)
        return;
    uploadFile_ = ChooseIconFile();
    if (uploadFile_.isEmpty())
        return;
    TP->Server.RequestHeaders = {QStringLiteral("ID: ") + QString::number(id)};
    TP->ID = int(id);
    Upload(TKWMethod::MethodModifyIcon, QStringLiteral("Modify Icon"), TSVAction::ActionModify);
}

void TSVIconsUIFrm::SetEnabled(qint64 ID, bool Enabled)
{
    if (!MayChange())
        return;
    const QString id = QString::number(ID);
    TP->Server.RequestHeaders.clear();
    // The ID comes first and the new state second: switching icon 12 off sends "12" and "0".
    TP->PostParams = {id, Enabled ? QStringLiteral("1") : QStringLiteral("0")};
    TP->ID = int(ID);
    Send(TKWMethod::MethodEnableIcon, QStringLiteral("Enable Icon"), TSVAction::ActionModify,
         QStringLiteral("Setting Enabled State for Icon '") + id + QStringLiteral(".ico'..."));
}

void TSVIconsUIFrm::DeleteIconClick()
{
    const QList<qint64> ids = TargetIDs();
    if (!MayChange() || ids.isEmpty())
        return;
    // Must agree with TargetIDs, which prefers checked rows to the focused one. With none checked,
    // ids holds just the focused icon and the question names it.
    const int checked = FTV->grid()->checkCounts().rows;
    const QString ending = PluralSuffix(checked, false, false, false);
    const QString question = checked > 0 ? QStringLiteral("Delete Selected Icon") + ending + QStringLiteral(" (")
                                               + QString::number(checked) + QStringLiteral(" Selected Item") + ending
                                               + QStringLiteral(")?")
                                         : QStringLiteral("Delete Icon '") + QString::number(ids.first())
                                               + QStringLiteral("'?");
    if (!platform::Dialogs::askYesNo(question, this, true))
        return;
    TP->Server.RequestHeaders.clear();
    TP->PostParams.clear();
    // The IDs go out as one request with one parameter each, so deleting three icons gives a
    // single reply for DeleteReply.
    for (const qint64 id : ids)
        TP->PostParams.append(QString::number(id));
    TP->ID = -1;
    const QString active = ids.size() == 1
                               ? QStringLiteral("Deleting Icon '") + TP->PostParams.first() + QStringLiteral(".ico'...")
                               : QStringLiteral("Deleting ") + QString::number(ids.size()) + QStringLiteral(" Icons...");
    Send(TKWMethod::MethodDeleteIcon, QStringLiteral("Delete Icon"), TSVAction::ActionDelete, active);
}

void TSVIconsUIFrm::CustomizeColumnsClick()
{
    // The key is built from object names, so renaming the form or CC would leave saved column
    // choices behind under the old key.
    CC->UI.Settings.RegKeyPath =
        QStringLiteral("Software\\Tolvaine\\") + ApplicationTitle() + u'\\' + objectName() + u'\\' + CC->objectName();
    CC->Show(true);
}

// Checked rows win; the focused row counts only when nothing is checked. The result is empty when
// there is neither.
QList<qint64> TSVIconsUIFrm::TargetIDs() const
{
    TreeGridModel* grid = FTV->grid();
    QList<qint64> ids;
    for (int r = 0; r < grid->rowCount(); ++r) {
        if (grid->isChecked(grid->index(r, 0)))
            ids.append(grid->tag(grid->index(r, 0)));
    }
    if (ids.isEmpty() && FocusedID() >= 0)
        ids.append(FocusedID());
    return ids;
}

qint64 TSVIconsUIFrm::FocusedID() const
{
    const QModelIndex current = FTV->currentIndex();
    return current.isValid() ? FTV->grid()->tag(current) : -1;
}

void TSVIconsUIFrm::RefreshMenu()
{
    const bool right = Session.Configuration;
    const QModelIndex current = FTV->currentIndex();
    const int checked = FTV->grid()->checkCounts().rows;
    const int image = current.isValid() ? FTV->grid()->row(current).imageIndex : -1;
    // A place below 2 is a menu picture or none at all, so the entry then gets an empty icon.
    const QIcon rowIcon = image >= kFirstIconImage ? QIcon(FTV->images().value(image)) : QIcon();
    CreateMI->setVisible(right);
    ModifyMI->setVisible(right && current.isValid());
    ModifyMI->setIcon(rowIcon);
    DeleteMI->setVisible(right && (current.isValid() || checked > 0));
    if (checked > 0) {
        DeleteMI->setText(QStringLiteral("&Delete ") + QString::number(checked) + QStringLiteral(" Selected Icon")
                          + PluralSuffix(checked, false, false, false) + QStringLiteral(" (Del)"));
        // The deletion concerns the checked rows, so the focused row's picture would be misleading
        // here.
        DeleteMI->setIcon(QIcon());
    } else {
        DeleteMI->setText(QStringLiteral("&Delete Icon (Del)"));
        DeleteMI->setIcon(rowIcon);
    }
}

void TSVIconsUIFrm::OpenPopup(const QPoint& GlobalPosition)
{
    // Rights, focus and check marks can change at any time, so the entries are brought up to date
    // just before the menu opens.
    RefreshMenu();
    PUM->popup(GlobalPosition);
}

bool TSVIconsUIFrm::eventFilter(QObject* watched, QEvent* event)
{
    // Everything but a key press on the grid is left to the base class.
    if (watched != FTV || event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    if (key->modifiers() == Qt::ControlModifier && key->key() == Qt::Key_N) {
        // The menu hides entries that do not apply, but the keys bypass it. The click handlers
        // therefore check the right and the focus themselves.
        CreateIconClick();
    } else if (enter && key->modifiers().testFlag(Qt::ShiftModifier)) {
        if (CloseBtn->isEnabled())
            CloseBtn->click();
    } else if (enter && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        ModifyIconClick();
    } else if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::NoModifier) {
        DeleteIconClick();
    } else {
        return QDialog::eventFilter(watched, event);
    }
    // Returning true keeps the handled key from also reaching the grid.
    return true;
}

// --- Showing and closing --------------------------------------------------------------------------

void TSVIconsUIFrm::showEvent(QShowEvent* event)
{
    if (Settings.Persistent) {
        RestorePlacement();
        // The key has to be set before restoreColumns, which gets no other hint of where the
        // layout is stored.
        FTV->setColumnStateKey(Settings.RegKeyPath, RegKeyRootToHKey(Settings.RegKeyRoot));
        FTV->restoreColumns();
    }
    SetCloseButton(true);
    // Runs after RestorePlacement, so the form already has its restored size when it is
    // positioned.
    PositionForm(this, Position.Parent, Position.Style, Position.Left, Position.Top, false);
    QDialog::showEvent(event);
}

void TSVIconsUIFrm::RestorePlacement()
{
    if (Settings.ImplicitOverrideUI)
        RestoreFormPlacement(this, RegKeyRootToHKey(Settings.RegKeyRoot), Settings.RegKeyPath,
                             QSize(kDefaultWidth, kDefaultHeight));
}

void TSVIconsUIFrm::SavePlacement()
{
    // Lives until the end of the function and so spans both the placement and the column writes.
    const platform::Registry::Batch batch;
    if (Settings.ImplicitOverrideUI)
        SaveFormPlacement(this, RegKeyRootToHKey(Settings.RegKeyRoot), Settings.RegKeyPath);
    FTV->saveColumns();
}

// The Cancel caption, the Escape key and the window's close button all lead here. TPCancelled is
// called by hand after the abort so that running_ is cleared and RequestCancelled is raised before
// the dialog closes.
void TSVIconsUIFrm::reject()
{
    if (running_) {
        TP->Abort();
        TPCancelled();
    }
    done(mrCancel);
}

// Both accept and reject end in done, which makes it the one place where the placement is saved.
// Saving comes first, while the form is still showing; QDialog::done then hides it and sets the
// result that exec returns.
void TSVIconsUIFrm::done(int result)
{
    if (Settings.Persistent)
        SavePlacement();
    QDialog::done(result);
}
