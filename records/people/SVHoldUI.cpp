/*
 * Builds the editor of one hold and moves its fields between the window and the server's field
 * lists. The constructor adds two dates and a party selector to the base form. CheckInput tests
 * what was entered, WireFields lists it for sending and LoadReply fills the window from a reply.
 * The last two depend on field order, so a change to the order must match what the server expects.
 */
#include "SVHoldUI.h"

#include "SVDTP.h"
#include "SVHold.h"
#include "SVLUS.h"
#include "SVTP.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

const QString kPartyCaption = QStringLiteral("Responsible Party");

// Both dates start at today, so a new hold opens with a period that is already in order.
TSVDTP* NewPeriodDate(QWidget* Form, const char* Name, const QString& Caption)
{
    auto* date = Named(new TSVDTP(Form), Name);
    date->SetCaption(Caption);
    date->SetSizingCaption(kPartyCaption);
    date->SetValue(Today());
    return date;
}

}  // namespace

TSVHoldUIFrm::TSVHoldUIFrm() : TSVRecordUIFrm(HoldFamily())
{
    ActiveFromDTP = NewPeriodDate(this, "ActiveFromDTP", QStringLiteral("Active From"));
    ActiveToDTP = NewPeriodDate(this, "ActiveToDTP", QStringLiteral("Active To"));
    ResponsiblePartyLUS = Named(new TSVLUS(this), "ResponsiblePartyLUS");
    ResponsiblePartyLUS->SetCaption(kPartyCaption);
    ResponsiblePartyLUS->SetSizingCaption(kPartyCaption);
    ResponsiblePartyLUS->SetStyle(TKWSVLUSStyle::LUSStyleSecurityGroup);
    ResponsiblePartyLUS->SGRestrictToType = TKWPeopleType::PTAny;
    // The server keeps one party per hold: a choice of several would lose all but the first.
    ResponsiblePartyLUS->SGAllowMultiSelect = false;
    ResponsiblePartyLUS->AllowManualInput = false;
    ResponsiblePartyLUS->TP = TP;
    for (QWidget* field : std::initializer_list<QWidget*>{ActiveFromDTP, ActiveToDTP, ResponsiblePartyLUS})
        AddField(new QLabel(this), field);
}

// A date that cannot be read counts as in order, which is why CheckInput validates both dates
// first. Equal dates pass: 1 May to 1 May is accepted, 1 May to 30 April is not.
bool TSVHoldUIFrm::PeriodInOrder() const
{
    const std::optional<TDateTime> from = StrToDate(ActiveFromDTP->Text());
    const std::optional<TDateTime> to = StrToDate(ActiveToDTP->Text());
    return !from || !to || *to >= *from;
}

// Stops at the first failure, so the user gets one message at a time.
bool TSVHoldUIFrm::CheckInput()
{
    if (ResponsiblePartyLUS->Text().isEmpty()) {
        ShowInputWarning(QStringLiteral("Please specify the 'Responsible Party'."));
        ResponsiblePartyLUS->SetFocus();
        return false;
    }
    if (!ActiveToDTP->Validate(false) || !ActiveFromDTP->Validate(false))
        return false;
    if (!PeriodInOrder()) {
        ShowInputWarning(QStringLiteral("The value specified for 'Active To' occurs before the value specified "
                                              "for 'Active From'"));
        ActiveToDTP->SetFocus();
        return false;
    }
    if (NameTxt->text().trimmed().isEmpty()) {
        ShowInputWarning(QStringLiteral("Please assign a 'Name'."));
        NameTxt->setFocus();
        return false;
    }
    return true;
}

QStringList TSVHoldUIFrm::WireFields() const
{
    return {NameTxt->text(), ActiveFromDTP->Text(), ActiveToDTP->Text(), ResponsiblePartyLUS->Value().value(0)};
}

// A reply has one field more than WireFields sends: field 3 is the party's value and field 4 the
// text shown for it. Missing fields load as empty text.
void TSVHoldUIFrm::LoadReply(const QStringList& Fields)
{
    NameTxt->setText(Fields.value(0));
    ActiveFromDTP->SetText(Fields.value(1));
    ActiveToDTP->SetText(Fields.value(2));
    ResponsiblePartyLUS->SetValue({Fields.value(3)});
    ResponsiblePartyLUS->SetText(Fields.value(4));
}
