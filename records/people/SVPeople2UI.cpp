#include "SVPeople2UI.h"

#include "CommaText.h"
#include "Dialogs.h"
#include "SVCC.h"
#include "SVPeople2.h"
#include "SVPeople2Bulk.h"
#include "SVPeople2Commands.h"
#include "SVPeople2Profiles.h"
#include "SVTKWProfiles.h"
#include "SVTP.h"
#include "TreeGridView.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScopeGuard>


Q_LOGGING_CATEGORY(lcPeople, "stavlin.records.people")

namespace {

constexpr int kCheckImage = 0;
// The kind pictures follow the two selection pictures, in the order of the kinds.
constexpr int kFirstKindImage = 2;

const QString kGroupHeader = QStringLiteral("OUs");

QPixmap Picture(void (*draw)(QPainter&))
{
    QPixmap picture(16, 16);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    draw(painter);
    return picture;
}

void DrawPerson(QPainter& painter)
{
    painter.setPen(Qt::darkBlue);
    painter.setBrush(QColor(0x9b, 0xb8, 0xe0));
    painter.drawEllipse(5, 1, 6, 6);
    painter.drawRoundedRect(3, 8, 10, 7, 3, 3);
}

void DrawDepartment(QPainter& painter)
{
    painter.setPen(Qt::darkGreen);
    painter.setBrush(QColor(0xb8, 0xe0, 0x9b));
    painter.drawRect(2, 5, 12, 10);
    painter.drawLine(8, 15, 8, 11);
    painter.drawLine(2, 5, 8, 1);
    painter.drawLine(8, 1, 14, 5);
}

void DrawOrganization(QPainter& painter)
{
    painter.setPen(Qt::darkRed);
    painter.setBrush(QColor(0xe0, 0xb8, 0x9b));
    painter.drawRect(1, 4, 6, 11);
    painter.drawRect(8, 1, 7, 14);
    for (int y = 4; y <= 12; y += 4)
        painter.drawLine(10, y, 13, y);
}

QString NameOfReplyRow(const ListReplyRow& Fields, int Kind)
{
    if (Kind == kPeoplePersonKind)
        return PersonName(Fields.value(1).toString(), Fields.value(2).toString());
    return IsPeopleUnitKind(Kind) ? Fields.value(3).toString() : QString();
}

// Sets the header line of that name, or adds it when the request has none.
void SetHeaderLine(QStringList& Lines, const QString& Name, const QString& Value)
{
    const QString line = Name + QStringLiteral(": ") + Value;
    for (QString& existing : Lines) {
        const qsizetype colon = existing.indexOf(u':');
        if (colon > 0 && QStringView(existing).left(colon).compare(Name, Qt::CaseInsensitive) == 0) {
            existing = line;
            return;
        }
    }
    Lines.append(line);
}

// A missing or unreadable value counts as grouping, as EnumPeople2 always asks for it.
bool GroupsByUnit(const QStringList& Lines)
{
    bool number = false;
    const int value = ResponseHeaderValue(Lines, kGroupHeader).trimmed().toInt(&number);
    return !number || value != 0;
}

// Their replies are not read, and the close button stays as it was.
bool IsUnreadReply(TKWMethod Method)
{
    switch (Method) {
    case TKWMethod::MethodAddAssociation:
    case TKWMethod::MethodRemoveAssociation:
    case TKWMethod::MethodAddSC:
    case TKWMethod::MethodRemoveSC:
    case TKWMethod::MethodModifyPerson_EF_Exclude:
    case TKWMethod::MethodModifyPerson_LO_DF:
    case TKWMethod::MethodCloneSettings_SearchOptions:
    case TKWMethod::MethodCloneSettings_CustomSearchForm:
        return true;
    default:
        return false;
    }
}

}  // namespace

bool IsPeopleKind(int ImageIndex)
{
    return ImageIndex >= kPeoplePersonKind && ImageIndex <= kPeopleOrganizationKind;
}

bool IsPeopleUnitKind(int ImageIndex)
{
    return ImageIndex == kPeopleDepartmentKind || ImageIndex == kPeopleOrganizationKind;
}

bool IsPeopleAdministrator()
{
    return CurrentProfile.Role == 0;
}

