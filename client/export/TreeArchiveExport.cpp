/*
 * Exports the chosen documents into a folder tree laid out by the server, in two phases: one
 * request for the whole list, then one download after another. The list is read and vetted before
 * the first fetch; from then on Fetch and DocumentArrived alternate, with ArchiveIndex naming the
 * item on its way. The downloads borrow the shared TP component, and running_ marks that time. End
 * hands TP back with the UI settings saved at the start, whereas Superseded leaves TP to the
 * command that took it over.
 */
#include "TreeArchiveExport.h"

#include "CommandRoutes.h"
#include "DocumentRetrieval.h"
#include "ExportAllData.h"
#include "ExportFrm.h"
#include "MainContext.h"
#include "OtherExports.h"
#include "SearchQuery.h"

#include "CommaText.h"
#include "Dialogs.h"
#include "SVTKWFiles.h"
#include "SVTKWShellOpen.h"
#include "SVTKWText.h"
#include "SVTP.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <optional>

namespace {

// The folder parts of a server's relative folder ("Invoices\2026\"); empty parts (the closing
// backslash, a doubled one) name no folder. Empty when a part is no plain folder name.
std::optional<QStringList> PlainFolders(const QString& Folder)
{
    // An empty list and no value differ: "" gives an empty list, so the document goes straight
    // into the download folder, while one unusable part rejects the whole path. "Invoices\2026\"
    // gives {"Invoices", "2026"}.
    QStringList parts;
    for (const QString& part : Folder.split(u'\\', Qt::SkipEmptyParts)) {
        if (PlainFileName(part) != part)
            return std::nullopt;
        parts.append(part);
    }
    return parts;
}

QString Documents(int Count)
{
    return QStringLiteral("%1 Document%2").arg(Count).arg(PluralSuffix(Count, false, false, false));
}

}  // namespace

TTreeArchiveReply ReadTreeArchiveReply(const QStringList& Lines, const QStringList& Headers)
{
    TTreeArchiveReply reply;
    // A count that is no number reads as 0; it is used for the closing message alone and does not
    // steer the loop.
    reply.DocCount = ResponseHeaderValue(Headers, u"DocCount").toInt();
    for (const QString& line : Lines) {
        // The fields are record ID, relative folder and file name. value() yields an empty text
        // for a missing field, so a short line such as "12" fails the name check below instead of
        // reading out of range.
        const QStringList items = ReadCommaText(line);
        bool isNumber = false;
        const int ID = items.value(0).toInt(&isNumber);
        const auto folders = PlainFolders(items.value(1));
        const QString name = items.value(2);
        // A name that PlainFileName would change is refused, not corrected, so a file cannot land
        // under a name or in a place the server did not state.
        if (!isNumber || !folders || name.isEmpty() || PlainFileName(name) != name) {
            qCWarning(lcClientExport) << "Export by tree: refused the server's line" << line;
            reply.Refused.append(line);
            continue;
        }
        reply.Items.append({ID, *folders, name});
    }
    return reply;
}

QString TreeArchiveTarget(const QString& DownloadFolder, const TTreeArchiveItem& Item)
{
    // DownloadFolder ends in a slash and each part adds one, so a single slash is left to chop:
    // "X/Document Tree/" with {"Invoices", "2026"} becomes "X/Document Tree/Invoices/2026".
    QString folder = DownloadFolder;
    for (const QString& part : Item.Folders)
        folder += part + u'/';
    folder.chop(1);
    return UnusedTarget(folder, Item.FileName, Item.ID, u'_');
}

TTreeArchiveExport::TTreeArchiveExport(TMainContext& Context, TDocumentRetrieval& Retrieval)
    : Context(Context), Retrieval(Retrieval)
{
    Context.Commands().Route(QStringLiteral("PUMExport2Tree"), [this] { PUMExport2TreeClick(); });
    Context.RegisterReply(TKWMethod::MethodExport2ArchiveByTree,
                          [this](const TMainReply& Reply) { return ExportByTreeReply(Reply); });
    Context.RegisterReply(TKWMethod::MethodExport2ArchiveByTree_GetDocument,
                          [this](const TMainReply& Reply) { return DocumentArrived(Reply); });
    Retrieval.Loop.AddOtherLoop({[this] { return running_; }, [this] { EndForOtherCommand(); }});
    // The connection's context object is TP, not this object, so it would outlive the export; the
    // destructor has to cut it through the kept handle.
    superseded_ = QObject::connect(&Context.TP(), &TSVTP::Superseded, &Context.TP(),
                                   [this](int SilencedMethod) { Superseded(SilencedMethod); });
}

TTreeArchiveExport::~TTreeArchiveExport()
{
    QObject::disconnect(superseded_);
}

void TTreeArchiveExport::PUMExport2TreeClick()
{
    // The documents come over TP, which carries one loop at a time.
    if (Retrieval.Loop.AnyRunning()) {
        qCInfo(lcClientExport) << "Export by tree waits until the running download loop ends";
        return;
    }
    const QStringList IDs = DocumentRuleIDs(Context.ResultsTree(), Retrieval.FocusedRow());
    if (IDs.isEmpty())
        return;
    if (!ExportFrm)
        ExportFrm = new TExportFrm(Context.Owner());
    // The dialog object is kept and reused, so its mode is set before each showing.
    ExportFrm->ByTree = true;
    if (ExportFrm->exec() != QDialog::Accepted)
        return;
    DownloadFolder = ExportFrm->SelectedFolder() + QStringLiteral("/Document Tree/");
    Context.TP().UI.Hourglass = false;
    SendOnMainTP(Context, TKWMethod::MethodExport2ArchiveByTree, QStringLiteral("Export to Archive by Tree"),
                 QStringLiteral("Exporting Documents by Tree"), IDs);
}

