#include "Sound.h"

#include <QLibrary>
#include <QLoggingCategory>

#include <canberra.h>

namespace platform {

namespace {

Q_LOGGING_CATEGORY(lcSound, "stavlin.sound")

// libcanberra's ABI version, the one its header describes.
constexpr int kCanberraSoVersion = 0;

SoundPlayer& replacement()
{
    static SoundPlayer player;
    return player;
}

// libcanberra and the sound libraries it brings are loaded with the first sound, not at a
// program's start, which plays none.
struct Canberra {
    decltype(&::ca_context_create) contextCreate = nullptr;
    decltype(&::ca_context_play) play = nullptr;
    decltype(&::ca_strerror) strerror = nullptr;
};

// Null, with the reason logged, when the library cannot be loaded.
const Canberra* loadCanberra()
{
    static QLibrary library(QStringLiteral("canberra"), kCanberraSoVersion);
    if (!library.load()) {
        qCWarning(lcSound) << "no desktop sound: libcanberra could not be loaded:" << library.errorString();
        return nullptr;
    }
    static Canberra calls{reinterpret_cast<decltype(&::ca_context_create)>(library.resolve("ca_context_create")),
                          reinterpret_cast<decltype(&::ca_context_play)>(library.resolve("ca_context_play")),
                          reinterpret_cast<decltype(&::ca_strerror)>(library.resolve("ca_strerror"))};
    if (!calls.contextCreate || !calls.play || !calls.strerror) {
        qCWarning(lcSound) << "no desktop sound: libcanberra lacks a call it should have:" << library.errorString();
        return nullptr;
    }
    return &calls;
}

struct DesktopSound {
    const Canberra* calls = nullptr;
    ca_context* context = nullptr;
};

// One context for the program's run; none when the desktop offers no sound.
DesktopSound makeDesktopSound()
{
    const Canberra* calls = loadCanberra();
    if (!calls)
        return {};
    ca_context* made = nullptr;
    if (const int error = calls->contextCreate(&made); error != CA_SUCCESS) {
        qCInfo(lcSound) << "no desktop sound:" << calls->strerror(error);
        return {};
    }
    return {calls, made};
}

const DesktopSound& desktopSound()
{
    static const DesktopSound sound = makeDesktopSound();
    return sound;
}

}  // namespace

void PlayEventSound(const QString& EventID)
{
    if (replacement()) {
        replacement()(EventID);
        return;
    }
    const DesktopSound& sound = desktopSound();
    if (!sound.context)
        return;
    const QByteArray id = EventID.toUtf8();
    if (const int error = sound.calls->play(sound.context, 0, CA_PROP_EVENT_ID, id.constData(), nullptr);
        error != CA_SUCCESS)
        qCInfo(lcSound) << "the event sound" << EventID << "did not play:" << sound.calls->strerror(error);
}

void SetSoundPlayer(SoundPlayer Player) { replacement() = std::move(Player); }

}  // namespace platform
