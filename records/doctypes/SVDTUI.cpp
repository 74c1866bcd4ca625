/*
 * Runs the document type editor, a tabbed window whose pages load from one positional view reply
 * and go back as one positional list. LoadReply spreads the reply over the controls, CheckInput
 * tests them on OK, and TypeValues gathers them for a create or modify. IDs travel as tags of
 * controls and grid rows behind the names shown. TP carries the record and then the upload of a
 * default document; icons, entry form tabs and the status field have components of their own.
 * Adding or removing a user-defined field also changes both form lists, and the rename page takes
 * names from the same grid.
 */
#include "SVDTUI.h"

#include "SVCheckList.h"
#include "SVDCs.h"
#include "SVDT.h"
#include "SVList.h"
#include "SVPLs.h"
#include "SVUDFs.h"
#include "people/SVPeople2.h"
#include "people/SVSCs.h"
#include "people/SVSLs.h"

#include "CommaText.h"
#include "Dialogs.h"
#include "SVIcons.h"
#include "SVIconsUI.h"
#include "SVLUS.h"
#include "SVSpinButton.h"
#include "SVTKWProfiles.h"
#include "SVTKWText.h"
#include "SVTP.h"
#include "TreeGridView.h"
#include "UploadCheck.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcDTEditor, "stavlin.records.dteditor")

namespace {

// Cell 0 of a check list holds its check, so the name is in cell 1. The three constants with value
// 2 belong to different grids: the user-defined fields, the security level picker and the entry
// form.
constexpr int kNameCell = 1;
constexpr int kFormatCell = 2;
constexpr int kLevelCell = 2;
constexpr int kTabCell = 2;
constexpr int kModCell = 1;  // the "Mod?" column of the selected rename parts
// The ID of the "Document Filename" row in the field tables below. CheckInput looks for it on both
// forms when no cubbet is assigned.
constexpr int kDocumentFilename = -11;
// These two rename parts are not fields of a form, so they are missing from the field tables;
// RenamePartName and FillRenamePage give them their names.
constexpr qint64 kRenameDocumentType = -32;
constexpr qint64 kRenameClassificationInheritance = -26;
// LoadReply reads positions 0 to 34. The count serves the warning about a short or long reply and
// must grow with a new position.
constexpr int kViewValues = 35;
const char* const kTagProperty = "tag";

const QString kWaiting = QStringLiteral(" - Waiting on Reply...");

// A negative ID marks a system field; FieldName relies on this sign to tell it from a user-defined
// field, whose name comes from the grid.
struct SystemField {
    int ID;
    const char* Name;
};

// The entry and search form rows of a new type, in their order.
const SystemField kNewEntryFields[] = {{-2, "Title"},           {-3, "Security Level"},        {-4, "Security Flags"},
                                       {-5, "Security Groups"}, {-6, "Container"},             {-11, "Document Filename"},
                                       {-12, "Document Contents"}, {-13, "Physical Location"}, {-17, "Master Document Type"},
                                       {-18, "Hold"},           {-19, "Retention Schedule"}};
const SystemField kNewSearchFields[] = {
    {-2, "Title"},           {-6, "Container"},          {-7, "Record Created"},      {-8, "Record Modified"},
    {-9, "Document Created"}, {-10, "Document Modified"}, {-14, "Document Deleted"},   {-11, "Document Filename"},
    {-12, "Document Contents"}, {-13, "Physical Location"}, {-15, "Any Word"},       {-17, "Master Document Type"},
    {-18, "Hold"},           {-19, "Retention Schedule"}, {-20, "Destruction Due"},   {-21, "Destroyed"},
    {-22, "Destroyed By"}};
// The names a view gives the system fields: the search form's set, and the entry form's, which
// says "Security Group" where a new type says "Security Groups".
const SystemField kViewedFields[] = {
    {-2, "Title"},           {-3, "Security Level"},     {-4, "Security Flags"},     {-5, "Security Group"},
    {-6, "Container"},       {-7, "Record Created"},     {-8, "Record Modified"},    {-9, "Document Created"},
    {-10, "Document Modified"}, {-11, "Document Filename"}, {-12, "Document Contents"}, {-13, "Physical Location"},
    {-14, "Document Deleted"}, {-15, "Any Word"},        {-17, "Master Document Type"}, {-18, "Hold"},
    {-19, "Retention Schedule"}, {-20, "Destruction Due"}, {-21, "Destroyed"},      {-22, "Destroyed By"}};

// An ID without a table entry, such as -16, gives an empty name.
QString SystemFieldName(qint64 ID, bool NewType)
{
    if (NewType && ID == -5)
        return QStringLiteral("Security Groups");
    for (const SystemField& field : kViewedFields)
        if (field.ID == ID)
            return QLatin1String(field.Name);
    return {};
}

// The code is a position in the list of names: "2" gives "Date". A code that is no number or lies
// outside 0 to 4, such as "7", is shown as it came.
QString UDFFormatText(const QString& Code)
{
    static const char* const kNames[] = {"Text", "Integer", "Date", "Boolean", "Lookup Set"};
    bool number = false;
    const int format = Code.toInt(&number);
    return number && format >= 0 && format < 5 ? QLatin1String(kNames[format]) : Code;
}

// A control that was given no tag reads as 0, the same value that clearing an edit sets.
qint64 TagOf(const QWidget* Control)
{
    return Control->property(kTagProperty).toLongLong();
}

void SetTag(QWidget* Control, qint64 Tag)
{
    Control->setProperty(kTagProperty, Tag);
}

// A lookup control's first value, or "0" when its text is empty.
QString FirstValue(const TSVLUS* Lookup)
{
    // The text decides, not the values: a lookup whose text is empty sends "0" even if it still
    // holds a value.
    return Lookup->Text().isEmpty() ? QStringLiteral("0") : Lookup->Value().value(0, QStringLiteral("0"));
}

// A pair of the view reply into a lookup control: the ID joins its values, the name is its text.
void LoadPair(TSVLUS* Lookup, const QString& Pair)
{
    const QStringList pair = ReadCommaText(Pair);
    if (!pair.value(0).isEmpty())
        Lookup->SetValue(Lookup->Value() + QStringList{pair.value(0)});
    Lookup->SetText(pair.value(1));
}

// For a plain edit the ID becomes the tag and the name the text: "12,Scans" gives tag 12 and text
// Scans. An empty pair gives tag 0 and an empty text, so nothing of an earlier type stays.
void LoadPair(QLineEdit* Edit, const QString& Pair)
{
    const QStringList pair = ReadCommaText(Pair);
    SetTag(Edit, pair.value(0).toLongLong());
    Edit->setText(pair.value(1));
}

// A list of pairs into a check list, replacing its rows.
void LoadPairs(TSVCheckList* List, const QString& Pairs)
{
    List->FTV->grid()->clear();
    // The text is nested: the outer list holds elements that are comma text themselves, an ID and
    // a name.
    for (const QString& element : ReadCommaText(Pairs)) {
        const QStringList pair = ReadCommaText(element);
        bool number = false;
        const qint64 id = pair.value(0).toLongLong(&number);
        // An element whose ID is no number gets no row, since the row's tag is what goes back to
        // the server.
        if (number)
            List->AppendRow(id, {pair.value(1)});
    }
}

// The spin and up-down buttons beside an ordered grid, as one control.
QWidget* NewOrderButtons(QWidget* Parent, const char* Name, TreeGridView* Grid)
{
    auto* box = Named(new QWidget(Parent), Name);
    const TSVSpinButton spin = MakeSpinButton(Grid, box, QString());
    spin.Layout->setContentsMargins(0, 0, 0, 0);
    box->setLayout(spin.Layout);
    return box;
}

// The ampersand in a caption works as an access key through the buddy. Where the edit is filled by
// a picker, the buddy is the picker's button, so the key leads to the control that changes the
// value.
QLabel* NewBuddyLabel(QWidget* Parent, const QString& Caption, QWidget* Buddy)
{
    auto* label = new QLabel(Caption, Parent);
    label->setBuddy(Buddy);
    return label;
}

}  // namespace

