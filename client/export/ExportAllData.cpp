/*
 * Builds a folder that holds the shown records as two encrypted lists, with icons, an autorun
 * file, a viewer program and the documents. The click runs the dialog; Generate then makes the
 * folder, writes the parts in turn and starts the "Drive" download loop, whose end calls Finish.
 * ExportColumns and ExportedRows choose what goes in, and both lists are built from the same
 * columns so that they agree by position. Parts that could not be written are collected in one
 * list for Finish to tell. Failed lists stop the export early, while a missing icon or viewer does
 * not.
 */
#include "ExportAllData.h"

#include "CommandRoutes.h"
#include "DocumentRetrieval.h"
#include "ExportFrm.h"
#include "MainContext.h"
#include "ResultsPopup.h"
#include "ResultsTree.h"

#include "AnsiCodePage.h"
#include "CommaText.h"
#include "Dialogs.h"
#include "IconsToFile.h"
#include "SVEntryForm.h"
#include "SVFormats.h"
#include "SVIcons.h"
#include "SVIconsUI.h"
#include "SVTKWCipher.h"
#include "SVTKWFiles.h"
#include "SVTKWFolder.h"
#include "SVTP.h"
#include "TreeGrid.h"
#include "TreeGridView.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QProgressBar>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QStyle>
#include <QWidget>

#include <algorithm>

Q_LOGGING_CATEGORY(lcClientExport, "stavlin.client.export")

namespace {

// Has two uses: a cell that holds nothing but this mark is exported as empty, and ExportedTypeCell
// puts it between a type's icon ID and its name.
const QChar kEmptyMark(0x01);

QString Title()
{
    return QGuiApplication::applicationDisplayName();
}

// The viewer reads a type as its icon's ID and its name around the mark; the tree's cell holds
// more items, the name quoted.
QString ExportedTypeCell(const QString& Cell)
{
    const QStringList items = SplitTypeCell(Cell);
    return items.size() < 2 ? Cell : items.at(0) + kEmptyMark + items.at(1);
}

// A title is one folder name inside the chosen folder.
bool IsOneFolderName(const QString& Title)
{
    // The title is joined to the chosen folder by QDir::filePath, so "../x" or "/x" would
    // otherwise put the export somewhere else.
    return !Title.contains(u'/') && Title != u"." && Title != u"..";
}

// Makes the export's folder; "" once it is there, else the box's text, with the system's reason
// where the system was asked (a read-only folder looks like a bad title otherwise).
QString ExportFolderRefusal(const QString& ExportFolder, const QString& Title)
{
    const QString refusal = QStringLiteral("The directory, '%1', could not be created.  Please verify that invalid "
                                           "characters have not been used.")
                                .arg(Title);
    if (!IsOneFolderName(Title))
        return refusal;
    const QString reason = MakeFolder(ExportFolder);
    return reason.isEmpty() ? QString() : refusal + QStringLiteral("  The system's reason: %1.").arg(reason);
}

}  // namespace

QList<TExportColumn> ExportColumns(const TreeGridView& Tree, const QStringList& UDFNames,
                                   const QStringList& UDFFormats)
{
    // The tree's own columns have fixed captions and negative codes; the user-defined ones take
    // both from the caller's lists.
    static const QHash<int, std::pair<const char*, const char*>> own = {
        {ResultsColumn::DocumentType, {"DT", "-1"}},
        {ResultsColumn::ID, {"ID", "-2"}},
        {ResultsColumn::Title, {"Title", "-3"}},
        {ResultsColumn::Filename, {"Document Filename", "-4"}},
        {ResultsColumn::RecordCreated, {"Record Created", "-5"}},
    };
    const QHeaderView& header = *Tree.header();
    QList<TExportColumn> columns;
    // Goes by visual position, so the export has the columns in the order the user has dragged
    // them into, without the hidden ones.
    for (int visual = 0; visual < header.count(); ++visual) {
        const int column = header.logicalIndex(visual);
        if (column < 0 || Tree.isColumnHidden(column))
            continue;
        if (const auto fixed = own.constFind(column); fixed != own.cend()) {
            columns.append({column, QString::fromLatin1(fixed->first), QString::fromLatin1(fixed->second)});
        } else if (column >= ResultsColumn::FirstUDF) {
            // The lists of names and formats start at the first user-defined column: if that were
            // column 5, column 7 would read entry 2. value() gives "" past the end of a list.
            const int field = column - ResultsColumn::FirstUDF;
            const QString format = UDFFormats.value(field);
            // Format "4" is written as "0"; other formats are written as they are.
            columns.append({column, UDFNames.value(field), format == u"4" ? QStringLiteral("0") : format});
        }
    }
    return columns;
}

