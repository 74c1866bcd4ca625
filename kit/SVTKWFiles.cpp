/*
 * Carries out the file work of a Qt desktop program on a POSIX system: deleting, copying and
 * moving entries, stamping and measuring files, storing comma-text lists, asking for file names
 * and writing desktop launchers. The public functions tidy the path and settle the real
 * destination, then hand over to unnamed-namespace helpers that work through error codes, log the
 * reason and report failure in the return value. An entry that is already gone, or a source that
 * is not there, is mostly treated as nothing to do rather than as a failure. Three variables are
 * shared: the program version, which ReadExeVersion must fill before ExeVersionText can show it,
 * and the cursor state with its event-pump guard, both used on the main thread.
 */
#include "SVTKWFiles.h"

#include "CommaText.h"

#include "AnsiCodePage.h"
#include "Dialogs.h"
#include "WholeFile.h"

#include <QCoreApplication>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QMimeData>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QThread>
#include <QUrl>

#include <filesystem>

#include <sys/stat.h>
#include <system_error>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcFiles, "stavlin.files")

TKWExeVersion ExeVersion;

namespace {

namespace fs = std::filesystem;

constexpr qsizetype kMaxUserNameLength = 127;
constexpr QFile::Permissions kPrivateFolder = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
constexpr QFile::Permissions kLauncherPermissions =
    QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ReadOther;
// Both the test and the warning text read this string, so the user is told exactly the characters
// that are refused.
const QString kInvalidNameCharacters = QStringLiteral("\\/:*?\"<>");

// The arrow stands for "no override cursor"; any other shape means one override is on Qt's cursor
// stack.
Qt::CursorShape screenCursor = Qt::ArrowCursor;
bool pumpingEvents = false;

fs::path FsPath(const QString& path)
{
    // Goes through the same byte encoding Qt uses for file names, so the std::filesystem calls and
    // the Qt calls reach the same entry.
    return fs::path(QFile::encodeName(path).toStdString());
}

QString FsError(const std::error_code& error)
{
    return QString::fromStdString(error.message());
}

// A doubled separator made single; the rest of the path is left as the caller wrote it.
QString CollapseSeparators(const QString& path)
{
    QString collapsed = path;
    // One pass is not enough for longer runs: "a////b" becomes "a//b" first and "a/b" on the
    // second pass.
    while (collapsed.contains(QStringLiteral("//")))
        collapsed.replace(QStringLiteral("//"), QStringLiteral("/"));
    return collapsed;
}

// Index of the first character after the last separator of either kind, so "docs\a.txt" gives 5.
// Without a separator lastIndexOf returns -1 and the result is 0.
qsizetype NameStart(const QString& name)
{
    return qMax(name.lastIndexOf(u'/'), name.lastIndexOf(u'\\')) + 1;
}

// Where the extension's dot is, or -1 when the name part has none.
qsizetype ExtensionDot(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    // A dot in a folder name does not count: in "dir.d/file" the dot is at 3 but the name starts
    // at 6, so the result is -1. A leading dot does count, so ".profile" is all extension.
    return dot >= NameStart(name) ? dot : -1;
}

// The extension with its dot; "" without one.
QString ExtractFileExt(const QString& name)
{
    const qsizetype dot = ExtensionDot(name);
    return dot >= 0 ? name.mid(dot) : QString();
}

bool HasWildcard(const QString& name)
{
    return name.contains(u'*') || name.contains(u'?');
}

// The entries a path with a wildcard last part names, in name order.
QFileInfoList MatchingEntries(const QString& path, QDir::Filters kinds)
{
    const QFileInfo pattern(path);
    // Only the last part is used as a pattern; the folder before it is taken literally. Hidden
    // entries are included, and "." and ".." must stay out, or a "*" would lead a copy into the
    // folder itself and its parent.
    return QDir(pattern.path()).entryInfoList({pattern.fileName()},
                                              kinds | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

bool EntryExists(const QString& path)
{
    const QFileInfo info(path);
    // exists() follows links and is false for a link whose target is gone; the second test still
    // finds the link itself, so it can be deleted or noticed as being in the way.
    return info.exists() || info.isSymLink();
}

// Why the entry is still there: "" once it is gone.
QString RemoveEntryFailure(const QString& path, bool recycle)
{
    if (!EntryExists(path))
        return {};
    if (recycle)
        return QFile::moveToTrash(path) ? QString() : QStringLiteral("the trash cannot take it; it stays where it is");
    std::error_code error;
    // Removes a folder with its whole content. A symbolic link is removed as a link, and what it
    // points to stays.
    fs::remove_all(FsPath(path), error);
    return error ? FsError(error) : QString();
}

// Logging wrapper around RemoveEntryFailure: an empty reason means the entry is gone, including
// when it was never there.
bool RemoveEntry(const QString& path, bool recycle)
{
    const QString failure = RemoveEntryFailure(path, recycle);
    if (!failure.isEmpty())
        qCWarning(lcFiles) << "Cannot delete" << path << ":" << failure;
    return failure.isEmpty();
}

// Into Target when it is a folder, else Target itself.
QString CopyDestination(const QString& source, const QString& target)
{
    // With "/in/a.txt" as source and an existing folder "/out" as target this gives "/out/a.txt".
    if (QFileInfo(target).isDir())
        return QDir(target).filePath(QFileInfo(source).fileName());
    return target;
}

// Writes beside the target and renames over it, so the old target survives a failed copy.
bool ReplaceFileWithCopy(const QString& source, const QString& target)
{
    // The part file must lie in the target's own folder, because a rename replaces the target in
    // one step only within one file system.
    QTemporaryFile part(QFileInfo(target).absolutePath() + QStringLiteral("/.") + QFileInfo(target).fileName()
                        + QStringLiteral(".XXXXXX"));
    if (!part.open()) {
        qCWarning(lcFiles) << "Cannot copy" << source << "to" << target << ":" << part.errorString();
        return false;
    }
    std::error_code error;
    fs::copy_file(FsPath(source), FsPath(part.fileName()), fs::copy_options::overwrite_existing, error);
    if (!error)
        fs::rename(FsPath(part.fileName()), FsPath(target), error);
    if (error) {
        qCWarning(lcFiles) << "Cannot copy" << source << "to" << target << ":" << FsError(error);
        return false;
    }
    // The part file now bears the target's name, so the destructor must no longer delete anything
    // under the old one. On the failure paths above auto-removal stays on and clears away the
    // half-written copy.
    part.setAutoRemove(false);
    return true;
}

// Merges into a target folder that already exists: files of the same name are overwritten and
// others are left alone. An error stops the copy part-way, and what was copied up to then remains.
bool CopyTree(const QString& source, const QString& target)
{
    std::error_code error;
    fs::copy(FsPath(source), FsPath(target), fs::copy_options::recursive | fs::copy_options::overwrite_existing,
             error);
    if (error) {
        qCWarning(lcFiles) << "Cannot copy" << source << "to" << target << ":" << FsError(error);
        return false;
    }
    return true;
}

bool CopyEntry(const QString& source, const QString& target)
{
    if (QFileInfo(source).isDir())
        return CopyTree(source, target);
    return ReplaceFileWithCopy(source, target);
}

bool ConfirmReplace(const QString& target)
{
    platform::MessageBoxRequest request;
    request.title = QStringLiteral("Confirm File Replace");
    request.text = QStringLiteral("This folder already contains a file named '%1'.\n\nWould you like to replace the "
                                  "existing file?")
                       .arg(QFileInfo(target).fileName());
    request.buttons = platform::DialogButton::Yes | platform::DialogButton::No;
    request.icon = platform::DialogIcon::Question;
    // Any answer other than Yes, such as closing the box, counts as a refusal.
    return platform::Dialogs::messageBox(request) == platform::Answer::Yes;
}

// The source is removed only after the whole copy has succeeded, since && skips RemoveEntry
// otherwise. That removal is permanent and does not go through the trash.
bool MoveTree(const QString& source, const QString& target)
{
    std::error_code error;
    // A rename cannot replace a folder that has content, so it is tried only when nothing is at
    // the target. Of its errors just the cross-device one leads on to the copy; the others end the
    // move with the source in place.
    if (!EntryExists(target)) {
        fs::rename(FsPath(source), FsPath(target), error);
        if (!error)
            return true;
        if (error != std::errc::cross_device_link) {
            qCWarning(lcFiles) << "Cannot move" << source << "to" << target << ":" << FsError(error);
            return false;
        }
    }
    // Over an existing folder, or onto another file system: copy, then remove what was copied.
    return CopyTree(source, target) && RemoveEntry(source, false);
}

QString InvalidFileNameWarning(const QString& answer)
{
    return QStringLiteral("'") + answer + QStringLiteral("'")
        + QStringLiteral(" contains one or more of the following invalid characters: ") + QStringLiteral("'")
        + kInvalidNameCharacters + QStringLiteral("'") + QStringLiteral(".");
}

bool HasInvalidNameCharacter(const QString& answer)
{
    for (QChar c : kInvalidNameCharacters) {
        if (answer.contains(c))
            return true;
    }
    return false;
}

void WarnInvalidFileName(const QString& answer)
{
    platform::MessageBoxRequest request;
    request.title = QGuiApplication::applicationDisplayName();
    request.text = InvalidFileNameWarning(answer);
    request.icon = platform::DialogIcon::Warning;
    platform::Dialogs::messageBox(request);
}

// Gives the answer the model's extension, whatever the user typed: with "list.txt" as model,
// "plan" and "plan.csv" both become "plan.txt". If the model has no extension, the answer loses
// its own.
QString WithExtensionOf(const QString& answer, const QString& model)
{
    const QString extension = ExtractFileExt(model);
    if (ExtractFileExt(answer) == extension)
        return answer;
    return ExtractFileNameNoExt(answer) + extension;
}

// Desktop-entry string values escape these; everything else stands as it is.
QString EscapeDesktopValue(const QString& value)
{
    QString escaped;
    // Each character is handled once, so the backslashes added here are not escaped a second time.
    for (QChar c : value) {
        switch (c.unicode()) {
        case u'\\': escaped += QStringLiteral("\\\\"); break;
        case u'\n': escaped += QStringLiteral("\\n"); break;
        case u'\t': escaped += QStringLiteral("\\t"); break;
        case u'\r': escaped += QStringLiteral("\\r"); break;
        default: escaped += c;
        }
    }
    return escaped;
}

// Every argument double-quoted, with the characters that stay special inside quotes escaped and
// "%" doubled so no field code is read into it.
QString QuoteExecArgument(const QString& argument)
{
    QString quoted = QStringLiteral("\"");
    for (QChar c : argument) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        quoted += c;
        if (c == u'%')
            quoted += u'%';
    }
    return quoted + u'"';
}

// Splits the arguments as a command line, so -o "my file" makes two words, and quotes each one
// again for the Exec key. The target is quoted whole and never split, so it may contain spaces.
QString ExecLine(const QString& target, const QString& arguments)
{
    QStringList words{QuoteExecArgument(target)};
    for (const QString& argument : QProcess::splitCommand(arguments))
        words += QuoteExecArgument(argument);
    return words.join(u' ');
}

QString LauncherText(const QString& linkFile, const QString& target, const QString& description,
                     const QString& arguments, const QString& workingFolder, const QString& iconFile)
{
    // Without a description the launcher is named after its file and gets no Comment line;
    // "Tool.desktop" shows as "Tool".
    const QString name = description.isEmpty() ? QFileInfo(linkFile).completeBaseName() : description;
    QString text = QStringLiteral("[Desktop Entry]\nType=Application\nVersion=1.0\n");
    text += QStringLiteral("Name=") + EscapeDesktopValue(name) + u'\n';
    if (!description.isEmpty())
        text += QStringLiteral("Comment=") + EscapeDesktopValue(description) + u'\n';
    // Two layers of escaping, in this order: quoting for the command first, then the escaping of
    // string values, which a reader undoes in reverse. An argument a$b becomes "a\$b" and stands
    // in the file as "a\\$b".
    text += QStringLiteral("Exec=") + EscapeDesktopValue(ExecLine(target, arguments)) + u'\n';
    if (!workingFolder.isEmpty())
        text += QStringLiteral("Path=") + EscapeDesktopValue(workingFolder) + u'\n';
    if (!iconFile.isEmpty())
        text += QStringLiteral("Icon=") + EscapeDesktopValue(iconFile) + u'\n';
    text += QStringLiteral("Terminal=false\n");
    return text;
}

// Replaces another suffix instead of adding to it: "Tool.lnk" becomes "Tool.desktop". The
// comparison is case-sensitive.
QString WithLauncherSuffix(const QString& linkFile)
{
    const QFileInfo info(linkFile);
    if (info.suffix() == u"desktop")
        return linkFile;
    return QDir(info.path()).filePath(info.completeBaseName() + QStringLiteral(".desktop"));
}

// GNOME starts a launcher from the desktop only once it is marked trusted; without gio the mark
// is simply not there and the user is asked by the desktop instead.
void MarkLauncherTrusted(const QString& path)
{
    const QString gio = QStandardPaths::findExecutable(QStringLiteral("gio"));
    if (gio.isEmpty())
        return;
    // Runs on its own and is not waited for, so only a failure to start gio is logged, not a
    // failure of gio itself.
    if (!QProcess::startDetached(gio, {QStringLiteral("set"), path, QStringLiteral("metadata::trusted"),
                                       QStringLiteral("true")}))
        qCInfo(lcFiles) << "Cannot mark the launcher" << path << "as trusted";
}

bool IsPrivateFolderOfUser(const QString& path)
{
    struct stat status {};
    // lstat does not follow links, so a symbolic link under this name fails the folder test even
    // when it points to a folder of the user. The permission bits are not tested here; GetTempDir
    // sets them.
    if (lstat(QFile::encodeName(path).constData(), &status) != 0)
        return false;
    return S_ISDIR(status.st_mode) && status.st_uid == geteuid();
}

void PumpEvents()
{
    // A handler that sets the cursor itself must not start a second pump inside the first.
    if (pumpingEvents)
        return;
    pumpingEvents = true;
    // Handlers of pending events run inside this call, so the caller's own objects may change
    // before it returns.
    QCoreApplication::processEvents();
    pumpingEvents = false;
}

bool IsMainThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    // Without an application object there is no main thread to compare with, and the answer is
    // false.
    return app != nullptr && app->thread() == QThread::currentThread();
}

}  // namespace

