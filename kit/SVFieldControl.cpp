#include "SVFieldControl.h"

#include "Dialogs.h"
#include "SVTKWRegistry.h"

#include <QBoxLayout>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QSignalBlocker>
#include <QStringListModel>

#include <utility>

namespace {

using platform::RegistryRoot;

const QString kCaptionSuffix = QStringLiteral(":  ");
constexpr int kControlWidth = 97;
constexpr int kTopCaptionHeight = 15;

QString applicationTitle()
{
    return QGuiApplication::applicationDisplayName();
}

}  // namespace

TSVFieldControl::TSVFieldControl(QWidget* Owner, EmptyCaption EmptyCaptionText, int LeftHeight, int TopHeight)
    : QWidget(Owner),
      CaptionLabel(new QLabel(this)),
      InputLayout(new QHBoxLayout),
      ControlLayout(new QBoxLayout(QBoxLayout::LeftToRight, this)),
      EmptyCaption_(EmptyCaptionText),
      LeftHeight_(LeftHeight),
      TopHeight_(TopHeight)
{
    CaptionLabel->setObjectName(QStringLiteral("CaptionLabel"));
    CaptionLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    CaptionLabel->setFixedWidth(0);
    // The form sizes its fields as it likes; the inputs then share what is left of the caption.
    ControlLayout->setSizeConstraint(QLayout::SetNoConstraint);
    ControlLayout->setContentsMargins(0, 0, 0, 0);
    ControlLayout->setSpacing(0);
    InputLayout->setContentsMargins(0, 0, 0, 0);
    InputLayout->setSpacing(0);
    ControlLayout->addWidget(CaptionLabel);
    ControlLayout->addLayout(InputLayout, 1);
    setFixedHeight(LeftHeight_);
    resize(kControlWidth, LeftHeight_);
}

void TSVFieldControl::SetCaption(const QString& Caption)
{
    Caption_ = Caption;
    const bool showsNothing = Caption.isEmpty() && EmptyCaption_ == EmptyCaption::ShowsNothing;
    CaptionLabel->setText(showsNothing ? QString() : Caption + kCaptionSuffix);
    SizeCaptionLabel();
}

void TSVFieldControl::SetAccessKeyCaption(const QString& Caption)
{
    SetCaption(Caption);
    CaptionLabel->setBuddy(focusProxy());
}

void TSVFieldControl::SetSizingCaption(const QString& SizingCaption)
{
    SizingCaption_ = SizingCaption;
    SizeCaptionLabel();
}

QString WidestCaption(const QFontMetrics& Metrics, const QStringList& Captions)
{
    QString widest;
    int widestWidth = 0;
    for (const QString& caption : Captions) {
        const int width = Metrics.horizontalAdvance(caption);
        if (width > widestWidth) {
            widest = caption;
            widestWidth = width;
        }
    }
    return widest;
}

// A caption on top spans the control, whatever its text.
void TSVFieldControl::SizeCaptionLabel()
{
    if (CaptionAlign_ != TKWSVCaptionAlign::CALeft)
        return;
    const QFontMetrics metrics = CaptionLabel->fontMetrics();
    const int width = SizingCaption_.isEmpty() ? metrics.horizontalAdvance(CaptionLabel->text())
                                               : metrics.horizontalAdvance(SizingCaption_ + kCaptionSuffix);
    CaptionLabel->setFixedWidth(width);
}

void TSVFieldControl::SetCaptionAlign(TKWSVCaptionAlign CaptionAlign)
{
    CaptionAlign_ = CaptionAlign;
    switch (CaptionAlign) {
    case TKWSVCaptionAlign::CATop:
        ControlLayout->setDirection(QBoxLayout::TopToBottom);
        CaptionLabel->setMinimumWidth(0);
        CaptionLabel->setMaximumWidth(QWIDGETSIZE_MAX);
        CaptionLabel->setFixedHeight(kTopCaptionHeight);
        setFixedHeight(TopHeight_);
        break;
    case TKWSVCaptionAlign::CALeft:
        ControlLayout->setDirection(QBoxLayout::LeftToRight);
        CaptionLabel->setMinimumHeight(0);
        CaptionLabel->setMaximumHeight(QWIDGETSIZE_MAX);
        setFixedHeight(LeftHeight_);
        SetCaption(Caption_);
        break;
    }
}

void TSVFieldControl::SetFocus()
{
    if (isEnabled())
        FocusInput()->setFocus();
}

QString TSVFieldControl::FieldMessage(const QString& Message) const
{
    return Caption_.isEmpty() ? Message : Caption_ + kCaptionSuffix + Message;
}

bool TSVFieldControl::Reject(const QString& Message, bool Silent)
{
    if (Silent) {
        ErrMsg_ = Message;
        return false;
    }
    platform::MessageBoxRequest box;
    box.title = applicationTitle();
    box.text = Message;
    box.buttons = platform::DialogButton::Ok;
    box.icon = platform::DialogIcon::Warning;
    box.topMost = true;
    box.parent = window();
    platform::Dialogs::messageBox(box);
    SetFocus();
    return false;
}

QString TSVFieldControl::HistoryKey() const
{
    return QStringLiteral("Software\\Tolvaine\\%1\\%2\\%3").arg(applicationTitle(), window()->objectName(),
                                                               QString::number(ID));
}

