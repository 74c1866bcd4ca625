/*
 * Runs the editor window of a lookup set, in which a set is created, viewed, changed or deleted,
 * or in picker state one of its items is chosen. The component functions at the end open the
 * editor and set its action and method; TPComplete routes a reply by the method still set, and
 * LoadLookupSet turns a finished view into a modify. While a set is being created, its items live
 * only in the grid and go out with the create request. Once the set exists, adding, modifying,
 * deleting or moving items is requested at once and the grid follows the reply. Loading, the menu
 * commands and the OK button share the trigger fields, the tab modes and the default tab ID.
 */
#include "SVUDFLUSUI.h"

#include "AnsiCodePage.h"
#include "CommaText.h"
#include "Dialogs.h"
#include "NewRecordReply.h"
#include "SVCC.h"
#include "SVDTP.h"
#include "SVGuests.h"
#include "SVLUS.h"
#include "SVPeople2.h"
#include "SVRecordWire.h"
#include "SVTKWProfiles.h"
#include "SVTKWText.h"
#include "SVTP.h"
#include "SVUDFLUS.h"
#include "SVUDFLUSItemUI.h"
#include "SVUDFs.h"
#include "TreeGridView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QStringDecoder>
#include <QTabBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

Q_LOGGING_CATEGORY(lcLookupSets, "stavlin.records.lookupsets")

namespace {

// Position in the grid's image list of the icon for Select All; Deselect All uses the image at
// position 1.
constexpr int kCheckImage = 0;
// Counted after trimming: a line of 50 characters is imported, one of 51 stops the import. The box
// in ImportLines spells the number out as text, so both must change together.
constexpr int kMaxItemLength = 50;
// This value and kDateFormat are used both ways: as the format asked for when a trigger field is
// picked, and as the values expected in field 12 of a reply, which tells which trigger control to
// build.
constexpr int kLookupSetFormat = 4;
constexpr int kDateFormat = 2;
// Fields 0 to 13 of a reply hold the set's own settings, and from 14 on each field is one item. A
// further setting in the reply would have to move this number along.
constexpr int kFirstItemPosition = 14;

// Role 0 counts as administrator. This gates the security half of the window and nothing else
// here.
bool IsAdministrator()
{
    return CurrentProfile.Role == 0;
}

// Gates the set's own fields, the creating and importing of items and the tab commands. Changing
// or deleting an existing item needs MayChangeItems as well.
bool MayModifyLookupSets()
{
    return CurrentProfile.ModifyLookupSets;
}

// Either right is enough. UpdateItemPopup combines this with MayModifyLookupSets each time, so it
// grants nothing by itself.
bool MayChangeItems()
{
    return CurrentProfile.Configuration || CurrentProfile.ModifyRecord;
}

QString ApplicationTitle()
{
    return QGuiApplication::applicationDisplayName();
}

// The suite writes its text files in the Windows code page; a file that is valid UTF-8 is read as
// such.
QString DecodeTextFile(const QByteArray& bytes)
{
    // Stateless makes a character cut off at the end of the bytes count as an error instead of
    // being kept for a next chunk, so the verdict covers the whole file.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(bytes);
    // The decoding happens while text is built, so hasError must be asked after that. Plain ASCII
    // is valid UTF-8 and stays as it is; a lone byte 0xE9, an accented e in Windows-1252, is not
    // valid and sends the whole file through the code page.
    return utf8.hasError() ? platform::FromAnsi(bytes) : text;
}

}  // namespace

// The order matters: the item popup takes images and slots from FTV and reads the tab bar, and the
// people popup uses AssocFTV, so the controls must exist first. LayOut places the finished
// controls and comes last.
TSVUDFLUSUIFrm::TSVUDFLUSUIFrm() : TSVEditorForm(UDFLUSFamily(), UDFLUSFamily().RecordFormName(), {800, 645})
{
    setWindowTitle(QStringLiteral("Create User-Defined Field Lookup Set"));
    CreateSetControls();
    CreateItemGrid();
    CreateSecurityControls();
    CreateItemPopup();
    CreateTabPopup();
    CreateAssocPopup();
    LayOut();

    // These callbacks get the text, the headers or code and the ID, but not the method the request
    // was made with. TPComplete and TPFailure therefore look it up in TP->Server.
    TP->OnComplete = [this](const QString& text, const QStringList& headers, int id) { TPComplete(text, headers, id); };
    TP->OnFailure = [this](const QString& text, int code, int id) { TPFailure(text, code, id); };
    TP->OnCancelled = [this](int id) { TPCancelled(id); };

    SetMinimumWindowSize({792, 636});
    resize(784, 609);
    // Once, half a second after creation: the editor opened from another window comes forward.
    QTimer::singleShot(500, this, [this] {
        // The timer is bound to this editor and is dropped with it. An editor that is still hidden
        // or closed again by then is left alone.
        if (isVisible())
            activateWindow();
    });
}

TSVUDFLUSUIFrm::~TSVUDFLUSUIFrm() = default;

void TSVUDFLUSUIFrm::CreateSetControls()
{
    GB = Named(new QGroupBox(this), "GB");
    NameLbl = Named(new QLabel(QStringLiteral("Name:"), GB), "NameLbl");
    NameTxt = Named(new QLineEdit(GB), "NameTxt");
    NameLbl->setBuddy(NameTxt);
    // This also runs when LoadSettings fills in the name, so LoadLookupSet sets the OK button once
    // more after the settings are in.
    connect(NameTxt, &QLineEdit::textChanged, this, [this] { UpdateOKEnabled(); });
    TabLbl = Named(new QLabel(QStringLiteral("&Tab:"), GB), "TabLbl");
    TabCB = Named(new QComboBox(GB), "TabCB");
    TabCB->setMaxVisibleItems(25);
    TabLbl->setBuddy(TabCB);
    TabLbl->hide();
    TabCB->hide();
    // The activated signal comes from a choice by the user and not from setCurrentIndex, so
    // filling the box in BuildTabs sends no request.
    connect(TabCB, &QComboBox::activated, this, [this] { TabCBCloseUp(); });
    RequiredChk = Named(new QCheckBox(QStringLiteral("Required"), GB), "RequiredChk");
    SimplifiedDropdownStyleChk =
        Named(new QCheckBox(QStringLiteral("Simplified Dropdown Style"), GB), "SimplifiedDropdownStyleChk");
    RWF_TChk = Named(new QCheckBox(GB), "RWF_TChk");
    PC = Named(new QTabBar(GB), "PC");
    PC->setExpanding(false);
    PC->setUsesScrollButtons(true);
    // Page 0 has no caption and the tab ID 0; it stands for the items that are on no tab. The
    // set's real tabs follow from index 1, which is why the loops over tabs start at 1.
    PC->addTab(QString());
    PC->setTabData(0, 0);
    PC->installEventFilter(this);
    // Connected after the first page is added, because adding a page to an empty tab bar makes it
    // current and would already call TSShow.
    connect(PC, &QTabBar::currentChanged, this, &TSVUDFLUSUIFrm::TSShow);

    DefaultLbl = Named(new QLabel(QStringLiteral("Default:"), this), "DefaultLbl");
    DefaultTxt = Named(new QLineEdit(this), "DefaultTxt");
    // The default is chosen from the items, never typed.
    DefaultTxt->setReadOnly(true);
    DefaultTxt->installEventFilter(this);
    DRIGB = new TSVDRIGroup(this);
    DRIGB->hide();
    TriggerGB = Named(new QGroupBox(QStringLiteral("Trigger"), this), "TriggerGB");
    TriggerLbl = Named(new QLabel(TriggerGB), "TriggerLbl");
    TriggerPanel = Named(new QWidget(TriggerGB), "TriggerPanel");
    TriggerPanel->setFixedWidth(252);
    // The layout belongs to the panel and stays empty until PlaceTrigger puts the control for the
    // trigger's value into it.
    new QHBoxLayout(TriggerPanel);
    TriggerPanel->layout()->setContentsMargins(0, 0, 0, 0);
    auto* trigger = new QVBoxLayout(TriggerGB);
    trigger->addWidget(TriggerLbl);
    trigger->addWidget(TriggerPanel);
    TriggerGB->hide();
    // PlaceTrigger takes the icon of this button for the lookup control it builds.
    GlyphBtn = NewLookupGlyphBtn(this, "GlyphBtn");

    OKBtn = Named(new QPushButton(QStringLiteral("OK"), this), "OKBtn");
    CancelBtn = Named(new QPushButton(QStringLiteral("&Cancel"), this), "CancelBtn");
    // In a dialog an auto-default button becomes the default while it has the focus, and Enter
    // would then press Cancel.
    CancelBtn->setAutoDefault(false);
    for (QPushButton* button : {OKBtn, CancelBtn})
        button->setFixedSize(78, 25);
    connect(OKBtn, &QPushButton::clicked, this, &TSVUDFLUSUIFrm::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &TSVUDFLUSUIFrm::CancelBtnClick);
}

// Columns 0, 1 and 2 are the check mark, the name and the alias, and the rest of the editor reads
// the cells by these numbers. Cell 0 holds the text "0" or "1". A row's tag is the server's item
// ID, or a number made up by the grid for an item the server has not numbered yet.
void TSVUDFLUSUIFrm::CreateItemGrid()
{
    FTV = Named(new TreeGridView(GB), "FTV");
    FTV->styleAsCheckList();
    FTV->setShiftClickChecksRange(true);
    TreeGridModel* grid = FTV->grid();
    grid->addColumn(QStringLiteral(" "));
    grid->addColumn(QStringLiteral("Name"));
    grid->addColumn(QStringLiteral("Alias"));
    FTV->setStoredColumnWidth(0, 24);
    FTV->setStoredColumnWidth(1, 200);
    FTV->setStoredColumnWidth(2, 150);
    grid->setCellStyle([](const TreeGridRow&, int column, TreeGridCellStyle& style) {
        if (column == 0)
            style.background = Qt::white;
    });
    // The first click on a column shows its largest values first.
    FTV->setSortOrder([](int column, int direction) {
        // The check column holds 0 and 1 and is ordered as numbers, so ticked rows gather at one
        // end. Names and aliases are ordered as text.
        return column == 0 ? TreeGridNumberOrder(column, direction == 1) : TreeGridTextOrder(column, direction == 1);
    });
    FTV->installEventFilter(this);
    // The visibility of the Modify entry serves as the permission test, so the popup is brought up
    // to date before it is asked, although it is not shown.
    connect(FTV, &QTreeView::doubleClicked, this, [this](const QModelIndex& index) {
        UpdateItemPopup();
        if (index.isValid() && PUMModifyLookupItem->isVisible())
            PUMModifyLookupItemClick();
    });
    connect(FTV, &TreeGridView::popupRequested, this, [this](const QPoint& where) {
        // Neither a picker nor the set of a CV field offers the item commands by popup.
        if (isCVField_ || !OutsidePicker())
            return;
        UpdateItemPopup();
        PUM->popup(where);
    });
    CC = Named(new TSVCC(this), "CC");
    CC->FTV = FTV;
}