// Returns a per-user folder with a trailing slash, such as "/tmp/Notes-1000/" for the display name
// "Notes" and user id 1000, or an empty string on failure. Callers must test for empty before
// appending a name, or they would build a path relative to the current folder. The display name is
// part of the path, so it has to be set before the first call.
QString GetTempDir()
{
    const QString title = QGuiApplication::applicationDisplayName();
    const QString path = QDir(QDir::tempPath()).filePath(QStringLiteral("%1-%2").arg(title).arg(geteuid()));
    if (!EntryExists(path) && !QDir().mkdir(path, kPrivateFolder)) {
        qCWarning(lcFiles) << "Cannot create the temporary folder" << path;
        return {};
    }
    // Runs for a folder just made and for one found there alike: ownership is checked first, then
    // the permissions are narrowed to the owner in case the existing folder was more open.
    if (!IsPrivateFolderOfUser(path) || !QFile::setPermissions(path, kPrivateFolder)) {
        qCWarning(lcFiles) << "The temporary folder" << path << "is not a private folder of this user";
        return {};
    }
    return path + u'/';
}

QString GetSpecialFolderPath(TKWSpecialFolder Folder)
{
    switch (Folder) {
    case TKWSpecialFolder::Desktop: return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    case TKWSpecialFolder::Documents: return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    }
    return {};
}

