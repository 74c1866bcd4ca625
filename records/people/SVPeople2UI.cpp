#include "SVPeople2UI.h"

#include "CommaText.h"
#include "Dialogs.h"
#include "SVCC.h"
#include "SVPeople2.h"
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

#include <algorithm>
#include <iterator>

Q_LOGGING_CATEGORY(lcPeople, "stavlin.records.people")

namespace {

constexpr int kCheckImage = 0;
constexpr int kEmptyBoxImage = 1;
// The kind pictures follow the two selection pictures, in the order of the kinds.
constexpr int kFirstKindImage = 2;
constexpr int kPersonKind = 0;
constexpr int kOrganizationKind = 2;

const QString kGroupHeader = QStringLiteral("OUs");

bool IsKind(int ImageIndex)
{
    return ImageIndex >= kPersonKind && ImageIndex <= kOrganizationKind;
}

bool IsUnit(int ImageIndex)
{
    return ImageIndex > kPersonKind && ImageIndex <= kOrganizationKind;
}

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

// A person shows as "last, first"; when one part is empty the other stands alone.
QString PersonName(const QString& First, const QString& Second)
{
    if (First.isEmpty() || Second.isEmpty())
        return First + Second;
    return First + QStringLiteral(", ") + Second;
}

QString NameOfReplyRow(const QStringList& Fields, int Kind)
{
    if (Kind == kPersonKind)
        return PersonName(Fields.value(1), Fields.value(2));
    return IsUnit(Kind) ? Fields.value(3) : QString();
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

}  // namespace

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
    connect(FTV, &TreeGridView::popupRequested, this, [this](const QPoint& where) { PUM->popup(where); });
    CreateBottomControls();

    CC = new TSVCC(this);
    CC->setObjectName(QStringLiteral("CC"));
    CC->FTV = FTV;
    CC->UI.Settings.Persistent = true;
    CC->UI.Settings.ImplicitOverrideUI = true;
    CC->UI.Position.Parent = this;
    CC->UI.Position.Style = TSVUIPositionStyle::UIPSMiddleCenter;
    CC->UI.Position.StayOnTop = true;

    // Enter in the filter edit is no confirmation, until a failure makes the button the default.
    CloseBtn->setAutoDefault(false);
    TP->OnComplete = [this](const QString& text, const QStringList& headers, int id) { TPComplete(text, headers, id); };
    TP->OnFailure = [this](const QString& text, int code, int id) { TPFailure(text, code, id); };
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
        if (IsUnit(row.imageIndex))
            text += QStringLiteral(" (") + QString::number(row.stateIndex) + u')';
        return text;
    });
    grid->setCellStyle([](const TreeGridRow&, int, TreeGridCellStyle& style) { style.background = Qt::white; });
    FTV->setCellImage([](const TreeGridRow& row, int column) {
        return column == kPeopleNameColumn && IsKind(row.imageIndex) ? row.imageIndex + kFirstKindImage : -1;
    });
    FTV->setSortOrder([](int column, int direction) {
        // The first click on a column shows its largest values first.
        const bool ascending = direction == 1;
        return column == kPeopleCheckColumn ? TreeGridNumberOrder(column, ascending)
                                            : TreeGridTextOrder(column, ascending);
    });
}

