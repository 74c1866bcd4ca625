/*
 * Builds the tabbed window that edits one MDT definition, fills it from the server's reply and
 * turns it back into the fields and headers of the request that saves it. LoadReply reads the
 * reply by item position, shows the tabs, which are hidden until then, and emits DefinitionLoaded
 * last. CheckInput judges the controls, MDTFields and ModifyHeaders describe the change, and
 * TakeReply passes a modify reply to FinishModify, which updates CurrentProfile before the window
 * closes. Replies for the workflow and Ravelbook pages arrive on the same component TP, so
 * TakeReply hands those out first. The icon ID, the next expiration date and the two panel colours
 * are kept in members beside the widgets that show them, and the two must change together.
 */
#include "SVMDTUI.h"

#include "MDTFTPTest.h"
#include "SVMDTRWFs.h"
#include "SVMDTRavelbooks.h"
#include "SVCheckList.h"
#include "SVRecordWire.h"
#include "doctypes/SVUDFs.h"
#include "doctypes/SVUDFsUI.h"

#include "CommaText.h"
#include "Dialogs.h"
#include "SVCC.h"
#include "SVFormats.h"
#include "SVIcons.h"
#include "SVIconsUI.h"
#include "SVLUS.h"
#include "SVTKWProfiles.h"
#include "SVTKWRegistry.h"
#include "SVTKWText.h"
#include "SVTP.h"
#include "SVTxt.h"
#include "TreeGridView.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QFile>
#include <QFontDialog>
#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>

Q_LOGGING_CATEGORY(lcMDT, "stavlin.records.mdt")

namespace {

using namespace Qt::StringLiterals;

// Limits the name and both path fields. QLineEdit applies its maximum length to text set from code
// as well as to typed text.
constexpr int kNameLength = 50;
constexpr int kDisplayNameLength = 260;
constexpr int kFTPLength = 255;
constexpr int kMaxHeight = 700;
// Days that MDTFields sends when the interval is no integer. CheckMDT refuses such text while
// expiration is ticked, so this serves definitions that have it switched off.
constexpr int kDefaultInterval = 90;
const QString kDefaultFTPPort = u"21"_s;
// The one column of the field lists after their check column.
constexpr int kFieldColumn = 1;

// Follows the order in which CreateUDFsTab lists the columns, with the check column first. Rows
// are built to match: "0" for the check, then the five cells from name to default. A new column
// has to be added here, in the list's creation and in both places that add rows.
enum UDFsColumn { kUDFCheck, kUDFName, kUDFFormat, kUDFMin, kUDFMax, kUDFDefault };

// TColor keeps red in the low byte, green in the next and blue in the third, the reverse of the
// order in an HTML colour. For example 0xCEF3DE gives red 0xDE, green 0xF3 and blue 0xCE.
QColor ToQColor(TColor Color)
{
    return QColor(int(Color & 0xff), int((Color >> 8) & 0xff), int((Color >> 16) & 0xff));
}

// The inverse of ToQColor; the alpha of the QColor is dropped. Red 222, green 243 and blue 206
// become 0xCEF3DE.
TColor FromQColor(const QColor& Color)
{
    return TColor(Color.red()) | (TColor(Color.green()) << 8) | (TColor(Color.blue()) << 16);
}

// "Days (Next:  <date>)", or "Days" without a date.
QString ExpirationCaption(const QString& Date)
{
    return Date.isEmpty() ? u"Days"_s : u"Days (Next:  "_s + Date + u')';
}

// The page starts as a child of Owner; adding it to the tab widget later moves it under that
// widget.
QWidget* NewPage(QWidget* Owner, const char* Name)
{
    auto* page = new QWidget(Owner);
    page->setObjectName(QString::fromLatin1(Name));
    return page;
}

}  // namespace

// The order of the steps matters. TP must exist before the tabs are made, because NewLookup gives
// it to each lookup, and CreateMenus comes after the tabs, because it attaches its menus to their
// lists.
TSVMDTUIFrm::TSVMDTUIFrm() : TSVRecordUIFrm(MDTFamily())
{
    // Icons are fetched on a component of their own, so a download does not change the method and
    // action on TP, which TakeReply uses to tell what a reply belongs to.
    IconTP = Named(new TSVTP(this), "IconTP");
    IconTP->UI.Display = false;
    IconTP->OnComplete = [this](const QString&, const QStringList&, int id) { IconTPComplete(id); };
    // The window shows the failure itself and then passes it on with IconTP's action, so an owner
    // that listens should not expect to be the first to tell the user.
    IconTP->OnFailure = [this](const QString& text, int code, int id) {
        ShowFailureBox(text, code, id);
        if (OwnerFailure)
            OwnerFailure(text, code, id, IconTP->Action);
    };
    // A cancelled download shows no message here; it is just passed on to an owner that listens.
    IconTP->OnCancelled = [this](int id) {
        if (OwnerCancelled)
            OwnerCancelled(id, IconTP->Action);
    };
    UDFs = Named(new TSVUDFs(this), "UDFs");
    Icons = Named(new TSVIcons(this), "Icons");
    CC = Named(new TSVCC(this), "CC");

    PC = Named(new QTabWidget(this), "PC");
    GeneralTS = CreateGeneralTab();
    UDFsTS = CreateUDFsTab();
    // CreateFieldsTab fills the list and spin button members through its arguments but leaves the
    // page unnamed, so the name is set here.
    EFTS = CreateFieldsTab(EFFTV, "EFFTV", &EFSBtn, "EFSBtn");
    EFTS->setObjectName(u"EFTS"_s);
    SFTS = CreateFieldsTab(SFFTV, "SFFTV", &SFSBtn, "SFSBtn");
    SFTS->setObjectName(u"SFTS"_s);
    // These two pages stay empty in this class. TSVMDTRavelbooks, for one, takes such an empty
    // sheet and puts its own controls on it, while TakeReply passes on the replies to their
    // requests.
    RWFTS = NewPage(this, "RWFTS");
    RavelbookTS = NewPage(this, "RavelbookTS");
    CVTS = CreateCampusVueTab();
    FTPTS = CreateFTPTab();
    WMTS = CreateWebMethodsTab();
    PC->addTab(GeneralTS, u"&General"_s);
    PC->addTab(UDFsTS, u"&User-Defined Fields"_s);
    PC->addTab(EFTS, u"&Entry Form"_s);
    PC->addTab(SFTS, u"&Search Form"_s);
    PC->addTab(RWFTS, u"&Record Workflow"_s);
    PC->addTab(RavelbookTS, u"&Ravelbook"_s);
    PC->addTab(CVTS, u"&CampusVue"_s);
    PC->addTab(FTPTS, u"&FTP"_s);
    PC->addTab(WMTS, u"&Web Methods"_s);
    // The CampusVue integration belongs to the one edition that has it.
    PC->setTabVisible(PC->indexOf(CVTS), QGuiApplication::applicationDisplayName() == u"Tutorvale");
    // The tabs are the definition: out of sight until the view has answered.
    AddField(new QLabel(this), PC);
    // Needs UDFsFTV, EFFTV, SFFTV and WMFTV, all of which are made by the tabs above.
    CreateMenus();

    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setMaximumHeight(kMaxHeight);
    StatusLbl->setText(u"Idle..."_s);
}

TSVMDTUIFrm::~TSVMDTUIFrm()
{
    // The callbacks of IconTP capture this window, and as its child IconTP outlives this
    // destructor. The transfer is stopped here while the members those callbacks use still exist.
    IconTP->Abort();
}

// Building -----------------------------------------------------------------------------------------

TSVLUS* TSVMDTUIFrm::NewLookup(QWidget* Parent, const char* Name, const char* Caption, TKWSVLUSStyle Style,
                               TKWUDFType Type)
{
    auto* lookup = Named(new TSVLUS(Parent), Name);
    lookup->SetCaption(QString::fromLatin1(Caption));
    // All lookups share the window's request component, so TP has to be set before any tab is
    // built.
    lookup->TP = TP;
    lookup->SetStyle(Style);
    lookup->UDFType = Type;
    // The default for every lookup made here is to choose and not to type; a lookup that takes
    // free text switches this back on after the call, as CV_DocStatus_RestrictTo_ValLUS does.
    lookup->AllowManualInput = false;
    return lookup;
}

// QCheckBox emits clicked for the user's clicks and not for setChecked, so code that loads a value
// must call the matching handler itself, as LoadReply does. Boxes with a handler of their own,
// such as Pwd_ExpChk, are made without this helper.
QCheckBox* TSVMDTUIFrm::NewCheck(QWidget* Parent, const char* Name, const char* Caption)
{
    auto* check = Named(new QCheckBox(QString::fromLatin1(Caption), Parent), Name);
    // Every plain check box re-applies the KDX group's enabling, as they share one click handler.
    connect(check, &QCheckBox::clicked, this, &TSVMDTUIFrm::KDXEnabledChkClick);
    return check;
}

