/*
 * Builds and drives the person window: a reply's field list is spread over the tabs, edited,
 * checked and gathered again into the list that is sent. LoadReply and PersonFields go by
 * position, so they must change as a pair. The check box handlers are tied to clicks, not to
 * changes made by code, so code that sets a box calls the handler itself. Security levels arrive
 * separately through SLsComplete, and until then the level last loaded stands. The component's
 * commands at the end clear old headers, run the family's command, prepare the window and only
 * then show it.
 */
#include "SVPersonUI.h"

#include "SVPeople2.h"
#include "SVPerson.h"
#include "SVSCs.h"
#include "SVSLs.h"
#include "SVTKWText.h"
#include "doctypes/SVDTs.h"

#include "CommaText.h"
#include "SVCheckList.h"
#include "SVRecordFamily.h"
#include "SVTKWProfiles.h"
#include "SVTP.h"
#include "TreeGridView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <utility>

namespace {

constexpr int kCheckImage = 0;
// Limits typed text and text set from a reply alike.
constexpr int kEditLength = 100;
const QString kFormName = QStringLiteral("SVPersonUIFrm");

QLineEdit* NewEdit(QWidget* Parent, const char* Name, bool Masked = false)
{
    auto* edit = Named(new QLineEdit(Parent), Name);
    edit->setMaxLength(kEditLength);
    if (Masked)
        edit->setEchoMode(QLineEdit::Password);
    return edit;
}

// Rows of a reply list: comma text of rows, each the comma text of ID, name and perhaps a check.
void FillList(TreeGridView* Grid, const QString& Rows, bool WithCheck)
{
    TreeGridModel* grid = Grid->grid();
    grid->clear();
    for (const QString& text : ReadCommaText(Rows)) {
        const QStringList row = ReadCommaText(text);
        bool numeric = false;
        // The ID becomes the row's tag, so a row whose first cell is missing or no number is
        // passed over.
        const qint64 id = row.value(0).toLongLong(&numeric);
        if (!numeric)
            continue;
        // The check flag goes into column 0 and the name into column 1. The reply row 12, Blue
        // becomes a row tagged 12 with the cells "0" and "Blue"; without WithCheck a third value
        // in the reply is ignored.
        grid->addRow(QModelIndex(), id, {WithCheck ? BoolToFlag(IsFlag(row.value(2))) : QStringLiteral("0"), row.value(1)});
    }
}

// Reads the IDs back from the row tags, in the order of the grid's rows. With CheckedOnly,
// unchecked rows are left out, which is how the chosen saved searches are told from the others.
QStringList RowIDs(const TreeGridView* Grid, bool CheckedOnly)
{
    const TreeGridModel* grid = Grid->grid();
    QStringList ids;
    for (int row = 0; row < grid->rowCount(); ++row) {
        const QModelIndex index = grid->index(row, 0);
        if (!CheckedOnly || grid->isChecked(index))
            ids << QString::number(grid->tag(index));
    }
    return ids;
}

// The server expects these lists ordered as text without regard to case ("10" before "9").
QStringList SortedAsText(QStringList IDs)
{
    std::sort(IDs.begin(), IDs.end(),
              [](const QString& a, const QString& b) { return QString::compare(a, b, Qt::CaseInsensitive) < 0; });
    return IDs;
}

// Joins this window's name with the picker's object name, so each picker opened from here gets a
// settings key of its own.
QString PickerKey(const QString& ComponentName)
{
    return ApplicationKey(kFormName, ComponentName);
}

}  // namespace

