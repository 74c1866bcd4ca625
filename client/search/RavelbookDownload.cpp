/*
 * Reads the server's reply to a merge, tells the user how it went, and downloads the named files
 * one at a time into folders under Documents. ReadRavelbookMerge sorts the names into Files and
 * Refused, and TellRavelbookMerge reports a copy job's result or the refused names. Start requests
 * the first file; each call of Downloaded then requests the next, until the last one yields the
 * folder to show. The list, the position and the session ID are shared by these steps and cleared
 * by Stop, which also ends the run when a folder cannot be made.
 */
#include "RavelbookDownload.h"

#include "Dialogs.h"
#include "SVTKWDecs.h"
#include "SVTKWFiles.h"
#include "SVTKWFolder.h"
#include "SVTKWProfiles.h"
#include "SVTKWText.h"
#include "SVTP.h"

#include <QDir>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QRegularExpression>

Q_LOGGING_CATEGORY(lcRavelbookDownload, "stavlin.client.ravelbook")

namespace {

const QString kUnassignedMDT = QStringLiteral("[Unassigned MDT]");

QString Title()
{
    return QGuiApplication::applicationDisplayName();
}

}  // namespace

TRavelbookMerge ReadRavelbookMerge(const QString& ResponseText, const QStringList& ResponseHeaders)
{
    const auto header = [&ResponseHeaders](QStringView Name) { return ResponseHeaderValue(ResponseHeaders, Name); };
    TRavelbookMerge merge;
    merge.CopyJob = header(u"CopyJob_Enabled").trimmed() == u"1";
    // Stays 0 for anything but a copy job, and also when the header holds no number.
    merge.CopyJobPath = merge.CopyJob ? header(u"CopyJob_Path").trimmed().toInt() : 0;
    merge.CopyJobSize = header(u"CopyJob_Size").trimmed();
    merge.CopyJobPathDir = header(u"CopyJob_PathDir");
    merge.SessionID = header(u"SessionID");
    // Takes both line endings and skips empty lines. A name is accepted only if PlainFileName
    // leaves it unchanged and a folder can be worked out for it. A Ravelbook's folder needs the
    // current profile's host and database, so with either of them empty each name is refused.
    for (const QString& line : ResponseText.split(QRegularExpression(QStringLiteral("\r?\n")), Qt::SkipEmptyParts)) {
        // The server names the files and, for a copy job, their folders.
        if (PlainFileName(line) == line && !RavelbookDownloadFolder(merge.CopyJob, line).isEmpty())
            merge.Files.append(line);
        else
            merge.Refused.append(line);
    }
    return merge;
}

QString CopyJobCopiedText(const TRavelbookMerge& Merge)
{
    // Only the codes 1 (network path) and 2 (server path) have a wording; the empty text for
    // others makes TellRavelbookMerge write to the log instead of showing a message.
    if (Merge.CopyJobPath != 1 && Merge.CopyJobPath != 2)
        return QString();
    return Merge.CopyJobSize + QStringLiteral(" document") + PluralSuffix(Merge.CopyJobSize.toLongLong(), false, false, false)
         + (Merge.CopyJobPath == 1 ? QStringLiteral(" successfully copied to Network Path ")
                                   : QStringLiteral(" successfully copied to Server Path "))
         + u'\'' + Merge.CopyJobPathDir + u'\'';
}

bool TellRavelbookMerge(const TRavelbookMerge& Merge, QWidget* Owner)
{
    // A copy job with a path code other than 0 has its files copied there, so this returns true
    // and skips the refused names. That holds for an unknown code too.
    if (Merge.CopyJob && Merge.CopyJobPath != 0) {
        const QString copied = CopyJobCopiedText(Merge);
        if (copied.isEmpty())
            qCWarning(lcRavelbookDownload) << "A copy job to path" << Merge.CopyJobPath << "is none this client knows";
        else
            platform::Dialogs::tell(platform::DialogIcon::Information, copied, Owner);
        return true;
    }
    if (!Merge.Refused.isEmpty()) {
        qCWarning(lcRavelbookDownload) << "Ravelbook files not downloaded, their names are no plain file names:"
                                       << Merge.Refused;
        platform::Dialogs::warnTopMost(QStringLiteral("These files cannot be saved under the names the server gave "
                                                      "them and were not downloaded:  ")
                                       + Merge.Refused.join(QStringLiteral(", ")));
    }
    return false;
}

QString RavelbookCopyJobsFolder()
{
    return QDir(GetSpecialFolderPath(TKWSpecialFolder::Documents)).filePath(Title() + QStringLiteral(" Copy Jobs"));
}

