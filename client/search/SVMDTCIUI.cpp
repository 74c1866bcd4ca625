/*
 * Turns a server's field definition into input controls and sends what was typed back as a create
 * or modify. FormShow asks for the definition, BuildFields lays out a control for each line of a
 * known kind and turns OK on, and OKBtnClick collects the values through EntryParams and hands
 * them to Send. RecordID decides between the two kinds of request throughout. TP carries both the
 * definition and the save, so TPComplete tells their replies apart by the method last set on it.
 * Workflows travel separately on RWFTP, once the combo is dropped down.
 */
#include "SVMDTCIUI.h"

#include "MDTFieldBand.h"
#include "SVMDTRecs.h"
#include "SearchQuery.h"

#include "CommaText.h"
#include "Dialogs.h"
#include "SVDropDownCombo.h"
#include "SVBool.h"
#include "SVDTP.h"
#include "SVEntryForm.h"
#include "SVInt.h"
#include "SVLUS.h"
#include "SVTP.h"
#include "SVTxt.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>

#include <functional>

Q_LOGGING_CATEGORY(lcMDTEntry, "stavlin.client.mdtentry")

namespace {

// One band of 30 pixels per definition line from y 20, whatever its kind; a line of a kind this
// client does not know keeps its band empty.
constexpr int kFirstTop = 20;
constexpr int kBandHeight = 30;
constexpr int kWorkflowRows = 8;  // blank rows until the workflows are asked for

// The values are those of item 2 of a definition line: 0 text, 1 integer, 2 date, 3 yes/no, 4
// lookup set. A new kind goes at the end, since one put in between would shift the numbers after
// it.
enum FieldKind { KindText, KindInteger, KindDate, KindYesNo, KindLookupSet };

// An item the line does not have reads as an empty string and so as off; " 1 " is on, while "true"
// or "01" is off.
bool Flag(const QStringList& Line, int Item)
{
    return Line.value(Item).trimmed() == u"1";
}

// Optional items are read only from lines of more than three items.
bool HasOptional(const QStringList& Line)
{
    return Line.size() > 3;
}

}  // namespace

TSVMDTCIUIFrm::TSVMDTCIUIFrm()
    : TMDTFieldWindow(QStringLiteral("SVMDTCIUIFrm"), QStringLiteral("Master Document Type Record"))
{
    RWFLbl = new QLabel(QGuiApplication::applicationDisplayName() == u"Tutorvale" ? QStringLiteral("Document List:")
                                                                                   : QStringLiteral("Record Workflow:"),
                        this);
    RWFLbl->setObjectName(QStringLiteral("RWFLbl"));
    auto* workflows = new TSVDropDownCombo(this);
    workflows->OnDropDown = [this] { RWFCBDropDown(); };
    RWFCB = workflows;
    RWFCB->setObjectName(QStringLiteral("RWFCB"));
    RWFCB->setMinimumWidth(149);
    OKBtn = MakeButtons("OKBtn", QStringLiteral("&OK"));
    connect(OKBtn, &QPushButton::clicked, this, &TSVMDTCIUIFrm::OKBtnClick);

    auto* bottom = new QHBoxLayout;
    bottom->setContentsMargins(1, 8, 6, 8);
    bottom->addWidget(RWFLbl);
    bottom->addWidget(RWFCB, 1);
    bottom->addWidget(OKBtn);
    bottom->addWidget(CancelBtn);
    LayOut(bottom);
    resize(409, 565);

    TP->OnComplete = [this](const QString& text, const QStringList& headers, int id) { TPComplete(text, headers, id); };
    TP->OnCancelled = [this](int id) { TPCancelled(id); };
    TP->OnFailure = [this](const QString& text, int code, int id) { TPFailure(text, code, id); };
    RWFTP = new TSVTP(this);
    RWFTP->setObjectName(QStringLiteral("RWFTP"));
    RWFTP->OnComplete = [this](const QString& text, const QStringList&, int) { LoadWorkflows(text); };
    // Taken from TP, so TP's own handlers have to be set before this. A cancelled or failed
    // workflow request therefore reaches the owner with TP's action, like one of the form's own.
    RWFTP->OnCancelled = TP->OnCancelled;
    RWFTP->OnFailure = TP->OnFailure;
}

TSVMDTCIUIFrm::~TSVMDTCIUIFrm()
{
    // The workflow handlers work on this window's members, which are gone before the base class
    // deletes its child objects, so a request still under way is ended first.
    RWFTP->Abort();
}

void TSVMDTCIUIFrm::ResetWorkflowChoice()
{
    // With no IDs left, the next drop-down asks for the list afresh.
    RWFIDs.clear();
    RWFCB->setEnabled(false);
    RWFCB->clear();
    for (int row = 0; row < kWorkflowRows; ++row)
        RWFCB->addItem(QString());
    RWFCB->setEnabled(true);
}