TSVPersonUIFrm::TSVPersonUIFrm() : TSVRecordUIFrm(PersonFamily()), presetConnection_(ClientConfig.Active)
{
    // A person is named by its first and last names.
    LeaveOutNameField();

    SLs = Named(new TSVSLs(this), "SLs");
    SLs->UI.Parent.StatusLabel = StatusLbl;
    SLs->UI.Parent.PB = StatusPB;
    // The answer to RequestSLs comes back here; the callback's own arguments aren't needed, as
    // SLsComplete reads the rows from SLs.
    SLs->OnComplete = [this](const QString&, const QStringList&) { SLsComplete(); };
    SCs = Named(new TSVSCs(this), "SCs");

    // The order of the tabs matters: TS2Show takes index 1 for Security, and the login handlers
    // take index 2 for Login. A tab inserted before these needs those numbers changed too.
    PC = Named(new QTabWidget(this), "PC");
    PC->addTab(CreateGeneralTab(), QStringLiteral("&General"));
    PC->addTab(CreateSecurityTab(), QStringLiteral("&Security"));
    PC->addTab(CreateLoginTab(), QStringLiteral("&Login"));
    PC->addTab(CreateListTab(AssocList, "AssocFTV", "AssocCC", "People"), QStringLiteral("&Associations"));
    PC->addTab(CreateListTab(HCList, "HCFTV", "HCCC", "Classification"), QStringLiteral("Hidden &Classifications"));
    PC->addTab(CreateSettingsTab(), QStringLiteral("S&ettings"));
    PC->addTab(CreateListTab(SSList, "SSFTV", "SSCC", nullptr), QStringLiteral("Sa&ved Searches"));
    // Names count from 1 and indexes from 0, so the Security page at index 1 is TS2.
    for (int tab = 0; tab < PC->count(); ++tab)
        PC->widget(tab)->setObjectName(QStringLiteral("TS") + QString::number(tab + 1));
    // Connected only now, as adding the first tab to an empty tab widget already changes the
    // current index.
    connect(PC, &QTabWidget::currentChanged, this, &TSVPersonUIFrm::TS2Show);
    // The tabs are the person's fields: out of sight while a person is fetched or deleted.
    AddField(new QLabel(this), PC);

    // The lists are made while their tabs are built, so their commands can't be set earlier. The
    // Saved Searches list gets none.
    SCsList->AddCommand = [this] { AddSCs(); };
    AssocList->AddCommand = [this] { AddPeople(); };
    HCList->AddCommand = [this] { AddClassifications(); };

    if (presetConnection_) {
        // With the preset connection the password is the administrator's: sent as loaded, never shown.
        for (QWidget* hidden : {static_cast<QWidget*>(PwdTxt), static_cast<QWidget*>(ConfirmPwdTxt)}) {
            hidden->hide();
            // Finds the label by name: CreateLoginTab calls it after the edit plus "Lbl", as in
            // PwdTxt and PwdTxtLbl. Renaming one without the other would leave a label standing
            // beside a hidden box.
            if (QLabel* label = findChild<QLabel*>(hidden->objectName() + QStringLiteral("Lbl")))
                label->hide();
        }
    }
}

QWidget* TSVPersonUIFrm::CreateGeneralTab()
{
    auto* tab = new QWidget(this);
    auto* form = new QFormLayout(tab);
    FirstNameTxt = NewEdit(tab, "FirstNameTxt");
    LastNameTxt = NewEdit(tab, "LastNameTxt");
    TitleTxt = NewEdit(tab, "TitleTxt");
    EmployeeChk = Named(new QCheckBox(QStringLiteral("&Employee"), tab), "EmployeeChk");
    EmployeeIDTxt = NewEdit(tab, "EmployeeIDTxt");
    // Matches the unticked Employee box; EmployeeChkClick keeps the two in step from here on.
    EmployeeIDTxt->setEnabled(false);
    EMailTxt = NewEdit(tab, "EMailTxt");
    connect(EmployeeChk, &QCheckBox::clicked, this, &TSVPersonUIFrm::EmployeeChkClick);
    form->addRow(QStringLiteral("First Name:"), FirstNameTxt);
    form->addRow(QStringLiteral("Last Name:"), LastNameTxt);
    form->addRow(QStringLiteral("Title:"), TitleTxt);
    auto* employee = new QHBoxLayout;
    employee->addWidget(EmployeeChk);
    employee->addWidget(new QLabel(QStringLiteral("ID:"), tab));
    employee->addWidget(EmployeeIDTxt, 1);
    form->addRow(employee);
    form->addRow(QStringLiteral("E-Mail:"), EMailTxt);
    return tab;
}

QWidget* TSVPersonUIFrm::CreateSecurityTab()
{
    auto* tab = new QWidget(this);
    auto* layout = new QVBoxLayout(tab);
    auto* level = new QHBoxLayout;
    auto* levelLbl = Named(new QLabel(QStringLiteral("&Level:"), tab), "SLLbl");
    SLCB = Named(new QComboBox(tab), "SLCB");
    levelLbl->setBuddy(SLCB);
    level->addWidget(levelLbl);
    level->addWidget(SLCB, 1);
    layout->addLayout(level);
    auto* flags = Named(new QGroupBox(QStringLiteral("&Flags"), tab), "FlagsGB");
    auto* flagsLayout = new QVBoxLayout(flags);
    SCsList = NewCheckList(flags, "SCsFTV", "CC", "Security Flag");
    flagsLayout->addWidget(SCsList->FTV);
    layout->addWidget(flags, 1);
    layout->addWidget(CreatePermissionsBox(tab));
    return tab;
}

