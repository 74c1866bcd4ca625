/*
 * Connects the watched folders with the main window's ways of checking in. A report travels from
 * gss_ to checkIns_, which queues the file and, once it is copied, calls roads_ to open the form
 * or to run the picker and the form-less check-in. Initialize must have the registry path and the
 * session set before it looks at the server's folder, and it settles that folder before the
 * instances start. The same roads_ object also passes on problems that gss_ reports.
 */
#include "Glimsave.h"

#include "CheckInContext.h"
#include "CheckInFrm.h"
#include "CheckInOpenings.h"
#include "Dialogs.h"
#include "SVDTs.h"
#include "SVTKWDecs.h"
#include "SVTKWFiles.h"
#include "SVTKWRegistry.h"
#include "SVTP.h"
#include "SVUCI.h"
#include "TreeGridView.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLoggingCategory>
#include <QToolButton>

Q_DECLARE_LOGGING_CATEGORY(lcGlimsave)

using platform::RegistryRoot;

namespace {

QString GlimsaveKey()
{
    // The application's display name is part of the path, so programs with different display names
    // keep separate settings.
    return QStringLiteral("Software\\Tolvaine\\%1\\Client\\Glimsave").arg(QGuiApplication::applicationDisplayName());
}

}  // namespace

QString GSServerFolderValue()
{
    return QStringLiteral("ServerDir");
}

TGSMainRoads::TGSMainRoads(TCheckInContext& Context, TSVUCI& UCI, std::function<void(const QString&)> Notify,
                           TCheckInOpenings* Openings)
    : context_(Context)
    , uci_(UCI)
    , notify_(std::move(Notify))
    , openings_(Openings)
{
}

bool TGSMainRoads::Busy() const
{
    return openings_ && openings_->Busy();
}

void TGSMainRoads::CheckInWithForm(const TGSCheckInJob& Job)
{
    // The form lives on the stack and runs modally, so the queue goes on only after it closes. Its
    // result is not looked at: a cancelled form ends the job as well.
    TCheckInFrm form(context_, context_.OwnerWindow());
    form.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    if (Job.TitleAsFilename)
        form.DefaultTitle = ExtractFileNameNoExt(Job.Original);
    form.CallerTP = context_.SessionTP();
    // With -1 the user chooses the type in the form; with a fixed type such as 12 the form gets
    // "12" and the three type controls are hidden.
    if (Job.DTID == -1) {
        form.DTID = QStringLiteral("0");
    } else {
        form.RequestEntryForm(QString::number(Job.DTID), QString(), nullptr, nullptr);
        form.DTID = QString::number(Job.DTID);
    }
    // The form works on the private copy, while the file named for deletion further down is the
    // watched original.
    form.FileName = Job.Copy;
    const bool chooseType = Job.DTID == -1;
    form.DTLbl->setVisible(chooseType);
    form.DTCB->setVisible(chooseType);
    form.DTBtn->setVisible(chooseType);
    form.DeleteAfterUpload = context_.DeleteLocalCopyOnUpload();
    form.SendToRecycleBin = context_.SendToRecycleBin();
    form.TP->DeleteFilename = Job.Original;
    // Lets the original be recognised as the one that was copied; a file changed since then has
    // another stamp.
    form.TP->DeleteFilenameStamp = Job.Stamp;
    form.raise();
    // The lambda holds the form by reference, so it has to run before this method returns.
    if (openings_)
        openings_->ShowNow([&form] { form.exec(); });
    else
        form.exec();
}

int TGSMainRoads::PickDocumentType()
{
    // Each round builds a new picker. It ends with a type, with a cancel, or with nothing chosen;
    // a classification alone leads to the next round.
    for (;;) {
        TSVDTs dts(context_.OwnerWindow());
        dts.setObjectName(QStringLiteral("DTs"));
        dts.UI.Settings.RegKeyPath = QStringLiteral("Software\\Tolvaine\\%1\\MainFrm\\DTs").arg(QGuiApplication::applicationDisplayName());
        if (dts.EnumDTsByClassification(context_.SessionTP(), true, 0, true, true, false) != mrOk)
            return -1;
        // Types are looked at before classifications, so a chosen type wins, and of several only
        // the first is used.
        const QList<TSVDTChosenRow> types = ChosenDTRows(dts.Items(), TSVDTRowKind::DocumentType, false);
        if (!types.isEmpty())
            return static_cast<int>(types.first().Tag);
        // A classification was chosen: the picker again; nothing chosen at all ends it.
        if (ChosenDTRows(dts.Items(), TSVDTRowKind::Classification, false).isEmpty())
            return -1;
    }
}