QString GetWindowsUserName()
{
    // The record belongs to the C library and can be overwritten by a later lookup, so the name is
    // copied into a QString at once.
    const passwd* user = getpwuid(geteuid());
    if (user == nullptr)
        return {};
    return QString::fromLocal8Bit(user->pw_name).left(kMaxUserNameLength);
}

// Unlike ExtractFileExt, a name without an extension comes back whole, with any folder part,
// instead of empty.
QString ExtractFileExtNoDot(const QString& Name)
{
    const qsizetype dot = ExtensionDot(Name);
    return dot >= 0 ? Name.mid(dot + 1) : Name;
}

QString ExtractFileNameNoExt(const QString& Name)
{
    const qsizetype start = NameStart(Name);
    const qsizetype dot = ExtensionDot(Name);
    // A length of -1 makes mid() take the rest, so a name without a dot is returned entire from
    // its last separator on.
    return Name.mid(start, dot >= 0 ? dot - start : -1);
}

// Keeps only what follows the last separator: "../../x" gives "x". "." and ".." give an empty
// string, as does a name ending in a separator, so a non-empty result always names an entry
// directly inside a folder.
QString PlainFileName(const QString& Name)
{
    const QString last = Name.mid(NameStart(Name));
    if (last == u"." || last == u"..")
        return {};
    return last;
}