// Puts the groups from top to bottom into one panel inside a scroll area. The click handlers are
// run once at the end, so that the enabled states match the unticked boxes before a definition
// arrives; they touch controls of several groups and can't be called earlier.
QWidget* TSVMDTUIFrm::CreateGeneralTab()
{
    auto* tab = NewPage(this, "GeneralTS");
    auto* tabLayout = new QVBoxLayout(tab);
    GeneralSB = Named(new QScrollArea(tab), "GeneralSB");
    GeneralSB->setWidgetResizable(true);
    GeneralSB->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    tabLayout->addWidget(GeneralSB);
    auto* panel = new QWidget(GeneralSB);
    auto* layout = new QVBoxLayout(panel);
    const auto mdt = TKWUDFType::UDFType_MDT;
    const auto nonMDT = TKWUDFType::UDFType_NonMDT;
    const auto field = TKWSVLUSStyle::LUSStyleUDF;

    auto* names = new QFormLayout;
    // NameLbl and NameTxt already exist here; this tab just places them and limits the length.
    names->addRow(NameLbl, NameTxt);
    NameTxt->setMaxLength(kNameLength);
    IconImg = Named(new QLabel(panel), "IconImg");
    IconImg->setFixedSize(21, 21);
    IconBtn = Named(new QPushButton(u"..."_s, panel), "IconBtn");
    connect(IconBtn, &QPushButton::clicked, this, &TSVMDTUIFrm::IconBtnClick);
    auto* icon = new QHBoxLayout;
    icon->addWidget(IconImg);
    icon->addWidget(IconBtn);
    icon->addStretch(1);
    auto* iconLbl = new QLabel(u"&Icon:"_s, panel);
    iconLbl->setBuddy(IconBtn);
    names->addRow(iconLbl, icon);
    layout->addLayout(names);

    CRCChk = NewCheck(panel, "CRCChk", "Client Record Caching");
    Rev_EFChk = NewCheck(panel, "Rev_EFChk", "Revision Entry Form");
    SS_SSsChk = NewCheck(panel, "SS_SSsChk", "Server-Side Saved Searches");
    DisplayUDFLUS = NewLookup(panel, "DisplayUDFLUS", "Display UDF", field, mdt);
    DisplayUDF2LUS = NewLookup(panel, "DisplayUDF2LUS", "Display UDF (Secondary)", field, mdt);
    UniqueMDTUDFLUS = NewLookup(panel, "UniqueMDTUDFLUS", "Unique UDF", field, mdt);
    for (QWidget* control : std::initializer_list<QWidget*>{CRCChk, Rev_EFChk, SS_SSsChk, DisplayUDFLUS,
                                                            DisplayUDF2LUS, UniqueMDTUDFLUS})
        layout->addWidget(control);

    auto* drawers = Named(new QGroupBox(u"Check-Out Drawers"_s, panel), "CODGB");
    auto* drawersLayout = new QVBoxLayout(drawers);
    CODMDTUDFLUS = NewLookup(drawers, "CODMDTUDFLUS", "UDF", field, mdt);
    CODPathTxt = Named(new QLineEdit(drawers), "CODPathTxt");
    // The text comes from PickPath or the loaded definition. A read-only edit ignores Backspace
    // and Delete, so eventFilter handles those two keys and empties the field.
    CODPathTxt->setReadOnly(true);
    CODPathTxt->setMaxLength(kNameLength);
    CODPathTxt->installEventFilter(this);
    CODPathBtn = Named(new QPushButton(u"..."_s, drawers), "CODPathBtn");
    connect(CODPathBtn, &QPushButton::clicked, this, [this] { PickPath(true); });
    auto* drawerPath = new QHBoxLayout;
    drawerPath->addWidget(new QLabel(u"Path:"_s, drawers));
    drawerPath->addWidget(CODPathTxt, 1);
    drawerPath->addWidget(CODPathBtn);
    drawersLayout->addWidget(CODMDTUDFLUS);
    drawersLayout->addLayout(drawerPath);
    layout->addWidget(drawers);

    // Takes the non-MDT type although its name contains MDT; the type given here decides what the
    // lookup is restricted to.
    SourceDocsMDTUDF = NewLookup(panel, "SourceDocsMDTUDF", "Source Docs UDF", field, nonMDT);
    SGMDTUDFLUS = NewLookup(panel, "SGMDTUDFLUS", "Security Group UDF", field, mdt);
    DAMDTUDFLUS = NewLookup(panel, "DAMDTUDFLUS", "Duplicate Audit UDF", field, mdt);
    ModRec_UDFLUS = NewLookup(panel, "ModRec_UDFLUS", "Quick Update UDF", field, nonMDT);
    for (QWidget* control : std::initializer_list<QWidget*>{SourceDocsMDTUDF, SGMDTUDFLUS, DAMDTUDFLUS, ModRec_UDFLUS})
        layout->addWidget(control);

    auto* comments = Named(new QGroupBox(u"Quick Comment Sheets"_s, panel), "QCSGB");
    auto* commentsLayout = new QVBoxLayout(comments);
    QCSMDTUDFLUS = NewLookup(comments, "QCSMDTUDFLUS", "MDT UDF", field, mdt);
    QCSUDFLUS = NewLookup(comments, "QCSUDFLUS", "Non-MDT UDF", field, nonMDT);
    commentsLayout->addWidget(QCSMDTUDFLUS);
    commentsLayout->addWidget(QCSUDFLUS);
    layout->addWidget(comments);

    auto* flag = Named(new QGroupBox(u"Quick Flag Update"_s, panel), "QFUGB");
    auto* flagLayout = new QVBoxLayout(flag);
    QFUFlagLUS = NewLookup(flag, "QFUFlagLUS", "Security Flag", TKWSVLUSStyle::LUSStyleSecurityFlags);
    // A single flag, because the definition holds one pair for it in reply item 46 and MDTFields
    // sends one ID back.
    QFUFlagLUS->SFAllowMultiSelect = false;
    ModRec_SF_Display_NameTxt = Named(new QLineEdit(flag), "ModRec_SF_Display_NameTxt");
    ModRec_SF_Display_NameTxt->setMaxLength(kDisplayNameLength);
    auto* displayName = new QFormLayout;
    displayName->addRow(u"Display Name:"_s, ModRec_SF_Display_NameTxt);
    flagLayout->addWidget(QFUFlagLUS);
    flagLayout->addLayout(displayName);
    layout->addWidget(flag);

    auto* inheritance = Named(new QGroupBox(u"Security Group Inheritance"_s, panel), "SGIGB");
    auto* inheritanceLayout = new QVBoxLayout(inheritance);
    // Made without NewCheck, as its click has to enable or disable this group and not the KDX one.
    SGIEnabledChk = Named(new QCheckBox(u"Enabled"_s, inheritance), "SGIEnabledChk");
    connect(SGIEnabledChk, &QCheckBox::clicked, this, &TSVMDTUIFrm::SGIEnabledChkClick);
    SGIACDChk = NewCheck(inheritance, "SGIACDChk", "Auto-Create Departments");
    SGIMOLUS = NewLookup(inheritance, "SGIMOLUS", "Master Organization", TKWSVLUSStyle::LUSStyleSecurityGroup);
    SGIMOLUS->SGRestrictToType = TKWPeopleType::PTOrg;
    SGIMOLUS->SGAllowMultiSelect = false;
    SGIMDTUDFLUS = NewLookup(inheritance, "SGIMDTUDFLUS", "Creation MDT UDF", field, mdt);
    SGIModMDTUDFLUS = NewLookup(inheritance, "SGIModMDTUDFLUS", "Modification MDT UDF", field, mdt);
    for (QWidget* control :
         std::initializer_list<QWidget*>{SGIEnabledChk, SGIACDChk, SGIMOLUS, SGIMDTUDFLUS, SGIModMDTUDFLUS})
        inheritanceLayout->addWidget(control);
    layout->addWidget(inheritance);

    DRecDTLUS = NewLookup(panel, "DRecDTLUS", "Descendant Record DT", TKWSVLUSStyle::LUSStyleDocumentType);
    PostrelEMailMDTUDFLUS = NewLookup(panel, "PostrelEMailMDTUDFLUS", "Postrel E-mail UDF", field, mdt);
    RWFTriggerMDTUDLUS = NewLookup(panel, "RWFTriggerMDTUDLUS", "Record Workflow Trigger UDF", field, mdt);
    // Only the caption differs; the lookup, its reply item and its place in the request stay the
    // same.
    if (QGuiApplication::applicationDisplayName() == u"Tutorvale")
        RWFTriggerMDTUDLUS->SetCaption(u"Document List Trigger UDF"_s);
    for (QWidget* control : std::initializer_list<QWidget*>{DRecDTLUS, PostrelEMailMDTUDFLUS, RWFTriggerMDTUDLUS})
        layout->addWidget(control);

    auto* archive = Named(new QGroupBox(u"Export Documents by MDT (Archive) Subfolders"_s, panel), "Export2ArchiveGB");
    auto* archiveLayout = new QVBoxLayout(archive);
    Export2ArchivePathTxt = Named(new QLineEdit(archive), "Export2ArchivePathTxt");
    Export2ArchivePathTxt->setReadOnly(true);
    Export2ArchivePathTxt->setMaxLength(kNameLength);
    Export2ArchivePathBtn = Named(new QPushButton(u"..."_s, archive), "Export2ArchivePathBtn");
    connect(Export2ArchivePathBtn, &QPushButton::clicked, this, [this] { PickPath(false); });
    auto* archivePath = new QHBoxLayout;
    archivePath->addWidget(new QLabel(u"Path:"_s, archive));
    archivePath->addWidget(Export2ArchivePathTxt, 1);
    archivePath->addWidget(Export2ArchivePathBtn);
    Export2ArchiveUDF1 = NewLookup(archive, "Export2ArchiveUDF1", "Non-MDT UDF #1", field, nonMDT);
    Export2ArchiveUDF2 = NewLookup(archive, "Export2ArchiveUDF2", "Non-MDT UDF #2", field, nonMDT);
    archiveLayout->addLayout(archivePath);
    archiveLayout->addWidget(Export2ArchiveUDF1);
    archiveLayout->addWidget(Export2ArchiveUDF2);
    layout->addWidget(archive);

    auto* password = Named(new QGroupBox(u"Password Expiration"_s, panel), "Pwd_ExpGB");
    auto* passwordLayout = new QHBoxLayout(password);
    Pwd_ExpChk = Named(new QCheckBox(u"Enabled"_s, password), "Pwd_ExpChk");
    connect(Pwd_ExpChk, &QCheckBox::clicked, this, &TSVMDTUIFrm::Pwd_ExpChkClick);
    Pwd_Exp_InLE = Named(new QLineEdit(password), "Pwd_Exp_InLE");
    // textEdited fires for typing and not for setText. LoadReply can therefore fill in the
    // interval without the server's date being replaced by one counted from today.
    connect(Pwd_Exp_InLE, &QLineEdit::textEdited, this, [this] {
        if (Pwd_ExpChk->isChecked())
            ShowNextExpiration();
    });
    Pwd_Exp_OnLbl = Named(new QLabel(u"Days"_s, password), "Pwd_Exp_OnLbl");
    passwordLayout->addWidget(Pwd_ExpChk);
    passwordLayout->addWidget(new QLabel(u"Every"_s, password));
    passwordLayout->addWidget(Pwd_Exp_InLE);
    passwordLayout->addWidget(Pwd_Exp_OnLbl, 1);
    layout->addWidget(password);

    KDXGB = Named(new QGroupBox(u"KDX"_s, panel), "KDXGB");
    auto* kdxLayout = new QVBoxLayout(KDXGB);
    KDXEnabledChk = NewCheck(KDXGB, "KDXEnabledChk", "Integration Enabled");
    KDXDBLUS = NewLookup(KDXGB, "KDXDBLUS", "KDX Database", TKWSVLUSStyle::LUSStyleKDXDB);
    kdxLayout->addWidget(KDXEnabledChk);
    kdxLayout->addWidget(KDXDBLUS);
    // Pairs the address of each member with its object name and caption, so one loop can create
    // the control and store it. The order is also the order on screen.
    const std::pair<TSVTxt**, std::pair<const char*, const char*>> texts[] = {
        {&KDXNameTxt, {"KDXNameTxt", "Client Name"}},       {&KDXNumberTxt, {"KDXNumberTxt", "Client Number"}},
        {&KDXGroupTxt, {"KDXGroupTxt", "Client Group"}},    {&KDXFYETxt, {"KDXFYETxt", "Client FYE"}},
        {&KDXEntityTxt, {"KDXEntityTxt", "Client Entity"}}};
    for (const auto& [text, names] : texts) {
        *text = Named(new TSVTxt(KDXGB), names.first);
        (*text)->SetCaption(QString::fromLatin1(names.second));
        kdxLayout->addWidget(*text);
    }
    // The hidden controls still take part: LoadReply fills them, CheckMDT checks them when
    // KDXEnabledChk is ticked, and MDTFields sends them.
    KDXGB->hide();
    layout->addWidget(KDXGB);
    layout->addStretch(1);

    GeneralSB->setWidget(panel);
    // One line per notch of the mouse wheel.
    GeneralSB->verticalScrollBar()->setSingleStep(QFontMetrics(font()).height() / 3);
    // Called directly, so sender() is not the check box and no focus is moved. With the boxes
    // unticked these calls disable the dependent controls and leave the plain "Days" caption.
    SGIEnabledChkClick();
    KDXEnabledChkClick();
    Pwd_ExpChkClick();
    return tab;
}