QModelIndexList ExportedRows(const TreeGridView& Tree)
{
    const TreeGridModel& grid = *Tree.grid();
    // One checked record is enough to limit the export: with 3 of 50 shown rows checked, those 3
    // go out, and with none checked all 50 do. A row that is checked but not shown is left out
    // either way.
    const bool checkedOnly = grid.checkCounts().records > 0;
    QModelIndexList rows;
    for (const QModelIndex& row : Tree.shownRows()) {
        if (grid.cell(row, ResultsColumn::DocumentType) == u"0")
            continue;
        if (checkedOnly && !grid.isChecked(row))
            continue;
        rows.append(row);
    }
    return rows;
}

// Two lines matched by position: for the columns ID and Title they hold "ID", "Title" and "-2",
// "-3".
QStringList UDFsLines(const QList<TExportColumn>& Columns)
{
    QStringList captions;
    QStringList codes;
    for (const TExportColumn& column : Columns) {
        captions.append(column.Caption);
        codes.append(column.Code);
    }
    return {WriteCommaText(captions), WriteCommaText(codes)};
}

QStringList RecsLines(const TreeGridView& Tree, const QModelIndexList& Rows, const QList<TExportColumn>& Columns,
                      const std::function<void()>& Progress)
{
    const TreeGridModel& grid = *Tree.grid();
    QStringList lines;
    lines.reserve(Rows.size());
    for (const QModelIndex& row : Rows) {
        // The row's tag comes before the cells, so a line has one item more than there are
        // columns, and the cell of column 0 in UDFsLines is item 1 here.
        QStringList items{QString::number(grid.tag(row))};
        for (const TExportColumn& column : Columns) {
            QString cell = grid.cell(row, column.Column);
            // Tested before the file name and type cases, so that neither conversion ever sees the
            // mark.
            if (cell == kEmptyMark)
                cell.clear();
            else if (column.Column == ResultsColumn::Filename)
                cell = DocumentFileName(cell);
            else if (column.Column == ResultsColumn::DocumentType)
                cell = ExportedTypeCell(cell);
            items.append(cell);
        }
        lines.append(WriteCommaText(items));
        if (Progress)
            Progress();
    }
    return lines;
}

QString WriteAnsiLines(const QString& FileName, const QStringList& Lines)
{
    // QSaveFile writes to a temporary file and puts it in place on commit. A failed open or write
    // makes commit fail too, so this one check covers them all, and a file already there stays
    // untouched.
    QSaveFile file(FileName);
    if (file.open(QIODevice::WriteOnly)) {
        for (const QString& line : Lines)
            file.write(platform::ToAnsi(line) + "\r\n");
    }
    return file.commit() ? QString() : file.errorString();
}

// "My Product" gives "My_Product_Viewer". CopyViewer names the file by this and WriteAutorunAndID
// puts it on the OPEN line, so both have to get it from here.
QString ExportedViewerName()
{
    return QString(Title()).replace(u' ', u'_') + QStringLiteral("_Viewer");
}

// A viewer that is missing counts as 0 bytes.
qint64 CopiedFilesSize(const QString& Viewer)
{
    return QFileInfo(Viewer).size();
}

TExportAllData::TExportAllData(TMainContext& Context, TDocumentRetrieval& Retrieval, TSVIcons& DTIcons)
    : ViewerSource(ViewerProgram()), Context(Context), Retrieval(Retrieval), DTIcons(DTIcons)
{
    Context.Commands().Route(QStringLiteral("PUMExportAllData"), [this] { PUMExportAllDataClick(); });
}

void TExportAllData::PUMExportAllDataClick()
{
    // The documents come over TP, which carries one loop at a time.
    if (Retrieval.Loop.AnyRunning()) {
        qCInfo(lcClientExport) << "Export All Data waits until the running download loop ends";
        return;
    }
    // The form is made once and used again, so the settings below are assigned on each click.
    if (!ExportFrm)
        ExportFrm = new TExportFrm(Context.Owner());
    TExportFrm& form = *ExportFrm;
    form.ByTree = false;
    form.MainTP = &Context.TP();
    form.CopiedSize = [this] { return CopiedFilesSize(ViewerSource); };
    // Chooses rows through ExportedRows, as Generate does, and leaves out those without a file
    // name. It is worked out when the form calls it, not when it is set.
    form.DocumentIDs = [this] {
        const TreeGridModel& grid = *Context.ResultsTree().grid();
        QStringList IDs;
        for (const QModelIndex& row : ExportedRows(Context.ResultsTree())) {
            if (!grid.cell(row, ResultsColumn::Filename).isEmpty())
                IDs.append(QString::number(grid.tag(row)));
        }
        return IDs;
    };
    if (form.exec() != QDialog::Accepted)
        return;
    Generate(form.SelectedFolder(), form.TitleTxt->text());
}

