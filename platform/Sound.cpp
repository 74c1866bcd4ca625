#include "Sound.h"

#include <QLoggingCategory>

#include <canberra.h>

namespace platform {

namespace {

Q_LOGGING_CATEGORY(lcSound, "stavlin.sound")

SoundPlayer& replacement()
{
    static SoundPlayer player;
    return player;
}

// One context for the program's run; none when the desktop offers no sound.
ca_context* desktopContext()
{
    static ca_context* context = [] {
        ca_context* made = nullptr;
        if (const int error = ca_context_create(&made); error != CA_SUCCESS) {
            qCInfo(lcSound) << "no desktop sound:" << ca_strerror(error);
            return static_cast<ca_context*>(nullptr);
        }
        return made;
    }();
    return context;
}

}  // namespace

void PlayEventSound(const QString& EventID)
{
    if (replacement()) {
        replacement()(EventID);
        return;
    }
    ca_context* context = desktopContext();
    if (!context)
        return;
    const QByteArray id = EventID.toUtf8();
    if (const int error = ca_context_play(context, 0, CA_PROP_EVENT_ID, id.constData(), nullptr); error != CA_SUCCESS)
        qCInfo(lcSound) << "the event sound" << EventID << "did not play:" << ca_strerror(error);
}

void SetSoundPlayer(SoundPlayer Player) { replacement() = std::move(Player); }

}  // namespace platform
