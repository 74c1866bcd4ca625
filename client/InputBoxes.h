#pragma once

#include <QString>

#include <optional>

class QWidget;

// Asks in an input box under the program's title, offering Offered (one blank where there is
// nothing to offer, so the box never opens empty); none when the user cancels or the answer is
// blank. The answer comes as typed.
std::optional<QString> AskForText(const QString& Prompt, QWidget* Owner, const QString& Offered = QStringLiteral(" "));
