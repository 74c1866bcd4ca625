/*
 * Stacks two date entries in one captioned control and passes their changes on as four separate
 * events. Setters and getters go straight to the entry concerned, so each side keeps its own text
 * and value. Validation is the one place where the sides meet: it may write the from-text into the
 * to-date.
 */
#include "SVDTP2.h"

#include <QBoxLayout>
#include <QLineEdit>

namespace {

// Two dates need the full height, whichever side the caption is on.
constexpr int kControlHeight = 59;

}  // namespace

TSVDTP2::TSVDTP2(QWidget* Owner) : TSVFieldControl(Owner, EmptyCaption::ShowsColon, kControlHeight, kControlHeight)
{
    auto* dates = new QVBoxLayout;
    dates->setContentsMargins(0, 0, 0, 0);
    dates->setSpacing(0);
    auto* fromRow = new QHBoxLayout;
    auto* toRow = new QHBoxLayout;
    dates->addLayout(fromRow);
    dates->addLayout(toRow);
    InputLayout->addLayout(dates, 1);
    From = new TSVDateEntry(this, fromRow, QStringLiteral("From"));
    To = new TSVDateEntry(this, toRow, QStringLiteral("To"));
    // The entry started out with today's date. Clearing the text leaves that value behind, so
    // Value2 can hold a date while Text2 is empty.
    To->SetText(QString());

    setFocusProxy(From->Edit);
    From->TextChanged = [this] { Raise(OnTextChange, From->Edit); };
    From->ValueChanged = [this] { Raise(OnValueChange, From->DropDown); };
    To->TextChanged = [this] { Raise(OnText2Change, To->Edit); };
    To->ValueChanged = [this] { Raise(OnValue2Change, To->DropDown); };
}

void TSVDTP2::Raise(const TNotifyEvent& Event, QObject* Sender)
{
    if (Event)
        Event(Sender);
}

void TSVDTP2::SetValue(TDateTime Value)
{
    From->SetValue(Value);
}

void TSVDTP2::SetValue2(TDateTime Value2)
{
    To->SetValue(Value2);
}

void TSVDTP2::SetText(const QString& Text)
{
    From->SetText(Text);
}

void TSVDTP2::SetText2(const QString& Text2)
{
    To->SetText(Text2);
}

// The from-date alone carries the lower bound: an open range reaches back as far as it likes.
bool TSVDTP2::Validate(bool RequireFrom, bool RequireTo, bool Silent)
{
    ErrMsg_.clear();
    const QString fromText = From->Text;
    // An empty text is checked only when it is required. A bad from-date returns here, so one call
    // reports at most one message.
    if ((!fromText.isEmpty() || RequireFrom) && !IsValidFieldDate(fromText, true))
        return Reject(FieldMessage(InvalidDateMessage(fromText)), Silent);
    const QString toText = To->Text;
    if ((!toText.isEmpty() || RequireTo) && !IsValidFieldDate(toText, false))
        return Reject(FieldMessage(InvalidDateMessage(toText)), Silent);
    // The copy goes through the normal text path: it updates Value2 when the text is a date and
    // raises OnText2Change, but not OnValue2Change.
    if (toText.isEmpty())
        SetText2(fromText);
    return true;
}

QWidget* TSVDTP2::FocusInput() const
{
    return From->Edit;
}