QGroupBox* TSVPersonUIFrm::CreatePermissionsBox(QWidget* Parent)
{
    auto* permissions = Named(new QGroupBox(QStringLiteral("&Permissions"), Parent), "PermissionsGB");
    auto* layout = new QGridLayout(permissions);
    auto* roleLbl = Named(new QLabel(QStringLiteral("&Role:"), permissions), "RoleLbl");
    RoleCB = Named(new QComboBox(permissions), "RoleCB");
    for (const TSVRoleItem& item : RoleItems)
        RoleCB->addItem(QString::fromLatin1(item.Text));
    roleLbl->setBuddy(RoleCB);
    // The activated signal comes only from the user's choice, so LoadReply and PreparePersonCreate
    // call RoleCBChange themselves after setting the item.
    connect(RoleCB, &QComboBox::activated, this, &TSVPersonUIFrm::RoleCBChange);
    layout->addWidget(roleLbl, 0, 0);
    layout->addWidget(RoleCB, 0, 1, 1, 3);

    const std::pair<TSVRightGroup, const char*> boxes[] = {
        {TSVRightGroup::Records, "Records"}, {TSVRightGroup::Documents, "Documents"}, {TSVRightGroup::MDT, "MDT"}};
    QHash<TSVRightGroup, QVBoxLayout*> groups;
    int column = 0;
    for (const auto& [group, caption] : boxes) {
        // The caption serves as the object name as well, so changing the visible text also renames
        // the box.
        auto* box = Named(new QGroupBox(QString::fromLatin1(caption), permissions), caption);
        groups[group] = new QVBoxLayout(box);
        layout->addWidget(box, 1, column++);
    }
    // The Permissions rights have no group box of their own; they stand loose in the column after
    // the three boxes.
    auto* loose = new QVBoxLayout;
    groups[TSVRightGroup::Permissions] = loose;
    layout->addLayout(loose, 1, column);
    // Boxes are made in screen order but stored by wire index. The fourth one made is Holds, right
    // 14, and it lands in RightChks[14]. LoadReply and PersonFields can therefore count straight
    // through RightChks.
    for (const int right : PersonRightsScreenOrder) {
        const TSVPersonRight& entry = PersonRights[right];
        QVBoxLayout* holder = groups[entry.Group];
        auto* check = Named(new QCheckBox(QString::fromLatin1(entry.Caption), permissions), entry.CheckBoxName);
        holder->addWidget(check);
        RightChks[right] = check;
    }
    for (QVBoxLayout* holder : std::as_const(groups))
        holder->addStretch(1);
    return permissions;
}

QWidget* TSVPersonUIFrm::CreateLoginTab()
{
    auto* tab = new QWidget(this);
    auto* layout = new QVBoxLayout(tab);
    LoginEnabledChk = Named(new QCheckBox(QStringLiteral("&Enabled"), tab), "LoginEnabledChk");
    connect(LoginEnabledChk, &QCheckBox::clicked, this, &TSVPersonUIFrm::LoginEnabledChkClick);
    layout->addWidget(LoginEnabledChk);
    auto* login = new QFormLayout;
    UNTxt = NewEdit(tab, "UNTxt");
    PwdTxt = NewEdit(tab, "PwdTxt", true);
    ConfirmPwdTxt = NewEdit(tab, "ConfirmPwdTxt", true);
    login->addRow(Named(new QLabel(QStringLiteral("Username:"), tab), "UNTxtLbl"), UNTxt);
    login->addRow(Named(new QLabel(QStringLiteral("Password:"), tab), "PwdTxtLbl"), PwdTxt);
    login->addRow(Named(new QLabel(QStringLiteral("Confirm Password:"), tab), "ConfirmPwdTxtLbl"), ConfirmPwdTxt);
    layout->addLayout(login);
    Pwd_ExpChk = Named(new QCheckBox(QStringLiteral("Password Expiration"), tab), "Pwd_ExpChk");
    layout->addWidget(Pwd_ExpChk);

    auto* portal = Named(new QGroupBox(QStringLiteral("Portal"), tab), "PortalGB");
    auto* portalLayout = new QFormLayout(portal);
    PortalLoginChk = Named(new QCheckBox(QStringLiteral("Use Same Credentials"), portal), "PortalLoginChk");
    // Ticked means no separate portal login, so both portal edits start disabled. This is the
    // state PortalLoginChkClick would give.
    PortalLoginChk->setChecked(true);
    connect(PortalLoginChk, &QCheckBox::clicked, this, &TSVPersonUIFrm::PortalLoginChkClick);
    PortalUNTxt = NewEdit(portal, "PortalUNTxt");
    PortalPwdTxt = NewEdit(portal, "PortalPwdTxt", true);
    PortalUNTxt->setEnabled(false);
    PortalPwdTxt->setEnabled(false);
    portalLayout->addRow(PortalLoginChk);
    portalLayout->addRow(QStringLiteral("Username:"), PortalUNTxt);
    portalLayout->addRow(QStringLiteral("Password:"), PortalPwdTxt);
    layout->addWidget(portal);
    layout->addStretch(1);
    return tab;
}