QWidget* TSVMDTUIFrm::CreateFieldsTab(TreeGridView*& List, const char* Name, TSVSpinButton* Spin,
                                      const char* SpinName)
{
    // List is a reference to the caller's member, so the member is set as soon as the list is made
    // and CreateMenus can use it later.
    List = SVCheckList::Make(this, Name, {{u"Field"_s, 408}});
    SVCheckList::BoldUserFields(List, kFieldColumn);
    return SVCheckList::MakeListPage(this, List, Spin, SpinName);
}

QWidget* TSVMDTUIFrm::CreateUDFsTab()
{
    auto* tab = NewPage(this, "UDFsTS");
    auto* layout = new QVBoxLayout(tab);
    UDFsFTV = SVCheckList::Make(
        tab, "UDFsFTV",
        {{u"Name"_s, 175}, {u"Format"_s, 43}, {u"Min"_s, 50}, {u"Max"_s, 50}, {u"Default"_s, 100}},
        SVCheckList::HeaderSort::AscendingFirst, {kUDFFormat, kUDFMin, kUDFMax});
    StyleUDFColumns(UDFsFTV->grid());
    // The keys run the same two methods as the popup menu, whose captions name them: Del removes
    // and Ctrl+N adds.
    SVCheckList::OnKeys(UDFsFTV, [this] { RemoveUDFs(); }, [this] { AddUDFs(); });
    layout->addWidget(UDFsFTV);
    return tab;
}

QWidget* TSVMDTUIFrm::CreateCampusVueTab()
{
    auto* tab = NewPage(this, "CVTS");
    auto* layout = new QVBoxLayout(tab);
    const auto field = TKWSVLUSStyle::LUSStyleUDF;
    const auto nonMDT = TKWUDFType::UDFType_NonMDT;
    CV_DocStatus_UDFLUS = NewLookup(tab, "CV_DocStatus_UDFLUS", "Document Status UDF", field, nonMDT);
    CV_HSI_UDFLUS = NewLookup(tab, "CV_HSI_UDFLUS", "High School Institute UDF", field, nonMDT);
    CV_PSI_UDFLUS = NewLookup(tab, "CV_PSI_UDFLUS", "Post-Secondary Institute UDF", field, nonMDT);
    CV_DateRecv_UDFLUS = NewLookup(tab, "CV_DateRecv_UDFLUS", "Date Received UDF", field, nonMDT);
    CV_StudentName_UDFLUS =
        NewLookup(tab, "CV_StudentName_UDFLUS", "Student Name UDF", field, TKWUDFType::UDFType_MDT);
    DSTChk = NewCheck(tab, "DSTChk", "Document Scheduling Trigger");
    CV_DS_Chk = NewCheck(tab, "CV_DS_Chk", "Populate 'Date Sent'");
    CV_DocStatus_RestrictTo_ValLUS =
        NewLookup(tab, "CV_DocStatus_RestrictTo_ValLUS", "Restrict to Status:", TKWSVLUSStyle::LUSStyleUDFLUS);
    // Free text is allowed because this setting is kept as text: LoadReply restores it without a
    // value and MDTFields sends the text, not an ID.
    CV_DocStatus_RestrictTo_ValLUS->AllowManualInput = true;
    for (QWidget* control : std::initializer_list<QWidget*>{CV_DocStatus_UDFLUS, CV_HSI_UDFLUS, CV_PSI_UDFLUS,
                                                            CV_DateRecv_UDFLUS, CV_StudentName_UDFLUS, DSTChk,
                                                            CV_DS_Chk, CV_DocStatus_RestrictTo_ValLUS})
        layout->addWidget(control);
    layout->addStretch(1);
    // Connected after CV_DocStatus_RestrictTo_ValLUS has been made, since the handler uses it at
    // once. The direct call below sets the first state, which is disabled while no field is
    // chosen.
    CV_DocStatus_UDFLUS->OnValueChange = [this](QObject*) { UpdateRestrictToStatus(); };
    UpdateRestrictToStatus();
    return tab;
}

QWidget* TSVMDTUIFrm::CreateFTPTab()
{
    auto* tab = NewPage(this, "FTPTS");
    auto* layout = new QFormLayout(tab);
    T2FTPChk = NewCheck(tab, "T2FTPChk", "Transfer to FTP");
    layout->addRow(T2FTPChk);
    const std::pair<QLineEdit**, std::pair<const char*, const char*>> edits[] = {
        {&T2FTP_NameLE, {"T2FTP_NameLE", "Name:"}}, {&T2FTP_HostLE, {"T2FTP_HostLE", "Host:"}},
        {&T2FTP_UNLE, {"T2FTP_UNLE", "Username:"}}, {&T2FTP_PwdLE, {"T2FTP_PwdLE", "Password:"}},
        {&T2FTP_PortLE, {"T2FTP_PortLE", "Port:"}}};
    // The port is a plain text field too; NormaliseFTP makes sure it holds a number before it is
    // used.
    for (const auto& [edit, names] : edits) {
        *edit = Named(new QLineEdit(tab), names.first);
        (*edit)->setMaxLength(kFTPLength);
        layout->addRow(QString::fromLatin1(names.second), *edit);
    }
    // The password comes from the server and goes back to it; on screen it stays hidden.
    T2FTP_PwdLE->setEchoMode(QLineEdit::Password);
    // The caption is empty because the form row supplies the label.
    T2FTP_PassiveChk = NewCheck(tab, "T2FTP_PassiveChk", "");
    layout->addRow(u"Passive:"_s, T2FTP_PassiveChk);
    T2FTP_TestBtn = Named(new QPushButton(u"Test"_s, tab), "T2FTP_TestBtn");
    connect(T2FTP_TestBtn, &QPushButton::clicked, this, &TSVMDTUIFrm::T2FTP_TestBtnClick);
    layout->addRow(T2FTP_TestBtn);
    return tab;
}