// False only when the folder was refused. Once the folder exists the result is true even if parts
// are missing, because Finish tells the user about those.
bool TExportAllData::Generate(const QString& Folder, const QString& Title)
{
    const QString exportFolder = QDir(Folder).filePath(Title);
    if (const QString refusal = ExportFolderRefusal(exportFolder, Title); !refusal.isEmpty()) {
        platform::Dialogs::tell(platform::DialogIcon::Critical, refusal, Context.Owner());
        return false;
    }
    SetScreenCursor(Qt::WaitCursor);
    // Lets pending repaints through before the long writing starts, but no clicks or keys, which
    // could start another command in the middle.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    QStringList skipped;
    const QModelIndexList rows = ExportedRows(Context.ResultsTree());
    const TreeGridModel* icons = DTIcons.Items();
    stepsDone_ = 0;
    // One step for each record line and each icon: 200 records and 30 icons make 230. The
    // documents are not in this count.
    steps_ = int(rows.size()) + (icons ? icons->rowCount() : 0);
    ShowSteps();
    const bool listed = WriteLists(exportFolder, rows, skipped);
    // Without both lists the icons, the autorun file, the viewer and the documents are left out as
    // well.
    if (listed) {
        WriteIcons(exportFolder, skipped);
        WriteAutorunAndID(exportFolder, skipped);
        CopyViewer(exportFolder, skipped);
    }
    SetScreenCursor(Qt::ArrowCursor);
    if (!listed) {
        Finish(exportFolder, skipped, 0);
        return true;
    }
    if (!QDir().mkpath(QDir(exportFolder).filePath(QStringLiteral("Docs")))) {
        skipped.append(QStringLiteral("the folder \"Docs\" and every document"));
        Finish(exportFolder, skipped, 0);
        return true;
    }
    const TreeGridModel& grid = *Context.ResultsTree().grid();
    // Looks for the first row that has a document, to start the queue from. If there is none, the
    // export is finished without a download loop.
    const auto first = std::find_if(rows.cbegin(), rows.cend(), [&](const QModelIndex& Row) {
        return !grid.cell(Row, ResultsColumn::Filename).isEmpty();
    });
    if (first == rows.cend()) {
        Finish(exportFolder, skipped, 0);
        return true;
    }
    // The closing function holds copies of the folder and the skipped parts, because it can be
    // called after Generate and its locals are gone.
    Retrieval.Loop.Start(QStringLiteral("Drive"), exportFolder, Retrieval.LoopQueue(QStringLiteral("Drive"), *first),
                         Retrieval.LoopTotal(QStringLiteral("Drive")),
                         [this, exportFolder, skipped](int Failures) { Finish(exportFolder, skipped, Failures); });
    return true;
}

bool TExportAllData::WriteLists(const QString& Export, const QModelIndexList& Rows, QStringList& Skipped)
{
    const TResultsColumns names = Context.Columns();
    // Worked out once for both files: a column moved or hidden between two calls would shift the
    // cells against their captions.
    const QList<TExportColumn> columns = ExportColumns(Context.ResultsTree(), names.UDFNames, names.UDFFormats);
    const QDir folder(Export);
    if (const TKWCipherResult saved = SaveEncryptedList(UDFsLines(columns), folder.filePath(QStringLiteral("UDFs.dat")));
        !saved) {
        qCWarning(lcClientExport) << "UDFs.dat not written:" << saved.Error;
        Skipped.append(QStringLiteral("the list of columns (%1)").arg(saved.Error));
        return false;
    }
    const QStringList lines = RecsLines(Context.ResultsTree(), Rows, columns, [this] { StepDone(); });
    if (const TKWCipherResult saved = SaveEncryptedList(lines, folder.filePath(QStringLiteral("Recs.dat"))); !saved) {
        qCWarning(lcClientExport) << "Recs.dat not written:" << saved.Error;
        Skipped.append(QStringLiteral("the list of records (%1)").arg(saved.Error));
        return false;
    }
    return true;
}

void TExportAllData::WriteIcons(const QString& Export, QStringList& Skipped)
{
    const QDir folder(Export);
    // The program's icon, as its tray icon shows it.
    const QIcon own = QApplication::windowIcon().isNull() ? QApplication::style()->standardIcon(QStyle::SP_ComputerIcon)
                                                          : QApplication::windowIcon();
    // Saved under the same name that WriteAutorunAndID gives on the "icon=" line, so a change to
    // one needs the other. A negative result from SaveIconToFile is taken as failure.
    if (own.isNull() || SaveIconToFile(folder.filePath(Title() + QStringLiteral(".ico")),
                                       own.pixmap(32, 32).toImage()) < 0) {
        qCWarning(lcClientExport) << "The program's icon was not written into" << Export;
        Skipped.append(QStringLiteral("the program's icon"));
    }
    const QString images = folder.filePath(QStringLiteral("Images"));
    QDir().mkpath(images);
    const TreeGridModel* items = DTIcons.Items();
    const QList<QPixmap> pictures = DTIcons.Icons();
    int failed = 0;
    for (int at = 0; items && at < items->rowCount(); ++at) {
        const TreeGridRow& item = items->row(items->index(at, 0));
        const QString name = QDir(images).filePath(QString::number(item.tag) + QStringLiteral(".ico"));
        // The image index is checked against the list before it is used, so an item without a
        // picture counts as failed and does not read past the end.
        if (item.imageIndex < 0 || item.imageIndex >= pictures.size()
            || SaveIconToFile(name, pictures.at(item.imageIndex).toImage()) < 0) {
            qCWarning(lcClientExport) << "Icon" << item.tag << "was not written";
            ++failed;
        }
        // Failed icons count as steps too; otherwise the bar would stop short of its maximum.
        StepDone();
    }
    if (failed > 0)
        Skipped.append(QStringLiteral("%1 document type icon(s)").arg(failed));
}