QWidget* TSVPersonUIFrm::CreateSettingsTab()
{
    auto* tab = new QWidget(this);
    auto* layout = new QVBoxLayout(tab);
    LO_DFChk = Named(new QCheckBox(QStringLiteral("Layout Dynafoldering"), tab), "LO_DFChk");
    LO_DF_IDTLChk = Named(new QCheckBox(QStringLiteral("Include Root Dynafolder Grouping (Search Options)"), tab),
                          "LO_DF_IDTLChk");
    layout->addWidget(LO_DFChk);
    layout->addWidget(LO_DF_IDTLChk);
    layout->addStretch(1);
    return tab;
}

// The person's check lists: Enter and Escape belong to the list, not to the window's buttons.
TSVCheckList* TSVPersonUIFrm::NewCheckList(QWidget* Parent, const char* GridName, const char* ChooserName,
                                           const char* Thing)
{
    TSVCheckList::Commands commands;
    // Without a Thing the list gets no commands to add and remove rows, as with the saved
    // searches, which can only be checked or unchecked.
    if (Thing)
        commands = TSVCheckList::AddAndRemove(QString::fromLatin1(Thing));
    commands.Chooser = ChooserName;
    auto* list = new TSVCheckList(this, GridName, {QStringLiteral("Name")}, commands);
    list->FTV->setParent(Parent);
    list->FTV->setStoredColumnWidth(1, 300);
    list->KeepsEnterAndEscape = true;
    return list;
}

// List refers to the form's own member, so building the page also fills in the pointer that
// loading and sending use later.
QWidget* TSVPersonUIFrm::CreateListTab(TSVCheckList*& List, const char* GridName, const char* ChooserName,
                                       const char* Thing)
{
    auto* tab = new QWidget(this);
    auto* layout = new QVBoxLayout(tab);
    List = NewCheckList(tab, GridName, ChooserName, Thing);
    layout->addWidget(List->FTV);
    return tab;
}

// Commands -----------------------------------------------------------------------------------------

void TSVPersonUIFrm::PreparePersonView()
{
    // Unlike the family's, the OK of a person being fetched stays enabled: it stops at the name check.
    OKBtn->setEnabled(true);
}

void TSVPersonUIFrm::PreparePersonCreate(const QString& ParentIDText)
{
    // Held until OK, when PersonFields puts it at the end of the list.
    parentIDText_ = ParentIDText;
    // Drops the level of a person loaded earlier; otherwise ChosenLevel would give it to the new
    // person as long as the Security tab stays unopened.
    keptLevel_.clear();
    PC->setCurrentIndex(0);
    for (QLineEdit* edit : {FirstNameTxt, LastNameTxt, TitleTxt, EmployeeIDTxt, EMailTxt})
        edit->clear();
    EmployeeChk->setChecked(false);
    EmployeeIDTxt->setEnabled(false);
    // An empty level box is what makes TS2Show ask for the levels once the Security tab is opened.
    SLCB->clear();
    levels_.clear();
    // Item 0 is Administrator, so a new person starts with that role's preset, and the boxes are
    // locked until another role is chosen. Setting the item doesn't run the handler, hence the
    // call.
    RoleCB->setCurrentIndex(0);
    RoleCBChange();
    LoginEnabledChk->setChecked(false);
    LoginEnabledChkClick();
    for (QLineEdit* edit : {UNTxt, PwdTxt, ConfirmPwdTxt})
        edit->clear();
    OKBtn->setEnabled(true);
}

