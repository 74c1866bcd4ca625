/*
 * Merges records from the results into a Ravelbook on the server and fetches the merged files. A
 * menu item or the category window yields a Ravelbook ID, PUMRavelbookSubmenuClick2 sends it with
 * the record IDs, and MergeReply either reports a finished merge or hands the file names to
 * StartDownloads. DownloadReply then passes the headers of arriving files to download_ until that
 * gives back a folder to open. download_ and onlyFile_ hold the state of the one chain that can
 * run, and EndDownloads has to close it, as it also takes down the hooks on TP and the context.
 */
#include "RavelbookCommands.h"

#include "CommandRequest.h"
#include "CommandRoutes.h"
#include "MainContext.h"
#include "RavelbookCatFrm.h"
#include "ResultsPopup.h"
#include "ResultsSelection.h"
#include "ResultsTree.h"

#include "CommaText.h"
#include "Dialogs.h"
#include "SVEntryForm.h"
#include "SVTKWShellOpen.h"
#include "SVTP.h"
#include "TreeGridView.h"
#include "SVTKWText.h"

#include <QDir>
#include <QLoggingCategory>
#include <QMenu>

#include <algorithm>

Q_LOGGING_CATEGORY(lcRavelbookCommands, "stavlin.client.commands.ravelbook")

namespace {

const QString kMergeMenu = QStringLiteral("PUMRavelbook");
const QString kCopyJobMenu = QStringLiteral("PUMRavelbook_CopyJob");

}  // namespace

QStringList SortedRavelbookFiles(const QStringList& Files)
{
    // The sort ignores case but removeDuplicates compares exactly: "b.pdf", "A.pdf", "b.pdf"
    // becomes "A.pdf", "b.pdf", while names that differ only in case both stay, in the order they
    // came.
    QStringList sorted = Files;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    sorted.removeDuplicates();
    return sorted;
}

QString AutoInsertText(const QString& Size)
{
    // Only the number 1 takes "was"; "3" takes "were". Text that is no number reads as 0 and so
    // takes "were" as well.
    const bool one = Size.trimmed().toLongLong() == 1;
    return Size.trimmed() + QStringLiteral(" merged PDF") + PluralSuffix(Size.trimmed().toLongLong())
         + (one ? QStringLiteral(" was") : QStringLiteral(" were")) + QStringLiteral(" successfully compiled");
}

TRavelbookCommands::TRavelbookCommands(TMainContext& Context, TResultsPopup& Popup)
    : Context(Context)
    , mergeMenu_(Popup.Submenu(kMergeMenu))
    , copyJobMenu_(Popup.Submenu(kCopyJobMenu))
    , download_(Context.TP())
{
    // The handlers capture this, so the object has to live as long as the context can still run
    // its routes and replies.
    TCommandRoutes& routes = Context.Commands();
    routes.Route(QStringLiteral("PUMRavelbookCat"), [this] { PUMRavelbookCatClick(false); });
    routes.Route(QStringLiteral("PUMRavelbookCat_CopyJob"), [this] { PUMRavelbookCatClick(true); });
    Context.RegisterReply(TKWMethod::MethodMergeToRavelbook, [this](const TMainReply& Reply) { return MergeReply(Reply); });
    Context.RegisterReply(TKWMethod::MethodDownloadRavelbook,
                          [this](const TMainReply& Reply) { return DownloadReply(Reply); });
}

void TRavelbookCommands::RebuildRavelbookMenus(const QStringList& Rows)
{
    RebuildRavelbookItems(*mergeMenu_, *copyJobMenu_, Rows, [this](qint64 ID) { PUMRavelbookSubmenuClick2(ID); });
}

QStringList TRavelbookCommands::MergedRecordIDs() const
{
    const TreeGridView& view = Context.ResultsTree();
    const TreeGridModel& grid = *view.grid();
    // With no document checked the focused row alone gives the ID, without the tests on type and
    // filename that checked rows go through below.
    if (grid.checkCounts().documents == 0) {
        const QModelIndex focused = SelectedResultsRow(view);
        return focused.isValid() ? QStringList{QString::number(grid.tag(focused))} : QStringList();
    }
    QStringList IDs;
    for (const QModelIndex& row : view.shownRows()) {
        if (grid.isChecked(row) && grid.cell(row, ResultsColumn::DocumentType) != u"0"
            && !grid.cell(row, ResultsColumn::Filename).isEmpty())
            IDs.append(QString::number(grid.tag(row)));
    }
    return IDs;
}