QString RavelbookDownloadFolder(bool CopyJob, const QString& FileName)
{
    if (CopyJob) {
        const QString name = PlainFileName(FileName);
        // Tested before the name is split, because the part in front of a leading underscore would
        // be empty and the file would get no folder.
        if (name.startsWith(u'_'))
            return QDir(RavelbookCopyJobsFolder()).filePath(kUnassignedMDT);
        // The part names a folder of its own: never one that leads out of the copy jobs' folder.
        const QString part = PlainFileName(name.section(u'_', 0, 0));
        // The text before the first underscore names the folder: Invoice_0012.pdf goes to Invoice.
        // A name without an underscore is taken whole.
        return part.isEmpty() ? QString() : QDir(RavelbookCopyJobsFolder()).filePath(part);
    }
    // Host and database become folder levels, so files of the same name from two databases do not
    // overwrite each other.
    const QString host = PlainFileName(CurrentProfile.Host);
    const QString database = PlainFileName(CurrentProfile.DB);
    if (host.isEmpty() || database.isEmpty())
        return QString();
    return QDir(GetSpecialFolderPath(TKWSpecialFolder::Documents))
        .filePath(Title() + QStringLiteral("/Ravelbook/") + host + u'/' + database);
}

void TRavelbookDownload::Start(const TRavelbookMerge& Merge)
{
    // Drops what is left of an earlier run, also when the new merge turns out to have no files.
    Stop();
    if (Merge.Files.isEmpty()) {
        qCInfo(lcRavelbookDownload) << "The merge named no file to download";
        return;
    }
    sessionID_ = Merge.SessionID;
    files_ = Merge.Files;
    copyJob_ = Merge.CopyJob;
    folder_ = RavelbookDownloadFolder(copyJob_, files_.first());
    RequestFile(0);
}

void TRavelbookDownload::RequestFile(int Index)
{
    index_ = Index;
    const QString name = files_.at(Index);
    // Copy job files can belong to different folders, so the folder is worked out for each one. A
    // Ravelbook keeps the folder that Start set.
    if (copyJob_)
        folder_ = RavelbookDownloadFolder(true, name);
    // MakeFolder gives the reason for a failure; an empty text means the folder can be used.
    if (const QString reason = MakeFolder(folder_); !reason.isEmpty()) {
        platform::Dialogs::warnTopMost(QStringLiteral("The folder '%1' could not be created (%2); nothing more is "
                                                      "downloaded.")
                                           .arg(folder_, reason));
        Stop();
        return;
    }
    tp_.UI.Display = true;
    tp_.UI.Hourglass = false;
    tp_.UI.Caption = Title() + (copyJob_ ? QStringLiteral(" Copy Job Document Download") : QStringLiteral(" Ravelbook Download"));
    // The position is counted from 1 for the user: index 0 of 4 files reads (1 / 4).
    tp_.UI.Parent.ActiveMsg = (copyJob_ ? QStringLiteral("Downloading Copy Job Document '") : QStringLiteral("Downloading Ravelbook '"))
                            + name + QStringLiteral("' (") + QString::number(Index + 1) + QStringLiteral(" / ")
                            + QString::number(files_.size()) + QStringLiteral(")...");
    tp_.UI.Parent.IdleMsg = QStringLiteral("Idle...");
    tp_.Server.Method = TKWMethod::MethodDownloadRavelbook;
    tp_.Server.MethodText = QStringLiteral("Download Ravelbook");
    tp_.SaveAs.Filename = QDir(folder_).filePath(name);
    tp_.SaveAs.ExecuteOnComplete = false;
    tp_.SaveAs.DeleteOnCancel = true;
    tp_.SaveAs.DeleteOnError = true;
    tp_.Server.RequestHeaders = {QStringLiteral("SessionID: ") + sessionID_, QStringLiteral("Filename: ") + name,
                                 QStringLiteral("CopyJob: ") + (copyJob_ ? u'1' : u'0')};
    tp_.PostParams.clear();
    tp_.GetFile();
}

std::optional<QString> TRavelbookDownload::Downloaded(const QStringList& ResponseHeaders)
{
    if (!Running())
        return std::nullopt;
    // The reply's header replaces the mode taken from the merge, and so decides the folder of the
    // next file and the one returned at the end.
    copyJob_ = ResponseHeaderValue(ResponseHeaders, u"CopyJob").trimmed() == u"1";
    // With 3 files, the calls at index 0 and 1 request the next file and return nothing; the call
    // at index 2 returns the folder.
    if (index_ + 1 < files_.size()) {
        RequestFile(index_ + 1);
        return std::nullopt;
    }
    // A copy job may have filled several folders, so their common parent is returned; a Ravelbook
    // run has just the one.
    const QString folder = copyJob_ ? RavelbookCopyJobsFolder() : folder_;
    Stop();
    return folder;
}

// folder_ and copyJob_ keep their values until the next Start with files sets them.
void TRavelbookDownload::Stop()
{
    files_.clear();
    sessionID_.clear();
    index_ = 0;
}
