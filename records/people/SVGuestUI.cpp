/*
 * Edits one guest on two tab pages set into the family's record window. The guest component calls
 * a Prepare method, which hides the pages while a request is out; the reply reaches GuestReplied,
 * which fills the fields and shows the pages again, or closes the window after a create, modify or
 * delete. OK checks the input and sends WireFields under the current TP->Action. One TP carries
 * the guest commands, the prefill from a record and the e-mail lookups, so its Method and ID
 * decide where a reply goes.
 */
#include "SVGuestUI.h"

#include "CommaText.h"
#include "Dialogs.h"
#include "MDTRecordSearch.h"
#include "SVCC.h"
#include "SVGuest.h"
#include "SVLUS.h"
#include "SVPeople2.h"
#include "SVTKWText.h"
#include "SVTP.h"
#include "TreeGridView.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTabWidget>

namespace {

// Positions in TreeGridView::images(): the first serves the check column's header and Select All,
// the second Deselect All.
constexpr int kCheckImage = 0;
constexpr int kEmptyBoxImage = 1;
constexpr int kFieldLength = 100;
constexpr int kMinimumPasswordLength = 8;

// The request IDs that route an e-mail lookup's answer to its edit.
constexpr int kNotificationEMail = 1;
constexpr int kAlternateEMail = 2;

QLineEdit* NewEdit(QWidget* Parent, const char* Name)
{
    auto* edit = Named(new QLineEdit(Parent), Name);
    edit->setMaxLength(kFieldLength);
    return edit;
}

// Puts the label under the same parent as its buddy, so the edit must exist and have its parent
// before this is called.
QLabel* NewLabel(const QString& Caption, QWidget* Buddy, const char* Name)
{
    auto* label = Named(new QLabel(Caption, Buddy->parentWidget()), Name);
    label->setBuddy(Buddy);
    return label;
}

// The editions whose customers are accountants name the notification address after them.
bool AccountantsEdition()
{
    const QString title = QGuiApplication::applicationDisplayName();
    return title == u"Quillby" || title == u"Brackenfold";
}

}  // namespace

// Draws a character class first and then a character within it: class 1 with offset 3 gives 'A' +
// 3 = 'D'. As the classes are equally likely, a given digit turns up more often (1 in 30) than a
// given letter (1 in 78). The length is the shortest that CheckInput accepts.
QString NewGuestPassword()
{
    struct CharacterClass {
        char16_t first;
        int count;
    };
    static constexpr CharacterClass kClasses[] = {{u'0', 10}, {u'A', 26}, {u'a', 26}};
    QRandomGenerator* random = QRandomGenerator::system();
    QString password;
    for (int i = 0; i < kMinimumPasswordLength; ++i) {
        const CharacterClass& chosen = kClasses[random->bounded(int(std::size(kClasses)))];
        password.append(QChar(char16_t(chosen.first + random->bounded(chosen.count))));
    }
    return password;
}

// The family's grid is looked up before the pages are made, because they bring grids of their own
// that the same search could find. The code relies on that grid sitting directly in a box layout,
// whose first place the tab widget takes with nearly all the stretch. CreatePopup comes after the
// pages since its actions act on AssocFTV.
TSVGuestUIFrm::TSVGuestUIFrm() : TSVRecordUIFrm(GuestFamily())
{
    // The family's name field moves onto the General page, where the pages take the field grid's
    // place above the buttons.
    auto* genericFields = findChild<QGridLayout*>();
    genericFields->removeWidget(NameLbl);
    genericFields->removeWidget(NameTxt);
    auto* body = qobject_cast<QBoxLayout*>(genericFields->parent());
    PC = Named(new QTabWidget(this), "PC");
    GeneralTS = CreateGeneralPage();
    MDTAssociationsTS = CreateAssociationsPage();
    PC->addTab(GeneralTS, QStringLiteral("&General"));
    PC->addTab(MDTAssociationsTS, QStringLiteral("&MDT Associations"));
    body->insertWidget(0, PC, 100);
    CreatePopup();

    // This handler receives the replies of every request sent through TP, so GuestReplied has to
    // notify the owner and close the window itself.
    TP->OnComplete = [this](const QString& text, const QStringList& headers, int id) {
        GuestReplied(text, headers, id);
    };
}

