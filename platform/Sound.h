#pragma once

#include <QString>

#include <functional>

namespace platform {

// Plays one of the desktop's event sounds by its sound-theme name ("message-new-instant") without
// waiting for it. Silence, and no error, where the desktop has no sound.
void PlayEventSound(const QString& EventID);

// Tests hear the sounds through a player of their own; an empty one restores the desktop's.
using SoundPlayer = std::function<void(const QString& EventID)>;
void SetSoundPlayer(SoundPlayer Player);

}  // namespace platform
