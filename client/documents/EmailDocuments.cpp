/*
 * Collects the documents chosen in the results, has the shared download loop save them in the mail
 * folder, and hands them to the mail program as one message. The click fixes paths and display
 * names beforehand in two parallel lists, which ComposeMail reads once the loop has completed; a
 * failed, cancelled or interrupted loop never gets there.
 */
#include "EmailDocuments.h"

#include "CommandRoutes.h"
#include "DocumentRetrieval.h"
#include "MainContext.h"

#include "SVEntryForm.h"
#include "SVTKWFiles.h"
#include "SVTKWMail.h"
#include "TreeGridView.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>

TEmailDocuments::TEmailDocuments(TMainContext& Context, TDocumentRetrieval& Retrieval)
    : Context(Context)
    , Retrieval(Retrieval)
{
    TCommandRoutes& commands = Context.Commands();
    commands.Route(QStringLiteral("PUMEmailUsingDMSFilenames"), [this] { PUMEmailClick(false); });
    commands.Route(QStringLiteral("PUMEmailUsingUserDefinedFilenames"), [this] { PUMEmailClick(true); });
}

void TEmailDocuments::PUMEmailClick(bool UserDefinedNames)
{
    SetScreenCursor(Qt::WaitCursor);
    MailAttachmentPaths.clear();
    MailAttachmentNames.clear();
    TreeGridView& view = Context.ResultsTree();
    const TreeGridModel& grid = *view.grid();
    // At most one checked record: the focused row alone, so the loop fetches nothing it would not
    // attach.
    QList<TDownloadItem> queue;
    if (grid.checkCounts().records <= 1) {
        const QModelIndex focused = Retrieval.FocusedRow();
        if (focused.isValid() && !grid.cell(focused, ResultsColumn::Filename).isEmpty())
            queue.append(Retrieval.ItemOf(focused));
    } else {
        for (const QModelIndex& row : view.shownRows()) {
            // Rows without a file and containers are skipped even when checked. The order shown on
            // screen becomes the order of the attachments.
            if (grid.isChecked(row) && !grid.cell(row, ResultsColumn::Filename).isEmpty()
                && grid.cell(row, ResultsColumn::DocumentType) != u"0")
                queue.append(Retrieval.ItemOf(row));
        }
    }
    if (queue.isEmpty()) {
        // The wait cursor has to be reset on each way out, here and at the refusal below.
        SetScreenCursor(Qt::ArrowCursor);
        return;
    }
    for (const TDownloadItem& item : std::as_const(queue)) {
        // The loop computes its targets with the same MailTarget call, so these paths are where
        // the files will be. One unusable name stops the whole mail before anything is downloaded.
        const QString path = MailTarget(item.ID, item.FileName);
        if (path.isEmpty()) {
            SetScreenCursor(Qt::ArrowCursor);
            RefuseFileName(Context.Owner(), item.FileName);
            return;
        }
        MailAttachmentPaths.append(path);
    }
    SetScreenCursor(Qt::ArrowCursor);
    for (const TDownloadItem& item : std::as_const(queue)) {
        // One name per path, in the same order, since the two lists are matched by position. The
        // name typed here affects the attachment, not the saved file.
        MailAttachmentNames.append(
            UserDefinedNames ? InputFileName(QGuiApplication::applicationDisplayName(),
                                             QStringLiteral("Please enter a new filename for Record #%1:").arg(item.ID),
                                             item.FileName)
                             : item.FileName);
    }
    // All paths lie directly in the same folder, so creating that of the first is enough; the
    // queue is known not to be empty here.
    QDir().mkpath(QFileInfo(MailAttachmentPaths.first()).absolutePath());
    Retrieval.Loop.Start(QStringLiteral("EMail"), {}, queue, Retrieval.LoopTotal(QStringLiteral("EMail")),
                         [this](int) { ComposeMail(); });
}

void TEmailDocuments::ComposeMail()
{
    // No mail handler here is Outlook (IsOutlookDefaultMailer), so the mail goes through the list
    // routine; unlike the mail library, its failure is told.
    HandOverMails(QStringLiteral("The documents could not be handed to the mail program."),
                  {{{}, {}, MailAttachmentPaths, MailAttachmentNames, {}}}, Context.Owner());
}
