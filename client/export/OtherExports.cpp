/*
 * Exports the results tree as CSV or as a mailed HTML report, and starts the exports of documents
 * and event chains. The constructor ties menu commands to methods and server replies to handlers.
 * A command takes its rows from the tree and then writes a file, starts the download loop or posts
 * record IDs on the shared TP. Those that need the loop or TP first make sure no download loop is
 * running. For an event chain, eventChainTarget_ carries the chosen file name from the request to
 * the reply, where WriteEventChain splits the rows into files.
 */
#include "OtherExports.h"

#include "CommandRoutes.h"
#include "DocumentRetrieval.h"
#include "ExportAllData.h"
#include "MainContext.h"
#include "ResultsTree.h"
#include "SearchQuery.h"

#include "AnsiCodePage.h"
#include "CommaText.h"
#include "Dialogs.h"
#include "SVEntryForm.h"
#include "SVTKWFiles.h"
#include "SVTKWFolder.h"
#include "SVTKWCodes.h"
#include "SVTKWMail.h"
#include "SVFormats.h"
#include "SVTKWShellOpen.h"
#include "SVTKWProfiles.h"
#include "SVTKWText.h"
#include "SVTP.h"
#include "TreeGrid.h"
#include "TreeGridView.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

// A cell or item made of just this character stands for an empty value, and the exports write it
// as blank text.
const QChar kEmptyMark(0x01);

QString Title()
{
    return QGuiApplication::applicationDisplayName();
}

// ShownColumns uses the logical column number as the index, so the order here must match
// ResultsColumn and there must be an entry for every number below FirstUDF. Index 4, for example,
// gives "Document Filename".
const char* const kCaptions[] = {"",
                                 "DT",
                                 "ID",
                                 "Title",
                                 "Document Filename",
                                 "Physical Location",
                                 "Record Created",
                                 "Record Modified",
                                 "Document Created",
                                 "Document Modified",
                                 "Document Deleted",
                                 "Hold",
                                 "Retention Schedule",
                                 "Destruction Due",
                                 "Destroyed",
                                 "Destroyed By",
                                 "Revision"};

}  // namespace

// Walks the header by visual position, so columns the user has moved are exported in the order
// seen on screen.
QList<TShownColumn> ShownColumns(const TreeGridView& Tree, const QStringList& UDFNames)
{
    const QHeaderView& header = *Tree.header();
    QList<TShownColumn> columns;
    bool first = true;
    for (int visual = 0; visual < header.count(); ++visual) {
        const int column = header.logicalIndex(visual);
        if (column < 0 || Tree.isColumnHidden(column))
            continue;
        // The first visible column is left out, whichever it is. Hidden columns are skipped before
        // this test and do not use it up: with 0, 3 and 2 visible in that order, the result is 3
        // and 2.
        if (std::exchange(first, false))
            continue;
        // User-defined columns count from FirstUDF, so FirstUDF + 2 takes the third name. A column
        // beyond the end of UDFNames gets an empty caption.
        columns.append({column, column >= ResultsColumn::FirstUDF ? UDFNames.value(column - ResultsColumn::FirstUDF)
                                                                  : QString::fromLatin1(kCaptions[column])});
    }
    return columns;
}

// Checked documents win over the focused row. With none checked the focused row is returned as it
// is, even without a file name, so a caller that needs a document must test for that itself.
QModelIndexList DocumentRuleRows(const TreeGridView& Tree, const QModelIndex& Focused)
{
    const TreeGridModel& grid = *Tree.grid();
    if (grid.checkCounts().documents == 0)
        return Focused.isValid() ? QModelIndexList{Focused} : QModelIndexList{};
    QModelIndexList rows;
    // Going through the shown rows keeps the tree's order. Rows of type "0" and rows without a
    // file name are passed over even when checked.
    for (const QModelIndex& row : Tree.shownRows()) {
        if (grid.isChecked(row) && grid.cell(row, ResultsColumn::DocumentType) != u"0"
            && !grid.cell(row, ResultsColumn::Filename).isEmpty())
            rows.append(row);
    }
    return rows;
}