QWidget* TSVGuestUIFrm::CreateGeneralPage()
{
    auto* page = Named(new QWidget(this), "GeneralTS");
    NameLbl->setText(QStringLiteral("Name:"));
    NameTxt->setMaxLength(kFieldLength);

    PrimaryMDTAssociationMDTLUS = Named(new TSVLUS(this), "PrimaryMDTAssociationMDTLUS");
    PrimaryMDTAssociationMDTLUS->SetCaption(QStringLiteral("Primary MDT Association"));
    PrimaryMDTAssociationMDTLUS->SetCaptionAlign(TKWSVCaptionAlign::CATop);
    PrimaryMDTAssociationMDTLUS->SetStyle(TKWSVLUSStyle::LUSStyleMDT);
    PrimaryMDTAssociationMDTLUS->AllowManualInput = false;
    PrimaryMDTAssociationMDTLUS->TP = TP;

    LoginGB = Named(new QGroupBox(QStringLiteral("Login"), page), "LoginGB");
    LoginEnabledChk = Named(new QCheckBox(QStringLiteral("&Enabled"), LoginGB), "LoginEnabledChk");
    LoginEnabledChk->setChecked(true);
    UNTxt = NewEdit(LoginGB, "UNTxt");
    PwdTxt = NewEdit(LoginGB, "PwdTxt");
    ConfirmPwdTxt = NewEdit(LoginGB, "ConfirmPwdTxt");
    for (QLineEdit* password : {PwdTxt, ConfirmPwdTxt})
        password->setEchoMode(QLineEdit::Password);
    auto* login = new QGridLayout(LoginGB);
    login->addWidget(LoginEnabledChk, 0, 1);
    login->addWidget(NewLabel(QStringLiteral("Username:"), UNTxt, "UNLbl"), 1, 0);
    login->addWidget(UNTxt, 1, 1);
    login->addWidget(NewLabel(QStringLiteral("Password:"), PwdTxt, "PwdLbl"), 2, 0);
    login->addWidget(PwdTxt, 2, 1);
    login->addWidget(NewLabel(QStringLiteral("Confirm Password:"), ConfirmPwdTxt, "ConfirmPwdLbl"), 3, 0);
    login->addWidget(ConfirmPwdTxt, 3, 1);
    // Uses clicked, not toggled, so that setChecked calls from a reset or a loaded reply don't
    // pull the focus to the username.
    connect(LoginEnabledChk, &QCheckBox::clicked, this, [this] {
        if (PC->isVisible())
            UNTxt->setFocus();
    });

    AccountantsEMailTxt = NewEdit(page, "AccountantsEMailTxt");
    AccountantsEMailLbl = NewLabel(QString(), AccountantsEMailTxt, "AccountantsEMailLbl");
    AccountantsEMailBtn = Named(new QPushButton(QStringLiteral("..."), page), "AccountantsEMailBtn");
    connect(AccountantsEMailBtn, &QPushButton::clicked, this, [this] { EMailBtnClick(kNotificationEMail); });
    DocDLNotifyChk = Named(new QCheckBox(QStringLiteral("Document Download Receipt"), page), "DocDLNotifyChk");
    // Uses toggled, so that a loaded reply enables the alternate address just as a user's click
    // does.
    connect(DocDLNotifyChk, &QCheckBox::toggled, this, &TSVGuestUIFrm::DocDLNotifyChanged);
    AlternateEMailTxt = NewEdit(page, "AlternateEMailTxt");
    AlternateEMailTxt->setEnabled(false);
    AlternateEMailBtn = Named(new QPushButton(QStringLiteral("..."), page), "AlternateEMailBtn");
    connect(AlternateEMailBtn, &QPushButton::clicked, this, [this] { EMailBtnClick(kAlternateEMail); });

    auto* grid = new QGridLayout(page);
    grid->addWidget(NameLbl, 0, 0);
    grid->addWidget(NameTxt, 0, 1, 1, 2);
    grid->addWidget(PrimaryMDTAssociationMDTLUS, 1, 0, 1, 3);
    grid->addWidget(LoginGB, 2, 0, 1, 3);
    grid->addWidget(AccountantsEMailLbl, 3, 0);
    grid->addWidget(AccountantsEMailTxt, 3, 1);
    grid->addWidget(AccountantsEMailBtn, 3, 2);
    grid->addWidget(DocDLNotifyChk, 4, 1, 1, 2);
    grid->addWidget(NewLabel(QStringLiteral("Alternate E-Mail (Optional):"), AlternateEMailTxt, "AlternateEMailLbl"), 5,
                    0);
    grid->addWidget(AlternateEMailTxt, 5, 1);
    grid->addWidget(AlternateEMailBtn, 5, 2);
    grid->setRowStretch(6, 1);
    return page;
}

