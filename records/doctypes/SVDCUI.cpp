/*
 * Runs the cubbet editor: the user picks a server folder in a tree, the pick becomes the path, and
 * OK sends name and path. Two request components work side by side: TP carries the record,
 * FolderTP the drives, subfolders and new folders. A subfolder or new-folder request takes its
 * tree node's number as its ID, and FolderComplete uses the method and that ID to put the reply
 * where it belongs. The drives are asked for once the view reply has filled the fields, or on
 * showing for a create. kelmarsh_, set before showing, switches fields, labels and the methods
 * sent.
 */
#include "SVDCUI.h"

#include "SVDC.h"

#include "CommaText.h"
#include "Dialogs.h"
#include "SVLUS.h"
#include "SVTKWPlacement.h"
#include "SVTP.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStyle>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

namespace {

// The pictures of the tree: a fixed drive (the server's drive type 3), any other drive, a folder.
enum TreeImage { kFixedDriveImage = 0, kOtherDriveImage = 1, kFolderImage = 2 };
// Numbers start at 1, so 0, which Qt gives for a node without this data, stands for no node. A
// reply finds its node by number, not by pointer, because the tree may have been cleared in the
// meantime.
constexpr int kNodeIDRole = Qt::UserRole;

QIcon TreeIcon(int Image)
{
    switch (Image) {
    case kFixedDriveImage:
        return QApplication::style()->standardIcon(QStyle::SP_DriveHDIcon);
    case kOtherDriveImage:
        return QApplication::style()->standardIcon(QStyle::SP_DriveNetIcon);
    case kFolderImage:
        return QApplication::style()->standardIcon(QStyle::SP_DirIcon);
    default:
        return {};
    }
}

// A node whose subfolders are not loaded yet holds one child without text.
bool IsPlaceholder(const QTreeWidgetItem* Node)
{
    // A null node is no placeholder, which lets callers pass child(0) of a node without children.
    return Node && Node->text(0).isEmpty();
}

// A new folder's name becomes one level of a server path: a separator or a dot name would make
// the server create or reach a folder other than the one the tree then shows.
bool IsFolderName(const QString& Name)
{
    return !Name.contains(QLatin1Char('\\')) && !Name.contains(QLatin1Char('/')) && Name != u"." && Name != u"..";
}

}  // namespace

TSVDCUIFrm::TSVDCUIFrm() : TSVRecordUIFrm(DCFamily())
{
    CreateNameRow();
    CreateTree();
    CreatePathRow();

    FolderTP = Named(new TSVTP(this), "FolderTP");
    FolderTP->OnComplete = [this](const QString& text, const QStringList&, int id) { FolderComplete(text, id); };
    FolderTP->OnFailure = [this](const QString& text, int code, int id) { FolderFailure(text, code, id); };

    // The record's view reply fills the fields first (the base's reaction); then the mode's
    // fields show and the folder tree loads.
    const TOnCompleteEvent recordComplete = TP->OnComplete;
    TP->OnComplete = [this, recordComplete](const QString& text, const QStringList& headers, int id) {
        // Read before the base reacts, since its reaction may change the action.
        const bool viewing = TP->Action == TSVAction::ActionView;
        recordComplete(text, headers, id);
        if (viewing)
            RecordShown();
    };
}

// The field lookup of the portal's cubbet lies where the name is: one of the two shows, by mode.
void TSVDCUIFrm::CreateNameRow()
{
    UDFLUS = Named(new TSVLUS(this), "UDFLUS");
    UDFLUS->TP = TP;
    UDFLUS->SetStyle(TKWSVLUSStyle::LUSStyleUDF);
    UDFLUS->Required = true;
    UDFLUS->AllowManualInput = false;
    UDFLUS->UDFFilterToFormat = -1;
    UDFLUS->UDFType = TKWUDFType::UDFType_All;
    UDFLUS->OnValueChange = [this](QObject*) { UpdateOKEnabled(); };
    UDFLUS->OnTextChange = [this](QObject*) { UpdateOKEnabled(); };
    UDFLUS->hide();

    LeaveOutNameField();
    auto* nameBox = Named(new QWidget(this), "NameBox");
    auto* nameLayout = new QHBoxLayout(nameBox);
    nameLayout->setContentsMargins(0, 0, 0, 0);
    nameLayout->addWidget(NameTxt);
    nameLayout->addWidget(UDFLUS);
    NameTxt->show();
    AddField(NameLbl, nameBox);
}