// The row's tag, written as a decimal number, is the ID posted to the server.
QStringList DocumentRuleIDs(const TreeGridView& Tree, const QModelIndex& Focused)
{
    QStringList IDs;
    for (const QModelIndex& row : DocumentRuleRows(Tree, Focused))
        IDs.append(QString::number(Tree.grid()->tag(row)));
    return IDs;
}

// A document type cell holds several parts, of which the second is exported; with fewer than two
// parts the result is blank. Other cells pass unchanged, apart from the empty mark.
QString ExportedCellText(const QString& Cell, int Column)
{
    if (Cell == kEmptyMark)
        return {};
    if (Column == ResultsColumn::DocumentType) {
        const QStringList items = SplitTypeCell(Cell);
        return items.size() < 2 ? QString() : items.at(1);
    }
    return Cell;
}

// The caption line and the row lines are built from the same column list, so their items line up.
// Without rows to export, the captions are still written.
QStringList MetadataLines(const TreeGridView& Tree, const QStringList& UDFNames)
{
    const QList<TShownColumn> columns = ShownColumns(Tree, UDFNames);
    const TreeGridModel& grid = *Tree.grid();
    QStringList captions;
    for (const TShownColumn& column : columns)
        captions.append(column.Caption);
    QStringList lines{WriteCommaText(captions)};
    for (const QModelIndex& row : ExportedRows(Tree)) {
        QStringList items;
        for (const TShownColumn& column : columns)
            items.append(ExportedCellText(grid.cell(row, column.Column), column.Column));
        lines.append(WriteCommaText(items));
    }
    return lines;
}

// Title, captions and cells are escaped, so a "<" in the data shows as text and cannot break the
// table. Each row must bring its cells in the order of Captions, since nothing here matches them
// up.
QString HtmlReport(const QString& Title, const QStringList& Captions, const QList<QStringList>& Rows)
{
    QString html = QStringLiteral("<HTML><Head><Title>") + Title.toHtmlEscaped()
        + QStringLiteral("</Title></Head><Body><BR><BR><Table Style=\"Font-Family: Verdana; Font-Size: 12\" "
                         "CellPadding=\"1\" CellSpacing=\"0\" Border=\"1\" Align=Center><TR Style=\"Font-Size: 8PT\" "
                         "BGColor=\"#F4F4F4\">");
    // The closing TH tag is left out, which HTML allows.
    for (const QString& caption : Captions)
        html += QStringLiteral("<TH NoWrap>") + caption.toHtmlEscaped();
    html += QStringLiteral("</TR>");
    for (const QStringList& row : Rows) {
        html += QStringLiteral("<TR Align=Middle>");
        for (const QString& text : row) {
            // An empty cell gets a non-breaking space so that its box is still drawn with a
            // border.
            html += QStringLiteral("<TD NoWrap BGColor=\"#D9FFFF\">")
                + (text.isEmpty() ? QStringLiteral("&nbsp;") : text.toHtmlEscaped()) + QStringLiteral("</TD>");
        }
        html += QStringLiteral("</TR>");
    }
    return html + QStringLiteral("</Table></Body></HTML>");
}

// Uses the same columns, rows and cell texts as MetadataLines, so the mailed report and the
// metadata CSV show the same data.
QString ReportHtml(const TreeGridView& Tree, const QStringList& UDFNames, const QString& Title)
{
    const QList<TShownColumn> columns = ShownColumns(Tree, UDFNames);
    const TreeGridModel& grid = *Tree.grid();
    QStringList captions;
    for (const TShownColumn& column : columns)
        captions.append(column.Caption);
    QList<QStringList> rows;
    for (const QModelIndex& row : ExportedRows(Tree)) {
        QStringList cells;
        for (const TShownColumn& column : columns)
            cells.append(ExportedCellText(grid.cell(row, column.Column), column.Column));
        rows.append(cells);
    }
    return HtmlReport(Title + QStringLiteral(" Report"), captions, rows);
}

