/*
 * Runs the window that shows document types in a tree, either flat or grouped under
 * classifications. Refresh and Expand describe a request in a TSVDTsRequest, SendCommand copies it
 * onto the shared request component TP, and the answer comes back to TPComplete or TPFailure with
 * the request's ID. For the list requests an ID of 0 means the top level, and another ID is the
 * grid key of the classification being expanded. TPComplete picks the handling from the method
 * still set on TP, so a request must set its method before it starts. Replies to the
 * administration commands go on to Commands.
 */
#include "SVDTsUI.h"

#include "CommaText.h"
#include "Dialogs.h"
#include "SVCC.h"
#include "SVDT.h"
#include "SVDTs.h"
#include "SVDTsCommands.h"
#include "SVTKWText.h"
#include "SVTP.h"
#include "TreeGridView.h"

#include <QAction>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QMenu>
#include <QPainter>
#include <QPushButton>


namespace {

Q_LOGGING_CATEGORY(lcDocumentTypes, "stavlin.records.doctypes")

constexpr int kCheckImage = 0;

const QString kListActiveMsg = QStringLiteral("Requesting Document Types - Waiting On Reply...");
// TPFailure compares the status text with this exactly, so a server text that differs in one
// character brings up the failure box again.
const QString kUnavailableDatabase = QStringLiteral("The server has reported an error - 'DB_Server_Unavailable'");

// A closed folder: the picture of a classification.
QPixmap ClassificationPicture()
{
    // A new QPixmap has undefined pixels, so it is made transparent before anything is painted.
    // The larger rectangle reaches x 15 and y 14 with its outline, which still fits the 16 by 16
    // picture.
    QPixmap picture(16, 16);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QColor(0x8a, 0x6d, 0x1f));
    painter.setBrush(QColor(0xf2, 0xd0, 0x6b));
    painter.drawRect(1, 5, 14, 9);
    painter.drawRect(1, 3, 6, 2);
    return picture;
}

}  // namespace

TSVDTsUIFrm::TSVDTsUIFrm() : TSVGridForm(DTFamily())
{
    setMinimumWidth(550);
    // The position in this list is the image index the tree draws, so the check mark must stay
    // first to match kCheckImage, which is 0.
    PUMIL = {TreeGridCheckMark(), TreeGridCheckBox(false), ClassificationPicture()};
    CreateColumns();
    // The filter and the Expand handler both use Commands, which is set only at the end of this
    // constructor. That holds because key presses and expansions come from the user, after
    // construction; other events pass through the filter without touching Commands.
    FTV->installEventFilter(this);
    connect(FTV, &QTreeView::expanded, this, &TSVDTsUIFrm::Expand);

    CreatePopup();
    CreateBottomControls();

    CC = Named(new TSVCC(this), "CC");
    CC->FTV = FTV;
    CC->UI.Settings.Persistent = true;

    TP->OnComplete = [this](const QString& text, const QStringList& headers, int id) { TPComplete(text, headers, id); };
    TP->OnFailure = [this](const QString& text, int code, int id) { TPFailure(text, code, id); };
    // Made last, because the commands connect the menu items that CreatePopup has made by now.
    Commands = new TSVDTsCommands(*this);
}

// The commands filter the tree's viewport; as a child made after the tree they would outlive it.
TSVDTsUIFrm::~TSVDTsUIFrm()
{
    delete Commands;
}

void TSVDTsUIFrm::CreateColumns()
{
    // The check column has to be added first to become column 0. The family's columns then follow
    // from 1, so its first two must be the name and the code for kDTNameColumn and kDTCodeColumn
    // to fit.
    FTV->addCheckColumn();
    FTV->setImages(PUMIL);
    TreeGridModel* grid = FTV->grid();
    for (const TSVRecordColumn& column : DTFamily().Columns)
        FTV->setStoredColumnWidth(grid->addColumn(column.Caption), column.Width);
    // The expand buttons go beside the names, so the check column stays a column of checks; a
    // classification's picture is drawn in the room the leading blanks leave.
    FTV->setTreePosition(kDTNameColumn);
    // The check cell holds "0" or "1", which is shown as a picture and not as text. The blanks
    // exist only in the displayed text; the name cell itself stays without them.
    grid->setDisplayText([](const TreeGridRow& row, int column) {
        if (column == kDTCheckColumn)
            return QString();
        if (column == kDTNameColumn)
            return QStringLiteral("     ") + row.cell(kDTNameColumn);
        return row.cell(column);
    });
    // The result is an index into PUMIL, and -1 means no picture. An unchecked row has none in the
    // check column.
    FTV->setCellImage([](const TreeGridRow& row, int column) {
        if (column == kDTCheckColumn)
            return row.cell(kDTCheckColumn) == u"1" ? kCheckImage : -1;
        return column == kDTNameColumn && row.imageIndex == kClassificationImage ? kClassificationImage : -1;
    });
    FTV->setSortOrder([](int column, int direction) {
        // The first click on a column shows its largest values first.
        const bool ascending = direction == 1;
        return column == kDTCheckColumn ? TreeGridNumberOrder(column, ascending) : TreeGridTextOrder(column, ascending);
    });
    FTV->setShiftClickChecksRange(true);
    // The flag is read each time the tree asks, so setting SelectClassifications after
    // construction still takes effect. With it false, a document type gives false == false and can
    // be checked, while a classification gives true == false and can't; with it true the two swap.
    FTV->setRowCheckable([this](const TreeGridRow& Row) {
        return (Row.imageIndex == kClassificationImage) == SelectClassifications;
    });
}

