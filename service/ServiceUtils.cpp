/*
 * Holds the stateless helpers for index files, error files, outcome texts and paths. An index file
 * is read once as bytes with a table of line ends, and each line is cut out and decoded only on
 * request, so Line, IsBlank and LinesToDo all rest on that table. The path helpers work on the
 * text of a path, while the time and rename helpers go to the system directly.
 */
#include "ServiceUtils.h"

#include "CommaText.h"
#include "RegularFile.h"
#include "SVTKWFiles.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QTimeZone>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

namespace service {

// A quote inside a quoted field is judged by the character after it: the end of the line or a
// comma closes the field, and a second quote stands for one quote. So a,"b,c","d""e" gives a then
// b,c then d"e. A quote in the middle of an unquoted field is plain text.
void SplitCSVLine(const QString& Line, QStringList& Fields)
{
    enum class State { FieldStart, Unquoted, Quoted, AfterQuote };
    Fields.clear();
    State state = State::FieldStart;
    QString field;
    const qsizetype length = Line.size();
    for (qsizetype i = 0; i < length; ++i) {
        const QChar c = Line[i];
        switch (state) {
        case State::FieldStart:
            if (c == u'"') {
                state = State::Quoted;
            } else if (c == u',') {
                Fields.append(QString());
            } else {
                field = c;
                state = State::Unquoted;
            }
            break;
        case State::Unquoted:
            if (c == u',') {
                Fields.append(field);
                field.clear();
                state = State::FieldStart;
            } else {
                field += c;
            }
            break;
        case State::Quoted:
            if (c != u'"') {
                field += c;
            } else if (i + 1 == length) {
                Fields.append(field);
                field.clear();
                state = State::FieldStart;
                return;
            } else if (Line[i + 1] == u',') {
                // The comma that follows adds the field, as it would after an unquoted one.
                state = State::Unquoted;
            } else {
                state = State::AfterQuote;
            }
            break;
        case State::AfterQuote:
            if (c == u'"') {
                field += c;
                state = State::Quoted;
            }
            break;
        }
    }
    // A line ending in a comma has one more, empty field: "a," gives two fields and "," alone
    // gives two empty ones. A field still inside its quotes is dropped here.
    if (state == State::Unquoted)
        Fields.append(field);
    else if (state == State::FieldStart && length > 0 && Line.back() == u',')
        Fields.append(QString());
}

void SplitDelimited(const QString& Text, QChar Delimiter, QStringList& Fields)
{
    Fields.clear();
    // Without this the append after the loop would give one empty field.
    if (Text.isEmpty())
        return;
    QString field;
    for (const QChar c : Text) {
        if (c == Delimiter) {
            Fields.append(field);
            field.clear();
        } else {
            field += c;
        }
    }
    Fields.append(field);
}

namespace {

const QByteArray kByteOrderMark = QByteArrayLiteral("\xEF\xBB\xBF");
// ServerCannotWork compares the whole status text with this, so it must match the server's wording
// exactly.
const QString kUnavailableText = QStringLiteral("The server has reported an error - 'DB_Server_Unavailable'");
// Every reply of the server carries a status; without one the server was never heard from.
constexpr int kFirstStatusCode = 100;

// Where each line of Bytes ends, past its line break; a last line without one ends with the
// bytes. A UTF-8 line break is one byte that no other character's encoding holds, so the lines
// the decoded text splits into end here.
QList<qint64> LineEndsOf(const QByteArray& Bytes)
{
    // "a\nb" gives the ends 2 and 3, "a\nb\n" gives 2 and 4. Empty bytes would give one blank
    // line, so ReadIndexFile returns before calling this.
    QList<qint64> ends;
    // Counted first: a list grown line by line would hold up to twice its room while it moves.
    ends.reserve(Bytes.count('\n') + 1);
    for (qsizetype at = Bytes.indexOf('\n'); at >= 0; at = Bytes.indexOf('\n', at + 1))
        ends.append(at + 1);
    if (!Bytes.endsWith('\n'))
        ends.append(Bytes.size());
    return ends;
}

}  // namespace

QByteArrayView TIndexLines::LineBytes(int At) const
{
    const qint64 begin = At == 0 ? (Bytes.startsWith(kByteOrderMark) ? kByteOrderMark.size() : 0) : LineEnds[At - 1];
    QByteArrayView line = QByteArrayView(Bytes).sliced(begin, LineEnds[At] - begin);
    if (line.endsWith('\n'))
        line.chop(1);
    if (line.endsWith('\r'))
        line.chop(1);
    return line;
}

// Only the file's byte-order mark is no part of its text (LineBytes leaves it out); a line read
// alone keeps one at its start, as the whole file's text has it there, which QString::fromUtf8
// would drop.
QString TIndexLines::Line(int At) const
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    return decoder.decode(LineBytes(At));
}