QWidget* TSVGuestUIFrm::CreateAssociationsPage()
{
    auto* page = Named(new QWidget(this), "MDTAssociationsTS");
    AssocFTV = Named(new TreeGridView(page), "AssocFTV");
    AssocFTV->styleAsCheckList();
    TreeGridModel* grid = AssocFTV->grid();
    grid->addColumn(QString());
    grid->setHeaderImage(0, AssocFTV->images().at(kCheckImage));
    AssocFTV->setStoredColumnWidth(0, 24);
    grid->addColumn(QStringLiteral("Name"));
    AssocFTV->setStoredColumnWidth(1, 400);
    grid->setCellStyle([](const TreeGridRow&, int column, TreeGridCellStyle& style) {
        if (column == 0)
            style.background = Qt::white;
    });
    // Rows enter with "0" in column 0, so the check column sorts by number and the name column by
    // text.
    AssocFTV->setSortOrder([](int column, int direction) {
        return column == 0 ? TreeGridNumberOrder(column, direction == 1) : TreeGridTextOrder(column, direction == 1);
    });
    AssocFTV->installEventFilter(this);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(AssocFTV);

    CC = Named(new TSVCC(this), "CC");
    CC->FTV = AssocFTV;
    CC->UI.Settings.Persistent = true;
    return page;
}

void TSVGuestUIFrm::CreatePopup()
{
    // The key names in the captions are plain text, not QAction shortcuts. Del and Ctrl+N are
    // caught in eventFilter, so a changed key must be changed in both places.
    PUM = Named(new QMenu(this), "PUM");
    PUMAddMDTAssociation =
        PUM->addAction(QStringLiteral("&Add MDT Association (Ctrl+N)"), this, &TSVGuestUIFrm::AddMDTAssociationClick);
    PUMAddMDTAssociation->setObjectName(QStringLiteral("PUMAddMDTAssociation"));
    PUMRemoveMDTAssociation = PUM->addAction(QStringLiteral("&Remove MDT Association (Del)"), this,
                                             &TSVGuestUIFrm::RemoveMDTAssociationClick);
    PUMRemoveMDTAssociation->setObjectName(QStringLiteral("PUMRemoveMDTAssociation"));
    PUM->addSeparator();
    PUMSelectAll = PUM->addAction(AssocFTV->images().at(kCheckImage), QStringLiteral("&Select All (Ctrl+A)"), AssocFTV,
                                  &TreeGridView::selectAllChecks);
    PUMSelectAll->setObjectName(QStringLiteral("PUMSelectAll"));
    PUMDeselectAll = PUM->addAction(AssocFTV->images().at(kEmptyBoxImage), QStringLiteral("D&eselect All (Ctrl+E)"),
                                    AssocFTV, &TreeGridView::deselectAllChecks);
    PUMDeselectAll->setObjectName(QStringLiteral("PUMDeselectAll"));
    PUMInvertSelection =
        PUM->addAction(QStringLiteral("&Invert Selection (Ctrl+I)"), AssocFTV, &TreeGridView::invertChecks);
    PUMInvertSelection->setObjectName(QStringLiteral("PUMInvertSelection"));
    PUM->addSeparator();
    PUMCustomizeColumns =
        PUM->addAction(QStringLiteral("C&ustomize Columns"), this, &TSVGuestUIFrm::CustomizeColumnsClick);
    PUMCustomizeColumns->setObjectName(QStringLiteral("PUMCustomizeColumns"));
    connect(AssocFTV, &TreeGridView::popupRequested, this, [this](const QPoint& where) {
        UpdatePopup();
        PUM->popup(where);
    });
}

