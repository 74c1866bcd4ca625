#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

namespace viewer {

class TMainFrm;

// The forms of a run in their start order: the main window, the customiser, then the seven tool
// forms. They live until the run ends and go in the reverse order.
struct TViewerForms {
    TViewerForms() = default;
    TViewerForms(TViewerForms&&) = default;
    TViewerForms& operator=(TViewerForms&&) = default;
    ~TViewerForms();

    TMainFrm* Main() const;
    std::vector<std::unique_ptr<QWidget>> Forms;
};

// The folder the viewer opens: the one named on the command line (the installed viewer), else the
// folder of the program itself (the copy the client puts into each export).
QString ExportFolderOf(const QStringList& Arguments, const QString& ProgramFolder);

// The folder to open: ExportFolderOf's, except that a viewer started without a folder that lies
// beside no export (the installed one, started from the application menu) asks for one; nothing
// when the user cancels.
std::optional<QString> FolderToOpen(const QStringList& Arguments, const QString& ProgramFolder);

// What --help and --version print (the program then ends without a window); nothing for any
// other command line.
std::optional<QString> ViewerCommandLineAnswer(const QStringList& Arguments);

// Creates the nine forms, hidden, the main window first, and wires them together. Needs the
// application object and its title.
TViewerForms CreateForms(const QString& ExportFolder);

// The viewer's program: answers --help and --version, else names the application "Tutorvale",
// creates the forms and runs the event loop until the main window closes.
int RunStavlinViewer(int argc, char** argv);

}  // namespace viewer