QString PersonName(const QString& Last, const QString& First)
{
    if (Last.isEmpty() || First.isEmpty())
        return Last + First;
    return Last + QStringLiteral(", ") + First;
}

TSVPeople2UIFrm::TSVPeople2UIFrm() : TSVGridForm(People2Family())
{
    // Other lists are named by their plural; the settings of this window live under its own name.
    setObjectName(QStringLiteral("SVPeople2UIFrm"));
    PUMIL = {TreeGridCheckMark(), TreeGridCheckBox(false), Picture(DrawPerson), Picture(DrawDepartment),
             Picture(DrawOrganization)};
    FTV->setImages(PUMIL);
    FTV->setRootIsDecorated(true);
    FTV->setTreePosition(kPeopleNameColumn);
    FTV->setUniformRowHeights(true);
    FTV->showSelectionWithoutFocus();
    FTV->installEventFilter(this);
    CreateColumns();
    connect(FTV, &QTreeView::expanded, this, &TSVPeople2UIFrm::Expand);

    CreatePopup();
    CreateBottomControls();

    CC = Named(new TSVCC(this), "CC");
    CC->FTV = FTV;
    CC->UI.Settings.Persistent = true;

    // Enter in the filter edit is no confirmation, until a failure makes the button the default.
    CloseBtn->setAutoDefault(false);
    TP->OnComplete = [this](const QString& text, const QStringList& headers, int id) { TPComplete(text, headers, id); };
    TP->OnFailure = [this](const QString& text, int code, int id) { TPFailure(text, code, id); };
    SetReplyHandler(TKWMethod::MethodEnumPeople2, [this](const QString& text, const QStringList& headers, int id) {
        LevelArrived(text, headers, id);
    });
    Commands = new TSVPeople2Commands(*this);
    Bulk = new TSVPeople2Bulk(*this);
    Profiles = new TSVPeople2Profiles(*this);
}

// The commands filter the tree's viewport and reach into this window; as a child made after the
// tree they would outlive it, and the viewport's last events would reach them through a tree
// that is already gone.
TSVPeople2UIFrm::~TSVPeople2UIFrm()
{
    delete Commands;
}

void TSVPeople2UIFrm::CreateColumns()
{
    TreeGridModel* grid = FTV->grid();
    grid->addColumn(QString());
    grid->setHeaderImage(kPeopleCheckColumn, PUMIL.at(kCheckImage));
    FTV->setStoredColumnWidth(kPeopleCheckColumn, 24);
    for (const TSVRecordColumn& column : People2Family().Columns)
        FTV->setStoredColumnWidth(grid->addColumn(column.Caption), column.Width);
    // The kind's picture is drawn in the room the leading blanks leave.
    grid->setDisplayText([](const TreeGridRow& row, int column) {
        if (column != kPeopleNameColumn)
            return QStringLiteral(" ");
        QString text = QStringLiteral("     ") + row.cell(kPeopleNameColumn);
        if (IsPeopleUnitKind(row.imageIndex))
            text += QStringLiteral(" (") + QString::number(row.stateIndex) + u')';
        return text;
    });
    grid->setCellStyle([](const TreeGridRow&, int, TreeGridCellStyle& style) { style.background = Qt::white; });
    FTV->setCellImage([](const TreeGridRow& row, int column) {
        return column == kPeopleNameColumn && IsPeopleKind(row.imageIndex) ? row.imageIndex + kFirstKindImage : -1;
    });
    FTV->setSortOrder([](int column, int direction) {
        // The first click on a column shows its largest values first.
        const bool ascending = direction == 1;
        return column == kPeopleCheckColumn ? TreeGridNumberOrder(column, ascending)
                                            : TreeGridTextOrder(column, ascending);
    });
}

