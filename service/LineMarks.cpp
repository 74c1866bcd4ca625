#include "LineMarks.h"

#include "CommaText.h"
#include "SVTKWRegistry.h"

#include <QLoggingCategory>

#include <algorithm>

namespace service {

Q_DECLARE_LOGGING_CATEGORY(lcImport)

namespace {

constexpr platform::RegistryRoot kRoot = platform::RegistryRoot::CurrentUser;
const QString kLineMarks = QStringLiteral("Line Marks");
const QString kFileValue = QStringLiteral("File");
const QString kNextValue = QStringLiteral("Next");
const QString kFailedPrefix = QStringLiteral("Failed ");

QStringList FileEntry(const QString& Path, const TFileStamp& Stamp)
{
    return {Path, QString::number(Stamp.Size), QString::number(Stamp.ModifiedNs)};
}

// The failed lines' values in the order of their lines.
QStringList FailedNames(const QString& Key)
{
    QStringList names;
    for (const QString& name : platform::Registry::user().valueNames(kRoot, Key).value_or(QStringList())) {
        if (name.startsWith(kFailedPrefix))
            names.append(name);
    }
    std::ranges::sort(names, {}, [](const QString& Name) { return Name.mid(kFailedPrefix.size()).toInt(); });
    return names;
}

}  // namespace

QString StoppedAtLine(int Line)
{
    return QStringLiteral("the service stopped at line %1; the file goes on there at the next start").arg(Line);
}

TLineMarks::TLineMarks(const QString& TabKey) : key_(TabKey + u'\\' + kLineMarks) {}

// Named by the file's device and inode, as the pending records are: the store compares names
// without regard to case, so paths would collide.
QString TLineMarks::MarkKey(const TFileStamp& Stamp) const
{
    return key_ + u'\\' + QString::number(Stamp.Device) + u'-' + QString::number(Stamp.Inode);
}

TLineMark TLineMarks::Resume(const QString& Path, const TFileStamp& Stamp) const
{
    const QString key = MarkKey(Stamp);
    if (!platform::Registry::user().keyExists(kRoot, key))
        return {};
    bool isNumber = false;
    const int next = TKWRegGetValueString(kRoot, key, kNextValue).toInt(&isNumber);
    if (ReadCommaText(TKWRegGetValueString(kRoot, key, kFileValue)) != FileEntry(Path, Stamp) || !isNumber || next < 0) {
        platform::Registry::user().deleteKey(kRoot, key);
        return {};
    }
    TLineMark mark{next, {}};
    for (const QString& name : FailedNames(key))
        mark.FailedLines.append(TKWRegGetValueString(kRoot, key, name));
    qCInfo(lcImport).noquote() << Path << "goes on at line" << next << "where the service left it";
    return mark;
}

bool TLineMarks::LineDone(const QString& Path, const TFileStamp& Stamp, int NextLine, const QString& FailedLine) const
{
    const QString key = MarkKey(Stamp);
    bool kept = true;
    {
        // The failed line and the next line are kept together or not at all.
        platform::Registry::Batch batch;
        if (!FailedLine.isEmpty())
            kept = TKWRegSetValueString(kRoot, key, kFailedPrefix + QString::number(NextLine - 1), FailedLine);
        kept = kept && TKWRegSetValueString(kRoot, key, kFileValue, WriteCommaText(FileEntry(Path, Stamp)))
               && TKWRegSetValueString(kRoot, key, kNextValue, QString::number(NextLine));
    }
    if (!kept)
        qCWarning(lcImport).noquote() << "the service could not keep that" << Path << "goes on at line" << NextLine
                                      << "; after a restart it goes on where it was kept last";
    return kept;
}

void TLineMarks::Forget(const QString& Path) const
{
    platform::Registry& store = platform::Registry::user();
    for (const QString& mark : store.subKeys(kRoot, key_).value_or(QStringList())) {
        const QString key = key_ + u'\\' + mark;
        if (ReadCommaText(TKWRegGetValueString(kRoot, key, kFileValue)).value(0) == Path)
            store.deleteKey(kRoot, key);
    }
}

}  // namespace service