void TSVDCUIFrm::CreateTree()
{
    TV = Named(new QTreeWidget(this), "TV");
    TV->setHeaderHidden(true);
    TV->setColumnCount(1);
    TV->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TV->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(TV, &QTreeWidget::itemExpanded, this, &TSVDCUIFrm::TVExpanded);
    // The selection, not the current node: a view sets a current node of its own when it takes the
    // focus, which must not replace the record's path.
    connect(TV, &QTreeWidget::itemSelectionChanged, this, [this] { TVChange(TV->selectedItems().value(0)); });
    connect(TV, &QWidget::customContextMenuRequested, this, [this](const QPoint& where) {
        // A right click first selects the node under it, so that the menu speaks of that node; on
        // empty space the selection stays as it was.
        if (QTreeWidgetItem* node = TV->itemAt(where))
            TV->setCurrentItem(node);
        PUMPopup();
        PUM->popup(TV->viewport()->mapToGlobal(where));
    });
    PUM = Named(new QMenu(this), "PUM");
    PUMCreateFolder = PUM->addAction(QString(), this, &TSVDCUIFrm::PUMCreateFolderClick);
    PUMCreateFolder->setObjectName(QStringLiteral("PUMCreateFolder"));
}

// The path shows above the tree it is chosen in; the two show and hide together.
void TSVDCUIFrm::CreatePathRow()
{
    PathLbl = Named(new QLabel(QStringLiteral("Path:"), this), "PathLbl");
    PathTxt = Named(new QLineEdit(this), "PathTxt");
    PathTxt->setMaxLength(255);
    // The path comes from the tree or the view reply and cannot be typed. Click focus keeps the
    // field out of the Tab order but lets its text be selected and copied.
    PathTxt->setReadOnly(true);
    PathTxt->setFocusPolicy(Qt::ClickFocus);
    connect(PathTxt, &QLineEdit::textChanged, this, [this] { UpdateOKEnabled(); });
    auto* pathBox = Named(new QWidget(this), "PathBox");
    auto* pathLayout = new QVBoxLayout(pathBox);
    pathLayout->setContentsMargins(0, 0, 0, 0);
    pathLayout->addWidget(PathTxt);
    pathLayout->addWidget(TV, 1);
    AddField(PathLbl, pathBox);
}

// Only notes the mode; the fields switch in ShowModeFields when the view reply has come. It must
// run before that reply is read, because LoadReply takes the values in an order that depends on
// it.
void TSVDCUIFrm::PrepareViewDC(bool Kelmarsh)
{
    kelmarsh_ = Kelmarsh;
}

void TSVDCUIFrm::PrepareCreateDC()
{
    NameTxt->show();
}

void TSVDCUIFrm::ShowModeFields()
{
    NameTxt->setVisible(!kelmarsh_);
    UDFLUS->setVisible(kelmarsh_);
}

void TSVDCUIFrm::RecordShown()
{
    ShowModeFields();
    if (kelmarsh_)
        UDFLUS->SetFocus();
    else
        NameTxt->setFocus();
    UpdateOKEnabled();
    RequestDrives();
}

// OK needs a path and, by mode, a name or a chosen field. Blanks alone do not count as a name or a
// path.
bool TSVDCUIFrm::InputComplete() const
{
    const bool named = kelmarsh_ ? !UDFLUS->Text().isEmpty() : !NameTxt->text().trimmed().isEmpty();
    return named && !PathTxt->text().trimmed().isEmpty();
}

QStringList TSVDCUIFrm::WireFields() const
{
    return {NameTxt->text(), PathTxt->text()};
}