namespace {

// Joins device, inode, size and the two times, in nanoseconds: 1.5 seconds becomes 1500000000. The
// change time also moves when a file's modification time is set back, so such an edit still alters
// the stamp. Anything but a regular file gives the default stamp, the same value the callers
// return when stat fails.
TKWFileStamp StampOfRegularFile(const struct stat& Info)
{
    if (!S_ISREG(Info.st_mode))
        return {};
    return {static_cast<quint64>(Info.st_dev), static_cast<quint64>(Info.st_ino), static_cast<qint64>(Info.st_size),
            static_cast<qint64>(Info.st_mtim.tv_sec) * 1000000000LL + Info.st_mtim.tv_nsec,
            static_cast<qint64>(Info.st_ctim.tv_sec) * 1000000000LL + Info.st_ctim.tv_nsec};
}

}  // namespace

// Follows symbolic links, so the stamp is that of the file a link leads to.
TKWFileStamp FileStampOf(const QString& Path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(Path).constData(), &info) != 0)
        return {};
    return StampOfRegularFile(info);
}

// Stamps the file already open, even if its path has since been given to another file. Comparing
// it with FileStampOf for the path shows whether both are still the same, unchanged file.
TKWFileStamp OpenFileStampOf(int Descriptor)
{
    struct stat info {};
    if (::fstat(Descriptor, &info) != 0)
        return {};
    return StampOfRegularFile(info);
}