// A line of spaces is not blank; only an empty one is.
bool TIndexLines::IsBlank(int At) const
{
    return LineBytes(At).isEmpty();
}

TIndexLines ReadIndexFile(const QString& Path, const std::optional<TFileStamp>& Stamp, qint64 Limit)
{
    QFile file(Path);
    if (QString refusal = OpenCheckedFile(file, Stamp); !refusal.isEmpty())
        return {{}, {}, std::move(refusal), false};
    platform::BoundedRead read = platform::readAtMost(file, Limit);
    if (!read)
        return {{}, {}, read.refusal, read.tooLarge};
    if (read.bytes.isEmpty() || read.bytes == kByteOrderMark)
        return {};
    // The ends must be found before the bytes are moved into the result.
    QList<qint64> ends = LineEndsOf(read.bytes);
    return {std::move(read.bytes), std::move(ends), {}, false};
}

QStringList IndexFileExtensions()
{
    return {QStringLiteral(".txt"), QStringLiteral(".csv"), QStringLiteral(".idx")};
}

QString IndexErrorPath(const QString& IndexPath)
{
    const QFileInfo index(IndexPath);
    return index.dir().filePath(index.completeBaseName() + QStringLiteral(".err"));
}

bool WriteIndexErrorFile(const QString& Path, const QStringList& Lines)
{
    QSaveFile file(Path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // Write results need no check: commit fails if an earlier write did, and the previous error
    // file then stays as it was.
    for (const QString& line : Lines)
        file.write(line.toUtf8() + '\n');
    return file.commit();
}

QString FreeErrorPath(const QString& Folder, const QString& Stem)
{
    const QDir folder(Folder);
    QString path = folder.filePath(Stem + QStringLiteral(".err"));
    // The lowest free number is taken, so a higher number does not prove a later file.
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = folder.filePath(Stem + u'.' + QString::number(n) + QStringLiteral(".err"));
    return path;
}

int LinesToDo(const TIndexLines& Lines)
{
    int count = 0;
    for (int i = 0; i < Lines.Count(); ++i)
        count += Lines.IsBlank(i) ? 0 : 1;
    return count;
}

bool ServerCannotWork(const QString& StatusText, int StatusCode)
{
    return StatusCode < kFirstStatusCode || StatusText == kUnavailableText;
}

QString StoreNameOfPath(const QString& Path)
{
    // The path is hashed as spelled, so callers must spell it the same way each time to find what
    // was stored.
    return QString::fromLatin1(QCryptographicHash::hash(QFile::encodeName(Path), QCryptographicHash::Sha256).toHex());
}

QString LinesFailedOutcome(int Failed, int Total, const QString& ErrorFile, bool Listed)
{
    // The file name goes in with the last arg call, so a "%1" within it is not taken for a
    // placeholder.
    return QStringLiteral("Read; %1 of %2 line(s) failed, %3 %4")
        .arg(Failed)
        .arg(Total)
        .arg(Listed ? QStringLiteral("listed in") : QStringLiteral("and could not be listed in"), ErrorFile);
}

QString SetAsideOutcome(const QString& Target, const QString& Reason)
{
    return QStringLiteral("Set aside as ") + Target + QStringLiteral(": ") + Reason;
}

TDateTime FileModifiedTime(const QString& Path)
{
    struct stat info {};
    if (Path.isEmpty() || ::stat(QFile::encodeName(Path).constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return 0;
    // Clearing the lowest bit rounds down to an even second: 1001 becomes 1000.
    const qint64 evenSeconds = qint64(info.st_mtim.tv_sec) & ~qint64(1);
    return EncodeDateTime(QDateTime::fromSecsSinceEpoch(evenSeconds, Qt::UTC));
}

// This is not rounded to even seconds, so a file changed just now can already seem almost two
// seconds old.
TDateTime NowUTC()
{
    return EncodeDateTime(QDateTime::currentDateTimeUtc());
}

void ParseK1Name(const QString& FileName, bool& IsK1, QString& Result)
{
    Result.clear();
    QString name = ExtractFileNameNoExt(FileName);
    const qsizetype k1 = name.indexOf(QStringLiteral("K1_"), 0, Qt::CaseInsensitive);
    IsK1 = k1 >= 0;
    if (IsK1)
        name.replace(k1, 3, QStringLiteral("_"));
    // The search starts at the last character but one: "Ab_K1_77x" has become "Ab__77x" and gives
    // "Ab__77". It runs for names without "K1_" too, and a name shorter than two characters leaves
    // Result empty.
    for (qsizetype i = name.size() - 2; i >= 0; --i) {
        if (IsDigit(name[i])) {
            Result = name.left(i + 1);
            return;
        }
    }
}

bool IsDigit(QChar C)
{
    // QChar::isDigit would also accept the digits of other scripts.
    return C >= u'0' && C <= u'9';
}

QString PathToCommaText(const QString& Path)
{
    if (Path.isEmpty())
        return {};
    QString text = Path;
    if (text.startsWith(u'/'))
        text.remove(0, 1);
    if (text.endsWith(u'/'))
        text.chop(1);
    QStringList names = text.split(u'/');
    // Splitting an empty text gives one empty name, so last() is valid even for "/", which ends as
    // an empty list.
    if (names.last().isEmpty())
        names.removeLast();
    return WriteCommaText(names);
}

QString RenameWithoutReplacing(const QString& From, const QString& To)
{
    // The no-replace rename would otherwise refuse, since the target exists.
    if (From == To)
        return {};
    const QByteArray from = QFile::encodeName(From);
    const QByteArray to = QFile::encodeName(To);
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return {};
    // Some network file systems do not know the flag; a hard link refuses an existing target too.
    if ((errno == EINVAL || errno == ENOSYS) && ::link(from.constData(), to.constData()) == 0) {
        if (::unlink(from.constData()) == 0)
            return {};
        // The reason is taken before the new link is removed, because that call may overwrite
        // errno. Removing the link keeps the file from staying under both names.
        const QString reason = QString::fromLocal8Bit(std::strerror(errno));
        ::unlink(to.constData());
        return QStringLiteral("Cannot rename %1 to %2: %3").arg(From, To, reason);
    }
    return QStringLiteral("Cannot rename %1 to %2: %3").arg(From, To, QString::fromLocal8Bit(std::strerror(errno)));
}

bool HoldsNullCharacter(const QString& Path)
{
    return Path.contains(QChar(u'\0'));
}

bool IsFolder(const QString& Path)
{
    // A symbolic link to a folder counts, since isDir follows links.
    return !Path.isEmpty() && !HoldsNullCharacter(Path) && QFileInfo(Path).isDir();
}

std::optional<QStringList> FolderNamesBetween(const QString& Folder, const QString& FilePath)
{
    // The root is made to end in one slash so that "/data/in" does not match "/data/inbox/x.pdf".
    // For "/data/in/a/b/x.pdf" the rest is "a/b/", which gives a and b. Paths are compared as
    // text, so both must be spelled alike.
    QString root = Folder;
    while (root.size() > 1 && root.endsWith(u'/'))
        root.chop(1);
    root += u'/';
    const QString fileFolder = QFileInfo(FilePath).path() + u'/';
    if (!fileFolder.startsWith(root))
        return std::nullopt;
    return ReadCommaText(PathToCommaText(fileFolder.mid(root.size())));
}

}  // namespace service
