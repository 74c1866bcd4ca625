/*
 * Builds and runs the three-page editor of a retention schedule. The constructor creates the
 * pages, LoadReply fills them from the server's ten positions, and WireFields writes the same ten
 * positions back. CheckInput runs the checks page by page and stops at the first that fails; the
 * input histories are saved once all of them pass. The three trigger buttons decide which of the
 * date and the field picker is enabled, and TriggerWireText and LoadTrigger turn that choice into
 * a single text and back.
 */
#include "SVRSUI.h"

#include "CommaText.h"
#include "SVBool.h"
#include "SVDTP.h"
#include "SVInt.h"
#include "SVLUS.h"
#include "SVRS.h"
#include "SVTP.h"
#include "SVTxt.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// The server's number of the date format, which the field picker offers alone.
constexpr int kDateFieldFormat = 2;
// The offsets are symmetric around zero, so a period can also run backwards from its trigger.
constexpr int kLeastOffset = -32767;
constexpr int kGreatestOffset = 32767;
// "Record Created" needs a period of two days at least.
constexpr int kLeastDaysAfterCreation = 2;

// The trigger position holds this text when the period counts from the record's creation;
// LoadTrigger compares with it before it tries a date or a field.
const QString kRecordCreatedTrigger = QStringLiteral("0");

TSVTxt* NewText(QWidget* Page, const char* Name, int ID, const QString& Caption)
{
    auto* text = Named(new TSVTxt(Page), Name);
    text->ID = ID;
    text->SetCaption(Caption);
    return text;
}

// A required whole number that starts at 0, so an untouched period reads as zero years, months and
// days.
TSVInt* NewOffset(QWidget* Page, const char* Name, int ID, const QString& Caption)
{
    auto* offset = Named(new TSVInt(Page), Name);
    offset->ID = ID;
    offset->SetCaption(Caption);
    offset->SetMin(kLeastOffset);
    offset->SetMax(kGreatestOffset);
    offset->Required = true;
    offset->SetText(QStringLiteral("0"));
    return offset;
}

QComboBox* NewDisposition(QWidget* Page, const char* Name, const QStringList& Items)
{
    auto* list = Named(new QComboBox(Page), Name);
    list->addItems(Items);
    list->setCurrentIndex(0);
    return list;
}

// An index the list does not hold leaves the list without a choice, so that OK asks for one
// rather than sending a disposition nobody chose.
void LoadDisposition(QComboBox* List, const QString& Field)
{
    // With the two entries of PRDCB, "1" selects "Destroy", while "2", "-1", "x" and an empty
    // field all end as index -1.
    bool isNumber = false;
    const int index = Field.toInt(&isNumber);
    List->setCurrentIndex(isNumber && index >= 0 && index < List->count() ? index : -1);
}

// The result can be empty. CheckMinimumOffset relies on how an empty optional compares: unequal to
// 0, and less than any number.
std::optional<int> OffsetOf(const TSVInt* Offset)
{
    return FieldTextToInt(Offset->Text());
}

}  // namespace

