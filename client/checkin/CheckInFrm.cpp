/*
 * Shows the check-in dialog: builds its entry fields at run time from a server reply, checks what
 * the user entered and sends it as a new record or a modification, followed by the uploads.
 * RequestEntryForm or RetrieveRecord asks for the fields, TPComplete routes the reply to
 * BuildEntryForm, and OKBtnClick turns the controls into a TRecordEntryList and starts chain_. The
 * form's own requests and the chain share the component TP, so pendingMethod_ and the chain's step
 * tell whose reply has arrived. Results rows are changed through context_.
 */
#include "CheckInFrm.h"

#include "ALFrm.h"
#include "CheckInContext.h"
#include "CommaText.h"
#include "Dialogs.h"
#include "SVBool.h"
#include "SVDTP.h"
#include "SVDTs.h"
#include "SVDropDownCombo.h"
#include "SVFormats.h"
#include "SVInt.h"
#include "SVLUS.h"
#include "SVStatusPanel.h"
#include "SVTKWCaches.h"
#include "SVTKWPlacement.h"
#include "SVTKWProfiles.h"
#include "SVTKWTabOrder.h"
#include "SVTP.h"
#include "SVTxt.h"
#include "TreeGridView.h"
#include "UploadCheck.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

Q_LOGGING_CATEGORY(lcCheckIn, "stavlin.checkin")

namespace {

const QString kIdle = QStringLiteral("Idle...");
// This blank in row 0 of DTCB means that the document types are not loaded yet; the tests that
// decide whether to ask for them compare against it.
const QString kNotLoaded = QStringLiteral(" ");
constexpr int kFirstTop = 20;
// The distance between the tops of two fields: with the first at 20, the next ones sit at 50 and
// 80.
constexpr int kRowStep = 30;
constexpr int kBoxWidth = 396;

QString AppTitle()
{
    return QGuiApplication::applicationDisplayName();
}

QString FileNameNoExt(const QString& Path)
{
    return QFileInfo(Path).completeBaseName();
}

// Empty text, text that is no number and a number out of range leave ok false and so give false.
// "-5" passes here but not in IsPositiveInteger.
bool IsNonZeroInteger(const QString& Text)
{
    bool ok = false;
    const qint64 value = Text.trimmed().toLongLong(&ok);
    return ok && value != 0;
}

bool IsPositiveInteger(const QString& Text)
{
    bool ok = false;
    const qint64 value = Text.trimmed().toLongLong(&ok);
    return ok && value > 0;
}

void Warn(QWidget* Owner, const QString& Text, bool TopMost)
{
    if (TopMost)
        platform::Dialogs::tellTopMost(platform::DialogIcon::Warning, Text, Owner);
    else
        platform::Dialogs::tell(platform::DialogIcon::Warning, Text, Owner);
}

// The widget a tab's scroll box scrolls (the box's viewport is its parent).
bool IsScrollBoxContent(const QWidget* Widget)
{
    const QWidget* viewport = Widget->parentWidget();
    return viewport && qobject_cast<const QScrollArea*>(viewport->parentWidget());
}

bool IsEditingCommand(const QKeyEvent& Key)
{
    static const QKeySequence::StandardKey kCommands[] = {
        QKeySequence::Copy, QKeySequence::Cut, QKeySequence::Paste, QKeySequence::SelectAll,
        QKeySequence::Undo, QKeySequence::Redo, QKeySequence::DeleteStartOfWord, QKeySequence::DeleteEndOfWord};
    return std::any_of(std::begin(kCommands), std::end(kCommands),
                       [&Key](QKeySequence::StandardKey Command) { return Key.matches(Command); });
}

QString PlacementKey()
{
    return QStringLiteral("Software\\Tolvaine\\") + AppTitle() + QStringLiteral("\\CheckInFrm");
}

// Names may be null when just the IDs are wanted. It is appended to and not cleared, so callers
// empty their list first.
QStringList IDsOf(const QList<TEFIDName>& Entries, QStringList* Names)
{
    QStringList ids;
    for (const TEFIDName& entry : Entries) {
        ids.append(entry.ID);
        if (Names)
            Names->append(entry.Name);
    }
    return ids;
}

}  // namespace

// chain_ keeps a reference to *TP, so the component has to exist before the chain is made. The
// callbacks set below tie the two together: TP reports to TPComplete and TPFailure, which offer
// each event to the chain, and the chain reports back through its hooks.
TCheckInFrm::TCheckInFrm(TCheckInContext& Context, QWidget* Owner)
    : QDialog(Owner)
    , TP(new TSVTP(this))
    , context_(Context)
    , chain_(*TP)
{
    setObjectName(QStringLiteral("CheckInFrm"));
    setWindowTitle(QStringLiteral("Check-In"));
    TP->setObjectName(QStringLiteral("TP"));
    // These ports stand until CopyCheckInConnection brings in the caller's; without a CallerTP the
    // requests go out with them.
    TP->Server.Port = 9479;
    TP->Server.DocPort = 9480;
    TP->BufferSize = 32767;
    TP->UI.Position.Parent = this;
    TP->UI.Position.Style = TSVUIPositionStyle::UIPSBottomRight;
    TP->UI.Position.StayOnTop = true;
    TP->OnComplete = [this](const QString& Text, const QStringList& Headers, int ID) { TPComplete(Text, Headers, ID); };
    TP->OnFailure = [this](const QString& Text, int Code, int ID) { TPFailure(Text, Code, ID); };
    DeleteAfterUpload = Context.DeleteLocalCopyOnUpload();
    SendToRecycleBin = Context.SendToRecycleBin();
    BuildForm();
    // The form sees its controls' events before they do: the keys of the whole form, the entry
    // of the type combo and the resizing of the tabs' boxes.
    qApp->installEventFilter(this);

    // Runs before each request of the chain, so a change in the caller's connection also reaches
    // the uploads and a retry.
    chain_.BeforeRequest = [this](TCheckInChain::TStep Step) {
        if (CallerTP)
            CopyCheckInConnection(*CallerTP, *TP, false);
        TP->UI.Parent.IdleMsg = kIdle;
        TP->UI.Parent.StatusLabel = StatusLbl;
        TP->UI.Parent.PB = StatusPB;
        switch (Step) {
        case TCheckInChain::TStep::Record:
            // The record goes without the transfer window and the uploads turn it on. Each step
            // sets the flag itself, because TP keeps its settings from one request to the next.
            TP->UI.Display = false;
            TP->UI.Parent.ActiveMsg = RecordID.isEmpty()
                                          ? QStringLiteral("Creating Record - Waiting on Reply...")
                                          : QStringLiteral("Modifying Record #") + RecordID +
                                                QStringLiteral(" - Waiting on Reply...");
            break;
        case TCheckInChain::TStep::Document:
            TP->UI.Display = true;
            TP->UI.Caption = AppTitle() + QStringLiteral(" Document Upload");
            TP->UI.Parent.ActiveMsg = QStringLiteral("Creating Document - Waiting on Reply...");
            break;
        case TCheckInChain::TStep::Contents:
            TP->UI.Display = true;
            TP->UI.Hourglass = true;
            TP->UI.Caption = AppTitle() + QStringLiteral(" Document Contents Upload");
            TP->UI.Parent.ActiveMsg = QStringLiteral("Indexing Document Contents - Waiting on Reply...");
            break;
        case TCheckInChain::TStep::None:
            break;
        }
    };
    chain_.OnRecordReply = [this](const QString& Text, QString& Error) { return RecordReply(Text, Error); };
    chain_.OnDocumentReply = [this](const QString& Text) { DocumentReply(Text); };
    // With a contents file the dropped file is let go here and not in DocumentReply, since the
    // contents upload is still to come at that point.
    chain_.OnContentsReply = [this] { context_.ReleaseDropFile(); };
    chain_.OnFinished = [this] { ChainFinished(); };
    chain_.OnFailed = [this](TCheckInChain::TStep Step, const QString& Text, int Code, int ID) {
        ChainFailed(Step, Text, Code, ID);
    };
}

TCheckInFrm::~TCheckInFrm()
{
    // No reply may reach a form that is going.
    TP->Abort();
}