// Makes the right half, which rules who may use the current tab. The list holds users and guests
// together: a user's tag is the ID itself and a guest's tag is the negated ID, so that user 12 and
// guest 12 can both be listed.
void TSVUDFLUSUIFrm::CreateSecurityControls()
{
    SecurityGB = Named(new QGroupBox(QStringLiteral("Security"), this), "SecurityGB");
    ModeGB = Named(new QGroupBox(QStringLiteral("Mode"), SecurityGB), "ModeGB");
    UnrestrictedRB = Named(new QRadioButton(QStringLiteral("Unrestricted"), ModeGB), "UnrestrictedRB");
    AllowRB = Named(new QRadioButton(QStringLiteral("Allow"), ModeGB), "AllowRB");
    DenyRB = Named(new QRadioButton(QStringLiteral("Deny"), ModeGB), "DenyRB");
    // The three buttons have ModeGB as their common parent, which makes them exclusive: checking
    // one unchecks the others.
    UnrestrictedRB->setChecked(true);
    auto* modes = new QHBoxLayout(ModeGB);
    for (QRadioButton* button : {UnrestrictedRB, AllowRB, DenyRB})
        modes->addWidget(button);
    UpdateBtn = Named(new QPushButton(QStringLiteral("Update"), SecurityGB), "UpdateBtn");
    connect(UpdateBtn, &QPushButton::clicked, this, &TSVUDFLUSUIFrm::UpdateBtnClick);
    AssocFTV = Named(new TreeGridView(SecurityGB), "AssocFTV");
    AssocFTV->styleAsCheckList();
    TreeGridModel* grid = AssocFTV->grid();
    grid->addColumn(QStringLiteral(" "));
    grid->addColumn(QStringLiteral("Name"));
    grid->addColumn(QStringLiteral("Guest"));
    AssocFTV->setStoredColumnWidth(0, 24);
    AssocFTV->setStoredColumnWidth(1, 200);
    AssocFTV->setStoredColumnWidth(2, 60);
    // The cells keep "0" and "1" for sorting and testing; only the display turns the guest cell
    // into Yes or No and leaves the check cell without text.
    grid->setDisplayText([](const TreeGridRow& row, int column) {
        if (column == 2)
            return row.cell(2) == u"1" ? QStringLiteral("Yes") : QStringLiteral("No");
        return column == 0 ? QString() : row.cell(column);
    });
    grid->setCellStyle([](const TreeGridRow& row, int column, TreeGridCellStyle& style) {
        if (column == 0)
            style.background = Qt::white;
        // Users have positive tags and are shown bold; guests, with negative tags, are not.
        style.bold = row.tag > 0;
    });
    AssocFTV->setSortOrder([](int column, int direction) {
        // Only the name is ordered as text. The check and guest columns hold 0 and 1 and are
        // ordered as numbers.
        return column == 1 ? TreeGridTextOrder(column, direction == 1) : TreeGridNumberOrder(column, direction == 1);
    });
    AssocFTV->installEventFilter(this);
    connect(AssocFTV, &TreeGridView::popupRequested, this, [this](const QPoint& where) {
        UpdateAssocPopup();
        AssocPUM->popup(where);
    });
    AssocCC = Named(new TSVCC(this), "AssocCC");
    AssocCC->FTV = AssocFTV;
}

// The menu is made once, and UpdateItemPopup rewrites captions and visibility before each use. The
// keys named in the captions are only text: TreeKeyPress handles them or passes them on to the
// grid.
void TSVUDFLUSUIFrm::CreateItemPopup()
{
    PUM = Named(new QMenu(this), "PUM");
    const auto add = [this](QMenu* menu, const char* name, const QString& caption, void (TSVUDFLUSUIFrm::*click)()) {
        QAction* item = menu->addAction(caption, this, click);
        item->setObjectName(QString::fromLatin1(name));
        return item;
    };
    PUMCreateLookupItem = add(PUM, "PUMCreateLookupItem", QStringLiteral("&Create Lookup Item (Ctrl+N)"),
                              &TSVUDFLUSUIFrm::PUMCreateLookupItemClick);
    PUMModifyLookupItem = add(PUM, "PUMModifyLookupItem", QStringLiteral("&Modify Lookup Item (Enter)"),
                              &TSVUDFLUSUIFrm::PUMModifyLookupItemClick);
    PUMSetAsDefault = add(PUM, "PUMSetAsDefault", QStringLiteral("Set as Default"), &TSVUDFLUSUIFrm::PUMSetAsDefaultClick);
    PUM->addSeparator();
    PUMDeleteLookupItem = add(PUM, "PUMDeleteLookupItem", QStringLiteral("&Delete Lookup Item (Del)"),
                              &TSVUDFLUSUIFrm::PUMDeleteLookupItemClick);
    PUMMoveToTab = Named(PUM->addMenu(QStringLiteral("Move to Tab...")), "PUMMoveToTab");
    PUMCopyToTab = Named(PUM->addMenu(QStringLiteral("Copy to Tab...")), "PUMCopyToTab");
    PUM->addSeparator();
    PUMImportLookupItems = add(PUM, "PUMImportLookupItems", QStringLiteral("&Import Lookup Items..."),
                               &TSVUDFLUSUIFrm::PUMImportLookupItemsClick);
    PUM->addSeparator();
    PUMAssignTrigger = Named(PUM->addMenu(QStringLiteral("Assign Trigger...")), "PUMAssignTrigger");
    PUMAssignTriggerForLookupSetUDF = add(PUMAssignTrigger, "PUMAssignTriggerForLookupSetUDF",
                                          QStringLiteral("...for Lookup Set UDF"),
                                          &TSVUDFLUSUIFrm::PUMAssignTriggerForLookupSetUDFClick);
    PUMAssignTriggerForDateUDF = add(PUMAssignTrigger, "PUMAssignTriggerForDateUDF", QStringLiteral("...for Date UDF"),
                                     &TSVUDFLUSUIFrm::PUMAssignTriggerForDateUDFClick);
    PUMRemoveTrigger = add(PUM, "PUMRemoveTrigger", QStringLiteral("Remove Trigger"), &TSVUDFLUSUIFrm::PUMRemoveTriggerClick);
    PUM->addSeparator();
    PUMSelectAll = PUM->addAction(FTV->images().at(kCheckImage), QStringLiteral("&Select All (Ctrl+A)"), FTV,
                                  &TreeGridView::selectAllChecks);
    PUMSelectAll->setObjectName(QStringLiteral("PUMSelectAll"));
    PUMDeselectAll = PUM->addAction(FTV->images().at(1), QStringLiteral("D&eselect All (Ctrl+E)"), FTV,
                                    &TreeGridView::deselectAllChecks);
    PUMDeselectAll->setObjectName(QStringLiteral("PUMDeselectAll"));
    PUMInvertSelection = PUM->addAction(QStringLiteral("&Invert Selection (Ctrl+I)"), FTV, &TreeGridView::invertChecks);
    PUMInvertSelection->setObjectName(QStringLiteral("PUMInvertSelection"));
    PUM->addSeparator();
    // The settings path is put together when the entry is used, from the object names the editor
    // and the component have at that moment.
    PUMCustomizeColumns = PUM->addAction(QStringLiteral("C&ustomize Columns"), this, [this] {
        CC->UI.Settings.RegKeyPath = ApplicationKey(objectName(), CC->objectName());
        CC->Show(true);
    });
    PUMCustomizeColumns->setObjectName(QStringLiteral("PUMCustomizeColumns"));
    // Gives both submenus their [None] entry right away; the entries for real tabs come once
    // LoadLookupSet has built the pages.
    RebuildTabMenus();
}

// PCMouseUp opens this menu. UpdateTabPopup first writes the current tab's name into the captions
// and hides what page 0 does not allow.
void TSVUDFLUSUIFrm::CreateTabPopup()
{
    PCPUM = Named(new QMenu(this), "PCPUM");
    PCPUMCreateTab = PCPUM->addAction(QStringLiteral("&Create New Tab"), this, &TSVUDFLUSUIFrm::PCPUMCreateTabClick);
    PCPUMCreateTab->setObjectName(QStringLiteral("PCPUMCreateTab"));
    PCPUMRenameTab = PCPUM->addAction(QStringLiteral("&Rename Tab"), this, &TSVUDFLUSUIFrm::PCPUMRenameTabClick);
    PCPUMRenameTab->setObjectName(QStringLiteral("PCPUMRenameTab"));
    PCPUMSetasDefault =
        PCPUM->addAction(QStringLiteral("&Set as Default Tab"), this, &TSVUDFLUSUIFrm::PCPUMSetasDefaultClick);
    PCPUMSetasDefault->setObjectName(QStringLiteral("PCPUMSetasDefault"));
    PCPUMDeleteTab = PCPUM->addAction(QStringLiteral("&Delete Tab"), this, &TSVUDFLUSUIFrm::PCPUMDeleteTabClick);
    PCPUMDeleteTab->setObjectName(QStringLiteral("PCPUMDeleteTab"));
}

void TSVUDFLUSUIFrm::CreateAssocPopup()
{
    AssocPUM = Named(new QMenu(this), "AssocPUM");
    AssocPUMAddPeople =
        AssocPUM->addAction(QStringLiteral("&Add User (Ctrl+N)"), this, &TSVUDFLUSUIFrm::AssocPUMAddPeopleClick);
    AssocPUMAddPeople->setObjectName(QStringLiteral("AssocPUMAddPeople"));
    AssocPUMAddGuest = AssocPUM->addAction(QStringLiteral("A&dd Guest"), this, &TSVUDFLUSUIFrm::AssocPUMAddGuestClick);
    AssocPUMAddGuest->setObjectName(QStringLiteral("AssocPUMAddGuest"));
    AssocPUMRemovePeople =
        AssocPUM->addAction(QStringLiteral("&Remove People (Del)"), this, &TSVUDFLUSUIFrm::AssocPUMRemovePeopleClick);
    AssocPUMRemovePeople->setObjectName(QStringLiteral("AssocPUMRemovePeople"));
    AssocPUM->addSeparator();
    AssocPUMSelectAll = AssocPUM->addAction(QStringLiteral("&Select All (Ctrl+A)"), AssocFTV, &TreeGridView::selectAllChecks);
    AssocPUMSelectAll->setObjectName(QStringLiteral("AssocPUMSelectAll"));
    AssocPUMDeselectAll =
        AssocPUM->addAction(QStringLiteral("D&eselect All (Ctrl+E)"), AssocFTV, &TreeGridView::deselectAllChecks);
    AssocPUMDeselectAll->setObjectName(QStringLiteral("AssocPUMDeselectAll"));
    AssocPUMInvertSelection =
        AssocPUM->addAction(QStringLiteral("&Invert Selection (Ctrl+I)"), AssocFTV, &TreeGridView::invertChecks);
    AssocPUMInvertSelection->setObjectName(QStringLiteral("AssocPUMInvertSelection"));
    AssocPUM->addSeparator();
    AssocPUMCustomizeColumns = AssocPUM->addAction(QStringLiteral("C&ustomize Columns"), this, [this] {
        AssocCC->UI.Settings.RegKeyPath = ApplicationKey(objectName(), AssocCC->objectName());
        AssocCC->Show(true);
    });
    AssocPUMCustomizeColumns->setObjectName(QStringLiteral("AssocPUMCustomizeColumns"));
}