void TRavelbookCommands::PUMRavelbookSubmenuClick2(qint64 RavelbookID)
{
    const QStringList IDs = MergedRecordIDs();
    if (IDs.isEmpty()) {
        qCInfo(lcRavelbookCommands) << "No record to merge into Ravelbook" << RavelbookID;
        return;
    }
    const int checked = Context.ResultsTree().grid()->checkCounts().documents;
    // The request has no parameters: the Ravelbook and the records travel as two headers, the
    // record IDs as one comma text.
    SendCommand(Context, Context.ActiveStatusLabel(), Context.ActiveStatusBar(),
                QStringLiteral("Requesting Ravelbook from ") + QString::number(checked) + QStringLiteral(" Document")
                    + PluralSuffix(checked) + QStringLiteral(" - Waiting On Reply..."),
                TKWMethod::MethodMergeToRavelbook, {},
                {QStringLiteral("ID: ") + QString::number(RavelbookID), QStringLiteral("RecIDs: ") + WriteCommaText(IDs)});
}

void TRavelbookCommands::PUMRavelbookCatClick(bool CopyJobs)
{
    if (!RavelbookCatFrm) {
        qCWarning(lcRavelbookCommands) << "The Ravelbooks by category window does not exist";
        return;
    }
    const qint64 chosen =
        ChooseRavelbookByCategory(*RavelbookCatFrm, Context.TP(), CopyJobs, Context.Commands().Popup.PopupPoint);
    // A result below 1 counts as no choice, and nothing is sent.
    if (chosen >= 1)
        PUMRavelbookSubmenuClick2(chosen);
}

TMainReplyEnd TRavelbookCommands::MergeReply(const TMainReply& Reply)
{
    // With this header at 1 the merge ends here: the count is told, the results are refreshed and
    // no download starts.
    if (ResponseHeaderValue(Reply.Headers, u"AutoInsert_Enabled").trimmed() == u"1") {
        platform::Dialogs::tell(platform::DialogIcon::Information,
                                AutoInsertText(ResponseHeaderValue(Reply.Headers, u"AutoInsert_Size")), Context.Owner());
        Context.Refresh();
        return TMainReplyEnd::SharedEnd;
    }
    TRavelbookMerge merge = ReadRavelbookMerge(Reply.Text, Reply.Headers);
    if (TellRavelbookMerge(merge, Context.Owner()))
        return TMainReplyEnd::SharedEnd;
    // Sorting comes before StartDownloads so that onlyFile_ is judged on the list without
    // duplicates: a reply naming "a.pdf" twice counts as one file.
    merge.Files = SortedRavelbookFiles(merge.Files);
    StartDownloads(std::move(merge));
    // StartDownloads has already closed a chain that did not get going, so Running tells here
    // whether file replies are still to come.
    return download_.Running() ? TMainReplyEnd::EndNow : TMainReplyEnd::SharedEnd;
}

void TRavelbookCommands::StartDownloads(TRavelbookMerge Merge)
{
    onlyFile_ = Merge.Files.size() == 1 ? Merge.Files.first() : QString();
    // A failed download has been told by the reply handler; the chain ends there.
    Context.BeginDownloadLoop([this](int ID) {
        qCWarning(lcRavelbookCommands) << "Ravelbook download ended at" << download_.CurrentFile() << "request" << ID;
        EndDownloads();
    });
    // Both handlers have to be in place before Start. They log the current file first, because
    // EndDownloads stops the chain.
    Context.TP().OnCancelled = [this](int) {
        qCInfo(lcRavelbookCommands) << "Ravelbook download cancelled at" << download_.CurrentFile();
        EndDownloads();
    };
    download_.Start(Merge);
    if (!download_.Running())
        EndDownloads();
}

TMainReplyEnd TRavelbookCommands::DownloadReply(const TMainReply& Reply)
{
    if (!download_.Running()) {
        qCInfo(lcRavelbookCommands) << "A Ravelbook file arrived outside a download:" << Reply.ID;
        return TMainReplyEnd::SharedEnd;
    }
    const std::optional<QString> folder = download_.Downloaded(Reply.Headers);
    if (!folder)
        return download_.Running() ? TMainReplyEnd::EndNow : TMainReplyEnd::SharedEnd;
    // A copy job opens the folder even for a single file, and so does a chain of several, for
    // which onlyFile_ is empty.
    const bool copyJob = ResponseHeaderValue(Reply.Headers, u"CopyJob").trimmed() == u"1";
    if (!copyJob && !onlyFile_.isEmpty())
        ShellOpenFile(QDir(*folder).filePath(onlyFile_));
    else
        ShellOpenFolder(*folder);
    EndDownloads();
    return TMainReplyEnd::SharedEnd;
}

bool TRavelbookCommands::Running() const
{
    return download_.Running();
}

void TRavelbookCommands::EndForOtherCommand()
{
    Context.TP().Abort();
    qCInfo(lcRavelbookCommands) << "Ravelbook download ended for another command at" << download_.CurrentFile();
    EndDownloads();
}

void TRavelbookCommands::EndDownloads()
{
    download_.Stop();
    onlyFile_.clear();
    // The handler belongs to this chain; left in place it would answer the cancelling of a later,
    // unrelated command on TP.
    Context.TP().OnCancelled = nullptr;
    Context.EndDownloadLoop();
}