QString ExportedDocsFolder(const QString& Documents, const QString& Title, const QString& Host, const QString& DB)
{
    // The host and the database come from the server's side of the session: each must stay one
    // folder name.
    for (const QString& part : {Host, DB}) {
        // A name that PlainFileName would alter is refused, not repaired, and the result is an
        // empty path. A host "srv" with a database "main" ends the path in "Exported
        // Docs/srv/main".
        if (part.isEmpty() || PlainFileName(part) != part)
            return {};
    }
    return QDir(Documents).filePath(Title + QStringLiteral("/Exported Docs/") + Host + u'/' + DB);
}

namespace {

// A group's name from the server as part of one file name.
QString FileNamePart(QString Name)
{
    // Separators and control characters become underscores, so "A/B" turns into "A_B" and stays in
    // the target's folder.
    for (QChar& c : Name) {
        if (c == u'/' || c == u'\\' || c.category() == QChar::Other_Control)
            c = u'_';
    }
    // "." and ".." are made of allowed characters but name folders, so they become "_" and "__".
    return Name == u"." || Name == u".." ? QString(Name).fill(u'_') : Name;
}

// The line break comes before the row, not after it. The caption line is written without one, so
// each row starts on a new line and the file does not end in an empty one.
QString EventLine(const QString& Row)
{
    QStringList items = ReadCommaText(Row);
    for (QString& item : items) {
        if (item == kEmptyMark)
            item.clear();
    }
    // The last item is an event code and is replaced by its text. An item that is no number is
    // looked up as -1, and a blank one stays blank.
    if (!items.isEmpty() && !items.last().isEmpty()) {
        bool isNumber = false;
        const int code = items.last().toInt(&isNumber);
        items.last() = AuditEventText(isNumber ? code : -1);
    }
    QStringList quoted;
    for (const QString& item : std::as_const(items))
        quoted.append(DoubleQuoted(item));
    return QStringLiteral("\r\n") + quoted.join(u',');
}

}  // namespace

// Rows.at(0) is the caption line and the event rows follow from index 1. For a target "chain.csv"
// and a stamp " [S]" the main file is "chain [S].csv", and a group "Tax" gets "Tax chain [S].csv"
// beside it. On a failure the function returns at once with Error set, and what was written until
// then stays on disk.
TEventChainFiles WriteEventChain(const QString& Target, const QString& Stamp, bool Merged, const QStringList& Rows)
{
    const QFileInfo target(Target);
    const QString folder = target.absolutePath() + u'/';
    const QString suffix = target.suffix().isEmpty() ? QString() : u'.' + target.suffix();
    const QString name = target.completeBaseName() + Stamp + suffix;
    TEventChainFiles result;
    QFile file;
    // One QFile serves all outputs in turn, so the previous file is closed before the name
    // changes. Group files are opened for appending because a group may come back later in the
    // rows.
    auto open = [&](const QString& Path, bool Append) {
        file.close();
        file.setFileName(Path);
        const bool existed = Append && file.exists();
        if (!file.open(Append ? QIODevice::Append : QIODevice::WriteOnly | QIODevice::Truncate)) {
            result.Error = file.errorString();
            return false;
        }
        // Captions go only into a file that is new or was just emptied; a group file opened again
        // continues below its earlier rows.
        if (!existed)
            file.write(platform::ToAnsi(Rows.value(0)));
        // A path is listed once however often it is opened. Groups A, B, A give the main file, A's
        // and B's.
        if (!result.Files.contains(Path))
            result.Files.append(Path);
        return true;
    };
    // The main file is always opened first, which is why the clean-up at the end can take it from
    // the front of the list.
    if (!open(folder + name, false))
        return result;
    QString group;
    for (qsizetype at = 1; at < Rows.size(); ++at) {
        const QStringList items = ReadCommaText(Rows.at(at));
        // A row with an empty first item belongs to the row above it and stays in the current
        // file, whatever its second item says. Only a row with a first item can switch to another
        // group.
        if (!Merged && !items.value(0).isEmpty() && items.value(1) != group) {
            group = items.value(1);
            if (!open(folder + FileNamePart(group) + u' ' + name, true))
                return result;
        }
        if (file.write(platform::ToAnsi(EventLine(Rows.at(at)))) < 0) {
            result.Error = file.errorString();
            return result;
        }
    }
    file.close();
    // The merged-name file of an export by MDT holds only what came before the first group.
    if (!Merged && result.Files.size() > 1 && Rows.size() > 1 && !ReadCommaText(Rows.at(1)).value(0).isEmpty()) {
        // This applies when the first event row already had a first item and group files were
        // opened. The name leaves the list together with the file, so the result does not report a
        // file that is gone.
        QFile::remove(result.Files.takeFirst());
    }
    return result;
}