void TSVMDTCIUIFrm::FormShow()
{
    ResetWorkflowChoice();
    PlaceWindow();
    // The window can be shown many times, so the result and the completed mark of the last run are
    // cleared; with completed_ left on, OK would close the window without sending anything.
    setResult(0);
    completed_ = false;
    TP->UI.Display = false;
    TP->UI.Parent.StatusLabel = StatusLbl;
    TP->UI.Parent.PB = StatusPB;
    TP->UI.Parent.IdleMsg = QStringLiteral("Idle...");
    TP->Server.RequestHeaders.clear();
    const QString name = QStringLiteral("'") + MDTName + QStringLiteral("'");
    if (!RecordID.isEmpty()) {
        setWindowTitle(QStringLiteral("Modify ") + name + QStringLiteral(" Record #") + RecordID);
        TP->UI.Parent.ActiveMsg =
            QStringLiteral("Retrieving ") + name + QStringLiteral(" Record #") + RecordID + QStringLiteral(" - Waiting on Reply...");
        TP->Server.Method = TKWMethod::MethodGetMDTRecordForModify;
        TP->Server.MethodText = QStringLiteral("Get MDT Record For Modify");
        TP->PostParams = {RecordID};
    } else {
        setWindowTitle(QStringLiteral("Create ") + name + QStringLiteral(" Record"));
        TP->UI.Parent.ActiveMsg = QStringLiteral("Requesting  ") + name + QStringLiteral(" Entry Form - Waiting on Reply...");
        TP->Server.Method = TKWMethod::MethodGetMDTDEF;
        TP->Server.MethodText = QStringLiteral("Get MDT DEF");
        TP->PostParams.clear();
    }
    TP->GetData();
    SB->setEnabled(true);
}

void TSVMDTCIUIFrm::TPComplete(const QString& ResponseText, const QStringList& ResponseHeaders, int ID)
{
    switch (TP->Server.Method) {
    case TKWMethod::MethodGetMDTDEF:
    case TKWMethod::MethodGetMDTRecordForModify:
        BuildFields(ResponseText);
        break;
    case TKWMethod::MethodCreateMDTRecord:
    case TKWMethod::MethodModifyMDTRecord:
        ShowStatus(TP->UI.Parent.IdleMsg);
        if (OnComplete)
            OnComplete(ResponseText, ResponseHeaders, ID, TP->Action);
        // Set only after the owner has had the reply, and before OKBtnClick, which then closes
        // with mrOk; without the mark it would collect the fields and send the record a second
        // time.
        completed_ = true;
        OKBtnClick();
        break;
    default:
        qCWarning(lcMDTEntry) << "A reply to an unexpected request:" << int(TP->Server.Method);
        break;
    }
}

void TSVMDTCIUIFrm::TPCancelled(int ID)
{
    ShowStatus(TP->UI.Parent.IdleMsg);
    if (OnCancelled)
        OnCancelled(ID, TP->Action);
}

void TSVMDTCIUIFrm::TPFailure(const QString& StatusText, int StatusCode, int ID)
{
    ShowStatus(TP->UI.Parent.IdleMsg);
    if (OnFailure)
        OnFailure(StatusText, StatusCode, ID, TP->Action);
    // The window stays open: OK can be pressed again.
    ShowFailureBox(StatusText, StatusCode, ID);
}

void TSVMDTCIUIFrm::RWFCBDropDown()
{
    // IDs present mean the list has been loaded since the window was shown, so later drop-downs
    // use it as it is. After an empty reply there are still none, and the next drop-down asks
    // again.
    if (!RWFIDs.isEmpty() || !RWFCB->isEnabled())
        return;
    CopyConnection(*TP, *RWFTP);
    RWFTP->UI.Display = false;
    RWFTP->UI.Parent.StatusLabel = StatusLbl;
    RWFTP->UI.Parent.PB = StatusPB;
    RWFTP->UI.Parent.ActiveMsg = QStringLiteral("Requesting Record Workflows - Waiting on Reply...");
    RWFTP->UI.Parent.IdleMsg = QStringLiteral("Idle...");
    RWFTP->Server.Method = TKWMethod::MethodEnumRWFs;
    RWFTP->Server.MethodText = QStringLiteral("Enum RWFs");
    RWFTP->PostParams.clear();
    RWFTP->GetData();
}

