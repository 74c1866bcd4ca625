/*
 * Keeps a typed date, a popup calendar and a stored value in step, and wraps the three in a
 * captioned field that can be validated. Typed text goes through EditChange, which moves the
 * button's date and the value only when the text reads as a date. A value set in code and a
 * closing calendar both go through CloseUp, which writes the button's date back as text and then
 * raises ValueChanged. Validation looks at the text, not the value, since the value may still be
 * that of an earlier text.
 */
#include "SVDTP.h"

#include <QBoxLayout>
#include <QCalendarWidget>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalBlocker>

namespace {

constexpr int kDropDownWidth = 21;

bool IsPlainEnter(const QKeyEvent* Event)
{
    // The keypad modifier is not in the mask, so Enter on the numeric keypad counts as plain too.
    const bool enter = Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter;
    const auto modifiers = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier;
    return enter && !(Event->modifiers() & modifiers);
}

}  // namespace

TSVDateDropDown::TSVDateDropDown(QWidget* Parent) : QToolButton(Parent)
{
    setArrowType(Qt::DownArrow);
    setFocusPolicy(Qt::NoFocus);
    setFixedWidth(kDropDownWidth);
    connect(this, &QToolButton::clicked, this, &TSVDateDropDown::ShowCalendar);
}

// The calendar is hidden while it is destroyed, which must not reach a half-destroyed control.
TSVDateDropDown::~TSVDateDropDown()
{
    if (Calendar)
        Calendar->removeEventFilter(this);
}

QCalendarWidget& TSVDateDropDown::MadeCalendar()
{
    if (!Calendar) {
        // As a child of the button the calendar is destroyed with it, although the popup flag
        // makes it a window of its own.
        Calendar = new QCalendarWidget(this);
        Calendar->setObjectName(QStringLiteral("Calendar"));
        Calendar->setWindowFlags(Qt::Popup);
        Calendar->installEventFilter(this);
        connect(Calendar, &QCalendarWidget::clicked, this, &TSVDateDropDown::Pick);
        connect(Calendar, &QCalendarWidget::activated, this, &TSVDateDropDown::Pick);
    }
    return *Calendar;
}

void TSVDateDropDown::ShowCalendar()
{
    QCalendarWidget& calendar = MadeCalendar();
    const QDate date = DateTimeToQDate(Date_);
    if (date.isValid())
        calendar.setSelectedDate(date);
    // Lines up the right edges: with a button 21 wide and a calendar 250 wide, x is -229 in the
    // button's coordinates.
    calendar.move(mapToGlobal(QPoint(width() - calendar.sizeHint().width(), height())));
    calendar.show();
    calendar.setFocus();
}

void TSVDateDropDown::Pick(const QDate& Date)
{
    // The date must be stored before the calendar hides, because the hide event runs OnCloseUp,
    // which reads it.
    Date_ = EncodeDate(Date);
    Calendar->hide();
}

bool TSVDateDropDown::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched == Calendar && Event->type() == QEvent::Hide && OnCloseUp)
        OnCloseUp();
    return QToolButton::eventFilter(Watched, Event);
}

TSVDateEntry::TSVDateEntry(QWidget* Control, QBoxLayout* Row, const QString& Prefix)
    : QObject(Control), Edit(new QLineEdit(Control)), DropDown(new TSVDateDropDown(Control))
{
    Edit->setObjectName(Prefix + QStringLiteral("Edit"));
    DropDown->setObjectName(Prefix + QStringLiteral("DropDown"));
    Row->addWidget(Edit, 1);
    Row->addWidget(DropDown);
    Edit->installEventFilter(this);
    connect(Edit, &QLineEdit::textChanged, this, &TSVDateEntry::EditChange);
    DropDown->OnCloseUp = [this] { CloseUp(); };
    // Needs the edit, the button and OnCloseUp in place. The owner can't have set its callbacks
    // yet, so today's date arrives without an event.
    SetValue(Today());
}

void TSVDateEntry::SetText(const QString& NewText)
{
    {
        // With the edit's signal blocked, EditChange runs exactly once below, even when the new
        // text equals the old one and the edit would have signalled nothing.
        const QSignalBlocker blocker(Edit);
        Edit->setText(NewText);
    }
    EditChange();
}

void TSVDateEntry::SetValue(TDateTime NewValue)
{
    DropDown->SetDate(NewValue);
    CloseUp();
}

void TSVDateEntry::EditChange()
{
    Text = Edit->text();
    // Typing a full date updates Value but raises TextChanged alone; ValueChanged comes only from
    // CloseUp.
    if (const std::optional<TDateTime> date = StrToDate(Text)) {
        DropDown->SetDate(*date);
        Value = DropDown->Date();
    }
    if (TextChanged)
        TextChanged();
}

void TSVDateEntry::CloseUp()
{
    // This also runs when the calendar is dismissed without a pick: an edit left at "abc" goes
    // back to the last date held by the button, and ValueChanged is raised all the same.
    SetText(DateToStr(DropDown->Date()));
    Value = DropDown->Date();
    Text = Edit->text();
    if (ValueChanged)
        ValueChanged();
}

bool TSVDateEntry::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched == Edit && Event->type() == QEvent::KeyRelease && IsPlainEnter(static_cast<QKeyEvent*>(Event)))
        DropDown->ShowCalendar();
    return QObject::eventFilter(Watched, Event);
}

bool IsValidFieldDate(const QString& Text, bool CheckLowerBound)
{
    const std::optional<TDateTime> date = StrToDate(Text);
    if (!date)
        return false;
    // The year must stand in the text as it was understood: if "5/1/24" is read as 2024, the text
    // lacks "2024" and is refused.
    const QString year = QString::number(DateTimeToQDate(*date).year());
    if (!Text.contains(year))
        return false;
    // Refuses "5/01/2024" by the first test and "05/1/2024" by the second.
    if (Text.contains(QStringLiteral("/0")) || Text.startsWith(u'0'))
        return false;
    if (year.size() != 4)
        return false;
    // The bound is a date, not the text "1/1/1753": read in a session format with another
    // separator or with the year first, that text is no date and no date would ever pass.
    if (CheckLowerBound && *date < EncodeDate(QDate(1753, 1, 1)))
        return false;
    return !Text.endsWith(u'/');
}

QString InvalidDateMessage(const QString& Text)
{
    return QStringLiteral("'%1' is not a valid date.").arg(Text);
}

TSVDTP::TSVDTP(QWidget* Owner)
    : TSVFieldControl(Owner, EmptyCaption::ShowsNothing),
      Entry(new TSVDateEntry(this, InputLayout, QString()))
{
    setFocusProxy(Entry->Edit);
    Entry->TextChanged = [this] {
        if (OnTextChange)
            OnTextChange(this);
    };
    Entry->ValueChanged = [this] {
        if (OnValueChange)
            OnValueChange(this);
    };
}

void TSVDTP::SetValue(TDateTime Value)
{
    Entry->SetValue(Value);
}

void TSVDTP::SetText(const QString& Text)
{
    Entry->SetText(Text);
}

bool TSVDTP::Validate(bool Silent)
{
    ErrMsg_.clear();
    const QString& text = Entry->Text;
    // An optional field passes when empty, and the short circuit keeps Reject from running for it.
    if (text.isEmpty())
        return !Required || Reject(FieldMessage(QStringLiteral("A value is required for this field.")), Silent);
    if (!IsValidFieldDate(text, true))
        return Reject(FieldMessage(InvalidDateMessage(text)), Silent);
    return true;
}

QWidget* TSVDTP::FocusInput() const
{
    return Entry->Edit;
}
