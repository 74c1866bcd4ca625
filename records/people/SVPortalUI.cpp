/*
 * Edits the portal configuration in a window of seven tabs and turns it into a list of positional
 * fields and back. LoadReply spreads the server's reply over the controls; CheckInput stores the
 * shown notification and validates, and PortalFields then reads the controls and the stored texts.
 * The notifications share one editor: subjects_ and bodies_ hold their texts, and
 * shownNotification_ tells whose text is on screen. Some lists share a menu, which acts on the
 * list it was opened on or on the tab shown. The event filter keeps user-defined fields from being
 * switched.
 */
#include "SVPortalUI.h"

#include "SVCheckList.h"
#include "SVPortal.h"
#include "SVRecordWire.h"
#include "doctypes/SVDTs.h"
#include "doctypes/SVUDFs.h"

#include "AnsiCodePage.h"
#include "CommaText.h"
#include "SVLUS.h"
#include "SVSpinButton.h"
#include "SVTKWText.h"
#include "SVTP.h"
#include "TreeGridView.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTabWidget>
#include <QTextCursor>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace {

constexpr int kCheckImage = 0;
constexpr int kEditLength = 255;
constexpr int kBase64LineLength = 76;
// The number a port that is no integer reads as; it lies outside every valid range on purpose.
constexpr int kNoPort = 111111;
constexpr int kMaxPort = 65535;
// Entry and search forms need one active field, unless they hold this many fields.
constexpr int kEntryFormRows = 3;
constexpr int kSearchFormRows = 6;
const QColor kFixedCheckColour(235, 235, 235);

// This order is the notifications' index everywhere: in subjects_ and bodies_, in OnTab and in the
// rows sent to the server. Swapping two captions would put the stored texts under the wrong tab.
const char* const kNotificationTabs[kPortalNotificationCount] = {
    "Welcome", "Member Document", "Member Revision", "Member Comment", "Guest Document", "Guest Revision",
    "Guest Comment"};

// OnTab is indexed like kNotificationTabs, and flags left out of an initializer are false. The
// {true, true} of "<UN>" thus offers it for Welcome and Member Document alone.
struct TSVNotificationTag {
    const char* Caption;
    const char* Tag;
    bool OnTab[kPortalNotificationCount];
};
// The server fills each tag in when it mails the notification; "<Pwd>" is the guest's password,
// which the server mails as it stands.
const TSVNotificationTag kNotificationTags[] = {
    {"Insert Download Hyperlink Tag", "<URL>", {true}},
    {"Insert Database Tag", "<DB>", {true}},
    {"Insert Username Tag", "<UN>", {true, true}},
    {"Insert Password Tag", "<Pwd>", {true}},
};

QString Flag(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

QLineEdit* NewEdit(QWidget* Parent, const char* Name)
{
    auto* edit = Named(new QLineEdit(Parent), Name);
    edit->setMaxLength(kEditLength);
    return edit;
}

// A user-defined field of the entry or search form: always offered, never switched off.
bool IsUserField(const TreeGridRow& Row)
{
    return Row.tag > 0;
}

void StyleFieldList(TreeGridView* List)
{
    List->grid()->setCellStyle([](const TreeGridRow& row, int column, TreeGridCellStyle& style) {
        if (!IsUserField(row))
            return;
        if (column == 0)
            style.background = kFixedCheckColour;
        else
            style.bold = true;
    });
}

void AppendRow(TreeGridView* List, qint64 ID, const QString& Check, const QString& Name)
{
    // A row whose ID the list holds already is not added again.
    List->grid()->addRow(QModelIndex(), ID, {Check, Name});
}

// Rows of the reply: comma text of rows, each the comma text of ID and name, or of active flag,
// ID and name.
void FillList(TreeGridView* List, const QString& Rows, bool WithFlag)
{
    // The flag shifts the other fields by one: "1,42,Author" gives ID 42, check "1" and name
    // "Author", while "42,Author" without a flag gives the same ID and name, unchecked. A row
    // whose ID is no number is skipped.
    const int idField = WithFlag ? 1 : 0;
    for (const QString& text : ReadCommaText(Rows)) {
        const QStringList row = ReadCommaText(text);
        bool numeric = false;
        const qint64 id = row.value(idField).toLongLong(&numeric);
        if (numeric)
            AppendRow(List, id, WithFlag ? row.value(0) : QStringLiteral("0"), row.value(idField + 1));
    }
}

TSVLUS* NewFieldLookup(QWidget* Owner, TSVTP* TP, const char* Name, const char* Caption)
{
    auto* lookup = Named(new TSVLUS(Owner), Name);
    lookup->SetCaption(QString::fromLatin1(Caption));
    lookup->TP = TP;
    lookup->SetStyle(TKWSVLUSStyle::LUSStyleUDF);
    lookup->UDFType = TKWUDFType::UDFType_MDT;
    lookup->AllowManualInput = false;
    return lookup;
}

// The list comes as a function and is asked for on each click, because the document type menu
// serves two lists and the one meant depends on the tab shown by then.
void AddSelectionEntries(QMenu* Menu, const std::function<TreeGridView*()>& List)
{
    Menu->addAction(QStringLiteral("&Select All (Ctrl+A)"), Menu, [List] { List()->selectAllChecks(); });
    Menu->addAction(QStringLiteral("D&eselect All (Ctrl+E)"), Menu, [List] { List()->deselectAllChecks(); });
    Menu->addAction(QStringLiteral("&Invert Selection (Ctrl+I)"), Menu, [List] { List()->invertChecks(); });
}

}  // namespace

