/*
 * Hands files and folders to the desktop's opener and puts a question before those that may run
 * code. ShellOpenFile checks that the path exists, asks if needed, then sends folders to
 * ShellOpenFolder and files to platform::openPath. A file that fails to open leads to
 * TellNotOpened, which may go on to ShellOpenFolder; a failure there ends in a warning, so the
 * chain cannot loop.
 */
#include "SVTKWShellOpen.h"

#include "DesktopOpener.h"
#include "Dialogs.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeDatabase>

bool IsProgramFile(const QString& Path)
{
    static const char* const kProgramTypes[] = {
        "application/x-executable", "application/x-sharedlib",     "application/x-desktop",
        "application/x-shellscript", "application/x-ms-dos-executable", "application/x-msdownload",
        "application/x-msi",         "application/x-perl",          "text/x-python",
        "application/x-ruby",        "application/x-java-archive",  "application/x-executable-script",
    };
    // The default match mode looks at the content as well as the name, so a script without a
    // telling extension can still be recognised.
    const QMimeType type = QMimeDatabase().mimeTypeForFile(Path);
    for (const char* program : kProgramTypes) {
        if (type.inherits(QString::fromLatin1(program)))
            return true;
    }
    // The execute permission decides for the types not listed, so even a plain text file marked
    // executable counts as a program.
    return QFileInfo(Path).isExecutable();
}

namespace {

// The file is on this computer even though nothing showed it: the user is told where, and may
// open its folder to take it from there.
void TellNotOpened(const QString& Path, const QString& Reason)
{
    const QFileInfo file(Path);
    platform::MessageBoxRequest box;
    box.title = QGuiApplication::applicationDisplayName();
    // One arg call fills all three places, so a "%1" inside a file name is not taken for a
    // placeholder.
    box.text = QStringLiteral("'%1' could not be opened: %2.\r\n\r\nIt is saved in the folder '%3'.  Open that folder?")
                   .arg(file.fileName(), Reason, file.absolutePath());
    box.buttons = platform::DialogButton::Yes | platform::DialogButton::No;
    box.icon = platform::DialogIcon::Warning;
    box.defaultAnswer = platform::Answer::Yes;
    box.topMost = true;
    if (platform::Dialogs::messageBox(box) == platform::Answer::Yes)
        ShellOpenFolder(file.absolutePath());
}

}  // namespace

void ShellOpenFile(const QString& Path, bool AlwaysAsk)
{
    const QFileInfo info(Path);
    const QString name = info.fileName();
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
        // Enter alone must not open the file: No is preset, and every answer but Yes ends the
        // call.
        ask.defaultAnswer = platform::Answer::No;
        if (platform::Dialogs::messageBox(ask) != platform::Answer::Yes)
            return;
    }
    // Tested after the question, so AlwaysAsk covers folders too.
    if (info.isDir()) {
        ShellOpenFolder(Path);
        return;
    }
    // The callback holds its own copy of Path because it may run after this function has returned.
    platform::openPath(Path, [Path](const QString& Reason) { TellNotOpened(Path, Reason); });
}

void ShellOpenFolder(const QString& Path)
{
    platform::openPath(Path, [Path](const QString& Reason) {
        platform::Dialogs::warnTopMost(QStringLiteral("The folder '%1' could not be opened: %2.").arg(Path, Reason));
    });
}
