/*
 * Builds and runs the window that edits one user-defined field, along with the optional-integer
 * spin box, the inheritance choice and the glyph button it uses. A format choice passes through
 * FormatCBSelect, which hides and empties the format-specific controls before showing those of the
 * new format. LoadReply relies on that same step and then fills the controls from a reply by
 * position, while WireFields gathers them into the list to be sent. The spin boxes report each
 * text change, and through this the minimum, maximum and default of an integer field are kept
 * consistent.
 */
#include "SVUDFUI.h"

#include "SVDTP.h"
#include "SVLUS.h"
#include "SVTKWText.h"
#include "SVUDF.h"
#include "SVTP.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>

#include <algorithm>
#include <limits>

namespace {

// The index of FormatCB is used directly as a format number, so the items added in the constructor
// must stay in the order of these values.
constexpr int kFormatText = static_cast<int>(TKWUDFFormat::UDFFormatText);
constexpr int kFormatInteger = static_cast<int>(TKWUDFFormat::UDFFormatInteger);
constexpr int kFormatDate = static_cast<int>(TKWUDFFormat::UDFFormatDate);
constexpr int kFormatBoolean = static_cast<int>(TKWUDFFormat::UDFFormatBoolean);

}  // namespace

QPushButton* NewLookupGlyphBtn(QWidget* Parent, const char* Name)
{
    // Without an icon theme the style's picture stands in, so the button never falls back to text.
    const QIcon browse = Parent->style()->standardIcon(QStyle::SP_FileDialogContentsView);
    const QIcon glyph = QIcon::fromTheme(QStringLiteral("edit-find"), browse);
    auto* button = Named(new QPushButton(glyph, QString(), Parent), Name);
    button->setFixedSize(25, 25);
    button->hide();
    return button;
}

TSVDRIGroup::TSVDRIGroup(QWidget* Parent) : QGroupBox(QStringLiteral("Descendant Record Inheritance"), Parent)
{
    setObjectName(QStringLiteral("DRIGB"));
    // The digit that ends each object name is also the wire value: SetWireText finds the button by
    // that name, so "1" checks DRIRB1. Renaming a button breaks loading.
    DRIRB0 = Named(new QRadioButton(QStringLiteral("&Inherit Ancestor's Value (Default)"), this), "DRIRB0");
    DRIRB1 = Named(new QRadioButton(QStringLiteral("&Blank"), this), "DRIRB1");
    DRIRB2 = Named(new QRadioButton(QStringLiteral("R&evert to Default Value"), this), "DRIRB2");
    DRIRB0->setChecked(true);
    auto* layout = new QVBoxLayout(this);
    for (QRadioButton* button : {DRIRB0, DRIRB1, DRIRB2})
        layout->addWidget(button);
}

QString TSVDRIGroup::WireText() const
{
    // Radio buttons under one parent exclude each other and the constructor checks the first, so
    // when neither of the first two is checked the answer is "2".
    if (DRIRB0->isChecked())
        return QStringLiteral("0");
    return DRIRB1->isChecked() ? QStringLiteral("1") : QStringLiteral("2");
}

void TSVDRIGroup::SetWireText(const QString& Text)
{
    if (auto* choice = findChild<QRadioButton*>(QStringLiteral("DRIRB") + Text))
        choice->setChecked(true);
}

TSVUDFSpin::TSVUDFSpin(QWidget* Parent) : QAbstractSpinBox(Parent)
{
    setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
    // textChanged fires for text set by code as well as for typing, so SetText and Clear also
    // reach whoever listens to Changed.
    connect(lineEdit(), &QLineEdit::textChanged, this, &TSVUDFSpin::Changed);
    connect(this, &QAbstractSpinBox::editingFinished, this, &TSVUDFSpin::KeepWithinBounds);
}

QString TSVUDFSpin::Text() const
{
    return lineEdit()->text();
}

void TSVUDFSpin::SetText(const QString& Text)
{
    lineEdit()->setText(Text);
}