void TSVGuestUIFrm::SetPagesVisible(bool Visible)
{
    // The family hides its name field while a request runs; here the pages hide it.
    NameLbl->setVisible(true);
    NameTxt->setVisible(true);
    PC->setVisible(Visible);
}

void TSVGuestUIFrm::PrepareGuestView()
{
    SetPagesVisible(false);
    // An early OK is refused by the name check while the fields are still empty.
    OKBtn->setEnabled(true);
}

// With "0" the empty pages show at once. For a record such as "57" they stay hidden while the
// server is asked for its name and username, and PrefillFromMDT shows them. That request changes
// TP->Server.Method but not TP->Action, so OK still sends a create afterwards. The generated
// password goes into both edits, so it passes the match check unless the user changes it.
void TSVGuestUIFrm::PrepareGuestCreate(const QString& MDTIDText)
{
    TP->ID = 0;
    guestID_ = QStringLiteral("0");
    mdtID_ = MDTIDText;
    SetPagesVisible(false);
    PC->setCurrentWidget(GeneralTS);
    NameTxt->clear();
    AccountantsEMailTxt->clear();
    LoginEnabledChk->setChecked(true);
    UNTxt->clear();
    OKBtn->setEnabled(true);
    const QString password = NewGuestPassword();
    PwdTxt->setText(password);
    ConfirmPwdTxt->setText(password);
    if (MDTIDText == u"0") {
        SetPagesVisible(true);
        return;
    }
    TP->Server.Method = TKWMethod::MethodGetGuestMDTUDFs;
    TP->Server.MethodText = QStringLiteral("View Guest MDT UDFs");
    TP->Server.RequestHeaders.clear();
    TP->PostParams = {MDTIDText};
    TP->GetData();
}

void TSVGuestUIFrm::PrepareGuestDelete()
{
    SetPagesVisible(false);
}

// Runs at each show, after the Prepare step. It leaves the username and both password edits alone,
// because PrepareGuestCreate has already put the new password there.
void TSVGuestUIFrm::ResetFields()
{
    NameTxt->clear();
    PrimaryMDTAssociationMDTLUS->Clear();
    LoginEnabledChk->setChecked(true);
    AccountantsEMailTxt->clear();
    AlternateEMailTxt->clear();
    AssocFTV->grid()->clear();
    DocDLNotifyChk->setChecked(false);
    DocDLNotifyChanged(false);
}

void TSVGuestUIFrm::showEvent(QShowEvent* event)
{
    AccountantsEMailLbl->setText(AccountantsEdition() ? QStringLiteral("Accountants E-Mail:")
                                                      : QStringLiteral("Notifications E-mail:"));
    ResetFields();
    PrimaryMDTAssociationMDTLUS->MDTName = MDTName;
    TSVRecordUIFrm::showEvent(event);
}

// Takes the focus even when a loaded reply ticks the box, which is why GuestReplied focuses the
// name only after LoadReply.
void TSVGuestUIFrm::DocDLNotifyChanged(bool Checked)
{
    AlternateEMailTxt->setEnabled(Checked);
    if (Checked)
        AlternateEMailTxt->setFocus();
}

// The order of the tests matters. An e-mail answer leaves before guestID_ is set, or the guest
// would take the ID 1 or 2 of an edit. The prefill answer leaves before OwnerComplete, so the
// owner hears only of the guest commands themselves.
void TSVGuestUIFrm::GuestReplied(const QString& ResponseText, const QStringList& ResponseHeaders, int ID)
{
    const TKWMethod method = TP->Server.Method;
    // The lookup's request ID names its edit, not the guest.
    if (method == TKWMethod::MethodGetPersonEMail) {
        LoadEMail(ID, ResponseText);
        return;
    }
    guestID_ = QString::number(ID);
    const QStringList fields = ReadCommaText(ResponseText);
    if (method == TKWMethod::MethodGetGuestMDTUDFs) {
        PrefillFromMDT(fields);
        return;
    }
    // The owner is told the action that was requested, so this comes before a completed view turns
    // into a modify.
    if (OwnerComplete)
        OwnerComplete(ResponseText, ResponseHeaders, ID, TP->Action);
    switch (TP->Action) {
    case TSVAction::ActionView:
        TP->Action = TSVAction::ActionModify;
        LoadReply(fields);
        SetPagesVisible(true);
        PC->setCurrentWidget(GeneralTS);
        NameTxt->setFocus();
        break;
    case TSVAction::ActionCreate:
        CreateReplied(fields);
        break;
    default:
        CloseAfter(TP->Action);
        break;
    }
}

