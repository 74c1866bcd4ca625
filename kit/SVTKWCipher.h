#pragma once

#include <QByteArray>
#include <QLoggingCategory>
#include <QString>
#include <QStringList>

Q_DECLARE_LOGGING_CATEGORY(lcCipher)

// The local cipher: RC4 under a key derived from the MD5 digest of a pass phrase, the first five
// digest bytes followed by eleven zero bytes. The export lists, ".svl" files and ".svcc" presets
// other installations and the viewer read are enciphered so, which makes it a scrambling of their
// bytes, not a protection: anyone holding the program holds the pass phrase. Secrets are kept in
// the desktop keyring, not with this cipher.
//
// Every call starts a fresh key stream (no salt, no start value): the same text under the same
// pass phrase always gives the same bytes, and the enciphered data is exactly as long as the plain.

// Where an administrator may replace the built-in pass phrase for every program of the suite
// (client, import service and viewer must agree on it): CurrentUser, this key, this value, the
// pass phrase's bytes written in hexadecimal. Missing or empty means the built-in one.
inline constexpr QStringView kCipherPassPhraseKey = u"Software\\Tolvaine\\Cipher";
inline constexpr QStringView kCipherPassPhraseValue = u"PassPhrase";

// The built-in pass phrase: 53 bytes of binary data.
QByteArray CipherBuiltInPassPhrase();

// The pass phrase of the setting above, or the built-in one when it is missing, empty or not
// hexadecimal (logged).
QByteArray CipherPassPhrase();

// What a file routine tells its caller: on failure the file system's reason, for the user.
struct TKWCipherResult {
    bool Ok = true;
    QString Error;

    explicit operator bool() const { return Ok; }
};

// Text is enciphered as its Windows-1252 bytes and the enciphered bytes are given back one
// character per byte, so the result, zero characters included, can be kept as a registry value and
// DecryptString(EncryptString(x)) gives x for any text of the code page. Both use the setting's pass
// phrase. Should the cipher be unusable the text comes back unchanged (logged).
QString EncryptString(const QString& Text);
QString DecryptString(const QString& Text);

// Replaces the file's bytes with their enciphered form under the setting's pass phrase. The new
// bytes go to a temporary file beside it that is renamed over it, so a failed write leaves the
// file as it was.
TKWCipherResult EncryptFileInPlace(const QString& FileName);

// Deciphers the bytes where they lie, with no copy; an empty PassPhrase means the setting's pass
// phrase.
void DecryptStream(QByteArray& Stream, const QByteArray& PassPhrase = {});

// The text becomes the deciphered bytes of the file FileName, read by the caller, as
// Windows-1252 text; an empty PassPhrase means the setting's pass phrase. On failure the text is
// left as it was.
TKWCipherResult DecryptText(QString& Text, QByteArray Enciphered, const QString& FileName,
                            const QByteArray& PassPhrase = {});

// The text becomes the deciphered file, as Windows-1252 text; an empty PassPhrase means the
// setting's pass phrase. On failure the text is left as it was.
TKWCipherResult LoadEncryptedText(QString& Text, const QString& FileName, const QByteArray& PassPhrase = {});

// The list becomes the lines of the deciphered file (split at CR LF, LF or CR; a final line
// break ends the last line); an empty PassPhrase means the setting's pass phrase. On failure the
// list is left as it was.
TKWCipherResult LoadEncryptedList(QStringList& List, const QString& FileName, const QByteArray& PassPhrase = {});

// Writes every line followed by CR LF, as Windows-1252 bytes, enciphered; an existing file is
// replaced only once the new one is whole.
TKWCipherResult SaveEncryptedList(const QStringList& List, const QString& FileName, const QByteArray& PassPhrase = {});
