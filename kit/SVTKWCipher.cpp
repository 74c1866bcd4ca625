#include "SVTKWCipher.h"

#include "SVTKWRegistry.h"
#include "SVTKWText.h"

#include "AnsiCodePage.h"
#include "WholeFile.h"

#include <QFile>

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/provider.h>

#include <algorithm>
#include <array>
#include <climits>
#include <memory>
#include <optional>

Q_LOGGING_CATEGORY(lcCipher, "stavlin.cipher")

namespace {

constexpr char kBuiltInPassPhraseHex[] =
    "5e1b7c93a2d04f68e3b9170c4ad25f86e07b3c91d84a6f2053e9b17c8d04a6f35c92e1b07d48a3f6e19c205b7d43a8e6f1c0b2d94e";

// The key the enciphered files were always made with: a 40-bit key (five digest bytes) padded
// with eleven zero bytes to RC4's sixteen.
constexpr int kDigestBytesInKey = 5;
constexpr int kKeyLength = 16;

// OpenSSL hands out at most INT_MAX bytes per update; RC4 goes on across updates.
constexpr qsizetype kLargestUpdate = INT_MAX;

QString openSslError()
{
    std::array<char, 256> text{};
    ERR_error_string_n(ERR_get_error(), text.data(), text.size());
    ERR_clear_error();
    return QString::fromLatin1(text.data());
}

// RC4 lives in OpenSSL's legacy provider. It is loaded into a library context of the cipher's own
// so the default context, the one the TLS of the HTTP client uses, keeps only modern algorithms.
// Without a context of its own nothing is loaded or fetched: OpenSSL would take a null context for
// the default one.
class LegacyAlgorithms {
public:
    LegacyAlgorithms()
        : context_(OSSL_LIB_CTX_new(), OSSL_LIB_CTX_free)
        , legacy_(context_ ? OSSL_PROVIDER_load(context_.get(), "legacy") : nullptr, OSSL_PROVIDER_unload)
        , default_(context_ ? OSSL_PROVIDER_load(context_.get(), "default") : nullptr, OSSL_PROVIDER_unload)
        , md5_(default_ ? EVP_MD_fetch(context_.get(), "MD5", nullptr) : nullptr, EVP_MD_free)
        , rc4_(legacy_ ? EVP_CIPHER_fetch(context_.get(), "RC4", nullptr) : nullptr, EVP_CIPHER_free)
    {
        if (!usable())
            qCCritical(lcCipher).noquote() << "RC4 and MD5 are not available from OpenSSL's legacy and default"
                                           << "providers:" << openSslError();
    }

    bool usable() const { return md5_ && rc4_; }
    const EVP_MD* md5() const { return md5_.get(); }
    const EVP_CIPHER* rc4() const { return rc4_.get(); }

private:
    std::unique_ptr<OSSL_LIB_CTX, decltype(&OSSL_LIB_CTX_free)> context_;
    std::unique_ptr<OSSL_PROVIDER, decltype(&OSSL_PROVIDER_unload)> legacy_;
    std::unique_ptr<OSSL_PROVIDER, decltype(&OSSL_PROVIDER_unload)> default_;
    std::unique_ptr<EVP_MD, decltype(&EVP_MD_free)> md5_;
    std::unique_ptr<EVP_CIPHER, decltype(&EVP_CIPHER_free)> rc4_;
};

const LegacyAlgorithms& legacyAlgorithms()
{
    static const LegacyAlgorithms algorithms;
    return algorithms;
}

std::optional<std::array<unsigned char, kKeyLength>> keyOf(const LegacyAlgorithms& algorithms,
                                                           const QByteArray& passPhrase)
{
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    if (!EVP_Digest(passPhrase.constData(), passPhrase.size(), digest.data(), nullptr, algorithms.md5(), nullptr)) {
        qCWarning(lcCipher).noquote() << "Could not hash the pass phrase:" << openSslError();
        return std::nullopt;
    }
    std::array<unsigned char, kKeyLength> key{};
    std::copy_n(digest.begin(), kDigestBytesInKey, key.begin());
    return key;
}

// RC4 is its own inverse: the same call enciphers and deciphers. The bytes are changed where they
// lie, so a list of many megabytes costs no second buffer and no copy. False when OpenSSL fails
// (logged): the bytes are then left as they were, unless it failed part of the way through.
bool rc4(QByteArray& data, const QByteArray& passPhrase)
{
    const LegacyAlgorithms& algorithms = legacyAlgorithms();
    if (!algorithms.usable())
        return false;
    const auto key = keyOf(algorithms, passPhrase);
    if (!key)
        return false;
    const std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> context(EVP_CIPHER_CTX_new(),
                                                                                  EVP_CIPHER_CTX_free);
    if (!context || !EVP_EncryptInit_ex2(context.get(), algorithms.rc4(), key->data(), nullptr, nullptr)) {
        qCWarning(lcCipher).noquote() << "Could not start RC4:" << openSslError();
        return false;
    }
    // A stream cipher may write over its input.
    auto* bytes = reinterpret_cast<unsigned char*>(data.data());
    for (qsizetype done = 0; done < data.size();) {
        const int length = static_cast<int>(std::min(data.size() - done, kLargestUpdate));
        int written = 0;
        if (!EVP_EncryptUpdate(context.get(), bytes + done, &written, bytes + done, length)) {
            qCWarning(lcCipher).noquote() << "RC4 failed:" << openSslError();
            return false;
        }
        done += length;
    }
    return true;
}

QByteArray effectivePassPhrase(const QByteArray& passPhrase)
{
    return passPhrase.isEmpty() ? CipherPassPhrase() : passPhrase;
}

bool isHexDigit(QChar c)
{
    const char16_t lower = c.toLower().unicode();
    return (lower >= u'0' && lower <= u'9') || (lower >= u'a' && lower <= u'f');
}

bool isHex(const QString& text)
{
    return text.size() % 2 == 0 && std::all_of(text.begin(), text.end(), isHexDigit);
}

TKWCipherResult failure(QString error)
{
    return {false, std::move(error)};
}

TKWCipherResult cipherUnavailable(const QString& fileName, const QString& action)
{
    return failure(
        QStringLiteral("The file \"%1\" could not be %2: the cipher is not available.").arg(fileName, action));
}

std::optional<QByteArray> readWhole(const QString& fileName, QString& error)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, file.errorString());
        return std::nullopt;
    }
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        error = QStringLiteral("Cannot read file \"%1\". %2").arg(fileName, file.errorString());
        return std::nullopt;
    }
    return bytes;
}