// Hidden widgets take no room in a Qt layout. The left half thus closes up when the default, the
// inheritance or the trigger part is hidden, and hiding SecurityGB gives its width to the left
// half.
void TSVUDFLUSUIFrm::LayOut()
{
    auto* checks = new QHBoxLayout;
    checks->addWidget(RequiredChk);
    checks->addWidget(SimplifiedDropdownStyleChk);
    checks->addWidget(RWF_TChk);
    checks->addStretch(1);
    auto* set = new QGridLayout(GB);
    set->addWidget(NameLbl, 0, 0);
    set->addWidget(NameTxt, 0, 1);
    set->addWidget(TabLbl, 1, 0);
    set->addWidget(TabCB, 1, 1);
    set->addLayout(checks, 2, 0, 1, 2);
    set->addWidget(PC, 3, 0, 1, 2);
    set->addWidget(FTV, 4, 0, 1, 2);
    // Only the row with the item grid grows with the window; the rows above keep their height.
    set->setRowStretch(4, 1);

    auto* defaultRow = new QHBoxLayout;
    defaultRow->addWidget(DefaultLbl);
    defaultRow->addWidget(DefaultTxt, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    auto* left = new QVBoxLayout;
    left->addWidget(GB, 1);
    left->addLayout(defaultRow);
    left->addWidget(DRIGB);
    left->addWidget(TriggerGB);
    left->addLayout(buttons);

    auto* security = new QVBoxLayout(SecurityGB);
    auto* modeRow = new QHBoxLayout;
    modeRow->addWidget(ModeGB, 1);
    modeRow->addWidget(UpdateBtn);
    security->addLayout(modeRow);
    security->addWidget(AssocFTV, 1);

    auto* halves = new QHBoxLayout;
    halves->setContentsMargins(8, 8, 8, 0);
    halves->addLayout(left, 1);
    halves->addWidget(SecurityGB, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(halves, 1);
    layout->addWidget(StatusPanel);
}

// A count of 0 makes the delete, move and copy commands fall back to the focused item.
int TSVUDFLUSUIFrm::CheckedCount() const
{
    return FTV->grid()->checkCounts().rows;
}

int TSVUDFLUSUIFrm::AssocCheckedCount() const
{
    return AssocFTV->grid()->checkCounts().rows;
}

// The tab bar holds the tab ID, and the security mode is kept beside it under that ID. A tab with
// no stored mode counts as "0", unrestricted, and an index outside the bar gives tab ID 0.
TSVUDFLUSPage TSVUDFLUSUIFrm::Page(int Index) const
{
    const int tabID = PC->tabData(Index).toInt();
    return {tabID, pageModes_.value(tabID, QStringLiteral("0"))};
}

// The blue caption is itself the mark of the default tab, painted by HighlightDefaultPage. Page 0
// does not count, whatever its colour.
bool TSVUDFLUSUIFrm::IsHighlighted(int Index) const
{
    return Index > 0 && PC->tabTextColor(Index) == QColor(Qt::blue);
}

// 0 means no tab: on page 0, with no current page, and in a picker that lists its tabs in TabCB
// instead of the tab bar.
int TSVUDFLUSUIFrm::ActiveTabID() const
{
    return PC->currentIndex() > 0 ? Page(PC->currentIndex()).TabID : 0;
}

// A set being created has no ID under which items could be sent, so the item commands then change
// only the grid and OKBtnClick sends the rows with the set.
bool TSVUDFLUSUIFrm::ItemsUseRequests() const
{
    return state_ != TSVUDFLUSState::Create;
}

// A name of blanks alone does not enable OK. In picker and delete state the button is left as it
// is, since no name is entered there.
void TSVUDFLUSUIFrm::UpdateOKEnabled()
{
    if (state_ == TSVUDFLUSState::Create || state_ == TSVUDFLUSState::Modify)
        OKBtn->setEnabled(!NameTxt->text().trimmed().isEmpty());
}

// Each request names its own header lines: none is left over from the request before.
void TSVUDFLUSUIFrm::Send(TKWMethod Method, const QStringList& Params, const QStringList& Headers,
                          const QString& ActiveMsg)
{
    // The method stays in place after the call, and TPComplete and TPFailure use it to tell which
    // request has ended.
    TP->Server.Method = Method;
    TP->Server.RequestHeaders = Headers;
    TP->PostParams = Params;
    // An empty message leaves the waiting text as it was; creating a set makes use of that.
    if (!ActiveMsg.isEmpty())
        TP->UI.Parent.ActiveMsg = ActiveMsg;
    TP->GetData();
}

// OK starts disabled, since there is nothing to send or choose until LoadLookupSet has filled the
// editor. A picker hides the set's own fields and keeps the tabs and items.
void TSVUDFLUSUIFrm::PrepareView(TSVUDFLUSState State)
{
    state_ = State;
    const bool picker = State == TSVUDFLUSState::Picker;
    OKBtn->setText(picker ? QStringLiteral("&OK") : QStringLiteral("Modify"));
    OKBtn->setEnabled(false);
    OKBtn->setVisible(true);
    SetCancelRole(QStringLiteral("Cancel"), mrCancel);
    GB->show();
    TabLbl->hide();
    TabCB->hide();
    for (QWidget* control : std::initializer_list<QWidget*>{NameLbl, NameTxt, RequiredChk, SimplifiedDropdownStyleChk,
                                                            RWF_TChk})
        control->setVisible(!picker);
}

// A new set has no ID yet, so no tab command is offered.
void TSVUDFLUSUIFrm::PrepareCreate()
{
    state_ = TSVUDFLUSState::Create;
    // PCMouseUp and PCPUMCreateTabClick leave at once while this text is empty, which is what
    // keeps the tab commands away from a new set.
    idText_.clear();
    OKBtn->setText(QStringLiteral("Create"));
    OKBtn->setEnabled(false);
    OKBtn->setVisible(true);
    SetCancelRole(QStringLiteral("Cancel"), mrCancel);
    GB->show();
    for (QWidget* control : std::initializer_list<QWidget*>{NameLbl, NameTxt, RequiredChk})
        control->show();
}

// Leaves only the status and the cancel button of the left half in use. The result mrIgnore lets
// the user close the window without stopping the delete, which DeleteUDFLUS sends right after
// this.
void TSVUDFLUSUIFrm::PrepareDelete()
{
    state_ = TSVUDFLUSState::Delete;
    GB->hide();
    OKBtn->hide();
    SetCancelRole(QStringLiteral("Cancel"), mrIgnore);
}

// In a picker OK only closes with mrOk, and the caller reads the choice from the grid. Otherwise
// the action decides between create and modify; a viewed set has been switched to modify by
// LoadLookupSet.
void TSVUDFLUSUIFrm::OKBtnClick()
{
    if (state_ == TSVUDFLUSState::Picker) {
        done(mrOk);
        return;
    }
    // From here on closing only hides the editor: the request goes on and its end still reaches
    // the component.
    SetCancelRole(QStringLiteral("Close"), mrIgnore);
    const QString inheritance = DRIGB->WireText();
    if (TP->Action == TSVAction::ActionCreate) {
        // The parameters are told apart by position alone: nine settings come first and the items
        // follow. Without a trigger its three places are still sent, as empty strings.
        QStringList params{NameTxt->text(), DefaultTxt->text(), BoolToFlag(RequiredChk->isChecked()),
                           triggerLUI_,     triggerUDF_,        triggerVal_,
                           inheritance,     BoolToFlag(SimplifiedDropdownStyleChk->isChecked()), BoolToFlag(RWF_TChk->isChecked())};
        const TreeGridModel* grid = FTV->grid();
        // Name and alias of an item travel together as one comma text, so a comma within a name is
        // not taken for the border between the two. An empty alias still keeps its place.
        for (int row = 0; row < grid->rowCount(); ++row)
            params << WriteCommaText({grid->cell(grid->index(row, 0), 1), grid->cell(grid->index(row, 0), 2)});
        TP->Server.MethodText = QStringLiteral("Create UDF Lookup Set");
        Send(TKWMethod::MethodCreateUDFLUS, params, {}, QString());
    } else if (TP->Action == TSVAction::ActionModify) {
        // A modify carries no items, because changes to them were requested one at a time when
        // they were made. The two empty strings keep the later parameters in their places.
        TP->Server.MethodText = QStringLiteral("Modify UDF");
        TP->UI.Parent.IdleMsg = QStringLiteral("Idle");
        Send(TKWMethod::MethodModifyUDF,
             {idText_, NameTxt->text(), QString(), QString(), DefaultTxt->text(), BoolToFlag(RequiredChk->isChecked()),
              inheritance, BoolToFlag(RWF_TChk->isChecked()), triggerLUI_, triggerUDF_, triggerVal_,
              BoolToFlag(SimplifiedDropdownStyleChk->isChecked())},
             {}, QStringLiteral("Modifying UDF - Waiting On Reply..."));
    }
}

// Saves the columns of the item grid before the base class closes the window, whatever the result,
// so that showEvent can restore them.
void TSVUDFLUSUIFrm::done(int result)
{
    SaveGridLayout(FTV);
    TSVEditorForm::done(result);
}

// Narrows what PrepareView, PrepareCreate or PrepareDelete has shown to what this user's rights
// allow. The state must be set before the window appears, as the tests here depend on it.
void TSVUDFLUSUIFrm::showEvent(QShowEvent* event)
{
    TSVEditorForm::showEvent(event);
    // The grid's columns follow the same switch as the window's place: both are restored, or the
    // window is placed afresh.
    if (RemembersPlacement())
        RestoreGridLayout(FTV);
    else
        PlaceWindow();
    raise();
    activateWindow();
    const bool administers = IsAdministrator() && OutsidePicker();
    UpdateBtn->setEnabled(administers);
    // This can only hide the group. LoadLookupSet decides after each load whether it is shown,
    // because that also depends on a real tab being current.
    if (!administers)
        SecurityGB->hide();
    const bool mayModify = MayModifyLookupSets();
    for (QWidget* control : std::initializer_list<QWidget*>{DefaultLbl, DefaultTxt, DRIGB})
        control->setVisible(mayModify && OutsidePicker() && !isCVField_);
    // The name box is hidden in a picker and, together with its group, during a delete; the focus
    // then stays where it is.
    if (NameTxt->isVisible())
        NameTxt->setFocus();
    NameTxt->setReadOnly(!mayModify);
    for (QCheckBox* check : {RequiredChk, SimplifiedDropdownStyleChk, RWF_TChk})
        check->setEnabled(mayModify);
    // One and the same flag has two captions, chosen by the application's display name. What is
    // sent to the server does not depend on the caption.
    RWF_TChk->setText(ApplicationTitle() == u"Quillby" ? QStringLiteral("Record Workflow &Trigger")
                                                       : QStringLiteral("Document List &Trigger"));
}

// Replies -----------------------------------------------------------------------------------------

void TSVUDFLUSUIFrm::TPComplete(const QString& ResponseText, const QStringList& ResponseHeaders, int ID)
{
    const QStringList fields = ReadCommaText(ResponseText);
    switch (TP->Server.Method) {
    case TKWMethod::MethodModifyUDFLUSTabSecurity:
        // The window already shows the mode and the people that were sent, so there is nothing to
        // update.
        break;
    case TKWMethod::MethodImportUDFLUSItems:
        ImportFinished(fields);
        break;
    case TKWMethod::MethodCreateUDFLUSItem:
        ItemCreated(fields, ID);
        break;
    case TKWMethod::MethodModifyUDFLUSItem:
        ItemModified(fields);
        break;
    case TKWMethod::MethodDeleteUDFLUSItem:
    // A moved item leaves the current page just as a deleted one does, so both replies are read as
    // the IDs of rows to take out.
    case TKWMethod::MethodModifyUDFLUSItemTab:
        RemoveItemRows(fields);
        break;
    // Copied items also stay on the current page; only their check marks are cleared.
    case TKWMethod::MethodCopyUDFLUSItemTab:
        UncheckItemRows(fields);
        break;
    case TKWMethod::MethodCreateUDFLUSTab:
        TabCreated(fields, ID);
        break;
    case TKWMethod::MethodModifyUDFLUSTab:
        TabRenamed(fields);
        break;
    case TKWMethod::MethodDeleteUDFLUSTab:
        TabDeleted();
        break;
    case TKWMethod::MethodSetDefaultUDFLUSTab:
        DefaultTabSet(ResponseText);
        break;
    // The reply for one tab has the same field layout as the first view, so one loader serves
    // both.
    case TKWMethod::MethodGetUDFLUSByTab:
        LoadLookupSet(fields, ID, false);
        break;
    default:
        SetComplete(ResponseText, ResponseHeaders, ID);
        break;
    }
}

void TSVUDFLUSUIFrm::SetComplete(const QString& ResponseText, const QStringList& ResponseHeaders, int ID)
{
    // The owner acts first: a list updates its row before the editor closes.
    if (OwnerComplete)
        OwnerComplete(ResponseText, ResponseHeaders, ID, TP->Action);
    switch (TP->Action) {
    case TSVAction::ActionView:
        LoadLookupSet(ReadCommaText(ResponseText), ID,
                      ResponseHeaderValue(ResponseHeaders, u"Is_CV_Field").trimmed() == u"1");
        // Needs the pages that LoadLookupSet has just built. If it moves to another page, a second
        // request goes out for that page's items.
        ShowDefaultPage();
        break;
    default:
        CloseAfter(TP->Action);
        break;
    }
    // Set after ShowDefaultPage, because the first reply has already filled page 0. From now on a
    // return to page 0 requests its items like any other page.
    firstPageRequests_ = true;
}

// A create or modify that failed keeps the editor open with what the user typed; only a set or
// tab that could not be loaded leaves nothing to work on.
void TSVUDFLUSUIFrm::TPFailure(const QString& StatusText, int StatusCode, int ID)
{
    // Method and action are judged before the box is shown and the owner is told, so nothing that
    // happens during those calls changes the verdict. A failed view counts as loading only while
    // the action is still ActionView.
    const TKWMethod method = TP->Server.Method;
    const bool loading = method == TKWMethod::MethodGetUDFLUSByTab ||
                         (method == TKWMethod::MethodGetUDFLUS && TP->Action == TSVAction::ActionView);
    ShowFailureBox(StatusText, StatusCode, ID);
    if (OwnerFailure)
        OwnerFailure(StatusText, StatusCode, ID, TP->Action);
    if (loading)
        done(mrCancel);
}

void TSVUDFLUSUIFrm::TPCancelled(int ID)
{
    if (OwnerCancelled)
        OwnerCancelled(ID, TP->Action);
}

// Handles the first view and each later tab reply. Fields 0 to 2 are the default tab ID, the
// simplified dropdown flag and the flag of RWF_TChk; 3 holds the tabs, 4 the people of the current
// tab, 5 to 13 the settings and the rest the items. A field that is absent reads as empty, so a
// short reply gives zeros, unticked boxes and no items.
void TSVUDFLUSUIFrm::LoadLookupSet(const QStringList& Fields, int ID, bool IsCVField)
{
    isCVField_ = IsCVField;
    FTV->grid()->clear();
    idText_ = QString::number(ID);
    // From here on OK means modify. SetComplete has told the owner of the finished view before
    // this, so the owner still sees ActionView.
    TP->Action = TSVAction::ActionModify;
    defaultTabID_ = Fields.value(0).toInt();
    simplifiedDropdown_ = Fields.value(1) == u"1";
    RWF_TChk->setChecked(Fields.value(2) == u"1");
    // Only the first reply builds the tabs; doing it again for a tab reply would add the same
    // pages a second time.
    if (firstLoad_) {
        SimplifiedDropdownStyleChk->setChecked(simplifiedDropdown_);
        BuildTabs(Fields.value(3));
    }
    // The people in field 4 belong to a real tab. Page 0 has no security of its own, so the group
    // is hidden there.
    const bool onTab = PC->currentIndex() > 0;
    SecurityGB->setVisible(onTab && IsAdministrator() && OutsidePicker());
    if (onTab)
        ShowSecurity(Fields.value(4));
    // For a CV field the settings in fields 5 to 13 are not read, and the controls for default,
    // trigger and inheritance disappear.
    if (isCVField_) {
        for (QWidget* control : std::initializer_list<QWidget*>{DefaultLbl, DefaultTxt, TriggerPanel, DRIGB, RWF_TChk})
            control->hide();
    } else {
        LoadSettings(Fields);
    }
    LoadItems(Fields);
    FTV->setFocus();
    RebuildTabMenus();
    // Must follow LoadSettings, since PlaceTrigger disables OK to wait for a value while a trigger
    // that was just loaded needs no new input. Only a viewer without the right to modify keeps the
    // button disabled.
    OKBtn->setEnabled(!(state_ == TSVUDFLUSState::Modify && !MayModifyLookupSets()));
    firstLoad_ = false;
}

void TSVUDFLUSUIFrm::LoadSettings(const QStringList& Fields)
{
    NameTxt->setText(Fields.value(5));
    DefaultTxt->setText(Fields.value(6));
    RequiredChk->setChecked(Fields.value(7) == u"1");
    // The trigger's item, field ID, field name and value have to be in place before PlaceTrigger,
    // which builds its control from them.
    triggerLUI_ = Fields.value(8);
    triggerUDF_ = Fields.value(9);
    triggerUDFName_ = Fields.value(10);
    triggerVal_ = Fields.value(11);
    // This is the format of the triggered field: 4 builds a lookup control and 2 a date control.
    // An empty field reads as 0 and builds neither.
    const int kind = Fields.value(12).toInt();
    if (kind == kLookupSetFormat)
        PlaceTrigger(TriggerKind::LookupSet);
    else if (kind == kDateFormat)
        PlaceTrigger(TriggerKind::Date);
    // PlaceTrigger has just shown the panel, so a picker has to hide it again afterwards.
    TriggerPanel->setVisible(OutsidePicker());
    DRIGB->SetWireText(Fields.value(13));
}

// An item field such as 17,Red,R becomes an unticked row with tag 17, name Red and alias R, in the
// order of the reply. Each beginBatch needs its endBatch once the rows are in.
void TSVUDFLUSUIFrm::LoadItems(const QStringList& Fields)
{
    TreeGridModel* grid = FTV->grid();
    grid->beginBatch();
    for (qsizetype position = kFirstItemPosition; position < Fields.size(); ++position) {
        const QStringList item = ReadCommaText(Fields.at(position));
        grid->addRow({}, item.value(0).toLongLong(), {QStringLiteral("0"), item.value(1), item.value(2)});
    }
    grid->endBatch();
}

// A tab row holds the ID, the caption and the security mode. A picker with the simplified dropdown
// lists the tabs in TabCB and leaves the tab bar with page 0 alone; otherwise each tab becomes a
// page.
void TSVUDFLUSUIFrm::BuildTabs(const QString& TabRows)
{
    const QList<QStringList> tabs = ReadListRows(TabRows);
    if (state_ == TSVUDFLUSState::Picker && simplifiedDropdown_) {
        TabLbl->show();
        TabCB->show();
        TabCB->clear();
        TabCB->addItem(QStringLiteral("[None]"));
        TabCB->setCurrentIndex(0);
        // Runs side by side with the entries of TabCB: the entry at position n has the ID at
        // position n. Position 0 is [None] with ID 0, so both lists must grow together in the
        // loop.
        tabIDs_ = {QStringLiteral("0")};
        for (const QStringList& tab : tabs) {
            tabIDs_ << tab.value(0);
            TabCB->addItem(tab.value(1));
        }
        return;
    }
    TabLbl->hide();
    TabCB->hide();
    for (const QStringList& tab : tabs)
        AddPage(tab.value(0).toInt(), tab.value(1), tab.value(2));
    HighlightDefaultPage();
}

void TSVUDFLUSUIFrm::AddPage(int TabID, const QString& Caption, const QString& Mode)
{
    // Keeps the tab bar's signals quiet, so adding a page cannot request contents before the page
    // has its ID.
    const QSignalBlocker quiet(PC);
    const int index = PC->addTab(Caption);
    PC->setTabData(index, TabID);
    pageModes_.insert(TabID, Mode);
}

// An invalid colour gives a tab its normal text colour back, so the former default loses its mark
// in the same pass that paints the new one.
void TSVUDFLUSUIFrm::HighlightDefaultPage()
{
    for (int index = 1; index < PC->count(); ++index)
        PC->setTabTextColor(index, Page(index).TabID == defaultTabID_ ? QColor(Qt::blue) : QColor());
}

// Mode 1 is Allow, 2 is Deny and anything else Unrestricted, the same codes UpdateBtnClick sends.
// A person row with ID -12 is guest 12 and gets "1" in the guest column.
void TSVUDFLUSUIFrm::ShowSecurity(const QString& SecurityRows)
{
    const QString mode = Page(PC->currentIndex()).Mode;
    (mode == u"1" ? AllowRB : mode == u"2" ? DenyRB : UnrestrictedRB)->setChecked(true);
    TreeGridModel* grid = AssocFTV->grid();
    grid->clear();
    grid->beginBatch();
    for (const QStringList& person : ReadListRows(SecurityRows)) {
        const qint64 id = person.value(0).toLongLong();
        grid->addRow({}, id, {QStringLiteral("0"), person.value(1), BoolToFlag(id < 0)});
    }
    grid->endBatch();
}

// Choosing a page here calls TSShow, which requests its items. Without a default tab the first
// real tab is opened only when page 0 came back empty; a single item there is enough to stay. A
// default ID that no page carries also leaves page 0 open.
void TSVUDFLUSUIFrm::ShowDefaultPage()
{
    if (defaultTabID_ > 0) {
        for (int index = 1; index < PC->count(); ++index) {
            if (Page(index).TabID == defaultTabID_) {
                PC->setCurrentIndex(index);
                return;
            }
        }
        return;
    }
    if (FTV->grid()->rowCount() == 0 && PC->count() > 1)
        PC->setCurrentIndex(1);
}

void TSVUDFLUSUIFrm::RebuildTabMenus()
{
    for (QMenu* menu : {PUMMoveToTab, PUMCopyToTab}) {
        // Clearing a menu deletes the actions it owns together with their connections, so no entry
        // of a removed tab can still be triggered.
        menu->clear();
        const bool move = menu == PUMMoveToTab;
        const auto addEntry = [this, menu, move](const QString& caption, int tabID) {
            QAction* entry = menu->addAction(caption);
            // UpdateItemPopup reads this ID back to disable the entry for the page the items are
            // already on.
            entry->setData(tabID);
            connect(entry, &QAction::triggered, this, [this, move, tabID] {
                if (move)
                    MoveToTab(tabID);
                else
                    CopyToTab(tabID);
            });
        };
        // Tab ID 0 takes items off their tab and puts them on page 0.
        addEntry(QStringLiteral("...[None]"), 0);
        for (int index = 1; index < PC->count(); ++index)
            addEntry(PC->tabText(index), Page(index).TabID);
    }
}

// Items -------------------------------------------------------------------------------------------

QString TSVUDFLUSUIFrm::FocusedItemName() const
{
    return FTV->grid()->cell(FTV->currentIndex(), 1);
}

// Works out captions and visibility from the user's rights, the check marks and the focus. The
// click handlers and TreeKeyPress call this first and then test whether an entry is visible, so
// these rules also decide what keys and double clicks may do, not just how the menu looks.
void TSVUDFLUSUIFrm::UpdateItemPopup()
{
    const bool mayModify = MayModifyLookupSets();
    const bool mayChange = MayChangeItems();
    const int activeTab = ActiveTabID();
    PUMCreateLookupItem->setVisible(mayModify);
    PUMImportLookupItems->setVisible(mayModify);
    for (QMenu* menu : {PUMMoveToTab, PUMCopyToTab}) {
        // The page the items are on is no target. With tab 5 current, entry 5 is disabled and
        // [None] enabled; on page 0, [None] is disabled and the real tabs are enabled.
        for (QAction* entry : menu->actions())
            entry->setEnabled(entry->data().toInt() == 0 ? activeTab > 0 : entry->data().toInt() != activeTab);
    }
    PUMRemoveTrigger->setText(QStringLiteral("Remove Trigger from ") + SingleQuoted(triggerLUI_));
    PUMRemoveTrigger->setVisible(mayModify && mayChange && !triggerLUI_.isEmpty() && OutsidePicker());

    const bool focused = FTV->currentIndex().isValid();
    const QString name = FocusedItemName();
    PUMModifyLookupItem->setText(QStringLiteral("&Modify Lookup Item ") + SingleQuoted(name) + QStringLiteral(" (Enter)"));
    PUMSetAsDefault->setText(QStringLiteral("Set ") + SingleQuoted(name) + QStringLiteral(" as Default"));
    PUMAssignTrigger->setTitle(QStringLiteral("Assign Trigger to ") + SingleQuoted(name) + QStringLiteral("..."));
    PUMModifyLookupItem->setVisible(focused && mayModify && mayChange);
    PUMSetAsDefault->setVisible(focused && mayModify && mayChange);
    // A submenu is shown or hidden in its parent through its menu action; the visibility of the
    // QMenu itself only says whether it is open.
    PUMAssignTrigger->menuAction()->setVisible(focused && mayModify && mayChange && OutsidePicker());

    // Check marks win over the focus: with three ticked rows the captions name those three, and
    // the focused item counts only when nothing is ticked. The commands choose their items by the
    // same rule.
    const int checked = CheckedCount();
    if (checked > 0) {
        const QString items = QString::number(checked) + QStringLiteral(" Selected Lookup Item") + PluralSuffix(checked);
        PUMDeleteLookupItem->setText(QStringLiteral("&Delete  ") + items + QStringLiteral(" (Del)"));
        PUMMoveToTab->setTitle(QStringLiteral("&Move ") + items + QStringLiteral(" to Tab..."));
        PUMCopyToTab->setTitle(QStringLiteral("&Copy ") + items + QStringLiteral(" to Tab..."));
    } else {
        const QString item = QStringLiteral("Lookup Item ") + SingleQuoted(name);
        PUMDeleteLookupItem->setText(QStringLiteral("&Delete ") + item + QStringLiteral(" (Del)"));
        PUMMoveToTab->setTitle(QStringLiteral("&Move ") + item + QStringLiteral(" to Tab..."));
        PUMCopyToTab->setTitle(QStringLiteral("&Copy ") + item + QStringLiteral(" to Tab..."));
    }
    const bool rows = checked > 0 || focused;
    PUMDeleteLookupItem->setVisible(rows && mayModify && mayChange);
    PUMMoveToTab->menuAction()->setVisible(rows && mayModify && mayChange);
    PUMCopyToTab->menuAction()->setVisible(rows && mayModify && mayChange);
}

// Returns nothing when the dialog is cancelled or the name is blank. The texts come back as typed,
// so a caller that writes them straight into the grid trims them itself.
std::optional<TSVUDFLUSUIFrm::ItemInput> TSVUDFLUSUIFrm::AskItem(const QString& Name, const QString& Alias)
{
    // Only one item dialog may wait at a time; an earlier one is closed before the new one is
    // made.
    if (itemDialog_)
        itemDialog_->close();
    // The exec call runs an event loop of its own, during which the dialog may be deleted. The
    // guarded pointer then becomes null, which the test after exec relies on.
    QPointer<TSVUDFLUSItemUIFrm> dialog = new TSVUDFLUSItemUIFrm(this);
    itemDialog_ = dialog;
    dialog->NameTxt->setText(Name);
    dialog->AliasTxt->setText(Alias);
    const int result = dialog->exec();
    // Closed from elsewhere while it waited: nothing was entered.
    if (!dialog)
        return std::nullopt;
    const ItemInput input{dialog->NameTxt->text(), dialog->AliasTxt->text()};
    delete dialog;
    if (result == mrCancel || input.Name.trimmed().isEmpty())
        return std::nullopt;
    return input;
}

void TSVUDFLUSUIFrm::PUMCreateLookupItemClick()
{
    if (!MayModifyLookupSets())
        return;
    const std::optional<ItemInput> input = AskItem(QString(), QString());
    if (!input)
        return;
    // In a new set the row appears at once under a tag made up by the grid. For an existing set it
    // appears only in ItemCreated, when the server has given the item its ID.
    if (!ItemsUseRequests()) {
        FTV->grid()->addRowWithNewTag({}, {QStringLiteral("0"), input->Name.trimmed(), input->Alias.trimmed()});
        return;
    }
    // The last parameter puts the item on the page now shown; 0 leaves it without a tab.
    Send(TKWMethod::MethodCreateUDFLUSItem, {idText_, input->Name, input->Alias, QString::number(ActiveTabID())}, {},
         QStringLiteral("Creating Lookup Set Item - Waiting On Reply..."));
}

void TSVUDFLUSUIFrm::PUMModifyLookupItemClick()
{
    UpdateItemPopup();
    const QModelIndex focused = FTV->currentIndex();
    if (!focused.isValid() || !PUMModifyLookupItem->isVisible())
        return;
    TreeGridModel* grid = FTV->grid();
    // The tag is kept, not only the index, because rows may come and go while the dialog waits. It
    // finds the row again afterwards, and for an existing set it is the item ID to send.
    const qint64 tag = grid->tag(focused);
    const std::optional<ItemInput> input = AskItem(grid->cell(focused, 1), grid->cell(focused, 2));
    if (!input)
        return;
    if (!ItemsUseRequests()) {
        const QModelIndex row = grid->find(tag);
        grid->setCell(row, 1, input->Name.trimmed());
        grid->setCell(row, 2, input->Alias.trimmed());
        return;
    }
    Send(TKWMethod::MethodModifyUDFLUSItem, {QString::number(tag), input->Name, input->Alias}, {},
         QStringLiteral("Modifying Lookup Set Item - Waiting On Reply..."));
}

// Collects tags from the last row up to the first. Tags stay valid while rows are removed, which
// row numbers would not.
QList<qint64> TSVUDFLUSUIFrm::CheckedItemTags() const
{
    QList<qint64> tags;
    const TreeGridModel* grid = FTV->grid();
    for (int row = grid->rowCount() - 1; row >= 0; --row) {
        const QModelIndex index = grid->index(row, 0);
        if (grid->cell(index, 0) != u"0")
            tags.append(grid->tag(index));
    }
    return tags;
}

bool TSVUDFLUSUIFrm::Ask(const QString& Question, bool TopMost)
{
    return platform::Dialogs::askYesNo(Question, this, TopMost);
}

void TSVUDFLUSUIFrm::ShowBox(const QString& Text, int Icon)
{
    platform::MessageBoxRequest box;
    box.title = ApplicationTitle();
    box.text = Text;
    box.icon = static_cast<platform::DialogIcon>(Icon);
    // The editor may itself be kept on top of other windows, and an ordinary box could then come
    // up behind it.
    box.topMost = true;
    box.parent = this;
    platform::Dialogs::messageBox(box);
}

void TSVUDFLUSUIFrm::PUMDeleteLookupItemClick()
{
    UpdateItemPopup();
    const int checked = CheckedCount();
    const QModelIndex focused = FTV->currentIndex();
    if (!PUMDeleteLookupItem->isVisible() || (checked == 0 && !focused.isValid()))
        return;
    const QString name = FocusedItemName();
    if (!Ask(checked > 0 ? QStringLiteral("Delete ") + QString::number(checked) + QStringLiteral(" Selected Lookup Item") +
                               PluralSuffix(checked) + QStringLiteral("?")
                         : QStringLiteral("Delete Lookup Item ") + SingleQuoted(name) + QStringLiteral("?"),
             false))
        return;
    TreeGridModel* grid = FTV->grid();
    // Taken after the question is answered. Each removal below looks its row up by tag, so rows
    // that have moved up in the meantime are still found.
    const QList<qint64> tags = checked > 0 ? CheckedItemTags() : QList<qint64>{grid->tag(focused)};
    if (!ItemsUseRequests()) {
        grid->beginBatch();
        for (qint64 tag : tags)
            grid->removeRow(grid->find(tag));
        grid->endBatch();
        return;
    }
    QStringList ids;
    for (qint64 tag : tags)
        ids << QString::number(tag);
    // The rows stay in the grid until the reply names the IDs to remove, so a failed delete leaves
    // the list as it was.
    Send(TKWMethod::MethodDeleteUDFLUSItem, ids, {},
         checked > 0 ? QStringLiteral("Deleting ") + QString::number(checked) + QStringLiteral(" Selected Lookup Item") +
                           PluralSuffix(checked) + QStringLiteral(" - Waiting on Reply...")
                     : QStringLiteral("Deleting Lookup Item ") + SingleQuoted(name) + QStringLiteral(" - Waiting on Reply..."));
}

void TSVUDFLUSUIFrm::ItemCreated(const QStringList& Fields, int ID)
{
    // Without a usable new ID no row is added, since later modify, delete and move requests would
    // have nothing to name the item by.
    const std::optional<qint64> item = NewRecordID(Fields.value(0));
    if (!item) {
        ShowNoNewRecord(this, ID);
        return;
    }
    TreeGridModel* grid = FTV->grid();
    grid->beginBatch();
    // Name and alias are taken from the reply and not from what the user typed, so the row shows
    // what the server returned.
    grid->addRow({}, *item, {QStringLiteral("0"), Fields.value(1), Fields.value(2)});
    grid->endBatch();
}

void TSVUDFLUSUIFrm::ItemModified(const QStringList& Fields)
{
    TreeGridModel* grid = FTV->grid();
    const QModelIndex row = grid->find(Fields.value(0).toLongLong());
    // The reply may name an item that is not on the page now shown; it is then passed over.
    if (!row.isValid())
        return;
    grid->setCell(row, 1, Fields.value(1));
    grid->setCell(row, 2, Fields.value(2));
}

// Serves deletes and moves alike. An ID with no row in the grid is skipped, so a repeated or
// foreign ID does no harm to the other rows.
void TSVUDFLUSUIFrm::RemoveItemRows(const QStringList& IDs)
{
    TreeGridModel* grid = FTV->grid();
    grid->beginBatch();
    for (const QString& id : IDs) {
        if (const QModelIndex row = grid->find(id.toLongLong()); row.isValid())
            grid->removeRow(row);
    }
    grid->endBatch();
}

void TSVUDFLUSUIFrm::UncheckItemRows(const QStringList& IDs)
{
    TreeGridModel* grid = FTV->grid();
    grid->beginBatch();
    for (const QString& id : IDs) {
        // The rows stay but lose their check marks, so the next command does not take the copied
        // items again.
        if (const QModelIndex row = grid->find(id.toLongLong()); row.isValid())
            grid->setChecked(row, false);
    }
    grid->endBatch();
}

// Only the text of the default changes here; the server learns of it with the next create or
// modify.
void TSVUDFLUSUIFrm::PUMSetAsDefaultClick()
{
    UpdateItemPopup();
    if (PUMSetAsDefault->isVisible())
        DefaultTxt->setText(FocusedItemName());
}

// Adds a row per usable line and returns the rows' texts; an over-long line stops the reading
// with a box, and the rows read before it stay.
QStringList TSVUDFLUSUIFrm::ImportLines(bool& Stopped)
{
    Stopped = false;
    QFile file(importFileName_);
    QString text;
    // A file that cannot be read leaves the text empty and so ends in the same box as an empty
    // file. The actual reason goes to the log.
    if (file.open(QIODevice::ReadOnly))
        text = DecodeTextFile(file.readAll());
    else
        qCWarning(lcLookupSets) << "cannot read" << importFileName_ << file.errorString();
    QStringList lines = text.split(QLatin1Char('\n'));
    // Splitting a text that ends with a line break gives one empty element too many: two lines,
    // each with its break, give three elements. An empty text gives one empty element, and
    // removing it makes the list empty for the test below.
    if (text.isEmpty() || text.endsWith(QLatin1Char('\n')))
        lines.removeLast();
    if (lines.isEmpty()) {
        ShowBox(SingleQuoted(importFileName_) + QStringLiteral(" does not contain any items to import"),
                int(platform::DialogIcon::Critical));
        Stopped = true;
        return {};
    }
    QStringList added;
    TreeGridModel* grid = FTV->grid();
    grid->beginBatch();
    // Kept in a member because for an existing set the number is shown only in ImportFinished,
    // when the reply is there.
    importCount_ = 0;
    for (qsizetype n = 0; n < lines.size(); ++n) {
        // Trimming also removes the carriage return that Windows line ends leave behind after the
        // split at the line feed.
        const QString line = lines.at(n).trimmed();
        if (line.isEmpty())
            continue;
        if (line.size() > kMaxItemLength) {
            // The batch is closed before the box opens, so the grid already shows the rows read so
            // far while the user reads the message.
            grid->endBatch();
            // The number counts blank lines too, so it is the line's place in the file: an
            // over-long third line is reported as #3 even when the second is blank.
            ShowBox(QStringLiteral("Lookup Item #") + QString::number(n + 1) + QStringLiteral(" ") + SingleQuoted(line) +
                        QStringLiteral(" exceeds the maximum length of 50 characters"),
                    int(platform::DialogIcon::Critical));
            Stopped = true;
            return added;
        }
        // The whole line becomes the name and the alias stays empty. The tag is made up by the
        // grid until the server assigns an ID.
        grid->addRowWithNewTag({}, {QStringLiteral("0"), line, QString()});
        added << line;
        ++importCount_;
    }
    grid->endBatch();
    return added;
}

void TSVUDFLUSUIFrm::ShowImportedBox(int Count)
{
    ShowBox(QString::number(Count) + QStringLiteral(" item") + PluralSuffix(Count) + QStringLiteral(" imported from ") +
                SingleQuoted(importFileName_),
            int(platform::DialogIcon::Information));
}

// Changing the widget's window flags would make the window anew, hidden, and end a modal run; the
// shown window changes the flag in place.
void TSVUDFLUSUIFrm::SetTopMost(bool TopMost)
{
    // This only brings the widget's own record of its flags up to date without touching the
    // window. The window itself, if it exists yet, is changed in the next step.
    overrideWindowFlags(windowFlags().setFlag(Qt::WindowStaysOnTopHint, TopMost));
    if (QWindow* window = windowHandle())
        window->setFlag(Qt::WindowStaysOnTopHint, TopMost);
}

void TSVUDFLUSUIFrm::PUMImportLookupItemsClick()
{
    if (!MayModifyLookupSets())
        return;
    platform::FileDialogRequest request;
    request.kind = platform::FileDialogKind::OpenFile;
    request.title = QStringLiteral("Import Lookup Set Items From...");
    request.filter = QStringLiteral("Text Document (*.txt)");
    request.defaultSuffix = QStringLiteral("txt");
    request.parent = this;
    // The editor gives up its place on top while the file dialog is open, so it cannot cover it.
    // The user's setting is put back before the choice is tested, so a cancelled dialog restores
    // it too.
    SetTopMost(false);
    const QStringList chosen = platform::Dialogs::fileDialog(request);
    SetTopMost(Position.StayOnTop);
    if (chosen.isEmpty())
        return;
    importFileName_ = chosen.first();
    bool stopped = false;
    ImportLines(stopped);
    // For a new set the import ends here, as the rows go out with the create request.
    if (!ItemsUseRequests()) {
        if (!stopped)
            ShowImportedBox(importCount_);
        return;
    }
    QStringList rows;
    // The rows of the grid are sent from top to bottom, older ones as well as imported ones,
    // because ImportFinished matches the IDs in the reply to the rows by position.
    const TreeGridModel* grid = FTV->grid();
    for (int row = 0; row < grid->rowCount(); ++row)
        rows << WriteCommaText({grid->cell(grid->index(row, 0), 1), grid->cell(grid->index(row, 0), 2)});
    TP->Server.MethodText = QStringLiteral("Import UDF LUS Items");
    TP->UI.Parent.IdleMsg = QStringLiteral("Idle");
    // The set and the tab go into header lines, which leaves the parameters to the rows alone.
    Send(TKWMethod::MethodImportUDFLUSItems, rows,
         {QStringLiteral("ID: ") + idText_, QStringLiteral("TabID: ") + QString::number(ActiveTabID())},
         QStringLiteral("Importing UDF LUS Items - Waiting On Reply..."));
}

// Row n takes the reply's ID n. The grid keeps a row's tag for life, so the rows are laid down
// again in their order with the server's IDs.
void TSVUDFLUSUIFrm::ImportFinished(const QStringList& IDs)
{
    TreeGridModel* grid = FTV->grid();
    // Whole rows are copied out before the grid is cleared, so their cells, check marks included,
    // survive the new tags.
    QList<TreeGridRow> rows;
    for (int row = 0; row < grid->rowCount(); ++row)
        rows.append(grid->row(grid->index(row, 0)));
    // A short reply is logged and not treated as a failure. With five rows and three IDs, the
    // first three rows get the server's IDs and the last two get tags from the grid.
    if (IDs.size() < rows.size())
        qCWarning(lcLookupSets) << "the import reply names" << IDs.size() << "items for" << rows.size() << "rows";
    grid->clear();
    grid->beginBatch();
    // A row whose ID the reply does not give keeps a tag of its own rather than being lost.
    for (qsizetype n = 0; n < rows.size(); ++n) {
        const std::optional<qint64> id = NewRecordID(IDs.value(n));
        if (!id || !grid->addRow({}, *id, rows.at(n).cells).isValid())
            grid->addRowWithNewTag({}, rows.at(n).cells);
    }
    grid->endBatch();
    ShowImportedBox(importCount_);
}

// Triggers ----------------------------------------------------------------------------------------

bool TSVUDFLUSUIFrm::PickTriggerField(int Format, const QString& ExistingUDFs)
{
    const QModelIndex item = FTV->currentIndex();
    if (!item.isValid())
        return false;
    // The name is taken before the picker opens, so the trigger belongs to the item that was
    // focused when the command was given.
    const QString itemName = FocusedItemName();
    TSVUDFs picker(this);
    picker.UI.Settings.Persistent = false;
    picker.UI.Parent.StatusLabel = StatusLbl;
    picker.UI.Parent.PB = StatusPB;
    const int result =
        picker.EnumUDFs(TP, ExistingUDFs, TKWUDFType::UDFType_NonMDT, Format, true, true, false, 0, false);
    const QModelIndex picked = picker.Items() ? picker.Items()->currentIndex() : QModelIndex();
    if (result == mrCancel || !picked.isValid())
        return false;
    // A set has one trigger, so the earlier one goes first. This call empties the four trigger
    // fields and must therefore come before they are filled; a cancelled picker returns earlier
    // and leaves the old trigger alone.
    PUMRemoveTriggerClick();
    triggerLUI_ = itemName;
    triggerUDF_ = QString::number(picker.Items()->grid()->tag(picked));
    triggerUDFName_ = picker.Items()->grid()->cell(picked, 1);
    // The new field has no value yet. PlaceTrigger then disables OK until the user has entered
    // one.
    triggerVal_.clear();
    return true;
}

void TSVUDFLUSUIFrm::PUMAssignTriggerForLookupSetUDFClick()
{
    UpdateItemPopup();
    // PlaceTrigger runs only after a field was really picked, since it builds its control from
    // what PickTriggerField has stored.
    if (PUMAssignTrigger->menuAction()->isVisible() && PickTriggerField(kLookupSetFormat, idText_))
        PlaceTrigger(TriggerKind::LookupSet);
}

void TSVUDFLUSUIFrm::PUMAssignTriggerForDateUDFClick()
{
    UpdateItemPopup();
    if (PUMAssignTrigger->menuAction()->isVisible() && PickTriggerField(kDateFormat, QString()))
        PlaceTrigger(TriggerKind::Date);
}

// Deleting a null pointer does nothing, so it does not matter which of the two controls exists, or
// whether one does.
void TSVUDFLUSUIFrm::FreeTriggerControls()
{
    delete triggerDTP_;
    delete triggerLUS_;
}

// Replaces the earlier control by one for the trigger's value, built from triggerUDF_,
// triggerUDFName_ and triggerVal_, which must be set beforehand. It ends with OK disabled, waiting
// for a value; LoadLookupSet enables the button again for a loaded trigger.
void TSVUDFLUSUIFrm::PlaceTrigger(TriggerKind Kind)
{
    FreeTriggerControls();
    if (Kind == TriggerKind::Date) {
        auto* dtp = new TSVDTP(TriggerPanel);
        dtp->setObjectName(QStringLiteral("DTP"));
        dtp->ID = triggerUDF_.toInt();
        dtp->SetCaption(triggerUDFName_);
        dtp->SetText(triggerVal_);
        // The text is already in the control. The date is set as well only when StrToDate can read
        // it, so a text that is no date does not become a wrong one.
        if (!triggerVal_.isEmpty()) {
            if (const std::optional<TDateTime> date = StrToDate(triggerVal_))
                dtp->SetValue(*date);
        }
        dtp->Required = true;
        // The handlers are attached after the stored text and date are set, so filling the control
        // does not call them. They also read triggerDTP_, which is assigned only below.
        dtp->OnValueChange = [this](QObject*) { TriggerDTPValueChange(); };
        dtp->OnTextChange = [this](QObject*) { TriggerDTPValueChange(); };
        TriggerPanel->layout()->addWidget(dtp);
        triggerDTP_ = dtp;
    } else if (Kind == TriggerKind::LookupSet) {
        auto* lus = new TSVLUS(this);
        lus->setObjectName(QStringLiteral("LUS"));
        lus->TP = TP;
        lus->SetStyle(TKWSVLUSStyle::LUSStyleUDFLUS);
        lus->SetID(triggerUDF_.toInt());
        lus->SetCaption(triggerUDFName_);
        lus->SetBtnGlyph(GlyphBtn->icon());
        lus->SetText(triggerVal_);
        lus->Required = true;
        // Attached after the stored text is set, for the same reason as with the date control.
        lus->OnValueChange = [this](QObject*) { TriggerLUSValueChange(); };
        TriggerPanel->layout()->addWidget(lus);
        triggerLUS_ = lus;
    }
    UpdateTriggerLbl(Kind);
    TriggerGB->show();
    TriggerPanel->show();
    OKBtn->setEnabled(false);
}

// For item Closed, date field Ended and no value yet, the label reads: LUI 'Closed' Triggers Date
// 'Ended' --> [Undefined]. Both value handlers call this again so that the text follows the input.
void TSVUDFLUSUIFrm::UpdateTriggerLbl(TriggerKind Kind)
{
    const QString kind = Kind == TriggerKind::Date ? QStringLiteral(" Triggers Date ") : QStringLiteral(" Triggers LUS ");
    TriggerLbl->setText(QStringLiteral("LUI ") + SingleQuoted(triggerLUI_) + kind + SingleQuoted(triggerUDFName_) +
                        QStringLiteral(" --> ") + (triggerVal_.isEmpty() ? QStringLiteral("[Undefined]") : SingleQuoted(triggerVal_)));
}

// Called for a change of the date and of the typed text alike. OK follows the control's own check,
// so a half-typed date is stored but cannot be sent with the button.
void TSVUDFLUSUIFrm::TriggerDTPValueChange()
{
    triggerVal_ = triggerDTP_->Text();
    UpdateTriggerLbl(TriggerKind::Date);
    OKBtn->setEnabled(triggerDTP_->Validate(true));
}

// A lookup value needs no further check than not being empty.
void TSVUDFLUSUIFrm::TriggerLUSValueChange()
{
    triggerVal_ = triggerLUS_->Text();
    UpdateTriggerLbl(TriggerKind::LookupSet);
    OKBtn->setEnabled(!triggerVal_.isEmpty());
}

// Serves the menu entry and is also the first step of picking a new trigger. With the fields
// empty, the next create or modify sends a set without a trigger.
void TSVUDFLUSUIFrm::PUMRemoveTriggerClick()
{
    triggerLUI_.clear();
    triggerUDF_.clear();
    triggerUDFName_.clear();
    triggerVal_.clear();
    FreeTriggerControls();
    TriggerGB->hide();
    TriggerPanel->hide();
    // PlaceTrigger may have disabled OK to wait for a value; with the trigger gone there is
    // nothing left to wait for.
    OKBtn->setEnabled(true);
}

// Keys and mouse ----------------------------------------------------------------------------------

bool TSVUDFLUSUIFrm::TreeKeyPress(QKeyEvent* Event)
{
    // The branches below ask the menu entries whether they are visible, so these must be up to
    // date first. A result of true consumes the key; false lets the grid handle it.
    UpdateItemPopup();
    // The keypad flag is dropped so that Shift with Enter on the numeric pad is recognised like
    // the main Enter key.
    const Qt::KeyboardModifiers modifiers = Event->modifiers() & ~Qt::KeypadModifier;
    const int key = Event->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    // Shift+Enter presses OK, while Enter without Shift opens the focused item for editing.
    if (enter && modifiers == Qt::ShiftModifier) {
        if (OKBtn->isEnabled())
            OKBtn->click();
    } else if (enter) {
        if (FTV->currentIndex().isValid() && !isCVField_ && PUMModifyLookupItem->isVisible())
            PUMModifyLookupItemClick();
    } else if (key == Qt::Key_Escape) {
        // After OK was pressed the button means Close with mrIgnore. Escape turns its result back
        // into mrCancel, keeping the caption, before pressing it.
        SetCancelRole(CancelBtn->text(), mrCancel);
        CancelBtn->click();
    } else if (key == Qt::Key_Delete) {
        if (PUMDeleteLookupItem->isVisible() && !isCVField_)
            PUMDeleteLookupItemClick();
    } else if (key == Qt::Key_N && modifiers == Qt::ControlModifier) {
        if (PUMCreateLookupItem->isVisible() && !isCVField_)
            PUMCreateLookupItemClick();
    } else if (key == Qt::Key_Space || (modifiers == Qt::ControlModifier &&
                                        (key == Qt::Key_A || key == Qt::Key_E || key == Qt::Key_I))) {
        // Space and the three Ctrl combinations for check marks are left to the grid.
        return false;
    } else if (modifiers == Qt::NoModifier || modifiers == Qt::ShiftModifier) {
        TypeAhead(key);
    } else {
        return false;
    }
    return true;
}

// A key finds the first item whose name begins with the character of the key's code: capital
// letters and digits, as the keys are numbered.
void TSVUDFLUSUIFrm::TypeAhead(int Key)
{
    const TreeGridModel* grid = FTV->grid();
    for (int row = 0; row < grid->rowCount(); ++row) {
        const QString name = grid->cell(grid->index(row, 0), 1);
        // The key R has the code 82, the same as the capital letter, so Red is found and red is
        // not. The search starts at the top each time, so pressing the key again gives the same
        // row.
        if (!name.isEmpty() && name.at(0).unicode() == Key) {
            FTV->setCurrentIndex(grid->index(row, 0));
            return;
        }
    }
}

// A result of true stops the event before the watched control sees it. What is not handled here
// goes on to the base class.
bool TSVUDFLUSUIFrm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == FTV && event->type() == QEvent::KeyPress)
        return TreeKeyPress(static_cast<QKeyEvent*>(event));
    if (watched == AssocFTV && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Delete) {
            AssocPUMRemovePeopleClick();
            return true;
        }
        if (key->key() == Qt::Key_N && key->modifiers() == Qt::ControlModifier) {
            AssocPUMAddPeopleClick();
            return true;
        }
    }
    // Enter is swallowed because it would otherwise travel on to the dialog and press its default
    // button.
    if (watched == DefaultTxt && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        return key == Qt::Key_Return || key == Qt::Key_Enter;
    }
    if (watched == DefaultTxt && event->type() == QEvent::KeyRelease) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // The box is read-only, so a plain key such as Delete or Backspace clears it as a whole.
        // Tab and Shift are spared because the key that moves the focus into the box is released
        // here; without that, merely tabbing in would erase the default.
        const bool kept = key->key() == Qt::Key_Shift || key->key() == Qt::Key_Tab || key->key() == Qt::Key_Return ||
                          key->key() == Qt::Key_Enter || key->key() == Qt::Key_Escape;
        if (!kept && !(key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)))
            DefaultTxt->clear();
    }
    // The right click opens the tab menu, but the event is not consumed and still reaches the tab
    // bar.
    if (watched == PC && event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::RightButton)
            PCMouseUp(mouse->position().toPoint());
    }
    return TSVEditorForm::eventFilter(watched, event);
}