// Makes the parts that stay for the form's whole life. The fields inside the tabs come later from
// BuildEntryForm and are replaced with each entry form.
void TCheckInFrm::BuildForm()
{
    resize(409, 565);
    setMinimumSize(409, 425);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 4, 2, 0);

    auto* typeRow = new QHBoxLayout;
    DTLbl = new QLabel(QStringLiteral("&Document Type:"), this);
    DTLbl->setObjectName(QStringLiteral("DTLbl"));
    DTCB = new QComboBox(this);
    DTCB->setObjectName(QStringLiteral("DTCB"));
    DTCB->setEditable(true);
    // Typed text must not become a row: the rows are the server's types, and DTCBEnter looks the
    // typed text up among them.
    DTCB->setInsertPolicy(QComboBox::NoInsert);
    DTCB->setMaxVisibleItems(25);
    // Blank rows until FillDTCB puts in the types. A combo without rows would not open its list,
    // and opening the list is one of the events that asks for the types.
    for (int i = 0; i < 25; ++i)
        DTCB->addItem(kNotLoaded);
    DTCB->setCurrentIndex(-1);
    DTLbl->setBuddy(DTCB);
    DTBtn = new QToolButton(this);
    DTBtn->setObjectName(QStringLiteral("DTBtn"));
    DTBtn->setText(QStringLiteral("..."));
    DTBtn->setFixedSize(21, 21);
    typeRow->addWidget(DTLbl);
    typeRow->addWidget(DTCB, 1);
    typeRow->addWidget(DTBtn);
    layout->addLayout(typeRow);
    // activated and textEdited report what the user does and not what the code does, so
    // setCurrentIndex and setEditText elsewhere neither request an entry form nor forget the type.
    connect(DTCB, qOverload<int>(&QComboBox::activated), this, [this](int Index) { DTCBCloseUp(Index); });
    connect(DTCB->lineEdit(), &QLineEdit::textEdited, this, [this] { DTCBEdited(); });
    connect(DTBtn, &QToolButton::clicked, this, [this] { DTBtnClick(); });

    PC = new QTabWidget;
    PC->setObjectName(QStringLiteral("PC"));
    TS0 = new QWidget;
    TS0->setObjectName(QStringLiteral("TS0"));
    SBox0 = new QScrollArea(TS0);
    SBox0->setObjectName(QStringLiteral("SBox0"));
    auto* inner = new QWidget;
    // At least 376 wide, the same figure BuildEntryForm assumes while a box has not been laid out.
    inner->setMinimumSize(kBoxWidth - 20, 0);
    SBox0->setWidget(inner);
    SBox0->setWidgetResizable(true);
    auto* tsLayout = new QVBoxLayout(TS0);
    tsLayout->setContentsMargins(0, 0, 0, 0);
    tsLayout->addWidget(SBox0);
    PC->addTab(TS0, QString());
    PC->setVisible(false);
    // Index 0 is this fixed tab. EnsureTab adds the others from 1 on, and ClearEntryForm removes
    // those and keeps this one.
    tabBoxes_.append(SBox0);
    // The page control comes and goes with the entry form; its place stays, so the type row
    // stays at the top.
    auto* pcPlace = new QWidget(this);
    auto* pcLayout = new QVBoxLayout(pcPlace);
    pcLayout->setContentsMargins(0, 0, 0, 0);
    pcLayout->addWidget(PC);
    layout->addWidget(pcPlace, 1);

    RecsChk = new QCheckBox(QStringLiteral("&Apply to 0 Selected Records"), this);
    RecsChk->setObjectName(QStringLiteral("RecsChk"));
    RecsChk->setToolTip(QStringLiteral("Apply Modifications of all Common Fields  to Selected Records"));
    RecsChk->setVisible(false);
    FFChk = new QCheckBox(QStringLiteral("&Field Filtering"), this);
    FFChk->setObjectName(QStringLiteral("FFChk"));
    FFChk->setToolTip(QStringLiteral("Uncheck to Display Full Entry Form"));
    FFChk->setChecked(true);
    FFChk->setVisible(false);
    connect(FFChk, &QCheckBox::clicked, this, [this] { FFChkClick(); });
    auto* checks = new QHBoxLayout;
    checks->addWidget(RecsChk);
    checks->addWidget(FFChk);
    checks->addStretch();
    layout->addLayout(checks);

    auto* buttons = new QHBoxLayout;
    AuditLogBtn = new QPushButton(QStringLiteral("Audit &Log"), this);
    AuditLogBtn->setObjectName(QStringLiteral("AuditLogBtn"));
    OKBtn = new QPushButton(QStringLiteral("&OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setToolTip(QStringLiteral("(Shift-Enter)"));
    // Stays off until BuildEntryForm has put up fields for a known type or record.
    OKBtn->setEnabled(false);
    OKBtn->setAutoDefault(false);
    CancelBtn = new QPushButton(QStringLiteral("&Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    CancelBtn->setAutoDefault(false);
    AuditLogBtn->setAutoDefault(false);
    buttons->addStretch();
    buttons->addWidget(AuditLogBtn);
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    layout->addLayout(buttons);
    connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { reject(); });
    connect(AuditLogBtn, &QPushButton::clicked, this, [this] { AuditLogBtnClick(); });

    const TSVStatusPanel status = MakeStatusPanel(this);
    StatusPanel = status.Panel;
    StatusLbl = status.Label;
    StatusPB = status.PB;
    layout->addWidget(StatusPanel);
}

// A spontaneous show comes from the window system, for example when a minimized window is
// restored. Running FormShow then would reset the check boxes and request the record a second
// time.
void TCheckInFrm::showEvent(QShowEvent* Event)
{
    QDialog::showEvent(Event);
    if (!Event->spontaneous())
        FormShow();
}

// Sets up a form that may have been shown before, from what the caller has put into its members. A
// RecordID means a modification; without one a TargetNode means a check-in aimed at that row, and
// with neither it is a plain check-in. For a modification it also sends the request for the
// record's fields.
void TCheckInFrm::FormShow()
{
    // Has to run before the type row is hidden for a modification further down, since it sets that
    // row's visibility as well.
    if (UploadRetry)
        LeaveUploadRetry();
    UploadRetry = false;
    finished_ = false;
    OKBtn->setText(QStringLiteral("&OK"));
    RecordIDs.clear();
    RecsChk->setChecked(false);
    RecsChk->setVisible(false);
    FFChk->setChecked(true);
    // FieldFiltering reads this visibility, so it has to be settled before a reply builds the
    // entry form.
    FFChk->setVisible(!context_.SavedSearchFieldFilter().isEmpty());
    // An entry form kept from the last showing gets the new file name here. Where there is none
    // yet, findChild gives null and CreateFieldControl sets the name later.
    if (auto* document = findChild<TSVLUS*>(QStringLiteral("LUSDocumentFilename")); document && document->Text() != FileName)
        document->SetText(FileName);
    if (CallerTP)
        TP->LayoutID = CallerTP->LayoutID;
    AuditLogBtn->setVisible(!RecordID.isEmpty());

    const QString fileName = QFileInfo(FileName).fileName();
    if (!RecordID.isEmpty()) {
        setWindowTitle(RecordTitle.isEmpty() ? QStringLiteral("Modify Record #") + RecordID
                                             : QStringLiteral("Modify Record '") + RecordTitle + QStringLiteral("' (#") +
                                                   RecordID + QStringLiteral(")"));
        DTLbl->setVisible(false);
        DTCB->setVisible(false);
        DTBtn->setVisible(false);
        RetrieveRecord();
        if (!context_.CheckedRecordTags().isEmpty()) {
            const qint64 focused = context_.FocusedTag();
            // The focused record is left out, because BuildEntryList adds RecordID to the targets
            // itself. With 5, 6 and 7 checked and 6 focused, the box offers "Apply to 2 Selected
            // Records".
            for (qint64 tag : context_.CheckedRecordTags()) {
                if (tag != focused)
                    RecordIDs.append(QString::number(tag));
            }
            const qsizetype n = RecordIDs.size();
            RecsChk->setText(QStringLiteral("&Apply to ") + QString::number(n) + QStringLiteral(" Selected Record") +
                             (n == 1 ? QString() : QStringLiteral("s")));
            // Where the offer is not made the box stays unchecked, and BuildEntryList then sends
            // RecordID alone although RecordIDs is filled.
            const bool offer = n >= 1 && (context_.ModifySelectedRecords() || ModifyUDFMode);
            RecsChk->setVisible(offer);
            RecsChk->setChecked(offer);
        }
    } else if (TargetNode != 0) {
        const QString container = context_.ResultsCell(TargetNode, ResultsColumn::Title);
        setWindowTitle(FileName.isEmpty() ? QStringLiteral("Check-In into Container '") + container + QStringLiteral("'")
                                          : QStringLiteral("Check-In '") + fileName +
                                                QStringLiteral("' into Container '") + container + QStringLiteral("'"));
    } else {
        setWindowTitle(FileName.isEmpty() ? QStringLiteral("Check-In")
                                          : QStringLiteral("Check-In '") + fileName + QStringLiteral("'"));
    }

    // Submits the entry form without the user. Unless KeepValues is set, the text, number and date
    // fields left from the last document are emptied, the title excepted; yes/no and lookup fields
    // keep what they hold.
    if (AutoSubmit) {
        if (auto* title = findChild<TSVTxt*>(QStringLiteral("TxtTitle")); title && !DefaultTitle.isEmpty())
            title->SetText(DefaultTitle);
        if (!KeepValues) {
            for (TSVTxt* text : TxtFields) {
                if (text->objectName() != QLatin1String("TxtTitle"))
                    text->SetText(QString());
            }
            for (TSVInt* number : IntFields)
                number->SetText(QString());
            for (TSVDTP* date : DateFields)
                date->SetText(QString());
        }
        // Closed to the user while the form submits itself. A refused entry list in OKBtnClick or
        // a failed chain opens it again.
        PC->setEnabled(false);
        // The zero timer lets this show event return first. OKBtnClick may put up a message box or
        // start requests, which needs the form to be fully shown.
        QTimer::singleShot(0, this, [this] { OKBtnClick(); });
    } else {
        PC->setEnabled(true);
    }

    context_.RetrieveFocusedDocument();

    // Types already in the cache fill the combo without a request.
    if (CachedDTs.Count() > 0 && DTCB->itemText(0) == kNotLoaded)
        FillDTCB();

    // The stored placement is applied at the first showing; after that a kept form stays where the
    // user has moved it.
    if (!placementRestored_) {
        placementRestored_ = true;
        RestoreFormPlacement(this, platform::RegistryRoot::CurrentUser, PlacementKey(), QSize(600, 425));
    }
    // Together with the missing close button this takes away the visible ways out; done and
    // closeEvent refuse the others, such as Escape, until the chain has finished.
    if (ModifyDTMode)
        CancelBtn->setEnabled(false);
    if (DTCB->isVisible())
        DTCB->setFocus();
}

// Changing a shown window's flags hides it again, which would leave its modal loop running with
// nothing on screen: the type-change mode drops the close button before the window shows.
void TCheckInFrm::setVisible(bool Visible)
{
    if (Visible && ModifyDTMode && !isVisible())
        setWindowFlag(Qt::WindowCloseButtonHint, false);
    QDialog::setVisible(Visible);
}

void TCheckInFrm::done(int Result)
{
    // A form opened to change the document type cannot be left without finishing.
    if (Result != QDialog::Accepted && ModifyDTMode && !finished_)
        return;
    // Comes before the base class hides the dialog, so the placement is saved from a window that
    // is still on screen.
    FormClose();
    QDialog::done(Result);
}

void TCheckInFrm::closeEvent(QCloseEvent* Event)
{
    if (ModifyDTMode && !finished_) {
        Event->ignore();
        return;
    }
    QDialog::closeEvent(Event);
}

// Both flags hold for one showing; a caller that wants them again has to set them before the next.
void TCheckInFrm::FormClose()
{
    RestrictToDocStatus = false;
    ModifyUDFMode = false;
    SaveFormPlacement(this, platform::RegistryRoot::CurrentUser, PlacementKey());
}

void TCheckInFrm::keyPressEvent(QKeyEvent* Event)
{
    // Enter alone must not press a default button.
    if (Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter)
        return;
    QDialog::keyPressEvent(Event);
}

// The filter sits on the application and therefore sees events of other windows too, which go
// straight to the base class. The combo's list is a window of its own, so it fails the test on
// window() and is let in by name.
bool TCheckInFrm::eventFilter(QObject* Watched, QEvent* Event)
{
    auto* widget = qobject_cast<QWidget*>(Watched);
    if (widget == nullptr || (widget->window() != this && widget != DTCB->view()))
        return QDialog::eventFilter(Watched, Event);
    // The field controls keep their left edge and follow the box's right edge.
    if (Event->type() == QEvent::Resize && IsScrollBoxContent(widget)) {
        // The 30 taken off leave 15 on the left, where BuildEntryForm puts the control, and 15 on
        // the right: a box 400 wide gives controls of 370.
        for (auto* control : widget->findChildren<TSVFieldControl*>(Qt::FindDirectChildrenOnly))
            control->resize(widget->width() - 30, control->height());
    }
    if (Event->type() == QEvent::KeyPress && KeyPreview(Watched, static_cast<QKeyEvent*>(Event)))
        return true;
    // Focus and the opening list may both ask for the types; EnumDTs drops the second call while
    // the first request is pending.
    if ((Watched == DTCB || Watched == DTCB->lineEdit()) && Event->type() == QEvent::FocusIn) {
        if (DTCB->itemText(0) == kNotLoaded)
            EnumDTs();
    }
    if (Watched == DTCB->view() && Event->type() == QEvent::Show) {
        if (DTCB->itemText(0) == kNotLoaded)
            EnumDTs();
    }
    return QDialog::eventFilter(Watched, Event);
}

// True when the key goes no further: Shift+Enter presses OK, Ctrl+F recalls the focused field's
// last value, Enter in the type combo takes the type typed, and characters typed while Ctrl is
// held reach no control. Editing commands (copy, paste, undo ...) are no typed characters.
bool TCheckInFrm::KeyPreview(QObject* Watched, QKeyEvent* Key)
{
    const bool enter = Key->key() == Qt::Key_Return || Key->key() == Qt::Key_Enter;
    const bool ctrl = Key->modifiers().testFlag(Qt::ControlModifier);
    // Tested before the combo's own Enter, so Shift+Enter in the combo presses OK and does not
    // take the type. The key is swallowed even while OK is off.
    if (enter && Key->modifiers().testFlag(Qt::ShiftModifier)) {
        if (OKBtn->isEnabled())
            OKBtnClick();
        return true;
    }
    if (ctrl && Key->key() == Qt::Key_F) {
        RecallField();
        return true;
    }
    // Keys that produce no text, such as the arrows, pass on to the control even with Ctrl held.
    if (ctrl && !Key->text().isEmpty() && !IsEditingCommand(*Key))
        return true;
    if (IsComboKeyTarget(DTCB, Watched) && enter) {
        DTCBEnter();
        return true;
    }
    return false;
}

// Brings TP into a known state for one of the form's own requests and notes the method in
// pendingMethod_, by which TPComplete later tells what the reply is. Headers and parameters are
// cleared here, so callers fill them in after this call and before GetData. Empty ActiveText
// leaves the message as it was.
void TCheckInFrm::PrepareRequest(TKWMethod Method, const QString& ActiveText)
{
    if (CallerTP)
        CopyCheckInConnection(*CallerTP, *TP, false);
    TP->UI.Display = false;
    TP->UI.Parent.IdleMsg = kIdle;
    // Outputs already set are kept, because RequestEntryForm may just have put a caller's label
    // and bar there.
    if (!TP->UI.Parent.StatusLabel)
        TP->UI.Parent.StatusLabel = StatusLbl;
    if (!TP->UI.Parent.PB)
        TP->UI.Parent.PB = StatusPB;
    if (!ActiveText.isEmpty())
        TP->UI.Parent.ActiveMsg = ActiveText;
    TP->Server.Method = Method;
    // No request of the form inherits the header lines of the one before.
    TP->Server.RequestHeaders.clear();
    TP->PostParams.clear();
    // The chain's uploads run on the same component, and a deletion meant for one of them must not
    // carry over to a request that uploads nothing.
    TP->DeleteAfterUpload = false;
    pendingMethod_ = Method;
}

void TCheckInFrm::EnumDTs()
{
    // One request at a time: an entry form on its way is not given up for the type list.
    if (pendingMethod_ != TKWMethod::MethodInvalid || chain_.Running())
        return;
    // Set explicitly, because PrepareRequest would keep a caller's label and bar from an earlier
    // entry form request.
    TP->UI.Parent.StatusLabel = StatusLbl;
    TP->UI.Parent.PB = StatusPB;
    PrepareRequest(TKWMethod::MethodEnumDTs, QStringLiteral("Enumerating Document Types - Waiting on Reply..."));
    TP->Server.RequestHeaders = {QStringLiteral("EF_Exclude: 1")};
    TP->PostParams = {FileName.isEmpty() ? QStringLiteral("0") : QStringLiteral("1")};
    TP->ID = 0;
    TP->GetData();
}

// The reply comes back through TPComplete into BuildEntryForm with ForRecord set, so the fields
// show the record's stored values and not the defaults for a new one.
void TCheckInFrm::RetrieveRecord()
{
    TP->UI.Parent.StatusLabel = StatusLbl;
    TP->UI.Parent.PB = StatusPB;
    PrepareRequest(TKWMethod::MethodGetRecordForModify,
                   QStringLiteral("Retrieving Record #") + RecordID + QStringLiteral(" - Waiting on Reply..."));
    TP->PostParams = {RecordID};
    TP->GetData();
}

// Null outputs select the form's own status row. They are set before PrepareRequest, which keeps
// what it finds. The reply reaches BuildEntryForm with ForRecord false.
void TCheckInFrm::RequestEntryForm(const QString& NewDTID, const QString& NewDTName, QProgressBar* ProgressBar,
                                   QLabel* StatusLabel)
{
    TP->UI.Parent.PB = ProgressBar ? ProgressBar : StatusPB;
    TP->UI.Parent.StatusLabel = StatusLabel ? StatusLabel : StatusLbl;
    PrepareRequest(TKWMethod::MethodGetDEF,
                   NewDTName.isEmpty() ? QString()
                                       : QStringLiteral("Requesting Entry Form for Document Type '") + NewDTName +
                                             QStringLiteral("' - Waiting on Reply..."));
    if (CallerTP) {
        TP->UI.Parent.OnCompleteMsg = CallerTP->UI.Parent.OnCompleteMsg;
        TP->UI.Parent.OnCompleteMsgHwnd = CallerTP->UI.Parent.OnCompleteMsgHwnd;
    }
    // Text that is no whole number goes out as 0: " 42 " gives "AncestorRecID: 42", while "x" or
    // empty text gives "AncestorRecID: 0".
    bool ok = false;
    const int ancestor = AncestorRecID.trimmed().toInt(&ok);
    TP->Server.RequestHeaders = {QStringLiteral("AncestorRecID: ") + QString::number(ok ? ancestor : 0)};
    TP->PostParams = {NewDTID};
    // The focused row's ID goes along as a second parameter when its type is not "0";
    // BuildEntryList takes a row with type "0" for a container.
    const qint64 focused = context_.FocusedTag();
    if (focused != 0 && context_.HasResultsRow(focused) &&
        context_.ResultsCell(focused, ResultsColumn::DocumentType) != QLatin1String("0"))
        TP->PostParams.append(context_.ResultsCell(focused, ResultsColumn::ID));
    TP->GetData();
}

void TCheckInFrm::EnumDTsReply(const QString& ResponseText)
{
    CachedDTs.Items = ReadDTList(ResponseText);
    FillDTCB();
}

// Puts the cached types in place of what the combo held, with its signals blocked. DTName is
// selected when the list has it; otherwise the text that stood in the combo is kept, so typing
// done while the list was loading is not lost.
void TCheckInFrm::FillDTCB()
{
    const QString current = DTCB->currentText();
    QSignalBlocker block(DTCB);
    DTCB->clear();
    for (const TKWCachedDT& dt : CachedDTs.Items)
        DTCB->addItem(dt.Name);
    DTCB->setCurrentIndex(DTCB->findText(DTName));
    // The text is trimmed for the test because the blank row's text is a space, which would
    // otherwise count as typed and keep DTName from showing.
    if (DTCB->currentIndex() < 0)
        DTCB->setEditText(current.trimmed().isEmpty() ? DTName : current);
}

// Once the text no longer stands for a chosen type, nothing may be sent under the old ID. The ID
// and name therefore go together with the entry form and the OK button.
void TCheckInFrm::ForgetDT()
{
    DTID.clear();
    DTName.clear();
    PC->setVisible(false);
    OKBtn->setEnabled(false);
}

void TCheckInFrm::DTCBCloseUp(int Index)
{
    // A blank row chosen before the types have arrived is no type.
    if (Index < 0 || DTCB->itemText(Index) == kNotLoaded)
        return;
    const QString previous = DTID;
    DTName = DTCB->itemText(Index);
    DTID = CachedDTIDByName(DTName);
    if (DTID == QLatin1String("0")) {
        ForgetDT();
        return;
    }
    // Choosing the type already in force keeps the entry form and what was typed into it. After an
    // edit ForgetDT has emptied DTID, so the same choice then requests the form again.
    if (DTID != previous)
        RequestEntryForm(DTID, DTName, nullptr, nullptr);
}

void TCheckInFrm::DTCBEdited()
{
    ForgetDT();
}

// MatchFixedString compares the whole text without regard to case: "invoice" finds "Invoice",
// while "inv" finds nothing and leaves the combo as it is. DTName then takes the list's spelling.
void TCheckInFrm::DTCBEnter()
{
    const int index = DTCB->findText(DTCB->currentText(), Qt::MatchFixedString);
    if (index < 0)
        return;
    DTCB->setCurrentIndex(index);
    DTName = DTCB->itemText(index);
    DTID = CachedDTIDByName(DTName);
    if (DTID != QLatin1String("0"))
        RequestEntryForm(DTID, DTName, nullptr, nullptr);
}

void TCheckInFrm::DTBtnClick()
{
    TSVDTs dts(this);
    dts.setObjectName(QStringLiteral("DTs"));
    dts.UI.Settings.RegKeyPath = PlacementKey() + QStringLiteral("\\DTs");
    if (dts.EnumDTsByClassification(CallerTP, !FileName.isEmpty(), 0, true, true, false) != mrOk)
        return;
    const QList<TSVDTChosenRow> chosen = ChosenDTRows(dts.Items(), TSVDTRowKind::DocumentType, false);
    if (chosen.isEmpty())
        return;
    // The first chosen row decides; its tag is the type's ID and its second cell the name.
    // setEditText does not count as typing, so DTCBEdited does not run and throw the new ID away.
    DTID = QString::number(chosen.first().Tag);
    DTName = chosen.first().Cells.value(1);
    DTCB->setEditText(DTName);
    RequestEntryForm(DTID, DTName, nullptr, nullptr);
}

void TCheckInFrm::AuditLogBtnClick()
{
    // Without the log window there is nowhere to show the log, and without the caller's component
    // no connection to fetch it over.
    if (!ALFrm || !CallerTP)
        return;
    ALFrm->RecordID = RecordID;
    ALFrm->setWindowTitle(QStringLiteral("Audit Log - Record #") + RecordID);
    ALFrm->show();
    ALFrm->GetAuditLog(*CallerTP);
}

void TCheckInFrm::TPComplete(const QString& ResponseText, const QStringList& ResponseHeaders, int ID)
{
    // The chain is asked first. While it runs it claims the reply; when idle it returns false and
    // the reply belongs to the request noted in pendingMethod_.
    if (chain_.Complete(ResponseText, ResponseHeaders, ID)) {
        ListTypesAskedForMeanwhile();
        return;
    }
    // Cleared before the reply is handled, because EnumDTs sends nothing while a method is
    // pending. Left set, it would stop ListTypesAskedForMeanwhile below from asking for the types.
    const TKWMethod method = std::exchange(pendingMethod_, TKWMethod::MethodInvalid);
    switch (method) {
    case TKWMethod::MethodEnumDTs:
        EnumDTsReply(ResponseText);
        break;
    case TKWMethod::MethodGetDEF:
        BuildEntryForm(ResponseText, ResponseHeaders, false);
        break;
    case TKWMethod::MethodGetRecordForModify:
        BuildEntryForm(ResponseText, ResponseHeaders, true);
        break;
    default:
        break;
    }
    ListTypesAskedForMeanwhile();
}

// Entering the type combo while another request was out asked for nothing (one request at a
// time); the focus is still there when that request ends, so the types are asked for now.
void TCheckInFrm::ListTypesAskedForMeanwhile()
{
    const bool inCombo = DTCB->hasFocus() || DTCB->lineEdit()->hasFocus();
    // The visibility test leaves out a form that the end of the chain has just closed and a
    // modification whose type row is hidden.
    if (inCombo && DTCB->isVisible() && DTCB->itemText(0) == kNotLoaded)
        EnumDTs();
}

void TCheckInFrm::TPFailure(const QString& StatusText, int StatusCode, int ID)
{
    // A failed request is no longer pending either; without this EnumDTs would hold back for good.
    // The chain reports its failure through ChainFailed, which shows the message, so returning
    // after it avoids showing one twice.
    pendingMethod_ = TKWMethod::MethodInvalid;
    if (chain_.Failure(StatusText, StatusCode, ID))
        return;
    ShowRequestFailure(this, StatusText, StatusCode, ID);
}

// ---- The run-time entry form ----

bool TCheckInFrm::FieldFiltering() const
{
    // isHidden tells whether the box itself was hidden. isVisible would also be false while the
    // window is not on screen, and filtering would then be missed.
    return !FFChk->isHidden() && FFChk->isChecked() && !context_.SavedSearchFieldFilter().isEmpty();
}

// Empties the form down to its fixed first tab. The controls are deleted at once and not later,
// because the next form gives its controls the same object names and findChild must not meet an
// old one.
void TCheckInFrm::ClearEntryForm()
{
    auto freeAll = [](auto& list) {
        qDeleteAll(list);
        list.clear();
    };
    freeAll(TxtFields);
    freeAll(IntFields);
    freeAll(DateFields);
    freeAll(BoolFields);
    freeAll(LookupFields);
    // One entry for each tab, index 0 being the fixed one; EnsureTab appends to it together with
    // tabBoxes_.
    TabNextTop = {kFirstTop};
    filterTop_ = kFirstTop;
    while (tabBoxes_.size() > 1) {
        QScrollArea* box = tabBoxes_.takeLast();
        QWidget* page = box->parentWidget();
        PC->removeTab(PC->indexOf(page));
        // removeTab takes the page out of the tab widget but does not delete it. Deleting the page
        // takes its scroll box and the content along.
        delete page;
    }
    TabNames.clear();
    focusControl_ = nullptr;
}

QWidget* TCheckInFrm::TabBox(int Tab) const
{
    // Tab has to be an index that EnsureTab returned or one below tabBoxes_.size(); past the end
    // value() gives null, which is used at once.
    return tabBoxes_.value(Tab)->widget();
}

int TCheckInFrm::EnsureTab(const QString& Name)
{
    // The result is an index into tabBoxes_ and TabNextTop, which have to grow together. No name
    // means the fixed tab 0, and a known name gives its position in TabNames plus 1: the second
    // name gives 2, and a new third one gets a page and gives 3.
    if (Name.isEmpty())
        return 0;
    const qsizetype found = TabNames.indexOf(Name);
    if (found >= 0)
        return int(found) + 1;
    TabNames.append(Name);
    const int n = int(TabNames.size());
    TabNextTop.append(kFirstTop);
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("TS%1").arg(n));
    page->setProperty("tag", n);
    auto* box = new QScrollArea(page);
    box->setObjectName(QStringLiteral("SBox%1").arg(n));
    auto* inner = new QWidget;
    inner->setMinimumSize(kBoxWidth - 20, 0);
    box->setWidget(inner);
    box->setWidgetResizable(true);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(box);
    PC->addTab(page, Name);
    tabBoxes_.append(box);
    return n;
}

// Makes the control for one field, files it in the list of its kind and returns it, or returns
// null for a field not offered here, whose row then stays empty. The object names are built from
// the kind and ID, such as "UDFLUS12" or "DTP7", or are fixed, such as "LUSSL". Triggers,
// BuildEntryList and the cache of last values find the controls by these names, so they have to
// change together.
TSVFieldControl* TCheckInFrm::CreateFieldControl(const TEFField& Field, QWidget* Parent, bool ForRecord)
{
    const QString id = Field.IDText;
    const bool creating = RecordID.isEmpty();
    // Common set-up of the lookup controls. OnValueChange is in place before the cases below set a
    // value, so a change reported while the form is being built already runs through
    // LookupTrigger.
    auto lookup = [&](const QString& Name, TKWSVLUSStyle Style) {
        auto* control = new TSVLUS(Parent);
        control->setObjectName(Name);
        control->SetStyle(Style);
        control->ID = Field.ID;
        control->TP = CallerTP;
        // The drop-down requests report in the form, and leave the caller's outputs alone.
        control->StatusLabel = StatusLbl;
        control->StatusPB = StatusPB;
        control->SetCaption(Field.Caption);
        control->OnValueChange = [this, control](QObject*) { LookupValueChange(control); };
        LookupFields.append(control);
        return control;
    };
    switch (Field.Type) {
    case EFType::Text: {
        auto* text = new TSVTxt(Parent);
        text->setObjectName(QStringLiteral("Txt") + id);
        text->ID = Field.ID;
        text->Required = Field.Required;
        text->InheritFN = Field.InheritFileName;
        // On a new record a field that inherits the file name takes it in place of its default
        // value: "Plan 3.pdf" gives "Plan 3". On an existing record the stored value stands.
        if (!ForRecord && Field.InheritFileName)
            text->SetText(FileNameNoExt(FileName));
        if (Field.HasValue && (!Field.InheritFileName || ForRecord))
            text->SetText(Field.Value);
        text->SetCaption(Field.Caption);
        TxtFields.append(text);
        return text;
    }
    case EFType::Title: {
        auto* title = new TSVTxt(Parent);
        title->setObjectName(QStringLiteral("TxtTitle"));
        // The ID -2 tells the title from the numbered fields; BuildEntryList sends a text control
        // with this ID as EFType::Title.
        title->ID = -2;
        // The last text set wins: the field's own value comes before DefaultTitle, and for a new
        // record without either the bare file name is used.
        title->SetText(DefaultTitle);
        if (!ForRecord && DefaultTitle.isEmpty())
            title->SetText(FileNameNoExt(FileName));
        if (Field.HasValue)
            title->SetText(Field.Value);
        title->SetCaption(Field.Caption);
        TxtFields.append(title);
        return title;
    }
    case EFType::Integer: {
        auto* number = new TSVInt(Parent);
        number->setObjectName(QStringLiteral("Int") + id);
        number->ID = Field.ID;
        // A limit that does not read as a number is not set, which leaves the control its own.
        if (auto min = FieldTextToInt(Field.Minimum))
            number->SetMin(*min);
        if (auto max = FieldTextToInt(Field.Maximum))
            number->SetMax(*max);
        number->SetText(Field.Value);
        number->SetCaption(Field.Caption);
        number->Required = Field.Required;
        IntFields.append(number);
        return number;
    }
    case EFType::Date: {
        auto* date = new TSVDTP(Parent);
        date->setObjectName(QStringLiteral("DTP") + id);
        date->ID = Field.ID;
        date->SetCaption(Field.Caption);
        date->Required = Field.Required;
        // A field that drives no other gets the text "0" here and not an empty one, which is why
        // DateTrigger tests for both.
        date->TriggerUDF = QString::number(Field.DrivenFieldID);
        date->TriggerOffset = Field.OffsetDays;
        date->OnTextChange = [this, date](QObject*) { DateTrigger(date); };
        date->OnValueChange = [this, date](QObject*) { DateTrigger(date); };
        date->SetText(Field.Value);
        DateFields.append(date);
        return date;
    }
    case EFType::YesNo: {
        auto* check = new TSVBool(Parent);
        check->setObjectName(QStringLiteral("Bool") + id);
        check->ID = Field.ID;
        if (Field.HasValue)
            check->SetChecked(Field.Value == QLatin1String("1"));
        check->SetCaption(Field.Caption);
        BoolFields.append(check);
        return check;
    }
    case EFType::LookupSet: {
        TSVLUS* set = lookup(QStringLiteral("UDFLUS") + id, TKWSVLUSStyle::LUSStyleUDFLUS);
        set->SetID(Field.ID);
        set->SetText(Field.Value);
        set->OrigVal = Field.Value;
        set->Required = Field.Required;
        set->TriggerLUI = Field.TriggerValue;
        set->TriggerUDF = Field.TriggerFieldID ? QString::number(Field.TriggerFieldID) : QString();
        set->TriggerVal = Field.TriggerSetValue;
        // Slots 1 and 2 mark fields that depend on the MDT value. The name is kept and not a
        // pointer, so after the form is rebuilt a lookup by name finds the current control or
        // none.
        if (Field.MDTLinkSlot == 1)
            MDTLinkedLookup1 = set->objectName();
        else if (Field.MDTLinkSlot == 2)
            MDTLinkedLookup2 = set->objectName();
        set->UDFLUSEnumOnFocus = true;
        return set;
    }
    case EFType::SecurityLevel: {
        SLID = Field.Value;
        TSVLUS* level = lookup(QStringLiteral("LUSSL"), TKWSVLUSStyle::LUSStyleSecurityLevel);
        level->SetValue({Field.Value});
        level->SetText(Field.ValueName);
        return level;
    }
    case EFType::SecurityFlags: {
        SFNames.clear();
        SFIDs = IDsOf(Field.Entries, &SFNames);
        TSVLUS* flags = lookup(QStringLiteral("LUSSF"), TKWSVLUSStyle::LUSStyleSecurityFlags);
        flags->SetValue(SFIDs);
        flags->SetText(WriteCommaText(SFNames));
        return flags;
    }
    case EFType::SecurityGroup: {
        // In TypeChooserMode the groups in force are kept when another type is chosen, so the
        // field shows SGIDs as it stands and not the new form's groups.
        if (!TypeChooserMode) {
            SGNames.clear();
            SGIDs = IDsOf(Field.Entries, &SGNames);
        }
        TSVLUS* groups = lookup(QStringLiteral("LUSSG"), TKWSVLUSStyle::LUSStyleSecurityGroup);
        groups->SetValue(SGIDs);
        groups->SetText(WriteCommaText(SGNames));
        return groups;
    }
    case EFType::Container: {
        // The container is offered for a new record. On a modification the control is missing, so
        // Shown is false and BuildEntryList sends the keep value for it.
        if (!creating)
            return nullptr;
        TSVLUS* container = lookup(QStringLiteral("LUSContainer"), TKWSVLUSStyle::LUSStyleContainer);
        container->SetValue({Field.Value});
        container->SetText(Field.ValueName);
        return container;
    }
    case EFType::DocumentFile: {
        if (!CurrentProfile.CreateDocument)
            return nullptr;
        TSVLUS* file = lookup(QStringLiteral("LUSDocumentFilename"), TKWSVLUSStyle::LUSStyleDocumentFilename);
        file->SetText(FileName);
        return file;
    }
    case EFType::DocumentContents: {
        if (!creating)
            return nullptr;
        // A text file is its own contents. The chain then sends it twice, first as the document
        // and then for indexing.
        if (FileName.endsWith(QStringLiteral(".txt"), Qt::CaseInsensitive))
            ContentFilename = FileName;
        TSVLUS* contents = lookup(QStringLiteral("LUSDocumentContents"), TKWSVLUSStyle::LUSStyleDocumentContents);
        contents->SetText(ContentFilename);
        return contents;
    }
    case EFType::PhysicalLocation: {
        PLID = Field.Value;
        TSVLUS* location = lookup(QStringLiteral("LUSPhysicalLocation"), TKWSVLUSStyle::LUSStylePhysicalLocation);
        location->SetValue({Field.Value});
        location->SetText(Field.ValueName);
        return location;
    }
    case EFType::MDT: {
        TSVLUS* mdt = lookup(QStringLiteral("LUSMDT"), TKWSVLUSStyle::LUSStyleMDT);
        // DefinedMDTValue keeps what the form came with, so RecheckMDT can tell whether the value
        // has been changed since.
        if (Field.HasValue) {
            MDTValue = Field.Value;
            DefinedMDTValue = Field.Value;
        }
        if (!Field.Value.isEmpty()) {
            mdt->SetText(Field.ValueName);
            mdt->SetValue(ReadCommaText(Field.Value));
        }
        // The record's name shows whether or not its students are cached yet; where they are, the
        // list shows the record's own row.
        if (context_.CRCMode())
            mdt->LoadMDTItemsReporting(*StatusLbl);
        mdt->SetCaption(CurrentProfile.MDTName);
        mdt->MDTName = CurrentProfile.MDTName;
        mdt->Required = true;
        mdt->AllowMDTMultiSelect = !ForRecord;
        mdt->AllowManualInput = context_.CRCMode();
        mdt->MDTEnumOnFocus = context_.CRCMode();
        return mdt;
    }
    case EFType::Hold: {
        TSVLUS* hold = lookup(QStringLiteral("LUSHold"), TKWSVLUSStyle::LUSStyleHold);
        if (Field.HasValue) {
            hold->SetValue({Field.Value});
            hold->SetText(Field.ValueName);
        }
        return hold;
    }
    case EFType::RetentionSchedule: {
        RSID = Field.Value;
        TSVLUS* schedule = lookup(QStringLiteral("LUSRetentionSchedule"), TKWSVLUSStyle::LUSStyleRetentionSchedule);
        schedule->SetValue({Field.Value});
        schedule->SetText(Field.ValueName);
        return schedule;
    }
    default:
        return nullptr;
    }
}

// Replaces the entry form with the one in the reply. The reply is read completely before anything
// changes, so an unreadable one leaves the old form in place. The head's values are taken first,
// then the controls are made and placed field by field; sizing, triggers, linked lookups and focus
// wait until all of them exist.
void TCheckInFrm::BuildEntryForm(const QString& ResponseText, const QStringList& ResponseHeaders, bool ForRecord)
{
    TEntryForm form;
    QString error;
    if (!ReadEntryForm(ResponseText, ResponseHeaders, form, error)) {
        qCWarning(lcCheckIn) << "The entry form could not be read:" << error;
        Warn(this, error, true);
        return;
    }
    DTCB->setEditText(DTName);
    PC->setVisible(true);
    // No repainting while the fields change. The return for an unreadable reply lies before this,
    // so the call that turns updates on again is reached.
    PC->setUpdatesEnabled(false);
    ClearEntryForm();
    // The fields the entry form names no tab for are the document type's own.
    PC->setTabText(PC->indexOf(TS0), DTName.isEmpty() ? QStringLiteral("General") : DTName);

    // The head's values serve settings that have no field on the form: a new record is sent with
    // them. Where the form has such a field, CreateFieldControl sets the member again from that
    // field.
    SLID = form.Head.SLID;
    SFNames.clear();
    SFIDs = IDsOf(form.Head.SecurityFlags, &SFNames);
    if (!TypeChooserMode) {
        SGNames.clear();
        SGIDs = IDsOf(form.Head.SecurityGroups, &SGNames);
    }
    PLID = form.Head.PLID;
    RSID = form.Head.RSID;
    MDTValue.clear();
    MDTLinkedLookup1.clear();
    MDTLinkedLookup2.clear();

    const bool filtering = FieldFiltering();
    const QStringList filter = context_.SavedSearchFieldFilter();
    QStringList captions;
    for (const TEFField& field : form.Fields) {
        // In this mode the form consists of the one field that CurrentProfile.ChangeUDFID names.
        // Skipped fields take no row, so it sits at the top.
        if (ModifyUDFMode && field.IDText != CurrentProfile.ChangeUDFID)
            continue;
        // With filtering on, all fields go on the first tab, so the few that show stand together.
        const int tab = filtering ? 0 : EnsureTab(field.Tab);
        captions.append(field.Caption);
        TSVFieldControl* control = field.HasControl ? CreateFieldControl(field, TabBox(tab), ForRecord) : nullptr;
        if (control) {
            // A box not laid out yet may report a smaller width, so 376 is taken as the least,
            // which gives a control of 346.
            const int width = std::max(kBoxWidth - 20, TabBox(tab)->width()) - 30;
            int top = TabNextTop[tab];
            // Visible fields close up at filterTop_, while the "tag" property keeps the row each
            // has in the full form, to which FFChkClick moves it back. With rows at 20, 50 and 80
            // and just the third in the filter, the third is placed at 20 and keeps 80 as its tag.
            if (filtering) {
                const bool visible = filter.contains(field.IDText);
                control->setVisible(visible);
                top = filterTop_;
                if (visible)
                    filterTop_ += kRowStep;
                control->setProperty("tag", TabNextTop[tab]);
            } else {
                control->setProperty("tag", top);
                // Children added to a shown window stay hidden until told otherwise.
                control->setVisible(true);
            }
            control->setGeometry(15, top, width, control->sizeHint().height());
            if (!focusControl_)
                focusControl_ = control;
        }
        // A line without a control still takes its row.
        TabNextTop[tab] += kRowStep;
    }
    // The height fits the full layout even while fields are filtered out, so FFChkClick need not
    // change it. Three rows leave the next top at 110 and make the content 140 high.
    for (int tab = 0; tab < tabBoxes_.size(); ++tab) {
        TabBox(tab)->setMinimumHeight(std::max(TabNextTop.value(tab), filterTop_) + kRowStep);
        TKWFollowInTabOrder(tabBoxes_[tab], TabBox(tab)->findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
    }

    // The widest caption of the whole form is given to the controls on each tab, so their input
    // parts line up.
    const QString longestCaption = WidestCaption(QFontMetrics(font()), captions);
    for (TSVTxt* text : TxtFields) {
        text->SetSizingCaption(longestCaption);
        text->LoadHistory();
    }
    for (TSVInt* number : IntFields) {
        number->SetSizingCaption(longestCaption);
        number->LoadHistory();
    }
    for (TSVDTP* date : DateFields) {
        date->SetSizingCaption(longestCaption);
        // Run now that the date controls all exist: while they were being made, a driven date
        // further down the form could not be found yet.
        if (!date->Text().isEmpty() && date->TriggerUDF != QLatin1String("0"))
            DateTrigger(date);
    }
    for (TSVBool* check : BoolFields)
        check->SetSizingCaption(longestCaption);
    for (TSVLUS* lookup : LookupFields)
        lookup->SetSizingCaption(longestCaption);
    PC->setUpdatesEnabled(true);

    // When the fields all name tabs of their own, the first tab is empty and is hidden. It is not
    // removed, because ClearEntryForm and the next entry form count on it.
    const int firstTab = PC->indexOf(TS0);
    const bool firstTabUsed = !TabBox(0)->findChildren<TSVFieldControl*>(Qt::FindDirectChildrenOnly).isEmpty();
    PC->setTabVisible(firstTab, firstTabUsed);
    // A new record needs the ID of a type and a modification the ID of its record; with neither
    // there is nothing to send the fields for.
    OKBtn->setEnabled(IsNonZeroInteger(DTID) || !RecordID.isEmpty());

    // A lookup-set field whose rows are already known takes the focus once, so that its text is
    // matched against them, the caret at its start.
    for (TSVLUS* lookup : LookupFields) {
        if (lookup->Style() != TKWSVLUSStyle::LUSStyleUDFLUS || lookup->ComboBox->count() == 0 ||
            lookup->ComboBox->itemText(0).trimmed().isEmpty())
            continue;
        lookup->SetFocus();
        if (QLineEdit* edit = lookup->ComboBox->lineEdit())
            edit->setCursorPosition(0);
    }
    // Done after the loop because the MDT field may stand below the lookups linked to it. Without
    // an MDT value the linked fields are disabled.
    for (const QString& name : {MDTLinkedLookup1, MDTLinkedLookup2}) {
        if (auto* linked = name.isEmpty() ? nullptr : findChild<TSVLUS*>(name)) {
            linked->SetMDTID(MDTValue);
            linked->setEnabled(!MDTValue.isEmpty());
        }
    }
    // FormShow hides the type row for a modification; a form with TempDT brings it back so that a
    // type can be chosen. BuildEntryList then sends that type in a header, and TypeChooserMode
    // keeps the security groups when the chosen type's form replaces this one.
    if (form.TempDT) {
        TypeChooserMode = true;
        DTLbl->setVisible(true);
        DTCB->setVisible(true);
        DTBtn->setVisible(true);
        DTCB->setFocus();
    } else if (focusControl_) {
        static_cast<TSVFieldControl*>(focusControl_.data())->SetFocus();
    }
}

// Each change starts with an empty list, so the limit of one firing for a field holds within one
// run of triggers and not for later changes.
void TCheckInFrm::LookupValueChange(TSVLUS* Lookup)
{
    QList<int> visited;
    LookupTrigger(Lookup, visited);
}

// Brings the form's state in line with a changed lookup. A built-in field has its EFType as its ID
// and copies its value into the member that BuildEntryList or OKBtnClick sends; after that it
// returns. Other lookups go on to the trigger part, which may set a second field and call this
// method again for it.
void TCheckInFrm::LookupTrigger(TSVLUS* Lookup, QList<int>& Visited)
{
    const QString first = Lookup->Value().value(0);
    switch (Lookup->ID) {
    case EFType::RetentionSchedule:
        RSID = first;
        return;
    case EFType::MDT: {
        MDTValue = WriteCommaText(Lookup->Value());
        for (const QString& name : {MDTLinkedLookup1, MDTLinkedLookup2}) {
            if (auto* linked = name.isEmpty() ? nullptr : findChild<TSVLUS*>(name)) {
                linked->SetMDTID(MDTValue);
                // Linked lookups work for exactly one MDT entry. With two picked, MDTValue is a
                // list such as "4,9" and the fields are disabled.
                linked->setEnabled(Lookup->Value().size() == 1);
            }
        }
        return;
    }
    case EFType::PhysicalLocation:
        PLID = first;
        return;
    case EFType::DocumentContents:
        ContentFilename = Lookup->Text();
        return;
    case EFType::DocumentFile:
        FileName = Lookup->Text();
        // Fields that inherit the file name follow the new file, and text typed into them is
        // overwritten.
        for (TSVTxt* text : TxtFields) {
            if (text->InheritFN)
                text->SetText(FileNameNoExt(FileName));
        }
        return;
    case EFType::SecurityGroup:
        SGIDs = Lookup->Value();
        return;
    case EFType::SecurityFlags:
        SFIDs = Lookup->Value();
        return;
    case EFType::SecurityLevel:
        SLID = first;
        return;
    default:
        break;
    }
    // A trigger may set a field whose own trigger sets this one again: each field fires once
    // per change.
    if (Visited.contains(Lookup->ID))
        return;
    Visited.append(Lookup->ID);
    // If this lookup has TriggerLUI "Yes", TriggerUDF "15" and TriggerVal "Open", choosing "Yes"
    // sets "UDFLUS15" to "Open" and then runs that field's own trigger. Where no lookup has the
    // name, a date control "DTP15" is tried.
    if (Lookup->TriggerUDF.isEmpty() || Lookup->Text() != Lookup->TriggerLUI)
        return;
    if (auto* target = findChild<TSVLUS*>(QStringLiteral("UDFLUS") + Lookup->TriggerUDF)) {
        target->SetText(Lookup->TriggerVal);
        LookupTrigger(target, Visited);
    } else if (auto* date = findChild<TSVDTP*>(QStringLiteral("DTP") + Lookup->TriggerUDF)) {
        date->SetText(Lookup->TriggerVal);
    }
}

void TCheckInFrm::DateTrigger(TSVDTP* Date)
{
    if (Date->Text().isEmpty() || Date->TriggerUDF.isEmpty() || Date->TriggerUDF == QLatin1String("0"))
        return;
    // The driven date becomes this date plus the offset in days: 1 March with an offset of 30
    // gives 31 March. A field that names itself is left out, since setting it would report a
    // change and run this again.
    if (auto* target = findChild<TSVDTP*>(QStringLiteral("DTP") + Date->TriggerUDF); target && target != Date)
        target->SetValue(Date->Value() + Date->TriggerOffset);
}

// Filtering can be turned off but not on again here: the box disappears and the saved search's
// filter is cleared. The offer to apply the changes to the selected records goes with it, after a
// question if it was checked.
void TCheckInFrm::FFChkClick()
{
    if (FFChk->isChecked())
        return;
    if (RecsChk->isChecked()) {
        const QString question = QStringLiteral(
            "'Apply to Selected Records' depends on 'Field Filtering'.  Disabling 'Field Filtering' will disable "
            "'Apply to Selected Records' as well.  Would you like to proceed?");
        if (!platform::Dialogs::askYesNo(question, this, true)) {
            // setChecked does not emit clicked, so putting the check back does not run this method
            // again.
            FFChk->setChecked(true);
            return;
        }
    }
    RecsChk->setChecked(false);
    RecsChk->setVisible(false);
    FFChk->setVisible(false);
    context_.ClearSavedSearchFieldFilter();
    const auto restore = [](QWidget* control) {
        control->move(control->x(), control->property("tag").toInt());
        control->setVisible(true);
    };
    for (auto* c : TxtFields) restore(c);
    for (auto* c : IntFields) restore(c);
    for (auto* c : DateFields) restore(c);
    for (auto* c : BoolFields) restore(c);
    for (auto* c : LookupFields) restore(c);
}

// Puts back what CacheFieldValue stored for the focused field. CachedFieldIndex counts from 1 and
// gives 0 when nothing is stored, hence the entry - 1 when reading the cache.
void TCheckInFrm::RecallField()
{
    QWidget* focused = QApplication::focusWidget();
    if (!focused)
        return;
    if (focused == DTCB || focused == DTCB->lineEdit()) {
        const int entry = CachedFieldIndex(QStringLiteral("DT"));
        if (entry == 0)
            return;
        const TKWCachedField& field = CachedFields.Items[entry - 1];
        const int row = DTCB->findText(field.Text);
        if (row < 0)
            return;
        DTCB->setCurrentIndex(row);
        // Setting the index in code does not emit activated, so name, ID and request have to
        // follow here as DTCBCloseUp would do them.
        DTName = field.Text;
        DTID = field.Value;
        RequestEntryForm(DTID, DTName, nullptr, nullptr);
        return;
    }
    if (!SBox0->isAncestorOf(focused))
        return;
    // The focus lies on an edit or combo inside a field control, so the parents are walked up to
    // the control that holds it.
    TSVFieldControl* control = nullptr;
    for (QWidget* w = focused; w && !control; w = w->parentWidget())
        control = qobject_cast<TSVFieldControl*>(w);
    if (!control)
        return;
    const int entry = CachedFieldIndex(control->objectName());
    if (entry == 0)
        return;
    const TKWCachedField& field = CachedFields.Items[entry - 1];
    // The stored kind has to fit the control: 0 for text, 1 for numbers, 2 for dates and 4 for
    // lookups, as BuildEntryList and ValidateLookups store them. An entry of another kind is
    // ignored.
    if (auto* text = qobject_cast<TSVTxt*>(control); text && field.Kind == 0) {
        text->SetText(field.Text);
    } else if (auto* number = qobject_cast<TSVInt*>(control); number && field.Kind == 1) {
        number->SetText(field.Text);
        if (auto value = FieldTextToInt(field.Value))
            number->SetValue(*value);
    } else if (auto* date = qobject_cast<TSVDTP*>(control); date && field.Kind == 2) {
        date->SetText(field.Text);
        if (auto value = StrToDate(field.Value))
            date->SetValue(*value);
    } else if (auto* lookup = qobject_cast<TSVLUS*>(control); lookup && field.Kind == 4) {
        lookup->AllowManualInput = true;
        lookup->SetText(field.Text);
        lookup->SetValue(ReadCommaText(field.Value));
    }
}

// ---- OK ----

bool TCheckInFrm::Shown(QWidget* Control) const
{
    // A create sends every built-in value; a modify leaves alone what the form does not show.
    return RecordID.isEmpty() || (Control && !Control->isHidden());
}

// The tab holding the control is brought forward first, since a control on a hidden page cannot
// show the focus.
void TCheckInFrm::ShowField(TSVFieldControl* Control)
{
    for (int tab = 0; tab < tabBoxes_.size(); ++tab) {
        if (tabBoxes_[tab]->isAncestorOf(Control))
            PC->setCurrentIndex(PC->indexOf(tabBoxes_[tab]->parentWidget()));
    }
    Control->SetFocus();
}

void TCheckInFrm::RefuseField(TSVFieldControl* Control, const QString& Message)
{
    ShowField(Control);
    Warn(this, Control->FieldMessage(Message), true);
}

bool TCheckInFrm::RecheckLookupSet(TSVLUS* Lookup)
{
    switch (RecheckLUSText(Lookup)) {
    case TLUSTextCheck::Valid:
        return true;
    case TLUSTextCheck::ValueRequired:
        RefuseField(Lookup, QStringLiteral("A value is required for this field."));
        return false;
    case TLUSTextCheck::NotValid:
        break;
    }
    RefuseField(Lookup, QStringLiteral("'") + Lookup->Text() + QStringLiteral("' is not a valid value."));
    return false;
}

// In CRC mode a single entry whose text matches no row gets a second chance: the items are loaded
// again and the typed name is looked up in the refreshed cache. Otherwise just a required field
// without a value is refused. MDTValue is written in both cases that pass.
bool TCheckInFrm::RecheckMDT(TSVLUS* Lookup)
{
    if (Lookup->Value().size() == 1 && context_.CRCMode() && !Lookup->MatchText()) {
        // Kept before Clear, because the typed name is needed for the lookup, the message and the
        // text set afterwards.
        const QString typed = Lookup->Text();
        Lookup->Clear();
        Lookup->ReloadItems();
        WaitWhileLoading(Lookup);
        Lookup->LoadMDTItems();
        const QString id = CachedMDTIDByName(typed);
        if (id == QLatin1String("0")) {
            RefuseField(Lookup, QStringLiteral("'") + typed + QStringLiteral("' is not a valid value."));
            return false;
        }
        Lookup->SetText(typed);
        Lookup->SetValue(Lookup->Value() + QStringList{id});
    } else if (Lookup->Required && Lookup->Value().isEmpty()) {
        RefuseField(Lookup, QStringLiteral("A value is required for this field."));
        return false;
    }
    MDTValue = WriteCommaText(Lookup->Value());
    // The text is resolved only when the value differs from the one the form was defined with.
    if (MDTValue != DefinedMDTValue && !Lookup->ResolveMDTText())
        return false;
    return true;
}

// Runs after BuildEntryList has set its defaults and overwrites those for container, MDT and hold.
// Hidden lookups are skipped, so their defaults stand. The first field refused ends the check, and
// false makes BuildEntryList drop the whole entry.
bool TCheckInFrm::ValidateLookups(TRecordEntryList& List)
{
    for (TSVLUS* lookup : LookupFields) {
        if (lookup->isHidden())
            continue;
        switch (lookup->Style()) {
        case TKWSVLUSStyle::LUSStyleContainer:
            if (!lookup->Text().isEmpty()) {
                // A container picked in the field replaces the one the check-in was aimed at in
                // both entries. An empty field sends "0" as the container and leaves the parent
                // entry as BuildEntryList set it.
                const QString container = lookup->Value().value(0).trimmed();
                List.Set(TEntryPos::Container, container);
                List.Set(TEntryPos::ParentContainer, container);
            } else {
                List.Set(TEntryPos::Container, QStringLiteral("0"));
            }
            break;
        case TKWSVLUSStyle::LUSStyleUDFLUS:
            if (!RecheckLookupSet(lookup))
                return false;
            List.AddValue(EFType::LookupSet, QString::number(lookup->ID), lookup->Text());
            CacheFieldValue(lookup->ID, lookup->objectName(), 4, lookup->Text(), lookup->Text());
            break;
        case TKWSVLUSStyle::LUSStyleMDT:
            if (!RecheckMDT(lookup))
                return false;
            List.Set(TEntryPos::MDT, MDTValue);
            CacheFieldValue(lookup->ID, lookup->objectName(), 4, lookup->Text(), MDTValue);
            break;
        case TKWSVLUSStyle::LUSStyleHold:
            if (lookup->Required && lookup->Text().isEmpty()) {
                RefuseField(lookup, QStringLiteral("A value is required for this field."));
                return false;
            }
            if (!lookup->Text().isEmpty())
                List.Set(TEntryPos::Hold, lookup->Value().value(0));
            break;
        case TKWSVLUSStyle::LUSStyleRetentionSchedule:
            // Just the required test is needed here; the value itself goes out through RSID, which
            // LookupTrigger keeps current.
            if (lookup->Required && lookup->Text().isEmpty()) {
                RefuseField(lookup, QStringLiteral("A value is required for this field."));
                return false;
            }
            break;
        default:
            break;
        }
    }
    return true;
}

// Fills List and Headers from the form, or returns false when a field is refused. The entries with
// a fixed position are set first, then the controls add or overwrite theirs kind by kind. Text,
// number and date fields are each checked as a whole kind before the first of them is added.
// History and cached values are written along the way, so those of an earlier kind are remembered
// even if a later kind is refused.
bool TCheckInFrm::BuildEntryList(TRecordEntryList& List, QStringList& Headers)
{
    const bool creating = RecordID.isEmpty();
    if (!creating) {
        QStringList targets;
        // The opened record comes last in the list: with 5 and 7 in RecordIDs and 6 open, the
        // target entry is "5,7,6".
        if (!RecordIDs.isEmpty() && RecsChk->isChecked())
            targets = RecordIDs;
        targets.append(RecordID);
        List.Set(TEntryPos::Target, targets.size() == 1 ? RecordID : WriteCommaText(targets));
        // The target entry of a modification holds record IDs, so a newly chosen type has to
        // travel in a header line.
        if (DTCB->isVisible() && IsPositiveInteger(DTID))
            Headers.append(NewDTHeader(DTID));
    } else {
        if (!IsNonZeroInteger(DTID)) {
            Warn(this, QStringLiteral("Please reselect a Document Type"), true);
            return false;
        }
        List.Set(TEntryPos::Target, DTID);
    }

    // Finds controls by the names CreateFieldControl gave them. A missing control counts as shown
    // on a create, which sends the value from the form's head, and as not shown on a modification,
    // which sends the keep text.
    const auto shown = [this](const char* name) { return Shown(findChild<QWidget*>(QLatin1String(name))); };
    const QString keep = KeepValueText();
    List.Set(TEntryPos::SecurityLevel, shown("LUSSL") ? SLID : keep);
    List.Set(TEntryPos::SecurityFlags, shown("LUSSF") ? WriteCommaText(SFIDs) : keep);
    if (shown("LUSSG"))
        List.SetSecurityGroupIDs(SGIDs);
    else
        List.Set(TEntryPos::SecurityGroups, keep);
    List.Set(TEntryPos::Title, shown("TxtTitle") ? QString() : keep);
    List.Set(TEntryPos::Container, shown("LUSContainer") ? QString() : keep);
    List.Set(TEntryPos::PhysicalLocation, shown("LUSPhysicalLocation") ? PLID : keep);
    // A container row's tag is its ID plus kContainerTagOffset, so taking the offset off gives the
    // ID back. A target that is a record row, or no target, gives "0".
    const bool targetIsContainer =
        TargetNode != 0 && context_.ResultsCell(TargetNode, ResultsColumn::DocumentType) == QLatin1String("0");
    List.Set(TEntryPos::ParentContainer,
             targetIsContainer ? QString::number(TargetNode - kContainerTagOffset) : QStringLiteral("0"));
    List.Set(TEntryPos::MDT, shown("LUSMDT") ? MDTValue : keep);
    // Only a visible hold control counts, also on create.
    auto* hold = findChild<QWidget*>(QStringLiteral("LUSHold"));
    List.Set(TEntryPos::Hold, hold && !hold->isHidden() ? QString() : keep);
    List.Set(TEntryPos::RetentionSchedule, shown("LUSRetentionSchedule") ? RSID : keep);

    // The controls' own checks show their boxes; the form brings the field at fault forward.
    for (TSVTxt* text : TxtFields) {
        if (!text->Validate(false)) {
            ShowField(text);
            return false;
        }
    }
    for (TSVTxt* text : TxtFields) {
        if (text->isHidden())
            continue;
        const QString value = text->Text().trimmed();
        if (text->objectName() == QLatin1String("TxtTitle"))
            List.Set(TEntryPos::Title, value);
        // A title goes out twice, in its fixed position and here among the values; the ID -2
        // selects the kind for the second.
        List.AddValue(text->ID == -2 ? EFType::Title : EFType::Text, QString::number(text->ID), value);
        text->SaveHistory();
        CacheFieldValue(text->ID, text->objectName(), 0, text->Text(), text->Text());
    }
    for (TSVInt* number : IntFields) {
        if (!number->Validate(false)) {
            ShowField(number);
            return false;
        }
    }
    for (TSVInt* number : IntFields) {
        if (number->isHidden())
            continue;
        List.AddValue(EFType::Integer, QString::number(number->ID), number->Text());
        number->SaveHistory();
        // The value is stored next to the text because RecallField sets both again.
        CacheFieldValue(number->ID, number->objectName(), 1, number->Text(), QString::number(number->Value()));
    }
    for (TSVDTP* date : DateFields) {
        if (!date->Validate(false)) {
            ShowField(date);
            return false;
        }
    }
    for (TSVDTP* date : DateFields) {
        if (date->isHidden())
            continue;
        List.AddValue(EFType::Date, QString::number(date->ID), date->Text());
        // RecallField reads this stored value back with StrToDate, so it is the date as text,
        // without surrounding blanks.
        CacheFieldValue(date->ID, date->objectName(), 2, date->Text(), date->Text().trimmed());
    }
    // An unchecked box is sent as "0" and not left out, so a modification can turn a value off.
    // Hidden boxes are left out.
    for (TSVBool* check : BoolFields) {
        if (!check->isHidden())
            List.AddValue(EFType::YesNo, QString::number(check->ID),
                          check->Checked() ? QStringLiteral("1") : QStringLiteral("0"));
    }
    if (!ValidateLookups(List))
        return false;
    if (DTCB->isVisible())
        CacheFieldValue(kCachedDTFieldID, QStringLiteral("DT"), kCachedDTFieldID, DTName, DTID);
    // FileName alone decides: a contents file without a document counts as no document here.
    Headers.append(DocFollowsHeader(!FileName.isEmpty()));
    return true;
}

// Does nothing while an entry is being checked or the chain is running, sends the document again
// after a failed upload, closes a finished form, and otherwise checks the entry and starts the
// chain. Shift+Enter and AutoSubmit call it too, so these cases are told apart here and not by the
// button's state.
void TCheckInFrm::OKBtnClick()
{
    if (validating_ || chain_.Running())
        return;
    if (UploadRetry) {
        chain_.RetryDocument();
        return;
    }
    if (finished_) {
        accept();
        return;
    }
    // Before anything is sent, the lookups of the entry form included: a record made for a file
    // that cannot go would stay without its document.
    if (const QString refusal = FirstUploadRefusal({FileName, ContentFilename}); !refusal.isEmpty()) {
        qCWarning(lcCheckIn).noquote() << "Check-in refused before its record:" << refusal;
        Warn(this, refusal, true);
        return;
    }
    // Checking can put up message boxes or wait for a reload, and events may be handled meanwhile.
    // The flag makes a second OK arriving then return at once. It is reset before the result is
    // looked at, so a refusal leaves OK usable.
    validating_ = true;
    const bool creating = RecordID.isEmpty();
    TRecordEntryList list(creating ? TRecordEntryList::TPurpose::Create : TRecordEntryList::TPurpose::Modify);
    QStringList headers;
    const bool built = BuildEntryList(list, headers);
    validating_ = false;
    if (!built) {
        // AutoSubmit has disabled the fields; the user needs them back to correct the one that was
        // refused.
        PC->setEnabled(true);
        return;
    }
    chain_.RecordMethod = creating ? TKWMethod::MethodCreateRecord : TKWMethod::MethodModifyRecord;
    chain_.RecordParams = list.PostParams(TRecordEntryList::TBlockOrder::ByKind);
    chain_.RecordHeaders = headers;
    chain_.FileName = FileName;
    chain_.ContentFilename = ContentFilename;
    // chain_ lives as long as the form, so header lines from the check-in before have to go first.
    chain_.ExtraDocumentHeaders.clear();
    if (RestrictToDocStatus)
        chain_.ExtraDocumentHeaders.append(QStringLiteral("CV_DocStatus_RestrictTo_Val: ") +
                                           CurrentProfile.DocStatusValue);
    // On a modification the target is the list of record IDs, which the uploads name as well. On a
    // create it is the type's ID, and CreateReply puts the new records' IDs in its place before an
    // upload starts.
    chain_.DocumentIDs = list.Get(TEntryPos::Target);
    chain_.ContentsIDs = chain_.DocumentIDs;
    chain_.DeleteAfterUpload = DeleteAfterUpload;
    // A watched folder's caller names the file to delete in place of the uploaded copy.
    if (!TP->DeleteFilename.isEmpty()) {
        // Handed to the chain now, because each of its uploads sets TP's own name and stamp anew
        // and the end of the run clears them.
        chain_.DeleteFilename = TP->DeleteFilename;
        chain_.DeleteFilenameStamp = TP->DeleteFilenameStamp;
    }
    chain_.SendToRecycleBin = SendToRecycleBin;
    chain_.Start();
}

bool TCheckInFrm::RecordReply(const QString& ResponseText, QString& Error)
{
    return RecordID.isEmpty() ? CreateReply(ResponseText, Error) : ModifyReply(ResponseText, Error);
}

bool TCheckInFrm::CreateReply(const QString& ResponseText, QString& Error)
{
    TCreateRecordReply reply;
    if (!ReadCreateRecordReply(ResponseText, reply, Error))
        return false;
    RecordIDs = reply.RecordIDs;
    // This runs between the record reply and the uploads, so the IDs set here are the ones they
    // carry: new records 41 and 42 give "41,42".
    chain_.DocumentIDs = WriteCommaText(reply.RecordIDs);
    chain_.ContentsIDs = chain_.DocumentIDs;
    // Comes after the IDs are set, since the uploads need them even when the results tree stays as
    // it is.
    if (!reply.UpdatesResults)
        return true;
    // Fitting moves the cells inside reply.Rows, so it has to come before the rows are placed in
    // the tree.
    context_.FitUDFColumns(reply.UDFColConfig, reply.Rows);
    const bool hasParent = HasContainerRow(context_, reply.ParentContainerID);
    for (const TResultsRowText& row : reply.Rows)
        PlaceNewResultsRow(context_, reply.ParentContainerID, row, TUnshownContainer::TopLevelWhenNone);
    context_.RecordsCreated(hasParent);
    return true;
}

bool TCheckInFrm::ModifyReply(const QString& ResponseText, QString& Error)
{
    QList<TModifiedRecord> records;
    if (!ReadModifyRecordReply(ResponseText, records, Error))
        return false;
    for (TModifiedRecord& record : records) {
        const qint64 tag = record.RecordID.toLongLong();
        // The modification has taken this record out of the results, so there is nothing to fit or
        // fill in for it.
        if (record.RemovesRow) {
            context_.RemoveResultsRow(tag);
            continue;
        }
        // Each record brings its own column configuration, so it is fitted as a list of one.
        QList<TResultsRowText> rows{record.Row};
        context_.FitUDFColumns(record.UDFColConfig, rows);
        // A changed record without a row is not added to the tree.
        if (context_.HasResultsRow(tag))
            context_.ChangeResultsRow(rows.first());
        context_.SyncTypeIcons(HasContainerRow(context_, record.ParentContainerID));
    }
    // Contents sent without a document go to the opened record alone and not to the other selected
    // ones: with targets "5,7,6" and 6 open, ContentsIDs becomes "6".
    if (FileName.isEmpty())
        chain_.ContentsIDs = RecordID;
    return true;
}

void TCheckInFrm::DocumentReply(const QString& ResponseText)
{
    UploadRetry = false;
    QList<TUploadedDocument> documents;
    QString error;
    // An unreadable reply is logged and does not stop the chain, because the upload itself has
    // been answered. The results rows then stay as they were.
    if (!ReadCreateDocumentReply(ResponseText, documents, error)) {
        qCWarning(lcCheckIn) << "The upload's reply could not be read:" << error;
        return;
    }
    ApplyUploadedDocuments(context_, documents, this);
    // With a contents file the dropped file is held until the contents reply.
    if (ContentFilename.isEmpty())
        context_.ReleaseDropFile();
}

void TCheckInFrm::ChainFinished()
{
    // Lifts the hold that done and closeEvent put on a form in ModifyDTMode.
    finished_ = true;
    accept();
}

// A kept form shown again for the next document, after the last one's upload failed and the user
// gave up on it, offers its entry form and type row as they were before.
void TCheckInFrm::LeaveUploadRetry()
{
    PC->setVisible(true);
    DTLbl->setVisible(typeRowBeforeRetry_);
    DTCB->setVisible(typeRowBeforeRetry_);
    DTBtn->setVisible(typeRowBeforeRetry_);
}

// The record exists by now and must not be made again, so its fields are hidden and just the
// upload is offered. UploadRetry makes OKBtnClick go straight to the chain's RetryDocument,
// without checking or sending the entry once more.
void TCheckInFrm::ShowUploadRetry()
{
    UploadRetry = true;
    typeRowBeforeRetry_ = !DTCB->isHidden();
    PC->setVisible(false);
    RecsChk->setVisible(false);
    FFChk->setVisible(false);
    DTLbl->setVisible(false);
    DTCB->setVisible(false);
    DTBtn->setVisible(false);
    OKBtn->setText(QStringLiteral("Upload Doc"));
    OKBtn->setEnabled(true);
}

// The message comes first, then the fields open again in case AutoSubmit had disabled them. A
// failed document upload leaves a finished record behind, so the form then changes to sending the
// document alone.
void TCheckInFrm::ChainFailed(TCheckInChain::TStep Step, const QString& StatusText, int StatusCode, int ID)
{
    ShowRequestFailure(this, StatusText, StatusCode, ID);
    PC->setEnabled(true);
    if (Step == TCheckInChain::TStep::Document)
        ShowUploadRetry();
}
