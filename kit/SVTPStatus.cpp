/*
 * Lets a component leave a text on its status label that returns after requests in place of the
 * idle text. SetRestingStatus stores text and owner as label properties, StatusAfterRequest reads
 * the text, and DropRestingStatus removes both, but only for the component that set them.
 */
#include "SVTPStatus.h"

#include "SVTP.h"

#include <QLabel>
#include <QVariant>

namespace {

// Kept on the label itself, so that every component reporting on it finds them.
constexpr char kRestingText[] = "stavlinRestingStatus";
constexpr char kRestingOwner[] = "stavlinRestingStatusOwner";

quintptr Key(const TSVTP& Owner)
{
    // The address serves only for comparison and is not turned back into a pointer.
    return reinterpret_cast<quintptr>(&Owner);
}

}  // namespace

void SetRestingStatus(TSVTP& Owner, const QString& Text)
{
    QLabel* label = Owner.UI.Parent.StatusLabel;
    if (!label)
        return;
    label->setText(Text);
    label->setProperty(kRestingText, Text);
    label->setProperty(kRestingOwner, QVariant::fromValue(Key(Owner)));
}

QString StatusAfterRequest(const QLabel& Label, const QString& IdleText)
{
    const QVariant resting = Label.property(kRestingText);
    // Tests for presence, not content, so an empty resting text still replaces IdleText.
    return resting.isValid() ? resting.toString() : IdleText;
}

void DropRestingStatus(QLabel& Label, const TSVTP& Owner)
{
    // Without a stored owner the value is 0, which matches no component.
    if (Label.property(kRestingOwner).value<quintptr>() != Key(Owner))
        return;
    // Setting an invalid QVariant removes a dynamic property.
    Label.setProperty(kRestingText, QVariant());
    Label.setProperty(kRestingOwner, QVariant());
}