// The two modes have different replies: the portal's holds path, field value and field text, a
// cubbet's holds name and path. A missing value reads as empty.
void TSVDCUIFrm::LoadReply(const QStringList& Fields)
{
    if (kelmarsh_) {
        PathTxt->setText(Fields.value(0));
        UDFLUS->SetValue({Fields.value(1)});
        UDFLUS->SetText(Fields.value(2));
    } else {
        NameTxt->setText(Fields.value(0));
        PathTxt->setText(Fields.value(1));
    }
}

void TSVDCUIFrm::OKBtnClick()
{
    // From here on closing only hides the window: the request goes on and its end still reaches
    // the record component.
    SetCancelRole(QStringLiteral("Close"), mrIgnore);
    if (TP->Action == TSVAction::ActionCreate) {
        SendRecord(Family().MethodCreate, Family().MethodText("Create"), WireFields(),
                   QStringLiteral("Creating Document Cubbet - Waiting On Reply..."));
    } else if (TP->Action == TSVAction::ActionModify && kelmarsh_) {
        // The portal's cubbet is changed without an ID, just as it is asked for without one.
        SendRecord(TKWMethod::MethodModifyP2P, QStringLiteral("Modify KM"), {PathTxt->text(), UDFLUS->Value().value(0)},
                   QStringLiteral("Modifying Kelmarsh - Waiting On Reply..."));
    } else if (TP->Action == TSVAction::ActionModify) {
        // A modify puts the ID before the fields of a create: ID, name, path.
        SendRecord(Family().MethodModify, Family().MethodText("Modify"), QStringList{IDText()} + WireFields(),
                   Family().ModifyingMsg());
    }
}

void TSVDCUIFrm::setVisible(bool visible)
{
    // The cubbet's window is never kept above other windows.
    if (visible && !isVisible())
        Position.StayOnTop = false;
    TSVRecordUIFrm::setVisible(visible);
}

void TSVDCUIFrm::showEvent(QShowEvent* event)
{
    TSVRecordUIFrm::showEvent(event);
    // A restored size keeps, but the window is always placed by its position settings.
    PositionForm(this, Position.Parent, Position.Style, Position.Left, Position.Top, false);
    NameLbl->setText(kelmarsh_ ? QStringLiteral("&UDF:") : QStringLiteral("&Name:"));
    // The label's access key goes to its buddy, so the buddy must be the field that shows in this
    // mode.
    NameLbl->setBuddy(kelmarsh_ ? static_cast<QWidget*>(UDFLUS->ComboBox) : NameTxt);
    // Other actions wait for RecordShown, which sets the focus and asks for the drives after the
    // view reply.
    if (TP->Action != TSVAction::ActionCreate)
        return;
    if (NameTxt->isVisible())
        NameTxt->setFocus();
    else if (UDFLUS->isVisible())
        UDFLUS->SetFocus();
    RequestDrives();
}

void TSVDCUIFrm::done(int result)
{
    // Ends a folder request still running, whose reply would come to a closed window. The record's
    // own request on TP is not stopped here.
    FolderTP->Abort();
    TSVRecordUIFrm::done(result);
}

// Folder tree -------------------------------------------------------------------------------------

QString TSVDCUIFrm::ServerPath(const QTreeWidgetItem* Node)
{
    // Walks up to the drive, putting the folder names in front one by one. The drive gives just
    // its letter and colon: in "Local Disk (C:)" the parenthesis is at position 11, so the two
    // characters from 12 are "C:". Node must not be null.
    QStringList names;
    for (; Node->parent(); Node = Node->parent())
        names.prepend(Node->text(0));
    const QString& driveText = Node->text(0);
    names.prepend(driveText.mid(driveText.indexOf(QLatin1Char('(')) + 1, 2));
    return names.join(QLatin1Char('\\'));
}