// Tabs --------------------------------------------------------------------------------------------

// The first page asks for its items only once the set has been loaded.
void TSVUDFLUSUIFrm::TSShow(int Index)
{
    // An index of -1 means that no page is current, so there is nothing to request.
    if (Index < 0 || (Index == 0 && !firstPageRequests_))
        return;
    // The reply goes through LoadLookupSet, which replaces the contents of the grid. Tab ID 0 asks
    // for the items of page 0.
    Send(TKWMethod::MethodGetUDFLUSByTab, {idText_},
         {QStringLiteral("TabID: ") + QString::number(Page(Index).TabID)},
         QStringLiteral("Requesting Tab Contents - Waiting On Reply..."));
}

void TSVUDFLUSUIFrm::PCMouseUp(const QPoint& Where)
{
    if (idText_.isEmpty() || !MayModifyLookupSets() || !OutsidePicker())
        return;
    // The menu commands work on the current page, so the clicked tab is made current first, which
    // also requests its items. A click beside the tabs keeps the current one.
    if (const int index = PC->tabAt(Where); index >= 0)
        PC->setCurrentIndex(index);
    UpdateTabPopup();
    PCPUM->popup(PC->mapToGlobal(Where));
}

// Page 0 is no real tab and cannot be renamed, deleted or made the default, so only Create New Tab
// remains there. The present default is not offered as default again.
void TSVUDFLUSUIFrm::UpdateTabPopup()
{
    const int index = PC->currentIndex();
    const QString caption = SingleQuoted(PC->tabText(index));
    PCPUMRenameTab->setText(QStringLiteral("&Rename ") + caption + QStringLiteral(" Tab"));
    PCPUMSetasDefault->setText(QStringLiteral("&Set ") + caption + QStringLiteral(" as Default Tab"));
    PCPUMDeleteTab->setText(QStringLiteral("&Delete ") + caption + QStringLiteral(" Tab"));
    PCPUMRenameTab->setVisible(index > 0);
    PCPUMSetasDefault->setVisible(index > 0 && Page(index).TabID != defaultTabID_);
    PCPUMDeleteTab->setVisible(index > 0);
}

