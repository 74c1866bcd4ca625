/*
 * Checks the cipher routines on byte streams in memory, on strings kept in the registry and on
 * list files on disk. A fixed pair of plain and enciphered bytes pins the built-in pass phrase; a
 * pass phrase can also be given as an argument or come from a registry setting. The fixture writes
 * that setting and prepares enciphered files, which the tests then load back as lines. The failure
 * tests check that an error names the path and that existing data stays as it was.
 */
#include "SVTKWCipher.h"

#include "SVTKWRegistry.h"

#include "AnsiCodePage.h"
#include "FileSizeLimit.h"
#include "LogCatcher.h"
#include "StavlinTest.h"

#include <QDir>



namespace {

using platform::RegistryRoot;

// The lines a and b, each ended by CR LF: six plain bytes against six enciphered ones, as the
// cipher keeps the length.
const QByteArray kKnownPlain = QByteArrayLiteral("a\r\nb\r\n");
const QByteArray kKnownCipher = QByteArray::fromHex("cb26ff238476");
const QString kCacheKey = QStringLiteral("Software\\Tolvaine\\Test\\Profiles");

class SVTKWCipherTest : public StavlinTest {
protected:
    static void setPassPhraseSetting(const QString& hex)
    {
        // A failing ASSERT_TRUE returns from this helper alone; the test that called it still runs
        // on.
        ASSERT_TRUE(TKWRegSetValueString(RegistryRoot::CurrentUser, kCipherPassPhraseKey.toString(),
                                         kCipherPassPhraseValue.toString(), hex));
    }