// The reply holds no record ID, so the association's value comes from mdtID_, kept since
// PrepareGuestCreate. Value and text are both needed: WireFields sends the value, while CheckInput
// tests the text.
void TSVGuestUIFrm::PrefillFromMDT(const QStringList& Fields)
{
    SetPagesVisible(true);
    NameTxt->setText(Fields.value(0));
    UNTxt->setText(Fields.value(1));
    PrimaryMDTAssociationMDTLUS->SetValue({mdtID_});
    PrimaryMDTAssociationMDTLUS->SetText(Fields.value(0));
    NameTxt->setFocus();
}

// Target is the request ID that EMailBtnClick set; 2, for example, fills AlternateEMailTxt, and an
// unknown one changes nothing. An empty list blanks the edit, replacing what was typed there.
void TSVGuestUIFrm::LoadEMail(int Target, const QString& ResponseText)
{
    QLineEdit* edit = Target == kNotificationEMail ? AccountantsEMailTxt
                      : Target == kAlternateEMail  ? AlternateEMailTxt
                                                   : nullptr;
    if (!edit)
        return;
    edit->setText(IsEmptyListReply(ResponseText) ? QString() : WriteCommaText(ReadCommaText(ResponseText)));
}

// A fifth field means that the guest exists but its notification failed. The user is warned, and
// the window still closes as after any create.
void TSVGuestUIFrm::CreateReplied(const QStringList& Fields)
{
    if (Fields.size() > 4) {
        platform::Dialogs::tellTopMost(platform::DialogIcon::Warning,
                                       QStringLiteral("The Guest was successfully created.  However, the following "
                                                      "notification error was encountered:  '") +
                                           Fields.at(4) + QStringLiteral("'"),
                                       this);
    }
    CloseAfter(TSVAction::ActionCreate);
}

// The positions match those of WireFields, so the two must change together. Fields 1 and 7 are
// comma text inside comma text: an item of field 7 that reads as 12 and a name becomes a row with
// tag 12. A field absent from a short reply reads as empty, which clears its edit or unticks its
// box. Association rows start unchecked, as checks only mark rows for removal.
void TSVGuestUIFrm::LoadReply(const QStringList& Fields)
{
    NameTxt->setText(Fields.value(0));
    const QStringList primary = ReadCommaText(Fields.value(1));
    PrimaryMDTAssociationMDTLUS->SetValue(primary.isEmpty() ? QStringList() : QStringList{primary.at(0)});
    PrimaryMDTAssociationMDTLUS->SetText(primary.value(1));
    AccountantsEMailTxt->setText(Fields.value(2));
    AlternateEMailTxt->setText(Fields.value(3));
    LoginEnabledChk->setChecked(Fields.value(4) == u"1");
    UNTxt->setText(Fields.value(5));
    PwdTxt->setText(Fields.value(6));
    ConfirmPwdTxt->setText(Fields.value(6));
    TreeGridModel* grid = AssocFTV->grid();
    grid->clear();
    grid->beginBatch();
    for (const QString& item : ReadCommaText(Fields.value(7))) {
        const QStringList association = ReadCommaText(item);
        grid->addRow({}, association.value(0).toLongLong(), {QStringLiteral("0"), association.value(1)});
    }
    grid->endBatch();
    DocDLNotifyChk->setChecked(Fields.value(8) == u"1");
}

// Sends the whole list, checked or not, with "0" standing for an empty one. The IDs are sorted as
// text, so tags 9, 10 and 10 give 10 and then 9.
QString TSVGuestUIFrm::AssociationIDs() const
{
    const TreeGridModel* grid = AssocFTV->grid();
    QStringList ids;
    for (int row = 0; row < grid->rowCount(); ++row)
        ids.append(QString::number(grid->tag(grid->index(row, 0))));
    if (ids.isEmpty())
        return QStringLiteral("0");
    ids.sort();
    ids.removeDuplicates();
    return WriteCommaText(ids);
}