TMainReplyEnd TTreeArchiveExport::ExportByTreeReply(const TMainReply& Reply)
{
    TTreeArchiveReply read = ReadTreeArchiveReply(Reply.Items, Reply.Headers);
    ArchiveDocCount = read.DocCount;
    ArchiveItems = std::move(read.Items);
    refused_ = std::move(read.Refused);
    ArchiveIndex = 0;
    // This also covers a reply whose lines were all refused; TellExported then reports the
    // refusals although no download ran.
    if (ArchiveItems.isEmpty()) {
        TellExported();
        return TMainReplyEnd::SharedEnd;
    }
    // Set before the first fetch, as DocumentArrived turns away documents while this is false.
    running_ = true;
    savedUI_ = TakeTPForLoop(Context, TKWMethod::MethodExport2ArchiveByTree_GetDocument,
                             QStringLiteral("Export to Archive by Tree: Get Document"),
                             [this](int ID) { DocumentFailed(ID); }, [this] { End(); });
    Fetch();
    return TMainReplyEnd::EndNow;
}

void TTreeArchiveExport::Fetch()
{
    const TTreeArchiveItem& item = ArchiveItems.at(ArchiveIndex);
    TSVTP& tp = Context.TP();
    // The reply carries this ID back, and DocumentArrived compares it with the current item to
    // recognise its own document.
    tp.ID = item.ID;
    tp.UI.Parent.ActiveMsg =
        ArchiveItems.size() == 1
            ? QStringLiteral("Downloading Document '%1' (#%2)...").arg(item.FileName).arg(item.ID)
            : QStringLiteral("Downloading Document '%1' For Record %2 / %3 (#%4)...")
                  .arg(item.FileName)
                  .arg(ArchiveIndex + 1)
                  .arg(ArchiveItems.size())
                  .arg(item.ID);
    // The target is chosen just before its download, so a file saved earlier in this run counts as
    // existing: a second "a.pdf" in the same folder, for record 12, becomes "a_12.pdf".
    tp.SaveAs.Filename = TreeArchiveTarget(DownloadFolder, item);
    tp.PostParams = {QString::number(item.ID)};
    tp.GetFile();
}

TMainReplyEnd TTreeArchiveExport::DocumentArrived(const TMainReply& Reply)
{
    if (!running_ || Reply.ID != ArchiveItems.value(ArchiveIndex).ID) {
        qCInfo(lcClientExport) << "A document arrived outside the export by tree:" << Reply.ID;
        return TMainReplyEnd::SharedEnd;
    }
    // The index moves on only when a document has arrived, so it doubles as the number finished.
    // With 3 items it fetches at 1 and 2 and ends at 3.
    if (++ArchiveIndex < ArchiveItems.size()) {
        Fetch();
        return TMainReplyEnd::EndNow;
    }
    End();
    TellExported();
    ShellOpenFolder(DownloadFolder);
    return TMainReplyEnd::SharedEnd;
}

// The reply handler has told the user; the export ends there.
void TTreeArchiveExport::DocumentFailed(int ID)
{
    qCWarning(lcClientExport) << "Export by tree ended at the document of record" << ID;
    End();
}

void TTreeArchiveExport::EndForOtherCommand()
{
    // The download on its way is aborted before TP's settings go back, and ArchiveIndex still
    // holds the number of documents that arrived.
    Context.TP().Abort();
    End();
    TellLoopStopped(Context.Owner(), ArchiveIndex, int(ArchiveItems.size()));
}

// A command sent on TP without ending the loop first silenced the download on its way: no reply
// will come. That command has set TP up for itself, so only the cancel and the failures go back.
void TTreeArchiveExport::Superseded(int SilencedMethod)
{
    if (!running_ || SilencedMethod != Ord(TKWMethod::MethodExport2ArchiveByTree_GetDocument))
        return;
    // Cleared before AnyRunning is asked, since this flag is what the export reports to the loop
    // list; otherwise it would count itself as still running.
    running_ = false;
    Context.TP().OnCancelled = nullptr;
    if (!Retrieval.Loop.AnyRunning())
        Context.EndDownloadLoop();
    // Told from the event loop: the request that silenced the download is still being started.
    QTimer::singleShot(0, &Context.TP(), [owner = QPointer<QWidget>(Context.Owner()), done = ArchiveIndex,
                                          total = int(ArchiveItems.size())] { TellLoopStopped(owner, done, total); });
}

void TTreeArchiveExport::End()
{
    running_ = false;
    GiveTPBack(Context, savedUI_);
}

void TTreeArchiveExport::TellExported()
{
    if (refused_.isEmpty()) {
        platform::Dialogs::tellTopMost(
            platform::DialogIcon::Information,
            QStringLiteral("%1 successfully exported to '%2'").arg(Documents(ArchiveDocCount), DownloadFolder),
            Context.Owner());
        return;
    }
    // The server's count takes in the documents refused here.
    const int refused = int(refused_.size());
    // With a count of 10 and 2 refused lines the message speaks of 8 exported and 2 not; the lower
    // bound of 0 keeps a count smaller than the refusals from showing as negative.
    platform::Dialogs::tellTopMost(
        platform::DialogIcon::Warning,
        QStringLiteral("%1 successfully exported to '%2'.  %3 not exported, as the server named a folder or file "
                       "that cannot be used on this computer.")
            .arg(Documents(std::max(ArchiveDocCount - refused, 0)), DownloadFolder, Documents(refused)),
        Context.Owner());
}