QDateTime FileTimeToLocalDateTime(const QDateTime& FileTime)
{
    return FileTime.toLocalTime();
}

// With a wildcard the size is that of the first match in name order, not a sum. No match, a
// missing file, or a folder as first match gives 0.
qint64 FileSizeByName(const QString& Path)
{
    const QString path = CollapseSeparators(Path);
    QFileInfo first(path);
    if (HasWildcard(first.fileName())) {
        const QFileInfoList matches = MatchingEntries(path, QDir::AllEntries);
        if (matches.isEmpty())
            return 0;
        first = matches.first();
    }
    return first.isFile() ? first.size() : 0;
}

bool DeleteFileOrRecycle(const QString& Path, bool Recycle)
{
    return RemoveEntry(CollapseSeparators(Path), Recycle);
}

// Returns the reason instead of logging it, for callers that report it themselves; empty means the
// entry is gone.
QString DeleteFileOrRecycleQuietly(const QString& Path, bool Recycle)
{
    return RemoveEntryFailure(CollapseSeparators(Path), Recycle);
}

bool DeleteFolderEntry(const QString& Dir, const QString& Name, bool Recycle)
{
    // Reduces the name to its last part so the deletion stays within Dir. An empty result must be
    // refused: the path would then be Dir itself, and the whole folder would go.
    const QString name = PlainFileName(Name);
    if (name.isEmpty()) {
        qCWarning(lcFiles) << "Refusing to delete the entry" << Name << "of" << Dir;
        return false;
    }
    return RemoveEntry(CollapseSeparators(Dir + u'/' + name), Recycle);
}

bool DeleteFolder(const QString& Path)
{
    const QString path = CollapseSeparators(Path);
    // Something that is not a folder is left untouched and reported as success.
    if (!QFileInfo(path).isDir())
        return true;
    return RemoveEntry(path, false);
}