// The bytes go to a temporary file beside the target that replaces it only when it is whole.
TKWCipherResult writeWhole(const QString& fileName, const QByteArray& bytes)
{
    const std::optional<platform::WholeFileFailure> written = platform::writeWholeFile(fileName, bytes);
    if (!written)
        return {};
    const QString error = QStringLiteral("Cannot write file \"%1\". %2").arg(fileName, written->reason);
    qCWarning(lcCipher).noquote() << error;
    return failure(error);
}

QString cipherText(const QString& text, const char* action)
{
    QByteArray bytes = platform::ToAnsi(text);
    if (!rc4(bytes, CipherPassPhrase())) {
        qCWarning(lcCipher) << "Could not" << action << "a text; it is given back as it was";
        return text;
    }
    return platform::FromAnsi(bytes);
}

}  // namespace

QByteArray CipherBuiltInPassPhrase()
{
    return QByteArray::fromHex(kBuiltInPassPhraseHex);
}

QByteArray CipherPassPhrase()
{
    const QString setting = TKWRegGetValueString(platform::RegistryRoot::CurrentUser, kCipherPassPhraseKey.toString(),
                                                 kCipherPassPhraseValue.toString());
    if (setting.isEmpty())
        return CipherBuiltInPassPhrase();
    if (!isHex(setting)) {
        qCWarning(lcCipher).noquote() << "The value" << kCipherPassPhraseValue << "of" << kCipherPassPhraseKey
                                      << "is not hexadecimal; the built-in pass phrase is used";
        return CipherBuiltInPassPhrase();
    }
    return QByteArray::fromHex(setting.toLatin1());
}

QString EncryptString(const QString& Text)
{
    return cipherText(Text, "encipher");
}

QString DecryptString(const QString& Text)
{
    return cipherText(Text, "decipher");
}

TKWCipherResult EncryptFileInPlace(const QString& FileName)
{
    QString error;
    std::optional<QByteArray> bytes = readWhole(FileName, error);
    if (!bytes)
        return failure(error);
    if (!rc4(*bytes, CipherPassPhrase()))
        return cipherUnavailable(FileName, QStringLiteral("enciphered"));
    return writeWhole(FileName, *bytes);
}

void DecryptStream(QByteArray& Stream, const QByteArray& PassPhrase)
{
    // A failure is logged, and the bytes are left enciphered.
    rc4(Stream, effectivePassPhrase(PassPhrase));
}

TKWCipherResult DecryptText(QString& Text, QByteArray Enciphered, const QString& FileName, const QByteArray& PassPhrase)
{
    if (!rc4(Enciphered, effectivePassPhrase(PassPhrase)))
        return cipherUnavailable(FileName, QStringLiteral("deciphered"));
    Text = platform::FromAnsi(Enciphered);
    return {};
}

TKWCipherResult LoadEncryptedText(QString& Text, const QString& FileName, const QByteArray& PassPhrase)
{
    QString error;
    std::optional<QByteArray> enciphered = readWhole(FileName, error);
    if (!enciphered)
        return failure(error);
    return DecryptText(Text, std::move(*enciphered), FileName, PassPhrase);
}

TKWCipherResult LoadEncryptedList(QStringList& List, const QString& FileName, const QByteArray& PassPhrase)
{
    QString text;
    const TKWCipherResult loaded = LoadEncryptedText(text, FileName, PassPhrase);
    if (loaded)
        List = LinesOfText(text);
    return loaded;
}

TKWCipherResult SaveEncryptedList(const QStringList& List, const QString& FileName, const QByteArray& PassPhrase)
{
    QByteArray bytes = platform::ToAnsi(TextOfLines(List));
    if (!rc4(bytes, effectivePassPhrase(PassPhrase)))
        return cipherUnavailable(FileName, QStringLiteral("enciphered"));
    return writeWhole(FileName, bytes);
}
