/*
 * Wraps the platform's input box so that a cancelled box and an answer of nothing but blanks both
 * reach the caller as one empty result.
 */
#include "InputBoxes.h"

#include "Dialogs.h"

#include <QGuiApplication>

std::optional<QString> AskForText(const QString& Prompt, QWidget* Owner, const QString& Offered)
{
    platform::InputBoxRequest ask;
    ask.title = QGuiApplication::applicationDisplayName();
    ask.prompt = Prompt;
    ask.text = Offered;
    ask.parent = Owner;
    std::optional<QString> typed = platform::Dialogs::inputBox(ask);
    if (!typed || typed->trimmed().isEmpty())
        return std::nullopt;
    return typed;
}
