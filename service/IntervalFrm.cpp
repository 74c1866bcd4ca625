/*
 * Splits a count of seconds into hours, minutes and seconds inputs and adds them up again. The
 * free functions work on any owner widget and layout; the dialog calls them for its own three
 * fields. Its OK handler validates before accepting, so the total is to be read after that.
 */
#include "IntervalFrm.h"

#include "SVButtonRow.h"
#include "SVInt.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace service {

namespace {

TSVInt* AddField(QWidget& Owner, QLayout& Layout, const char* Name, const char* Caption, int Max, int Value)
{
    // Owner is the Qt parent and deletes the field; callers keep plain pointers.
    auto* field = new TSVInt(&Owner);
    field->setObjectName(QString::fromLatin1(Name));
    field->SetCaption(QString::fromLatin1(Caption));
    field->SetMin(0);
    field->SetMax(Max);
    field->SetText(QString::number(Value));
    Layout.addWidget(field);
    return field;
}

// The inputs start at one left edge, after the widest of the captions.
void LineUpInputs(const TIntervalFields& Fields)
{
    const QString widest = WidestCaption(Fields.Hours->fontMetrics(),
                                         {Fields.Hours->Caption(), Fields.Minutes->Caption(), Fields.Seconds->Caption()});
    for (TSVInt* field : {Fields.Hours, Fields.Minutes, Fields.Seconds})
        field->SetSizingCaption(widest);
}

}  // namespace

TIntervalFields AddIntervalFields(QWidget& Owner, QLayout& Layout, int Seconds)
{
    // Braced initializers run left to right, which fixes the order of the fields in the layout.
    // 3725 seconds gives 1, 2 and 5.
    const TIntervalFields fields{AddField(Owner, Layout, "HoursInt", "Hours", 24, Seconds / 3600),
                                 AddField(Owner, Layout, "MinutesInt", "Minutes", 59, Seconds / 60 % 60),
                                 AddField(Owner, Layout, "SecondsInt", "Seconds", 59, Seconds % 60)};
    LineUpInputs(fields);
    return fields;
}

bool ValidIntervalFields(const TIntervalFields& Fields)
{
    // Stops at the first field that fails, leaving those after it unvalidated.
    return Fields.Hours->Validate(false) && Fields.Minutes->Validate(false) && Fields.Seconds->Validate(false);
}

int IntervalSeconds(const TIntervalFields& Fields)
{
    // Checks no ranges itself; the largest values the fields are set up for, 24, 59 and 59, give
    // 89999.
    return Fields.Hours->Value() * 3600 + Fields.Minutes->Value() * 60 + Fields.Seconds->Value();
}

TIntervalFrm::TIntervalFrm(int Seconds, QWidget* Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("IntervalFrm"));
    setWindowTitle(QStringLiteral("Interval"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    auto* layout = new QVBoxLayout(this);
    const TIntervalFields fields = AddIntervalFields(*this, *layout, Seconds);
    HoursInt = fields.Hours;
    MinutesInt = fields.Minutes;
    SecondsInt = fields.Seconds;
    layout->addLayout(MakeOKCancelRow(this, [this] { OKBtnClick(); }).Row);
}

int TIntervalFrm::Seconds() const
{
    return IntervalSeconds({HoursInt, MinutesInt, SecondsInt});
}

void TIntervalFrm::OKBtnClick()
{
    // With an invalid field the dialog stays open for correction.
    if (ValidIntervalFields({HoursInt, MinutesInt, SecondsInt}))
        accept();
}

}  // namespace service