TSVDTUIFrm::TSVDTUIFrm() : TSVRecordUIFrm(DTFamily())
{
    resize(484, 768);
    SetMinimumWindowSize({492, 765});
    // The edition is told by the application's display name. It decides whether the status page
    // shows and whether CheckInput tests its lookups.
    campusVueEdition_ = QGuiApplication::applicationDisplayName() == u"Tutorvale";

    // Icons load on their own component, so a download cannot replace the method or parameters of
    // the record's request on TP.
    IconTP = Named(new TSVTP(this), "IconTP");
    IconTP->OnComplete = [this](const QString&, const QStringList&, int id) { IconDownloaded(id); };
    IconTP->OnFailure = [this](const QString& text, int code, int id) {
        ReportFailure(text, code, id, TSVAction::ActionGetFile);
    };
    IconTP->OnCancelled = [this](int id) {
        if (OwnerCancelled)
            OwnerCancelled(id, TSVAction::ActionGetFile);
    };
    TabsTP = Named(new TSVTP(this), "TabsTP");
    TabsTP->UI.Display = false;
    // Requests for listing, creating, renaming and deleting tabs share TabsTP; TabsComplete tells
    // their replies apart by the method.
    TabsTP->OnComplete = [this](const QString& text, const QStringList&, int) { TabsComplete(text); };
    TabsTP->OnFailure = [this](const QString& text, int code, int id) { ReportFailure(text, code, id, TP->Action); };
    CVTP = Named(new TSVTP(this), "CVTP");
    // Used for a new type, whose status field ID comes from this request; a viewed type has the ID
    // in its view reply. A reply that is no number counts as 0, which keeps the page disabled.
    CVTP->OnComplete = [this](const QString& text, const QStringList&, int) {
        SetCampusVueField(text.trimmed().toInt());
        CV_DefaultStatus_CVDoc_Mode1_RB->setChecked(true);
    };
    CVTP->OnFailure = TabsTP->OnFailure;

    SCs = Named(new TSVSCs(this), "SCs");
    SLs = Named(new TSVSLs(this), "SLs");
    PLs = Named(new TSVPLs(this), "PLs");
    DCs = Named(new TSVDCs(this), "DCs");
    Icons = Named(new TSVIcons(this), "Icons");
    UDFs = Named(new TSVUDFs(this), "UDFs");
    // This second field list works without a window. It supplies names for the rename page, and
    // its arrival unlocks OK for a viewed type.
    MDTUDFs = Named(new TSVUDFs(this), "MDTUDFs");
    MDTUDFs->UI.Settings.Persistent = false;
    MDTUDFs->UI.Parent.StatusLabel = StatusLbl;
    MDTUDFs->UI.Parent.PB = StatusPB;
    MDTUDFs->UI.Parent.ActiveMsg = QStringLiteral("Requesting MDT User-Defined Fields") + kWaiting;
    MDTUDFs->UI.Parent.IdleMsg = QStringLiteral("Idle...");
    MDTUDFs->OnComplete = [this](const QString&, const QStringList&) { MDTUDFsComplete(); };
    MDTUDFs->OnFailure = [](const QString& text, int code) {
        platform::Dialogs::warnTopMost(QStringLiteral("MDTUDFs.EnumUDFs > ") + QString::number(code) +
                                       QStringLiteral(":  ") + text);
    };

    // The name lives on the General page, not in the family's field rows.
    LeaveOutNameField();
    NameTxt->setMaxLength(256);
    PC = Named(new QTabWidget(this), "PC");
    GeneralTS = CreateGeneralTab();
    UDFsTS = CreateUDFsTab();
    EntryFormTS = CreateEntryFormTab();
    SearchFormTS = CreateSearchFormTab();
    DocRenameTS = CreateDocRenameTab();
    CampusVueTS = CreateCampusVueTab();
    PC->addTab(GeneralTS, QStringLiteral("&General"));
    PC->addTab(UDFsTS, QStringLiteral("&User-Defined Fields"));
    PC->addTab(EntryFormTS, QStringLiteral("&Entry Form"));
    PC->addTab(SearchFormTS, QStringLiteral("&Search Form"));
    // The page indexes are kept because pages are shown, hidden and enabled by index later on.
    renamePageIndex_ = PC->addTab(DocRenameTS, QStringLiteral("&Document Rename"));
    campusVuePageIndex_ = PC->addTab(CampusVueTS, QStringLiteral("&CampusVue"));
    PC->setTabVisible(campusVuePageIndex_, campusVueEdition_);
    // The page stays disabled until SetCampusVueField gets an ID other than 0.
    PC->setTabEnabled(campusVuePageIndex_, false);
    PC->setCurrentWidget(GeneralTS);
    // The rename lists are written back whenever the page is left, and filled whenever it shows.
    connect(PC, &QTabWidget::currentChanged, this, [this, previous = 0](int index) mutable {
        // Qt reports just the page arrived at, so the page left is remembered in previous. It
        // begins at 0, the General page, which is current when the connection is made.
        if (previous == renamePageIndex_ && index != renamePageIndex_)
            WriteBackRename();
        previous = index;
        if (index == renamePageIndex_)
            FillRenamePage();
        else if (PC->widget(index) == EntryFormTS)
            RequestTabs();
    });
    // The pages go above the rows the base has laid out and take the stretch. The cast relies on
    // the base's layout being a QVBoxLayout.
    static_cast<QVBoxLayout*>(layout())->insertWidget(0, PC, 1);

    const TOnCompleteEvent recordComplete = TP->OnComplete;
    TP->OnComplete = [this, recordComplete](const QString& text, const QStringList& headers, int id) {
        // This test must come first. During the upload the action is still create or modify and
        // the document still needs uploading, so the test below would take the upload's reply for
        // the type's and start another upload.
        if (uploading_) {
            UploadComplete();
            return;
        }
        // With a document to upload, the owner hears of the created or changed type at once, and
        // the base's reaction is passed over, because TP has a second request to make before the
        // window is done.
        if ((TP->Action == TSVAction::ActionCreate || TP->Action == TSVAction::ActionModify) && NeedsUpload()) {
            if (OwnerComplete)
                OwnerComplete(text, headers, id, TP->Action);
            // A create learns the new type's ID from the second value of its reply; a modify knows
            // the ID already.
            const QString typeID = TP->Action == TSVAction::ActionCreate ? ReadCommaText(text).value(1) : IDText();
            UploadDefaultDocument(typeID);
            return;
        }
        // Read before the base reacts, since its reaction may change the action.
        const bool viewing = TP->Action == TSVAction::ActionView;
        recordComplete(text, headers, id);
        if (viewing)
            RecordComplete(text, headers, id);
    };
    const TOnFailureEvent recordFailure = TP->OnFailure;
    TP->OnFailure = [this, recordFailure](const QString& text, int code, int id) {
        // The flag must fall on a failure, and likewise on a cancel below, or the next reply on TP
        // would be taken for the end of an upload and close the window.
        uploading_ = false;
        recordFailure(text, code, id);
    };
    const TOnCancelledEvent recordCancelled = TP->OnCancelled;
    TP->OnCancelled = [this, recordCancelled](int id) {
        uploading_ = false;
        recordCancelled(id);
    };
}

TSVDTUIFrm::~TSVDTUIFrm() = default;

// The editor is a large window the administrator works in beside others: never kept on top.
void TSVDTUIFrm::setVisible(bool visible)
{
    Position.StayOnTop = false;
    TSVRecordUIFrm::setVisible(visible);
}

// The key joins this window's name and the picker's, so a picker opened from this editor has
// settings apart from those it uses elsewhere.
QString TSVDTUIFrm::PickerKey(const QString& ComponentName) const
{
    return ApplicationKey(objectName(), ComponentName);
}

// The lookup gets the record's TP, from which it takes its connection; further settings such as
// the style are up to the caller.
TSVLUS* TSVDTUIFrm::NewLookup(QWidget* Parent, const char* Name, const QString& Caption)
{
    auto* lookup = Named(new TSVLUS(Parent), Name);
    lookup->SetCaption(Caption);
    lookup->TP = TP;
    return lookup;
}

QPushButton* TSVDTUIFrm::NewPickButton(QWidget* Parent, const char* Name)
{
    auto* button = Named(new QPushButton(QStringLiteral("..."), Parent), Name);
    // In a Qt dialog a push button is an auto-default button unless told otherwise, and Enter
    // could then open a picker instead of confirming.
    button->setAutoDefault(false);
    button->setFixedWidth(24);
    return button;
}

// Pages ------------------------------------------------------------------------------------------

QWidget* TSVDTUIFrm::CreateGeneralTab()
{
    auto* tab = new QWidget(this);
    tab->setObjectName(QStringLiteral("GeneralTS"));
    NameTxt->setParent(tab);
    // Changing a widget's parent hides it in Qt, so the name must be shown again on its new page.
    NameTxt->show();
    CodeTxt = Named(new QLineEdit(tab), "CodeTxt");
    CodeTxt->setMaxLength(256);
    IconImg = Named(new QLabel(tab), "IconImg");
    IconImg->setFixedSize(21, 21);
    IconImg->setScaledContents(true);
    // Icon 1 stands until a view or the user sets another; PrepareNewType shows the same number.
    SetTag(IconImg, 1);
    IconBtn = NewPickButton(tab, "IconBtn");
    TempChk = Named(new QCheckBox(QStringLiteral("&Temporary"), tab), "TempChk");
    ActiveChk = Named(new QCheckBox(QStringLiteral("&Active"), tab), "ActiveChk");

    auto* top = new QGridLayout;
    top->addWidget(NewBuddyLabel(tab, QStringLiteral("&Name:"), NameTxt), 0, 0);
    top->addWidget(NameTxt, 0, 1, 1, 3);
    top->addWidget(NewBuddyLabel(tab, QStringLiteral("Code:"), CodeTxt), 1, 0);
    top->addWidget(CodeTxt, 1, 1, 1, 3);
    top->addWidget(NewBuddyLabel(tab, QStringLiteral("&Icon:"), IconBtn), 2, 0);
    auto* iconRow = new QHBoxLayout;
    iconRow->addWidget(IconImg);
    iconRow->addWidget(IconBtn);
    iconRow->addSpacing(16);
    iconRow->addWidget(TempChk);
    iconRow->addWidget(ActiveChk);
    iconRow->addStretch(1);
    top->addLayout(iconRow, 2, 1, 1, 3);

    auto* layout = new QVBoxLayout(tab);
    layout->addLayout(top);
    layout->addWidget(CreateDocumentsBox(tab));
    layout->addWidget(CreateDefaultsBox(tab));
    auto* security = new QHBoxLayout;
    FlagsGB = CreateSecurityBoxes(tab, SGGB);
    security->addWidget(FlagsGB);
    security->addWidget(SGGB);
    layout->addLayout(security, 1);

    connect(IconBtn, &QPushButton::clicked, this, &TSVDTUIFrm::IconBtnClick);
    for (QCheckBox* box : {TempChk, ActiveChk})
        connect(box, &QCheckBox::clicked, this, &TSVDTUIFrm::ShowRenamePageByDocChk);
    return tab;
}

QGroupBox* TSVDTUIFrm::CreateDocumentsBox(QWidget* Parent)
{
    DocsGB = Named(new QGroupBox(QStringLiteral("Documents"), Parent), "DocsGB");
    CubbetTxt = Named(new QLineEdit(DocsGB), "CubbetTxt");
    CubbetTxt->setMaxLength(50);
    CubbetTxt->setFocusPolicy(Qt::ClickFocus);
    SetTag(CubbetTxt, 0);
    CubbetBtn = NewPickButton(DocsGB, "CubbetBtn");
    CubbetLbl = Named(NewBuddyLabel(DocsGB, QStringLiteral("&Cubbet:"), CubbetBtn), "CubbetLbl");
    PEFoIDChk = Named(new QCheckBox(QStringLiteral("Prompt Entry Form on Insert Document"), DocsGB), "PEFoIDChk");
    C2PDFChk = Named(new QCheckBox(QStringLiteral("Convert to PDF"), DocsGB), "C2PDFChk");
    C2PDF_OIChk = Named(new QCheckBox(QStringLiteral("Convert Only Image Formats"), DocsGB), "C2PDF_OIChk");
    auto* layout = new QGridLayout(DocsGB);
    layout->addWidget(CubbetLbl, 0, 0);
    layout->addWidget(CubbetTxt, 0, 1);
    layout->addWidget(CubbetBtn, 0, 2);
    layout->addWidget(PEFoIDChk, 1, 0, 1, 3);
    layout->addWidget(C2PDFChk, 2, 0, 1, 3);
    auto* indented = new QHBoxLayout;
    indented->addSpacing(20);
    indented->addWidget(C2PDF_OIChk);
    layout->addLayout(indented, 3, 0, 1, 3);

    // With -1 the picked row's own tag becomes the cubbet's ID.
    connect(CubbetBtn, &QPushButton::clicked, this, [this] { PickInto(*DCs, CubbetTxt, -1); });
    // Any key in the cubbet box takes the cubbet away: it is only ever picked.
    CubbetTxt->installEventFilter(this);
    for (QCheckBox* box : {PEFoIDChk, C2PDFChk, C2PDF_OIChk})
        connect(box, &QCheckBox::clicked, this, &TSVDTUIFrm::ShowRenamePageByDocChk);
    return DocsGB;
}