void TSVFieldControl::LoadHistoryInto(TSVHistoryCombo* Combo) const
{
    const QString key = HistoryKey();
    QStringList values;
    for (int number = 1; number <= kFieldHistoryCount; ++number) {
        const QString value = TKWRegGetValueString(RegistryRoot::CurrentUser, key, QString::number(number));
        if (!value.isEmpty())
            values.append(value);
    }
    Combo->ReplaceItems(values);
}

void TSVFieldControl::SaveHistoryText(TSVHistoryCombo* Combo, const QString& Text, FullHistory WhenFull) const
{
    if (Text.trimmed().isEmpty() || Combo->HoldsItem(Text))
        return;
    QStringList items = Combo->Items();
    if (items.size() < kFieldHistoryCount) {
        // Listed at once too, so that a second save before the next load takes the next value
        // instead of overwriting this one.
        WriteHistory(static_cast<int>(items.size()) + 1, Text);
        Combo->AppendItem(Text);
        return;
    }
    switch (WhenFull) {
    case FullHistory::ReplaceNewest:
        WriteHistory(kFieldHistoryCount, Text);
        break;
    case FullHistory::DropOldest:
        items.removeFirst();
        items.append(Text);
        Combo->ReplaceItems(items);
        for (qsizetype index = 0; index < items.size(); ++index)
            WriteHistory(static_cast<int>(index) + 1, items.at(index));
        break;
    }
}

void TSVFieldControl::WriteHistory(int Number, const QString& Text) const
{
    TKWRegSaveSetting(RegistryRoot::CurrentUser, HistoryKey(), QString::number(Number), Text);
}

TSVHistoryCombo::TSVHistoryCombo(QWidget* Parent) : QComboBox(Parent)
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    setMaxVisibleItems(kFieldHistoryCount);
}

void TSVHistoryCombo::PutText(const QString& Text)
{
    const QSignalBlocker blocker(this);
    setEditText(Text);
}

bool TSVHistoryCombo::HoldsItem(const QString& Text) const
{
    return findText(Text, Qt::MatchFixedString) >= 0;
}

// Qt moves the current item, and with it the edited text, when the list changes under it.
void TSVHistoryCombo::ReplaceItems(const QStringList& Items)
{
    const QSignalBlocker blocker(this);
    const QString text = currentText();
    PickListSource = nullptr;
    clear();
    addItems(Items);
    setEditText(text);
}

void TSVHistoryCombo::ReplaceWithPickList(TPickListSource Source)
{
    // Sized now as it will be with the list, so that making the list moves nothing.
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // The items are lines of text in one font, as high as each other; without this the drop-down
    // lays out every line's text on opening, about a second for 100,000 values. The drop-down
    // shows no wider than itself either way, eliding what is longer.
    if (auto* list = qobject_cast<QListView*>(view()))
        list->setUniformItemSizes(true);
    PickListSource = std::move(Source);
}

void TSVHistoryCombo::showPopup()
{
    MakePickList();
    QComboBox::showPopup();
}

bool TSVHistoryCombo::event(QEvent* Event)
{
    if (PickListSource && ReachesPickList(Event))
        MakePickList();
    return QComboBox::event(Event);
}

// Typed text is completed from the list, and the arrow and page keys and the wheel step through
// it; other keys (Tab through the form, editing keys) leave it unmade.
bool TSVHistoryCombo::ReachesPickList(const QEvent* Event) const
{
    switch (Event->type()) {
    case QEvent::Wheel:
        return true;
    case QEvent::InputMethod:
        return !static_cast<const QInputMethodEvent*>(Event)->commitString().isEmpty();
    case QEvent::KeyPress: {
        const auto* key = static_cast<const QKeyEvent*>(Event);
        switch (key->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            return true;
        default:
            return !key->text().isEmpty() && key->text().front().isPrint();
        }
    }
    default:
        return false;
    }
}

// Qt puts the first item into the line edit when the model changes: what is being typed, with
// its cursor and selection, is put back.
void TSVHistoryCombo::MakePickList()
{
    if (!PickListSource)
        return;
    const TPickListSource source = std::exchange(PickListSource, nullptr);
    const QSignalBlocker blocker(this);
    QLineEdit* edit = lineEdit();
    const QString text = edit->text();
    const int cursor = edit->cursorPosition();
    const int selectionStart = edit->selectionStart();
    const int selectionLength = int(edit->selectedText().size());
    // The model before, a child of the box, goes with the new one.
    setModel(new QStringListModel(source(), this));
    setEditText(text);
    if (selectionStart < 0)
        edit->setCursorPosition(cursor);
    else if (cursor == selectionStart)
        edit->setSelection(selectionStart + selectionLength, -selectionLength);
    else
        edit->setSelection(selectionStart, selectionLength);
}

void TSVHistoryCombo::AppendItem(const QString& Text)
{
    ReplaceItems(Items() << Text);
}

QStringList TSVHistoryCombo::Items() const
{
    QStringList items;
    for (int index = 0; index < count(); ++index)
        items.append(itemText(index));
    return items;
}

std::optional<int> FieldTextToInt(const QString& Text)
{
    if (!Text.isEmpty() && Text.back().isSpace())
        return std::nullopt;
    bool ok = false;
    const int value = Text.toInt(&ok, 10);
    return ok ? std::optional<int>(value) : std::nullopt;
}