void TSVPeople2UIFrm::CreatePopup()
{
    PUM = new QMenu(this);
    PUM->setObjectName(QStringLiteral("PUM"));
    const auto add = [this](const char* name, const QIcon& icon, const QString& caption, auto receiver, auto click) {
        QAction* item = PUM->addAction(icon, caption, receiver, click);
        item->setObjectName(QString::fromLatin1(name));
        return item;
    };
    PUMSelectAll = add("PUMSelectAll", PUMIL.at(kCheckImage), QStringLiteral("&Select All (Ctrl+A)"), FTV,
                       &TreeGridView::selectAllChecks);
    PUMDeselectAll = add("PUMDeselectAll", PUMIL.at(kEmptyBoxImage), QStringLiteral("D&eselect All (Ctrl+E)"), FTV,
                         &TreeGridView::deselectAllChecks);
    PUMInvertSelection =
        add("PUMInvertSelection", QIcon(), QStringLiteral("&Invert Selection (Ctrl+I)"), FTV, &TreeGridView::invertChecks);
    PUMCustomizeColumns = add("PUMCustomizeColumns", QIcon(), QStringLiteral("C&ustomize Columns"), this,
                              &TSVPeople2UIFrm::CustomizeColumnsClick);
    PUM->addSeparator();
    PUMClearFilter =
        add("PUMClearFilter", QIcon(), QStringLiteral("Clear Filter"), this, &TSVPeople2UIFrm::ClearFilterClick);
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

int TSVPeople2UIFrm::CheckedCount() const
{
    const TreeGridModel* grid = FTV->grid();
    const QModelIndexList shown = FTV->shownRows();
    return int(std::count_if(shown.begin(), shown.end(), [grid](const QModelIndex& row) { return grid->isChecked(row); }));
}

void TSVPeople2UIFrm::SendLevel(qint64 ParentTag, const QString& Grouped)
{
    TP->ID = int(ParentTag);
    SetHeaderLine(TP->Server.RequestHeaders, kGroupHeader, Grouped);
    TP->PostParams = {QString::number(ParentTag)};
    TP->Server.Method = TKWMethod::MethodEnumPeople2;
    TP->GetData();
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
    CC->UI.Settings.RegKeyPath = ApplicationKey(objectName(), CC->objectName());
    CC->Show(true);
}

void TSVPeople2UIFrm::ClearFilterClick()
{
    FilterNameLE->clear();
    FilterNameLE->setFocus();
}

void TSVPeople2UIFrm::reject()
{
    RejectAsCloseButton();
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
    if (watched == FTV && event->type() == QEvent::KeyPress)
        return CloseKeyPress(static_cast<QKeyEvent*>(event));
    return TSVGridForm::eventFilter(watched, event);
}

TSVPeople2UIFrm::ReplyHandler TSVPeople2UIFrm::HandlerFor(TKWMethod Method) const
{
    static const std::pair<TKWMethod, ReplyHandler> kHandlers[] = {
        {TKWMethod::MethodEnumPeople2, &TSVPeople2UIFrm::LevelArrived},
    };
    const auto found = std::find_if(std::begin(kHandlers), std::end(kHandlers),
                                    [Method](const auto& handler) { return handler.first == Method; });
    return found == std::end(kHandlers) ? nullptr : found->second;
}

void TSVPeople2UIFrm::TPComplete(const QString& ResponseText, const QStringList& ResponseHeaders, int ID)
{
    const TKWMethod method = TP->Server.Method;
    if (const ReplyHandler handle = HandlerFor(method))
        (this->*handle)(ResponseText, ResponseHeaders, ID);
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
    SetLoading(false);
    SetFailed(false);
    if (IsEmptyListReply(ResponseText)) {
        ReportNoPeople(ID);
        return;
    }
    FillLevel(ReadListReply(ResponseText), ID);
    if (OwnerComplete)
        OwnerComplete(ResponseText, ResponseHeaders);
}

// The unit keeps its placeholder, so expanding it again asks again.
void TSVPeople2UIFrm::ReportNoPeople(int ID)
{
    if (ID > 0)
        FTV->collapse(FTV->grid()->find(ID));
    platform::MessageBoxRequest box;
    box.title = QGuiApplication::applicationDisplayName();
    box.text = QStringLiteral(
        "There are no People available for the requested organizational unit in the currently filtered resultset.");
    box.icon = platform::DialogIcon::Information;
    box.parent = this;
    platform::Dialogs::messageBox(box);
}

// ID 0 is the whole tree; any other ID is the unit whose rows these are. The first of them takes
// the place of the unit's placeholder.
void TSVPeople2UIFrm::FillLevel(const QList<QStringList>& Rows, int ID)
{
    TreeGridModel* grid = FTV->grid();
    grid->beginBatch();
    if (ID == 0)
        grid->clear();
    const QModelIndex parent = ID != 0 ? grid->find(ID) : QModelIndex();
    for (const QStringList& fields : Rows) {
        const int kind = fields.value(5).toInt();
        const QModelIndex row = grid->addExpansionRow(parent, fields.value(0).toLongLong(),
                                                      {QStringLiteral("0"), NameOfReplyRow(fields, kind)});
        if (!row.isValid())
            continue;
        const int below = fields.value(4).toInt();
        grid->setImageIndex(row, kind);
        grid->setStateIndex(row, below);
        if (IsUnit(kind) && below > 0)
            grid->addPlaceholder(row);
    }
    grid->endBatch();
}