QGroupBox* TSVDTUIFrm::CreateDefaultsBox(QWidget* Parent)
{
    DefaultsGB = Named(new QGroupBox(QStringLiteral("&Defaults"), Parent), "DefaultsGB");
    ContainerLUS = NewLookup(DefaultsGB, "ContainerLUS", QString());
    ContainerLUS->SetAccessKeyCaption(QStringLiteral("&Container"));
    ContainerLUS->SetStyle(TKWSVLUSStyle::LUSStyleContainer);
    PLTxt = Named(new QLineEdit(DefaultsGB), "PLTxt");
    PLTxt->setMaxLength(50);
    PLTxt->setReadOnly(true);
    SetTag(PLTxt, 0);
    PLBtn = NewPickButton(DefaultsGB, "PLBtn");
    SLTxt = Named(new QLineEdit(DefaultsGB), "SLTxt");
    SLTxt->setMaxLength(50);
    SLTxt->setReadOnly(true);
    SetTag(SLTxt, 0);
    SLBtn = NewPickButton(DefaultsGB, "SLBtn");
    RSLUS = NewLookup(DefaultsGB, "RSLUS", QStringLiteral("Retention Schedule"));
    RSLUS->SetStyle(TKWSVLUSStyle::LUSStyleRetentionSchedule);
    DocLUS = NewLookup(DefaultsGB, "DocLUS", QStringLiteral("Document"));
    DocLUS->SetStyle(TKWSVLUSStyle::LUSStyleDocumentFilename);
    DocChk = Named(new QCheckBox(QStringLiteral("Restrict Revision Filenames"), DefaultsGB), "DocChk");
    AuditLogUDFLUS = NewLookup(DefaultsGB, "AuditLogUDFLUS", QStringLiteral("Audit Log UDF"));
    AuditLogUDFLUS->SetStyle(TKWSVLUSStyle::LUSStyleUDF);
    AuditLogUDFLUS->UDFType = TKWUDFType::UDFType_NonMDT;
    Default_Doc_StatusTxt = Named(new QLineEdit(QStringLiteral("On File"), DefaultsGB), "Default_Doc_StatusTxt");
    Default_Doc_StatusTxt->setMaxLength(256);
    // These lookups take picked values. They share the caption "Physical Location:" for sizing,
    // the text of the plain label in the same box, so that their fields can line up with the edits
    // between them.
    for (TSVLUS* lookup : {ContainerLUS, RSLUS, DocLUS, AuditLogUDFLUS}) {
        lookup->AllowManualInput = false;
        lookup->SetSizingCaption(QStringLiteral("Physical Location:"));
    }

    auto* layout = new QGridLayout(DefaultsGB);
    // The row number goes up with the last widget of a row, so a label, its edit and its button
    // stay on one row. A new row must keep this pattern.
    int row = 0;
    layout->addWidget(ContainerLUS, row++, 0, 1, 3);
    layout->addWidget(NewBuddyLabel(DefaultsGB, QStringLiteral("&Physical Location:"), PLBtn), row, 0);
    layout->addWidget(PLTxt, row, 1);
    layout->addWidget(PLBtn, row++, 2);
    layout->addWidget(NewBuddyLabel(DefaultsGB, QStringLiteral("Security &Level:"), SLBtn), row, 0);
    layout->addWidget(SLTxt, row, 1);
    layout->addWidget(SLBtn, row++, 2);
    layout->addWidget(RSLUS, row++, 0, 1, 3);
    layout->addWidget(DocLUS, row++, 0, 1, 3);
    layout->addWidget(DocChk, row++, 1, 1, 2);
    layout->addWidget(AuditLogUDFLUS, row++, 0, 1, 3);
    layout->addWidget(NewBuddyLabel(DefaultsGB, QStringLiteral("Document Status:"), Default_Doc_StatusTxt), row, 0);
    layout->addWidget(Default_Doc_StatusTxt, row++, 1, 1, 2);
    layout->setColumnStretch(1, 1);

    connect(PLBtn, &QPushButton::clicked, this, [this] { PickInto(*PLs, PLTxt, -1); });
    // A level is referred to by its number, which the Level column holds.
    connect(SLBtn, &QPushButton::clicked, this, [this] { PickInto(*SLs, SLTxt, kLevelCell); });
    PLTxt->installEventFilter(this);
    SLTxt->installEventFilter(this);
    connect(DocChk, &QCheckBox::clicked, this, &TSVDTUIFrm::ShowRenamePageByDocChk);
    return DefaultsGB;
}

// Builds both security boxes, since they stand side by side: the flags box is the result, the
// groups box comes back through Groups.
QGroupBox* TSVDTUIFrm::CreateSecurityBoxes(QWidget* Parent, QGroupBox*& Groups)
{
    auto* flags = Named(new QGroupBox(QStringLiteral("Security &Flags"), Parent), "FlagsGB");
    SCsList = new TSVCheckList(this, "SCsFTV", {QStringLiteral("Name")},
                               TSVCheckList::AddAndRemove(QStringLiteral("Security Flag"), "CC"));
    SCsFTV = SCsList->FTV;
    SCsFTV->setParent(flags);
    SCsList->AddCommand = [this] { AddSecurityFlags(); };
    (new QVBoxLayout(flags))->addWidget(SCsFTV);

    Groups = Named(new QGroupBox(QStringLiteral("Security G&roup"), Parent), "SGGB");
    SGInheritanceChk = Named(new QCheckBox(QStringLiteral("&Dept. / Org. Inheritance"), Groups), "SGInheritanceChk");
    MDTSGIChk = Named(new QCheckBox(QStringLiteral("&MDT Inheritance"), Groups), "MDTSGIChk");
    SGList = new TSVCheckList(this, "SGFTV", {QStringLiteral("Name")},
                              TSVCheckList::AddAndRemove(QStringLiteral("People"), "SGCC"));
    SGFTV = SGList->FTV;
    SGFTV->setParent(Groups);
    SGList->AddCommand = [this] { AddPeople(); };
    auto* layout = new QVBoxLayout(Groups);
    layout->addWidget(SGInheritanceChk);
    layout->addWidget(MDTSGIChk);
    layout->addWidget(SGFTV);
    connect(SGInheritanceChk, &QCheckBox::clicked, this, &TSVDTUIFrm::SGInheritanceChkClick);
    return flags;
}

QWidget* TSVDTUIFrm::CreateUDFsTab()
{
    auto* tab = new QWidget(this);
    tab->setObjectName(QStringLiteral("UDFsTS"));
    UDFsList = new TSVCheckList(
        this, "UDFsFTV",
        {QStringLiteral("Name"), QStringLiteral("Format"), QStringLiteral("Min"), QStringLiteral("Max"), QStringLiteral("Default")},
        TSVCheckList::AddAndRemove(QStringLiteral("User-Defined Field"), "UDFsCC"),
        {2, 3, 4});
    UDFsFTV = UDFsList->FTV;
    UDFsFTV->setParent(tab);
    UDFsList->AddCommand = [this] { AddUDFs(); };
    // The two hooks run on either side of a removal. RemovingUDF needs the row still in the grid
    // to read its tag; UDFsRemoved needs it gone, because it rebuilds the rename page from what is
    // left.
    UDFsList->OnRemoving = [this](const QModelIndex& row) { RemovingUDF(row); };
    UDFsList->OnRemoved = [this] { UDFsRemoved(); };
    TreeGridModel* grid = UDFsFTV->grid();
    // The cells keep the server's codes and just their display is turned into words. A row with
    // format "3" and default "1" shows Boolean and a yes, while its cells still hold "3" and "1".
    // The check cell shows no text.
    grid->setDisplayText([](const TreeGridRow& row, int column) {
        if (column == 0)
            return QString();
        if (column == kFormatCell)
            return UDFFormatText(row.cell(column));
        if (column == 5 && row.cell(kFormatCell) == u"3")
            return FlagToYesNo(row.cell(column));
        return row.cell(column);
    });
    grid->setCellStyle([](const TreeGridRow& row, int column, TreeGridCellStyle& style) {
        // Columns 3 and 4, the minimum and maximum, have a meaning for integers, format "1"; for
        // other formats they are tinted.
        if ((column == 3 || column == 4) && row.cell(kFormatCell) != u"1")
            style.background = QColor(250, 250, 250);
    });
    (new QVBoxLayout(tab))->addWidget(UDFsFTV);
    return tab;
}

QWidget* TSVDTUIFrm::CreateEntryFormTab()
{
    auto* tab = new QWidget(this);
    tab->setObjectName(QStringLiteral("EntryFormTS"));
    // The Tab cell holds a tab's name, not its ID. FormRows turns the name into the ID when the
    // type is sent, and RenameTabCells keeps the cells in step when a tab is renamed or deleted.
    EFList = new TSVCheckList(this, "EFFTV", {QStringLiteral("Field"), QStringLiteral("Tab")}, {});
    EFFTV = EFList->FTV;
    EFFTV->setParent(tab);
    EFSBtn = NewOrderButtons(tab, "EFSBtn", EFFTV);
    // The Tab cell is chosen from the tabs in place, opened by a click on it.
    connect(EFFTV, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        if (index.column() == kTabCell)
            EditTabCell(index);
    });

    DEFTabsList = new TSVCheckList(this, "DEFTabsFTV", {QStringLiteral("Name")}, {});
    DEFTabsFTV = DEFTabsList->FTV;
    auto* tabs = Named(new QGroupBox(QStringLiteral("Tabs"), tab), "DEFTabsGB");
    DEFTabsFTV->setParent(tabs);
    (new QVBoxLayout(tabs))->addWidget(DEFTabsFTV);
    // Runs after the tab list exists, because it adds to that list's own menu and replaces its add
    // and remove commands.
    CreateTabCommands();

    auto* fields = new QHBoxLayout;
    fields->addWidget(EFFTV, 1);
    fields->addWidget(EFSBtn);
    auto* layout = new QVBoxLayout(tab);
    layout->addLayout(fields, 2);
    layout->addWidget(tabs, 1);
    SVCheckList::BoldUserFields(EFFTV, kNameCell);
    return tab;
}

QWidget* TSVDTUIFrm::CreateSearchFormTab()
{
    auto* tab = new QWidget(this);
    tab->setObjectName(QStringLiteral("SearchFormTS"));
    SFList = new TSVCheckList(this, "SFFTV", {QStringLiteral("Field")}, {});
    SFFTV = SFList->FTV;
    SFFTV->setParent(tab);
    SVCheckList::BoldUserFields(SFFTV, kNameCell);
    // The order of the rows is the order sent to the server, so these buttons change data, not
    // just the view.
    SFSBtn = NewOrderButtons(tab, "SFSBtn", SFFTV);
    auto* layout = new QHBoxLayout(tab);
    layout->addWidget(SFFTV, 1);
    layout->addWidget(SFSBtn);
    return tab;
}