void TSVPersonUIFrm::showEvent(QShowEvent* event)
{
    TSVRecordUIFrm::showEvent(event);
    RestoreGridLayout(SCsList->FTV);
    // The list's parent widget is its tab page, which is what indexOf looks for. Saved searches
    // are offered only for a person that already exists.
    PC->setTabVisible(PC->indexOf(SSList->FTV->parentWidget()), TP->Action != TSVAction::ActionCreate);
    if (PC->isVisible())
        FirstNameTxt->setFocus();
}

void TSVPersonUIFrm::done(int result)
{
    // Only the flags' columns are kept; the other lists start afresh every time.
    SaveGridLayout(SCsList->FTV);
    TSVRecordUIFrm::done(result);
}

// Loading ------------------------------------------------------------------------------------------

void TSVPersonUIFrm::LoadReply(const QStringList& Fields)
{
    // Fields are taken by position: 0 to 8 are the general data, level, flags and role, 9 to 36
    // the 28 rights, 37 to 43 the login and portal, and 44 to 48 the lists and settings. Past the
    // end of a short reply value() yields an empty text, so no index can run out of range.
    PC->setCurrentIndex(0);
    FirstNameTxt->setText(Fields.value(0));
    LastNameTxt->setText(Fields.value(1));
    TitleTxt->setText(Fields.value(2));
    EmployeeChk->setChecked(IsFlag(Fields.value(3)));
    EmployeeIDTxt->setText(Fields.value(4));
    EmployeeChkClick();
    EMailTxt->setText(Fields.value(5));
    // Must be kept before RequestSLs, as SLsComplete looks for it among the levels. With the box
    // emptied below, ChosenLevel falls back on it until the list arrives.
    keptLevel_ = Fields.value(6);
    SLCB->clear();
    levels_.clear();
    FillList(SCsList->FTV, Fields.value(7), false);
    if (const std::optional<int> item = RoleItemOfCode(Fields.value(8)))
        RoleCB->setCurrentIndex(*item);
    // The first person is the system's own administrator: its role and login stay as they are.
    const bool firstPerson = IDText() == u"1";
    RoleCB->setEnabled(!firstPerson);
    for (int right = 0; right < PersonRightCount; ++right)
        RightChks[right]->setChecked(IsFlag(Fields.value(9 + right)));
    // Comes after the rights are ticked. For a locked role the preset replaces what the reply
    // said; for Custom the received ticks stand and the boxes are opened for editing.
    RoleCBChange();
    LoginEnabledChk->setChecked(IsFlag(Fields.value(37)));
    LoginEnabledChkClick();
    LoginEnabledChk->setEnabled(!firstPerson);
    UNTxt->setText(Fields.value(38));
    PwdTxt->setText(Fields.value(39));
    // Filled with the same text, so a person whose password isn't touched passes the comparison in
    // CheckPerson.
    ConfirmPwdTxt->setText(Fields.value(39));
    Pwd_ExpChk->setChecked(IsFlag(Fields.value(40)));
    // Follows LoginEnabledChkClick on purpose: both set whether the expiration box is enabled, and
    // here the date has the last word. Without a date the box is disabled and its caption goes
    // back to the plain text.
    ApplyPasswordExpiration(Fields.value(41));
    PortalUNTxt->setText(Fields.value(42));
    PortalPwdTxt->setText(Fields.value(43));
    // An empty portal name or password counts as sharing the login's credentials. CheckPerson
    // clears both when the box is ticked, so the choice survives being saved and loaded again.
    PortalLoginChk->setChecked(Fields.value(42).isEmpty() || Fields.value(43).isEmpty());
    PortalLoginChkClick();
    FillList(AssocList->FTV, Fields.value(44), false);
    FillList(HCList->FTV, Fields.value(45), false);
    LO_DFChk->setChecked(IsFlag(Fields.value(46)));
    LO_DF_IDTLChk->setChecked(IsFlag(Fields.value(47)));
    FillList(SSList->FTV, Fields.value(48), true);
    // Done after the handlers, as EmployeeChkClick moves the focus to the ID of an employee.
    FirstNameTxt->setFocus();
    RequestSLs();
}

void TSVPersonUIFrm::ApplyPasswordExpiration(const QString& Date)
{
    Pwd_ExpChk->setText(Date.isEmpty() ? QStringLiteral("Password Expiration")
                                       : QStringLiteral("Password Expiration on ") + Date);
    Pwd_ExpChk->setEnabled(!Date.isEmpty());
}