void TSVUDFLUSUIFrm::PCPUMCreateTabClick()
{
    if (idText_.isEmpty() || !MayModifyLookupSets())
        return;
    platform::InputBoxRequest request;
    request.title = ApplicationTitle() + QStringLiteral(" - Create New Tab");
    request.prompt = QStringLiteral("Tab Name:");
    request.parent = this;
    // Cancelling gives no value and a name of blanks trims to nothing; both arrive as an empty
    // name and end the command.
    const QString name = platform::Dialogs::inputBox(request).value_or(QString()).trimmed();
    if (name.isEmpty())
        return;
    Send(TKWMethod::MethodCreateUDFLUSTab, {idText_, name}, {}, QStringLiteral("Creating Tab - Waiting On Reply..."));
}

void TSVUDFLUSUIFrm::TabCreated(const QStringList& Fields, int ID)
{
    const std::optional<qint64> tab = NewRecordID(Fields.value(0));
    if (!tab) {
        ShowNoNewRecord(this, ID);
        return;
    }
    // A tab just created has no restriction and no people, so the security half is reset without
    // waiting for the tab's contents.
    UnrestrictedRB->setChecked(true);
    AssocFTV->grid()->clear();
    AddPage(int(*tab), Fields.value(1), QStringLiteral("0"));
    RebuildTabMenus();
    // AddPage was silent, so it is this step that calls TSShow and requests the new tab. It comes
    // last, when the page has its ID and the menus list it.
    PC->setCurrentIndex(PC->count() - 1);
}