void TSVMDTCIUIFrm::LoadWorkflows(const QString& ResponseText)
{
    // A single 0x01 says there are none.
    if (IsEmptyListReply(ResponseText))
        return;
    RWFCB->clear();
    // Row and ID share an index: the blank first row is workflow "0", so lines with the IDs 7 and
    // 9 give the IDs 0, 7, 9, and row 2 stands for 9. Both lists have to grow together.
    RWFIDs = {QStringLiteral("0")};
    RWFCB->addItem(QString());
    for (const QString& line : ReadCommaText(ResponseText)) {
        const QStringList workflow = ReadCommaText(line);
        RWFIDs.append(workflow.value(0));
        RWFCB->addItem(workflow.value(1));
    }
}

// The lists hold plain pointers to controls placed in fields_, so all are emptied together; a list
// left filled would have EntryParams read controls of the former definition.
void TSVMDTCIUIFrm::ClearFields()
{
    fields_->ClearFields();
    TxtFields.clear();
    IntFields.clear();
    DTPFields.clear();
    BoolFields.clear();
    UDFLUSFields.clear();
}

void TSVMDTCIUIFrm::BuildFields(const QString& ResponseText)
{
    SB->show();
    fields_->setUpdatesEnabled(false);
    ClearFields();
    QList<TSVFieldControl*> built;
    QStringList captions;
    int top = kFirstTop;
    for (const QString& text : ReadCommaText(ResponseText)) {
        const QStringList line = ReadCommaText(text);
        captions.append(line.value(1));
        if (TSVFieldControl* control = AddField(line, top))
            built.append(control);
        else
            qCInfo(lcMDTEntry) << "A field of unknown kind" << line.value(2) << "gets no control";
        top += kBandHeight;
    }
    // All inputs start at the same left edge.
    const QString widest = WidestCaption(QFontMetrics(font()), captions);
    for (TSVFieldControl* control : std::as_const(built))
        control->SetSizingCaption(widest);
    fields_->setMinimumHeight(top);
    fields_->setUpdatesEnabled(true);
    OKBtn->setEnabled(true);
    if (!built.isEmpty())
        built.first()->SetFocus();
}

// Makes the control for one line, whose items are ID, caption, kind and value, then what the kind
// adds. The control is also entered in the list of its kind, from which EntryParams later reads
// it. A kind that is no number or has no case gives null before any control is made.
TSVFieldControl* TSVMDTCIUIFrm::AddField(const QStringList& Line, int Top)
{
    bool known = false;
    const int kind = Line.value(2).trimmed().toInt(&known);
    if (!known)
        return nullptr;
    const QString id = Line.value(0).trimmed();
    TSVFieldControl* control = nullptr;
    switch (kind) {
    case KindText: {
        auto* text = new TSVTxt(fields_);
        TxtFields.append(text);
        if (HasOptional(Line))
            text->SetText(Line.value(3));
        text->Required = Flag(Line, 4);
        control = text;
        text->setObjectName(QStringLiteral("Txt") + id);
        break;
    }
    case KindInteger: {
        auto* number = new TSVInt(fields_);
        IntFields.append(number);
        // An integer line has its bounds in items 4 and 5, which moves the required flag to 6:
        // 7,Age,1,30,0,120,1 is field 7 with value 30, from 0 to 120, required. A bound left blank
        // is not set at all, rather than read as 0.
        if (const QString minimum = Line.value(4).trimmed(); !minimum.isEmpty())
            number->SetMin(minimum.toInt());
        if (const QString maximum = Line.value(5).trimmed(); !maximum.isEmpty())
            number->SetMax(maximum.toInt());
        number->SetText(Line.value(3));
        number->Required = Flag(Line, 6);
        control = number;
        number->setObjectName(QStringLiteral("Int") + id);
        break;
    }
    case KindDate: {
        auto* date = new TSVDTP(fields_);
        DTPFields.append(date);
        date->SetText(HasOptional(Line) ? Line.value(3) : QString());
        date->Required = Flag(Line, 4);
        control = date;
        date->setObjectName(QStringLiteral("DTP") + id);
        break;
    }
    case KindYesNo: {
        auto* yesNo = new TSVBool(fields_);
        BoolFields.append(yesNo);
        yesNo->SetChecked(HasOptional(Line) && Flag(Line, 3));
        control = yesNo;
        yesNo->setObjectName(QStringLiteral("Bool") + id);
        break;
    }
    case KindLookupSet: {
        auto* lookup = new TSVLUS(fields_);
        UDFLUSFields.append(lookup);
        lookup->TP = TP;
        // The style first: setting the ID then loads the field's cached items.
        lookup->SetStyle(TKWSVLUSStyle::LUSStyleUDFLUS);
        lookup->SetBtnGlyph(QIcon(MDTLookupGlyph()));
        // The items offered are those valid for this record.
        lookup->SetMDTID(RecordID);
        lookup->SetID(id.toInt());
        lookup->SetText(Line.value(3));
        lookup->Required = Flag(Line, 4);
        control = lookup;
        lookup->setObjectName(QStringLiteral("UDFLUS") + id);
        break;
    }
    default:
        return nullptr;
    }
    // EntryParams sends this number back as the field's key; an ID that is no number becomes 0.
    control->ID = id.toInt();
    control->SetCaption(Line.value(1));
    fields_->Place(control, Top, control->height());
    LoadFieldHistory(control);
    return control;
}