void TSVPersonUIFrm::RequestSLs()
{
    SLs->EnumSLs(TP, false, true);
}

void TSVPersonUIFrm::TS2Show(int Index)
{
    // Only a new person waits for the Security tab, as LoadReply has already asked for an existing
    // one. Once the levels are in, the box holds at least [None], so coming back to the tab
    // doesn't ask again.
    if (Index == 1 && TP->Action == TSVAction::ActionCreate && SLCB->count() == 0)
        RequestSLs();
}

void TSVPersonUIFrm::SLsComplete()
{
    SLCB->clear();
    levels_.clear();
    SLCB->addItem(QStringLiteral("[None]"));
    const TreeGridModel* grid = SLs->Items()->grid();
    // The combo is one ahead of the rows because of [None]. If the kept level is in row 1, item 2
    // is chosen, and its value is levels_[1].
    int chosen = 0;
    for (int row = 0; row < grid->rowCount(); ++row) {
        const QModelIndex index = grid->index(row, 0);
        const QString level = grid->cell(index, 2);
        SLCB->addItem(grid->cell(index, 1) + QStringLiteral(" [") + level + QLatin1Char(']'));
        levels_ << level;
        if (level == keptLevel_)
            chosen = row + 1;
    }
    SLCB->setCurrentIndex(chosen);
}

QString TSVPersonUIFrm::ChosenLevel() const
{
    const int item = SLCB->currentIndex();
    // Without the list of levels the person keeps the level it had: "0" would take it away.
    if (item < 0)
        return keptLevel_.isEmpty() ? QStringLiteral("0") : keptLevel_;
    // Item 0 is [None] and is sent as "0"; other items take off the one that [None] added, so item
    // 2 reads levels_[1].
    return item == 0 ? QStringLiteral("0") : levels_.value(item - 1, QStringLiteral("0"));
}

// Check boxes -------------------------------------------------------------------------------------

void TSVPersonUIFrm::RoleCBChange()
{
    // A locked role overwrites all 28 boxes and disables them. Custom only enables them and leaves
    // the ticks alone, so going from Inquiry User to Custom starts with that role's five rights
    // still ticked.
    const TSVPersonRole role = RoleOfItem(RoleCB->currentIndex());
    const bool locked = RoleLocksRights(role);
    const TSVRightSet preset = RolePreset(role);
    for (int right = 0; right < PersonRightCount; ++right) {
        RightChks[right]->setEnabled(!locked);
        if (locked)
            RightChks[right]->setChecked(preset[right]);
    }
}

void TSVPersonUIFrm::EmployeeChkClick()
{
    EmployeeIDTxt->setEnabled(EmployeeChk->isChecked());
    // The focus moves only on ticking, when the ID is the next thing to type.
    if (EmployeeChk->isChecked())
        EmployeeIDTxt->setFocus();
}

void TSVPersonUIFrm::LoginEnabledChkClick()
{
    const bool enabled = LoginEnabledChk->isChecked();
    for (QWidget* field : {static_cast<QWidget*>(UNTxt), static_cast<QWidget*>(PwdTxt),
                           static_cast<QWidget*>(ConfirmPwdTxt), static_cast<QWidget*>(Pwd_ExpChk)})
        field->setEnabled(enabled);
    // Loading and preparing call this while the General tab is in front; the test keeps them from
    // sending the focus to a page out of sight.
    if (enabled && PC->currentIndex() == 2)
        UNTxt->setFocus();
}

void TSVPersonUIFrm::PortalLoginChkClick()
{
    // Unticking opens the portal's own credentials and ticking closes them. The texts stay until
    // OK, so ticking the box by mistake loses nothing yet.
    const bool own = !PortalLoginChk->isChecked();
    PortalUNTxt->setEnabled(own);
    PortalPwdTxt->setEnabled(own);
    if (own && PC->currentIndex() == 2)
        PortalUNTxt->setFocus();
}

// OK -----------------------------------------------------------------------------------------------