QWidget* TSVMDTUIFrm::CreateWebMethodsTab()
{
    auto* tab = NewPage(this, "WMTS");
    auto* layout = new QVBoxLayout(tab);
    WM_LOChk = NewCheck(tab, "WM_LOChk", "Custom Layout");
    layout->addWidget(WM_LOChk);
    auto* list = new QHBoxLayout;
    WMFTV = SVCheckList::Make(tab, "WMFTV", {{u"Field"_s, 491}});
    // The check column is hidden and not left out, so rows here are built like those of the other
    // lists, with "0" first and the name in kFieldColumn.
    WMFTV->setColumnVisible(0, false);
    SVCheckList::BoldUserFields(WMFTV, kFieldColumn);
    list->addWidget(WMFTV, 1);
    WMSBtn = MakeSpinButton(WMFTV, tab, QStringLiteral("WMSBtn"));
    list->addLayout(WMSBtn.Layout);
    layout->addLayout(list, 1);

    auto* settings = new QFormLayout;
    WM_FFLE = Named(new QLineEdit(tab), "WM_FFLE");
    // The family and size are read-only because ChooseFont fills both from one font dialog, which
    // keeps them a matching pair.
    WM_FFLE->setReadOnly(true);
    WM_FFBtn = Named(new QPushButton(u"..."_s, tab), "WM_FFBtn");
    connect(WM_FFBtn, &QPushButton::clicked, this, &TSVMDTUIFrm::ChooseFont);
    auto* family = new QHBoxLayout;
    family->addWidget(WM_FFLE, 1);
    family->addWidget(WM_FFBtn);
    settings->addRow(u"Font-Family:"_s, family);
    WM_FSLE = Named(new QLineEdit(tab), "WM_FSLE");
    WM_FSLE->setReadOnly(true);
    settings->addRow(u"Font Size:"_s, WM_FSLE);
    WM_Col_BordersChk = NewCheck(tab, "WM_Col_BordersChk", "Column Borders");
    WM_Row_BordersChk = NewCheck(tab, "WM_Row_BordersChk", "Row Borders");
    settings->addRow(WM_Col_BordersChk);
    settings->addRow(WM_Row_BordersChk);
    // A QFrame has no clicked signal, so the event filter opens the colour dialog on a mouse
    // release. The background must be filled automatically, or the palette colour that
    // SetPanelColor assigns would not be painted.
    for (QFrame** panel : {&WM_Row__Alt_BG_ColorPnl, &WM_Col_Header_BG_ColorPnl}) {
        *panel = new QFrame(tab);
        (*panel)->setFrameShape(QFrame::Box);
        (*panel)->setFixedSize(60, 20);
        (*panel)->setAutoFillBackground(true);
        (*panel)->installEventFilter(this);
    }
    WM_Row__Alt_BG_ColorPnl->setObjectName(u"WM_Row__Alt_BG_ColorPnl"_s);
    WM_Col_Header_BG_ColorPnl->setObjectName(u"WM_Col_Header_BG_ColorPnl"_s);
    settings->addRow(u"Row Alt BG Color:"_s, WM_Row__Alt_BG_ColorPnl);
    settings->addRow(u"Column Header BG Color:"_s, WM_Col_Header_BG_ColorPnl);
    WM_BCChk = NewCheck(tab, "WM_BCChk", "Barcode Printing");
    settings->addRow(WM_BCChk);
    layout->addLayout(settings);
    return tab;
}

void TSVMDTUIFrm::CreateMenus()
{
    UDFsPUM = Named(new QMenu(this), "UDFsPUM");
    UDFsPUMAdd = UDFsPUM->addAction(u"&Add User-Defined Field (Ctrl+N)"_s, this, &TSVMDTUIFrm::AddUDFs);
    UDFsPUMRemove = UDFsPUM->addAction(u"&Remove User-Defined Field (Del)"_s, this, &TSVMDTUIFrm::RemoveUDFs);
    SVCheckList::AddSelectionItems(UDFsPUM, UDFsFTV);
    UDFsPUM->addSeparator();
    UDFsPUMCustomizeColumns = UDFsPUM->addAction(u"C&ustomize Columns"_s, this, &TSVMDTUIFrm::CustomizeColumns);
    SVCheckList::OnPopup(UDFsFTV, UDFsPUM, [this] { UpdateUDFsPopup(); });

    EFPUM = Named(new QMenu(this), "EFPUM");
    SFPUM = Named(new QMenu(this), "SFPUM");
    // The two form lists offer just the selection items, and nothing in them depends on the row,
    // so the callback before the popup is empty.
    for (const auto& [list, menu] : {std::pair{EFFTV, EFPUM}, std::pair{SFFTV, SFPUM}}) {
        SVCheckList::AddSelectionItems(menu, list);
        SVCheckList::OnPopup(list, menu, [] {});
    }

    WMPUM = Named(new QMenu(this), "WMPUM");
    WMPUMAdd = WMPUM->addAction(u"&Add User-Defined Field"_s, this, &TSVMDTUIFrm::AddWMFields);
    WMPUMRemove = WMPUM->addAction(u"&Remove User-Defined Field"_s, this, &TSVMDTUIFrm::RemoveWMField);
    SVCheckList::OnPopup(WMFTV, WMPUM, [this] { UpdateWMPopup(); });
}

// The view ------------------------------------------------------------------------------------------

bool TSVMDTUIFrm::TakeReply(const QString& ResponseText, const QStringList& ResponseHeaders, int ID)
{
    // Returns true when the reply has been dealt with here, a fault included, and false when it is
    // none of this window's special cases. The method is read once at the start and used for every
    // decision below.
    const TKWMethod method = TP->Server.Method;
    try {
        // Page replies are matched by method alone, before the action is looked at, because the
        // pages send their requests on the same TP. An unset branch is logged and the reply still
        // counts as taken.
        if (TSVMDTRWFs::Handles(method) || TSVMDTRavelbooks::Handles(method)) {
            const TSVMDTReplyBranch& branch = TSVMDTRWFs::Handles(method) ? WorkflowReply : RavelbookReply;
            if (branch)
                branch(ResponseText, ResponseHeaders, ID);
            else
                qCWarning(lcMDT) << "No page takes the reply of method" << int(method);
            return true;
        }
        // Both the action and the method must match, so another request sent during a modify does
        // not close the window.
        if (TP->Action == TSVAction::ActionModify && method == TKWMethod::MethodModifyMDT) {
            FinishModify(ReadCommaText(ResponseText));
            return true;
        }
    } catch (const std::exception& error) {
        // The fault has been shown, so the reply is reported as taken.
        ShowReplyFault(error);
        return true;
    }
    return false;
}

// A fault while the definition is read is told, and what was filled before it stays.
void TSVMDTUIFrm::LoadReplyText(const QString& ResponseText)
{
    try {
        TSVRecordUIFrm::LoadReplyText(ResponseText);
    } catch (const std::exception& error) {
        ShowReplyFault(error);
    }
}

void TSVMDTUIFrm::ShowReplyFault(const std::exception& Error)
{
    platform::Dialogs::tell(platform::DialogIcon::Information, QString::fromLocal8Bit(Error.what()), this);
}