bool TSVMDTCIUIFrm::CheckLookup(TSVLUS* Lookup)
{
    QString refusal;
    switch (RecheckLUSText(Lookup)) {
    case TLUSTextCheck::Valid:
        return true;
    case TLUSTextCheck::ValueRequired:
        refusal = QStringLiteral("A value is required for this field.");
        break;
    case TLUSTextCheck::NotValid:
        refusal = QStringLiteral("'") + Lookup->Text() + QStringLiteral("' is not a valid value.");
        break;
    }
    Lookup->SetFocus();
    platform::Dialogs::tellTopMost(platform::DialogIcon::Warning, Lookup->FieldMessage(refusal), this);
    return false;
}

// Checks and collects by kind, not in the order on screen: texts, integers, dates, yes/no, then
// lookups. The first refusal ends it with nothing to send. Values are trimmed: creating a record
// with text field 12 holding " Smith " and field 13 blank adds a block for 12 with "Smith" and
// none for 13, while modifying adds an empty block for 13.
std::optional<QStringList> TSVMDTCIUIFrm::EntryParams()
{
    const bool creating = RecordID.isEmpty();
    const int workflow = RWFCB->currentIndex();
    // Only a row past the blank one and backed by an ID counts: with the IDs 0, 7, 9, row 2 sends
    // 9, while row 0, no selection (-1) or a row chosen before the list came sends 0.
    QStringList params{RecordID, workflow > 0 && workflow < RWFIDs.size() ? RWFIDs.at(workflow) : QStringLiteral("0")};
    // Emptied fields go when modifying, so that the server clears them.
    const auto add = [&](const TSVFieldControl* Field, const QString& Value) {
        const QString value = Value.trimmed();
        if (!value.isEmpty() || !creating)
            params.append(FieldValueBlock(QString::number(Field->ID), value));
    };
    for (TSVTxt* text : std::as_const(TxtFields)) {
        if (!text->Validate(false))
            return std::nullopt;
        add(text, text->Text());
        text->SaveHistory();
    }
    for (TSVInt* number : std::as_const(IntFields)) {
        if (!number->Validate(false))
            return std::nullopt;
        add(number, number->Text());
        number->SaveHistory();
    }
    for (TSVDTP* date : std::as_const(DTPFields)) {
        if (!date->Validate(false))
            return std::nullopt;
        add(date, date->Text());
    }
    // Unchecked is a value as well, so yes/no fields skip the blank test and are sent even when
    // creating.
    for (TSVBool* yesNo : std::as_const(BoolFields))
        params.append(FieldValueBlock(QString::number(yesNo->ID), yesNo->Checked() ? QStringLiteral("1") : QStringLiteral("0")));
    for (TSVLUS* lookup : std::as_const(UDFLUSFields)) {
        if (!CheckLookup(lookup))
            return std::nullopt;
        add(lookup, lookup->Text());
    }
    return params;
}

// Serves the button, which sends the entry, and TPComplete, which comes back here once the save is
// done to close the window.
void TSVMDTCIUIFrm::OKBtnClick()
{
    if (completed_) {
        done(mrOk);
        return;
    }
    const std::optional<QStringList> params = EntryParams();
    if (params)
        Send(*params);
}

// Starts the save; the window closes only from TPComplete. The method has to be set before
// GetData, as TPComplete chooses by it.
void TSVMDTCIUIFrm::Send(const QStringList& Params)
{
    TP->UI.Display = false;
    TP->UI.Parent.StatusLabel = StatusLbl;
    TP->UI.Parent.PB = StatusPB;
    TP->UI.Parent.IdleMsg = QStringLiteral("Idle...");
    if (RecordID.isEmpty()) {
        TP->UI.Parent.ActiveMsg = QStringLiteral("Creating Master Document Type Record - Waiting on Reply...");
        TP->Server.Method = TKWMethod::MethodCreateMDTRecord;
        TP->Server.MethodText = QStringLiteral("Create MDT Record");
    } else {
        TP->UI.Parent.ActiveMsg =
            QStringLiteral("Modifying Master Document Type Record #") + RecordID + QStringLiteral(" - Waiting on Reply...");
        TP->Server.Method = TKWMethod::MethodModifyMDTRecord;
        TP->Server.MethodText = QStringLiteral("Modify MDT Record");
    }
    TP->PostParams = Params;
    TP->GetData();
}