void TExportAllData::WriteAutorunAndID(const QString& Export, QStringList& Skipped)
{
    const QDir folder(Export);
    // WriteAnsiLines returns the error text, so an empty result means the file was written.
    if (!WriteAnsiLines(folder.filePath(QStringLiteral("Autorun.inf")),
                        {QStringLiteral("[autorun]"), QStringLiteral("OPEN=") + ExportedViewerName(),
                         QStringLiteral("icon=") + Title() + QStringLiteral(".ico")})
             .isEmpty()) {
        qCWarning(lcClientExport) << "Autorun.inf not written into" << Export;
        Skipped.append(QStringLiteral("\"Autorun.inf\""));
    }
    // The random part, below 2,000,000,000, keeps two exports apart even if they are made at the
    // same moment.
    const QString identity = FloatToStr(Now()) + u'.' + QString::number(QRandomGenerator::global()->bounded(2'000'000'000));
    if (!WriteAnsiLines(folder.filePath(QStringLiteral("Export.ID")), {identity}).isEmpty()) {
        qCWarning(lcClientExport) << "Export.ID not written into" << Export;
        Skipped.append(QStringLiteral("\"Export.ID\""));
    }
}

void TExportAllData::CopyViewer(const QString& Export, QStringList& Skipped)
{
    const QString target = QDir(Export).filePath(ExportedViewerName());
    // QFile::copy does not replace an existing file, so the viewer of an earlier export into this
    // folder has to go first. If it cannot be removed, the copy fails and is reported.
    QFile::remove(target);
    if (!QFile::copy(ViewerSource, target)) {
        qCWarning(lcClientExport) << "The viewer" << ViewerSource << "was not copied into" << Export;
        Skipped.append(QStringLiteral("the viewer program"));
        return;
    }
    // Set outright and not left to what the copy took over from the source: everyone may read and
    // run the viewer, and only the owner may write it.
    QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                      | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
                                      | QFileDevice::ExeOther);
}

// Each way through Generate ends here once the folder exists, either directly or from the download
// loop, so the user gets one closing message.
void TExportAllData::Finish(const QString& Export, const QStringList& Skipped, int FailedDocuments)
{
    QStringList missing = Skipped;
    if (FailedDocuments > 0)
        missing.append(QStringLiteral("%1 document(s) that could not be downloaded").arg(FailedDocuments));
    if (missing.isEmpty()) {
        platform::Dialogs::tell(platform::DialogIcon::Information,
                                QStringLiteral("Export successfully generated at '%1'.").arg(Export), Context.Owner());
        return;
    }
    // Both texts go in with one arg call, so a "%2" inside the folder's path is not replaced by
    // the list of missing parts.
    platform::Dialogs::tell(platform::DialogIcon::Warning,
                            QStringLiteral("Export generated at '%1', but these are missing from it: %2.")
                                .arg(Export, missing.join(QStringLiteral("; "))),
                            Context.Owner());
}

void TExportAllData::StepDone()
{
    ++stepsDone_;
    // Redraws at most about ten times a second, since a repaint for each record would slow a long
    // list. The last step is drawn regardless, so the display ends on "230 / 230".
    if (shown_.elapsed() >= 100 || stepsDone_ == steps_)
        ShowSteps();
}

void TExportAllData::ShowSteps()
{
    shown_.start();
    if (QLabel* label = Context.ActiveStatusLabel()) {
        label->setText(QStringLiteral("%1 / %2").arg(stepsDone_).arg(steps_));
        // Painted at once, because no event loop runs while the lists and icons are written.
        label->repaint();
    }
    if (QProgressBar* bar = Context.ActiveStatusBar()) {
        // A maximum of 0 would make QProgressBar show its busy animation, so an export without any
        // steps uses 1.
        bar->setMaximum(std::max(steps_, 1));
        bar->setValue(stepsDone_);
        bar->repaint();
    }
}
