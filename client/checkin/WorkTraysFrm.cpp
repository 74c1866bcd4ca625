#include "WorkTraysFrm.h"

#include "DirFrm.h"
#include "Dialogs.h"
#include "KWTrays.h"

#include <QCloseEvent>
#include <QDesktopServices>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLoggingCategory>
#include <QMenu>
#include <QProgressBar>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcWorkTrays, "stavlin.client.worktrays")

QPointer<TWorkTraysFrm> WorkTraysFrm;

namespace {

constexpr int kDocIndexRole = Qt::UserRole;
const QString kInvalidCharacters = QStringLiteral("\\/:*?\"<>");

QString AppTitle()
{
    return QGuiApplication::applicationDisplayName();
}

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
    QString dir = Chosen + u'/';
    while (dir.contains(QStringLiteral("//")))
        dir.replace(QStringLiteral("//"), QStringLiteral("/"));
    return dir;
}

// Drawer names are file names, which may differ in case only on some file systems.
bool NamesAnotherDrawer(const QString& Name, const QString& Own)
{
    if (Name.compare(Own, Qt::CaseInsensitive) == 0)
        return false;
    for (const TKWTray& drawer : CheckOutTrays.Items) {
        if (!drawer.Deleted && drawer.Name.compare(Name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

}  // namespace

TWorkTraysFrm::TWorkTraysFrm(QWidget* Owner)
    : QWidget(Owner, Qt::Window)
{
    setObjectName(QStringLiteral("WorkTraysFrm"));
    setWindowTitle(QStringLiteral("Check-Out Drawers"));
    setAttribute(Qt::WA_QuitOnClose, false);
    resize(700, 450);

    PC = new QTabBar(this);
    PC->setObjectName(QStringLiteral("PC"));
    PC->setContextMenuPolicy(Qt::CustomContextMenu);
    FTV = new QTreeWidget(this);
    FTV->setObjectName(QStringLiteral("FTV"));
    FTV->setRootIsDecorated(false);
    FTV->setColumnCount(ColumnCount);
    FTV->setHeaderLabels({QString(), QStringLiteral("DT"), QStringLiteral("ID"), QStringLiteral("Title"),
                          QStringLiteral("Filename"), QString()});
    FTV->setContextMenuPolicy(Qt::CustomContextMenu);
    FTV->setSortingEnabled(true);
    FTV->header()->setSortIndicatorShown(true);
    StatusLbl = new QLabel(QStringLiteral("Idle..."), this);
    StatusLbl->setObjectName(QStringLiteral("StatusLbl"));
    StatusPB = new QProgressBar(this);
    StatusPB->setObjectName(QStringLiteral("StatusPB"));

    auto* status = new QHBoxLayout;
    status->addWidget(StatusLbl, 1);
    status->addWidget(StatusPB);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PC);
    layout->addWidget(FTV, 1);
    layout->addLayout(status);
    BuildMenus();

    connect(PC, &QTabBar::currentChanged, this, [this] { ShowDrawer(ActiveDrawer()); });
    connect(PC, &QTabBar::customContextMenuRequested, this, [this](const QPoint& At) {
        const int tab = PC->tabAt(At);
        if (tab >= 0)
            PC->setCurrentIndex(tab);
        PrepareWTPUM();
        WTPUM->popup(PC->mapToGlobal(At));
    });
    connect(FTV, &QTreeWidget::customContextMenuRequested, this, [this](const QPoint& At) {
        PreparePUM();
        PUM->popup(FTV->viewport()->mapToGlobal(At));
    });
    connect(FTV, &QTreeWidget::itemDoubleClicked, this, [this] { PUMOpenDocumentClick(); });
    connect(FTV, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* Row, int Column) {
        if (Column == ColCheck)
            ToggleMark(Row);
    });
}

void TWorkTraysFrm::BuildMenus()
{
    WTPUM = new QMenu(this);
    WTPUM->setObjectName(QStringLiteral("WTPUM"));
    WTPUM->addAction(QStringLiteral("&Create New Check-Out Drawer"), this, &TWorkTraysFrm::WTPUMCreateTrayClick)
        ->setObjectName(QStringLiteral("WTPUMCreateTray"));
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
    PUM->addSeparator();
    const auto addRowItem = [this](const QString& Name, const QString& Caption, void (TWorkTraysFrm::*Slot)()) {
        QAction* item = PUM->addAction(Caption, this, Slot);
        item->setObjectName(Name);
        rowItems_.append(item);
    };
    addRowItem(QStringLiteral("PUMSelectAll"), QStringLiteral("Select &All"), &TWorkTraysFrm::PUMSelectAllClick);
    addRowItem(QStringLiteral("PUMDeselectAll"), QStringLiteral("&Deselect All"), &TWorkTraysFrm::PUMDeselectAllClick);
    addRowItem(QStringLiteral("PUMInvertSelection"), QStringLiteral("&Invert Selection"),
               &TWorkTraysFrm::PUMInvertSelectionClick);
    rowItems_.append(openItem_);
}

int TWorkTraysFrm::ActiveDrawer() const
{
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
        const QSignalBlocker quiet(PC);
        while (PC->count() > 0)
            PC->removeTab(0);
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
    FTV->headerItem()->setText(ColMDT, Caption);
}

void TWorkTraysFrm::ShowDrawer(int Index)
{
    checked_ = 0;
    FTV->clear();
    const TKWTray* drawer = CheckOutTrays.Tray(Index);
    if (!drawer)
        return;
    FTV->setSortingEnabled(false);
    for (qsizetype doc = 0; doc < drawer->Docs.size(); ++doc) {
        const TKWTrayDoc& entry = drawer->Docs.at(doc);
        if (entry.Deleted)
            continue;
        auto* row = new QTreeWidgetItem(FTV);
        row->setData(ColCheck, kDocIndexRole, int(doc) + 1);
        // Marks move with a click on the cell only, so the count follows every one of them.
        row->setFlags(row->flags() & ~Qt::ItemIsUserCheckable);
        row->setCheckState(ColCheck, Qt::Unchecked);
        row->setText(ColDT, DocTypeName(entry.DT));
        row->setText(ColID, entry.RecordID);
        row->setText(ColTitle, entry.Title);
        row->setText(ColFilename, entry.Filename);
        row->setText(ColMDT, entry.MDTUDF == QStringLiteral("\x01") ? QString() : entry.MDTUDF);
    }
    FTV->setSortingEnabled(true);
}

bool TWorkTraysFrm::ShownDrawerHasDocuments() const
{
    return FTV->topLevelItemCount() > 0;
}

void TWorkTraysFrm::SetMark(QTreeWidgetItem* Row, bool Marked)
{
    const bool was = Row->checkState(ColCheck) == Qt::Checked;
    Row->setCheckState(ColCheck, Marked ? Qt::Checked : Qt::Unchecked);
    checked_ += int(Marked) - int(was);
}

void TWorkTraysFrm::ToggleMark(QTreeWidgetItem* Row)
{
    SetMark(Row, Row->checkState(ColCheck) != Qt::Checked);
}

// --- The drawer menu -----------------------------------------------------------------------------

void TWorkTraysFrm::PrepareWTPUM()
{
    const TKWTray* drawer = CheckOutTrays.Tray(ActiveDrawer());
    const QString name = drawer ? drawer->Name : QString();
    renameItem_->setText(QStringLiteral("&Rename '%1' Check-Out Drawer").arg(name));
    changeDirItem_->setText(QStringLiteral("Change '%1' Check-Out Drawer D&irectory").arg(name));
    deleteItem_->setText(QStringLiteral("&Delete '%1' Check-Out Drawer").arg(name));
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
    for (;;) {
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
    platform::MessageBoxRequest question;
    question.title = AppTitle() + title;
    question.text = QStringLiteral("Delete the Check-Out Drawer '") + drawer->Name + QStringLiteral("'?");
    question.icon = platform::DialogIcon::Question;
    question.buttons = platform::DialogButton::Yes | platform::DialogButton::No;
    question.topMost = true;
    question.parent = this;
    if (platform::Dialogs::messageBox(question) != platform::Answer::Yes)
        return;
    drawer->Deleted = true;
    PC->removeTab(PC->currentIndex());
}

// --- The document menu ---------------------------------------------------------------------------

void TWorkTraysFrm::PreparePUM()
{
    const QTreeWidgetItem* row = FTV->currentItem();
    const QString file = row ? row->text(ColFilename) : QString();
    openItem_->setText(QStringLiteral("&Open Document '%1'").arg(file));
    for (QAction* item : rowItems_)
        item->setVisible(row != nullptr);
}

void TWorkTraysFrm::PUMOpenDocumentClick()
{
    const TKWTray* drawer = CheckOutTrays.Tray(ActiveDrawer());
    const QTreeWidgetItem* row = FTV->currentItem();
    if (!drawer || !row)
        return;
    const QString path = drawer->Dir + row->text(ColFilename);
    if (!QFileInfo::exists(path)) {
        Tell(platform::DialogIcon::Critical, QStringLiteral(" - Open Check-Out Drawer Document"),
             QStringLiteral("The Document '") + path
                 + QStringLiteral("' no longer exists.  It may have been renamed, moved, or deleted by an external operation."),
             this);
        return;
    }
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        Tell(platform::DialogIcon::Warning, QStringLiteral(" - Open Check-Out Drawer Document"),
             QStringLiteral("No program is set to open the Document '") + path + QStringLiteral("'."), this);
}

void TWorkTraysFrm::PUMSelectAllClick()
{
    for (int row = 0; row < FTV->topLevelItemCount(); ++row)
        SetMark(FTV->topLevelItem(row), true);
}

void TWorkTraysFrm::PUMDeselectAllClick()
{
    for (int row = 0; row < FTV->topLevelItemCount(); ++row)
        SetMark(FTV->topLevelItem(row), false);
}

void TWorkTraysFrm::PUMInvertSelectionClick()
{
    for (int row = 0; row < FTV->topLevelItemCount(); ++row)
        ToggleMark(FTV->topLevelItem(row));
}

// --- Showing and closing -------------------------------------------------------------------------

void TWorkTraysFrm::showEvent(QShowEvent* Event)
{
    QWidget::showEvent(Event);
    if (!Event->spontaneous())
        ShowDrawer(ActiveDrawer());
}

void TWorkTraysFrm::closeEvent(QCloseEvent* Event)
{
    if (!SaveDrawers(0))
        qCWarning(lcWorkTrays) << "The drawers are not all written; see the lines above";
    QWidget::closeEvent(Event);
}