int ShellCopyFile(const QString& Source, const QString& Target, bool Overwrite)
{
    const QString target = CopyDestination(Source, Target);
    // A missing source, or a target whose folder does not exist, returns "done" with nothing
    // copied, so that result alone does not prove the target was written.
    if (!IsExistingFile(Source, false) || !QFileInfo(QFileInfo(target).absolutePath()).isDir())
        return kShellCopyDone;
    // The user is asked before anything is written, and only if the target exists and Overwrite is
    // false.
    if (EntryExists(target) && !Overwrite && !ConfirmReplace(target))
        return kShellCopyDeclined;
    return ReplaceFileWithCopy(Source, target) ? kShellCopyDone : kShellCopyFailed;
}

bool ShellCopy(const QString& Source, const QString& Target, bool FilesOnly)
{
    const QString source = CollapseSeparators(Source);
    const QString target = CollapseSeparators(Target);
    // Without a wildcard FilesOnly plays no part: a folder is copied with its content, and
    // existing files are replaced without a question.
    if (!HasWildcard(QFileInfo(source).fileName()))
        return !EntryExists(source) || CopyEntry(source, CopyDestination(source, target));

    const QFileInfoList matches = MatchingEntries(source, FilesOnly ? QDir::Files : QDir::AllEntries);
    if (matches.isEmpty())
        return true;
    // For a wildcard copy the target is always a folder, created here with its parents if needed,
    // and only once there is something to put in it.
    if (!QDir().mkpath(target)) {
        qCWarning(lcFiles) << "Cannot create the folder" << target;
        return false;
    }
    bool allCopied = true;
    // CopyEntry stands left of && on purpose: with the operands swapped, the first failure would
    // keep the remaining matches from being copied.
    for (const QFileInfo& match : matches)
        allCopied = CopyEntry(match.filePath(), QDir(target).filePath(match.fileName())) && allCopied;
    return allCopied;
}

bool ShellMoveFolder(const QString& Source, const QString& Target)
{
    const QString source = CollapseSeparators(Source);
    if (!QFileInfo(source).isDir())
        return true;
    // Moving "/a/x" to an existing "/b" ends at "/b/x"; if "/b" is absent, the folder itself
    // becomes "/b". Contents are merged only when the resulting path already exists.
    const QString target = CopyDestination(source, CollapseSeparators(Target));
    if (!QDir().mkpath(QFileInfo(target).absolutePath())) {
        qCWarning(lcFiles) << "Cannot create the folder of" << target;
        return false;
    }
    return MoveTree(source, target);
}

bool IsExistingFile(const QString& Path, bool NonEmpty)
{
    const QFileInfo info(Path);
    // Anything that exists and is not a folder passes, devices and pipes included; a link with a
    // missing target does not.
    return info.exists() && !info.isDir() && (!NonEmpty || info.size() > 0);
}

bool SaveCommaTextFile(const QStringList& List, const QString& FileName)
{
    // An empty list writes nothing, so a file already under this name keeps its content.
    if (List.isEmpty())
        return true;
    if (const std::optional<platform::WholeFileFailure> failure = platform::writeWholeFile(FileName, platform::ToAnsi(WriteCommaText(List)))) {
        qCWarning(lcFiles) << "Cannot write" << FileName << ":" << failure->reason;
        return false;
    }
    return true;
}

bool LoadCommaTextFile(QStringList& List, const QString& FileName)
{
    // Cleared first, so the caller never keeps old entries: a missing file gives an empty list and
    // true, an unreadable one an empty list and false.
    List.clear();
    if (!QFileInfo::exists(FileName))
        return true;
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcFiles) << "Cannot read" << FileName << ":" << file.errorString();
        return false;
    }
    List = ReadCommaText(platform::FromAnsi(file.readAll()));
    return true;
}

QString InputFileName(const QString& Caption, const QString& Prompt, const QString& Default)
{
    for (;;) {
        // Cancel gives Default at once: asking again could never end without a screen, or when
        // Default itself would be refused.
        const std::optional<QString> answer = platform::Dialogs::inputBox({Caption, Prompt, Default});
        if (!answer)
            return Default;
        // Blank input asks again without a message. Trimming serves this test only; surrounding
        // spaces in an accepted answer are kept.
        if (answer->trimmed().isEmpty())
            continue;
        if (HasInvalidNameCharacter(*answer)) {
            WarnInvalidFileName(*answer);
            continue;
        }
        return WithExtensionOf(*answer, Default);
    }
}

