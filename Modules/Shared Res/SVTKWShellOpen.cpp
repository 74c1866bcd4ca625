/*
 * Opens files and folders with the desktop's handlers, asking first when a file can run as a
 * program or the caller wants a question every time. A file that no handler takes leads to its
 * containing folder instead.
 */
#include "SVTKWShellOpen.h"

#include "Dialogs.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeDatabase>
#include <QUrl>

bool IsProgramFile(const QString& Path)
{
    static const char* const kProgramTypes[] = {
        "application/x-executable", "application/x-sharedlib",     "application/x-desktop",
        "application/x-shellscript", "application/x-ms-dos-executable", "application/x-msdownload",
        "application/x-msi",         "application/x-perl",          "text/x-python",
        "application/x-ruby",        "application/x-java-archive",  "application/x-executable-script",
    };
    const QMimeType type = QMimeDatabase().mimeTypeForFile(Path);
    for (const char* program : kProgramTypes) {
        // inherits matches the listed type itself and the types derived from it, so a subtype
        // needs no entry of its own.
        if (type.inherits(QString::fromLatin1(program)))
            return true;
    }
    // The permission decides for the remaining types: a plain text file with mode 755 counts as a
    // program too.
    return QFileInfo(Path).isExecutable();
}

void ShellOpenFile(const QString& Path, bool AlwaysAsk)
{
    const QFileInfo info(Path);
    const QString name = info.fileName();
    // A symbolic link whose target is gone ends here as well, since exists() follows the link.
    if (!info.exists()) {
        platform::Dialogs::warnTopMost(QStringLiteral("'%1' does not exist.").arg(Path));
        return;
    }
    // A folder is "executable" only in the sense that it can be entered.
    const bool program = !info.isDir() && IsProgramFile(Path);
    if (program || AlwaysAsk) {
        platform::MessageBoxRequest ask;
        ask.title = QGuiApplication::applicationDisplayName();
        ask.text = program ? QStringLiteral("'%1' can run a program on this computer.  Open it only if you trust the "
                                            "document's source.  Open it now?")
                                 .arg(name)
                           : QStringLiteral("Open '%1'?").arg(Path);
        ask.buttons = platform::DialogButton::Yes | platform::DialogButton::No;
        ask.icon = platform::DialogIcon::Warning;
        ask.defaultAnswer = platform::Answer::No;
        // Any answer but Yes leaves the file unopened.
        if (platform::Dialogs::messageBox(ask) != platform::Answer::Yes)
            return;
    }
    if (QDesktopServices::openUrl(QUrl::fromLocalFile(Path)))
        return;
    // A folder that fails to open gets only the warning; falling through would open its parent.
    if (info.isDir()) {
        platform::Dialogs::warnTopMost(QStringLiteral("The folder '%1' could not be opened.").arg(Path));
        return;
    }
    platform::Dialogs::warnTopMost(
        QStringLiteral("No program is associated with '%1'.  Its folder is opened instead.").arg(name));
    // For /tmp/a.xyz this opens /tmp.
    ShellOpenFolder(QFileInfo(Path).absolutePath());
}

void ShellOpenFolder(const QString& Path)
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(Path));
}