QString TSVPersonUIFrm::CheckPerson(QWidget*& Fault)
{
    // Returns the message to show, or an empty text when the person may be sent. Every branch that
    // sets a message also sets Fault, and OKBtnClick relies on that.
    QString message;
    const bool login = LoginEnabledChk->isChecked();
    // One name is enough; blanks alone don't count as a name. In this chain the first failing test
    // decides: "abc" confirmed as "abd" is reported as a mismatch, and the length comes up only
    // when both are "abc".
    if (FirstNameTxt->text().trimmed().isEmpty() && LastNameTxt->text().trimmed().isEmpty()) {
        message = QStringLiteral("Both 'First Name' and 'Last Name' are blank.  At least one name must be provided.");
        Fault = FirstNameTxt;
    } else if (!presetConnection_ && login && PwdTxt->text() != ConfirmPwdTxt->text()) {
        message = QStringLiteral("The 'Password' and 'Confirm Passwords' do not match.");
        Fault = PwdTxt;
    } else if (login && UNTxt->text().trimmed().isEmpty()) {
        message = QStringLiteral("Please assign a 'Username'.");
        Fault = UNTxt;
    } else if (login && !presetConnection_ && PwdTxt->text().isEmpty()) {
        message = QStringLiteral("Please assign a 'Password'.");
        Fault = PwdTxt;
    } else if (login && !presetConnection_ && PwdTxt->text().size() < 4) {
        message = QStringLiteral("Passwords must be at least 4 characters.");
        Fault = PwdTxt;
    }
    // The portal check runs whatever came before and its message wins.
    if (PortalLoginChk->isChecked()) {
        // More than a check: shared credentials are sent as two empty fields, so whatever was
        // typed for the portal is dropped here. Otherwise both portal texts are required, even
        // when the login itself is disabled.
        PortalUNTxt->clear();
        PortalPwdTxt->clear();
    } else if (PortalUNTxt->text().trimmed().isEmpty()) {
        message = QStringLiteral("Please assign a Portal 'Username'.");
        Fault = PortalUNTxt;
    } else if (PortalPwdTxt->text().isEmpty()) {
        message = QStringLiteral("Please assign a Portal 'Password'.");
        Fault = PortalPwdTxt;
    }
    return message;
}

// The person's checks span tabs and its status names the person.
void TSVPersonUIFrm::OKBtnClick()
{
    QWidget* fault = nullptr;
    if (const QString message = CheckPerson(fault); !message.isEmpty()) {
        RefuseOnPage(PC, fault, fault, message);
        return;
    }
    SendPerson();
}

void TSVPersonUIFrm::SendPerson()
{
    const bool create = TP->Action == TSVAction::ActionCreate;
    // OK is enabled while a person is only viewed too, but just creating and modifying have
    // something to send.
    if (!create && TP->Action != TSVAction::ActionModify)
        return;
    SetCancelRole(QStringLiteral("Close"), mrIgnore);
    const QString doing = create ? QStringLiteral("Creating Person ") : QStringLiteral("Modifying Person ");
    // A modification puts the person's ID in front, which moves every field up by one: the first
    // name is at 0 when creating and at 1 when modifying.
    SendRecord(create ? TKWMethod::MethodCreatePerson : TKWMethod::MethodModifyPerson, Family().MethodText(create ? "Create" : "Modify"),
               create ? PersonFields() : QStringList{IDText()} + PersonFields(),
               doing + DisplayName() + QStringLiteral(" - Waiting On Reply..."));
}

QString TSVPersonUIFrm::DisplayName() const
{
    const QString first = FirstNameTxt->text();
    const QString last = LastNameTxt->text();
    // The comma appears only when both names are there: Ann and Lee give "Lee, Ann", Lee alone
    // gives "Lee".
    if (!first.isEmpty() && !last.isEmpty())
        return last + QStringLiteral(", ") + first;
    return last.isEmpty() ? first : last;
}

QStringList TSVPersonUIFrm::PersonFields() const
{
    // These nine fields and the 28 rights stand at the same positions as in LoadReply. The
    // security flags go in the order of the grid, unlike the other lists below, which are sorted.
    QStringList fields{FirstNameTxt->text(), LastNameTxt->text(), TitleTxt->text(), BoolToFlag(EmployeeChk->isChecked()),
                       EmployeeIDTxt->text(), EMailTxt->text(), ChosenLevel(),
                       WriteCommaText(RowIDs(SCsList->FTV, false)),
                       RoleCode(RoleOfItem(RoleCB->currentIndex()))};
    // Locked boxes are sent as well, since a disabled check box still reports its tick. A role's
    // preset therefore travels as single flags beside the role code.
    for (const QCheckBox* right : RightChks)
        fields << BoolToFlag(right->isChecked());
    const QStringList associations = SortedAsText(RowIDs(AssocList->FTV, false));
    // Here the order parts from the reply: the reply has the expiration date at 41, which isn't
    // sent back, so the portal name goes out at 41 but is read from 42, and everything after it is
    // one lower too.
    fields << BoolToFlag(LoginEnabledChk->isChecked()) << UNTxt->text() << PwdTxt->text() << BoolToFlag(Pwd_ExpChk->isChecked())
           << PortalUNTxt->text() << PortalPwdTxt->text()
           << (associations.isEmpty() ? QStringLiteral("0") : WriteCommaText(associations))
           << WriteCommaText(SortedAsText(RowIDs(HCList->FTV, false))) << BoolToFlag(LO_DFChk->isChecked())
           << BoolToFlag(LO_DF_IDTLChk->isChecked()) << WriteCommaText(SortedAsText(RowIDs(SSList->FTV, true)));
    // Goes last, so creating and modifying share all the positions before it.
    if (TP->Action == TSVAction::ActionCreate)
        fields << parentIDText_;
    return fields;
}

