#include "LineMarks.h"

#include "CommaText.h"

#include <QLoggingCategory>

#include <algorithm>
#include <optional>
#include <utility>

namespace service {

Q_DECLARE_LOGGING_CATEGORY(lcImport)

namespace {

const QString kLineMarks = QStringLiteral("Line Marks");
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

std::optional<qint64> Number(const TEntryStore::TValues& Mark, const QString& Name)
{
    bool isNumber = false;
    const qint64 number = Mark.value(Name).toLongLong(&isNumber);
    return isNumber && number >= 0 ? std::optional<qint64>(number) : std::nullopt;
}

int LineNumber(const TEntryStore::TValues& Mark, const QString& Name)
{
    return int(std::min<qint64>(Number(Mark, Name).value_or(-1), INT_MAX));
}

// A SHA-256 as HashBefore writes it: 64 lower-case hex digits.
bool IsHash(const QString& Text)
{
    return Text.size() == 64
           && std::ranges::all_of(Text, [](QChar C) { return (C >= u'0' && C <= u'9') || (C >= u'a' && C <= u'f'); });
}

}  // namespace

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

TLineMarks::TLineMarks(TEntryStore& Store, const QString& TabKey, TLinesFile& File)
    : store_(Store), key_(MarkKey(TabKey, File.Path())), path_(File.Path()), file_(File)
{
}

// A value that is missing or not what it should be makes the whole mark damaged: nothing is read
// from it that could send the file on at a wrong line.
TLineMarks::TStored TLineMarks::Read(const TEntryStore::TValues& Entry) const
{
    TStored mark;
    mark.Offset = Number(Entry, kOffsetValue).value_or(-1);
    mark.NextLine = LineNumber(Entry, kNextValue);
    mark.Hash = Entry.value(kHashValue);
    if (EntryFile(Entry) != path_)
        mark.Hash.clear();
    // Earlier versions kept no fifth item: their records were kept before the upload only.
    if (const QStringList records = ReadCommaText(Entry.value(kRecordsValue)); records.size() >= 4) {
        mark.RecordsLine = records[0].toInt();
        mark.Records = {records[1], records[2], records.value(4) == u"1"};
        mark.RecordsHash = records[3];
    }
    for (auto value = Entry.cbegin(); value != Entry.cend(); ++value) {
        if (value.key().startsWith(kFailedPrefix))
            mark.Failed.append({value.key().mid(kFailedPrefix.size()).toInt(), value.value()});
    }
    std::ranges::sort(mark.Failed, {}, &std::pair<int, QString>::first);
    if (Entry.contains(kErrorFilesValue)) {
        mark.ErrorFiles = ReadCommaText(Entry.value(kErrorFilesValue));
        mark.Listed = LineNumber(Entry, kListedValue);
    } else if (const QString errorFile = Entry.value(kErrorFileValue); !errorFile.isEmpty()) {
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
    kept_.reset();
    const std::optional<TEntryStore::TValues> entry = store_.Read(key_);
    if (!entry)
        return {};
    const TStored stored = Read(*entry);
    if (const QString fault = Check(stored); !fault.isEmpty()) {
        Drop(fault);
        return {};
    }
    stored_ = stored;
    if (!store_.Held(key_))
        kept_ = *entry;
    TLineMark mark;
    mark.NextLine = stored_.NextLine;
    for (const auto& failed : stored_.Failed)
        mark.FailedLines.append(failed.second);
    mark.ListedLines = stored_.Listed;
    mark.ErrorFiles = stored_.ErrorFiles;
    if (stored_.RecordsLine == stored_.NextLine
        && file_.HashBefore(OffsetOf(stored_.NextLine + 1)) == stored_.RecordsHash)
        mark.Records = stored_.Records;
    if (store_.Held(key_))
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

// The failed lines are written as they come, the rest of the mark with each; a mark whose stored
// values are not known (the first of a file, or one the store has not kept yet) goes whole. A full
// or read-only disk refuses a batch at its commit, and the entry store holds the whole mark
// meanwhile.
QString TLineMarks::Keep()
{
    const TEntryStore::TValues values = LineValues();
    const auto whole = [&] {
        TEntryStore::TValues all = values;
        for (const auto& [line, text] : stored_.Failed)
            all.insert(kFailedPrefix + QString::number(line), text);
        return all;
    };
    bool kept = false;
    if (!kept_ || store_.Held(key_)) {
        kept_ = whole();
        kept = store_.Write(key_, *kept_);
    } else {
        TEntryStore::TValues changed;
        for (auto value = values.cbegin(); value != values.cend(); ++value) {
            if (const auto known = kept_->constFind(value.key()); known == kept_->cend() || *known != value.value())
                changed.insert(value.key(), value.value());
        }
        // A mark dropped from the store meanwhile goes back whole: its changed values alone would
        // read as damaged, and the file would start again from its first line.
        kept = changed.isEmpty() || store_.Amend(key_, changed, whole);
        kept_->insert(changed);
    }
    if (kept)
        return {};
    kept_.reset();
    // The caller leaves the file in place with this reason, which the journal and the list under
    // the tabs name once.
    return QStringLiteral("the settings store did not keep how far the file is done (line %1); no further line is "
                          "sent until it does")
        .arg(stored_.NextLine);
}

TEntryStore::TValues TLineMarks::LineValues() const
{
    const TStored& mark = stored_;
    TEntryStore::TValues values{
        {kEntryFileValue, WriteCommaText({path_})},
        {kOffsetValue, QString::number(mark.Offset)},
        {kHashValue, mark.Hash},
        {kNextValue, QString::number(mark.NextLine)},
        {kListedValue, QString::number(mark.Listed)},
        {kErrorFilesValue, WriteCommaText(mark.ErrorFiles)},
        {kRecordsValue, mark.RecordsLine < 0
                            ? QString()
                            : WriteCommaText({QString::number(mark.RecordsLine), mark.Records.MasterRecord,
                                              mark.Records.Record, mark.RecordsHash,
                                              mark.Records.Uploaded ? QStringLiteral("1") : QStringLiteral("0")})}};
    if (!mark.Failed.isEmpty() && mark.Failed.last().first == mark.NextLine - 1)
        values.insert(kFailedPrefix + QString::number(mark.Failed.last().first), mark.Failed.last().second);
    return values;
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
    kept_.reset();
    if (!store_.Remove(key_))
        qCWarning(lcImport).noquote() << "The settings store did not drop the mark of" << path_
                                      << "; it is ignored until the service stops";
}

void TLineMarks::ForgetLongAway(TEntryStore& Store, const QString& TabKey, std::chrono::system_clock::time_point Now)
{
    service::ForgetLongAway(Store, TabKey + u'\\' + kLineMarks, Now, kForgetAfter, [](const TEntryStore::TValues& Mark) {
        return QStringLiteral("the mark of where it stopped (line %1)").arg(Mark.value(kNextValue));
    });
}

}  // namespace service
