/*
 * Starts the viewer and keeps its windows for the length of the run. The command line is first
 * checked for a request that needs only text; otherwise the export folder is settled, the forms
 * are created for it and the event loop runs. TViewerForms owns the forms, while the main window
 * gets plain pointers to the others, so the order of creation and destruction matters.
 */
#include "StavlinViewer.h"

#include "CSF.h"
#include "Dialogs.h"
#include "ExportFolder.h"
#include "Main.h"
#include "BlockedWindows.h"
#include "SVTKWProgram.h"
#include "ToolForms.h"

#include <QApplication>
#include <QDir>

#include <cstdio>

namespace viewer {

// Removes from the back one by one, since a vector promises no such order for its own clean-up.
// The main window, at the front, goes last.
TViewerForms::~TViewerForms()
{
    while (!Forms.empty())
        Forms.pop_back();
}

TMainFrm* TViewerForms::Main() const
{
    // The cast relies on CreateForms putting the main window first; an empty or moved-from set
    // gives null.
    return Forms.empty() ? nullptr : static_cast<TMainFrm*>(Forms.front().get());
}

QString ExportFolderOf(const QStringList& Arguments, const QString& ProgramFolder)
{
    // Entry 0 is the program's name, so a folder is present from size 2 on. A relative one is
    // resolved against the current directory: "export" started in /data becomes /data/export.
    return Arguments.size() > 1 ? QDir(Arguments.at(1)).absolutePath() : ProgramFolder;
}

std::optional<QString> FolderToOpen(const QStringList& Arguments, const QString& ProgramFolder)
{
    const QString folder = ExportFolderOf(Arguments, ProgramFolder);
    // A folder named by the user is taken without looking for an export in it; only the program's
    // own folder is tested.
    if (Arguments.size() > 1 || HoldsExport(folder))
        return folder;
    platform::FileDialogRequest ask;
    ask.kind = platform::FileDialogKind::Folder;
    ask.title = QStringLiteral("Open an Export Folder");
    ask.folder = QDir::homePath();
    const QStringList chosen = platform::Dialogs::fileDialog(ask);
    if (chosen.isEmpty())
        return std::nullopt;
    return QDir(chosen.first()).absolutePath();
}

std::optional<QString> ViewerCommandLineAnswer(const QStringList& Arguments)
{
    const QStringList options = Arguments.mid(1);
    // Found anywhere after the program's name, and help wins when both options are given.
    if (options.contains(QStringLiteral("--help")) || options.contains(QStringLiteral("-h")))
        return QStringLiteral(
            "Usage: stavlin_viewer [FOLDER]\n"
            "       stavlin_viewer --help | --version\n"
            "\n"
            "The offline viewer of the folders the desktop client's \"Export All Data\" writes: browse\n"
            "and search the exported records, page through, annotate and print their documents, with\n"
            "no server.\n"
            "\n"
            "  FOLDER      the export folder to open; without it the folder the program lies in (the\n"
            "              copy an export carries), or, when no export lies there, one you choose\n"
            "  --help      show this text and exit\n"
            "  --version   show the version and exit\n");
    if (options.contains(QStringLiteral("--version")))
        return QStringLiteral("stavlin_viewer %1\n").arg(QCoreApplication::applicationVersion());
    return std::nullopt;
}

TViewerForms CreateForms(const QString& ExportFolder)
{
    TViewerForms forms;
    auto* main = new TMainFrm(ExportFolder);
    forms.Forms.emplace_back(main);
    auto* customiser = new TCSFFrm(main);
    forms.Forms.emplace_back(customiser);
    main->CSFFrm = customiser;
    for (std::unique_ptr<QWidget>& form : CreateToolForms()) {
        // The plain pointer must be taken before the move below, which leaves form empty.
        main->ToolForms.append(form.get());
        forms.Forms.push_back(std::move(form));
    }
    return forms;
}

int RunStavlinViewer(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    // Has to come before the answer, because --version prints the application's version.
    SetProgramVersion();
    // Answered before the application object, which would need a display.
    if (const std::optional<QString> answer = ViewerCommandLineAnswer(arguments)) {
        std::fputs(answer->toLocal8Bit().constData(), stdout);
        return 0;
    }
    QApplication application(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("Tutorvale"));
    // The desktop matches the windows to the installed entry and its icon by this name.
    QGuiApplication::setDesktopFileName(QStringLiteral("com.tolvaine.StavlinViewer"));
    platform::KeepModalWindowsAboveBlockedWindows();
    // Asks Qt for the arguments again: by now it has removed the options it handles itself, such
    // as -platform, which would otherwise be taken for the folder.
    const std::optional<QString> folder =
        FolderToOpen(QCoreApplication::arguments(), QCoreApplication::applicationDirPath());
    if (!folder)
        return 0;
    // Declared after the application object and so destroyed before it, as Qt requires of widgets.
    const TViewerForms forms = CreateForms(*folder);
    forms.Main()->show();
    return QApplication::exec();
}

}  // namespace viewer