// The items only; what they do is connected by the commands.
void TSVDTsUIFrm::CreatePopup()
{
    PUM = new QMenu(this);
    PUM->setObjectName(QStringLiteral("PUM"));
    PUMCreateDocumentType = AddPopupItem(PUM, "PUMCreateDocumentType", QStringLiteral("&Create Document Type (Ctrl+N)"));
    PUMModifyDocumentType = AddPopupItem(PUM, "PUMModifyDocumentType", QStringLiteral("&Modify Document Type (Enter)"));
    PUMCopyDocumentType = AddPopupItem(PUM, "PUMCopyDocumentType", QStringLiteral("C&opy Document Type "));
    PUM->addSeparator();
    QMenu* status = AddPopupSubmenu(PUM, "PUMHopperlyCVDocDefaultStatus", QStringLiteral("Hopperly CV Doc Default Status"));
    // A submenu's own action is its entry in the parent menu, so disabling or hiding this one
    // action covers the items below it.
    PUMHopperlyCVDocDefaultStatus = status->menuAction();
    PUMHopperlyCVDocDefaultStatusTV =
        AddPopupItem(status, "PUMHopperlyCVDocDefaultStatusTV", QStringLiteral("...Apply Tutorvale"));
    PUMHopperlyCVDocDefaultStatusCV =
        AddPopupItem(status, "PUMHopperlyCVDocDefaultStatusCV", QStringLiteral("...Apply CampusVue"));
    QMenu* active = AddPopupSubmenu(PUM, "PUMEF_Exclude", QStringLiteral("Active Status"));
    PUMEF_Exclude = active->menuAction();
    PUMEF_Exclude_Enabled = AddPopupItem(active, "PUMEF_Exclude_Enabled", QStringLiteral("...&Enabled"));
    PUMEF_Exclude_Disabled = AddPopupItem(active, "PUMEF_Exclude_Disabled", QStringLiteral("...&Disabled"));
    PUM->addSeparator();
    PUMDeleteDocumentType = AddPopupItem(PUM, "PUMDeleteDocumentType", QStringLiteral("&Delete Document Type (Del)"));
    PUM->addSeparator();
    QMenu* classifications = AddPopupSubmenu(PUM, "PUMClassifications", QStringLiteral("C&lassifications"));
    PUMClassifications = classifications->menuAction();
    PUMClassificationsCreate = AddPopupItem(classifications, "PUMClassificationsCreate", QStringLiteral("&Create"));
    PUMClassificationsModifyName =
        AddPopupItem(classifications, "PUMClassificationsModifyName", QStringLiteral("&Modify Name"));
    classifications->addSeparator();
    PUMClassificationsModifyModuleID =
        AddPopupItem(classifications, "PUMClassificationsModifyModuleID", QStringLiteral("Modify Module ID (CampusVue)"));
    classifications->addSeparator();
    PUMClassificationsDelete = AddPopupItem(classifications, "PUMClassificationsDelete", QStringLiteral("&Delete"));
    PUM->addSeparator();
    PUMExportDTs = AddPopupItem(PUM, "PUMExportDTs", QStringLiteral("Export Document Types"));
    PUM->addSeparator();
    const TSVCheckCommands checks = AddCheckCommands(PUM, FTV);
    PUMSelectAll = checks.SelectAll;
    PUMDeselectAll = checks.DeselectAll;
    PUMInvertSelection = checks.InvertSelection;
    PUM->addSeparator();
    PUMCustomizeColumns = AddPopupItem(PUM, "PUMCustomizeColumns", QStringLiteral("C&ustomize Columns"));
    connect(PUMCustomizeColumns, &QAction::triggered, this, [this] { ShowColumnChooser(CC); });
}