// Fills the controls by item position. QStringList::value gives an empty string past the end, so a
// short reply leaves the remaining controls empty or unticked instead of failing. The positions
// match MDTFields for items 0 to 14 and differ from 15 on; for example PostrelEMailMDTUDFLUS is
// item 17 here and field 24 there. Changing one order does not change the other.
void TSVMDTUIFrm::LoadReply(const QStringList& F)
{
    NameTxt->setText(F.value(0));
    ShowIcon(F.value(1));
    KDXEnabledChk->setChecked(IsFlag(F.value(2)));
    // The reply carries the database's text without an ID, so the old value is cleared to keep it
    // from staying beside the new text. The text is also what MDTFields sends.
    KDXDBLUS->SetValue({});
    KDXDBLUS->SetText(F.value(3));
    const std::array<TSVTxt*, 5> kdx{KDXNameTxt, KDXNumberTxt, KDXGroupTxt, KDXFYETxt, KDXEntityTxt};
    for (std::size_t field = 0; field < kdx.size(); ++field) {
        // The history is loaded before the text is set, so what the field shows in the end is the
        // definition's own value. The five fields take items 4 to 8.
        kdx.at(field)->LoadHistory();
        kdx.at(field)->SetText(F.value(4 + int(field)));
    }
    // setChecked does not emit clicked, so the enabling is applied by hand.
    KDXEnabledChkClick();
    LoadLookupPair(DisplayUDFLUS, F.value(9));
    LoadLookupPair(UniqueMDTUDFLUS, F.value(10));
    LoadLookupPair(SourceDocsMDTUDF, F.value(11));
    LoadLookupPair(CODMDTUDFLUS, F.value(12));
    LoadLookupPair(QCSMDTUDFLUS, F.value(13));
    LoadLookupPair(QCSUDFLUS, F.value(14));
    // Item 15 is itself a comma text: two flags at 0 and 1, then three pairs at 2-3, 4-5 and 6-7.
    // Each pair is written back to a comma text, because LoadLookupPair takes the pair as one
    // string. The request sends the same settings as five separate fields instead.
    const QStringList inheritance = ReadCommaText(F.value(15));
    SGIEnabledChk->setChecked(IsFlag(inheritance.value(0)));
    SGIACDChk->setChecked(IsFlag(inheritance.value(1)));
    LoadLookupPair(SGIMOLUS, WriteCommaText(inheritance.mid(2, 2)));
    LoadLookupPair(SGIMDTUDFLUS, WriteCommaText(inheritance.mid(4, 2)));
    LoadLookupPair(SGIModMDTUDFLUS, WriteCommaText(inheritance.mid(6, 2)));
    SGIEnabledChkClick();
    LoadLookupPair(DRecDTLUS, F.value(16));
    LoadLookupPair(PostrelEMailMDTUDFLUS, F.value(17));
    LoadLookupPair(RWFTriggerMDTUDLUS, F.value(18));
    Export2ArchivePathTxt->setText(F.value(19));
    LoadLookupPair(Export2ArchiveUDF1, F.value(20));
    LoadLookupPair(Export2ArchiveUDF2, F.value(21));
    LoadLookupPair(SGMDTUDFLUS, F.value(22));
    LoadLookupPair(DAMDTUDFLUS, F.value(23));
    LoadLookupPair(CV_DocStatus_UDFLUS, F.value(24));
    LoadLookupPair(CV_HSI_UDFLUS, F.value(25));
    LoadLookupPair(CV_PSI_UDFLUS, F.value(26));
    LoadLookupPair(CV_DateRecv_UDFLUS, F.value(27));
    LoadLookupPair(CV_StudentName_UDFLUS, F.value(28));
    DSTChk->setChecked(IsFlag(F.value(29)));
    CV_DS_Chk->setChecked(IsFlag(F.value(30)));
    CV_DocStatus_RestrictTo_ValLUS->SetValue({});
    CV_DocStatus_RestrictTo_ValLUS->SetText(F.value(31));
    UpdateRestrictToStatus();
    LoadLookupPair(ModRec_UDFLUS, F.value(32));
    LoadLookupPair(DisplayUDF2LUS, F.value(33));
    CRCChk->setChecked(IsFlag(F.value(34)));
    T2FTPChk->setChecked(IsFlag(F.value(35)));
    T2FTP_NameLE->setText(F.value(36));
    T2FTP_HostLE->setText(F.value(37));
    T2FTP_PortLE->setText(F.value(38));
    T2FTP_PassiveChk->setChecked(IsFlag(F.value(39)));
    T2FTP_UNLE->setText(F.value(40));
    T2FTP_PwdLE->setText(F.value(41));
    Pwd_ExpChk->setChecked(IsFlag(F.value(42)));
    // Remembers the state as loaded; ModifyHeaders compares it with the box on saving to tell
    // whether expiration has just been switched on.
    PwdExpWasEnabled = Pwd_ExpChk->isChecked();
    Pwd_Exp_InLE->setText(F.value(43));
    nextExpiration_ = F.value(44);
    // The enabling is set here and not through Pwd_ExpChkClick, which would count a new date from
    // today and overwrite the one the server sent in item 44.
    Pwd_Exp_InLE->setEnabled(Pwd_ExpChk->isChecked());
    Pwd_Exp_OnLbl->setEnabled(Pwd_ExpChk->isChecked());
    Pwd_Exp_OnLbl->setText(ExpirationCaption(nextExpiration_));
    CODPathTxt->setText(F.value(45));
    LoadLookupPair(QFUFlagLUS, F.value(46));
    ModRec_SF_Display_NameTxt->setText(F.value(47));
    Rev_EFChk->setChecked(IsFlag(F.value(48)));
    SS_SSsChk->setChecked(IsFlag(F.value(49)));
    WMFTV->grid()->clear();
    WM_LOChk->setChecked(IsFlag(F.value(50)));
    WM_FFLE->setText(F.value(51));
    WM_FSLE->setText(F.value(52));
    WM_Col_BordersChk->setChecked(IsFlag(F.value(53)));
    WM_Row_BordersChk->setChecked(IsFlag(F.value(54)));
    // A colour that can't be read becomes 0, which is black, and would be sent as black on saving.
    SetPanelColor(WM_Row__Alt_BG_ColorPnl, HtmlColorToColor(F.value(55)).value_or(0));
    SetPanelColor(WM_Col_Header_BG_ColorPnl, HtmlColorToColor(F.value(56)).value_or(0));
    WM_BCChk->setChecked(IsFlag(F.value(57)));
    // These rows hold the name first and the tag second, unlike the rows of item 59, where the tag
    // comes first.
    for (const QStringList& row : ReadListRows(F.value(58)))
        WMFTV->grid()->addRow({}, row.value(1).toLongLong(), {u"0"_s, row.value(0)});
    LoadFieldLists(F);
    // Kept as received, and stored before DefinitionLoaded is emitted so that a receiver of the
    // signal finds the rows of this definition.
    ravelbookCategoryRows_ = F.value(62);
    ravelbookRows_ = F.value(63);

    // A fault thrown by anything above skips the rest, so a reply that could not be read in full
    // does not itself show the tabs, enable OK or emit DefinitionLoaded.
    PC->setVisible(true);
    OKBtn->setEnabled(true);
    PC->setCurrentWidget(GeneralTS);
    GeneralSB->verticalScrollBar()->setValue(0);
    NameTxt->setFocus();
    Q_EMIT DefinitionLoaded();
}

// Item 59 has to be read first: the rows of items 60 and 61 carry just a flag and a tag, and their
// names come from the table built here. With a row 12, "Title" in item 59, a row 1, 12 in item 60
// becomes a ticked "Title". A tag that item 59 lacks gets an empty name.
void TSVMDTUIFrm::LoadFieldLists(const QStringList& F)
{
    for (TreeGridView* list : {UDFsFTV, EFFTV, SFFTV})
        list->grid()->clear();
    QHash<qint64, QString> names;
    for (const QStringList& row : ReadListRows(F.value(59))) {
        const qint64 tag = row.value(0).toLongLong();
        names.insert(tag, row.value(1));
        // Columns 1 to 5 of the row are the name, format, minimum, maximum and default; the
        // leading "0" leaves the check column unticked.
        UDFsFTV->grid()->addRow({}, tag, QStringList{u"0"_s} + row.mid(1, 5));
    }
    for (const auto& [list, item] : {std::pair{EFFTV, 60}, std::pair{SFFTV, 61}}) {
        for (const QStringList& row : ReadListRows(F.value(item))) {
            const qint64 tag = row.value(1).toLongLong();
            list->grid()->addRow({}, tag, {IsFlag(row.value(0)) ? u"1"_s : u"0"_s, names.value(tag)});
        }
    }
}

// Saving ------------------------------------------------------------------------------------------

void TSVMDTUIFrm::NormaliseFTP()
{
    QString host = T2FTP_HostLE->text();
    if (host.startsWith(u"ftp://"_s, Qt::CaseInsensitive))
        host.remove(0, 6);
    if (host.endsWith(u'/'))
        host.chop(1);
    T2FTP_HostLE->setText(host);
    // Empty or other non-numeric port text is replaced by the default; text that parses as an
    // integer is left as it is.
    bool numeric = false;
    T2FTP_PortLE->text().toInt(&numeric);
    if (!numeric)
        T2FTP_PortLE->setText(kDefaultFTPPort);
}

