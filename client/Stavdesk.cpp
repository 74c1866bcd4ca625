#include "Stavdesk.h"

#include "ALFrm.h"
#include "CVFrm.h"
#include "DirFrm.h"
#include "InsertDirectoryFrm.h"
#include "MainFrm.h"
#include "ModifyPwdFrm.h"
#include "P2PostrelFrm.h"
#include "PendingForms.h"
#include "PreferencesFrm.h"
#include "ProcessMessages.h"
#include "RHFrm.h"
#include "RemoteDirFrm.h"
#include "RevEFFrm.h"
#include "RevisionsFrm.h"
#include "RecordPickers.h"
#include "SVUDFs.h"

#include <QApplication>

namespace {

// Puts the form, hidden, into its global variable and the run's list.
template <typename Form>
void CreateForm(TStavdeskForms& Forms, QPointer<Form>& Global)
{
    Global = Forms.Add(std::make_unique<Form>());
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
    CreateForm(forms, RevisionsFrm);
    CreateForm(forms, ALFrm);
    CreateForm(forms, SearchOptionsFrm);
    CreateForm(forms, P2PostrelFrm);
    // The preferences form frees itself when it closes, so the main window owns it rather than
    // the run's list; File > Preferences makes a new one for each use.
    PreferencesFrm = new TPreferencesFrm(*main, main);
    CreateForm(forms, GSConfigFrm);
    CreateForm(forms, CSFFrm);
    CreateForm(forms, DirFrm);
    CreateForm(forms, UELFrm);
    CreateForm(forms, ModifyPwdFrm);
    CreateForm(forms, WorkTraysFrm);
    CreateForm(forms, PDFTraysFrm);
    CreateForm(forms, CommentsFrm);
    CreateForm(forms, CSsFrm);
    CreateForm(forms, P2PFrm);
    CreateForm(forms, ExportFrm);
    CreateForm(forms, InsertDirectoryFrm);
    InsertDirectoryFrm->Context = &main->CheckInContext();
    InsertDirectoryFrm->Insert = &main->PendingInsert();
    CreateForm(forms, CVFrm);
    CreateForm(forms, AlertsFrm);
    CreateForm(forms, NotificationFrm);
    CreateForm(forms, P2WFrm);
    CreateForm(forms, LayoutDFsFrm);
    CreateForm(forms, RHFrm);
    CreateForm(forms, COMgmtFrm);
    CreateForm(forms, RemoteDirFrm);
    CreateForm(forms, SelectMDTFrm);
    CreateForm(forms, RavelbookCatFrm);
    // SysAdminLoginFrm's place: its command makes a new form for each use, which frees itself when
    // it closes, so none is made at start.
    CreateForm(forms, RevEFFrm);
    return forms;
}

int RunStavdesk(int argc, char** argv)
{
    QApplication application(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("Tutorvale"));
    if (const std::optional<QString> file = CheckInCommandFile(QCoreApplication::arguments()))
        return HandCheckInToRunningClient(*file) ? 0 : 1;
    // The main window decides itself when closing ends the program: it may only hide or minimise.
    QApplication::setQuitOnLastWindowClosed(false);
    RegisterRecordPickers();
    RegisterFieldPickers();
    const TStavdeskForms forms = CreateForms();
    // Ends the loop without asking the windows again: quit() would offer the main window another
    // close, which it may turn into a minimise.
    QObject::connect(forms.Main(), &TMainFrm::ClosedForReal, &application, [] { QCoreApplication::exit(0); },
                     Qt::QueuedConnection);
    forms.Main()->show();
    return QApplication::exec();
}