// The items only; what they do is connected by the units that carry the commands.
void TSVPeople2UIFrm::CreatePopup()
{
    PUM = new QMenu(this);
    PUM->setObjectName(QStringLiteral("PUM"));
    const auto add = [](QMenu* menu, const char* name, const QString& caption, const QIcon& icon = {}) {
        return AddPopupItem(menu, name, caption, icon);
    };
    const auto submenu = [this](const char* name, const QString& caption) { return AddPopupSubmenu(PUM, name, caption); };
    QMenu* create = submenu("PUMCreate", QStringLiteral("&Create..."));
    PUMCreate = create->menuAction();
    PUMCreatePerson = add(create, "PUMCreatePerson", QStringLiteral("...&Person (Ctrl-N)"), PUMIL.at(kFirstKindImage));
    PUMCreateDepartment =
        add(create, "PUMCreateDepartment", QStringLiteral("...Department"), PUMIL.at(kFirstKindImage + 1));
    PUMCreateOrganization =
        add(create, "PUMCreateOrganization", QStringLiteral("...Organization"), PUMIL.at(kFirstKindImage + 2));
    PUMModifyPerson = add(PUM, "PUMModifyPerson", QStringLiteral("&Modify Person (Enter)"));
    PUMCopyPerson = add(PUM, "PUMCopyPerson", QStringLiteral("C&opy Person"));
    PUM->addSeparator();
    PUMSaveLoginProfile = add(PUM, "PUMSaveLoginProfile", QStringLiteral("Save Login &Profile"));
    PUMEMailLoginProfile = add(PUM, "PUMEMailLoginProfile", QStringLiteral("E-Mail Login P&rofile"));
    PUM->addSeparator();
    QMenu* associations = submenu("PUMAssociations", QStringLiteral("&Associations..."));
    PUMAssociations = associations->menuAction();
    PUMAssociationsAdd = add(associations, "PUMAssociationsAdd", QStringLiteral("...Add"));
    PUMAssociationsRemove = add(associations, "PUMAssociationsRemove", QStringLiteral("...Remove"));
    QMenu* flags = submenu("PUMSecurityFlags", QStringLiteral("Security &Flags..."));
    PUMSecurityFlags = flags->menuAction();
    PUMSecurityFlagsAdd = add(flags, "PUMSecurityFlagsAdd", QStringLiteral("...Add"));
    PUMSecurityFlagsRemove = add(flags, "PUMSecurityFlagsRemove", QStringLiteral("...Remove"));
    QMenu* hidden = submenu("PUMEF_Exclude", QStringLiteral("&Hidden Classifications..."));
    PUMEF_Exclude = hidden->menuAction();
    PUM_EFExclude_Set = add(hidden, "PUM_EFExclude_Set", QStringLiteral("...Set"));
    PUM_EFExclude_Clear = add(hidden, "PUM_EFExclude_Clear", QStringLiteral("...Clear"));
    QMenu* dynafoldering = submenu("PUMLO_DF", QStringLiteral("&Layout Dynafoldering..."));
    PUMLO_DF = dynafoldering->menuAction();
    PUMLO_DF_EnabledWithRootDFGrouping =
        add(dynafoldering, "PUMLO_DF_EnabledWithRootDFGrouping",
            QStringLiteral("...Include Root Dynafolder Grouping (Search Options)"));
    PUMLO_DF_EnabledWithoutRootDFGrouping =
        add(dynafoldering, "PUMLO_DF_EnabledWithoutRootDFGrouping",
            QStringLiteral("...Exclude Root Dynafolder Grouping (Search Options)"));
    PUMLO_DF_Disabled = add(dynafoldering, "PUMLO_DF_Disabled", QStringLiteral("...Disabled"));
    QMenu* clone = submenu("PUMCloneSettings", QStringLiteral("Clone Settings..."));
    PUMCloneSettings = clone->menuAction();
    PUMCloneSettingsSearchOptions = add(clone, "PUMCloneSettingsSearchOptions", QStringLiteral("...Search Options"));
    PUMCloneSettingsCustomSearchForm =
        add(clone, "PUMCloneSettingsCustomSearchForm", QStringLiteral("...Custom Search Form"));
    PUM->addSeparator();
    PUMDeletePerson = add(PUM, "PUMDeletePerson", QStringLiteral("&Delete Person (Del)"));
    PUM->addSeparator();
    PUMExportPeople = add(PUM, "PUMExportPeople", QStringLiteral("Export People"));
    PUM->addSeparator();
    const TSVCheckCommands checks = AddCheckCommands(PUM, FTV);
    PUMSelectAll = checks.SelectAll;
    PUMDeselectAll = checks.DeselectAll;
    PUMInvertSelection = checks.InvertSelection;
    PUMCustomizeColumns = add(PUM, "PUMCustomizeColumns", QStringLiteral("C&ustomize Columns"));
    connect(PUMCustomizeColumns, &QAction::triggered, this, &TSVPeople2UIFrm::CustomizeColumnsClick);
    PUM->addSeparator();
    PUMClearFilter = add(PUM, "PUMClearFilter", QStringLiteral("Clear Filter"));
    connect(PUMClearFilter, &QAction::triggered, this, &TSVPeople2UIFrm::ClearFilterClick);
}