QWidget* TSVDTUIFrm::CreateDocRenameTab()
{
    auto* tab = new QWidget(this);
    tab->setObjectName(QStringLiteral("DocRenameTS"));
    const auto newGrid = [tab](const char* name, const QStringList& columns) {
        auto* grid = Named(new TreeGridView(tab), name);
        grid->styleAsCheckList();
        for (const QString& caption : columns)
            grid->grid()->addColumn(caption);
        // These grids have no check column. Their names are therefore in cell 0, not in kNameCell
        // as on the other pages.
        grid->grid()->setCheckColumn(-1);
        grid->setSortOrder([](int column, int direction) { return TreeGridTextOrder(column, direction == 1); });
        SVCheckList::BoldUserFields(grid, 0);
        return grid;
    };
    TS5FTV1 = newGrid("TS5FTV1", {QStringLiteral("Available")});
    TS5FTV2 = newGrid("TS5FTV2", {QStringLiteral("Selected"), QStringLiteral("Mod?")});
    TS5FTV2->setImages({TreeGridCheckMark()});
    // The "Mod?" cell holds a flag that is shown as a picture, so its text is left blank.
    TS5FTV2->grid()->setDisplayText([](const TreeGridRow& row, int column) {
        return column == kModCell ? QString() : row.cell(column);
    });
    // The result is a position in the images set above: 0 is the check mark, -1 is no picture.
    TS5FTV2->setCellImage([](const TreeGridRow& row, int column) { return column == kModCell && IsFlag(row.cell(column)) ? 0 : -1; });
    TS5AddBtn = Named(new QPushButton(QStringLiteral(">>"), tab), "TS5AddBtn");
    TS5RemoveBtn = Named(new QPushButton(QStringLiteral("<<"), tab), "TS5RemoveBtn");
    for (QPushButton* button : {TS5AddBtn, TS5RemoveBtn})
        button->setAutoDefault(false);
    TS5UD = NewOrderButtons(tab, "TS5UD", TS5FTV2);
    DocRenameOnRecModifyChk =
        Named(new QCheckBox(QStringLiteral("&Trigger during Record Modifications"), tab), "DocRenameOnRecModifyChk");
    DocRenameOnRecModifyChk->setChecked(true);

    connect(TS5AddBtn, &QPushButton::clicked, this, [this] { MoveRenamePart(TS5FTV1, TS5FTV2, true); });
    connect(TS5RemoveBtn, &QPushButton::clicked, this, [this] { MoveRenamePart(TS5FTV2, TS5FTV1, false); });
    connect(TS5FTV1, &QAbstractItemView::doubleClicked, this, [this] { MoveRenamePart(TS5FTV1, TS5FTV2, true); });
    connect(TS5FTV2, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        // The two clicks of a double click on "Mod?" toggle the flag; without this test the row
        // would also be moved away.
        if (index.column() != kModCell)
            MoveRenamePart(TS5FTV2, TS5FTV1, false);
    });
    connect(TS5FTV2, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        if (index.column() != kModCell)
            return;
        TreeGridModel* grid = TS5FTV2->grid();
        // An unset flag becomes "1" and a set one "0". The change lives in the grid until
        // WriteBackRename copies it to RenameModFlags.
        grid->setCell(index, kModCell, IsFlag(grid->cell(index, kModCell)) ? QStringLiteral("0") : QStringLiteral("1"));
    });
    connect(DocRenameOnRecModifyChk, &QCheckBox::clicked, this, &TSVDTUIFrm::ShowRenamePageByDocChk);

    auto* buttons = new QVBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(TS5AddBtn);
    buttons->addWidget(TS5RemoveBtn);
    buttons->addStretch(1);
    auto* lists = new QHBoxLayout;
    lists->addWidget(TS5FTV1, 1);
    lists->addLayout(buttons);
    lists->addWidget(TS5FTV2, 1);
    lists->addWidget(TS5UD);
    auto* layout = new QVBoxLayout(tab);
    layout->addLayout(lists, 1);
    layout->addWidget(DocRenameOnRecModifyChk);
    return tab;
}

QWidget* TSVDTUIFrm::CreateCampusVueTab()
{
    auto* tab = new QWidget(this);
    tab->setObjectName(QStringLiteral("CampusVueTS"));
    CV_DefaultStatus_GB = Named(new QGroupBox(QStringLiteral("Default Status"), tab), "CV_DefaultStatus_GB");
    QWidget* box = CV_DefaultStatus_GB;
    const auto statusLookup = [this, box](const char* name, const QString& caption) {
        TSVLUS* lookup = NewLookup(box, name, caption);
        lookup->SetStyle(TKWSVLUSStyle::LUSStyleUDFLUS);
        // Typed values are allowed here, unlike in the other lookups of this window, which is why
        // CheckInput has to match the texts.
        lookup->AllowManualInput = true;
        lookup->SetSizingCaption(QStringLiteral("Hopperly CV Doc Batch Mode"));
        return lookup;
    };
    const QString syncAsNew = QStringLiteral("Sync as New CampusVue Documents");
    CV_DefaultStatus_Primary_UDFLUS = statusLookup("CV_DefaultStatus_Primary_UDFLUS", QStringLiteral("Primary"));
    CV_DefaultStatus_BatchMode_UDFLUS = statusLookup("CV_DefaultStatus_BatchMode_UDFLUS", QStringLiteral("Hopperly Batch Mode"));
    CV_DefaultStatus_BatchMode_SyncAsNewChk = Named(new QCheckBox(syncAsNew, box), "CV_DefaultStatus_BatchMode_SyncAsNewChk");
    CV_DefaultStatus_UploadMode_UDFLUS = statusLookup("CV_DefaultStatus_UploadMode_UDFLUS", QStringLiteral("Hopperly Upload Mode"));
    CV_DefaultStatus_UploadMode_SyncAsNewChk =
        Named(new QCheckBox(syncAsNew, box), "CV_DefaultStatus_UploadMode_SyncAsNewChk");
    // Both radio buttons have the group box as parent, which makes Qt uncheck one when the other
    // is checked. LoadReply and TypeValues therefore need to look at one state.
    CV_DefaultStatus_CVDoc_Mode1_RB = Named(
        new QRadioButton(QStringLiteral("Apply Tutorvale Hopperly CV Doc Default Status"), box), "CV_DefaultStatus_CVDoc_Mode1_RB");
    CV_DefaultStatus_CVDoc_UDFLUS = statusLookup("CV_DefaultStatus_CVDoc_UDFLUS", QStringLiteral("Hopperly CV Doc Batch Mode"));
    CV_DefaultStatus_CVDoc_Mode2_RB =
        Named(new QRadioButton(QStringLiteral("Apply CampusVue Hopperly CV Doc Status"), box), "CV_DefaultStatus_CVDoc_Mode2_RB");
    CV_DefaultStatus_CVDoc_Mode1_RB->setChecked(true);
    CV_ReplicateDocFilesChk =
        Named(new QCheckBox(QStringLiteral("Replicate Document Files to CampusVue"), tab), "CV_ReplicateDocFilesChk");
    auto* group = new QVBoxLayout(box);
    group->addWidget(CV_DefaultStatus_Primary_UDFLUS);
    group->addWidget(CV_DefaultStatus_BatchMode_UDFLUS);
    group->addWidget(CV_DefaultStatus_BatchMode_SyncAsNewChk);
    group->addWidget(CV_DefaultStatus_UploadMode_UDFLUS);
    group->addWidget(CV_DefaultStatus_UploadMode_SyncAsNewChk);
    group->addWidget(CV_DefaultStatus_CVDoc_Mode1_RB);
    group->addWidget(CV_DefaultStatus_CVDoc_UDFLUS);
    group->addWidget(CV_DefaultStatus_CVDoc_Mode2_RB);
    auto* layout = new QVBoxLayout(tab);
    layout->addWidget(box);
    layout->addWidget(CV_ReplicateDocFilesChk);
    layout->addStretch(1);
    for (QCheckBox* check : {CV_DefaultStatus_BatchMode_SyncAsNewChk, CV_DefaultStatus_UploadMode_SyncAsNewChk,
                             CV_ReplicateDocFilesChk})
        connect(check, &QCheckBox::clicked, this, &TSVDTUIFrm::ShowRenamePageByDocChk);
    return tab;
}

// Commands of the component ---------------------------------------------------------------------

void TSVDTUIFrm::FillSystemRows()
{
    // The rename grids are emptied too, although nothing is added to them here: FillRenamePage
    // builds them when their page shows.
    for (TreeGridView* grid : {UDFsFTV, EFFTV, SFFTV, TS5FTV1, TS5FTV2})
        grid->grid()->clear();
    for (const SystemField& field : kNewEntryFields)
        EFList->AppendRow(field.ID, {QLatin1String(field.Name), QString()});
    for (const SystemField& field : kNewSearchFields)
        SFList->AppendRow(field.ID, {QLatin1String(field.Name)});
}

void TSVDTUIFrm::PrepareNewType()
{
    // A new type has no view reply, so the form rows come from the tables and the rename choice
    // starts empty.
    FillSystemRows();
    RenamePartIDs.clear();
    RenameModFlags.clear();
    PC->setCurrentWidget(GeneralTS);
    // Undoes the hiding done by PrepareViewPages, should the window have been used for a view
    // before.
    PC->show();
    ShowIcon(1);
}

// Hides the pages until there is something to show, and holds OK back: InputComplete refuses a
// modify until MDTUDFsComplete has set the flag again.
void TSVDTUIFrm::PrepareViewPages()
{
    PC->hide();
    mdtFieldsLoaded_ = false;
}

bool TSVDTUIFrm::InputComplete() const
{
    // A type being viewed cannot be sent back before its view and the master document type's
    // fields are there: its rename parts may name them.
    return TP->Action == TSVAction::ActionCreate || (TP->Action == TSVAction::ActionModify && mdtFieldsLoaded_);
}

