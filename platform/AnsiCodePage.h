#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// The server, the registry values it mirrors and the suite's text files speak Windows-1252, the
// code page the original desktop ran in. Inside the programs every text is a QString; these two
// routines convert at the edges (wire bodies, header lines, files).
namespace platform {

// Every byte has a character, the five bytes the code page leaves undefined included (they map to
// the C1 controls of the same number, as Windows maps them), so any byte string survives a round
// trip through FromAnsi and ToAnsi unchanged.
QString FromAnsi(QByteArrayView bytes);

// FromAnsi inside one buffer: the first Count bytes of Text's buffer, which has room for Count
// characters, become those characters. Large replies are decoded so, without holding their bytes
// and a copy of them as text at once.
void WidenAnsiInPlace(char16_t* Text, qsizetype Count);

// Characters the code page cannot carry become '?'.
QByteArray ToAnsi(QStringView text);

}  // namespace platform