bool TGSMainRoads::CheckInWithoutForm(const TGSCheckInJob& Job, QString& Error)
{
    // The same uci_ serves one job after another, so its fields are set again for each; the title,
    // for one, is emptied when the file name is not wanted, or the last job's would stay.
    uci_.ConfigTP = context_.SessionTP();
    uci_.Filename = Job.Copy;
    uci_.Title = Job.TitleAsFilename ? ExtractFileNameNoExt(Job.Original) : QString();
    uci_.DeleteAfterUpload = context_.DeleteLocalCopyOnUpload();
    uci_.SendToRecycleBin = context_.SendToRecycleBin();
    uci_.DeleteFilename = Job.Original;
    uci_.DeleteFilenameStamp = Job.Stamp;
    uci_.RS = QStringLiteral("0");
    const bool done = uci_.CheckIn(QString::number(Job.DTID), nullptr, nullptr, nullptr);
    // Error is written only on failure, and then falls back to a fixed text when there is no
    // message.
    if (!done)
        Error = uci_.ErrMsg().isEmpty() ? QStringLiteral("the check-in failed.") : uci_.ErrMsg();
    return done;
}

void TGSMainRoads::Notify(const QString& Text)
{
    // Logged even when no notifier was given.
    qCWarning(lcGlimsave).noquote() << Text;
    if (notify_)
        notify_(Text);
}

TGlimsave::TGlimsave(TCheckInContext& Context, TSVUCI& UCI, std::function<void(const QString&)> Notify,
                     TCheckInOpenings* Openings)
    : context_(Context)
    , roads_(Context, UCI, std::move(Notify), Openings)
    , checkIns_(roads_)
    , gss_(Context.OwnerWindow())
{
    // The handlers capture this and reach checkIns_ and roads_, so both must exist for as long as
    // gss_ can report.
    gss_.OnGSCreate = [this](auto&&... Args) { checkIns_.GSsGSCreate(Args...); };
    gss_.OnGSModify = [this](auto&&... Args) { checkIns_.GSsGSModify(Args...); };
    gss_.OnProblem = [this](const QString& Text) { roads_.Notify(Text); };
}

TGlimsave::~TGlimsave()
{
    // Runs before the members are destroyed, while the handlers' targets still exist.
    StopWatchers();
}

void TGlimsave::Initialize()
{
    gss_.RegKeyPath = GlimsaveKey();
    gss_.TP = context_.SessionTP();
    // Once the instances are loaded, another call leaves the stored folder alone.
    if (!gss_.Loaded())
        TakeServerFolder();
    gss_.Initialize();
}

// The login reply names a folder for the "Default" instance, whose new files are uploaded and,
// with the server's preference, deleted: it is watched only when the editor would take it and
// the user has agreed to that folder once.
void TGlimsave::TakeServerFolder()
{
    const QString serverDir = TKWRegGetValueString(RegistryRoot::CurrentUser, gss_.RegKeyPath, GSServerFolderValue());
    const QString key = gss_.InstancesKey() + QStringLiteral("\\2");
    const QString stored = TKWRegGetValueString(RegistryRoot::CurrentUser, key, QStringLiteral("Dir"));
    // Without a LastID the server's folder is passed over but nothing is stored, so a later start
    // can still take it up.
    const bool firstRun = TKWRegGetValueString(RegistryRoot::CurrentUser, gss_.RegKeyPath, QStringLiteral("LastID")).isEmpty();
    if (serverDir.isEmpty() || serverDir == stored || firstRun)
        return;
    const QString refusal = GSFolderRefusal(serverDir);
    if (!refusal.isEmpty()) {
        roads_.Notify(QStringLiteral("The server's folder '%1' for the Glimsave instance 'Default' is not watched: %2")
                          .arg(serverDir, refusal));
        return;
    }
    // The agreement is kept as the path itself: another server folder is asked about anew. A
    // refusal is not stored, so the question returns the next time this point is reached.
    if (TKWRegGetValueString(RegistryRoot::CurrentUser, key, QStringLiteral("AgreedServerDir")) != serverDir) {
        platform::MessageBoxRequest box;
        box.title = QGuiApplication::applicationDisplayName();
        box.text = QStringLiteral("The server asks to watch the folder '%1' for the Glimsave instance 'Default'.  "
                                  "New files saved there will be checked in and may then be deleted.\n\n"
                                  "Watch this folder?")
                       .arg(serverDir);
        box.icon = platform::DialogIcon::Question;
        box.buttons = platform::DialogButton::Yes | platform::DialogButton::No;
        box.parent = context_.OwnerWindow();
        if (platform::Dialogs::messageBox(box) != platform::Answer::Yes)
            return;
        TKWRegSetValueString(RegistryRoot::CurrentUser, key, QStringLiteral("AgreedServerDir"), serverDir);
    }
    TKWRegSetValueString(RegistryRoot::CurrentUser, key, QStringLiteral("Dir"), serverDir);
}

void TGlimsave::ShowInstances()
{
    // The list can be opened before Initialize has set the path.
    if (gss_.RegKeyPath.isEmpty())
        gss_.RegKeyPath = GlimsaveKey();
    gss_.TP = context_.SessionTP();
    gss_.Show(true);
}

void TGlimsave::StopWatchers()
{
    // Called by the owner and again by the destructor, so stopping twice must be possible.
    gss_.Terminate();
}
