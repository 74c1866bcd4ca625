#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>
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

// Creates the nine forms, hidden, the main window first, and wires them together. Needs the
// application object and its title.
TViewerForms CreateForms(const QString& ExportFolder);

// The viewer's program: names the application "Tutorvale", creates the forms and runs the event
// loop until the main window closes.
int RunStavlinViewer(int argc, char** argv);

}  // namespace viewer