// The routes and reply handlers capture this object, so it must live as long as Context can call
// them. Replies are registered by method, which is how an answer on the shared TP finds its
// handler.
TOtherExports::TOtherExports(TMainContext& Context, TDocumentRetrieval& Retrieval, const QString& ReportAddresses)
    : Context(Context), Retrieval(Retrieval), ReportAddresses(ReportAddresses)
{
    TCommandRoutes& routes = Context.Commands();
    routes.Route(QStringLiteral("PUMExportMetadatatoCSV"), [this] { PUMExportMetadatatoCSVClick(); });
    routes.Route(QStringLiteral("PUMExportDocuments"), [this] { PUMExportDocumentsClick(); });
    routes.Route(QStringLiteral("PUMExportDynafolderNames"), [this] { PUMExportDynafolderNamesClick(); });
    routes.Route(QStringLiteral("PUMEmailReport"), [this] { PUMEmailReportClick(); });
    routes.Route(QStringLiteral("PUMExportDocumentsbyMDT"), [this] { PUMExportDocumentsbyMDTClick(); });
    routes.Route(QStringLiteral("PUMExportEventChainMerged"), [this] { PUMExportEventChainClick(true); });
    routes.Route(QStringLiteral("PUMExportEventChainByMDT"), [this] { PUMExportEventChainClick(false); });
    Context.RegisterReply(TKWMethod::MethodExportEventChain,
                          [this](const TMainReply& Reply) { return ExportEventChainReply(Reply); });
    Context.RegisterReply(TKWMethod::MethodExportDocsByMDT,
                          [this](const TMainReply& Reply) { return ExportDocsByMDTReply(Reply); });
}

// The exports on TP wait for a running download loop, which owns TP's replies meanwhile.
bool TOtherExports::LoopRunning() const
{
    // When this returns true the callers give up without queueing anything, so the command has to
    // be chosen again once the loop has ended.
    if (Retrieval.Loop.AnyRunning())
        qCInfo(lcClientExport) << "An export waits until the running download loop ends";
    return Retrieval.Loop.AnyRunning();
}

QString TOtherExports::AskTarget(const QString& Caption)
{
    platform::FileDialogRequest request;
    request.kind = platform::FileDialogKind::SaveFile;
    request.title = Caption;
    request.filter = QStringLiteral("CSV Document (*.csv)");
    request.defaultSuffix = QStringLiteral("csv");
    request.confirmOverwrite = true;
    // An empty answer list becomes "", which the callers treat as a cancelled dialog.
    return platform::Dialogs::fileDialog(request).value(0);
}

// Ends in exactly one message, either the error or the place of the finished file.
void TOtherExports::SaveAndTell(const QString& FileName, const QStringList& Lines)
{
    if (const QString error = WriteAnsiLines(FileName, Lines); !error.isEmpty()) {
        platform::Dialogs::tell(platform::DialogIcon::Warning,
                                QStringLiteral("The file '%1' could not be written:  %2").arg(FileName, error),
                                Context.Owner());
        return;
    }
    platform::Dialogs::tell(platform::DialogIcon::Information,
                            QStringLiteral("Export successfully generated at '%1'.").arg(FileName), Context.Owner());
}

