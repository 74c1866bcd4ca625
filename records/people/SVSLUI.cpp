/*
 * Adds a level number to the shared record window and keeps it within range. The level is read and
 * written as the spin box's text, not its value, so that what was typed can be checked and quoted.
 * Leaving the field clamps the number, while OK refuses one out of range with a message.
 */
#include "SVSLUI.h"

#include "Dialogs.h"
#include "SVSL.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include <algorithm>
#include <limits>

TSVSLUIFrm::TSVSLUIFrm() : TSVRecordUIFrm(SLFamily())
{
    LevelLbl = new QLabel(QStringLiteral("&Level:"), this);
    LevelLbl->setObjectName(QStringLiteral("LevelLbl"));
    LevelSE = new QSpinBox(this);
    LevelSE->setObjectName(QStringLiteral("LevelSE"));
    // The field holds any integer while it is typed: the range is enforced on leaving it and on OK,
    // each with its own rule.
    LevelSE->setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    LevelSE->setValue(kMinLevel);
    LevelSE->setKeyboardTracking(true);
    LevelLbl->setBuddy(LevelSE);
    LevelSE->installEventFilter(this);
    AddField(LevelLbl, LevelSE);
}

QString TSVSLUIFrm::LevelText() const
{
    // QSpinBox keeps its line edit protected, so it is looked up as a child.
    return LevelSE->findChild<QLineEdit*>()->text();
}

void TSVSLUIFrm::SetLevelText(const QString& text)
{
    LevelSE->findChild<QLineEdit*>()->setText(text);
    // Brings the spin box's value in step with the text just set.
    LevelSE->interpretText();
}

// Text that is no whole number becomes 1. With clamp, -5 also becomes 1; without it, -5 stays for
// CheckInput to refuse.
void TSVSLUIFrm::RewriteLevel(bool clamp)
{
    bool ok = false;
    qint64 value = LevelText().trimmed().toLongLong(&ok);
    if (!ok)
        value = kMinLevel;
    if (clamp)
        value = std::clamp<qint64>(value, kMinLevel, kMaxLevel);
    SetLevelText(QString::number(value));
}

bool TSVSLUIFrm::CheckInput()
{
    // Return in the field presses OK without moving the focus, so the rewrite on leaving has not
    // run yet.
    if (LevelSE->hasFocus())
        RewriteLevel(false);
    bool ok = false;
    const qint64 level = LevelText().toLongLong(&ok);
    if (ok && level >= kMinLevel && level <= kMaxLevel)
        return true;
    LevelSE->setFocus();
    platform::Dialogs::tellTopMost(platform::DialogIcon::Warning,
                                   QStringLiteral("'") + LevelText() +
                                       QStringLiteral("' is not within the required range of ") +
                                       QString::number(kMinLevel) + QStringLiteral(" - ") +
                                       QString::number(kMaxLevel) + QStringLiteral("."),
                                   this);
    return false;
}

bool TSVSLUIFrm::InputComplete() const
{
    return !NameTxt->text().trimmed().isEmpty() && !LevelText().trimmed().isEmpty();
}

QStringList TSVSLUIFrm::WireFields() const
{
    return {NameTxt->text(), LevelText()};
}

void TSVSLUIFrm::LoadReply(const QStringList& Fields)
{
    NameTxt->setText(Fields.value(0));
    SetLevelText(Fields.value(1));
}

bool TSVSLUIFrm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == LevelSE && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            OKBtn->click();
            // The key counts as handled, so it does not reach the spin box as well.
            return true;
        }
        if (key == Qt::Key_Escape) {
            CancelBtn->click();
            return true;
        }
    }
    // The event still goes on to the base.
    if (watched == LevelSE && event->type() == QEvent::FocusOut)
        RewriteLevel(true);
    return TSVRecordUIFrm::eventFilter(watched, event);
}