void TSVUDFLUSUIFrm::PCPUMRenameTabClick()
{
    const int index = PC->currentIndex();
    if (index <= 0 || !MayModifyLookupSets())
        return;
    platform::InputBoxRequest request;
    request.title = ApplicationTitle() + QStringLiteral(" - Rename Tab");
    request.prompt = QStringLiteral("New Tab Name:");
    request.text = PC->tabText(index);
    request.parent = this;
    const QString name = platform::Dialogs::inputBox(request).value_or(QString()).trimmed();
    if (name.isEmpty())
        return;
    Send(TKWMethod::MethodModifyUDFLUSTab, {QString::number(Page(index).TabID), name}, {},
         QStringLiteral("Renaming Tab - Waiting On Reply..."));
}

// The tab is found by the ID in the reply and not by the current page, which may have changed
// since the request.
void TSVUDFLUSUIFrm::TabRenamed(const QStringList& Fields)
{
    for (int index = 1; index < PC->count(); ++index) {
        if (Page(index).TabID == Fields.value(0).toInt())
            PC->setTabText(index, Fields.value(1));
    }
}

void TSVUDFLUSUIFrm::PCPUMSetasDefaultClick()
{
    const int index = PC->currentIndex();
    if (index <= 0 || !MayModifyLookupSets())
        return;
    Send(TKWMethod::MethodSetDefaultUDFLUSTab, {idText_, QString::number(Page(index).TabID)}, {},
         QStringLiteral("Setting Default Tab - Waiting On Reply..."));
}