// Collects the faults instead of stopping at the first. Their order matters, as CheckInput shows
// the last one: a check added at the end takes precedence over those before it. This is not a pure
// check, since NormaliseFTP may rewrite the host and port on the way.
QList<TSVMDTUIFrm::Fault> TSVMDTUIFrm::CheckMDT()
{
    QList<Fault> faults;
    if (NameTxt->text().trimmed().isEmpty())
        faults.append({u"Please assign a 'Name'."_s, GeneralTS, NameTxt});
    if (KDXEnabledChk->isChecked()) {
        // The field names are looked at once a database has been chosen, and the break below stops
        // at the first blank one, so this block adds one fault at most.
        if (KDXDBLUS->Text().isEmpty()) {
            faults.append({u"Please select a 'KDX Database'."_s, GeneralTS, nullptr});
        } else {
            const QString title = QGuiApplication::applicationDisplayName();
            for (TSVTxt* text : {KDXNameTxt, KDXNumberTxt, KDXGroupTxt, KDXFYETxt, KDXEntityTxt}) {
                if (!text->Text().trimmed().isEmpty())
                    continue;
                faults.append({u"Please provide "_s + IndefiniteArticle(title) + u' ' + title + u" '"_s +
                                   text->Caption() + u"' Field Name."_s,
                               GeneralTS, nullptr});
                break;
            }
        }
    }
    if (SGIEnabledChk->isChecked()) {
        // The creation UDF is checked when the organization is already there, so this block too
        // gives one fault at a time.
        if (SGIMOLUS->Text().isEmpty())
            faults.append({u"Please assign a Security Group Inheritance Master Organization."_s, GeneralTS, SGIMOLUS});
        else if (SGIMDTUDFLUS->Text().isEmpty())
            faults.append({u"Please assign a Security Group Inheritance Creation MDT UDF."_s, GeneralTS, SGIMDTUDFLUS});
    }
    // An empty list passes, because there is nothing on it to tick; a definition without any
    // assigned field is refused by the check on UDFsFTV below. Four rows with none ticked are a
    // fault, one tick is enough.
    if (EFFTV->grid()->rowCount() > 0 && EFFTV->grid()->checkCounts().rows == 0)
        faults.append({u"Please activate at least one field on the Entry Form."_s, EFTS, nullptr});
    if (SFFTV->grid()->rowCount() > 0 && SFFTV->grid()->checkCounts().rows == 0)
        faults.append({u"Please activate at least one field on the Search Form."_s, SFTS, nullptr});
    if (UDFsFTV->grid()->rowCount() == 0)
        faults.append({u"Please assign at least one User-Defined Field."_s, UDFsTS, nullptr});
    NormaliseFTP();
    if (T2FTP_NameLE->text().trimmed().isEmpty())
        faults.append({u"A 'Name' must be assigned"_s, FTPTS, T2FTP_NameLE});
    if (WM_LOChk->isChecked() && WMFTV->grid()->rowCount() == 0)
        faults.append({u"Please assign at least one User-Defined Field"_s, WMTS, nullptr});
    // With expiration ticked, "30" passes, "0" must be greater than zero and "abc" is not a valid
    // integer. With it unticked any text passes, and MDTFields replaces what is no number.
    if (Pwd_ExpChk->isChecked()) {
        bool numeric = false;
        const int days = Pwd_Exp_InLE->text().toInt(&numeric);
        if (!numeric)
            faults.append({u"Password Expiration - Days:  '"_s + Pwd_Exp_InLE->text() + u"' is not a valid integer"_s,
                           GeneralTS, Pwd_Exp_InLE});
        else if (days < 1)
            faults.append({u"Password Expiration - Days:  Must be a value greater than zero"_s, GeneralTS, Pwd_Exp_InLE});
    }
    // The display name is required just when a flag has been chosen; without a flag it may stay
    // blank.
    if (!QFUFlagLUS->Text().isEmpty() && ModRec_SF_Display_NameTxt->text().trimmed().isEmpty())
        faults.append({u"A Quick Flag Update - Display Name must be assigned"_s, GeneralTS, ModRec_SF_Display_NameTxt});
    return faults;
}

bool TSVMDTUIFrm::CheckInput()
{
    // Only the last fault collected is told, and its page is where the user is sent. If the name
    // is blank and, as the last fault, the expiration interval is 0, the interval is reported
    // first and the name at the next attempt.
    const QList<Fault> faults = CheckMDT();
    if (!faults.isEmpty()) {
        const Fault& shown = faults.constLast();
        RefuseOnPage(PC, shown.Place, shown.Focus, shown.Message);
        return false;
    }
    // The KDX field names are remembered as they are sent, whatever the server answers.
    for (TSVTxt* text : {KDXNameTxt, KDXNumberTxt, KDXGroupTxt, KDXFYETxt, KDXEntityTxt})
        text->SaveHistory();
    return true;
}

// The list is positional, 66 fields numbered 0 to 65, so a field inserted in the middle moves all
// those after it. LoadReply uses another order from item 15 on and can't serve as a guide to this
// one. Lookups go out as IDs, except KDXDBLUS and CV_DocStatus_RestrictTo_ValLUS, which go out as
// text.
QStringList TSVMDTUIFrm::MDTFields() const
{
    bool numeric = false;
    // The number and its validity are taken together: "30" is sent as 30, while an empty field is
    // sent as kDefaultInterval, 90.
    const int days = Pwd_Exp_InLE->text().toInt(&numeric);
    // The date is kept as text and is sent only if it reads as a date; otherwise the last field is
    // empty. Switching expiration off clears the text and so leads to the empty field.
    const bool nextIsDate = StrToDate(nextExpiration_).has_value();
    return {NameTxt->text(),
            IconID,
            BoolToFlag(KDXEnabledChk->isChecked()),
            KDXDBLUS->Text(),
            KDXNameTxt->Text().trimmed(),
            KDXNumberTxt->Text().trimmed(),
            KDXGroupTxt->Text().trimmed(),
            KDXFYETxt->Text().trimmed(),
            KDXEntityTxt->Text().trimmed(),
            LookupPairID(DisplayUDFLUS),
            LookupPairID(UniqueMDTUDFLUS),
            LookupPairID(SourceDocsMDTUDF),
            LookupPairID(CODMDTUDFLUS),
            LookupPairID(QCSMDTUDFLUS),
            LookupPairID(QCSUDFLUS),
            BoolToFlag(SGIEnabledChk->isChecked()),
            BoolToFlag(SGIACDChk->isChecked()),
            LookupPairID(SGIMOLUS),
            LookupPairID(SGIMDTUDFLUS),
            LookupPairID(SGIModMDTUDFLUS),
            LookupPairID(DRecDTLUS),
            WriteCommaText(ListTags(UDFsFTV)),
            ActiveFieldRows(EFFTV),
            ActiveFieldRows(SFFTV),
            LookupPairID(PostrelEMailMDTUDFLUS),
            LookupPairID(RWFTriggerMDTUDLUS),
            Export2ArchivePathTxt->text(),
            LookupPairID(Export2ArchiveUDF1),
            LookupPairID(Export2ArchiveUDF2),
            LookupPairID(CV_DocStatus_UDFLUS),
            LookupPairID(CV_HSI_UDFLUS),
            LookupPairID(CV_PSI_UDFLUS),
            LookupPairID(CV_DateRecv_UDFLUS),
            LookupPairID(CV_StudentName_UDFLUS),
            BoolToFlag(DSTChk->isChecked()),
            BoolToFlag(CV_DS_Chk->isChecked()),
            CV_DocStatus_RestrictTo_ValLUS->Text(),
            LookupPairID(DisplayUDF2LUS),
            BoolToFlag(T2FTPChk->isChecked()),
            T2FTP_NameLE->text().trimmed(),
            T2FTP_HostLE->text().trimmed(),
            T2FTP_PortLE->text().trimmed(),
            BoolToFlag(T2FTP_PassiveChk->isChecked()),
            T2FTP_UNLE->text().trimmed(),
            T2FTP_PwdLE->text().trimmed(),
            BoolToFlag(WM_LOChk->isChecked()),
            WM_FFLE->text(),
            WM_FSLE->text(),
            BoolToFlag(WM_Col_BordersChk->isChecked()),
            BoolToFlag(WM_Row_BordersChk->isChecked()),
            ColorToHtml(rowAltColor_),
            ColorToHtml(colHeaderColor_),
            BoolToFlag(WM_BCChk->isChecked()),
            WriteCommaText(ListTags(WMFTV)),
            BoolToFlag(CRCChk->isChecked()),
            LookupPairID(SGMDTUDFLUS),
            LookupPairID(DAMDTUDFLUS),
            LookupPairID(ModRec_UDFLUS),
            CODPathTxt->text(),
            LookupPairID(QFUFlagLUS),
            ModRec_SF_Display_NameTxt->text(),
            BoolToFlag(Rev_EFChk->isChecked()),
            BoolToFlag(SS_SSsChk->isChecked()),
            BoolToFlag(Pwd_ExpChk->isChecked()),
            QString::number(numeric ? days : kDefaultInterval),
            nextIsDate ? nextExpiration_ : QString()};
}

// The first header is set only when expiration was off at loading and is on now; on to on and on
// to off both give the false flag. The second tells whether fields were added to or removed from
// the definition since the window was shown.
QStringList TSVMDTUIFrm::ModifyHeaders() const
{
    const bool nowEnabled = !PwdExpWasEnabled && Pwd_ExpChk->isChecked();
    return {u"Pwd_Exp_NowEnabled: "_s + BoolToFlag(nowEnabled),
            u"AssignedUDFsModified: "_s + BoolToFlag(AssignedUDFsModified)};
}

// The name kept is the one the server returned, not the text in the control. The session is
// updated before the window closes, while the controls still hold the values that were saved.
void TSVMDTUIFrm::FinishModify(const QStringList& Fields)
{
    SavedMDTName = Fields.value(0);
    UpdateSession();
    CloseAfter(TSVAction::ActionModify);
}

// Being const concerns the window alone: this writes to CurrentProfile, which is shared outside
// it. It reads the controls, so it belongs after a successful save; called earlier, it would
// publish values the server has not taken.
void TSVMDTUIFrm::UpdateSession() const
{
    CurrentProfile.FTPTargetName = T2FTPChk->isChecked() ? T2FTP_NameLE->text() : QString();
    // The restricting text stays in its control while no status field is chosen, so the enabled
    // state decides whether it counts.
    CurrentProfile.DocStatusValue =
        CV_DocStatus_RestrictTo_ValLUS->isEnabled() ? CV_DocStatus_RestrictTo_ValLUS->Text() : QString();
    // Both an ID and a text are needed, which also keeps constFirst from being called on an empty
    // list. Without a quick update field the ID is "0" and the name empty.
    const bool quickUpdate = !ModRec_UDFLUS->Value().isEmpty() && !ModRec_UDFLUS->Text().isEmpty();
    CurrentProfile.ChangeUDFID = quickUpdate ? ModRec_UDFLUS->Value().constFirst() : u"0"_s;
    CurrentProfile.ChangeUDFName = quickUpdate ? ModRec_UDFLUS->Text() : QString();
}

