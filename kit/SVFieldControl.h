#pragma once

#include "SVTKWDecs.h"

#include <QComboBox>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class QBoxLayout;
class QFontMetrics;
class QHBoxLayout;
class QLabel;

// A notify event. Some controls raise theirs with an inner widget as sender (see each control);
// that widget's parent is the control.
using TNotifyEvent = std::function<void(QObject* Sender)>;

// The most values a field's history keeps.
inline constexpr int kFieldHistoryCount = 10;

// Makes a field's pick list; called once, when the list is first needed.
using TPickListSource = std::function<QStringList()>;

// An editable combo box whose list is the field's history. Changing the list never changes the
// text being edited.
class TSVHistoryCombo : public QComboBox {
    Q_OBJECT

public:
    explicit TSVHistoryCombo(QWidget* Parent);

    // Puts the text without raising the change handling.
    void PutText(const QString& Text);
    // True when the list holds the text, ignoring case.
    bool HoldsItem(const QString& Text) const;
    void ReplaceItems(const QStringList& Items);
    // The same for a pick list, which may hold every value of a column, thousands of them: a
    // string list model holds them without an item object each, and the box is not sized to the
    // longest of them. A form may hold many such lists, so each is made only when the user first
    // reaches it: opening the drop-down, typing (the inline completion offers its values), or
    // stepping through it with a key or the wheel. Until then the box lists nothing.
    void ReplaceWithPickList(TPickListSource Source);
    void AppendItem(const QString& Text);
    QStringList Items() const;

    void showPopup() override;

protected:
    bool event(QEvent* Event) override;

private:
    bool ReachesPickList(const QEvent* Event) const;
    void MakePickList();

    TPickListSource PickListSource;
};

// What every captioned field control shares: a caption label beside or above the inputs, the
// caption texts and sizing, the failure box of validation, and the value history in the settings.
// Controls are created on a form (or on a panel of one); the form's objectName is part of the
// history key and the form owns the failure boxes.
class TSVFieldControl : public QWidget {
    Q_OBJECT

public:
    // The field's identifier chosen by the form; the last part of the history key.
    int ID = 0;

    const QString& Caption() const { return Caption_; }
    // The caption is shown as it is written: a field's name from the server may hold an "&".
    void SetCaption(const QString& Caption);
    // The program's own caption whose "&" marks its access key, which takes the focus to the input.
    void SetAccessKeyCaption(const QString& Caption);
    // A column of fields shares the caption of greatest width here, so that their inputs line up.
    const QString& SizingCaption() const { return SizingCaption_; }
    void SetSizingCaption(const QString& SizingCaption);
    TKWSVCaptionAlign CaptionAlign() const { return CaptionAlign_; }
    void SetCaptionAlign(TKWSVCaptionAlign CaptionAlign);

    // Focuses the inner input; nothing while the control is disabled.
    void SetFocus();

    // "<Caption>:  <Message>", or the message alone without a caption.
    QString FieldMessage(const QString& Message) const;

protected:
    // Some controls show ":  " for an empty caption, some show nothing.
    enum class EmptyCaption { ShowsNothing, ShowsColon };

    // The heights with the caption beside the inputs and above them.
    static constexpr int kHeightCaptionLeft = 21;
    static constexpr int kHeightCaptionTop = 36;

    TSVFieldControl(QWidget* Owner, EmptyCaption EmptyCaptionText, int LeftHeight = kHeightCaptionLeft,
                    int TopHeight = kHeightCaptionTop);

    virtual QWidget* FocusInput() const = 0;

    // Fails a validation: in silent mode the message goes to ErrMsg_, else into a warning box and
    // the focus to the input. Always false, so validators can return it.
    bool Reject(const QString& Message, bool Silent);

    // The history is the values "1" (the oldest) to "10" under "<application>\<form>\<ID>";
    // empty ones are skipped, and a failed write is shown to the user.
    void LoadHistoryInto(TSVHistoryCombo* Combo) const;
    // What a full history does with a new text.
    enum class FullHistory { DropOldest, ReplaceNewest };
    // Stores a text that is neither blank nor listed already, ignoring case.
    void SaveHistoryText(TSVHistoryCombo* Combo, const QString& Text, FullHistory WhenFull) const;

    QLabel* CaptionLabel;
    // The row the inner inputs go into, beside or below the caption.
    QHBoxLayout* InputLayout;
    QString ErrMsg_;

private:
    void SizeCaptionLabel();
    QString HistoryKey() const;
    void WriteHistory(int Number, const QString& Text) const;

    QBoxLayout* ControlLayout;
    EmptyCaption EmptyCaption_;
    int LeftHeight_;
    int TopHeight_;
    QString Caption_;
    QString SizingCaption_;
    TKWSVCaptionAlign CaptionAlign_ = TKWSVCaptionAlign::CALeft;
};

// The caption of greatest width in Metrics (the first of equals; empty for none): the sizing caption
// of a column of fields.
QString WidestCaption(const QFontMetrics& Metrics, const QStringList& Captions);

// A whole decimal integer of 32 bits, with an optional sign and leading blanks.
std::optional<int> FieldTextToInt(const QString& Text);