// The reply is nothing but the tab's ID. The caption colours are redone for all tabs, which also
// clears the former default.
void TSVUDFLUSUIFrm::DefaultTabSet(const QString& ResponseText)
{
    defaultTabID_ = ResponseText.toInt();
    HighlightDefaultPage();
}

void TSVUDFLUSUIFrm::PCPUMDeleteTabClick()
{
    const int index = PC->currentIndex();
    if (index <= 0 || !MayModifyLookupSets() ||
        !Ask(QStringLiteral("Delete Tab ") + SingleQuoted(PC->tabText(index)) + QStringLiteral("?"), false))
        return;
    Send(TKWMethod::MethodDeleteUDFLUSTab, {QString::number(Page(index).TabID)}, {},
         QStringLiteral("Deleting Tab - Waiting On Reply..."));
}

// The page shown next requests its own items.
void TSVUDFLUSUIFrm::TabDeleted()
{
    const int index = PC->currentIndex();
    if (index <= 0)
        return;
    // The mode is removed first, because Page needs the tab still in the bar to find its ID.
    pageModes_.remove(Page(index).TabID);
    PC->removeTab(index);
    // Comes after the removal, since the menus are built from the pages now in the bar.
    RebuildTabMenus();
}

void TSVUDFLUSUIFrm::SendItemTabMove(TKWMethod Method, int TabID, const QString& Verb)
{
    UpdateItemPopup();
    const int checked = CheckedCount();
    const QModelIndex focused = FTV->currentIndex();
    // The Copy entry follows the same visibility rule as Move, so one test serves both commands.
    if (!PUMMoveToTab->menuAction()->isVisible() || (checked == 0 && !focused.isValid()))
        return;
    // The target tab leads and the items follow. Moving ticked items 12 and 15, listed in that
    // order, to tab 7 sends 7, 15, 12, because CheckedItemTags goes from the bottom up.
    QStringList params{QString::number(TabID)};
    QString message;
    if (checked > 0) {
        for (qint64 tag : CheckedItemTags())
            params << QString::number(tag);
        message = Verb + QString::number(checked) + QStringLiteral(" Selected Lookup Item") + PluralSuffix(checked);
    } else {
        params << QString::number(FTV->grid()->tag(focused));
        message = Verb + QStringLiteral("Lookup Item ") + SingleQuoted(FocusedItemName());
    }
    Send(Method, params, {}, message + QStringLiteral(" - Waiting on Reply..."));
}

void TSVUDFLUSUIFrm::MoveToTab(int TabID)
{
    SendItemTabMove(TKWMethod::MethodModifyUDFLUSItemTab, TabID, QStringLiteral("Moving "));
}

void TSVUDFLUSUIFrm::CopyToTab(int TabID)
{
    SendItemTabMove(TKWMethod::MethodCopyUDFLUSItemTab, TabID, QStringLiteral("Copying "));
}

