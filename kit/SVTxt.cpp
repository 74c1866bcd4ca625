/*
 * Wraps a history combo box as a form field and keeps a copy of its text: typing and SetText both
 * lead to ComboChange, which refreshes the copy and then raises OnTextChange.
 */
#include "SVTxt.h"

#include <QBoxLayout>
#include <QLineEdit>

#include <utility>

namespace {

constexpr int kMaxTextLength = 256;

}  // namespace

TSVTxt::TSVTxt(QWidget* Owner)
    : TSVFieldControl(Owner, EmptyCaption::ShowsColon),
      Combo(new TSVHistoryCombo(this))
{
    Combo->setObjectName(QStringLiteral("ComboBox"));
    Combo->lineEdit()->setMaxLength(kMaxTextLength);
    InputLayout->addWidget(Combo, 1);
    setFocusProxy(Combo);
    connect(Combo, &QComboBox::editTextChanged, this, &TSVTxt::ComboChange);
}

void TSVTxt::SetText(const QString& Text)
{
    Combo->PutText(Text);
    // Called directly so that the copy is current and the event raised whether or not PutText
    // signals an edit.
    ComboChange();
}

void TSVTxt::ComboChange()
{
    Text_ = Combo->currentText();
    if (OnTextChange)
        OnTextChange(Combo);
}

bool TSVTxt::Validate(bool AsInteger)
{
    // Empty text passes the integer test, so a blank optional field is valid.
    if (AsInteger && !Text_.isEmpty() && !FieldTextToInt(Text_))
        return Reject(FieldMessage(QStringLiteral("'%1' is not a valid integer.").arg(Text_)), false);
    if (Text_.isEmpty() && Required)
        return Reject(FieldMessage(QStringLiteral("A value is required for this field.")), false);
    return true;
}

void TSVTxt::SetPickList(TPickListSource Source)
{
    Combo->ReplaceWithPickList(std::move(Source));
}

void TSVTxt::LoadHistory()
{
    if (InheritFN)
        return;
    // Copied first, because filling the list may run ComboChange and overwrite Text_.
    const QString text = Text_;
    LoadHistoryInto(Combo);
    SetText(text);
}

void TSVTxt::SaveHistory()
{
    if (!InheritFN)
        SaveHistoryText(Combo, Text_, FullHistory::DropOldest);
}

QWidget* TSVTxt::FocusInput() const
{
    return Combo;
}
