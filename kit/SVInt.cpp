/*
 * Keeps an integer field's text, up-down position and value in step. A typed or set text goes
 * through ComboChange, which moves the position and takes the value from it; SetValue and the
 * arrows go the other way through UpDownClick, which writes the position as text. Position and
 * value stay within -32767 to 32767, while the text keeps what was entered, so Validate judges the
 * text and not the value.
 */
#include "SVInt.h"

#include "SVSpinButton.h"

#include <QBoxLayout>
#include <QToolButton>

#include <algorithm>
#include <utility>

namespace {

constexpr int kUpDownWidth = 21;
// The up-down's range, one short of 16 bits below so that it is symmetric.
constexpr int kLowestPosition = -32767;
constexpr int kHighestPosition = 32767;

}  // namespace

// The field's text keeps the focus; a held arrow keeps stepping.
TSVUpDown::TSVUpDown(QWidget* Parent) : QWidget(Parent)
{
    const TSVUpDownArrows arrows = AddUpDownArrows(this, QStringLiteral("UpButton"), QStringLiteral("DownButton"));
    UpButton = arrows.UpBtn;
    DownButton = arrows.DownBtn;
    for (QToolButton* button : {UpButton, DownButton}) {
        button->setFocusPolicy(Qt::NoFocus);
        button->setAutoRepeat(true);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }
    setFixedWidth(kUpDownWidth);
    connect(UpButton, &QToolButton::clicked, this, [this] { Step(1); });
    connect(DownButton, &QToolButton::clicked, this, [this] { Step(-1); });
}

void TSVUpDown::SetPosition(int Position)
{
    Position_ = std::clamp(Position, kLowestPosition, kHighestPosition);
}

void TSVUpDown::Step(int Delta)
{
    SetPosition(Position_ + Delta);
    if (OnClick)
        OnClick();
}

TSVInt::TSVInt(QWidget* Owner)
    : TSVFieldControl(Owner, EmptyCaption::ShowsNothing),
      Combo(new TSVHistoryCombo(this)),
      UpDown(new TSVUpDown(this)),
      Min_(kLowestPosition),
      Max_(kHighestPosition)
{
    Combo->setObjectName(QStringLiteral("ComboBox"));
    UpDown->setObjectName(QStringLiteral("UpDown"));
    InputLayout->addWidget(Combo, 1);
    InputLayout->addWidget(UpDown);
    setFocusProxy(Combo);
    connect(Combo, &QComboBox::editTextChanged, this, &TSVInt::ComboChange);
    UpDown->OnClick = [this] { UpDownClick(); };
    // Comes last because it writes through both UpDown and Combo. It shows "0" and notifies
    // nobody, since no handler can be set yet.
    SetValue(0);
}

void TSVInt::SetValue(int Value)
{
    UpDown->SetPosition(Value);
    UpDownClick();
}

void TSVInt::SetMin(int Min)
{
    Min_ = Min;
    // With value 3, SetMin(5) shows 5 and raises the change events; a value already inside the
    // bound raises nothing.
    if (Value_ < Min)
        SetValue(Min);
}

void TSVInt::SetMax(int Max)
{
    Max_ = Max;
    if (Value_ > Max)
        SetValue(Max);
}

void TSVInt::SetPickList(TPickListSource Source)
{
    Combo->ReplaceWithPickList(std::move(Source));
}

void TSVInt::SetText(const QString& Text)
{
    Combo->PutText(Text);
    ComboChange();
}

// A text that is no integer, typed or half-typed, is kept but changes nothing else.
void TSVInt::ComboChange()
{
    Text_ = Combo->currentText();
    const std::optional<int> number = FieldTextToInt(Text_);
    if (!number)
        return;
    // SetPosition clamps: typing 40000 keeps that text but gives the value 32767, so the cast to
    // 16 bits loses nothing.
    UpDown->SetPosition(*number);
    Value_ = static_cast<qint16>(UpDown->Position());
    if (OnTextChange)
        OnTextChange(Combo);
}

void TSVInt::UpDownClick()
{
    // SetText runs ComboChange, so OnTextChange is raised before OnValueChange.
    SetText(QString::number(UpDown->Position()));
    Value_ = UpDown->Position();
    Text_ = Combo->currentText();
    if (OnValueChange)
        OnValueChange(UpDown);
}

bool TSVInt::Validate(bool Silent)
{
    ErrMsg_.clear();
    if (Text_.isEmpty())
        return !Required || Reject(FieldMessage(QStringLiteral("A value is required for this field.")), Silent);
    const std::optional<int> number = FieldTextToInt(Text_);
    if (!number)
        return Reject(FieldMessage(QStringLiteral("'%1' is not a valid integer.").arg(Text_)), Silent);
    // Tests the number as typed: 40000 fails against the default maximum of 32767, although Value_
    // was clamped to just that.
    if (*number < Min_ || *number > Max_)
        return Reject(FieldMessage(QStringLiteral("'%1' is not within the enforced range of %2 - %3.")
                                       .arg(Text_, QString::number(Min_), QString::number(Max_))),
                      Silent);
    return true;
}

void TSVInt::LoadHistory()
{
    // A copy, so that the text can be put back whatever filling the list does to Text_.
    const QString text = Text_;
    LoadHistoryInto(Combo);
    SetText(text);
}

void TSVInt::SaveHistory()
{
    SaveHistoryText(Combo, Text_, FullHistory::ReplaceNewest);
}

QWidget* TSVInt::FocusInput() const
{
    return Combo;
}