// FolderTP serves one kind of request after another, so connection, texts, method, headers and
// parameters are set afresh here. RequestID comes back with the reply or the failure. The status
// display is the record's, so folder requests report in the same place.
void TSVDCUIFrm::SendFolderRequest(TKWMethod Method, const QString& MethodText, const QString& ActiveMsg,
                                   const QStringList& Params, int RequestID)
{
    CopyConnection(*TP, *FolderTP);
    FolderTP->UI.Display = false;
    FolderTP->UI.Hourglass = TP->UI.Hourglass;
    FolderTP->UI.Settings.Persistent = false;
    FolderTP->UI.Parent.StatusPanel = TP->UI.Parent.StatusPanel;
    FolderTP->UI.Parent.StatusLabel = TP->UI.Parent.StatusLabel;
    FolderTP->UI.Parent.PB = TP->UI.Parent.PB;
    FolderTP->UI.Parent.ActiveMsg = ActiveMsg;
    FolderTP->UI.Parent.IdleMsg = QStringLiteral("Idle");
    FolderTP->Server.Method = Method;
    FolderTP->Server.MethodText = MethodText;
    FolderTP->Server.RequestHeaders.clear();
    FolderTP->PostParams = Params;
    FolderTP->ID = RequestID;
    FolderTP->GetData();
}

// The drives belong to no node, so the request carries the record's ID. DrivesLoaded does not use
// it, but a failure is reported with it.
void TSVDCUIFrm::RequestDrives()
{
    SendFolderRequest(TKWMethod::MethodEnumServerDrives, QStringLiteral("Enum Server Drives"),
                      QStringLiteral("Requesting Usable Server Drives - Waiting On Reply..."), {}, TP->ID);
}

void TSVDCUIFrm::TVChange(QTreeWidgetItem* Node)
{
    // Clearing the tree leaves nothing selected. The path then stays, so a viewed cubbet keeps its
    // path while the drives load.
    if (Node)
        PathTxt->setText(ServerPath(Node));
}

void TSVDCUIFrm::TVExpanded(QTreeWidgetItem* Node)
{
    // Opening a node also selects it, which puts its path into PathTxt.
    TV->setCurrentItem(Node);
    // A named first child means the level is loaded already, and no child means there is nothing
    // to load.
    if (!IsPlaceholder(Node->child(0)))
        return;
    SendFolderRequest(TKWMethod::MethodEnumSubDirs, QStringLiteral("Enum SubDirs"),
                      QStringLiteral("Requesting Subdirectories - Waiting On Reply..."), {ServerPath(Node)},
                      Node->data(0, kNodeIDRole).toInt());
}

void TSVDCUIFrm::PUMPopup()
{
    const QTreeWidgetItem* selected = TV->selectedItems().value(0);
    PUMCreateFolder->setVisible(selected != nullptr);
    if (selected)
        PUMCreateFolder->setText(QStringLiteral("&Create Folder within '") + selected->text(0) + QStringLiteral("'"));
}

void TSVDCUIFrm::PUMCreateFolderClick()
{
    const QTreeWidgetItem* selected = TV->selectedItems().value(0);
    if (!selected)
        return;
    platform::InputBoxRequest ask;
    ask.title = QStringLiteral("Create Folder");
    ask.prompt = QStringLiteral("Please specify a name for the Folder:");
    ask.parent = this;
    const QString name = platform::Dialogs::inputBox(ask).value_or(QString());
    // A cancelled box and an empty name both end here without a request.
    if (name.isEmpty())
        return;
    if (!IsFolderName(name)) {
        ShowInputWarning(QStringLiteral("A folder name cannot contain \\ or / and cannot be . or .."));
        return;
    }
    // The full path of the new folder is sent, for instance "C:\Data\2024" for 2024 below Data.
    // The parent's number is the request ID, so that FolderCreated can find the parent again.
    SendFolderRequest(TKWMethod::MethodCreateFolder, QStringLiteral("Create Folder"),
                      QStringLiteral("Creating Folder '") + name + QStringLiteral("' - Waiting On Reply..."),
                      {ServerPath(selected) + QLatin1Char('\\') + name}, selected->data(0, kNodeIDRole).toInt());
}

