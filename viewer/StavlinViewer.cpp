#include "StavlinViewer.h"

#include "CSF.h"
#include "Main.h"
#include "SVTKWProgram.h"
#include "ToolForms.h"

#include <QApplication>
#include <QDir>

namespace viewer {

TViewerForms::~TViewerForms()
{
    while (!Forms.empty())
        Forms.pop_back();
}

TMainFrm* TViewerForms::Main() const
{
    return Forms.empty() ? nullptr : static_cast<TMainFrm*>(Forms.front().get());
}

QString ExportFolderOf(const QStringList& Arguments, const QString& ProgramFolder)
{
    return Arguments.size() > 1 ? QDir(Arguments.at(1)).absolutePath() : ProgramFolder;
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
        main->ToolForms.append(form.get());
        forms.Forms.push_back(std::move(form));
    }
    return forms;
}

int RunStavlinViewer(int argc, char** argv)
{
    QApplication application(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("Tutorvale"));
    SetProgramVersion();
    const TViewerForms forms =
        CreateForms(ExportFolderOf(QCoreApplication::arguments(), QCoreApplication::applicationDirPath()));
    forms.Main()->show();
    return QApplication::exec();
}

}  // namespace viewer