// Compares the whole text, so "yes" counts and "Y" does not; an empty or absent field means the
// schedule may be destroyed.
bool NeverDestroyedFromReply(const QString& Field)
{
    for (const char* yes : {"1", "YES", "TRUE"})
        if (Field.compare(QLatin1String(yes), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// PC has to exist before the pages, which take it as their parent, and the general page before the
// focus proxy, which needs its NameTxt.
TSVRSUIFrm::TSVRSUIFrm() : TSVRecordUIFrm(RSFamily())
{
    PC = Named(new QTabWidget(this), "PC");
    CreateGeneralPage();
    CreateTriggersPage();
    CreateDispositionPage();
    AddField(new QLabel(this), PC);

    // The name has a history of its own; the base's focus on the name reaches this window's.
    LeaveOutNameField();
    // The qualified name is the base window's edit; the plain NameTxt is this class's own member,
    // which hides it.
    TSVRecordUIFrm::NameTxt->setFocusProxy(NameTxt);
}

void TSVRSUIFrm::CreateGeneralPage()
{
    GeneralTS = Named(new QWidget(PC), "GeneralTS");
    NameTxt = NewText(GeneralTS, "NameTxt", 1, QStringLiteral("Name"));
    NameTxt->Required = true;
    NumberTxt = NewText(GeneralTS, "NumberTxt", 2, QStringLiteral("Number"));
    SourceTxt = NewText(GeneralTS, "SourceTxt", 3, QStringLiteral("Source"));
    NDChk = Named(new TSVBool(GeneralTS), "NDChk");
    NDChk->ID = 4;
    NDChk->SetCaption(QStringLiteral("Never to be Destroyed"));
    auto* layout = new QVBoxLayout(GeneralTS);
    for (TSVFieldControl* field : std::initializer_list<TSVFieldControl*>{NameTxt, NumberTxt, SourceTxt, NDChk}) {
        // All four fields get the longest of their captions as sizing caption. NDChk's caption
        // must be set before this loop reads it.
        field->SetSizingCaption(NDChk->Caption());
        layout->addWidget(field);
    }
    layout->addStretch(1);
    PC->addTab(GeneralTS, QStringLiteral("&General"));
}

void TSVRSUIFrm::CreateTriggersPage()
{
    TriggersTS = Named(new QWidget(PC), "TriggersTS");
    OccursYearsInt = NewOffset(TriggersTS, "OccursYearsInt", 5, QStringLiteral("Years"));
    OccursMonthsInt = NewOffset(TriggersTS, "OccursMonthsInt", 6, QStringLiteral("Months"));
    OccursDaysInt = NewOffset(TriggersTS, "OccursDaysInt", 7, QStringLiteral("Days"));
    auto* period = new QHBoxLayout;
    period->addWidget(Named(new QLabel(QStringLiteral("Occurs:"), TriggersTS), "OccursLbl"));
    for (TSVInt* offset : {OccursYearsInt, OccursMonthsInt, OccursDaysInt})
        period->addWidget(offset, 1);

    auto* after = Named(new QGroupBox(QStringLiteral("After"), TriggersTS), "AfterGB");
    // The three buttons share the group box as parent, which is what makes Qt treat them as one
    // exclusive choice.
    OccursAfterRecordCreatedRB = Named(new QRadioButton(QStringLiteral("Record Created"), after),
                                       "OccursAfterRecordCreatedRB");
    OccursAfterFixedDateRB = Named(new QRadioButton(QStringLiteral("Fixed Date:"), after), "OccursAfterFixedDateRB");
    OccursAfterUDFRB = Named(new QRadioButton(QStringLiteral("User-Defined Date:"), after), "OccursAfterUDFRB");
    OccursAfterDTP = Named(new TSVDTP(after), "OccursAfterDTP");
    OccursAfterDTP->ID = 8;
    OccursAfterDTP->Required = true;
    OccursAfterDTP->SetValue(Today());
    // Created under the window, the picker moves into the group box when the grid layout below
    // takes it in.
    OccursAfterUDFLUS = Named(new TSVLUS(this), "OccursAfterUDFLUS");
    OccursAfterUDFLUS->ID = 9;
    OccursAfterUDFLUS->TP = TP;
    OccursAfterUDFLUS->SetStyle(TKWSVLUSStyle::LUSStyleUDF);
    OccursAfterUDFLUS->UDFFilterToFormat = kDateFieldFormat;
    OccursAfterUDFLUS->AllowManualInput = false;
    OccursAfterUDFLUS->Required = true;
    OccursAfterRecordCreatedRB->setChecked(true);
    // setChecked does not emit clicked, so the matching enabled states are set by hand here.
    SetTriggerFieldsEnabled(false, false);
    connect(OccursAfterRecordCreatedRB, &QRadioButton::clicked, this, &TSVRSUIFrm::OccursAfterRecordCreatedRBClick);
    connect(OccursAfterFixedDateRB, &QRadioButton::clicked, this, &TSVRSUIFrm::OccursAfterFixedDateRBClick);
    connect(OccursAfterUDFRB, &QRadioButton::clicked, this, &TSVRSUIFrm::OccursAfterUDFRBClick);

    auto* choices = new QGridLayout(after);
    choices->addWidget(OccursAfterRecordCreatedRB, 0, 0);
    choices->addWidget(OccursAfterFixedDateRB, 1, 0);
    choices->addWidget(OccursAfterDTP, 1, 1);
    choices->addWidget(OccursAfterUDFRB, 2, 0);
    choices->addWidget(OccursAfterUDFLUS, 2, 1);
    choices->setColumnStretch(1, 1);

    auto* layout = new QVBoxLayout(TriggersTS);
    layout->addLayout(period);
    layout->addWidget(after);
    layout->addStretch(1);
    PC->addTab(TriggersTS, QStringLiteral("&Triggers"));
}

void TSVRSUIFrm::CreateDispositionPage()
{
    DispositionTS = Named(new QWidget(PC), "DispositionTS");
    // The position of an entry is the number sent to the server, here 0 for "Shred" and 1 for
    // "Destroy". Reordering the entries of either list would change the meaning of schedules
    // already stored.
    PRDCB = NewDisposition(DispositionTS, "PRDCB", {QStringLiteral("Shred"), QStringLiteral("Destroy")});
    AEDDCB = NewDisposition(DispositionTS, "AEDDCB",
                            {QStringLiteral("Retain Metadata and Delete Document"),
                             QStringLiteral("Archive Metadata and Delete Document"),
                             QStringLiteral("Delete Metadata and Document")});
    auto* layout = new QVBoxLayout(DispositionTS);
    layout->addWidget(Named(new QLabel(QStringLiteral("Physical Record Disposition:"), DispositionTS), "PRDLbl"));
    layout->addWidget(PRDCB);
    layout->addWidget(
        Named(new QLabel(QStringLiteral("Automated Electronic Document Disposition:"), DispositionTS), "AEDDLbl"));
    layout->addWidget(AEDDCB);
    layout->addStretch(1);
    PC->addTab(DispositionTS, QStringLiteral("&Disposition"));
}

void TSVRSUIFrm::SetTriggerFieldsEnabled(bool FixedDate, bool UDF)
{
    OccursAfterDTP->setEnabled(FixedDate);
    OccursAfterUDFLUS->setEnabled(UDF);
}

// Leaves the focus alone while another page is in front, as can happen when a click handler is
// called from code.
void TSVRSUIFrm::FocusOnTriggersPage(QWidget* Field)
{
    if (PC->currentWidget() == TriggersTS)
        Field->setFocus();
}

void TSVRSUIFrm::OccursAfterRecordCreatedRBClick()
{
    SetTriggerFieldsEnabled(false, false);
}

void TSVRSUIFrm::OccursAfterFixedDateRBClick()
{
    SetTriggerFieldsEnabled(true, false);
    FocusOnTriggersPage(OccursAfterDTP);
}

void TSVRSUIFrm::OccursAfterUDFRBClick()
{
    SetTriggerFieldsEnabled(false, true);
    FocusOnTriggersPage(OccursAfterUDFLUS);
}

// Gives one of three forms: "0" for creation, the date's text, or comma text with the field's ID
// first and its name second. LoadTrigger tells them apart by their content alone, so the forms
// must stay distinguishable.
QString TSVRSUIFrm::TriggerWireText() const
{
    if (OccursAfterRecordCreatedRB->isChecked())
        return kRecordCreatedTrigger;
    if (OccursAfterFixedDateRB->isChecked())
        return OccursAfterDTP->Text();
    // value(0) gives an empty text when nothing has been picked, rather than failing on an empty
    // list.
    return WriteCommaText({OccursAfterUDFLUS->Value().value(0), OccursAfterUDFLUS->Text()});
}

// A date as the session writes dates is a fixed date; any other text names a user-defined field.
void TSVRSUIFrm::LoadTrigger(const QString& Field)
{
    if (Field == kRecordCreatedTrigger) {
        OccursAfterRecordCreatedRB->setChecked(true);
    } else if (StrToDate(Field)) {
        // The click handlers do not run for setChecked, so the control that belongs to the choice
        // is enabled here.
        OccursAfterDTP->setEnabled(true);
        OccursAfterFixedDateRB->setChecked(true);
        OccursAfterDTP->SetText(Field);
    } else {
        OccursAfterUDFLUS->setEnabled(true);
        OccursAfterUDFRB->setChecked(true);
        const QStringList field = ReadCommaText(Field);
        OccursAfterUDFLUS->SetValue(OccursAfterUDFLUS->Value() + QStringList{field.value(0)});
        OccursAfterUDFLUS->SetText(field.value(1));
    }
}

// Brings the page forward before validating, so that the field in question is on view if it is
// refused.
bool TSVRSUIFrm::CheckName()
{
    PC->setCurrentWidget(GeneralTS);
    return NameTxt->Validate(false);
}

// Leaves the triggers page in front, which CheckTrigger and CheckMinimumOffset rely on: neither
// selects a page before it sets the focus. The first offset refused ends the check, and those
// after it are not validated.
bool TSVRSUIFrm::CheckPeriod()
{
    PC->setCurrentWidget(TriggersTS);
    return OccursYearsInt->Validate(false) && OccursMonthsInt->Validate(false) && OccursDaysInt->Validate(false);
}

bool TSVRSUIFrm::CheckTrigger()
{
    if (OccursAfterFixedDateRB->isChecked())
        return OccursAfterDTP->Validate(false);
    // Only the picker's text is tested; with the other two choices an empty picker does not
    // matter.
    if (OccursAfterUDFRB->isChecked() && OccursAfterUDFLUS->Text().isEmpty()) {
        ShowInputWarning(QStringLiteral("'Occurs After User-Defined Date' has been specified, but no "
                                              "corresponding User-Defined Field has been specified."));
        OccursAfterUDFLUS->SetFocus();
        return false;
    }
    return true;
}

// Only a period of nothing but days is held to the minimum: negative years or months pass.
bool TSVRSUIFrm::CheckMinimumOffset()
{
    // With "Record Created", 0 years, 0 months and 1 day is refused, 0/0/2 passes, and 0/1/0
    // passes because the months are not zero. The other two triggers have no minimum.
    if (!OccursAfterRecordCreatedRB->isChecked() || OffsetOf(OccursYearsInt) != 0 || OffsetOf(OccursMonthsInt) != 0 ||
        OffsetOf(OccursDaysInt) >= kLeastDaysAfterCreation)
        return true;
    ShowInputWarning(QStringLiteral("The minimum offset when 'Occurs After Record Created' is specified, is 2 days."));
    OccursDaysInt->SetFocus();
    return false;
}

// A list stands at -1 after a reply whose number it does not hold. The page is brought forward
// only on failure, so a successful OK does not switch to it.
bool TSVRSUIFrm::CheckDispositions()
{
    for (auto [list, name] : {std::pair{PRDCB, "a 'Physical Record Disposition'"},
                              std::pair{AEDDCB, "an 'Automated Electronic Document Disposition'"}}) {
        if (list->currentIndex() < 0) {
            PC->setCurrentWidget(DispositionTS);
            ShowInputWarning(QStringLiteral("Please choose ") + QLatin1String(name) + QLatin1Char('.'));
            list->setFocus();
            return false;
        }
    }
    return true;
}

// The order matters: each check may bring a page forward, and the minimum is compared after
// CheckPeriod has validated the three offsets.
bool TSVRSUIFrm::CheckInput()
{
    if (!CheckName() || !CheckPeriod() || !CheckTrigger() || !CheckMinimumOffset() || !CheckDispositions())
        return false;
    // The texts are remembered as they are sent, whatever the server answers.
    SaveHistories();
    return true;
}

void TSVRSUIFrm::SaveHistories()
{
    for (TSVTxt* text : {NameTxt, NumberTxt, SourceTxt})
        text->SaveHistory();
}

// The order is the wire format and must match the indexes in LoadReply: three texts, the flag,
// three offsets, the trigger, then the two dispositions.
QStringList TSVRSUIFrm::WireFields() const
{
    return {NameTxt->Text(),
            NumberTxt->Text(),
            SourceTxt->Text(),
            NDChk->Checked() ? QStringLiteral("1") : QStringLiteral("0"),
            OccursYearsInt->Text(),
            OccursMonthsInt->Text(),
            OccursDaysInt->Text(),
            TriggerWireText(),
            QString::number(PRDCB->currentIndex()),
            QString::number(AEDDCB->currentIndex())};
}

// value() gives an empty text for a position the reply lacks. A short reply therefore clears the
// flag and leaves the dispositions unchosen instead of reading past the end.
void TSVRSUIFrm::LoadReply(const QStringList& Fields)
{
    NameTxt->SetText(Fields.value(0));
    NumberTxt->SetText(Fields.value(1));
    SourceTxt->SetText(Fields.value(2));
    NDChk->SetChecked(NeverDestroyedFromReply(Fields.value(3)));
    OccursYearsInt->SetText(Fields.value(4));
    OccursMonthsInt->SetText(Fields.value(5));
    OccursDaysInt->SetText(Fields.value(6));
    LoadTrigger(Fields.value(7));
    LoadDisposition(PRDCB, Fields.value(8));
    LoadDisposition(AEDDCB, Fields.value(9));
}

// The histories are read again on each show event, and the name takes the focus only when the
// pages are visible.
void TSVRSUIFrm::showEvent(QShowEvent* event)
{
    TSVRecordUIFrm::showEvent(event);
    for (TSVTxt* text : {NameTxt, NumberTxt, SourceTxt})
        text->LoadHistory();
    if (PC->isVisible())
        NameTxt->SetFocus();
}