// Texts go as typed, without trimming. A modify puts guestID_ in front of these fields; a create
// sends them alone.
QStringList TSVGuestUIFrm::WireFields() const
{
    return {NameTxt->text(),
            PrimaryMDTAssociationMDTLUS->Value().value(0),
            AccountantsEMailTxt->text(),
            AlternateEMailTxt->text(),
            BoolToFlag(LoginEnabledChk->isChecked()),
            UNTxt->text(),
            PwdTxt->text(),
            AssociationIDs(),
            BoolToFlag(DocDLNotifyChk->isChecked())};
}

// Every field that CheckInput refuses lies on the General page, so that page comes forward before
// the focus moves. The false result lets the caller refuse and return in one statement.
bool TSVGuestUIFrm::Refuse(const QString& Message, QWidget* Focus)
{
    ShowInputWarning(Message);
    PC->setCurrentWidget(GeneralTS);
    Focus->setFocus();
    return false;
}

// Stops at the first failure. Username and password are required even while the login is disabled.
// A password of blanks alone is refused, but its length counts blanks too: 7 characters fail and 8
// pass. A loaded guest has the same password in both edits, so an untouched one passes the match
// test.
bool TSVGuestUIFrm::CheckInput()
{
    if (NameTxt->text().trimmed().isEmpty())
        return Refuse(QStringLiteral("A 'Name' must be assigned."), NameTxt);
    if (PrimaryMDTAssociationMDTLUS->Text().isEmpty())
        return Refuse(QStringLiteral("A 'Primary MDT Association' must be assigned."), PrimaryMDTAssociationMDTLUS);
    if (UNTxt->text().trimmed().isEmpty())
        return Refuse(QStringLiteral("An 'E-mail Address' (Username) must be assigned."), UNTxt);
    if (PwdTxt->text().trimmed().isEmpty())
        return Refuse(QStringLiteral("A 'Password' must be assigned."), PwdTxt);
    if (PwdTxt->text().size() < kMinimumPasswordLength)
        return Refuse(QStringLiteral("Passwords must be at least 8 characters."), PwdTxt);
    if (PwdTxt->text() != ConfirmPwdTxt->text())
        return Refuse(QStringLiteral("The 'Password' and 'Confirm Passwords' do not match."), PwdTxt);
    return true;
}

void TSVGuestUIFrm::OKBtnClick()
{
    if (!CheckInput())
        return;
    const QStringList fields = WireFields();
    // From here on closing only hides the window: the request goes on and its end still reaches
    // the guest component.
    SetCancelRole(QStringLiteral("Close"), mrIgnore);
    // PostParams may still hold the person IDs of an e-mail lookup or the record ID of a prefill.
    TP->PostParams.clear();
    if (TP->Action == TSVAction::ActionCreate) {
        SendRecord(TKWMethod::MethodCreateGuest, Family().MethodText("Create"), fields, SendingMsg("Creating"));
    } else if (TP->Action == TSVAction::ActionModify) {
        // An e-mail lookup borrowed the request ID; the modify's reply must name the guest again.
        TP->ID = guestID_.toInt();
        SendRecord(TKWMethod::MethodModifyGuest, Family().MethodText("Modify"), QStringList{guestID_} + fields, SendingMsg("Modifying"));
    }
}

QString TSVGuestUIFrm::SendingMsg(const char* Doing) const
{
    return QLatin1String(Doing) + QStringLiteral(" Guest '") + NameTxt->text() + QStringLiteral("' - Waiting On Reply...");
}

// Lets the user choose people and asks the server for their addresses. Choosing persons 4 and 9
// for the alternate address posts those two IDs under request ID 2, which LoadEMail maps back to
// the edit. Cancelling or choosing nobody sends no lookup and leaves the edit as it was.
// TP->Action is not set here, so a later OK still knows whether it creates or modifies.
void TSVGuestUIFrm::EMailBtnClick(int Target)
{
    auto* people = new TSVPeople2(this);
    people->UI.Settings.RegKeyPath = ApplicationKey(objectName(), people->objectName());
    if (people->EnumPeople2(TP, QString(), true, true) != mrOk)
        return;
    QStringList ids;
    for (const TSVPeopleChosenRow& row : ChosenPeopleRows(people->Items()))
        ids.append(QString::number(row.Tag));
    if (ids.isEmpty())
        return;
    TP->ID = Target;
    TP->Server.Method = TKWMethod::MethodGetPersonEMail;
    TP->Server.MethodText.clear();
    TP->Server.RequestHeaders.clear();
    TP->UI.Parent.ActiveMsg = QStringLiteral("Performing E-mail Lookup - Waiting On Reply...");
    TP->UI.Parent.IdleMsg = QStringLiteral("Idle");
    TP->PostParams = ids;
    TP->GetData();
}