// Reads the lookup at the time of the call, so a choice that has not been saved yet already
// counts.
QString TSVMDTUIFrm::CVDocStatusFieldID() const
{
    return LookupPairID(CV_DocStatus_UDFLUS);
}

// General tab --------------------------------------------------------------------------------------

void TSVMDTUIFrm::SGIEnabledChkClick()
{
    // Also called while building and loading. The test on sender() limits the focus change to a
    // real click on the box, so loading a definition does not move the cursor into this group.
    const bool enabled = SGIEnabledChk->isChecked();
    for (QWidget* control : std::initializer_list<QWidget*>{SGIACDChk, SGIMOLUS, SGIMDTUDFLUS, SGIModMDTUDFLUS})
        control->setEnabled(enabled);
    if (enabled && sender() == SGIEnabledChk)
        SGIMOLUS->setFocus();
}

// Depends on nothing but KDXEnabledChk, so the calls that come from the other check boxes simply
// set the same state again.
void TSVMDTUIFrm::KDXEnabledChkClick()
{
    const bool enabled = KDXEnabledChk->isChecked();
    for (QWidget* control :
         std::initializer_list<QWidget*>{KDXDBLUS, KDXNameTxt, KDXNumberTxt, KDXGroupTxt, KDXFYETxt, KDXEntityTxt})
        control->setEnabled(enabled);
}

// Switching off forgets the date, so a date from the server is not restored when the box is ticked
// again; a new one is then counted from today. LoadReply avoids this method for that reason.
void TSVMDTUIFrm::Pwd_ExpChkClick()
{
    const bool enabled = Pwd_ExpChk->isChecked();
    Pwd_Exp_InLE->setEnabled(enabled);
    Pwd_Exp_OnLbl->setEnabled(enabled);
    if (!enabled) {
        Pwd_Exp_OnLbl->setText(u"Days"_s);
        nextExpiration_.clear();
        return;
    }
    ShowNextExpiration();
    if (sender() == Pwd_ExpChk)
        Pwd_Exp_InLE->setFocus();
}

// Today and the interval's days as the session writes dates; an interval that is no number
// counts as 0.
void TSVMDTUIFrm::ShowNextExpiration()
{
    // The text stored here is what MDTFields sends, and StrToDate has to be able to read it there.
    // With "30" the date is thirty days from today.
    const int days = Pwd_Exp_InLE->text().toInt();
    nextExpiration_ = DateToStr(Today() + days);
    Pwd_Exp_OnLbl->setText(ExpirationCaption(nextExpiration_));
}

// The restricting status is an item of the document status field's lookup set; its text stays
// while there is no such field.
void TSVMDTUIFrm::UpdateRestrictToStatus()
{
    // The ID list must not be empty, or constFirst below would have no element to return. The
    // lookup set used is that of the first ID chosen.
    const bool hasField = !CV_DocStatus_UDFLUS->Value().isEmpty() && !CV_DocStatus_UDFLUS->Text().isEmpty();
    CV_DocStatus_RestrictTo_ValLUS->setEnabled(hasField);
    if (hasField)
        CV_DocStatus_RestrictTo_ValLUS->SetID(CV_DocStatus_UDFLUS->Value().constFirst().toInt());
}

// One method serves both path buttons; the argument picks the window title and the field to fill.
// Without a PickFolder function, or when the choice is cancelled, the field keeps its text.
void TSVMDTUIFrm::PickPath(bool CheckOutDrawer)
{
    if (!PickFolder)
        return;
    // A profile that is not hosted browses the server's folders and a hosted one this computer's,
    // which also decides the separator below.
    const bool remote = !CurrentProfile.Hosted;
    const QString title = QGuiApplication::applicationDisplayName();
    const QString what = CheckOutDrawer ? u" - Check-Out Drawer"_s : u" - Export to Archive"_s;
    const std::optional<QString> folder = PickFolder(remote, title + what + (remote ? u" Remote Path"_s : u" Path"_s), *TP);
    if (!folder)
        return;
    // A server path is written the server's way; a local one this computer's.
    const QString separator = remote ? u"\\"_s : u"/"_s;
    // Adds a separator and then folds a doubled one into one, so a local folder "/data" and a
    // local folder "/data/" both end up as "/data/".
    QString path = *folder + separator;
    path.replace(separator + separator, separator);
    (CheckOutDrawer ? CODPathTxt : Export2ArchivePathTxt)->setText(path);
}

// Icon ----------------------------------------------------------------------------------------------

void TSVMDTUIFrm::ShowIcon(const QString& ID)
{
    // The ID is recorded before any loading, since LoadIconFile shows a picture only for the
    // current ID. The label is cleared as well, so the previous icon does not stay in view during
    // a download or when there is no cache file for this ID.
    IconID = ID;
    IconImg->clear();
    const std::optional<QString> file =
        IconCacheFile({CurrentProfile.Host, CurrentProfile.DB, CurrentProfile.Configuration}, ID);
    if (!file)
        return;
    // An icon once fetched is taken from the cache, not asked for at every view.
    if (QFile::exists(*file))
        LoadIconFile(ID);
    else
        DownloadIcon(ID);
}

// Relies on IconCacheFile giving a path for this ID, because the result is used unchecked when the
// target file is set. ShowIcon makes sure of that with the same profile and ID before it calls.
void TSVMDTUIFrm::DownloadIcon(const QString& ID)
{
    const std::optional<QString> file =
        IconCacheFile({CurrentProfile.Host, CurrentProfile.DB, CurrentProfile.Configuration}, ID);
    IconTP->UI.Parent.StatusLabel = StatusLbl;
    IconTP->UI.Parent.PB = StatusPB;
    IconTP->UI.Parent.IdleMsg = TP->UI.Parent.IdleMsg;
    ShowStatus(TP->UI.Parent.IdleMsg);
    // The connection is copied at each download, so IconTP follows whatever TP uses at that
    // moment.
    CopyConnection(*TP, *IconTP);
    IconTP->Action = TSVAction::ActionGetFile;
    IconTP->ID = ID.toInt();
    IconTP->Server.Method = TKWMethod::MethodGetIcon;
    IconTP->Server.MethodText = u"Get Icon"_s;
    // The component is reused from one download to the next, so headers of an earlier request are
    // removed.
    IconTP->Server.RequestHeaders.clear();
    IconTP->PostParams = {ID};
    IconTP->UI.Parent.ActiveMsg = u"Downloading Icon '"_s + ID + u".ico'..."_s;
    IconTP->SaveAs.Filename = *file;
    // Started last, after the request and the target file are complete. The result comes back
    // through OnComplete, which leads to IconTPComplete and from there to the cached file.
    IconTP->GetFile();
}

void TSVMDTUIFrm::IconTPComplete(int ID)
{
    LoadIconFile(QString::number(ID));
}