void TSVDTUIFrm::showEvent(QShowEvent* event)
{
    TSVRecordUIFrm::showEvent(event);
    // Column widths are restored under the window's own settings key, on the same condition under
    // which done saves them.
    if (RemembersPlacement()) {
        for (TreeGridView* grid : {SCsFTV, SGFTV, UDFsFTV}) {
            grid->setColumnStateKey(Settings.RegKeyPath + u'\\' + grid->objectName());
            grid->restoreColumns();
        }
    }
    TP->UI.Display = false;
    // The name can take the focus just when the pages show; for a view they are still hidden, and
    // MDTUDFsComplete sets the focus.
    if (PC->isVisible())
        NameTxt->setFocus();
    MDTUDFs->UI.Settings.Persistent = false;
    // Asked for on showing, for a create as well as a view, without a window of its own.
    // MDTUDFsComplete takes the reply.
    MDTUDFs->EnumUDFs(TP, QString(), TKWUDFType::UDFType_MDT, -1, false, false, true, 0, false);
    // A view brings this field ID at position 22, so a new type alone has to ask for it. No status
    // message is given, so that of the tabs request is not needed here.
    if (TP->Action == TSVAction::ActionCreate)
        SendSideRequest(*CVTP, TKWMethod::MethodGetCV_DocStatus_UDF, {}, QString());
}

void TSVDTUIFrm::done(int result)
{
    // Saved before the base ends the window, while the grids still have the widths the user gave
    // them.
    if (RemembersPlacement())
        for (TreeGridView* grid : {SCsFTV, SGFTV, UDFsFTV})
            grid->saveColumns();
    TSVRecordUIFrm::done(result);
}

// The flag has to be set before UpdateOKEnabled, since InputComplete reads it. The General page is
// made current before the focus goes to the name, which lies on it.
void TSVDTUIFrm::MDTUDFsComplete()
{
    mdtFieldsLoaded_ = true;
    PC->show();
    UpdateOKEnabled();
    PC->setCurrentWidget(GeneralTS);
    NameTxt->setFocus();
}

// The view reply --------------------------------------------------------------------------------

void TSVDTUIFrm::LoadReply(const QStringList& Fields)
{
    // A reply of another length is logged but still read: positions past its end read as empty, so
    // the controls behind them are emptied or unchecked.
    if (Fields.size() < kViewValues)
        qCWarning(lcDTEditor) << "A document type's view holds" << Fields.size() << "values, not" << kViewValues;
    const auto value = [&Fields](int position) { return Fields.value(position); };
    const auto flag = [&Fields](int position) { return IsFlag(Fields.value(position)); };
    // A view adds its IDs to the lookups' values, whose first is sent: a window viewed before
    // must not send the earlier type's.
    for (TSVLUS* lookup : {ContainerLUS, RSLUS, AuditLogUDFLUS})
        lookup->SetValue({});
    NameTxt->setText(value(0));
    LoadPair(CubbetTxt, value(1));
    // Only the number is set here; RecordComplete draws the picture from this tag.
    SetTag(IconImg, value(2).toInt());
    LoadPair(ContainerLUS, value(3));
    LoadPair(PLTxt, value(4));
    LoadPair(SLTxt, value(5));
    LoadPairs(SCsList, value(6));
    SGInheritanceChk->setChecked(flag(7));
    // setChecked does not raise clicked in Qt, so the slot that enables or disables the list is
    // called by hand.
    SGInheritanceChkClick();
    MDTSGIChk->setChecked(flag(8));
    LoadPairs(SGList, value(9));
    LoadPair(RSLUS, value(10));
    const QStringList document = ReadCommaText(value(11));
    DocLUS->SetText(document.value(0));
    DocChk->setChecked(IsFlag(document.value(1)));

    // The user-defined fields must be loaded before the two forms, because FieldName looks their
    // names up in this grid. An element holds the ID and then name, format, minimum, maximum and
    // default, which is why five values are taken from position 1.
    TreeGridModel* fields = UDFsFTV->grid();
    fields->clear();
    for (const QString& element : ReadCommaText(value(12))) {
        const QStringList field = ReadCommaText(element);
        bool number = false;
        const qint64 id = field.value(0).toLongLong(&number);
        if (number)
            UDFsList->AppendRow(id, field.mid(1, 5));
    }
    EFFTV->grid()->clear();
    // An element holds check, ID and tab name. The name of the field is not part of it and is
    // found by the ID: -2 gives "Title", an ID of 0 or more the name in the fields grid.
    for (const QString& element : ReadCommaText(value(13))) {
        const QStringList row = ReadCommaText(element);
        const qint64 id = row.value(1).toLongLong();
        EFFTV->grid()->addRow(QModelIndex(), id, {row.value(0), FieldName(id, false), row.value(2)});
    }
    SFFTV->grid()->clear();
    for (const QString& element : ReadCommaText(value(14))) {
        const QStringList row = ReadCommaText(element);
        const qint64 id = row.value(1).toLongLong();
        SFFTV->grid()->addRow(QModelIndex(), id, {row.value(0), FieldName(id, false)});
    }
    // The order of the IDs is the order of the parts in the name. RenameModFlags below runs
    // parallel to this list, position by position.
    RenamePartIDs = ReadCommaText(value(15));
    // Called by hand because setChecked on DocChk above raised no clicked signal.
    ShowRenamePageByDocChk();
    TempChk->setChecked(flag(16));
    DocRenameOnRecModifyChk->setChecked(flag(17));
    RenameModFlags = ReadCommaText(value(18));
    LoadPair(AuditLogUDFLUS, value(19));
    CodeTxt->setText(value(20));
    PEFoIDChk->setChecked(flag(21));
    SetCampusVueField(value(22).toInt());
    const std::pair<TSVLUS*, int> statuses[] = {{CV_DefaultStatus_Primary_UDFLUS, 23},
                                                {CV_DefaultStatus_BatchMode_UDFLUS, 24},
                                                {CV_DefaultStatus_UploadMode_UDFLUS, 25},
                                                {CV_DefaultStatus_CVDoc_UDFLUS, 26}};
    for (const auto& [lookup, position] : statuses) {
        lookup->SetText(value(position));
        lookup->OrigVal = value(position);
    }
    (value(27).toInt() != 0 ? CV_DefaultStatus_CVDoc_Mode2_RB : CV_DefaultStatus_CVDoc_Mode1_RB)->setChecked(true);
    // The server's flag means inactive, the opposite of the check box. TypeValues turns it round
    // again when sending.
    ActiveChk->setChecked(!flag(28));
    C2PDFChk->setChecked(flag(29));
    C2PDF_OIChk->setChecked(flag(30));
    CV_DefaultStatus_BatchMode_SyncAsNewChk->setChecked(flag(31));
    CV_DefaultStatus_UploadMode_SyncAsNewChk->setChecked(flag(32));
    CV_ReplicateDocFilesChk->setChecked(flag(33));
    Default_Doc_StatusTxt->setText(value(34));
}

// After the base has read the view: the icon, and the tabs the entry form places its fields on.
void TSVDTUIFrm::RecordComplete(const QString&, const QStringList&, int)
{
    // The view reply and the MDT field list may come in either order. While the list is missing
    // the pages stay hidden, and MDTUDFsComplete shows them.
    if (!PC->isVisible() && mdtFieldsLoaded_)
        PC->show();
    TP->UI.Display = false;
    ShowIcon(int(TagOf(IconImg)));
    RequestTabs();
}

// A user-defined field that is not in the fields grid gets an empty name.
QString TSVDTUIFrm::FieldName(qint64 ID, bool NewType) const
{
    if (ID < 0)
        return SystemFieldName(ID, NewType);
    const TreeGridModel* fields = UDFsFTV->grid();
    const QModelIndex row = fields->find(ID);
    return row.isValid() ? fields->cell(row, kNameCell) : QString();
}

int TSVDTUIFrm::ActiveEntryCount() const
{
    return EFList->CheckedCount();
}

int TSVDTUIFrm::ActiveSearchCount() const
{
    return SFList->CheckedCount();
}

// OK ---------------------------------------------------------------------------------------------

QString TSVDTUIFrm::CheckInput(QWidget*& Page, QWidget*& Focus)
{
    Focus = nullptr;
    if (NameTxt->text().trimmed().isEmpty()) {
        Page = GeneralTS;
        Focus = NameTxt;
        return QStringLiteral("Please assign a 'Name'.");
    }
    if (ActiveEntryCount() == 0) {
        Page = EntryFormTS;
        return QStringLiteral("Please activate at least one field on the Entry Form.");
    }
    if (ActiveSearchCount() == 0) {
        Page = SearchFormTS;
        return QStringLiteral("Please activate at least one field on the Search Form.");
    }
    // A document needs a cubbet to lie in. Without one, neither form may have its filename field
    // active and no default document may be named.
    if (CubbetTxt->text().isEmpty()) {
        const auto filenameActive = [](const TreeGridView* grid) {
            const QModelIndex row = grid->grid()->find(kDocumentFilename);
            return row.isValid() && grid->grid()->isChecked(row);
        };
        const QString assign = QStringLiteral(", but a Document Cubbet has not been assigned.  Please assign a Document "
                                              "Cubbet or deactivate the field on the form.");
        if (filenameActive(EFFTV)) {
            Page = EntryFormTS;
            return QStringLiteral("The 'Document Filename' field has been activated on the Entry Form") + assign;
        }
        if (filenameActive(SFFTV)) {
            Page = SearchFormTS;
            return QStringLiteral("The 'Document Filename' field has been activated on the Search Form") + assign;
        }
        if (!DocLUS->Text().isEmpty()) {
            Page = GeneralTS;
            return QStringLiteral("A 'Default Document' has been assigned, but a Document Cubbet has not been assigned.  "
                                  "Please assign a Document Cubbet or remove the Default Document.");
        }
    }
    // The type is created or changed before its default document is uploaded: a document that
    // cannot go would leave the type naming one the server never got.
    if (NeedsUpload()) {
        if (const TUploadCheck check = CheckUploadFile(DocLUS->Text()); !check) {
            Page = GeneralTS;
            Focus = DocLUS;
            return check.Message;
        }
    }
    const TreeGridModel* entry = EFFTV->grid();
    for (int row = 0; row < entry->rowCount(); ++row) {
        const QString tab = entry->cell(entry->index(row, 0), kTabCell).trimmed();
        // An empty cell places the field on no tab and is allowed. A name missing from the tab
        // list gives 0, and FormRows would send that 0 as if no tab had been chosen.
        if (!tab.isEmpty() && TabIDByName(tab) == 0) {
            Page = EntryFormTS;
            return QStringLiteral("The Data Entry Form Tab Name '") + tab + QStringLiteral("' is invalid.");
        }
    }
    QString message;
    if (campusVueEdition_) {
        // Every failing control is told of in turn; the last one keeps the message and the focus.
        for (TSVLUS* lookup : {CV_DefaultStatus_Primary_UDFLUS, CV_DefaultStatus_BatchMode_UDFLUS,
                               CV_DefaultStatus_UploadMode_UDFLUS, CV_DefaultStatus_CVDoc_UDFLUS}) {
            // An empty lookup passes; a text has to match one of the lookup's values.
            if (!lookup->Text().isEmpty() && !lookup->MatchText()) {
                Page = CampusVueTS;
                Focus = lookup;
                message = lookup->Caption() + QStringLiteral(":  '") + lookup->Text() + QStringLiteral("' is not a valid value.");
            }
        }
    }
    return message;
}