void TSVDTsUIFrm::CreateBottomControls()
{
    RefreshBtn = Named(new QPushButton(QStringLiteral("&Refresh"), this), "RefreshBtn");
    RefreshBtn->setAutoDefault(false);
    connect(RefreshBtn, &QPushButton::clicked, this, &TSVDTsUIFrm::Refresh);
    GroupByClassificationsChk =
        Named(new QCheckBox(QStringLiteral("Group by C&lassifications"), this), "GroupByClassificationsChk");
    // Checked before the signal is connected; the other way round, building the window would
    // already send a request.
    GroupByClassificationsChk->setChecked(true);
    // The component's calls change the box too, and reload as a click does.
    connect(GroupByClassificationsChk, &QCheckBox::toggled, this, &TSVDTsUIFrm::Refresh);
    ButtonRow->insertWidget(0, RefreshBtn);
    ButtonRow->insertWidget(1, GroupByClassificationsChk);
}

void TSVDTsUIFrm::Refresh()
{
    TSVDTsRequest request;
    request.MethodText = QStringLiteral("Enum DTs");
    request.ActiveMsg = kListActiveMsg;
    // The grouped request names a parent classification, and "0" asks for the top level. The
    // request's ID also stays 0, which makes FillGrouped clear the tree before it fills it.
    if (GroupByClassificationsChk->isChecked()) {
        request.Method = TKWMethod::MethodEnumDTsByClassification;
        request.PostParams = {BoolToFlag(ForFiles), QStringLiteral("0")};
    } else {
        request.Method = TKWMethod::MethodEnumDTs;
        request.PostParams = {BoolToFlag(ForFiles)};
    }
    SetLoading(true);
    SendCommand(request);
}

// The request component copies every setting when it starts, so the list's own status text goes
// back at once for its next load.
void TSVDTsUIFrm::SendCommand(const TSVDTsRequest& Request)
{
    // The list's text is saved first because the next lines may overwrite it. A command with its
    // own text shows that text while it runs, and a later request with an empty ActiveMsg gets the
    // list's text again.
    const QString listActiveMsg = TP->UI.Parent.ActiveMsg;
    TP->Server.Method = Request.Method;
    if (Request.MethodText)
        TP->Server.MethodText = *Request.MethodText;
    TP->Server.RequestHeaders = Request.RequestHeaders;
    TP->UI.Parent.ActiveMsg = Request.ActiveMsg.isEmpty() ? listActiveMsg : Request.ActiveMsg;
    TP->PostParams = Request.PostParams;
    TP->ID = Request.ID;
    ShowStatus(TP->UI.Parent.ActiveMsg);
    TP->GetData();
    TP->UI.Parent.ActiveMsg = listActiveMsg;
}

// A classification asks for its contents while its only child is still the placeholder; one asked
// for before keeps its placeholder when a newer request stopped that one, so it asks again.
void TSVDTsUIFrm::Expand(const QModelIndex& row)
{
    Commands->EndDrag();
    const TreeGridModel* grid = FTV->grid();
    const TSVDTRowKey key = DTRowKey(*grid, row);
    // A classification whose contents are loaded has lost its placeholder, so opening it again
    // sends nothing. Document types stop here too.
    if (key.Kind != TSVDTRowKind::Classification || !grid->hasPlaceholder(row))
        return;
    TSVDTsRequest request;
    request.Method = TKWMethod::MethodEnumDTsByClassification;
    request.ActiveMsg = kListActiveMsg;
    // The server gets the classification's plain positive ID, while the request's own ID carries
    // the grid's key, by which FillGrouped finds the row again when the reply arrives.
    request.PostParams = {BoolToFlag(ForFiles), QString::number(key.ID)};
    request.ID = int(DTGridTag(key));
    SendCommand(request);
}

void TSVDTsUIFrm::TPComplete(const QString& ResponseText, const QStringList& ResponseHeaders, int ID)
{
    SetLoading(false);
    SetFailed(false);
    const TKWMethod method = TP->Server.Method;
    // The empty reply is tested before the method, so it never reaches the fill methods or the
    // commands. Whatever branch runs, the owner is told last, when the tree already shows the
    // reply.
    if (IsEmptyListReply(ResponseText))
        ReportNoChildren(ID);
    else if (method == TKWMethod::MethodEnumDTs)
        FillFlat(ReadListReply(ResponseText));
    else if (method == TKWMethod::MethodEnumDTsByClassification)
        FillGrouped(ReadListReply(ResponseText), ID);
    else if (!Commands->Replied(method, ResponseText, ID))
        qCWarning(lcDocumentTypes) << "The document types window does not handle the reply of method" << int(method);
    NotifyOwner(ResponseText, ResponseHeaders);
}

void TSVDTsUIFrm::NotifyOwner(const QString& ResponseText, const QStringList& ResponseHeaders)
{
    if (OwnerComplete)
        OwnerComplete(ResponseText, ResponseHeaders);
}

