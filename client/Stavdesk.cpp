#include "Stavdesk.h"

#include "ALFrm.h"
#include "AlertsFrm.h"
#include "BrowserViewFactory.h"
#include "CSsFrm.h"
#include "CommentsFrm.h"
#include "CVFrm.h"
#include "CSFFrm.h"
#include "CommandLine.h"
#include "DesktopIntegration.h"
#include "DirFrm.h"
#include "ExportFrm.h"
#include "GSConfigFrm.h"
#include "MDTPicker.h"
#include "InsertDirectoryFrm.h"
#include "LayoutDFsFrm.h"
#include "MainFrm.h"
#include "NotificationFrm.h"
#include "MainSearch.h"
#include "ModifyPwdFrm.h"
#include "P2PostrelFrm.h"
#include "COMgmtFrm.h"
#include "PDFTraysFrm.h"
#include "PendingForms.h"
#include "UELFrm.h"
#include "WorkTraysFrm.h"
#include "PreferencesFrm.h"
#include "ProcessMessages.h"
#include "RavelbookCatFrm.h"
#include "RHFrm.h"
#include "RemoteDirFrm.h"
#include "RevEFFrm.h"
#include "RevisionsFrm.h"
#include "RecordPickers.h"
#include "SearchOptionsFrm.h"
#include "SelectMDTFrm.h"
#include "SVTKWProgram.h"
#include "SVUDFs.h"

#include <QApplication>
#include <QProcessEnvironment>

#include <cstdio>

namespace {

// Puts the form, hidden, into its global variable and the run's list.
template <typename Form>
void CreateForm(TStavdeskForms& Forms, QPointer<Form>& Global)
{
    Global = Forms.Add(std::make_unique<Form>());
}

// The same for a form that reaches the main window through its context.
template <typename Form>
void CreateForm(TStavdeskForms& Forms, QPointer<Form>& Global, TMainContext& Context)
{
    CreateForm(Forms, Global);
    Global->Context = &Context;
}

}  // namespace

TStavdeskForms::~TStavdeskForms()
{
    while (!forms_.empty())
        forms_.pop_back();
}

TMainFrm* TStavdeskForms::Main() const
{
    return forms_.empty() ? nullptr : static_cast<TMainFrm*>(forms_.front().get());
}

TStavdeskForms CreateForms()
{
    TStavdeskForms forms;
    TMainFrm* main = forms.Add(std::make_unique<TMainFrm>());
    TMainContext& context = main->Context();
    CreateForm(forms, RevisionsFrm, context);
    CreateForm(forms, ALFrm, context);
    CreateForm(forms, SearchOptionsFrm);
    SearchOptionsFrm->SetRequestComponent(main->TP);
    SearchOptionsFrm->SaveSearchOptionsToServer = [main] { main->SaveSearchOptionsToServer(); };
    CreateForm(forms, P2PostrelFrm);
    // The preferences form frees itself when it closes, so the main window owns it rather than
    // the run's list; File > Preferences makes a new one for each use.
    PreferencesFrm = new TPreferencesFrm(main->PreferencesHost(), main);
    CreateForm(forms, GSConfigFrm);
    CreateForm(forms, CSFFrm, context);
    CSFFrm->Query = &main->Search().Query;
    CSFFrm->UsingCSFClick = [main] { main->Search().MDTEntries->GetRecsByMDTPUMUsingCSF->trigger(); };
    CreateForm(forms, DirFrm);
    CreateForm(forms, UELFrm, context);
    CreateForm(forms, ModifyPwdFrm);
    CreateForm(forms, WorkTraysFrm, context);
    CreateForm(forms, PDFTraysFrm);
    CreateForm(forms, CommentsFrm);
    CreateForm(forms, CSsFrm);
    CreateForm(forms, P2PFrm);
    CreateForm(forms, ExportFrm);
    CreateForm(forms, InsertDirectoryFrm);
    InsertDirectoryFrm->Context = &main->CheckInContext();
    InsertDirectoryFrm->Insert = &main->PendingInsert();
    CreateForm(forms, CVFrm, context);
    CreateForm(forms, AlertsFrm);
    CreateForm(forms, NotificationFrm);
    CreateForm(forms, P2WFrm);
    CreateForm(forms, LayoutDFsFrm);
    CreateForm(forms, RHFrm, context);
    CreateForm(forms, COMgmtFrm, context);
    CreateForm(forms, RemoteDirFrm);
    CreateForm(forms, SelectMDTFrm, context);
    CreateForm(forms, RavelbookCatFrm);
    // SysAdminLoginFrm's place: its command makes a new form for each use, which frees itself when
    // it closes, so none is made at start.
    CreateForm(forms, RevEFFrm, context);
    return forms;
}

namespace {

QStringList ArgumentsOf(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    return arguments;
}

void Print(std::FILE* Stream, const QString& Text)
{
    std::fputs(Text.toLocal8Bit().constData(), Stream);
}

// The commands that end without a window run before the application object exists, so they need
// no display.
std::optional<int> RunWithoutWindow(int argc, char** argv, const QStringList& arguments)
{
    if (const std::optional<QString> answer = CommandLineAnswer(arguments)) {
        Print(stdout, *answer);
        return 0;
    }
    if (const std::optional<QString> error = CommandLineError(arguments)) {
        Print(stderr, *error);
        return 2;
    }
    if (const std::optional<QString> file = CheckInCommandFile(arguments)) {
        const QCoreApplication application(argc, argv);
        const TCheckInHandOver handOver = HandCheckInToRunningClient(*file);
        if (!handOver)
            Print(stderr, handOver.Error + u'\n');
        return handOver ? 0 : 1;
    }
    if (const std::optional<QString> server = SampleProfileCommandServer(arguments)) {
        const QCoreApplication application(argc, argv);
        PointSampleProfileAt(*server);
        return 0;
    }
    // Without a display Qt would abort with a page about platform plugins.
    if (const std::optional<QString> hint = MissingDisplayHint(QProcessEnvironment::systemEnvironment(), arguments)) {
        Print(stderr, *hint);
        return 1;
    }
    return std::nullopt;
}

}  // namespace

int RunStavdesk(int argc, char** argv)
{
    QApplication::setApplicationDisplayName(QStringLiteral("Tutorvale"));
    SetProgramVersion();
    const QStringList arguments = ArgumentsOf(argc, argv);
    if (const std::optional<int> exitCode = RunWithoutWindow(argc, argv, arguments))
        return *exitCode;
    PreparePageEngine(arguments);
    QApplication application(argc, argv);
    QGuiApplication::setDesktopFileName(kClientDesktopId.toString());
    // The main window decides itself when closing ends the program: it may only hide or minimise.
    QApplication::setQuitOnLastWindowClosed(false);
    RegisterRecordPickers();
    RegisterFieldPickers();
    RegisterMDTPicker();
    const TStavdeskForms forms = CreateForms();
    // Ends the loop without asking the windows again: quit() would offer the main window another
    // close, which it may turn into a minimise.
    QObject::connect(forms.Main(), &TMainFrm::ClosedForReal, &application, [] { QCoreApplication::exit(0); },
                     Qt::QueuedConnection);
    forms.Main()->show();
    return QApplication::exec();
}
