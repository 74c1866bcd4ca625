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
#include "BlockedWindows.h"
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
#include "SVTPThread.h"
#include "SVUDFs.h"

#include <QApplication>
#include <QProcessEnvironment>

#include <cstdio>
#include <iterator>

namespace {

// How long a closed client waits for a request it broke off to end.
constexpr std::chrono::milliseconds kWorkerEndWait{5000};

// Puts the form, hidden, into its global variable and the run's list. A form the run already
// made on demand (the password dialog goes with the login window) is kept: handlers hold it.
template <typename Form>
void CreateForm(TStavdeskForms& Forms, QPointer<Form>& Global)
{
    if (!Global)
        Global = Forms.Add(std::make_unique<Form>());
}

// The same for a form that reaches the main window through its context.
template <typename Form>
void CreateForm(TStavdeskForms& Forms, QPointer<Form>& Global, TMainContext& Context)
{
    CreateForm(Forms, Global);
    Global->Context = &Context;
}

using TFormStep = void (*)(TStavdeskForms& Forms, TMainFrm& Main);

// The forms after the main window, in their start order.
constexpr TFormStep kOtherForms[] = {
    [](TStavdeskForms& Forms, TMainFrm& Main) { CreateForm(Forms, RevisionsFrm, Main.Context()); },
    [](TStavdeskForms& Forms, TMainFrm& Main) { CreateForm(Forms, ALFrm, Main.Context()); },
    [](TStavdeskForms& Forms, TMainFrm& Main) {
        CreateForm(Forms, SearchOptionsFrm);
        SearchOptionsFrm->SetRequestComponent(Main.TP);
        SearchOptionsFrm->SaveSearchOptionsToServer = [&Main] { Main.SaveSearchOptionsToServer(); };
    },
    [](TStavdeskForms& Forms, TMainFrm&) { CreateForm(Forms, P2PostrelFrm); },
    // The preferences form frees itself when it closes, so the main window owns it rather than
    // the run's list; File > Preferences makes a new one for each use.
    [](TStavdeskForms&, TMainFrm& Main) {
        if (!PreferencesFrm)
            PreferencesFrm = new TPreferencesFrm(Main.PreferencesHost(), &Main);
    },
    [](TStavdeskForms& Forms, TMainFrm&) { CreateForm(Forms, GSConfigFrm); },
    [](TStavdeskForms& Forms, TMainFrm& Main) {
        CreateForm(Forms, CSFFrm, Main.Context());
        CSFFrm->Query = &Main.Search().Query;
        CSFFrm->UsingCSFClick = [&Main] { Main.Search().MDTEntries->GetRecsByMDTPUMUsingCSF->trigger(); };
    },
    [](TStavdeskForms& Forms, TMainFrm&) { CreateForm(Forms, DirFrm); },
    [](TStavdeskForms& Forms, TMainFrm& Main) { CreateForm(Forms, UELFrm, Main.Context()); },
    [](TStavdeskForms& Forms, TMainFrm&) { CreateForm(Forms, ModifyPwdFrm); },
    [](TStavdeskForms& Forms, TMainFrm& Main) { CreateForm(Forms, WorkTraysFrm, Main.Context()); },
    [](TStavdeskForms& Forms, TMainFrm&) { CreateForm(Forms, PDFTraysFrm); },
    [](TStavdeskForms& Forms, TMainFrm&) { CreateForm(Forms, CommentsFrm); },
    [](TStavdeskForms& Forms, TMainFrm&) { CreateForm(Forms, CSsFrm); },
    [](TStavdeskForms& Forms, TMainFrm&) { CreateForm(Forms, P2PFrm); },
    [](TStavdeskForms& Forms, TMainFrm&) { CreateForm(Forms, ExportFrm); },
    [](TStavdeskForms& Forms, TMainFrm& Main) {
        CreateForm(Forms, InsertDirectoryFrm);
        InsertDirectoryFrm->Context = &Main.CheckInContext();
        InsertDirectoryFrm->Insert = &Main.PendingInsert();
    },
    [](TStavdeskForms& Forms, TMainFrm& Main) { CreateForm(Forms, CVFrm, Main.Context()); },
    [](TStavdeskForms& Forms, TMainFrm&) { CreateForm(Forms, AlertsFrm); },
    [](TStavdeskForms& Forms, TMainFrm&) { CreateForm(Forms, NotificationFrm); },
    [](TStavdeskForms& Forms, TMainFrm&) { CreateForm(Forms, P2WFrm); },
    [](TStavdeskForms& Forms, TMainFrm&) { CreateForm(Forms, LayoutDFsFrm); },
    [](TStavdeskForms& Forms, TMainFrm& Main) { CreateForm(Forms, RHFrm, Main.Context()); },
    [](TStavdeskForms& Forms, TMainFrm& Main) { CreateForm(Forms, COMgmtFrm, Main.Context()); },
    [](TStavdeskForms& Forms, TMainFrm&) { CreateForm(Forms, RemoteDirFrm); },
    [](TStavdeskForms& Forms, TMainFrm& Main) { CreateForm(Forms, SelectMDTFrm, Main.Context()); },
    [](TStavdeskForms& Forms, TMainFrm&) { CreateForm(Forms, RavelbookCatFrm); },
    // SysAdminLoginFrm's place: its command makes a new form for each use, which frees itself when
    // it closes, so none is made at start.
    [](TStavdeskForms& Forms, TMainFrm& Main) { CreateForm(Forms, RevEFFrm, Main.Context()); },
};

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

TOtherForms::TOtherForms(TStavdeskForms& Forms)
    : forms_(Forms)
{
}

void TOtherForms::MakeInTurns()
{
    QMetaObject::invokeMethod(this, [this] { MakeNextInTurn(); }, Qt::QueuedConnection);
}

void TOtherForms::MakeRest()
{
    while (MakeNext()) {
    }
}

bool TOtherForms::MakeNext()
{
    if (next_ == std::size(kOtherForms))
        return false;
    kOtherForms[next_++](forms_, *forms_.Main());
    return true;
}

void TOtherForms::MakeNextInTurn()
{
    if (MakeNext())
        MakeInTurns();
}

TStavdeskForms CreateMainForm()
{
    TStavdeskForms forms;
    forms.Add(std::make_unique<TMainFrm>());
    return forms;
}

TStavdeskForms CreateForms()
{
    TStavdeskForms forms = CreateMainForm();
    TOtherForms(forms).MakeRest();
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
    if (const std::optional<QStringList> addresses = PostrelServerCommandAddresses(arguments)) {
        const QCoreApplication application(argc, argv);
        const QString error = SetPostrelServer(*addresses);
        Print(stderr, error);
        return error.isEmpty() ? 0 : 1;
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
    platform::KeepModalWindowsAboveBlockedWindows();
    RegisterRecordPickers();
    RegisterFieldPickers();
    RegisterMDTPicker();
    int exitCode = 0;
    {
        TStavdeskForms forms = CreateMainForm();
        // The login window comes first: the other forms are made while it shows, and all of them
        // before a login's reply reaches them.
        TOtherForms others(forms);
        forms.Main()->MakeOtherForms = [&others] { others.MakeRest(); };
        others.MakeInTurns();
        // Ends the loop without asking the windows again: quit() would offer the main window
        // another close, which it may turn into a minimise.
        QObject::connect(forms.Main(), &TMainFrm::ClosedForReal, &application, [] { QCoreApplication::exit(0); },
                         Qt::QueuedConnection);
        forms.Main()->show();
        exitCode = QApplication::exec();
        forms.Main()->MakeOtherForms = nullptr;
    }
    // The windows stopped the requests still out; the program waits, briefly, for each to notice
    // rather than end under its transfer.
    TSVTPThread::LetLastWorkersEnd(kWorkerEndWait);
    return exitCode;
}