std::optional<int> TSVUDFSpin::Value() const
{
    // Blanks around the number are ignored. A lone "-" or a number too large for an int gives no
    // value, just as an empty edit does.
    bool ok = false;
    const int value = Text().trimmed().toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

int TSVUDFSpin::Clamped(qint64 Value) const
{
    // The sum arrives as 64 bits, so stepping up from the largest int cannot overflow before it is
    // limited. The upper bound is raised to the lower one if they cross, because std::clamp needs
    // them in order: bounds 10 and 5 turn any value into 10.
    const qint64 lower = lower_.value_or(std::numeric_limits<int>::min());
    const qint64 upper = std::max<qint64>(lower, upper_.value_or(std::numeric_limits<int>::max()));
    return int(std::clamp(Value, lower, upper));
}

void TSVUDFSpin::stepBy(int Steps)
{
    // An edit without a value does not count from 0: its first step, up or down, lands on the
    // allowed number nearest to 0, which is 5 with a lower bound of 5. Otherwise 3 stepped by 10
    // under an upper bound of 8 gives 8.
    const std::optional<int> value = Value();
    SetText(QString::number(Clamped(value ? qint64(*value) + Steps : qint64(Clamped(0)))));
}

QValidator::State TSVUDFSpin::validate(QString& Input, int&) const
{
    // Bounds are not checked here, since a number may pass outside them while it is being typed;
    // KeepWithinBounds deals with that when the edit is left. A lone "-" is let through as the
    // start of a negative number.
    const QString text = Input.trimmed();
    if (text.isEmpty() || text == u"-")
        return text.isEmpty() ? QValidator::Acceptable : QValidator::Intermediate;
    bool ok = false;
    text.toInt(&ok);
    return ok ? QValidator::Acceptable : QValidator::Invalid;
}

QAbstractSpinBox::StepEnabled TSVUDFSpin::stepEnabled() const
{
    // Both arrows stay enabled at a bound and in an empty edit; stepBy does the limiting.
    return StepUpEnabled | StepDownEnabled;
}

// A typed number beyond a bound is moved onto it when the edit is left; an empty edit stays empty.
void TSVUDFSpin::KeepWithinBounds()
{
    // The text is rewritten only if the number has to move, so "007" within the bounds stays as
    // typed.
    if (const std::optional<int> value = Value(); value && Clamped(*value) != *value)
        SetText(QString::number(Clamped(*value)));
}

TSVUDFUIFrm::TSVUDFUIFrm() : TSVRecordUIFrm(UDFFamily())
{
    NameLbl->setText(QStringLiteral("&Name:  "));
    FormatLbl = Named(new QLabel(QStringLiteral("&Format:"), this), "FormatLbl");
    FormatCB = Named(new QComboBox(this), "FormatCB");
    FormatCB->addItems({QStringLiteral("Text"), QStringLiteral("Integer"), QStringLiteral("Date"),
                        QStringLiteral("Boolean")});
    FormatLbl->setBuddy(FormatCB);
    // activated is emitted for the user's choice but not for setCurrentIndex, so code that changes
    // the index must call FormatCBSelect itself when it wants the controls laid out anew, as
    // LoadReply does.
    connect(FormatCB, &QComboBox::activated, this, [this] { FormatCBSelect(); });
    FormatCB->installEventFilter(this);
    AddField(FormatLbl, FormatCB);

    GB = Named(new QGroupBox(this), "GB");
    DRIGB = new TSVDRIGroup(this);
    // The family's body lists its fields, a stretch and the buttons; the group boxes go between the
    // fields and the buttons and take the stretch themselves.
    auto* body = static_cast<QBoxLayout*>(layout()->itemAt(0)->layout());
    body->insertWidget(1, GB, 1);
    body->insertWidget(2, DRIGB);
    // After the two insertions the old stretch sits at index 3, so this call must follow them.
    // With its factor at 0 the spare height goes to GB.
    body->setStretch(3, 0);

    CreateFormatControls();
    PlaceFormatControls();
    FormatCBSelect();
}

void TSVUDFUIFrm::CreateFormatControls()
{
    MinLbl = Named(new QLabel(QStringLiteral("&Minimum:  "), GB), "MinLbl");
    MinSpin = Named(new TSVUDFSpin(GB), "MinSpin");
    MaxLbl = Named(new QLabel(QStringLiteral("&Maximum:  "), GB), "MaxLbl");
    MaxSpin = Named(new TSVUDFSpin(GB), "MaxSpin");
    DefaultLbl = Named(new QLabel(QStringLiteral("&Default:  "), GB), "DefaultLbl");
    DefaultTxt = Named(new QLineEdit(GB), "DefaultTxt");
    DefaultChk = Named(new QCheckBox(QStringLiteral("&Yes"), GB), "DefaultChk");
    DefaultSpin = Named(new TSVUDFSpin(GB), "DefaultSpin");
    DefaultDTP = Named(new TSVDTP(GB), "DefaultDTP");
    RequiredChk = Named(new QCheckBox(QStringLiteral("&Required"), GB), "RequiredChk");
    InheritFNChk = Named(new QCheckBox(QStringLiteral("&Inherit Filename"), GB), "InheritFNChk");
    const bool quillby = QGuiApplication::applicationDisplayName() == u"Quillby";
    TriggerChk = Named(new QCheckBox(quillby ? QStringLiteral("Record Workflow &Trigger")
                                             : QStringLiteral("Document List &Trigger"),
                                     GB),
                       "TriggerChk");
    TriggerUDFLUS = Named(new TSVLUS(this), "TriggerUDFLUS");
    TriggerUDFLUS->SetCaption(QStringLiteral("Trigger UDF"));
    // The lookup shares the window's TP. Its style selects the field picker registered by
    // RegisterFieldPickers, and the format filter makes that picker ask for date fields alone.
    TriggerUDFLUS->TP = TP;
    TriggerUDFLUS->SetStyle(TKWSVLUSStyle::LUSStyleUDF);
    TriggerUDFLUS->UDFFilterToFormat = kFormatDate;
    LUSGlyphBtn = NewLookupGlyphBtn(this, "LUSGlyphBtn");
    TriggerUDFLUS->SetBtnGlyph(LUSGlyphBtn->icon());
    OffsetLbl = Named(new QLabel(QStringLiteral("&Offset:  "), GB), "OffsetLbl");
    OffsetSpin = Named(new TSVUDFSpin(GB), "OffsetSpin");
    DaysLbl = Named(new QLabel(QStringLiteral("Days"), GB), "DaysLbl");
    MinLbl->setBuddy(MinSpin);
    MaxLbl->setBuddy(MaxSpin);
    OffsetLbl->setBuddy(OffsetSpin);
    connect(MinSpin, &TSVUDFSpin::Changed, this, &TSVUDFUIFrm::MinSpinChange);
    connect(MaxSpin, &TSVUDFSpin::Changed, this, &TSVUDFUIFrm::MaxSpinChange);
    connect(InheritFNChk, &QCheckBox::toggled, this, &TSVUDFUIFrm::InheritFNChkClick);
}

// Every format's controls have their own cells; the hidden ones take no room, so each format
// shows its rows without gaps.
void TSVUDFUIFrm::PlaceFormatControls()
{
    auto* grid = new QGridLayout(GB);
    grid->addWidget(MinLbl, 0, 0);
    grid->addWidget(MinSpin, 0, 1);
    grid->addWidget(MaxLbl, 0, 2);
    grid->addWidget(MaxSpin, 0, 3);
    grid->addWidget(DefaultLbl, 1, 0);
    // The four default editors share one cell, which works because ShowFormatControls shows at
    // most one of them.
    for (QWidget* field : std::initializer_list<QWidget*>{DefaultTxt, DefaultChk, DefaultSpin, DefaultDTP})
        grid->addWidget(field, 1, 1, 1, 3);
    grid->addWidget(TriggerUDFLUS, 2, 0, 1, 4);
    auto* offset = new QHBoxLayout;
    offset->addWidget(OffsetLbl);
    offset->addWidget(OffsetSpin);
    offset->addWidget(DaysLbl);
    offset->addStretch(1);
    OffsetSpin->setFixedWidth(50);
    grid->addLayout(offset, 3, 0, 1, 4);
    // Row 4 is empty and takes the spare height, which keeps the check boxes at the bottom of the
    // box whatever the format.
    grid->setRowStretch(4, 1);
    grid->addWidget(TriggerChk, 5, 0, 1, 4);
    grid->addWidget(RequiredChk, 6, 0, 1, 2);
    grid->addWidget(InheritFNChk, 6, 2, 1, 2);
}

void TSVUDFUIFrm::ClearFormatControls()
{
    for (QWidget* control : std::initializer_list<QWidget*>{MinLbl, MinSpin, MaxLbl, MaxSpin, DefaultTxt, DefaultChk,
                                                            DefaultSpin, DefaultDTP, TriggerUDFLUS, OffsetLbl,
                                                            OffsetSpin, DaysLbl, InheritFNChk})
        control->hide();
    MinSpin->Clear();
    MaxSpin->Clear();
    DefaultTxt->clear();
    DefaultChk->setChecked(false);
    DefaultSpin->Clear();
    // Emptying MinSpin and MaxSpin does not lift these bounds, because their change handlers
    // return early on empty text. Left in place, they would limit the default of the next integer
    // field.
    DefaultSpin->SetLowerBound(std::nullopt);
    DefaultSpin->SetUpperBound(std::nullopt);
    DefaultDTP->SetText(QString());
    TriggerUDFLUS->Clear();
    OffsetSpin->SetText(QStringLiteral("0"));
    // If the box was checked, this also runs InheritFNChkClick, which enables the default text and
    // its label again.
    InheritFNChk->setChecked(false);
}

void TSVUDFUIFrm::ShowFormatControls(int Format)
{
    // The range test hides the label when the combo box has no current item and its index is -1.
    DefaultLbl->setVisible(Format >= kFormatText && Format <= kFormatBoolean);
    TriggerChk->setVisible(Format != kFormatBoolean);
    RequiredChk->setVisible(Format != kFormatBoolean);
    DefaultTxt->setVisible(Format == kFormatText);
    InheritFNChk->setVisible(Format == kFormatText);
    for (QWidget* control : std::initializer_list<QWidget*>{MinLbl, MinSpin, MaxLbl, MaxSpin, DefaultSpin})
        control->setVisible(Format == kFormatInteger);
    for (QWidget* control : std::initializer_list<QWidget*>{DefaultDTP, TriggerUDFLUS, OffsetLbl, OffsetSpin, DaysLbl})
        control->setVisible(Format == kFormatDate);
    DefaultChk->setVisible(Format == kFormatBoolean);
}

// Runs for the user's choice, once for a fresh window and before a view reply fills the window:
// everything typed so far goes, the name too.
void TSVUDFUIFrm::FormatCBSelect()
{
    ClearFormatControls();
    NameLbl->show();
    NameTxt->clear();
    NameTxt->show();
    RequiredChk->setChecked(false);
    ShowFormatControls(FormatCB->currentIndex());
    // The constructor's call comes before the window is visible; showEvent sets the focus for that
    // case.
    if (isVisible() && GB->isVisible())
        NameTxt->setFocus();
}

// No trigger field is "0"; the control's first value is the field picked last.
QString TSVUDFUIFrm::TriggerUDFID() const
{
    return TriggerUDFLUS->Text().isEmpty() ? QStringLiteral("0") : TriggerUDFLUS->Value().value(0);
}

void TSVUDFUIFrm::PrepareViewUDF()
{
    FormatCB->setEnabled(false);
}

// Choosing the item in code lays nothing out: the window keeps what the last use left until the
// user picks a format.
void TSVUDFUIFrm::PrepareCreateUDF()
{
    FormatCB->setCurrentIndex(kFormatText);
    FormatCB->setEnabled(true);
}

// The family shows and hides the format choice with the other fields of each state; the field
// controls go with it.
bool TSVUDFUIFrm::eventFilter(QObject* watched, QEvent* event)
{
    // These two events reach a widget when it is itself shown or hidden, even while its window is
    // still closed, so GB already matches the state when the window opens.
    if (watched == FormatCB && (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent))
        GB->setVisible(event->type() == QEvent::ShowToParent);
    return TSVRecordUIFrm::eventFilter(watched, event);
}

void TSVUDFUIFrm::MinSpinChange()
{
    const std::optional<int> minimum = MinSpin->Value();
    if (MinSpin->Text().isEmpty() || !minimum)
        return;
    // With a new minimum of 10, a default of 5 and a maximum of 8 are both emptied rather than
    // moved to 10. Emptying MaxSpin calls MaxSpinChange, which returns at once on empty text, so
    // the two handlers do not chase each other.
    DefaultSpin->SetLowerBound(minimum);
    if (const std::optional<int> value = DefaultSpin->Value(); value && *value < *minimum)
        DefaultSpin->Clear();
    if (const std::optional<int> maximum = MaxSpin->Value(); maximum && *maximum < *minimum)
        MaxSpin->Clear();
}

void TSVUDFUIFrm::MaxSpinChange()
{
    const std::optional<int> maximum = MaxSpin->Value();
    if (MaxSpin->Text().isEmpty() || !maximum)
        return;
    // The mirror of MinSpinChange: a new maximum of 20 empties a default of 25 and a minimum of
    // 30.
    DefaultSpin->SetUpperBound(maximum);
    if (const std::optional<int> value = DefaultSpin->Value(); value && *value > *maximum)
        DefaultSpin->Clear();
    if (const std::optional<int> minimum = MinSpin->Value(); minimum && *minimum > *maximum)
        MinSpin->Clear();
}

void TSVUDFUIFrm::InheritFNChkClick()
{
    const bool inherits = InheritFNChk->isChecked();
    DefaultTxt->setEnabled(!inherits);
    DefaultLbl->setEnabled(!inherits);
    // An inherited filename takes the place of a default text, so the two are not kept together.
    // LoadReply sets this box after the default, and a reply with the flag on therefore ends with
    // an empty default.
    if (inherits)
        DefaultTxt->clear();
}

QString TSVUDFUIFrm::DefaultWireText(int Format) const
{
    switch (Format) {
    case kFormatText:
        return DefaultTxt->text();
    case kFormatInteger:
        return DefaultSpin->Text();
    case kFormatDate:
        return DefaultDTP->Text();
    case kFormatBoolean:
        return BoolToFlag(DefaultChk->isChecked());
    default:
        return QString();
    }
}

QString TSVUDFUIFrm::InheritanceWireText() const
{
    return DRIGB->WireText();
}

// The create list; a modify sends the same without the format, which cannot change.
QStringList TSVUDFUIFrm::WireFields() const
{
    const int format = FormatCB->currentIndex();
    QStringList fields{NameTxt->text()};
    if (TP->Action == TSVAction::ActionCreate)
        fields << QString::number(format);
    // Minimum and maximum are sent for every format so that later positions do not shift. Creating
    // an integer field Age from 0 to 120 with default 18 gives Age, 1, 0, 120, 18, then the
    // required flag, the inheritance choice and the trigger flag. A text field adds one entry and
    // a date field two.
    fields << MinSpin->Text() << MaxSpin->Text() << DefaultWireText(format) << BoolToFlag(RequiredChk->isChecked())
           << InheritanceWireText() << BoolToFlag(TriggerChk->isChecked());
    if (format == kFormatText)
        fields << BoolToFlag(InheritFNChk->isChecked());
    else if (format == kFormatDate)
        fields << TriggerUDFID() << QString::number(OffsetSpin->Value().value_or(0));
    return fields;
}

void TSVUDFUIFrm::LoadDefault(int Format, const QString& Value)
{
    switch (Format) {
    case kFormatText:
        DefaultTxt->setText(Value);
        break;
    case kFormatInteger:
        // Setting text does not apply the bounds: a default of 50 with bounds 1 to 10 shows as 50
        // until the edit is left or stepped.
        DefaultSpin->SetText(Value);
        if (!MinSpin->Text().isEmpty())
            DefaultSpin->SetLowerBound(MinSpin->Value());
        if (!MaxSpin->Text().isEmpty())
            DefaultSpin->SetUpperBound(MaxSpin->Value());
        break;
    case kFormatDate:
        DefaultDTP->SetText(Value);
        break;
    case kFormatBoolean:
        DefaultChk->setChecked(Value == u"1");
        break;
    default:
        break;
    }
}

// The format is laid out first: laying it out empties every control, the name included.
void TSVUDFUIFrm::LoadReply(const QStringList& Fields)
{
    const int format = Fields.value(1).toInt();
    FormatCB->setCurrentIndex(format);
    FormatCBSelect();
    NameTxt->setText(Fields.value(0));
    MinSpin->SetText(Fields.value(2));
    MaxSpin->SetText(Fields.value(3));
    // The default follows the minimum and maximum because their change handlers empty a default
    // that lies outside them.
    LoadDefault(format, Fields.value(4));
    RequiredChk->setChecked(Fields.value(5) == u"1");
    DRIGB->SetWireText(Fields.value(6));
    TriggerChk->setChecked(Fields.value(7) == u"1");
    if (format == kFormatText) {
        InheritFNChk->setChecked(Fields.value(8) == u"1");
    } else if (format == kFormatDate) {
        TriggerUDFLUS->SetValue(TriggerUDFLUS->Value() + QStringList{Fields.value(8)});
        // The name matters beyond display: TriggerUDFID sends "0" while this text is empty,
        // whatever ID the control holds.
        TriggerUDFLUS->SetText(Fields.value(9));
        bool ok = false;
        const int offset = Fields.value(10).toInt(&ok);
        OffsetSpin->SetText(QString::number(ok ? offset : 0));
    }
}

void TSVUDFUIFrm::showEvent(QShowEvent* event)
{
    TSVRecordUIFrm::showEvent(event);
    // GB is hidden along with the format choice, and in such a state the focus is left where the
    // family put it.
    if (GB->isVisible())
        NameTxt->setFocus();
}
