#include "OtherExports.h"

#include "CommandRoutes.h"
#include "DocumentRetrieval.h"
#include "ExportAllData.h"
#include "MainContext.h"
#include "SearchQuery.h"

#include "AnsiCodePage.h"
#include "CommaText.h"
#include "Dialogs.h"
#include "SVEntryForm.h"
#include "SVTKWFiles.h"
#include "SVTKWMail.h"
#include "SVTKWProfiles.h"
#include "SVTP.h"
#include "TreeGrid.h"
#include "TreeGridView.h"

#include <QDir>
#include <QGuiApplication>
#include <QHeaderView>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

const QChar kEmptyMark(0x01);

QString Title()
{
    return QGuiApplication::applicationDisplayName();
}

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

QList<TShownColumn> ShownColumns(const TreeGridView& Tree, const QStringList& UDFNames)
{
    const QHeaderView& header = *Tree.header();
    QList<TShownColumn> columns;
    bool first = true;
    for (int visual = 0; visual < header.count(); ++visual) {
        const int column = header.logicalIndex(visual);
        if (column < 0 || Tree.isColumnHidden(column))
            continue;
        if (std::exchange(first, false))
            continue;
        columns.append({column, column >= ResultsColumn::FirstUDF ? UDFNames.value(column - ResultsColumn::FirstUDF)
                                                                  : QString::fromLatin1(kCaptions[column])});
    }
    return columns;
}

QModelIndexList DocumentRuleRows(const TreeGridView& Tree, const QModelIndex& Focused)
{
    const TreeGridModel& grid = *Tree.grid();
    if (grid.checkCounts().documents == 0)
        return Focused.isValid() ? QModelIndexList{Focused} : QModelIndexList{};
    QModelIndexList rows;
    for (const QModelIndex& row : Tree.shownRows()) {
        if (grid.isChecked(row) && grid.cell(row, ResultsColumn::DocumentType) != u"0"
            && !grid.cell(row, ResultsColumn::Filename).isEmpty())
            rows.append(row);
    }
    return rows;
}

QString ExportedCellText(const QString& Cell, int Column)
{
    if (Cell == kEmptyMark)
        return {};
    if (Column == ResultsColumn::DocumentType)
        return Cell.section(kEmptyMark, 1, 1);
    return Cell;
}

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

QString ReportHtml(const TreeGridView& Tree, const QStringList& UDFNames, const QString& Title)
{
    const QList<TShownColumn> columns = ShownColumns(Tree, UDFNames);
    const TreeGridModel& grid = *Tree.grid();
    QString html = QStringLiteral("<HTML><Head><Title>") + Title.toHtmlEscaped()
        + QStringLiteral(" Report</Title></Head><Body><BR><BR><Table Style=\"Font-Family: Verdana; Font-Size: 12\" "
                         "CellPadding=\"1\" CellSpacing=\"0\" Border=\"1\" Align=Center><TR Style=\"Font-Size: 8PT\" "
                         "BGColor=\"#F4F4F4\">");
    for (const TShownColumn& column : columns)
        html += QStringLiteral("<TH NoWrap>") + column.Caption.toHtmlEscaped();
    html += QStringLiteral("</TR>");
    for (const QModelIndex& row : ExportedRows(Tree)) {
        html += QStringLiteral("<TR Align=Middle>");
        for (const TShownColumn& column : columns) {
            const QString text = ExportedCellText(grid.cell(row, column.Column), column.Column);
            html += QStringLiteral("<TD NoWrap BGColor=\"#D9FFFF\">")
                + (text.isEmpty() ? QStringLiteral("&nbsp;") : text.toHtmlEscaped()) + QStringLiteral("</TD>");
        }
        html += QStringLiteral("</TR>");
    }
    return html + QStringLiteral("</Table></Body></HTML>");
}

QString ExportedDocsFolder(const QString& Documents, const QString& Title, const QString& Host, const QString& DB)
{
    // The host and the database come from the server's side of the session: each must stay one
    // folder name.
    for (const QString& part : {Host, DB}) {
        if (part.isEmpty() || PlainFileName(part) != part)
            return {};
    }
    return QDir(Documents).filePath(Title + QStringLiteral("/Exported Docs/") + Host + u'/' + DB);
}