// An expansion's request carries the grid's key of its classification.
void TSVDTsUIFrm::ReportNoChildren(int ID)
{
    // Collapsing leaves the placeholder in place, so the next expansion of this classification
    // asks the server again.
    if (ID != 0)
        FTV->collapse(FTV->grid()->find(ID));
    // With no rows in the tree at all there is nothing the message could refer to, so it is left
    // out.
    if (FTV->grid()->rowCount() == 0)
        return;
    platform::Dialogs::tell(
        platform::DialogIcon::Information,
        QStringLiteral("There are no Sub-Classifications or Document Types available for the requested classification."),
        this);
}

void TSVDTsUIFrm::FillFlat(const ListReply& rows)
{
    TreeGridModel* grid = FTV->grid();
    // The whole tree is replaced, and with it the checks. A row with the fields 12, Invoice and
    // INV gets the tag 12 and the cells "0", Invoice and INV, where "0" means unchecked.
    grid->clear();
    FTV->setRootIsDecorated(false);
    grid->beginBatch();
    for (const ListReplyRow& fields : rows)
        grid->addRow({}, fields.value(0).toLongLong(),
                     {QStringLiteral("0"), fields.value(1).toString(), fields.value(2).toString()});
    grid->endBatch();
}

// Negative IDs are classifications; a classification's contents replace its placeholder.
void TSVDTsUIFrm::FillGrouped(const ListReply& rows, int ID)
{
    TreeGridModel* grid = FTV->grid();
    // Only a top-level reply starts over. The reply to an expansion adds to the tree, so rows and
    // checks elsewhere stay.
    if (ID == 0)
        grid->clear();
    FTV->setRootIsDecorated(true);
    const QModelIndex parent = ID != 0 ? grid->find(ID) : QModelIndex();
    grid->beginBatch();
    for (const ListReplyRow& fields : rows) {
        const qint64 id = fields.value(0).toLongLong();
        // The sign tells the two kinds apart and is dropped for the key: a row with ID -7 becomes
        // the classification with ID 7, and Expand later sends "7" for it.
        if (id < 0) {
            const TSVDTRowKey key{TSVDTRowKind::Classification, -id};
            const QModelIndex row = grid->addExpansionRow(parent, DTGridTag(key), {QStringLiteral("0"), fields.value(1).toString()});
            // Without a valid row there is nothing to carry the picture, the state or the
            // placeholder, so the entry is skipped and the rest of the reply still goes in.
            if (!row.isValid())
                continue;
            grid->setImageIndex(row, kClassificationImage);
            // The third field is a number for a classification and is kept as the row's state
            // index; for a document type the same field is the text of the code column.
            grid->setStateIndex(row, fields.value(2).toInt());
            // The placeholder gives the row an expand button and marks its contents as not yet
            // loaded, which is what Expand tests.
            grid->addPlaceholder(row);
        } else {
            grid->addExpansionRow(parent, id, {QStringLiteral("0"), fields.value(1).toString(), fields.value(2).toString()});
        }
    }
    grid->endBatch();
}

void TSVDTsUIFrm::TPFailure(const QString& StatusText, int StatusCode, int ID)
{
    // Loading ends on failure as it does on success; the failed mark stays until a later reply
    // makes TPComplete clear it.
    SetLoading(false);
    SetFailed(true);
    // An expansion's request carries the grid's key of its classification; the box names the tag.
    if (StatusText != kUnavailableDatabase)
        ShowFailureBox(StatusText, StatusCode, ID < 0 ? int(-qint64(ID)) : ID);
    if (OwnerFailure)
        OwnerFailure(StatusText, StatusCode);
}

// The code column starts hidden whatever the stored columns say; the close button keeps the
// kind the component's call gave it.
void TSVDTsUIFrm::showEvent(QShowEvent* event)
{
    // The base class goes first so that hiding the code column has the last word. This runs at
    // each show event, so a code column made visible in between is hidden again.
    TSVGridForm::showEvent(event);
    FTV->setColumnVisible(kDTCodeColumn, false);
    FTV->setFocus();
}

bool TSVDTsUIFrm::eventFilter(QObject* watched, QEvent* event)
{
    // Space, Ctrl+A, Ctrl+E, Ctrl+I and the menu key are the tree's own.
    if (watched == FTV && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        Commands->PreparePopupAtPointer();
        // Returning true keeps the key from the tree. The closing keys are tried first, and a key
        // they take never reaches the commands; a key neither takes goes on to the tree.
        return CloseKeyPress(key) || Commands->TreeKeyPress(key);
    }
    return TSVGridForm::eventFilter(watched, event);
}