void TOtherExports::PUMExportMetadatatoCSVClick()
{
    const QString target = AskTarget(QStringLiteral("Export Metadata to CSV..."));
    if (target.isEmpty())
        return;
    // The lines are built after the dialog has closed, so they show the tree as it is then.
    SaveAndTell(target, MetadataLines(Context.ResultsTree(), Context.Columns().UDFNames));
}

void TOtherExports::PUMExportDynafolderNamesClick()
{
    const QString target = AskTarget(QStringLiteral("Export Dynafolder Names to CSV..."));
    if (target.isEmpty())
        return;
    const TreeGridView& tree = Context.ResultsTree();
    QStringList lines;
    // Looks at every shown row and ignores check marks. Type "0" marks the rows whose titles are
    // wanted, and no caption line is added.
    for (const QModelIndex& row : tree.shownRows()) {
        if (tree.grid()->cell(row, ResultsColumn::DocumentType) == u"0")
            lines.append(tree.grid()->cell(row, ResultsColumn::Title));
    }
    SaveAndTell(target, lines);
}

void TOtherExports::PUMExportDocumentsClick()
{
    if (LoopRunning())
        return;
    const QString folder =
        ExportedDocsFolder(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation), Title(),
                           CurrentProfile.Host, CurrentProfile.DB);
    // The path is empty when the host or the database cannot serve as a folder name; the message
    // then names those two in its place.
    if (const QString reason = MakeFolder(folder); !reason.isEmpty()) {
        platform::Dialogs::tell(platform::DialogIcon::Warning,
                                QStringLiteral("The folder for the exported documents, '%1', could not be created: %2.")
                                    .arg(folder.isEmpty() ? CurrentProfile.Host + u'/' + CurrentProfile.DB : folder,
                                         reason),
                                Context.Owner());
        return;
    }
    const TreeGridModel& grid = *Context.ResultsTree().grid();
    const QModelIndex first = DocumentRuleRows(Context.ResultsTree(), Retrieval.FocusedRow()).value(0);
    // The second test is for the focused row, which DocumentRuleRows hands back without looking at
    // its file name.
    if (!first.isValid() || grid.cell(first, ResultsColumn::Filename).isEmpty()) {
        qCInfo(lcClientExport) << "Export Documents: no row with a document";
        return;
    }
    Retrieval.Loop.Start(QStringLiteral("Docs"), folder, Retrieval.LoopQueue(QStringLiteral("Docs"), first),
                         Retrieval.LoopTotal(QStringLiteral("Docs")));
}

void TOtherExports::PUMEmailReportClick()
{
    // The name is joined directly to DocsFolder(), so that path has to end in a separator.
    const QString folder = DocsFolder() + QStringLiteral("MailTo");
    const QString file = folder + QStringLiteral("/Report.html");
    QSaveFile report(file);
    // The order matters: the folder must exist before QSaveFile can open its temporary file in it,
    // and the report takes its final name only at commit. If a step fails, the rest is skipped and
    // an earlier Report.html stays as it was.
    if (!QDir().mkpath(folder) || !report.open(QIODevice::WriteOnly)
        || report.write(platform::ToAnsi(ReportHtml(Context.ResultsTree(), Context.Columns().UDFNames, Title()))) < 0
        || !report.commit()) {
        platform::Dialogs::tell(platform::DialogIcon::Warning,
                                QStringLiteral("The report '%1' could not be written.").arg(file), Context.Owner());
        return;
    }
    HandOverMails(QStringLiteral("The report could not be handed to the mail program."),
                  {{Title() + QStringLiteral(" Report"), {}, {file}, {QStringLiteral("Report.html")}, ReportAddresses}},
                  Context.Owner());
}

void TOtherExports::PUMExportDocumentsbyMDTClick()
{
    if (LoopRunning())
        return;
    // The IDs are gathered before TP is touched, so a command without any row leaves the shared
    // component as it was.
    const QStringList IDs = DocumentRuleIDs(Context.ResultsTree(), Retrieval.FocusedRow());
    if (IDs.isEmpty())
        return;
    TSVTP& tp = Context.TP();
    ReportOn(tp, Context.ActiveStatusLabel(), Context.ActiveStatusBar(), QStringLiteral("Exporting Documents"));
    tp.UI.Hourglass = false;
    tp.Server.Method = TKWMethod::MethodExportDocsByMDT;
    tp.Server.MethodText = QStringLiteral("Export Documents by MDT");
    tp.Server.RequestHeaders.clear();
    tp.PostParams = IDs;
    tp.GetData();
}