// Returns the path really written, which may differ from LinkFile in its suffix. If setting the
// permissions fails, the result is empty although the file has been written.
std::optional<QString> WriteLauncher(const QString& LinkFile, const QString& Target, const QString& Description,
                                     const QString& Arguments, const QString& WorkingFolder, const QString& IconFile)
{
    const QString path = WithLauncherSuffix(LinkFile);
    const QByteArray text = LauncherText(path, Target, Description, Arguments, WorkingFolder, IconFile).toUtf8();
    if (const std::optional<platform::WholeFileFailure> failure = platform::writeWholeFile(path, text)) {
        qCWarning(lcFiles) << "Cannot write the launcher" << path << ":" << failure->reason;
        return std::nullopt;
    }
    if (!QFile::setPermissions(path, kLauncherPermissions)) {
        qCWarning(lcFiles) << "Cannot make the launcher" << path << "executable";
        return std::nullopt;
    }
    return path;
}

// Success means the launcher was written and made executable; the outcome of the gio step does not
// change the result.
bool CreateShortcut(const QString& LinkFile, const QString& Target, const QString& Description,
                    const QString& Arguments, const QString& WorkingFolder, const QString& IconFile)
{
    const std::optional<QString> path = WriteLauncher(LinkFile, Target, Description, Arguments, WorkingFolder, IconFile);
    if (path)
        MarkLauncherTrusted(*path);
    return path.has_value();
}

QStringList GetDroppedFileNames(const QMimeData* Data)
{
    QStringList names;
    if (Data == nullptr || !Data->hasUrls())
        return names;
    for (const QUrl& url : Data->urls()) {
        // Dropped web addresses and other remote items are skipped, so the list can be shorter
        // than the drop, or empty.
        if (url.isLocalFile())
            names += url.toLocalFile();
    }
    return names;
}

bool ReadExeVersion()
{
    const QStringList parts = QCoreApplication::applicationVersion().split(u'.');
    if (parts.size() > 4)
        return false;
    int numbers[4] = {};
    // Missing parts stay 0, so "2.5" gives 2, 5, 0, 0. An empty version splits into one empty
    // part, which is no number and fails.
    for (qsizetype i = 0; i < parts.size(); ++i) {
        bool ok = false;
        numbers[i] = parts[i].toInt(&ok);
        if (!ok || numbers[i] < 0)
            return false;
    }
    // Assigned only after every part has been read, so a bad version string leaves the previous
    // value whole.
    ExeVersion = {numbers[0], numbers[1], numbers[2], numbers[3]};
    return true;
}

QString ExeVersionText()
{
    return QStringLiteral("%1.%2.%3.%4").arg(ExeVersion.Major).arg(ExeVersion.Minor).arg(ExeVersion.Release).arg(
        ExeVersion.Build);
}

// Pumps events so the new cursor can show before a long task returns to the event loop. Callers
// that cannot bear other handlers running at this point should use ApplyScreenCursor.
void SetScreenCursor(Qt::CursorShape Cursor)
{
    ApplyScreenCursor(Cursor);
    if (IsMainThread())
        PumpEvents();
}

void ApplyScreenCursor(Qt::CursorShape Cursor)
{
    if (!IsMainThread()) {
        qCWarning(lcFiles) << "The screen cursor is set on the main thread only";
        return;
    }
    // Keeps at most one override on Qt's stack. Going from arrow to wait pushes one, wait to cross
    // changes it in place, and cross to arrow pops it; pushing at each busy change would leave an
    // override behind after the single restore.
    const bool busyBefore = screenCursor != Qt::ArrowCursor;
    const bool busyAfter = Cursor != Qt::ArrowCursor;
    screenCursor = Cursor;
    // A program without a GUI application still records the shape above, but Qt's cursor functions
    // are not called.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr) {
        if (busyBefore && busyAfter)
            QGuiApplication::changeOverrideCursor(QCursor(Cursor));
        else if (busyAfter)
            QGuiApplication::setOverrideCursor(QCursor(Cursor));
        else if (busyBefore)
            QGuiApplication::restoreOverrideCursor();
    }
}

// Gives the shape last recorded here; an override set directly through Qt is not reflected.
Qt::CursorShape ScreenCursor()
{
    return screenCursor;
}