void TSVMDTUIFrm::LoadIconFile(const QString& ID)
{
    const std::optional<QString> file =
        IconCacheFile({CurrentProfile.Host, CurrentProfile.DB, CurrentProfile.Configuration}, ID);
    // A download can finish after another icon has been chosen; comparing the IDs keeps the late
    // one from replacing the current picture. The comparison is on text, so IconID has to be in
    // plain decimal form, as IconTPComplete rebuilds the text from a number.
    if (file && ID == IconID)
        IconImg->setPixmap(QPixmap(*file).scaled(IconImg->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void TSVMDTUIFrm::IconBtnClick()
{
    Icons->UI.Settings.RegKeyPath = ApplicationKey(objectName(), Icons->objectName());
    Icons->Session = {CurrentProfile.Host, CurrentProfile.DB, CurrentProfile.Configuration};
    if (Icons->EnumIcons(TP, true, true, true) != mrOk || !Icons->Form())
        return;
    const TreeGridView* icons = Icons->Form()->FTV;
    if (!icons->currentIndex().isValid())
        return;
    // IconID must be set before LoadIconFile is called, as that method ignores every other ID.
    IconID = QString::number(icons->grid()->tag(icons->currentIndex()));
    LoadIconFile(IconID);
}

// Field lists ---------------------------------------------------------------------------------------

void TSVMDTUIFrm::UpdateUDFsPopup()
{
    SVCheckList::SetRemoveCaption(UDFsPUMRemove, UDFsFTV, kUDFName,
                                  TSVCheckList::AddAndRemove(u"User-Defined Field"_s).Caption);
}

// A newly assigned field goes into three lists at once: the assigned fields and, unticked, the
// entry and search forms. The tag ties the three rows together, and RemoveUDFs uses it to take
// them out again. The five cells match the columns from kUDFName to kUDFDefault.
void TSVMDTUIFrm::AppendAssignedField(qint64 Tag, const QStringList& Cells)
{
    UDFsFTV->grid()->addRow({}, Tag, QStringList{u"0"_s} + Cells.mid(1, 5));
    for (TreeGridView* list : {EFFTV, SFFTV})
        list->grid()->addRow({}, Tag, {u"0"_s, Cells.value(1)});
}

void TSVMDTUIFrm::AddUDFs()
{
    UDFs->UI.Settings.RegKeyPath = ApplicationKey(objectName(), UDFs->objectName());
    if (UDFs->EnumUDFs(TP, WriteCommaText(ListTags(UDFsFTV)), TKWUDFType::UDFType_All, -1, true, true, false, 0,
                       false) != mrOk)
        return;
    for (const TSVChosenRow& row : ChosenRows(UDFs->Items(), true))
        AppendAssignedField(row.Tag, row.Cells);
    // Set whenever the dialog was accepted, whatever the number of rows chosen; ModifyHeaders
    // reports it to the server.
    AssignedUDFsModified = true;
}

// The tags are gathered before anything is removed and are then used on all three lists, since a
// field need not stand in the same row in each. With no target the method returns early and the
// definition does not count as modified.
void TSVMDTUIFrm::RemoveUDFs()
{
    const QList<qint64> tags = SVCheckList::TargetTags(UDFsFTV, SVCheckList::Walk::LastToFirst);
    if (tags.isEmpty())
        return;
    for (TreeGridView* list : {UDFsFTV, EFFTV, SFFTV})
        SVCheckList::RemoveTagged(list, tags);
    AssignedUDFsModified = true;
}

void TSVMDTUIFrm::CustomizeColumns()
{
    CC->UI.Settings.RegKeyPath = ApplicationKey(objectName(), CC->objectName());
    CC->FTV = UDFsFTV;
    CC->Show(true);
}

void TSVMDTUIFrm::UpdateWMPopup()
{
    const QModelIndex focused = WMFTV->currentIndex();
    // The same condition as in RemoveWMField, so the menu item is enabled exactly when the removal
    // would act. A row whose tag could not be read as a number has tag 0 and stays.
    WMPUMRemove->setEnabled(focused.isValid() && WMFTV->grid()->tag(focused) > 0);
}

// Changes the web method list alone. AssignedUDFsModified is left as it is, because that flag
// concerns the fields assigned to the definition, and this list is sent as a field of its own.
void TSVMDTUIFrm::AddWMFields()
{
    UDFs->UI.Settings.RegKeyPath = ApplicationKey(objectName(), UDFs->objectName());
    if (UDFs->EnumUDFs(TP, WriteCommaText(ListTags(WMFTV)), TKWUDFType::UDFType_All, -1, true, true, false, 0,
                       false) != mrOk)
        return;
    for (const TSVChosenRow& row : ChosenRows(UDFs->Items(), true))
        WMFTV->grid()->addRow({}, row.Tag, {u"0"_s, row.Cells.value(1)});
}

void TSVMDTUIFrm::RemoveWMField()
{
    const QModelIndex focused = WMFTV->currentIndex();
    // The focused cell lies in a visible column, while removeRow is given the index in column 0 of
    // the same row.
    if (focused.isValid() && WMFTV->grid()->tag(focused) > 0)
        WMFTV->grid()->removeRow(focused.siblingAtColumn(0));
}

// Web Methods ------------------------------------------------------------------------------------

TColor TSVMDTUIFrm::PanelColor(const QFrame* Panel) const
{
    // Any panel other than the row colour's is taken to be the column header's, here and in
    // SetPanelColor; a third panel would need both methods changed.
    return Panel == WM_Row__Alt_BG_ColorPnl ? rowAltColor_ : colHeaderColor_;
}

// The one place that sets a panel colour. It updates the member, which MDTFields sends, together
// with the palette, which the user sees; setting just the palette would save the old colour.
void TSVMDTUIFrm::SetPanelColor(QFrame* Panel, TColor Color)
{
    (Panel == WM_Row__Alt_BG_ColorPnl ? rowAltColor_ : colHeaderColor_) = Color;
    QPalette palette = Panel->palette();
    palette.setColor(QPalette::Window, ToQColor(Color));
    Panel->setPalette(palette);
}

void TSVMDTUIFrm::ChooseFont()
{
    QFontDialog dialog(this);
    dialog.setObjectName(u"WM_FontDialog"_s);
    bool numeric = false;
    const int size = WM_FSLE->text().toInt(&numeric);
    // A size that is missing, not a number or not above zero is passed as -1, for which QFont uses
    // a default size of the system.
    dialog.setCurrentFont(QFont(WM_FFLE->text(), numeric && size > 0 ? size : -1));
    if (dialog.exec() != QDialog::Accepted)
        return;
    WM_FFLE->setText(dialog.selectedFont().family());
    WM_FSLE->setText(QString::number(dialog.selectedFont().pointSize()));
}

// The dialog offers the two colours the web methods use by default beside the panel's own.
void TSVMDTUIFrm::ChoosePanelColor(QFrame* Panel)
{
    const TColor current = PanelColor(Panel);
    // Custom colours are static in QColorDialog, so they are set before the dialog is built, and
    // they remain for other colour dialogs of the application that use Qt's palette.
    QColorDialog::setCustomColor(14, ToQColor(HtmlColorToColor(u"DEF3CE"_s).value_or(0)));
    QColorDialog::setCustomColor(15, ToQColor(HtmlColorToColor(u"F4F4F4"_s).value_or(0)));
    QColorDialog::setCustomColor(0, ToQColor(current));
    QColorDialog dialog(ToQColor(current), this);
    dialog.setObjectName(u"WM_ColorDialog"_s);
    if (dialog.exec() != QDialog::Accepted)
        return;
    SetPanelColor(Panel, FromQColor(dialog.selectedColor()));
}

// FTP ---------------------------------------------------------------------------------------------

void TSVMDTUIFrm::T2FTP_TestBtnClick()
{
    // Tests what is in the controls now, saved or not. Normalising first gives a host without
    // prefix and a port that toInt can read, and the user sees the corrected values.
    NormaliseFTP();
    TMDTFTPTest test;
    test.Host = T2FTP_HostLE->text();
    test.Port = T2FTP_PortLE->text().toInt();
    test.Passive = T2FTP_PassiveChk->isChecked();
    test.UserName = T2FTP_UNLE->text();
    test.Password = T2FTP_PwdLE->text();
    // One test at a time; the window stays usable while it runs.
    T2FTP_TestBtn->setEnabled(false);
    // The host is copied into the callback, because the local test object is gone when the result
    // arrives and the field may have been edited by then.
    StartFTPTransferTest(test, this, [this, host = test.Host](const TMDTFTPTestResult& result) {
        // The button is enabled again on success and on failure alike, before the message is
        // shown. An empty Error text is what marks success.
        T2FTP_TestBtn->setEnabled(true);
        const QString text = result.Error.isEmpty()
                                 ? u"FTP Transfer test succeeded:  '"_s + result.FileName + u"' transferred to '"_s +
                                       host + u'\''
                                 : u"FTP Transfer test failed:  "_s + result.Error;
        platform::Dialogs::tell(platform::DialogIcon::Warning, text, this);
    });
}

// Window --------------------------------------------------------------------------------------------

void TSVMDTUIFrm::setVisible(bool visible)
{
    // The definition's window never stays above other windows.
    Position.StayOnTop = false;
    TSVRecordUIFrm::setVisible(visible);
}

// The base class runs first, and the design size is applied after it. A window that comes back
// maximized or minimized is left alone, as the size applies to the normal state.
void TSVMDTUIFrm::showEvent(QShowEvent* event)
{
    TSVRecordUIFrm::showEvent(event);
    // Its state and place come back, never a size: the window opens as designed each time.
    if (windowState() == Qt::WindowNoState)
        resize(MDTFamily().RecordClientSize);
    if (Settings.Persistent) {
        UDFsFTV->setColumnStateKey(Settings.RegKeyPath + u"\\UDFsFTV"_s, RegKeyRootToHKey(Settings.RegKeyRoot));
        UDFsFTV->restoreColumns();
    }
    // Cleared at each showing, so the flag covers the changes made from now until the save.
    AssignedUDFsModified = false;
    // The name field lies inside the tabs, which are hidden until the first definition has
    // arrived; in that case LoadReply sets the focus.
    if (PC->isVisible())
        NameTxt->setFocus();
    GeneralSB->verticalScrollBar()->setValue(0);
}

// The column layout is saved before the base class ends the dialog, under the same key that
// showEvent reads it from, and whatever the result is, so it survives a cancelled edit too.
void TSVMDTUIFrm::done(int result)
{
    if (Settings.Persistent) {
        UDFsFTV->setColumnStateKey(Settings.RegKeyPath + u"\\UDFsFTV"_s, RegKeyRootToHKey(Settings.RegKeyRoot));
        UDFsFTV->saveColumns();
    }
    TSVRecordUIFrm::done(result);
}

// Installed on CODPathTxt and the two colour panels. Returning true ends the handling of an event
// here; everything not handled goes on to the base class.
bool TSVMDTUIFrm::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Event->type() == QEvent::KeyPress) {
        const auto& key = *static_cast<QKeyEvent*>(Event);
        if (Watched == CODPathTxt && (key.key() == Qt::Key_Backspace || key.key() == Qt::Key_Delete)) {
            CODPathTxt->clear();
            return true;
        }
    }
    // Acts on the release of the left button, the point at which a click is complete, and gives
    // these plain frames the behaviour of a button.
    if (Event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(Event)->button() == Qt::LeftButton) {
        for (QFrame* panel : {WM_Row__Alt_BG_ColorPnl, WM_Col_Header_BG_ColorPnl})
            if (Watched == panel) {
                ChoosePanelColor(panel);
                return true;
            }
    }
    return TSVRecordUIFrm::eventFilter(Watched, Event);
}