// Without a parent the node becomes a drive at the top. HasSubfolders adds the child without text
// that lets the node be opened and makes TVExpanded ask for its folders the first time.
QTreeWidgetItem* TSVDCUIFrm::NewNode(QTreeWidgetItem* Parent, const QString& Text, int Image, bool HasSubfolders)
{
    auto* node = Parent ? new QTreeWidgetItem(Parent) : new QTreeWidgetItem(TV);
    node->setText(0, Text);
    node->setIcon(0, TreeIcon(Image));
    node->setData(0, kNodeIDRole, ++nextNodeID_);
    if (HasSubfolders)
        new QTreeWidgetItem(node);
    return node;
}

// Searches the whole tree and gives null when the node is gone, which callers must allow for.
QTreeWidgetItem* TSVDCUIFrm::Node(int NodeID) const
{
    for (QTreeWidgetItemIterator it(TV); *it; ++it) {
        if ((*it)->data(0, kNodeIDRole).toInt() == NodeID && !IsPlaceholder(*it))
            return *it;
    }
    return nullptr;
}

void TSVDCUIFrm::FolderComplete(const QString& ResponseText, int ID)
{
    // FolderTP still holds the method of the request just answered, which tells the replies apart.
    switch (FolderTP->Server.Method) {
    case TKWMethod::MethodEnumServerDrives:
        DrivesLoaded(ResponseText);
        break;
    case TKWMethod::MethodEnumSubDirs:
        SubfoldersLoaded(ResponseText, ID);
        break;
    case TKWMethod::MethodCreateFolder:
        FolderCreated(ResponseText, ID);
        break;
    default:
        break;
    }
}

void TSVDCUIFrm::FolderFailure(const QString& StatusText, int StatusCode, int ID)
{
    ReportFailure(StatusText, StatusCode, ID, TP->Action);
}

// Replaces the whole tree. A row holds the drive's text, its type and whether it has subfolders.
// Node numbers go on counting across the clear, so a late reply for a removed node finds nothing.
void TSVDCUIFrm::DrivesLoaded(const QString& ResponseText)
{
    TV->show();
    TV->setUpdatesEnabled(false);
    TV->clear();
    for (const ListReplyRow& row : ReadListReply(ResponseText)) {
        const int image = row.value(1) == u"3" ? kFixedDriveImage : kOtherDriveImage;
        NewNode(nullptr, row.value(0).toString(), image, row.value(2) == u"1");
    }
    TV->setUpdatesEnabled(true);
}

// The first row takes over the placeholder, giving it text, icon and number; later rows then find
// a named first child and are added as new nodes. With the rows Data and Scans, Data fills the
// placeholder and Scans is added.
void TSVDCUIFrm::SubfoldersLoaded(const QString& ResponseText, int NodeID)
{
    QTreeWidgetItem* parent = Node(NodeID);
    // An empty reply leaves the placeholder in place, so opening the node again asks the server
    // again.
    if (IsEmptyListReply(ResponseText) || !parent)
        return;
    TV->setUpdatesEnabled(false);
    for (const ListReplyRow& row : ReadListReply(ResponseText)) {
        QTreeWidgetItem* placeholder = parent->child(0);
        if (IsPlaceholder(placeholder)) {
            placeholder->setText(0, row.value(0).toString());
            placeholder->setIcon(0, TreeIcon(kFolderImage));
            placeholder->setData(0, kNodeIDRole, ++nextNodeID_);
            if (row.value(1) == u"1")
                new QTreeWidgetItem(placeholder);
        } else {
            NewNode(parent, row.value(0).toString(), kFolderImage, row.value(1) == u"1");
        }
    }
    TV->setUpdatesEnabled(true);
}

// What happens depends on the parent's children. None: it gets a placeholder. Loaded ones: the new
// folder joins them. A placeholder: nothing is added, since opening the node will fetch the new
// folder with the rest.
void TSVDCUIFrm::FolderCreated(const QString& Name, int NodeID)
{
    QTreeWidgetItem* parent = Node(NodeID);
    if (!parent)
        return;
    if (parent->childCount() == 0)
        new QTreeWidgetItem(parent);  // the node can now be opened to show its new folder
    else if (!IsPlaceholder(parent->child(0)))
        NewNode(parent, Name, kFolderImage, false);
}
