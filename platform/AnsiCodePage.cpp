#include "AnsiCodePage.h"

#include <array>

namespace platform {
namespace {

// Bytes 0x80..0x9F are where Windows-1252 differs from Latin-1. The five bytes it leaves undefined
// keep the C1 control of their own number, which is what Windows does and what lets enciphered
// text (any byte at all) pass through a QString unchanged.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

constexpr char16_t charOfByte(unsigned char byte)
{
    return byte >= 0x80 && byte <= 0x9F ? kHighControls[byte - 0x80] : char16_t{byte};
}

// Every reply is decoded through this table: a lookup per byte, with no branch of its own, runs at
// one pace wherever the linker puts the loop; the range test above, run per byte, took up to 1.8
// times as long in some code placements as in others.
constexpr std::array<char16_t, 256> kCharOfByte = [] {
    std::array<char16_t, 256> chars{};
    for (std::size_t byte = 0; byte < chars.size(); ++byte)
        chars[byte] = charOfByte(static_cast<unsigned char>(byte));
    return chars;
}();

char byteOfChar(char16_t ch)
{
    if (ch < 0x80 || (ch >= 0xA0 && ch <= 0xFF))
        return static_cast<char>(ch);
    for (std::size_t i = 0; i < kHighControls.size(); ++i) {
        if (kHighControls[i] == ch)
            return static_cast<char>(0x80 + i);
    }
    return '?';
}

}  // namespace

QString FromAnsi(QByteArrayView bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    for (char byte : bytes)
        *out++ = kCharOfByte[static_cast<unsigned char>(byte)];
    return text;
}

void WidenAnsiInPlace(char16_t* Text, qsizetype Count)
{
    // From the end: character i takes bytes 2i and 2i + 1, none of them a byte still to be read.
    const auto* bytes = reinterpret_cast<const unsigned char*>(Text);
    for (qsizetype i = Count - 1; i >= 0; --i)
        Text[i] = kCharOfByte[bytes[i]];
}

QByteArray ToAnsi(QStringView text)
{
    QByteArray bytes(text.size(), Qt::Uninitialized);
    char* out = bytes.data();
    for (QChar ch : text)
        *out++ = byteOfChar(ch.unicode());
    return bytes;
}

}  // namespace platform