void TSVDTUIFrm::OKBtnClick()
{
    QWidget* page = nullptr;
    QWidget* focus = nullptr;
    // A refusal leaves the action and the Cancel button as they were, so the user can correct the
    // input and press OK again.
    if (const QString message = CheckInput(page, focus); !message.isEmpty()) {
        RefuseOnPage(PC, page, focus, message);
        return;
    }
    const bool create = TP->Action == TSVAction::ActionCreate;
    if (!create && TP->Action != TSVAction::ActionModify)
        return;
    // Set after the checks, because a request is now certain: from here on Close hides the window
    // and does not end the request.
    SetCancelRole(QStringLiteral("Close"), mrIgnore);
    TP->PostParams.clear();
    if (create)
        SendRecord(TKWMethod::MethodCreateDT, QStringLiteral("Create DT"), CreateList(),
                   QStringLiteral("Creating Document Type - Waiting On Reply..."));
    else
        SendRecord(TKWMethod::MethodModifyDT, QStringLiteral("Modify DT"), ModifyList(),
                   QStringLiteral("Modifying Document Type - Waiting On Reply..."));
}

// Writes a form as nested comma text, one element for a row in the grid's order. A Title row on
// the tab with ID 7 gives its check value, -2 and 7. Rows that are not checked are sent too, so
// the server keeps their order. WithTab is off for the search form, which has no tabs.
QString TSVDTUIFrm::FormRows(const TreeGridView* Grid, bool WithTab) const
{
    const TreeGridModel* grid = Grid->grid();
    QStringList rows;
    for (int row = 0; row < grid->rowCount(); ++row) {
        const QModelIndex index = grid->index(row, 0);
        QStringList element{FlagToCheckValue(grid->cell(index, 0)), QString::number(grid->tag(index))};
        if (WithTab)
            element << QString::number(TabIDByName(grid->cell(index, kTabCell).trimmed()));
        rows << WriteCommaText(element);
    }
    return WriteCommaText(rows);
}

// The values in the order of the create list, the classification included.
QStringList TSVDTUIFrm::TypeValues() const
{
    QStringList groups = SGList->Tags();
    // The IDs are sorted as text, so "10" comes before "9"; the order in which people were added
    // is lost.
    std::sort(groups.begin(), groups.end());
    // There are 36 values, positions 0 to 35, and ModifyList cuts this list by position, so a
    // value added or moved here means new cuts there. The document goes as a bare file name:
    // "C:/Forms/Offer.docx" is sent as "Offer.docx", and the upload brings the file. The mode and
    // the inactive flag are sent in the sense LoadReply reads them.
    return {NameTxt->text(),
            QString::number(TagOf(IconImg)),
            QString::number(TagOf(CubbetTxt)),
            FirstValue(ContainerLUS),
            QString::number(TagOf(PLTxt)),
            QString::number(TagOf(SLTxt)),
            WriteCommaText(SCsList->Tags()),
            WriteCommaText(groups),
            BoolToFlag(SGInheritanceChk->isChecked()),
            BoolToFlag(MDTSGIChk->isChecked()),
            WriteCommaText(UDFsList->Tags()),
            FormRows(EFFTV, true),
            FormRows(SFFTV, false),
            ClassificationID,
            FirstValue(RSLUS),
            QFileInfo(DocLUS->Text()).fileName(),
            BoolToFlag(DocChk->isChecked()),
            WriteCommaText(RenamePartIDs),
            BoolToFlag(TempChk->isChecked()),
            BoolToFlag(DocRenameOnRecModifyChk->isChecked()),
            WriteCommaText(RenameModFlags),
            FirstValue(AuditLogUDFLUS),
            CodeTxt->text(),
            BoolToFlag(PEFoIDChk->isChecked()),
            CV_DefaultStatus_Primary_UDFLUS->Text(),
            CV_DefaultStatus_BatchMode_UDFLUS->Text(),
            CV_DefaultStatus_UploadMode_UDFLUS->Text(),
            CV_DefaultStatus_CVDoc_UDFLUS->Text(),
            CV_DefaultStatus_CVDoc_Mode1_RB->isChecked() ? QStringLiteral("0") : QStringLiteral("1"),
            BoolToFlag(!ActiveChk->isChecked()),
            BoolToFlag(C2PDFChk->isChecked()),
            BoolToFlag(C2PDF_OIChk->isChecked()),
            BoolToFlag(CV_DefaultStatus_BatchMode_SyncAsNewChk->isChecked()),
            BoolToFlag(CV_DefaultStatus_UploadMode_SyncAsNewChk->isChecked()),
            BoolToFlag(CV_ReplicateDocFilesChk->isChecked()),
            Default_Doc_StatusTxt->text()};
}

QStringList TSVDTUIFrm::CreateList() const
{
    return TypeValues();
}

// The modify list starts with the ID, has no classification, and carries the retention schedule,
// the default document and its restriction before the fields.
QStringList TSVDTUIFrm::ModifyList() const
{
    const QStringList values = TypeValues();
    // Positions 0 to 9 run from the name to the MDT inheritance, 14 to 16 are retention schedule,
    // document and restriction, 10 to 12 are the fields and the two forms, and 17 onward is the
    // rest. Position 13, the classification, is skipped. With the ID in front the list again has
    // 36 values.
    return QStringList{IDText()} + values.mid(0, 10) + values.mid(14, 3) + values.mid(10, 3) + values.mid(17);
}

// The default document -------------------------------------------------------------------------

// A path to a file here is uploaded; a bare name is a file the server has already.
bool TSVDTUIFrm::NeedsUpload() const
{
    const QString text = DocLUS->Text();
    // "Offer.docx" equals its own file name and is not uploaded. "C:/Forms/Offer.docx" differs
    // from its file name and is uploaded if that file exists here.
    return !text.isEmpty() && QFileInfo(text).fileName() != text && QFileInfo(text).isFile();
}

void TSVDTUIFrm::UploadDefaultDocument(const QString& TypeID)
{
    // Set before the request starts, so that its reply, failure or cancel is taken as the
    // upload's. The action stays as it was, which is why the flag is needed.
    uploading_ = true;
    TP->UI.Display = true;
    TP->UI.Position.StayOnTop = true;
    TP->UI.Caption = QStringLiteral("Uploading Default Document...");
    TP->Server.Method = TKWMethod::MethodModifyDTDocument;
    TP->Server.MethodText = QStringLiteral("Modify DT Document");
    TP->Server.RequestHeaders.clear();
    // The type's ID travels in a header because the body of this request is the file.
    TP->Server.RequestHeaders << QStringLiteral("ID: ") + TypeID;
    TP->PostParams.clear();
    TP->PostFile(DocLUS->Text());
}

// The type's own reply was reported already; the upload's is not.
void TSVDTUIFrm::UploadComplete()
{
    uploading_ = false;
    TP->UI.Display = false;
    // The type has been saved, so closing the window now counts as a success. The window is then
    // ended directly, without the base's reaction, which would tell the owner a second time.
    SetCancelRole(QStringLiteral("Close"), mrOk);
    done(mrOk);
}

// Icon -------------------------------------------------------------------------------------------

namespace {

TSVIconsSession IconSession()
{
    // An icon number alone would not tell two servers or databases apart, so the cache file is
    // looked up with the connection's host, database and configuration as well.
    return {CurrentProfile.Host, CurrentProfile.DB, CurrentProfile.Configuration};
}

QString ShippedIconFile(int IconID)
{
    // Icon 7 is looked for as Icons/7.ico beside the program.
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Icons/%1.ico").arg(IconID));
}

}  // namespace

// A shipped icon first, then one downloaded before; else it is downloaded into the cache.
void TSVDTUIFrm::ShowIcon(int IconID)
{
    const std::optional<QString> cached = IconCacheFile(IconSession(), QString::number(IconID));
    // A missing cache path becomes an empty name here and is passed over by the test below.
    for (const QString& file : {ShippedIconFile(IconID), cached.value_or(QString())}) {
        if (!file.isEmpty() && QFileInfo(file).isFile()) {
            IconImg->setPixmap(QPixmap(file));
            return;
        }
    }
    // Without a cache file there is no place to save a download, so the picture stays as it is.
    if (!cached)
        return;
    // The folder has to exist before the download is saved into it.
    QDir().mkpath(QFileInfo(*cached).path());
    CopyConnection(*TP, *IconTP);
    IconTP->Action = TSVAction::ActionGetFile;
    // The icon's number goes along as the request ID, from which IconDownloaded works out the file
    // again.
    IconTP->ID = IconID;
    IconTP->UI.Display = false;
    IconTP->UI.Parent.StatusLabel = StatusLbl;
    IconTP->UI.Parent.PB = StatusPB;
    IconTP->UI.Parent.ActiveMsg = QStringLiteral("Downloading Icon '%1.ico'...").arg(IconID);
    IconTP->UI.Parent.IdleMsg = QStringLiteral("Idle...");
    IconTP->Server.Method = TKWMethod::MethodGetIcon;
    IconTP->Server.MethodText = QStringLiteral("Get Icon");
    IconTP->Server.RequestHeaders.clear();
    IconTP->PostParams = {QString::number(IconID)};
    IconTP->SaveAs.Filename = *cached;
    IconTP->GetFile();
}

void TSVDTUIFrm::IconDownloaded(int IconID)
{
    if (const std::optional<QString> file = IconCacheFile(IconSession(), QString::number(IconID)))
        IconImg->setPixmap(QPixmap(*file));
}

void TSVDTUIFrm::IconBtnClick()
{
    Icons->UI.Settings.RegKeyPath = PickerKey(Icons->objectName());
    Icons->Session = IconSession();
    if (Icons->EnumIcons(TP, true, true, true) != mrOk || !Icons->Form())
        return;
    const QList<TSVChosenRow> focused = ChosenRows(Icons->Form()->FTV, false);
    if (focused.isEmpty())
        return;
    // The tag is what TypeValues sends; the picture is only its display, and may come later if it
    // has to be downloaded.
    SetTag(IconImg, focused.first().Tag);
    ShowIcon(int(focused.first().Tag));
}

// Pickers of the General page --------------------------------------------------------------------

