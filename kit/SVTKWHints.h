#pragma once

#include <QWidget>

// How long a hint stays up, in ms: the programs' hints carry whole records, so they stay until
// the mouse moves on rather than for the desktop's few seconds.
inline constexpr int kHintPause = 60'000;

// Keeps the hints of Root and every control inside it up for kHintPause; a control made later
// calls it for itself.
void KeepHintsUp(QWidget* Root);