// No file is written here; the reply's text is the place the message shows to the user.
TMainReplyEnd TOtherExports::ExportDocsByMDTReply(const TMainReply& Reply)
{
    platform::Dialogs::tellTopMost(platform::DialogIcon::Information,
                                   QStringLiteral("Documents successfully exported to '%1'").arg(Reply.Text),
                                   Context.Owner());
    return TMainReplyEnd::SharedEnd;
}

void TOtherExports::PUMExportEventChainClick(bool Merged)
{
    if (LoopRunning())
        return;
    const QString target = AskTarget(QStringLiteral("Export Event Chain to CSV..."));
    if (target.isEmpty())
        return;
    const TreeGridView& tree = Context.ResultsTree();
    QModelIndexList rows;
    // With checked records the usual export rows are taken; otherwise the focused row alone, if
    // there is one.
    if (tree.grid()->checkCounts().records > 0)
        rows = ExportedRows(tree);
    else if (const QModelIndex focused = Retrieval.FocusedRow(); focused.isValid())
        rows = {focused};
    QStringList IDs;
    for (const QModelIndex& row : rows)
        IDs.append(QString::number(tree.grid()->tag(row)));
    if (IDs.isEmpty())
        return;
    // The target is stored only after every early return, so a cancelled or empty export leaves no
    // file name behind for a later reply to pick up.
    eventChainTarget_ = target;
    TSVTP& tp = Context.TP();
    ReportOn(tp, Context.MainStatusLabel(), Context.MainStatusBar(),
             QStringLiteral("Requesting Event Chains - Waiting On Reply..."));
    tp.Server.Method = TKWMethod::MethodExportEventChain;
    tp.Server.MethodText = QStringLiteral("Export Event Chain");
    // The choice travels as a header, "Merged: 1" or "Merged: 0", and the reply handler reads it
    // from the reply's headers, not from a member.
    tp.Server.RequestHeaders = {QStringLiteral("Merged: ") + (Merged ? u'1' : u'0')};
    tp.PostParams = IDs;
    tp.GetData();
}

TMainReplyEnd TOtherExports::ExportEventChainReply(const TMainReply& Reply)
{
    // Taking the name also clears it, so one request leads to at most one export, and a second
    // reply ends at the warning below.
    const QString target = std::exchange(eventChainTarget_, {});
    if (target.isEmpty()) {
        qCWarning(lcClientExport) << "An event chain arrived that no export asked for";
        return TMainReplyEnd::SharedEnd;
    }
    // Anything but "1", including a missing header, means one file per group.
    const bool merged = ResponseHeaderValue(Reply.Headers, u"Merged") == u"1";
    QString stamp = DateTimeToStr(Now());
    stamp.replace(u'/', u'-').remove(u':');
    const TEventChainFiles written =
        WriteEventChain(target, QStringLiteral(" [") + stamp + u']', merged, Reply.Items);
    const QString folder = QFileInfo(target).absolutePath();
    if (!written.Error.isEmpty()) {
        platform::Dialogs::tell(platform::DialogIcon::Warning,
                                QStringLiteral("The event chain could not be written into '%1':  %2")
                                    .arg(folder, written.Error),
                                Context.Owner());
        return TMainReplyEnd::SharedEnd;
    }
    // A merged export has one file to name, while an export by group may have several, so its
    // message gives the folder.
    platform::Dialogs::tell(platform::DialogIcon::Information,
                            QStringLiteral("Export of Event Chain successfully generated at '%1'.")
                                .arg(merged ? written.Files.value(0) : folder + u'/'),
                            Context.Owner());
    // The folder is opened only after success; the error path above returns before this.
    ShellOpenFolder(folder);
    return TMainReplyEnd::SharedEnd;
}
