/*
 * Carries out the two login profile commands of the people window's popup menu. Saving is a chain:
 * the click sends the first person's request and queues the others, and each reply sends the next
 * until the queue is empty and the folder opens. E-mailing puts all the persons into one request.
 * The chain keeps its state in PendingDownloads, the stored status text and the request
 * component's own parameters and save-as settings.
 */
#include "SVPeople2Profiles.h"

#include "CommaText.h"
#include "SVPeople2Bulk.h"
#include "SVPeople2EMSVLPUI.h"
#include "SVPeople2UI.h"
#include "SVTKWFiles.h"
#include "SVTKWFolder.h"
#include "SVTKWShellOpen.h"
#include "SVTKWText.h"
#include "SVTP.h"
#include "TreeGridView.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace {

const QString kFilenameHeader = QStringLiteral("Filename");
const QString kTemporaryProfile = QStringLiteral("Temp.svlp");
// The person ID follows the six options.
constexpr int kPersonParameter = 6;

// "" once Path is a folder only its owner can enter; else why not.
QString MakePrivateFolder(const QString& Path)
{
    // An empty reason means success, here and in the caller.
    if (const QString reason = MakeFolder(Path); !reason.isEmpty())
        return reason;
    QFile folder(Path);
    // On a folder the execute right is what lets the owner enter it. The rights are set again at
    // each save, not only when the folder is new.
    if (!folder.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
        return folder.errorString();
    return {};
}

}  // namespace

// The form must have built its popup menu before this runs, as the actions are connected here.
// Both this object and the dialog are children of the form, which deletes them.
TSVPeople2Profiles::TSVPeople2Profiles(TSVPeople2UIFrm& Form)
    : QObject(&Form), EMSVLPUIFrm(new TSVPeople2EMSVLPUIFrm(&Form)), form_(Form)
{
    connect(form_.PUMSaveLoginProfile, &QAction::triggered, this, &TSVPeople2Profiles::SaveLoginProfileClick);
    connect(form_.PUMEMailLoginProfile, &QAction::triggered, this, &TSVPeople2Profiles::EMailLoginProfileClick);
    form_.SetReplyHandler(TKWMethod::MethodSaveSVP, [this](const QString& text, const QStringList& headers, int id) {
        DownloadReplied(text, headers, id);
    });
    form_.SetReplyHandler(TKWMethod::MethodSendSVP, [this](const QString& text, const QStringList& headers, int id) {
        SentReplied(text, headers, id);
    });
}

// Saving, the warning text and the final opening all ask here, so they agree on the path.
QString TSVPeople2Profiles::ProfilesFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/Profiles");
}

bool TSVPeople2Profiles::ChooseOptions()
{
    return EMSVLPUIFrm->exec() == QDialog::Accepted;
}

void TSVPeople2Profiles::SaveLoginProfileClick()
{
    // Cleared before any choice is made, so persons left over from a chain that ended early are
    // not saved along with the new ones.
    PendingDownloads.clear();
    const std::optional<TSVPeopleTargets> persons = form_.Bulk->CheckedPersons();
    // The options are asked for only when there are persons to act on.
    if (!persons || !ChooseOptions())
        return;
    const QString folder = ProfilesFolder();
    if (const QString reason = MakePrivateFolder(folder); !reason.isEmpty()) {
        qCWarning(lcPeople) << "The login profiles folder could not be made:" << folder << reason;
        platform::Dialogs::tell(platform::DialogIcon::Warning,
                                QStringLiteral("The folder '%1' could not be created: %2.").arg(folder, reason), &form_);
        return;
    }
    const QModelIndex focused = form_.FocusedRow();
    // The text is built once, from the focused row or else the first person, and Download reuses
    // it for the whole chain.
    const qint64 shownID = focused.isValid() ? form_.FTV->grid()->tag(focused) : persons->IDs.first();
    downloadActiveMsg_ = QStringLiteral("Requesting Login Profile of Person #") + QString::number(shownID) +
                         QStringLiteral(" - Waiting On Reply...");
    // Starts at 1 because the first person is requested directly below. With IDs 12, 15 and 20 the
    // queue holds "15" and "20", and "12" goes out now.
    for (qsizetype i = 1; i < persons->IDs.size(); ++i)
        PendingDownloads.append(QString::number(persons->IDs.at(i)));
    TSVSaveAs& saveAs = form_.TP->SaveAs;
    // Starts from defaults so that no setting of an earlier download carries over; the later
    // downloads of the chain reuse what is set here.
    saveAs = TSVSaveAs();
    saveAs.Filename = QDir(folder).filePath(kTemporaryProfile);
    // The kit keeps only the last part of the server's name and refuses "." and "..", so no
    // download leaves the folder.
    saveAs.RenameFromResponseHeader = kFilenameHeader;
    Download(EMSVLPUIFrm->Options() << QString::number(persons->IDs.first()));
}