void TSVUDFLUSUIFrm::TabCBCloseUp()
{
    // An index outside the list gives an empty text, which the test below treats as no choice.
    // Choosing the tab last requested sends nothing either.
    const QString tabID = tabIDs_.value(TabCB->currentIndex());
    if (tabID.isEmpty() || tabID == pickedTabID_)
        return;
    pickedTabID_ = tabID;
    Send(TKWMethod::MethodGetUDFLUSByTab, {idText_}, {QStringLiteral("TabID: ") + pickedTabID_},
         QStringLiteral("Requesting Tab Contents - Waiting On Reply..."));
}

// Security ----------------------------------------------------------------------------------------

void TSVUDFLUSUIFrm::UpdateAssocPopup()
{
    const int checked = AssocCheckedCount();
    const QModelIndex focused = AssocFTV->currentIndex();
    // With neither check marks nor a focused row the old caption stays, but the entry is then
    // hidden below.
    if (checked > 0)
        AssocPUMRemovePeople->setText(QStringLiteral("&Remove ") + QString::number(checked) +
                                      QStringLiteral(" Selected People") + PluralSuffix(checked) + QStringLiteral(" (Del)"));
    else if (focused.isValid())
        AssocPUMRemovePeople->setText(QStringLiteral("&Remove Person ") +
                                      SingleQuoted(AssocFTV->grid()->cell(focused, 1)) + QStringLiteral(" (Del)"));
    AssocPUMRemovePeople->setVisible(checked > 0 || focused.isValid());
}

// The picker is told who is listed already, guests included, so it can leave them out.
void TSVUDFLUSUIFrm::AssocPUMAddPeopleClick()
{
    const TreeGridModel* grid = AssocFTV->grid();
    QStringList listed;
    for (int row = 0; row < grid->rowCount(); ++row)
        listed << QString::number(grid->tag(grid->index(row, 0)));
    TSVPeople2 people(this);
    people.setObjectName(QStringLiteral("People2"));
    people.UI.Settings.RegKeyPath = ApplicationKey(objectName(), people.objectName());
    if (people.EnumPeople2(TP, WriteCommaText(listed), true, true) != mrOk)
        return;
    AssocFTV->grid()->beginBatch();
    for (const TSVPeopleChosenRow& chosen : ChosenPeopleRows(people.Items()))
        AddAssocRow(chosen.Tag, chosen.Name);
    AssocFTV->grid()->endBatch();
}

void TSVUDFLUSUIFrm::AssocPUMAddGuestClick()
{
    const TreeGridModel* grid = AssocFTV->grid();
    QStringList listedGuests;
    for (int row = 0; row < grid->rowCount(); ++row) {
        const qint64 tag = grid->tag(grid->index(row, 0));
        // The grid holds guests with negated IDs while the guest picker uses positive ones: row
        // -12 is passed on as 12, and a chosen guest 12 is added as -12.
        if (tag < 0)
            listedGuests << QString::number(-tag);
    }
    TSVGuests guests(this);
    guests.setObjectName(QStringLiteral("Guests"));
    guests.UI.Settings.RegKeyPath = ApplicationKey(objectName(), guests.objectName());
    if (guests.EnumGuests(TP, WriteCommaText(listedGuests), true, true) != mrOk)
        return;
    AssocFTV->grid()->beginBatch();
    for (const TSVChosenRow& chosen : ChosenRows(guests.Items(), true))
        AddAssocRow(-chosen.Tag, chosen.Cells.value(1));
    AssocFTV->grid()->endBatch();
}

// Someone already listed is skipped, so the existing row and its check mark stay. The sign of the
// tag alone decides what the guest column shows.
void TSVUDFLUSUIFrm::AddAssocRow(qint64 Tag, const QString& Name)
{
    TreeGridModel* grid = AssocFTV->grid();
    if (!grid->find(Tag).isValid())
        grid->addRow({}, Tag, {QStringLiteral("0"), Name, BoolToFlag(Tag < 0)});
}

// Nothing is sent until Update.
void TSVUDFLUSUIFrm::AssocPUMRemovePeopleClick()
{
    TreeGridModel* grid = AssocFTV->grid();
    grid->beginBatch();
    // Ticked rows are removed if there are any; only otherwise does the focused row go.
    if (AssocCheckedCount() > 0) {
        // Runs from the bottom up, so removing a row does not shift the rows still to be tested.
        for (int row = grid->rowCount() - 1; row >= 0; --row) {
            if (grid->cell(grid->index(row, 0), 0) == u"1")
                grid->removeRow(grid->index(row, 0));
        }
    } else if (const QModelIndex focused = AssocFTV->currentIndex(); focused.isValid()) {
        grid->removeRow(focused);
    }
    grid->endBatch();
}

// The user is warned before a mode that would shut the user out of the tab.
void TSVUDFLUSUIFrm::UpdateBtnClick()
{
    if (!UpdateBtn->isEnabled())
        return;
    const int index = PC->currentIndex();
    const QString mode = AllowRB->isChecked() ? QStringLiteral("1") : DenyRB->isChecked() ? QStringLiteral("2")
                                                                                          : QStringLiteral("0");
    const TSVUDFLUSPage page = Page(index);
    pageModes_.insert(page.TabID, mode);
    // The tab ID and the mode come first, then everyone in the list, ticked or not, with guests
    // negative: 9, 1, 4, -12 means Allow on tab 9 for user 4 and guest 12.
    QStringList params{QString::number(page.TabID), mode};
    // Becomes true when the user's own ID is among the tags. The comparison is made on text, and a
    // guest's minus sign keeps a guest with the same number from matching.
    bool listed = false;
    const TreeGridModel* grid = AssocFTV->grid();
    for (int row = 0; row < grid->rowCount(); ++row) {
        const QString tag = QString::number(grid->tag(grid->index(row, 0)));
        params << tag;
        listed = listed || tag == CurrentProfile.PersonID;
    }
    // Allow shuts the user out when not listed, and Deny when listed. Unrestricted asks nothing.
    if (mode == u"1" && !listed &&
        !Ask(QStringLiteral("Only Users explicitly assigned will have access to this Tab.  Your User Account has NOT "
                            "been assigned and will subsequently be denied access to this Tab.  Are you sure you wish "
                            "to proceed?"),
             true))
        return;
    if (mode == u"2" && listed &&
        !Ask(QStringLiteral("Only Users NOT assigned will have access to this Tab.  Your User Account HAS been "
                            "assigned and will subsequently be denied access to this Tab.  Are you sure you wish to "
                            "proceed?"),
             true))
        return;
    TP->Server.MethodText = QStringLiteral("Modify UDFLUS Security");
    TP->UI.Parent.IdleMsg = QStringLiteral("Idle");
    Send(TKWMethod::MethodModifyUDFLUSTabSecurity, params, {},
         QStringLiteral("Modifying UDF Security - Waiting On Reply..."));
}

// The lookup-set component's members that make and drive this editor: its description (SVUDFLUS)
// names the editor only by a declaration.

TSVUDFLUSUIFrm* TSVUDFLUS::Form() const
{
    // The cast relies on NewEditor, which makes no other type of editor. The result is null while
    // there is no editor.
    return static_cast<TSVUDFLUSUIFrm*>(Editor());
}

// Null while there is no editor, so a caller has to test the result before reading the choice from
// it.
TreeGridView* TSVUDFLUS::Items() const
{
    return Form() ? Form()->FTV : nullptr;
}

std::unique_ptr<TSVEditorForm> TSVUDFLUS::NewEditor() const
{
    return std::make_unique<TSVUDFLUSUIFrm>();
}

void TSVUDFLUS::PrepareEditor(TSVEditorForm& Editor)
{
    Editor.Prepare(UI, UDFLUSFamily().DisplayName, QStringLiteral("Requesting User-Defined Field - Waiting On Reply..."));
    auto& form = static_cast<TSVUDFLUSUIFrm&>(Editor);
    form.NameLbl->show();
    form.NameTxt->show();
    form.RequiredChk->show();
}

TSVUDFLUSUIFrm& TSVUDFLUS::EnsureForm()
{
    return static_cast<TSVUDFLUSUIFrm&>(EnsureEditor());
}

// The first request sends the component's ID, while the editor's later item and tab requests send
// its own text copy. Both are set here so that they name the same set.
void TSVUDFLUS::Address(TSVUDFLUSUIFrm& form, const QString& IDText)
{
    TSVRecordComponent::Address(IDText);
    form.SetIDText(IDText);
}

// Opens the set for editing. GetUDFLUSItems sends the same request but opens the editor as a
// picker.
int TSVUDFLUS::GetUDFLUS(const QString& IDText, TSVTP* CallerTP, bool Show, bool Modal)
{
    View(IDText, CallerTP, {}, TSVUDFLUSState::Modify);
    return Present(Show, Modal);
}

// The additional header line names the CV_MDTID, and in picker state the window returns mrOk when
// OK is pressed.
int TSVUDFLUS::GetUDFLUSItems(const QString& IDText, TSVTP* CallerTP, bool Show, bool Modal, const QString& CVMDTID)
{
    View(IDText, CallerTP, {QStringLiteral("CV_MDTID: ") + CVMDTID}, TSVUDFLUSState::Picker);
    return Present(Show, Modal);
}

// A view shows its waiting text while the set comes; a delete starts idle.
TSVUDFLUSUIFrm& TSVUDFLUS::Open(const QString& IDText, TSVAction Action, TSVTP* CallerTP, TKWMethod Method,
                                const QString& MethodText)
{
    TSVUDFLUSUIFrm& form = EnsureForm();
    Address(form, IDText);
    form.TP->Action = Action;
    form.ShowStatus(Action == TSVAction::ActionView ? form.TP->UI.Parent.ActiveMsg : form.TP->UI.Parent.IdleMsg);
    // The connection is copied before the method and its text are set, so these two have the last
    // word over whatever comes from the caller.
    CopyConnection(*CallerTP, *form.TP);
    form.TP->Server.MethodText = MethodText;
    form.TP->Server.Method = Method;
    return form;
}

void TSVUDFLUS::SendAddressed(TSVUDFLUSUIFrm& form, const QStringList& Headers)
{
    form.TP->Server.RequestHeaders = Headers;
    form.TP->PostParams = {QString::number(ID)};
    form.TP->GetData();
}

void TSVUDFLUS::View(const QString& IDText, TSVTP* CallerTP, const QStringList& Headers, TSVUDFLUSState State)
{
    TSVUDFLUSUIFrm& form = Open(IDText, TSVAction::ActionView, CallerTP, TKWMethod::MethodGetUDFLUS,
                                QStringLiteral("View UDF Lookup Set"));
    SendAddressed(form, Headers);
    // BuildTabs and LoadLookupSet read the state, so it has to be set before the reply is handled.
    form.PrepareView(State);
}

// Sends nothing by itself: it prepares action, connection and method, and OKBtnClick makes the
// request once the user has entered the set.
int TSVUDFLUS::CreateUDFLUS(TSVTP* CallerTP, bool Show, bool Modal)
{
    TSVUDFLUSUIFrm& form = EnsureForm();
    form.TP->Action = TSVAction::ActionCreate;
    form.ShowStatus(form.TP->UI.Parent.IdleMsg);
    CopyConnection(*CallerTP, *form.TP);
    form.TP->Server.MethodText = QStringLiteral("Create UDF Lookup Set");
    form.TP->Server.Method = TKWMethod::MethodCreateUDFLUS;
    form.PrepareCreate();
    return Present(Show, Modal);
}

// Asks no question; the request goes out as soon as the editor is prepared, and the window then
// only shows how it proceeds.
int TSVUDFLUS::DeleteUDFLUS(const QString& IDText, TSVTP* CallerTP, bool Show, bool Modal)
{
    TSVUDFLUSUIFrm& form = Open(IDText, TSVAction::ActionDelete, CallerTP, TKWMethod::MethodDeleteUDF,
                                QStringLiteral("Delete UDF Lookup Set"));
    form.PrepareDelete();
    SendAddressed(form, {});
    return Present(Show, Modal);
}