    // What the file routines read back when given these plain bytes enciphered under the pass phrase.
    QString writeEnciphered(const QString& name, const QByteArray& plain, const QByteArray& passPhrase = {}) const
    {
        // DecryptStream changes the array it is given, so the caller's bytes are copied first.
        QByteArray bytes = plain;
        DecryptStream(bytes, passPhrase);  // the cipher is its own inverse
        return writeFile(name, bytes);
    }
};

TEST_F(SVTKWCipherTest, KnownAnswerOfTheBuiltInPassPhraseOnDiskAndBack)
{
    const QString path = filePath("Default.svcc");

    ASSERT_TRUE(SaveEncryptedList({"a", "b"}, path));
    EXPECT_EQ(readFile(path).toHex(' '), kKnownCipher.toHex(' '));

    // The old entry shows that loading replaces the list instead of appending to it.
    QStringList lines{"stale"};
    ASSERT_TRUE(LoadEncryptedList(lines, path));
    EXPECT_EQ(lines, QStringList({"a", "b"}));

    QByteArray stream = kKnownCipher;
    DecryptStream(stream);
    EXPECT_EQ(stream, kKnownPlain);
}

// A list of many megabytes is deciphered in the buffer it was read into: a copy would cost the
// viewer's first opening as much as the deciphering.
TEST_F(SVTKWCipherTest, StreamIsDecipheredInTheBufferItLiesIn)
{
    // This constructor copies the bytes into a buffer of the array's own. A plain copy of
    // kKnownCipher would share its data, and the first write would then detach to a new address,
    // failing the pointer check below for a reason outside DecryptStream.
    QByteArray stream(kKnownCipher.constData(), kKnownCipher.size());
    const char* const buffer = stream.constData();
    DecryptStream(stream);
    EXPECT_EQ(stream, kKnownPlain);
    EXPECT_EQ(stream.constData(), buffer);
}

TEST_F(SVTKWCipherTest, ListLinesEndAtEveryKindOfLineBreak)
{
    // LF, CR and CR LF each end one line, and a break at the end adds no empty line. In "a\r\r\nb"
    // the first CR ends "a", the CR LF ends an empty line, and "b" needs no break. The last case
    // shows that bytes are read as Windows-1252: 0xE9 is é and 0x80 is €.
    const struct {
        QByteArray plain;
        QStringList lines;
    } cases[] = {
        {"", {}},
        {"one", {"one"}},
        {"a\nb\n", {"a", "b"}},
        {"a\rb", {"a", "b"}},
        {"a\r\n\r\nb\r\n", {"a", "", "b"}},
        {"a\r\r\nb", {"a", "", "b"}},
        {"caf\xe9 \x80", {QStringLiteral(u"café €")}},
    };
    for (const auto& c : cases) {
        QStringList lines;
        ASSERT_TRUE(LoadEncryptedList(lines, writeEnciphered("list.svl", c.plain)));
        EXPECT_EQ(lines, c.lines) << c.plain.toHex().constData();
    }
}

TEST_F(SVTKWCipherTest, StringsRoundTripThroughTheRegistryWholeEvenWithZeroCharacters)
{
    // The key stream starts with 0xAA ('a' enciphers to 0xCB), so a text starting with U+00AA
    // enciphers to a leading zero byte.
    const QString leadingZero = QStringLiteral(u"\u00aabc");
    const QString texts[] = {
        "", "password", leadingZero, QStringLiteral(u"€™ Grüße «»"), QString(4000, u'x'),
        platform::FromAnsi(QByteArray::fromHex("00010d0a7f8081ff")),
    };
    EXPECT_EQ(EncryptString(leadingZero).at(0), QChar(0));

    for (const QString& text : texts) {
        const QString enciphered = EncryptString(text);
        // One character comes out for each that goes in, so a text cut at an enciphered zero would
        // show up as a shorter one.
        EXPECT_EQ(enciphered.size(), text.size());
        if (!text.isEmpty()) {
            EXPECT_NE(enciphered, text);
        }
        // The store has to keep zero characters too: leadingZero enciphers to a string whose first
        // character is zero, and stopping there would give back an empty text.
        ASSERT_TRUE(TKWRegSetValueString(RegistryRoot::CurrentUser, kCacheKey, "Cached", enciphered));
        const QString kept = TKWRegGetValueString(RegistryRoot::CurrentUser, kCacheKey, "Cached");
        EXPECT_EQ(DecryptString(kept), text) << text.left(20).toStdString();
    }
}

TEST_F(SVTKWCipherTest, FileEncipheredInPlaceReadsBackAsItsLines)
{
    const QString path = writeFile("export/Docs.txt", "first\r\nsecond\r\n");

    ASSERT_TRUE(EncryptFileInPlace(path));

    EXPECT_NE(readFile(path), QByteArray("first\r\nsecond\r\n"));
    // 5 + 2 + 6 + 2 bytes: both words with their line breaks, at the same length as the plain
    // file.
    EXPECT_EQ(readFile(path).size(), 15);
    QStringList lines;
    ASSERT_TRUE(LoadEncryptedList(lines, path));
    EXPECT_EQ(lines, QStringList({"first", "second"}));
    // Hidden files are listed as well, so a working file left beside the target would be found.
    EXPECT_EQ(QDir(filePath("export")).entryList(QDir::Files | QDir::Hidden), QStringList{"Docs.txt"});
}

TEST_F(SVTKWCipherTest, AMissingFileIsReportedAndNothingIsCreated)
{
    const QString path = filePath("missing.svl");
    QStringList lines{"kept"};

    const TKWCipherResult encrypted = EncryptFileInPlace(path);
    const TKWCipherResult loaded = LoadEncryptedList(lines, path);

    EXPECT_FALSE(encrypted);
    EXPECT_TRUE(encrypted.Error.contains(path)) << encrypted.Error.toStdString();
    EXPECT_FALSE(loaded);
    EXPECT_TRUE(loaded.Error.contains(path)) << loaded.Error.toStdString();
    // A failed load must leave the caller's list alone, unlike a successful one, which replaces
    // it.
    EXPECT_EQ(lines, QStringList{"kept"});
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(SVTKWCipherTest, AFailedWriteLeavesTheOriginalFileWhole)
{
    const QByteArray original(64 * 1024, 'p');
    const QString path = writeFile("lists/Docs.txt", original);
    const QString saved = filePath("lists/Saved.svl");

    // Declared outside the block so that the results can be checked once the limit is gone.
    TKWCipherResult encrypted;
    TKWCipherResult written;
    CipherPassPhrase();  // opens the settings store before the limit, as a running program has it open
    {
        const FileSizeLimit limit(1024);
        encrypted = EncryptFileInPlace(path);
        // 100 lines of 100 characters are at least 10,000 bytes, and the original has 65,536, so
        // both writes run past the limit of 1024.
        written = SaveEncryptedList(QStringList(100, QString(100, u'x')), saved);
    }

    EXPECT_FALSE(encrypted);
    EXPECT_TRUE(encrypted.Error.contains(path)) << encrypted.Error.toStdString();
    EXPECT_EQ(readFile(path), original);
    EXPECT_FALSE(written);
    EXPECT_FALSE(QFile::exists(saved));
    EXPECT_EQ(QDir(filePath("lists")).entryList(QDir::Files | QDir::Hidden), QStringList{"Docs.txt"});
}

TEST_F(SVTKWCipherTest, AnotherPassPhraseGivesOtherBytesAndReadsNothingUseful)
{
    const QString path = filePath("other.svl");

    ASSERT_TRUE(SaveEncryptedList({"a", "b"}, path, "another pass phrase"));
    EXPECT_NE(readFile(path), kKnownCipher);

    QStringList wrong;
    // The load succeeds even under the wrong pass phrase: nothing in the file tells which one was
    // used, so the caller just gets other lines.
    ASSERT_TRUE(LoadEncryptedList(wrong, path));
    EXPECT_NE(wrong, QStringList({"a", "b"}));
    QStringList right;
    ASSERT_TRUE(LoadEncryptedList(right, path, "another pass phrase"));
    EXPECT_EQ(right, QStringList({"a", "b"}));
}

TEST_F(SVTKWCipherTest, ThePassPhraseSettingReplacesTheBuiltInOne)
{
    // Starts with a zero byte, which must count as part of the pass phrase and not as its end.
    const QByteArray replacement = QByteArray::fromHex("00ff10203040");
    setPassPhraseSetting(QString::fromLatin1(replacement.toHex().toUpper()));

    EXPECT_EQ(CipherPassPhrase(), replacement);
    ASSERT_TRUE(SaveEncryptedList({"a", "b"}, filePath("setting.svl")));
    ASSERT_TRUE(SaveEncryptedList({"a", "b"}, filePath("explicit.svl"), replacement));
    EXPECT_EQ(readFile(filePath("setting.svl")), readFile(filePath("explicit.svl")));
    EXPECT_NE(readFile(filePath("setting.svl")), kKnownCipher);
    EXPECT_EQ(DecryptString(EncryptString("secret")), "secret");
    EXPECT_NE(EncryptString("a\r\nb\r\n"), platform::FromAnsi(kKnownCipher));
}

TEST_F(SVTKWCipherTest, AnUnreadablePassPhraseSettingFallsBackToTheBuiltInOneAndSaysSo)
{
    LogCatcher log("stavlin.cipher");

    // One text has an odd number of digits, the other has characters that are no hex digits.
    // QByteArray::fromHex would turn both into bytes without complaint, so the setting has to be
    // checked before it is converted.
    for (const QString& bad : {QStringLiteral("abc"), QStringLiteral("not hex!")}) {
        setPassPhraseSetting(bad);
        EXPECT_EQ(CipherPassPhrase(), CipherBuiltInPassPhrase()) << bad.toStdString();
    }

    // One message for each of the two bad settings.
    EXPECT_EQ(log.texts().size(), 2);
    EXPECT_EQ(CipherBuiltInPassPhrase().size(), 53);
}

}  // namespace