// Check lists --------------------------------------------------------------------------------------

void TSVPersonUIFrm::AddSCs()
{
    SCs->UI.Settings.RegKeyPath = PickerKey(SCs->objectName());
    // The picker is given the IDs already listed, in grid order. Anything but OK leaves the list
    // as it was.
    if (SCs->EnumSCs(TP, WriteCommaText(RowIDs(SCsList->FTV, false)), true, true) != mrOk)
        return;
    for (const TSVChosenRow& row : ChosenRows(SCs->Items(), true))
        SCsList->AppendRow(row.Tag, {row.Cells.value(1)});
}

void TSVPersonUIFrm::AddPeople()
{
    // Made afresh for each use and gone on return, so its chosen rows must be copied into
    // AssocList before the method ends.
    TSVPeople2 people(this);
    people.UI.Settings.RegKeyPath = PickerKey(people.objectName());
    if (people.EnumPeople2(TP, WriteCommaText(RowIDs(AssocList->FTV, false)), true, true) != mrOk)
        return;
    for (const TSVPeopleChosenRow& row : ChosenPeopleRows(people.Items()))
        AssocList->AppendRow(row.Tag, {row.Name});
}

void TSVPersonUIFrm::AddClassifications()
{
    TSVDTs types(this);
    types.UI.Settings.RegKeyPath = PickerKey(types.objectName());
    if (types.EnumDTsByClassification(TP, true, 0, true, true, true) != mrOk)
        return;
    // The picker tags a classification with its ID plus kClassificationTagBase. The base is taken
    // off because this list holds plain IDs, as FillList reads them and PersonFields sends them:
    // base + 12 is stored as 12.
    for (const TSVDTChosenRow& row : ChosenDTRows(types.Items(), TSVDTRowKind::Classification, true))
        HCList->AppendRow(row.Tag - kClassificationTagBase, {row.Cells.value(1)});
}

// The person component's members that make and drive this window: its description (SVPerson)
// names the window only by a declaration.

TSVPersonUIFrm* TSVPerson::PersonForm() const
{
    // The cast holds because NewForm makes no other kind of window; it must stay in step with
    // NewForm.
    return static_cast<TSVPersonUIFrm*>(Form());
}

std::unique_ptr<TSVRecordUIFrm> TSVPerson::NewForm() const
{
    return std::make_unique<TSVPersonUIFrm>();
}

void TSVPerson::ClearRequestHeaders()
{
    // There may be no window yet, in which case there are no headers to clear.
    if (TSVPersonUIFrm* form = PersonForm())
        form->TP->Server.RequestHeaders.clear();
}

int TSVPerson::Present(bool Show, bool Modal)
{
    // Takes the window for granted when Show is set, so it may be called only after the family's
    // command. Without Show the result is 0.
    return Show ? PersonForm()->ShowForm(Modal) : 0;
}

// The family's commands run without showing the window, so that the person's own preparation
// comes before a modal display.
int TSVPerson::GetPerson(const QString& IDText, TSVTP* CallerTP, bool Show, bool Modal)
{
    ClearRequestHeaders();
    // The result is dropped; the caller gets the one from Present.
    Get(IDText, CallerTP, false, false);
    PersonForm()->PreparePersonView();
    return Present(Show, Modal);
}

int TSVPerson::CreatePerson(const QString& ParentIDText, TSVTP* CallerTP, bool Show, bool Modal)
{
    ClearRequestHeaders();
    Create(CallerTP, false, false);
    // The parent is only remembered here; it goes out with the other fields once OK sends them.
    PersonForm()->PreparePersonCreate(ParentIDText);
    return Present(Show, Modal);
}
