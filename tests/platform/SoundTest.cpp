#include "Sound.h"

#include "LogCatcher.h"

#include <gtest/gtest.h>

namespace {

// The sound library is loaded by name with the first sound: a wrong name or a call it lacks would
// leave every sound silent with only a warning to show for it. An event no sound theme has keeps
// the test silent on a desktop with sound; its failure to play is told at a lower level.
TEST(SoundTest, TheDesktopSoundLibraryLoadsWithTheFirstSound)
{
    const LogCatcher log("stavlin.sound");

    platform::PlayEventSound(QStringLiteral("stavlin-test-no-such-sound"));

    for (const LogCatcher::Line& line : log.lines())
        EXPECT_NE(line.type, QtWarningMsg) << line.text.toStdString();
}

}  // namespace