void TSVPeople2UIFrm::CreateBottomControls()
{
    FilterNameLbl = Named(new QLabel(QStringLiteral("Name:"), this), "FilterNameLbl");
    FilterNameLE = Named(new QLineEdit(this), "FilterNameLE");
    FilterNameLbl->setBuddy(FilterNameLE);
    connect(FilterNameLE, &QLineEdit::textChanged, this, &TSVPeople2UIFrm::FilterNameChange);
    GroupByOUsChk = Named(new QCheckBox(QStringLiteral("Group by &Organizational Unit"), this), "GroupByOUsChk");
    GroupByOUsChk->setChecked(true);
    // Only the user's click asks again; the window setting the box from the request sends nothing.
    connect(GroupByOUsChk, &QCheckBox::clicked, this, &TSVPeople2UIFrm::GroupByOUsChkClick);
    ButtonRow->insertWidget(0, FilterNameLbl);
    ButtonRow->insertWidget(1, FilterNameLE, 1);
    ButtonRow->insertWidget(2, GroupByOUsChk);
}

void TSVPeople2UIFrm::SendLevel(qint64 ParentTag, const QString& Grouped)
{
    TP->ID = int(ParentTag);
    SetHeaderLine(TP->Server.RequestHeaders, kGroupHeader, Grouped);
    TP->PostParams = {QString::number(ParentTag)};
    TP->Server.Method = TKWMethod::MethodEnumPeople2;
    TP->Server.MethodText.clear();
    TP->GetData();
}

void TSVPeople2UIFrm::SetReplyHandler(TKWMethod Method, TSVPeopleReplyHandler Handler)
{
    replyHandlers_.insert(Method, std::move(Handler));
}

// The request component copies every setting when it starts, so the tree's own header lines and
// status text go back at once for its next load.
void TSVPeople2UIFrm::SendCommand(const TSVPeopleCommand& Command)
{
    const QStringList treeHeaders = TP->Server.RequestHeaders;
    const QString treeActiveMsg = TP->UI.Parent.ActiveMsg;
    TP->Server.Method = Command.Method;
    TP->Server.MethodText = Command.MethodText;
    TP->Server.RequestHeaders = Command.RequestHeaders;
    TP->UI.Parent.ActiveMsg = Command.ActiveMsg;
    TP->PostParams = Command.PostParams;
    TP->ID = Command.ID;
    if (Command.Download)
        TP->GetFile();
    else
        TP->GetData();
    TP->Server.RequestHeaders = treeHeaders;
    TP->UI.Parent.ActiveMsg = treeActiveMsg;
}

void TSVPeople2UIFrm::NotifyOwner(const QString& ResponseText, const QStringList& ResponseHeaders)
{
    if (OwnerComplete)
        OwnerComplete(ResponseText, ResponseHeaders);
}