void TSVPeople2Profiles::Download(const QStringList& PostParams)
{
    // The command has no header lines of its own, and SendCommand puts the tree's back afterwards.
    TSVPeopleCommand command;
    command.Method = TKWMethod::MethodSaveSVP;
    command.MethodText = QStringLiteral("Save SVP");
    command.ActiveMsg = downloadActiveMsg_;
    command.PostParams = PostParams;
    command.Download = true;
    form_.SendCommand(command);
}

// A queued person whose row is gone ends the chain there.
void TSVPeople2Profiles::DownloadReplied(const QString& ResponseText, const QStringList& ResponseHeaders, int)
{
    // Reported before the next request goes out, as that download may write to the same temporary
    // name.
    ReportUnnamedDownload(ResponseHeaders);
    if (PendingDownloads.isEmpty()) {
        ShellOpenFolder(ProfilesFolder());
        return;
    }
    const QString next = PendingDownloads.first();
    // Whatever is still queued then stays until the next save clears it.
    if (!form_.FTV->grid()->find(next.toLongLong()).isValid())
        return;
    PendingDownloads.removeFirst();
    // SendCommand leaves the parameters in place, so these must still be the previous download's.
    // Only index 6 changes, say from "12" to "15"; the six options stay as chosen at the start.
    QStringList params = form_.TP->PostParams;
    params[kPersonParameter] = next;
    Download(params);
    form_.NotifyOwner(ResponseText, ResponseHeaders);
}

void TSVPeople2Profiles::ReportUnnamedDownload(const QStringList& ResponseHeaders)
{
    const QString offered = ResponseHeaderValue(ResponseHeaders, kFilenameHeader);
    // PlainFileName gives an empty text when the offered name cannot be used, and only then is the
    // user told.
    if (!PlainFileName(offered).isEmpty())
        return;
    qCWarning(lcPeople) << "A login profile came without a usable file name:" << offered;
    platform::Dialogs::tell(platform::DialogIcon::Warning,
                            QStringLiteral("The server named the login profile '") + offered +
                                QStringLiteral("', which is no file name. It was saved as '") +
                                QDir(ProfilesFolder()).filePath(kTemporaryProfile) +
                                QStringLiteral("' and is replaced by the next login profile saved."),
                            &form_);
}

void TSVPeople2Profiles::EMailLoginProfileClick()
{
    const std::optional<TSVPeopleTargets> persons = form_.Bulk->CheckedPersons();
    if (!persons || !ChooseOptions())
        return;
    TSVPeopleCommand command;
    command.Method = TKWMethod::MethodSendSVP;
    command.MethodText = QStringLiteral("Send SVP");
    const int checked = form_.ShownCheckedCount();
    // Checked rows are announced by their number, a single unchecked choice by its ID.
    command.ActiveMsg = persons->Checked ? QStringLiteral("E-Mailing ") + QString::number(checked) +
                                               QStringLiteral(" Login Profile") +
                                               PluralSuffix(checked)
                                         : QStringLiteral("E-Mailing Login Profile of Person #") +
                                               QString::number(persons->IDs.first());
    command.ActiveMsg += QStringLiteral(" - Waiting On Reply...");
    command.PostParams = EMSVLPUIFrm->Options();
    // The IDs follow the six options, so persons 12 and 15 make eight parameters with the IDs at
    // indexes 6 and 7.
    for (qint64 id : persons->IDs)
        command.PostParams.append(QString::number(id));
    form_.SendCommand(command);
}

void TSVPeople2Profiles::SentReplied(const QString& ResponseText, const QStringList& ResponseHeaders, int ID)
{
    // An empty list gets the box for no people instead of the success message, and the owner is
    // not notified.
    if (IsEmptyListReply(ResponseText)) {
        form_.ReportNoPeople(ID);
        return;
    }
    platform::Dialogs::tell(platform::DialogIcon::Information, QStringLiteral("Login Profiles succesfully sent"),
                            &form_);
    form_.NotifyOwner(ResponseText, ResponseHeaders);
}