// The editor's bare line feeds become CRLF before the bytes are encoded, and the Base64 text is
// then cut into lines of 76 with a CRLF between them but none at the end. 100 bytes encode to 136
// characters, which makes lines of 76 and 60; an empty text gives an empty result.
QString EncodePortalBody(const QString& EditorText)
{
    QString text = EditorText;
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    const QByteArray encoded = platform::ToAnsi(text).toBase64();
    QByteArray lines;
    for (qsizetype from = 0; from < encoded.size(); from += kBase64LineLength) {
        if (from > 0)
            lines += "\r\n";
        lines += encoded.mid(from, kBase64LineLength);
    }
    return QString::fromLatin1(lines);
}

QString DecodePortalBody(const QString& Base64)
{
    // Qt's decoder skips whatever is not of the alphabet, line breaks included.
    QString text = platform::FromAnsi(QByteArray::fromBase64(Base64.toLatin1()));
    // The editor and bodies_ work with bare line feeds. If the CRLFs stayed, EncodePortalBody
    // would put a second carriage return into each line break of a body sent back unedited.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}

TSVPortalUIFrm::TSVPortalUIFrm() : TSVRecordUIFrm(PortalFamily())
{
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    // The configuration has no name field; the family's stays out of sight and out of the focus.
    auto* unused = new QWidget(this);
    unused->hide();
    NameLbl->setParent(unused);
    NameTxt->setParent(unused);
    NameTxt->setEnabled(false);

    UDFs = Named(new TSVUDFs(this), "UDFs");
    DTs = Named(new TSVDTs(this), "DTs");

    PC = Named(new QTabWidget(this), "PC");
    PC->addTab(CreateGeneralTab(), QStringLiteral("&General"));
    PC->addTab(CreateListTab(DFsFTV, "DFsFTV", "Name", &DFsSBtn, "DFsSBtn"), QStringLiteral("&DynaFolders"));
    PC->addTab(CreateListTab(EFFTV, "EFFTV", "Field", &EFSBtn, "EFSBtn"), QStringLiteral("&Entry Form"));
    PC->addTab(CreateListTab(SFFTV, "SFFTV", "Field", &SFSBtn, "SFSBtn"), QStringLiteral("&Search Form"));
    PC->addTab(CreateListTab(DTsFTV, "DTsFTV", "Name", nullptr, nullptr), QStringLiteral("Document &Types"));
    PC->addTab(CreateListTab(GDTsFTV, "GDTsFTV", "Name", nullptr, nullptr), QStringLiteral("Document T&ypes (Guest)"));
    PC->addTab(CreateNotificationsTab(), QStringLiteral("&Notifications"));
    const char* const tabNames[] = {"GeneralTS", "DFsTS", "EntryFormTS", "SearchFormTS",
                                    "DTsTS",     "GDTsTS", "NotificationsTS"};
    // tabNames must follow the order of the addTab calls above. PCChange recognizes the
    // notifications page by the name "NotificationsTS", so a shifted entry would move the focus on
    // the wrong tab.
    for (int tab = 0; tab < PC->count(); ++tab)
        PC->widget(tab)->setObjectName(QString::fromLatin1(tabNames[tab]));
    // Connected only now because adding the first page already changes the current index, and
    // PCChange would then run before the pages have their names.
    connect(PC, &QTabWidget::currentChanged, this, &TSVPortalUIFrm::PCChange);
    // The tabs are the configuration: out of sight until the view has answered.
    AddField(new QLabel(this), PC);

    for (TreeGridView* list : {EFFTV, SFFTV}) {
        StyleFieldList(list);
        // A user-defined field's check stays as it is: the window sees the lists' keys and clicks first.
        list->installEventFilter(this);
        // Qt delivers key presses to the view itself but mouse events to its viewport, so blocking
        // both ways of switching a check takes a filter on each.
        list->viewport()->installEventFilter(this);
    }
    // The menus bind to the lists and to NotificationRE as they are made, so they can be created
    // only after the tabs have set these pointers.
    CreateDFsMenu();
    CreateFieldsMenu();
    CreateDTsMenu();
    CreateNotificationMenu();

    // The portal's modify sends the configuration alone, without a record ID.
    setFixedSize(PortalFamily().RecordClientSize);
}

// Building -----------------------------------------------------------------------------------------

QWidget* TSVPortalUIFrm::CreateGeneralTab()
{
    auto* tab = new QWidget(this);
    auto* layout = new QVBoxLayout(tab);
    auto* company = new QFormLayout;
    CompanyLE = NewEdit(tab, "CompanyLE");
    company->addRow(QStringLiteral("Company:"), CompanyLE);
    layout->addLayout(company);

    auto* fields = Named(new QGroupBox(QStringLiteral("MDT User-Defined Fields"), tab), "UDFsGB");
    auto* fieldsLayout = new QVBoxLayout(fields);
    NameUDFLUS = NewFieldLookup(this, TP, "NameUDFLUS", "Name");
    EMailUDFLUS = NewFieldLookup(this, TP, "EMailUDFLUS", "E-mail");
    fieldsLayout->addWidget(NameUDFLUS);
    fieldsLayout->addWidget(EMailUDFLUS);
    layout->addWidget(fields);

    auto* remote = Named(new QGroupBox(QStringLiteral("Remote Portal"), tab), "RemotePortalGB");
    auto* remoteLayout = new QFormLayout(remote);
    RemotePortalEnableChk = Named(new QCheckBox(QStringLiteral("Enable"), remote), "RemotePortalEnableChk");
    RemotePortalServerLE = NewEdit(remote, "RemotePortalServerLE");
    RemotePortalPortLE = NewEdit(remote, "RemotePortalPortLE");
    RemotePortalDBLE = NewEdit(remote, "RemotePortalDBLE");
    remoteLayout->addRow(RemotePortalEnableChk);
    remoteLayout->addRow(QStringLiteral("Server:"), RemotePortalServerLE);
    remoteLayout->addRow(QStringLiteral("Port:"), RemotePortalPortLE);
    remoteLayout->addRow(QStringLiteral("Database:"), RemotePortalDBLE);
    layout->addWidget(remote);

    auto* masks = Named(new QGroupBox(QStringLiteral("Document Filenames in Guest Notifications"), tab), "MasksGB");
    auto* masksLayout = new QVBoxLayout(masks);
    MaskNumbersChk = Named(new QCheckBox(QStringLiteral("Mask 4-Digit Numbers"), masks), "MaskNumbersChk");
    MaskFNsChk = Named(new QCheckBox(QStringLiteral("Reduce First Names to Initials"), masks), "MaskFNsChk");
    masksLayout->addWidget(MaskNumbersChk);
    masksLayout->addWidget(MaskFNsChk);
    layout->addWidget(masks);
    layout->addStretch(1);

    for (QCheckBox* check : {RemotePortalEnableChk, MaskNumbersChk, MaskFNsChk})
        connect(check, &QCheckBox::clicked, this, &TSVPortalUIFrm::RemotePortalEnableChkClick);
    RemotePortalEnableChkClick();
    return tab;
}

QWidget* TSVPortalUIFrm::CreateListTab(TreeGridView*& List, const char* Name, const char* Caption,
                                       TSVSpinButton* Spin, const char* SpinName)
{
    // List is a reference to the window's own member, so this assignment is what gives DFsFTV and
    // the others their value. It must come before MakeListPage, which is handed the list.
    List = SVCheckList::Make(this, Name, {{QString::fromLatin1(Caption), 480}}, SVCheckList::HeaderSort::DescendingFirst);
    // The rows go to the server in the order the list shows them.
    return SVCheckList::MakeListPage(this, List, Spin, SpinName);
}

QWidget* TSVPortalUIFrm::CreateNotificationsTab()
{
    auto* tab = new QWidget(this);
    auto* layout = new QVBoxLayout(tab);
    auto* subject = new QFormLayout;
    NotificationsLE = NewEdit(tab, "NotificationsLE");
    subject->addRow(QStringLiteral("Subject:"), NotificationsLE);
    layout->addLayout(subject);
    NotificationRE = Named(new QPlainTextEdit(tab), "NotificationRE");
    NotificationRE->setFont(QFont(QStringLiteral("Arial")));
    NotificationRE->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    NotificationRE->setTabChangesFocus(false);
    // The menu opens on the right button's release, as the lists' menus do.
    NotificationRE->setContextMenuPolicy(Qt::PreventContextMenu);
    // The viewport is watched because it receives the mouse events. The filter also reads EFFTV
    // and SFFTV, so the constructor has to build those two tabs before this one.
    NotificationRE->viewport()->installEventFilter(this);
    connect(NotificationRE, &QPlainTextEdit::textChanged, this, &TSVPortalUIFrm::KeepBodyLimit);
    layout->addWidget(NotificationRE, 1);
    NotificationsTC = Named(new QTabBar(tab), "NotificationsTC");
    NotificationsTC->setShape(QTabBar::RoundedSouth);
    NotificationsTC->setExpanding(false);
    for (const char* caption : kNotificationTabs)
        NotificationsTC->addTab(QString::fromLatin1(caption));
    // Connected after the tabs are added: the first addTab makes its tab current, and
    // NotificationsTCChange would then store and load texts while the window is still being built.
    connect(NotificationsTC, &QTabBar::currentChanged, this, &TSVPortalUIFrm::NotificationsTCChange);
    layout->addWidget(NotificationsTC);
    return tab;
}

void TSVPortalUIFrm::CreateDFsMenu()
{
    DFsPUM = Named(new QMenu(this), "DFsPUM");
    DFsPUM->addAction(QStringLiteral("Add Non-MDT User-Defined Field"), this,
                      [this] { AddUDFs(DFsFTV, TKWUDFType::UDFType_NonMDT); });
    DFsPUM->addAction(QStringLiteral("&Add MDT User-Defined Field"), this,
                      [this] { AddUDFs(DFsFTV, TKWUDFType::UDFType_MDT); });
    DFsPUM->addAction(QStringLiteral("Add &Document Type Field"), this, &TSVPortalUIFrm::AddDocumentTypeField);
    DFsPUM->addSeparator();
    DFsPUMRemove = DFsPUM->addAction(QStringLiteral("&Remove Field (Del)"), this, [this] { RemoveRows(DFsFTV); });
    DFsPUM->addSeparator();
    AddSelectionEntries(DFsPUM, [this] { return DFsFTV; });
    SVCheckList::OnPopup(DFsFTV, DFsPUM, [this] { UpdateDFsPopup(); });
    SVCheckList::OnKeys(DFsFTV, [this] { RemoveRows(DFsFTV); }, nullptr);
}

void TSVPortalUIFrm::CreateFieldsMenu()
{
    // One menu serves the entry and the search form. UpdateFieldsPopup notes in fieldsMenuList_
    // which list it opens on, and both actions then work on that list.
    FieldsPUM = Named(new QMenu(this), "FieldsPUM");
    FieldsPUM->addAction(QStringLiteral("&Add User-Defined Field"), this,
                         [this] { AddUDFs(fieldsMenuList_, TKWUDFType::UDFType_NonMDT); });
    FieldsPUMRemove = FieldsPUM->addAction(QStringLiteral("&Remove User-Defined Field"), this,
                                           &TSVPortalUIFrm::RemoveFocusedField);
    for (TreeGridView* list : {EFFTV, SFFTV})
        SVCheckList::OnPopup(list, FieldsPUM, [this, list] { UpdateFieldsPopup(list); });
}

void TSVPortalUIFrm::CreateDTsMenu()
{
    DTsPUM = Named(new QMenu(this), "DTsPUM");
    DTsPUM->addAction(QStringLiteral("&Add Document Type (Ctrl+N)"), this, &TSVPortalUIFrm::AddDTs);
    DTsPUMRemove = DTsPUM->addAction(QStringLiteral("&Remove Document Type (Del)"), this,
                                     [this] { RemoveRows(ShownDTList()); });
    DTsPUM->addSeparator();
    AddSelectionEntries(DTsPUM, [this] { return ShownDTList(); });
    // Removal by key is bound to the list that has the key press, while the menu entries and
    // adding go by the tab shown, which is how one menu can serve both lists.
    for (TreeGridView* list : {DTsFTV, GDTsFTV}) {
        SVCheckList::OnPopup(list, DTsPUM, [this] { UpdateDTsPopup(); });
        SVCheckList::OnKeys(list, [this, list] { RemoveRows(list); }, [this] { AddDTs(); });
    }
}

void TSVPortalUIFrm::CreateNotificationMenu()
{
    NotificationPUM = Named(new QMenu(this), "NotificationPUM");
    NotificationPUMCopy = NotificationPUM->addAction(QStringLiteral("&Copy"), NotificationRE, &QPlainTextEdit::copy);
    NotificationPUM->addAction(QStringLiteral("&Paste"), NotificationRE, &QPlainTextEdit::paste);
    NotificationPUM->addSeparator();
    NotificationPUMSelectAll =
        NotificationPUM->addAction(QStringLiteral("Select &All"), NotificationRE, &QPlainTextEdit::selectAll);
    NotificationPUM->addSeparator();
    // Actions and kNotificationTags share their index, and UpdateNotificationPopup pairs the two
    // by it. An inserted tag changes the text like typing does, so it counts against the body
    // limit too.
    for (std::size_t entry = 0; entry < NotificationPUMTags.size(); ++entry) {
        const TSVNotificationTag& tag = kNotificationTags[entry];
        NotificationPUMTags[entry] = NotificationPUM->addAction(
            QString::fromLatin1(tag.Caption), this,
            [this, text = QString::fromLatin1(tag.Tag)] { NotificationRE->insertPlainText(text); });
    }
}

// The view and OK ----------------------------------------------------------------------------------

TSVPortalUIFrm::Fault TSVPortalUIFrm::CheckPortal() const
{
    const QString port = RemotePortalPortLE->text();
    bool numeric = false;
    int number = port.toInt(&numeric);
    // Text that is empty, no integer or too large for an int ends up here. "80a" gets the first
    // port message below, while "70000" parses and gets the range message. The kNoPort test must
    // stay ahead of the range test, which would catch that number as well.
    if (!numeric)
        number = kNoPort;
    // The port is checked even while the remote portal is off: the server keeps it either way.
    QWidget* portFocus = RemotePortalPortLE->isEnabled() ? RemotePortalPortLE : nullptr;
    // The checks run in this order and the first that fails is the one reported. The trim serves
    // the test alone: a name of spaces is refused, but PortalFields sends the text as typed.
    if (CompanyLE->text().trimmed().isEmpty())
        return {QStringLiteral("Please assign a 'Company'."), CompanyLE, CompanyLE};
    if (number == kNoPort)
        return {QLatin1Char('\'') + port +
                    QStringLiteral("' is not a valid Port.  Please enter a valid Integer between 1 and 65,535."),
                RemotePortalPortLE, portFocus};
    if (number < 1 || number > kMaxPort)
        return {QLatin1Char('\'') + port +
                    QStringLiteral("' falls outside the range of valid TCP Ports.  Please enter a Port between 1 "
                                   "and 65,535."),
                RemotePortalPortLE, portFocus};
    if (DFsFTV->grid()->rowCount() == 0)
        return {QStringLiteral("Please assign at least one DynaFolder."), DFsFTV, nullptr};
    // Two unchecked rows are refused, three pass even with none checked, and a single checked row
    // is enough.
    if (EFFTV->grid()->checkCounts().rows == 0 && EFFTV->grid()->rowCount() < kEntryFormRows)
        return {QStringLiteral("Please activate or add at least one field to the Entry Form."), EFFTV, nullptr};
    if (SFFTV->grid()->checkCounts().rows == 0 && SFFTV->grid()->rowCount() < kSearchFormRows)
        return {QStringLiteral("Please activate or add at least one field to the Search Form."), SFFTV, nullptr};
    return {};
}

bool TSVPortalUIFrm::CheckInput()
{
    // The shown notification's edits are kept with the others before anything is read.
    StoreNotification(NotificationsTC->currentIndex());
    const Fault fault = CheckPortal();
    if (fault.Message.isEmpty())
        return true;
    RefuseOnPage(PC, fault.Place, fault.Focus, fault.Message);
    return false;
}

QStringList TSVPortalUIFrm::WireFields() const
{
    return PortalFields();
}

// Positions are fixed: LoadReply reads the same fields in the same order, from 0 for the company
// to 14 for the notifications, so a field moved here must move there. The notification texts come
// from subjects_ and bodies_, so edits still on screen are included only once CheckInput has
// stored them.
QStringList TSVPortalUIFrm::PortalFields() const
{
    QStringList notifications;
    for (int tab = 0; tab < kPortalNotificationCount; ++tab)
        notifications << WriteCommaText({subjects_.at(tab), EncodePortalBody(bodies_.at(tab))});
    return {CompanyLE->text(),
            LookupPairID(NameUDFLUS),
            LookupPairID(EMailUDFLUS),
            Flag(MaskNumbersChk->isChecked()),
            Flag(MaskFNsChk->isChecked()),
            Flag(RemotePortalEnableChk->isChecked()),
            RemotePortalServerLE->text(),
            RemotePortalPortLE->text(),
            RemotePortalDBLE->text(),
            WriteCommaText(ListTags(DFsFTV)),
            ActiveFieldRows(EFFTV),
            ActiveFieldRows(SFFTV),
            WriteCommaText(ListTags(DTsFTV)),
            WriteCommaText(ListTags(GDTsFTV)),
            WriteCommaText(notifications)};
}

void TSVPortalUIFrm::LoadReply(const QStringList& Fields)
{
    // Rows with an ID already in a list are not added again, so without clearing, a second reply
    // would leave old rows with their old checks and names.
    for (TreeGridView* list : {DFsFTV, EFFTV, SFFTV, DTsFTV, GDTsFTV})
        list->grid()->clear();
    CompanyLE->setText(Fields.value(0));
    LoadLookupPair(NameUDFLUS, Fields.value(1));
    LoadLookupPair(EMailUDFLUS, Fields.value(2));
    MaskNumbersChk->setChecked(IsFlag(Fields.value(3)));
    MaskFNsChk->setChecked(IsFlag(Fields.value(4)));
    RemotePortalEnableChk->setChecked(IsFlag(Fields.value(5)));
    RemotePortalServerLE->setText(Fields.value(6));
    RemotePortalPortLE->setText(Fields.value(7));
    RemotePortalDBLE->setText(Fields.value(8));
    // setChecked does not emit clicked, so the edits are enabled or disabled by this call. It may
    // put the focus on the server edit; PC->setFocus at the end takes it back.
    RemotePortalEnableChkClick();
    FillList(DFsFTV, Fields.value(9), false);
    FillList(EFFTV, Fields.value(10), true);
    FillList(SFFTV, Fields.value(11), true);
    FillList(DTsFTV, Fields.value(12), false);
    FillList(GDTsFTV, Fields.value(13), false);

    // Choosing the first tab here is no switch by the user: nothing on screen is stored away.
    {
        const QSignalBlocker quiet(NotificationsTC);
        NotificationsTC->setCurrentIndex(0);
    }
    // Absent rows or fields read as empty, so a short reply clears the texts of the notifications
    // it leaves out instead of keeping those loaded before.
    const QStringList rows = ReadCommaText(Fields.value(14));
    for (int tab = 0; tab < kPortalNotificationCount; ++tab) {
        const QStringList row = ReadCommaText(rows.value(tab));
        subjects_[tab] = row.value(0);
        bodies_[tab] = DecodePortalBody(row.value(1));
    }
    // With its signal blocked the tab bar did not call NotificationsTCChange, so index and editor
    // are brought in step with tab 0 here. A stale index would make the next switch store these
    // texts under another notification.
    shownNotification_ = 0;
    ShowNotification(0);

    PC->setVisible(true);
    PC->setCurrentIndex(0);
    PC->setFocus();
}

// General tab and notifications --------------------------------------------------------------------

void TSVPortalUIFrm::RemotePortalEnableChkClick()
{
    const bool enabled = RemotePortalEnableChk->isChecked();
    for (QLineEdit* edit : {RemotePortalServerLE, RemotePortalPortLE, RemotePortalDBLE})
        edit->setEnabled(enabled);
    if (enabled)
        RemotePortalServerLE->setFocus();
}

void TSVPortalUIFrm::PCChange(int Index)
{
    if (PC->widget(Index)->objectName() == u"NotificationsTS")
        NotificationsLE->setFocus();
}

void TSVPortalUIFrm::NotificationsTCChange(int Tab)
{
    // The tab bar has already moved when this runs, but shownNotification_ still names the tab
    // being left. Going from 0 to 2 stores the editor under 0, then sets the index to 2 and loads
    // text 2; storing after the index changed would overwrite text 2 with text 0.
    StoreNotification(shownNotification_);
    shownNotification_ = Tab;
    ShowNotification(Tab);
    NotificationsLE->setFocus();
}

void TSVPortalUIFrm::StoreNotification(int Tab)
{
    subjects_[Tab] = NotificationsLE->text();
    bodies_[Tab] = NotificationRE->toPlainText();
}

void TSVPortalUIFrm::ShowNotification(int Tab)
{
    NotificationsLE->setText(subjects_[Tab]);
    // setPlainText fires textChanged as typing does. With the flag set, KeepBodyLimit only records
    // the new length, so a long text is not cut and the next edit is measured against it.
    const QScopedValueRollback loading(limitingBody_, true);
    NotificationRE->setPlainText(bodies_[Tab]);
}

// Only what the user just typed or pasted is cut, from its end before the cursor; a longer text
// from the server stays whole.
void TSVPortalUIFrm::KeepBodyLimit()
{
    // characterCount includes the final paragraph separator, hence the minus one. The length is
    // recorded before any return, so loading, deleting and cutting all leave the right base for
    // the next change.
    const int length = NotificationRE->document()->characterCount() - 1;
    const int added = length - std::exchange(bodyLength_, length);
    if (limitingBody_ || added <= 0 || length <= kPortalBodyLimit)
        return;
    // If the limit were 1000, pasting 10 characters into 995 would give a length of 1005 and an
    // excess of 5, and the last 5 pasted would go. In a server text of 1200, one typed character
    // is an excess of 1, so just that one goes.
    const int excess = std::min(added, length - kPortalBodyLimit);
    // removeSelectedText fires textChanged and enters this method again; the flag makes that call
    // record the shortened length and return.
    const QScopedValueRollback cutting(limitingBody_, true);
    QTextCursor cursor = NotificationRE->textCursor();
    const int end = cursor.position();
    cursor.setPosition(std::max(0, end - excess));
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    NotificationRE->setTextCursor(cursor);
}

void TSVPortalUIFrm::UpdateNotificationPopup()
{
    NotificationPUMCopy->setEnabled(NotificationRE->textCursor().hasSelection());
    NotificationPUMSelectAll->setEnabled(!NotificationRE->document()->isEmpty());
    // A tab bar without a current tab gives -1, hence the test before OnTab is read. On Member
    // Document only the username entry shows, on Guest Document none.
    const int tab = NotificationsTC->currentIndex();
    for (std::size_t entry = 0; entry < NotificationPUMTags.size(); ++entry)
        NotificationPUMTags[entry]->setVisible(tab >= 0 && kNotificationTags[entry].OnTab[tab]);
}

// Lists --------------------------------------------------------------------------------------------

TreeGridView* TSVPortalUIFrm::ShownDTList() const
{
    // Only the guest page is tested for: on every other tab this gives DTsFTV. The test needs
    // GDTsFTV to be a direct child of its page.
    return PC->currentWidget() == GDTsFTV->parentWidget() ? GDTsFTV : DTsFTV;
}

void TSVPortalUIFrm::UpdateDFsPopup()
{
    SVCheckList::SetRemoveCaption(DFsPUMRemove, DFsFTV, 1, TSVCheckList::AddAndRemove(QStringLiteral("Field")).Caption);
    // Offered only while a row is focused, checked rows or not.
    DFsPUMRemove->setVisible(SVCheckList::HasFocusedRow(DFsFTV));
}

void TSVPortalUIFrm::UpdateFieldsPopup(TreeGridView* List)
{
    fieldsMenuList_ = List;
    const QModelIndex focused = List->currentIndex();
    // Built-in fields can be switched but not removed; user-defined ones can be removed but not
    // switched.
    FieldsPUMRemove->setEnabled(focused.isValid() && IsUserField(List->grid()->row(focused)));
}

void TSVPortalUIFrm::UpdateDTsPopup()
{
    TreeGridView* list = ShownDTList();
    SVCheckList::SetRemoveCaption(DTsPUMRemove, list, 1,
                                  TSVCheckList::AddAndRemove(QStringLiteral("Document Type")).Caption);
    DTsPUMRemove->setVisible(SVCheckList::HasFocusedRow(list));
}

void TSVPortalUIFrm::RemoveRows(TreeGridView* List)
{
    // Rows are named by tag, since a row number would shift as soon as an earlier row is gone.
    SVCheckList::RemoveTagged(List, SVCheckList::TargetTags(List, SVCheckList::Walk::LastToFirst));
}

void TSVPortalUIFrm::RemoveFocusedField()
{
    const QModelIndex focused = fieldsMenuList_->currentIndex();
    if (focused.isValid() && IsUserField(fieldsMenuList_->grid()->row(focused)))
        fieldsMenuList_->grid()->removeRow(focused.siblingAtColumn(0));
}

void TSVPortalUIFrm::AddUDFs(TreeGridView* List, TKWUDFType Type)
{
    UDFs->UI.Settings.RegKeyPath = ApplicationKey(objectName(), UDFs->objectName());
    if (UDFs->EnumUDFs(TP, WriteCommaText(ListTags(List)), Type, -1, true, true, false, 0, false) != mrOk)
        return;
    // New rows come in unchecked, and AppendRow leaves an ID that is already listed as it is.
    for (const TSVChosenRow& row : ChosenRows(UDFs->Items(), true))
        AppendRow(List, row.Tag, QStringLiteral("0"), row.Cells.value(1));
}

void TSVPortalUIFrm::AddDocumentTypeField()
{
    // The ID is fixed, so choosing the entry twice still leaves one such row.
    AppendRow(DFsFTV, kDocumentTypeFieldID, QStringLiteral("0"), QStringLiteral("Document Type"));
}

void TSVPortalUIFrm::AddDTs()
{
    // The list is picked before the chooser opens, so the rows go to the tab it was started from.
    TreeGridView* list = ShownDTList();
    DTs->UI.Settings.RegKeyPath = ApplicationKey(objectName(), DTs->objectName());
    if (DTs->EnumDTsByClassification(TP, true, 0, true, true, false) != mrOk)
        return;
    for (const TSVDTChosenRow& row : ChosenDTRows(DTs->Items(), TSVDTRowKind::DocumentType, true))
        AppendRow(list, row.Tag, QStringLiteral("0"), row.Cells.value(1));
}

bool TSVPortalUIFrm::ToggleRefused(TreeGridView* List, const QModelIndex& Row) const
{
    // An invalid row is never refused, and testing for it first means the row lookup is reached
    // only with a real index.
    return (List == EFFTV || List == SFFTV) && Row.isValid() && IsUserField(List->grid()->row(Row));
}

// Only built-in fields are switched; the menu key opens the menu and no other key acts.
bool TSVPortalUIFrm::FieldListKeyPress(TreeGridView* List, const QKeyEvent& Key)
{
    // The result goes back through eventFilter, where true swallows the key. Space is thus
    // swallowed on a user-defined field and passes on to the list for a built-in one.
    if (Key.key() == Qt::Key_Space && Key.modifiers() == Qt::NoModifier)
        return ToggleRefused(List, List->currentIndex());
    const bool control = Key.modifiers() == Qt::ControlModifier;
    const bool selection = control && (Key.key() == Qt::Key_A || Key.key() == Qt::Key_E || Key.key() == Qt::Key_I ||
                                       Key.key() == Qt::Key_N);
    return selection || Key.key() == Qt::Key_Delete;
}

bool TSVPortalUIFrm::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched == NotificationRE->viewport() && Event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(Event)->button() == Qt::RightButton) {
        UpdateNotificationPopup();
        NotificationPUM->popup(static_cast<QMouseEvent*>(Event)->globalPosition().toPoint());
        return true;
    }
    for (TreeGridView* list : {EFFTV, SFFTV}) {
        if (Watched == list && Event->type() == QEvent::KeyPress)
            return FieldListKeyPress(list, *static_cast<QKeyEvent*>(Event));
        if (Watched == list->viewport() && Event->type() == QEvent::MouseButtonRelease) {
            const auto* mouse = static_cast<QMouseEvent*>(Event);
            // The position is relative to the viewport, which is both the watched object and what
            // indexAt expects. Off the rows the index is invalid and the click passes on.
            const QModelIndex index = list->indexAt(mouse->position().toPoint());
            if (mouse->button() == Qt::LeftButton && index.column() == list->grid()->checkColumn() &&
                ToggleRefused(list, index))
                return true;
        }
    }
    return TSVRecordUIFrm::eventFilter(Watched, Event);
}

// Window -------------------------------------------------------------------------------------------

void TSVPortalUIFrm::setVisible(bool visible)
{
    // The configuration window never stays above other windows.
    Position.StayOnTop = false;
    // StayOnTop is cleared before the base runs, so it is already false when the window is shown,
    // and again on every later show or hide.
    TSVRecordUIFrm::setVisible(visible);
}