// The other header lines, ExistingPeople among them, stay as the component set them.
void TSVPeople2UIFrm::GroupByOUsChkClick()
{
    SendLevel(0, GroupByOUsChk->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    FilterNameLE->setFocus();
}

// A unit asks for its rows while its only child is still the placeholder. A unit asked for
// before keeps its placeholder when a newer request stopped that one, so it asks again.
void TSVPeople2UIFrm::Expand(const QModelIndex& row)
{
    Commands->EndDrag();
    if (FTV->grid()->hasPlaceholder(row))
        SendLevel(FTV->grid()->tag(row), QStringLiteral("1"));
}

// Only top-level rows are filtered; the rows of a unit go with it.
void TSVPeople2UIFrm::FilterNameChange(const QString& Text)
{
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const auto restore = qScopeGuard([] { QGuiApplication::restoreOverrideCursor(); });
    const QString wanted = Text.trimmed();
    TreeGridModel* grid = FTV->grid();
    grid->beginBatch();
    for (int row = 0; row < grid->rowCount(); ++row) {
        const QModelIndex index = grid->index(row, 0);
        const bool shown =
            wanted.isEmpty() || grid->cell(index, kPeopleNameColumn).startsWith(wanted, Qt::CaseInsensitive);
        // A hidden row can be neither seen nor unchecked, so it gives up its check.
        if (!shown)
            grid->setChecked(index, false);
        grid->setRowHidden(index, !shown);
    }
    grid->endBatch();
}

void TSVPeople2UIFrm::CustomizeColumnsClick()
{
    ShowColumnChooser(CC);
}

void TSVPeople2UIFrm::ClearFilterClick()
{
    FilterNameLE->clear();
    FilterNameLE->setFocus();
}

void TSVPeople2UIFrm::showEvent(QShowEvent* event)
{
    TSVGridForm::showEvent(event);
    SetLoading(true);
    SetFailed(false);
    GroupByOUsChk->setChecked(GroupsByUnit(TP->Server.RequestHeaders));
    ClearFilterClick();
}

bool TSVPeople2UIFrm::eventFilter(QObject* watched, QEvent* event)
{
    // Space, Ctrl+A, Ctrl+E, Ctrl+I and the menu key are the tree's own.
    if (watched == FTV && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        Commands->PreparePopup(FocusedRow());
        return CloseKeyPress(key) || Commands->TreeKeyPress(key);
    }
    return TSVGridForm::eventFilter(watched, event);
}

void TSVPeople2UIFrm::TPComplete(const QString& ResponseText, const QStringList& ResponseHeaders, int ID)
{
    const TKWMethod method = TP->Server.Method;
    if (!IsUnreadReply(method)) {
        SetLoading(false);
        SetFailed(false);
    }
    if (const auto handler = replyHandlers_.constFind(method); handler != replyHandlers_.cend())
        (*handler)(ResponseText, ResponseHeaders, ID);
    else
        qCWarning(lcPeople) << "The people tree does not handle the reply of method" << int(method);
}

void TSVPeople2UIFrm::TPFailure(const QString& StatusText, int StatusCode, int ID)
{
    SetLoading(false);
    SetFailed(true);
    ShowFailureBox(StatusText, StatusCode, ID);
    if (OwnerFailure)
        OwnerFailure(StatusText, StatusCode);
}

void TSVPeople2UIFrm::LevelArrived(const QString& ResponseText, const QStringList& ResponseHeaders, int ID)
{
    if (IsEmptyListReply(ResponseText)) {
        ReportNoPeople(ID);
        return;
    }
    FillLevel(ReadListReply(ResponseText), ID);
    NotifyOwner(ResponseText, ResponseHeaders);
}

// The unit keeps its placeholder, so expanding it again asks again.
void TSVPeople2UIFrm::ReportNoPeople(int ID)
{
    if (ID > 0)
        FTV->collapse(FTV->grid()->find(ID));
    platform::Dialogs::tell(platform::DialogIcon::Information,
                            QStringLiteral("There are no People available for the requested organizational unit in "
                                           "the currently filtered resultset."),
                            this);
}

// ID 0 is the whole tree; any other ID is the unit whose rows these are. The first of them takes
// the place of the unit's placeholder.
void TSVPeople2UIFrm::FillLevel(const ListReply& Rows, int ID)
{
    TreeGridModel* grid = FTV->grid();
    grid->beginBatch();
    if (ID == 0)
        grid->clear();
    const QModelIndex parent = ID != 0 ? grid->find(ID) : QModelIndex();
    for (const ListReplyRow& fields : Rows) {
        const int kind = fields.value(5).toInt();
        const QModelIndex row = grid->addExpansionRow(parent, fields.value(0).toLongLong(),
                                                      {QStringLiteral("0"), NameOfReplyRow(fields, kind)});
        if (!row.isValid())
            continue;
        const int below = fields.value(4).toInt();
        grid->setImageIndex(row, kind);
        grid->setStateIndex(row, below);
        if (IsPeopleUnitKind(kind) && below > 0)
            grid->addPlaceholder(row);
    }
    grid->endBatch();
}
