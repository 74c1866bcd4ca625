/*
 * Checks that ANSI bytes survive conversion to QString and back, and that characters outside the
 * code page turn into question marks.
 */
#include "AnsiCodePage.h"

#include <gtest/gtest.h>

namespace {

TEST(AnsiCodePage, EveryByteSurvivesARoundTrip)
{
    QByteArray all;
    for (int byte = 0; byte < 256; ++byte)
        all.append(static_cast<char>(byte));
    const QString text = platform::FromAnsi(all);
    ASSERT_EQ(text.size(), 256);
    EXPECT_EQ(platform::ToAnsi(text), all);
}

TEST(AnsiCodePage, HighControlsAreTheWindowsCharactersNotLatin1)
{
    EXPECT_EQ(platform::FromAnsi("\x80"), QString(QChar(0x20AC)));
    EXPECT_EQ(platform::FromAnsi("\x99"), QString(QChar(0x2122)));
    EXPECT_EQ(platform::FromAnsi("\xA9"), QString(QChar(0x00A9)));
    // Windows-1252 assigns no character to byte 0x81, so it becomes the control character of the
    // same number; the round trip above depends on this.
    EXPECT_EQ(platform::FromAnsi("\x81"), QString(QChar(0x0081)));
    EXPECT_EQ(platform::ToAnsi(QString(QChar(0x2014))), QByteArray("\x97"));
}

TEST(AnsiCodePage, UnmappableCharactersBecomeQuestionMarks)
{
    EXPECT_EQ(platform::ToAnsi(QString::fromUtf16(u"a\u0100b\u4e2d")), QByteArray("a?b?"));
    EXPECT_EQ(platform::ToAnsi(QString(QChar(0x0080))), QByteArray("?"));
}

}  // namespace
