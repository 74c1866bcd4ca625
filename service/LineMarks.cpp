#include "LineMarks.h"

#include "CommaText.h"
#include "Registry.h"
#include "SVTKWRegistry.h"

#include <QHash>
#include <QLoggingCategory>

#include <algorithm>
#include <optional>
#include <utility>

namespace service {

Q_DECLARE_LOGGING_CATEGORY(lcImport)

namespace {

constexpr platform::RegistryRoot kRoot = platform::RegistryRoot::CurrentUser;
const QString kLineMarks = QStringLiteral("Line Marks");
const QString kFileValue = QStringLiteral("File");
const QString kOffsetValue = QStringLiteral("Offset");
const QString kHashValue = QStringLiteral("Hash");
const QString kNextValue = QStringLiteral("Next");
const QString kRecordsValue = QStringLiteral("Records");
const QString kListedValue = QStringLiteral("Listed");
const QString kErrorFilesValue = QStringLiteral("Error Files");
// Earlier versions kept the one error file of a file whose lines were all done, every failed line
// listed in it.
const QString kErrorFileValue = QStringLiteral("Error File");
const QString kFailedPrefix = QStringLiteral("Failed ");
// A line's records are kept with the hash after it, the mark before it with the one before.
constexpr qsizetype kRecentHashes = 2;
QString MarkKey(const QString& TabKey, const QString& Path)
{
    return TabKey + u'\\' + kLineMarks + u'\\' + StoreNameOfPath(Path);
}

QString Value(const QString& Key, const QString& Name)
{
    return TKWRegGetValueString(kRoot, Key, Name);
}

std::optional<qint64> Number(const QString& Key, const QString& Name)
{
    bool isNumber = false;
    const qint64 number = Value(Key, Name).toLongLong(&isNumber);
    return isNumber && number >= 0 ? std::optional<qint64>(number) : std::nullopt;
}

int LineNumber(const QString& Key, const QString& Name)
{
    return int(std::min<qint64>(Number(Key, Name).value_or(-1), INT_MAX));
}

// A SHA-256 as HashBefore writes it: 64 lower-case hex digits.
bool IsHash(const QString& Text)
{
    return Text.size() == 64
           && std::ranges::all_of(Text, [](QChar C) { return (C >= u'0' && C <= u'9') || (C >= u'a' && C <= u'f'); });
}

}  // namespace

QHash<QString, TLineMarks::TStored>& TLineMarks::Unkept()
{
    static QHash<QString, TStored> marks;
    return marks;
}

QString StoppedAtLine(int Line)
{
    return QStringLiteral("the service stopped at line %1; the file goes on there at the next start").arg(Line);
}

QString ServerUnavailableAtLine(int Line)
{
    return QStringLiteral("the server is unavailable; the file goes on from line %1 at the next pass").arg(Line);
}

TLinesFile::TLinesFile(const QString& Path, const std::optional<TFileStamp>& Stamp, TIndexLines Index)
    : path_(Path), stamp_(Stamp), lines_(std::move(Index))
{
}

// Hashed on from where the last call stopped, so a file's lines cost one pass over its bytes.
QString TLinesFile::HashBefore(qint64 Offset)
{
    if (Offset < 0)
        return {};
    for (const auto& [at, hash] : recent_) {
        if (at == Offset)
            return hash;
    }
    if (Offset < hashedTo_) {
        hash_.reset();
        hashedTo_ = 0;
    }
    hash_.addData(QByteArrayView(lines_.Bytes).sliced(hashedTo_, Offset - hashedTo_));
    hashedTo_ = Offset;
    const QString hash = QString::fromLatin1(hash_.result().toHex());
    recent_.append({Offset, hash});
    if (recent_.size() > kRecentHashes)
        recent_.removeFirst();
    return hash;
}

TLineMarks::TLineMarks(const QString& TabKey, TLinesFile& File)
    : tabKey_(TabKey), key_(MarkKey(TabKey, File.Path())), path_(File.Path()), file_(File)
{
}

// A value that is missing or not what it should be makes the whole mark damaged: nothing is read
// from it that could send the file on at a wrong line.
std::optional<TLineMarks::TStored> TLineMarks::Read() const
{
    if (const auto unkept = Unkept().constFind(key_); unkept != Unkept().cend())
        return *unkept;
    platform::Registry& store = platform::Registry::user();
    const std::optional<QStringList> names = store.valueNames(kRoot, key_);
    if (!names)
        return std::nullopt;
    TStored mark;
    mark.Offset = Number(key_, kOffsetValue).value_or(-1);
    mark.NextLine = LineNumber(key_, kNextValue);
    mark.Hash = Value(key_, kHashValue);
    if (ReadCommaText(Value(key_, kFileValue)) != QStringList{path_})
        mark.Hash.clear();
    // Earlier versions kept no fifth item: their records were kept before the upload only.
    if (const QStringList records = ReadCommaText(Value(key_, kRecordsValue)); records.size() >= 4) {
        mark.RecordsLine = records[0].toInt();
        mark.Records = {records[1], records[2], records.value(4) == u"1"};
        mark.RecordsHash = records[3];
    }
    for (const QString& name : *names) {
        if (name.startsWith(kFailedPrefix))
            mark.Failed.append({name.mid(kFailedPrefix.size()).toInt(), Value(key_, name)});
    }
    std::ranges::sort(mark.Failed, {}, &std::pair<int, QString>::first);
    if (names->contains(kErrorFilesValue)) {
        mark.ErrorFiles = ReadCommaText(Value(key_, kErrorFilesValue));
        mark.Listed = LineNumber(key_, kListedValue);
    } else if (const QString errorFile = Value(key_, kErrorFileValue); !errorFile.isEmpty()) {
        mark.ErrorFiles = {errorFile};
        mark.Listed = int(mark.Failed.size());
    }
    return mark;
}

// Why the mark does not fit the file as it is now; "" when the file goes on at it.
QString TLineMarks::Check(const TStored& Mark)
{
    const QByteArray& bytes = Lines().Bytes;
    // A hash that is no hash would tell the file as changed though it is the one the mark was kept for.
    if (Mark.Offset < 0 || Mark.NextLine < 0 || !IsHash(Mark.Hash) || Mark.Listed < 0
        || Mark.Listed > Mark.Failed.size())
        return QStringLiteral("it is damaged");
    if (Mark.Offset > bytes.size())
        return QStringLiteral("the file is shorter now than the part done (%1 bytes)").arg(Mark.Offset);
    if (file_.HashBefore(Mark.Offset) != Mark.Hash)
        return QStringLiteral("the file's first %1 bytes, the lines done, changed since").arg(Mark.Offset);
    // A last line done without its line break, written on since, is another line now.
    if (Mark.Offset > 0 && bytes[Mark.Offset - 1] != '\n' && bytes.size() > Mark.Offset)
        return QStringLiteral("the last line done was written on since");
    if (OffsetOf(Mark.NextLine) != Mark.Offset)
        return QStringLiteral("it is damaged: line %1 does not begin at byte %2").arg(Mark.NextLine).arg(Mark.Offset);
    return {};
}

TLineMark TLineMarks::Resume()
{
    held_.clear();
    stored_ = {};
    const std::optional<TStored> stored = Read();
    if (!stored)
        return {};
    if (const QString fault = Check(*stored); !fault.isEmpty()) {
        Drop(fault);
        return {};
    }
    stored_ = *stored;
    TLineMark mark;
    mark.NextLine = stored_.NextLine;
    for (const auto& failed : stored_.Failed)
        mark.FailedLines.append(failed.second);
    mark.ListedLines = stored_.Listed;
    mark.ErrorFiles = stored_.ErrorFiles;
    if (stored_.RecordsLine == stored_.NextLine
        && file_.HashBefore(OffsetOf(stored_.NextLine + 1)) == stored_.RecordsHash)
        mark.Records = stored_.Records;
    if (Unkept().contains(key_))
        held_ = Keep();
    qCInfo(lcImport).noquote() << path_ << "goes on at line" << mark.NextLine << "where the service left it";
    return mark;
}

void TLineMarks::Drop(const QString& Reason)
{
    qCWarning(lcImport).noquote() << path_ << "starts again from its first line: the mark of where it stopped is dropped,"
                                  << Reason;
    Forget();
}

QString TLineMarks::LineDone(int NextLine, const QString& FailedLine)
{
    stored_.NextLine = NextLine;
    stored_.Offset = OffsetOf(NextLine);
    stored_.Hash = file_.HashBefore(stored_.Offset);
    if (!FailedLine.isEmpty())
        stored_.Failed.append({NextLine - 1, FailedLine});
    stored_.RecordsLine = -1;
    stored_.Records = {};
    stored_.RecordsHash.clear();
    held_ = Keep();
    return held_;
}

QString TLineMarks::KeepRecords(int Line, const TLineRecords& Records)
{
    // Blank lines before it, passed over, are done too.
    stored_.NextLine = Line;
    stored_.Offset = OffsetOf(Line);
    stored_.Hash = file_.HashBefore(stored_.Offset);
    stored_.RecordsLine = Line;
    stored_.Records = Records;
    stored_.RecordsHash = file_.HashBefore(OffsetOf(Line + 1));
    held_ = Keep();
    return held_;
}

QString TLineMarks::ErrorFileWritten(const QString& ErrorFile)
{
    stored_.ErrorFiles.append(ErrorFile);
    stored_.Listed = int(stored_.Failed.size());
    held_ = Keep();
    return held_;
}

// The whole mark is written in one batch and counts as kept only once the batch is committed:
// a full or read-only disk refuses a batch at its commit, not at its writes.
QString TLineMarks::Keep()
{
    const TStored& mark = stored_;
    platform::Registry& store = platform::Registry::user();
    bool written = true;
    platform::Registry::Batch batch(store);
    // The failed lines are written as they come; a mark the store missed is written whole.
    const bool whole = Unkept().contains(key_) || !store.keyExists(kRoot, key_);
    if (whole) {
        store.deleteKey(kRoot, key_);
        for (const auto& [line, text] : mark.Failed)
            written = written && store.setValue(kRoot, key_, kFailedPrefix + QString::number(line), text);
    } else if (!mark.Failed.isEmpty() && mark.Failed.last().first == mark.NextLine - 1) {
        const auto& [line, text] = mark.Failed.last();
        written = store.setValue(kRoot, key_, kFailedPrefix + QString::number(line), text);
    }
    written = written && store.setValue(kRoot, key_, kFileValue, WriteCommaText({path_}))
              && store.setValue(kRoot, key_, kOffsetValue, QString::number(mark.Offset))
              && store.setValue(kRoot, key_, kHashValue, mark.Hash)
              && store.setValue(kRoot, key_, kNextValue, QString::number(mark.NextLine))
              && store.setValue(kRoot, key_, kListedValue, QString::number(mark.Listed))
              && store.setValue(kRoot, key_, kErrorFilesValue, WriteCommaText(mark.ErrorFiles))
              && store.setValue(kRoot, key_, kRecordsValue,
                                mark.RecordsLine < 0 ? QString()
                                                     : WriteCommaText({QString::number(mark.RecordsLine),
                                                                       mark.Records.MasterRecord, mark.Records.Record,
                                                                       mark.RecordsHash,
                                                                       mark.Records.Uploaded ? QStringLiteral("1")
                                                                                             : QStringLiteral("0")}));
    if (batch.commit() && written) {
        Unkept().remove(key_);
        return {};
    }
    // The caller leaves the file in place with this reason, which the journal and the list under
    // the tabs name once.
    Unkept().insert(key_, mark);
    return QStringLiteral("the settings store did not keep how far the file is done (line %1); no further line is "
                          "sent until it does")
        .arg(mark.NextLine);
}

qint64 TLineMarks::OffsetOf(int NextLine) const
{
    if (NextLine == 0)
        return 0;
    const QList<qint64>& ends = Lines().LineEnds;
    return NextLine <= ends.size() ? ends[NextLine - 1] : -1;
}

void TLineMarks::Forget()
{
    Forget(tabKey_, path_);
}

// Marks kept by earlier versions are named otherwise but name the path first in their "File".
void TLineMarks::Forget(const QString& TabKey, const QString& Path)
{
    const QString key = MarkKey(TabKey, Path);
    Unkept().remove(key);
    platform::Registry& store = platform::Registry::user();
    store.deleteKey(kRoot, key);
    const QString marks = TabKey + u'\\' + kLineMarks;
    for (const QString& mark : store.subKeys(kRoot, marks).value_or(QStringList())) {
        const QString other = marks + u'\\' + mark;
        if (ReadCommaText(Value(other, kFileValue)).value(0) == Path)
            store.deleteKey(kRoot, other);
    }
}

void TLineMarks::ForgetLongAway(TEntryStore& Store, const QString& TabKey, std::chrono::system_clock::time_point Now)
{
    service::ForgetLongAway(Store, TabKey + u'\\' + kLineMarks, Now, kForgetAfter, [](const TEntryStore::TValues& Mark) {
        return QStringLiteral("the mark of where it stopped (line %1)").arg(Mark.value(kNextValue));
    });
}

}  // namespace service