// Ctrl+N comes here without looking at the menu item's visibility, so the missing search must be
// tested here too. Added rows reach the server only with the next OK.
void TSVGuestUIFrm::AddMDTAssociationClick()
{
    const TKWMDTRecordSearch* search = MDTRecordSearch();
    if (!search)
        return;
    const QList<TKWLUSPickedRow> records =
        (*search)({this, TP, ApplicationKey(QStringLiteral("GuestUIFrm"), QString()), MDTName});
    TreeGridModel* grid = AssocFTV->grid();
    for (const TKWLUSPickedRow& record : records) {
        bool numeric = false;
        const qint64 id = record.ID.trimmed().toLongLong(&numeric);
        // A record already associated stays one row: the list holds a tag once.
        if (numeric && !grid->find(id).isValid())
            grid->addRow({}, id, {QStringLiteral("0"), record.Name});
    }
}

int TSVGuestUIFrm::CheckedAssociations() const
{
    return AssocFTV->grid()->checkCounts().rows;
}

// Checked rows take precedence; the focused row goes only when none is checked. The tags are
// collected first because a removal shifts the rows below it: after row 1 is removed, the former
// row 2 is row 1 and a loop by row number would pass over it.
void TSVGuestUIFrm::RemoveMDTAssociationClick()
{
    TreeGridModel* grid = AssocFTV->grid();
    if (CheckedAssociations() == 0) {
        if (AssocFTV->currentIndex().isValid())
            grid->removeRow(AssocFTV->currentIndex());
        return;
    }
    QList<qint64> checked;
    for (int row = 0; row < grid->rowCount(); ++row) {
        if (grid->isChecked(grid->index(row, 0)))
            checked.append(grid->tag(grid->index(row, 0)));
    }
    for (qint64 tag : std::as_const(checked))
        grid->removeRow(grid->find(tag));
}

void TSVGuestUIFrm::CustomizeColumnsClick()
{
    CC->UI.Settings.RegKeyPath = ApplicationKey(objectName(), CC->objectName());
    CC->Show(true);
}

// Follows the same precedence as RemoveMDTAssociationClick, so the caption names what will really
// go: a count when rows are checked, otherwise the focused row's name.
void TSVGuestUIFrm::UpdatePopup()
{
    // A program without the record search (the import service) offers no search for records.
    PUMAddMDTAssociation->setVisible(MDTRecordSearch() != nullptr);
    const int checked = CheckedAssociations();
    const QModelIndex focused = AssocFTV->currentIndex();
    PUMRemoveMDTAssociation->setVisible(checked > 0 || focused.isValid());
    if (checked > 0)
        PUMRemoveMDTAssociation->setText(QStringLiteral("&Remove ") + QString::number(checked)
                                         + QStringLiteral(" Selected MDT Association")
                                         + PluralSuffix(checked) + QStringLiteral(" (Del)"));
    else if (focused.isValid())
        PUMRemoveMDTAssociation->setText(QStringLiteral("&Remove MDT Association '")
                                         + AssocFTV->grid()->cell(focused, 1) + QStringLiteral("' (Del)"));
}

bool TSVGuestUIFrm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == AssocFTV && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // The keypad flag is masked out so that Del on the keypad counts as a plain Delete.
        const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
        // The popup may not have been opened since the list changed, and the Delete branch relies
        // on the remove item's visibility. Delete is consumed even when there is nothing to
        // remove.
        UpdatePopup();
        if (key->key() == Qt::Key_Delete && modifiers == Qt::NoModifier) {
            if (PUMRemoveMDTAssociation->isVisible())
                RemoveMDTAssociationClick();
            return true;
        }
        if (key->key() == Qt::Key_N && modifiers == Qt::ControlModifier) {
            AddMDTAssociationClick();
            return true;
        }
    }
    return TSVRecordUIFrm::eventFilter(watched, event);
}