// The picker's focused row into the edit: its name, and as the edit's tag the row's tag or, for
// TagCell 0 or more, the number in that cell.
void TSVDTUIFrm::PickInto(TSVList& Picker, QLineEdit* Edit, int TagCell)
{
    Picker.UI.Settings.RegKeyPath = PickerKey(Picker.objectName());
    if (Picker.Enum(TP, true, true) != mrOk)
        return;
    const QList<TSVChosenRow> focused = ChosenRows(Picker.Items(), false);
    if (focused.isEmpty())
        return;
    const TSVChosenRow& row = focused.first();
    // For the security level the caller passes kLevelCell: a row whose Level cell is "40" gives
    // the tag 40, whatever the row's own tag is. Text that is no number gives 0.
    SetTag(Edit, TagCell < 0 ? row.Tag : row.Cells.value(TagCell).toLongLong());
    Edit->setText(row.Cells.value(kNameCell));
}

void TSVDTUIFrm::AddSecurityFlags()
{
    SCs->UI.Settings.RegKeyPath = PickerKey(SCs->objectName());
    // The flags already listed go with the request by their IDs. The rows chosen are then added to
    // the list, which keeps what it had.
    if (SCs->EnumSCs(TP, WriteCommaText(SCsList->Tags()), true, true) != mrOk)
        return;
    for (const TSVChosenRow& row : ChosenRows(SCs->Items(), true))
        SCsList->AppendRow(row.Tag, {row.Cells.value(kNameCell)});
}

void TSVDTUIFrm::AddPeople()
{
    // The picker lives for this one call. It runs modally, and its rows are read before it goes
    // out of scope.
    TSVPeople2 people(this);
    people.setObjectName(QStringLiteral("People"));
    people.UI.Settings.RegKeyPath = PickerKey(people.objectName());
    if (people.EnumPeople2(TP, WriteCommaText(SGList->Tags()), true, true) != mrOk)
        return;
    for (const TSVPeopleChosenRow& row : ChosenPeopleRows(people.Items()))
        SGList->AppendRow(row.Tag, {row.Name});
}

void TSVDTUIFrm::SGInheritanceChkClick()
{
    // A disabled list keeps its rows, and TypeValues still sends them together with the
    // inheritance flag.
    SGFTV->setEnabled(!SGInheritanceChk->isChecked());
}

void TSVDTUIFrm::ShowRenamePageByDocChk()
{
    // The rename page shows while DocChk is off. Other check boxes are connected to this slot too;
    // as it reads DocChk alone, clicking them leaves the page as it is.
    PC->setTabVisible(renamePageIndex_, !DocChk->isChecked());
}

bool TSVDTUIFrm::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Event->type() == QEvent::KeyRelease) {
        const int key = static_cast<QKeyEvent*>(Event)->key();
        // The cubbet is only ever picked: any key takes it away. The location and the level go
        // with Del.
        const bool clears = Watched == CubbetTxt || ((Watched == PLTxt || Watched == SLTxt) && key == Qt::Key_Delete);
        if (clears) {
            // Text and tag are cleared together. The tag is what goes to the server, so emptying
            // the text alone would still send the old ID.
            auto* edit = static_cast<QLineEdit*>(Watched);
            edit->clear();
            SetTag(edit, 0);
        }
    }
    return TSVRecordUIFrm::eventFilter(Watched, Event);
}

// User-defined fields ----------------------------------------------------------------------------

void TSVDTUIFrm::AddUDFs()
{
    UDFs->UI.Settings.RegKeyPath = PickerKey(UDFs->objectName());
    if (UDFs->EnumUDFs(TP, WriteCommaText(UDFsList->Tags()), TKWUDFType::UDFType_All, -1, true, true, false, 0, false) != mrOk)
        return;
    for (const TSVChosenRow& row : ChosenRows(UDFs->Items(), true)) {
        // A picked row has its check in cell 0; the five cells after it, from name to default, are
        // the ones LoadReply puts into this grid.
        UDFsList->AppendRow(row.Tag, row.Cells.mid(1, 5));
        // A new field also gets a row on both forms with the same tag, by which RemovingUDF finds
        // the rows again. On the entry form it starts without a tab.
        EFList->AppendRow(row.Tag, {row.Cells.value(kNameCell), QString()});
        SFList->AppendRow(row.Tag, {row.Cells.value(kNameCell)});
    }
}

void TSVDTUIFrm::RemovingUDF(const QModelIndex& Row)
{
    // The tag is read while the row is still there. A form without a row for this field is left
    // alone.
    const qint64 id = UDFsFTV->grid()->tag(Row);
    for (TreeGridView* form : {EFFTV, SFFTV})
        if (const QModelIndex row = form->grid()->find(id); row.isValid())
            form->grid()->removeRow(row);
}

// A removed field leaves the rename parts too.
void TSVDTUIFrm::UDFsRemoved()
{
    if (PC->isTabVisible(renamePageIndex_)) {
        // Rebuilding leaves out parts that no longer have a name, and writing back at once drops
        // them from RenamePartIDs. With the parts 5 and 9 and field 9 removed, just 5 stays. The
        // write must follow the fill, since it reads the grid the fill has made.
        FillRenamePage();
        WriteBackRename();
    }
}

// Data-entry-form tabs ---------------------------------------------------------------------------

void TSVDTUIFrm::CreateTabCommands()
{
    QMenu* menu = DEFTabsList->PUM;
    // The commands go in front of the menu's own entries. In an empty menu this is null, and Qt
    // then appends them.
    QAction* first = menu->actions().value(0);
    DEFTabsPUMCreate = new QAction(QStringLiteral("&Create Data Entry Form Tab (Ctrl+N)"), menu);
    DEFTabsPUMCreate->setObjectName(QStringLiteral("DEFTabsPUMCreate"));
    DEFTabsPUMModify = new QAction(menu);
    DEFTabsPUMModify->setObjectName(QStringLiteral("DEFTabsPUMModify"));
    DEFTabsPUMDelete = new QAction(menu);
    DEFTabsPUMDelete->setObjectName(QStringLiteral("DEFTabsPUMDelete"));
    menu->insertActions(first, {DEFTabsPUMCreate, DEFTabsPUMModify, DEFTabsPUMDelete});
    menu->insertSeparator(first);
    connect(DEFTabsPUMCreate, &QAction::triggered, this, &TSVDTUIFrm::CreateTabClick);
    connect(DEFTabsPUMModify, &QAction::triggered, this, &TSVDTUIFrm::ModifyTabClick);
    connect(DEFTabsPUMDelete, &QAction::triggered, this, &TSVDTUIFrm::DeleteTabClick);
    // The list's own add and remove are turned into server requests. The rows themselves change in
    // TabsComplete, after the server has answered.
    DEFTabsList->AddCommand = [this] { CreateTabClick(); };
    DEFTabsList->RemoveCommand = [this] { DeleteTabClick(); };
    DEFTabsList->OnPopup = [this] { UpdateTabCommands(); };
}

void TSVDTUIFrm::UpdateTabCommands()
{
    const int checked = DEFTabsList->CheckedCount();
    const QModelIndex focused = DEFTabsList->FocusedRow();
    const QString name = focused.isValid() ? DEFTabsFTV->grid()->cell(focused, kNameCell) : QString();
    DEFTabsPUMModify->setText(QStringLiteral("&Modify Data Entry Form Tab '") + name + u'\'');
    DEFTabsPUMModify->setVisible(focused.isValid());
    // Checked rows take precedence over the focused one, as in DeleteTabClick, so the caption
    // names what the command will delete.
    if (checked > 0)
        DEFTabsPUMDelete->setText(QStringLiteral("&Delete %1 Selected Data Entry Form Tab%2 (Del)")
                                      .arg(checked)
                                      .arg(PluralSuffix(checked)));
    else
        DEFTabsPUMDelete->setText(QStringLiteral("&Delete Data Entry Form Tab '") + name + QStringLiteral("' (Del)"));
    DEFTabsPUMDelete->setVisible(checked > 0 || focused.isValid());
}

// Gives 0 when no tab has the name, which callers read as no tab. The tab's name is trimmed here,
// so callers must pass a trimmed name; of two equal names the first one counts.
int TSVDTUIFrm::TabIDByName(const QString& Name) const
{
    const TreeGridModel* tabs = DEFTabsFTV->grid();
    for (int row = 0; row < tabs->rowCount(); ++row) {
        const QModelIndex index = tabs->index(row, 0);
        if (tabs->cell(index, kNameCell).trimmed() == Name)
            return int(tabs->tag(index));
    }
    return 0;
}

void TSVDTUIFrm::RequestTabs()
{
    SendSideRequest(*TabsTP, TKWMethod::MethodEnumDEFTabs, {}, QStringLiteral("Requesting Data Entry Form Tabs") + kWaiting);
}

// The side requests carry only what they are about: no parameter or header of an earlier one,
// and the connection the record's own requests have.
void TSVDTUIFrm::SendSideRequest(TSVTP& On, TKWMethod Method, const QStringList& Params, const QString& ActiveMsg)
{
    CopyConnection(*TP, On);
    On.UI.Display = false;
    On.UI.Parent.StatusLabel = StatusLbl;
    On.UI.Parent.PB = StatusPB;
    // An empty message leaves the component's earlier one in place.
    if (!ActiveMsg.isEmpty())
        On.UI.Parent.ActiveMsg = ActiveMsg;
    On.UI.Parent.IdleMsg = QStringLiteral("Idle...");
    On.Server.Method = Method;
    On.Server.MethodText.clear();
    On.Server.RequestHeaders.clear();
    On.PostParams = Params;
    On.GetData();
}

void TSVDTUIFrm::TabsComplete(const QString& ResponseText)
{
    TreeGridModel* tabs = DEFTabsFTV->grid();
    const QStringList elements = ReadCommaText(ResponseText);
    // A reply does not say what it answers, so the method last set on TabsTP decides how it is
    // read.
    switch (TabsTP->Server.Method) {
    case TKWMethod::MethodEnumDEFTabs:
        // An empty list reply leaves the grid as it is.
        if (ResponseText == QString(kEmptyListReply))
            return;
        tabs->clear();
        for (const QString& element : elements) {
            const QStringList pair = ReadCommaText(element);
            // The leading "0" fills the check cell, so a new row starts unchecked; the name
            // follows in kNameCell.
            tabs->addRow(QModelIndex(), pair.value(0).toLongLong(), {QStringLiteral("0"), pair.value(1)});
        }
        break;
    case TKWMethod::MethodCreateDEFTab:
        tabs->addRow(QModelIndex(), elements.value(0).toLongLong(), {QStringLiteral("0"), elements.value(1)});
        break;
    case TKWMethod::MethodModifyDEFTab:
        if (const QModelIndex row = tabs->find(elements.value(0).toLongLong()); row.isValid()) {
            // The old name must be read before it is overwritten, because the entry form's cells
            // are found by that name.
            const QString old = tabs->cell(row, kNameCell);
            tabs->setCell(row, kNameCell, elements.value(1));
            RenameTabCells(old, elements.value(1));
        }
        break;
    case TKWMethod::MethodDeleteDEFTab:
        // The reply lists the IDs of the deleted tabs. Just these rows go, and the fields placed
        // on them end up on no tab.
        for (const QString& id : elements) {
            if (const QModelIndex row = tabs->find(id.toLongLong()); row.isValid()) {
                const QString name = tabs->cell(row, kNameCell);
                tabs->removeRow(row);
                RenameTabCells(name, QString());
            }
        }
        break;
    default:
        break;
    }
}