TOtherExports::TOtherExports(TMainContext& Context, TDocumentRetrieval& Retrieval, const QString& ReportAddresses)
    : Context(Context), Retrieval(Retrieval), ReportAddresses(ReportAddresses)
{
    TCommandRoutes& routes = Context.Commands();
    routes.Route(QStringLiteral("PUMExportMetadatatoCSV"), [this] { PUMExportMetadatatoCSVClick(); });
    routes.Route(QStringLiteral("PUMExportDocuments"), [this] { PUMExportDocumentsClick(); });
    routes.Route(QStringLiteral("PUMExportDynafolderNames"), [this] { PUMExportDynafolderNamesClick(); });
    routes.Route(QStringLiteral("PUMEmailReport"), [this] { PUMEmailReportClick(); });
    routes.Route(QStringLiteral("PUMExportDocumentsbyMDT"), [this] { PUMExportDocumentsbyMDTClick(); });
    Context.RegisterReply(TKWMethod::MethodExportDocsByMDT,
                          [this](const TMainReply& Reply) { return ExportDocsByMDTReply(Reply); });
}

// The exports on TP wait for a running download loop, which owns TP's replies meanwhile.
bool TOtherExports::LoopRunning() const
{
    if (Retrieval.Loop.Running())
        qCInfo(lcClientExport) << "An export waits until the running download loop ends";
    return Retrieval.Loop.Running();
}

QString TOtherExports::AskTarget(const QString& Caption)
{
    platform::FileDialogRequest request;
    request.kind = platform::FileDialogKind::SaveFile;
    request.title = Caption;
    request.filter = QStringLiteral("CSV Document (*.csv)");
    request.defaultSuffix = QStringLiteral("csv");
    request.confirmOverwrite = true;
    return platform::Dialogs::fileDialog(request).value(0);
}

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
    SaveAndTell(target, MetadataLines(Context.ResultsTree(), Context.Columns().UDFNames));
}

void TOtherExports::PUMExportDynafolderNamesClick()
{
    const QString target = AskTarget(QStringLiteral("Export Dynafolder Names to CSV..."));
    if (target.isEmpty())
        return;
    const TreeGridView& tree = Context.ResultsTree();
    QStringList lines;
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
    if (folder.isEmpty() || !QDir().mkpath(folder)) {
        platform::Dialogs::tell(platform::DialogIcon::Warning,
                                QStringLiteral("The folder for the exported documents, '%1', could not be created.")
                                    .arg(folder.isEmpty() ? CurrentProfile.Host + u'/' + CurrentProfile.DB : folder),
                                Context.Owner());
        return;
    }
    const TreeGridModel& grid = *Context.ResultsTree().grid();
    const QModelIndex first = DocumentRuleRows(Context.ResultsTree(), Retrieval.FocusedRow()).value(0);
    if (!first.isValid() || grid.cell(first, ResultsColumn::Filename).isEmpty()) {
        qCInfo(lcClientExport) << "Export Documents: no row with a document";
        return;
    }
    Retrieval.Loop.Start(QStringLiteral("Docs"), folder, Retrieval.LoopQueue(QStringLiteral("Docs"), first),
                         Retrieval.LoopTotal(QStringLiteral("Docs")));
}

void TOtherExports::PUMEmailReportClick()
{
    const QString folder = DocsFolder() + QStringLiteral("MailTo");
    const QString file = folder + QStringLiteral("/Report.html");
    QSaveFile report(file);
    if (!QDir().mkpath(folder) || !report.open(QIODevice::WriteOnly)
        || report.write(platform::ToAnsi(ReportHtml(Context.ResultsTree(), Context.Columns().UDFNames, Title()))) < 0
        || !report.commit()) {
        platform::Dialogs::tell(platform::DialogIcon::Warning,
                                QStringLiteral("The report '%1' could not be written.").arg(file), Context.Owner());
        return;
    }
    QString error;
    SendMailMAPIList(Title() + QStringLiteral(" Report"), {}, {file}, {QStringLiteral("Report.html")}, {}, {}, {},
                     ReportAddresses, &error);
    if (!error.isEmpty())
        platform::Dialogs::tellTopMost(platform::DialogIcon::Warning,
                                       QStringLiteral("The report could not be handed to the mail program.  ") + error,
                                       Context.Owner());
}

void TOtherExports::PUMExportDocumentsbyMDTClick()
{
    if (LoopRunning())
        return;
    const TreeGridView& tree = Context.ResultsTree();
    QStringList IDs;
    for (const QModelIndex& row : DocumentRuleRows(tree, Retrieval.FocusedRow()))
        IDs.append(QString::number(tree.grid()->tag(row)));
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

TMainReplyEnd TOtherExports::ExportDocsByMDTReply(const TMainReply& Reply)
{
    platform::Dialogs::tellTopMost(platform::DialogIcon::Information,
                                   QStringLiteral("Documents successfully exported to '%1'").arg(Reply.Text),
                                   Context.Owner());
    return TMainReplyEnd::SharedEnd;
}