// The entry form refers to tabs by name, so a rename on the server has to be carried into its
// cells. An empty To takes the fields off the tab.
void TSVDTUIFrm::RenameTabCells(const QString& From, const QString& To)
{
    TreeGridModel* entry = EFFTV->grid();
    for (int row = 0; row < entry->rowCount(); ++row) {
        const QModelIndex index = entry->index(row, 0);
        if (entry->cell(index, kTabCell) == From)
            entry->setCell(index, kTabCell, To);
    }
}

// The ID tells the four status lookups which field's values to offer. With 0 there is no such
// field and the page is disabled.
void TSVDTUIFrm::SetCampusVueField(int FieldID)
{
    PC->setTabEnabled(campusVuePageIndex_, FieldID != 0);
    for (TSVLUS* lookup : {CV_DefaultStatus_Primary_UDFLUS, CV_DefaultStatus_BatchMode_UDFLUS,
                           CV_DefaultStatus_UploadMode_UDFLUS, CV_DefaultStatus_CVDoc_UDFLUS})
        lookup->SetID(FieldID);
}

void TSVDTUIFrm::CreateTabClick()
{
    const std::optional<QString> name = platform::Dialogs::inputBox(
        {QGuiApplication::applicationDisplayName(), QStringLiteral("Please enter a name for the Data Entry Form Tab:"),
         QStringLiteral(" "), false, this});
    // A name of blanks alone is refused, the same as a cancel. The name is sent as it was typed.
    if (!name || name->trimmed().isEmpty())
        return;
    SendSideRequest(*TabsTP, TKWMethod::MethodCreateDEFTab, {*name},
                   QStringLiteral("Creating Data Entry Form Tab '") + *name + u'\'' + kWaiting);
}

void TSVDTUIFrm::ModifyTabClick()
{
    const QModelIndex focused = DEFTabsList->FocusedRow();
    if (!focused.isValid())
        return;
    const QString current = DEFTabsFTV->grid()->cell(focused, kNameCell);
    const std::optional<QString> name = platform::Dialogs::inputBox(
        {QGuiApplication::applicationDisplayName(), QStringLiteral("Please enter a new name for the Data Entry Form Tab:"),
         current, false, this});
    // An unchanged name sends nothing. Otherwise the request carries the tab's ID and then the new
    // name.
    if (!name || name->trimmed().isEmpty() || name->trimmed() == current)
        return;
    SendSideRequest(*TabsTP, TKWMethod::MethodModifyDEFTab, {QString::number(DEFTabsFTV->grid()->tag(focused)), *name},
                    QStringLiteral("Modifying Data Entry Form Tab '") + current + u'\'' + kWaiting);
}

void TSVDTUIFrm::DeleteTabClick()
{
    const TreeGridModel* tabs = DEFTabsFTV->grid();
    const int checked = DEFTabsList->CheckedCount();
    const QModelIndex focused = DEFTabsList->FocusedRow();
    if (checked == 0 && !focused.isValid())
        return;
    QStringList ids;
    QString question;
    QString status;
    // With checked rows the focused one is not deleted unless it is checked too.
    if (checked > 0) {
        for (int row = 0; row < tabs->rowCount(); ++row)
            if (tabs->isChecked(tabs->index(row, 0)))
                ids << QString::number(tabs->tag(tabs->index(row, 0)));
        const QString plural = PluralSuffix(checked);
        // Both places of %1 take the plural ending and %2 the count, so the ending is filled in
        // first.
        question = QStringLiteral("Delete Data Entry Form Tab%1 (%2 Selected Item%1)?").arg(plural).arg(checked);
        status = QStringLiteral("Deleting %1 Data Entry Form Tab%2 - Waiting On Reply...").arg(checked).arg(plural);
    } else {
        const QString name = tabs->cell(focused, kNameCell);
        ids << QString::number(tabs->tag(focused));
        question = QStringLiteral("Delete Data Entry Form Tab '") + name + QStringLiteral("'?");
        status = QStringLiteral("Deleting Data Entry Form Tab '") + name + QStringLiteral("' - Waiting On Reply...");
    }
    // Nothing is sent, and no row is touched, unless the user agrees.
    if (!platform::Dialogs::askYesNo(QGuiApplication::applicationDisplayName(), question, this, false))
        return;
    SendSideRequest(*TabsTP, TKWMethod::MethodDeleteDEFTab, ids, status);
}

// The Tab cell is chosen among an empty entry and the tabs, in their order.
void TSVDTUIFrm::EditTabCell(const QModelIndex& Index)
{
    const QModelIndex cell = EFFTV->grid()->index(Index.row(), kTabCell);
    auto* editor = new QComboBox(EFFTV->viewport());
    editor->setObjectName(QStringLiteral("TabEditor"));
    editor->addItem(QString());
    const TreeGridModel* tabs = DEFTabsFTV->grid();
    for (int row = 0; row < tabs->rowCount(); ++row)
        editor->addItem(tabs->cell(tabs->index(row, 0), kNameCell));
    // A name that is not among the tabs is not found and gives -1, which becomes 0, the empty
    // entry.
    editor->setCurrentIndex(std::max(0, editor->findText(EFFTV->grid()->cell(cell, kTabCell))));
    EFFTV->setIndexWidget(cell, editor);
    // Rows can be moved or removed while the list is open. A persistent index follows its row and
    // turns invalid when the row goes, where a plain one could point to another field.
    QPersistentModelIndex where(cell);
    connect(editor, &QComboBox::activated, this, [this, editor, where](int item) {
        if (where.isValid()) {
            EFFTV->grid()->setCell(where, kTabCell, editor->itemText(item));
            // Taking the widget off the cell makes Qt delete the editor, so it must not be used
            // after this line.
            EFFTV->setIndexWidget(where, nullptr);
        }
    });
    editor->setFocus();
    editor->showPopup();
}

// Document rename --------------------------------------------------------------------------------

QString TSVDTUIFrm::RenamePartName(qint64 ID) const
{
    if (ID == kRenameDocumentType)
        return QStringLiteral("Document Type");
    if (ID == kRenameClassificationInheritance)
        return QStringLiteral("Classification Inheritance");
    if (const QModelIndex row = UDFsFTV->grid()->find(ID); row.isValid())
        return UDFsFTV->grid()->cell(row, kNameCell);
    if (const TreeGridView* items = MDTUDFs->Items())
        if (const QModelIndex row = items->grid()->find(ID); row.isValid())
            return items->grid()->cell(row, kNameCell);
    return {};
}

void TSVDTUIFrm::FillRenamePage()
{
    TreeGridModel* available = TS5FTV1->grid();
    TreeGridModel* selected = TS5FTV2->grid();
    available->clear();
    selected->clear();
    // A part is offered just when it is not chosen yet, so it stands in one of the two grids and
    // not in both.
    const auto offer = [&](qint64 id, const QString& name) {
        if (!RenamePartIDs.contains(QString::number(id)))
            available->addRow(QModelIndex(), id, {name});
    };
    offer(kRenameDocumentType, QStringLiteral("Document Type"));
    offer(kRenameClassificationInheritance, QStringLiteral("Classification Inheritance"));
    for (const TreeGridModel* fields : {UDFsFTV->grid(), MDTUDFs->Items() ? MDTUDFs->Items()->grid() : nullptr}) {
        if (!fields)
            continue;
        for (int row = 0; row < fields->rowCount(); ++row) {
            const QModelIndex index = fields->index(row, 0);
            offer(fields->tag(index), fields->cell(index, kNameCell));
        }
    }
    // The chosen parts are added in the order of RenamePartIDs, which is the order of the name.
    for (int position = 0; position < RenamePartIDs.size(); ++position) {
        const qint64 id = RenamePartIDs.at(position).toLongLong();
        const QString name = RenamePartName(id);
        if (name.isEmpty())
            continue;
        // An empty flag list marks every part, and a list that is too short marks the parts past
        // its end. For the parts 5 and 9 with the single flag "0", 5 is unmarked and 9 is marked.
        // position counts skipped parts too, so ID and flag stay together.
        const bool modified = RenameModFlags.isEmpty() || RenameModFlags.value(position, QStringLiteral("1")) == u"1";
        selected->addRow(QModelIndex(), id, {name, modified ? QStringLiteral("1") : QStringLiteral("0")});
    }
}

// Both lists are rebuilt in one pass over the grid, which keeps them equally long and in the same
// order; LoadReply and FillRenamePage match them by position.
void TSVDTUIFrm::WriteBackRename()
{
    const TreeGridModel* selected = TS5FTV2->grid();
    RenamePartIDs.clear();
    RenameModFlags.clear();
    for (int row = 0; row < selected->rowCount(); ++row) {
        const QModelIndex index = selected->index(row, 0);
        RenamePartIDs << QString::number(selected->tag(index));
        RenameModFlags << (IsFlag(selected->cell(index, kModCell)) ? QStringLiteral("1") : QStringLiteral("0"));
    }
}

void TSVDTUIFrm::MoveRenamePart(TreeGridView* From, TreeGridView* To, bool Selected)
{
    const QModelIndex current = From->currentIndex();
    if (!current.isValid())
        return;
    TreeGridModel* from = From->grid();
    // The current cell may be in another column, so the row is taken by its first cell.
    const QModelIndex row = from->index(current.row(), 0);
    // Tag and name are read before the row is removed, as the index no longer stands for it
    // afterwards.
    const qint64 tag = from->tag(row);
    const QString name = from->cell(row, 0);
    from->removeRow(row);
    // A row for the selected grid has a second cell for "Mod?", which begins empty; the available
    // grid has just the name. RenamePartIDs is not changed here but in WriteBackRename.
    To->grid()->addRow(QModelIndex(), tag, Selected ? QStringList{name, QString()} : QStringList{name});
}
