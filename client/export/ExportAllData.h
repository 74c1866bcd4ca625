#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QLoggingCategory>
#include <QModelIndexList>
#include <QString>
#include <QStringList>

#include <functional>

class TDocumentRetrieval;
class TMainContext;
class TSVIcons;
class TreeGridView;

Q_DECLARE_LOGGING_CATEGORY(lcClientExport)

// One exported column of the results tree: its number in the row model, and its caption and
// code in "UDFs.dat".
struct TExportColumn {
    int Column = 0;
    QString Caption;
    QString Code;
};

// The visible columns of the tree in display order that an export keeps: the document type, the
// ID, the title, the file name, the record's creation and the user-defined fields (their format
// as the code, a lookup set's written as text).
QList<TExportColumn> ExportColumns(const TreeGridView& Tree, const QStringList& UDFNames,
                                   const QStringList& UDFFormats);
// The shown rows an export takes, top to bottom: no containers, and only checked rows while a
// record is checked.
QModelIndexList ExportedRows(const TreeGridView& Tree);
// The two lines of "UDFs.dat" and the lines of "Recs.dat", before enciphering.
QStringList UDFsLines(const QList<TExportColumn>& Columns);
// Progress hears of every row done.
QStringList RecsLines(const TreeGridView& Tree, const QModelIndexList& Rows, const QList<TExportColumn>& Columns,
                      const std::function<void()>& Progress = {});

// The lines as the suite's text files hold them: Windows-1252, each ended by CR LF; an existing
// file is replaced only once the new one is whole. The error's text, "" on success.
QString WriteAnsiLines(const QString& FileName, const QStringList& Lines);

// The viewer's name in an export folder: the application title, blanks as "_", then "_Viewer".
QString ExportedViewerName();
// What an export copies besides the documents, in bytes: the viewer program.
qint64 CopiedFilesSize(const QString& Viewer);

// Export All Data: the results with their documents, the icons and the viewer in one folder the
// viewer opens. What could not be written is skipped, logged and named in the closing box.
class TExportAllData {
public:
    TExportAllData(TMainContext& Context, TDocumentRetrieval& Retrieval, TSVIcons& DTIcons);

    // The viewer program the export copies: the one the client finds (ViewerProgram).
    QString ViewerSource;

    void PUMExportAllDataClick();
    // Everything after the window: creates "<Folder>/<Title>" and fills it. False when the folder
    // could not be made (the user has been told).
    bool Generate(const QString& Folder, const QString& Title);

private:
    bool WriteLists(const QString& Export, const QModelIndexList& Rows, QStringList& Skipped);
    void WriteIcons(const QString& Export, QStringList& Skipped);
    void WriteAutorunAndID(const QString& Export, QStringList& Skipped);
    void CopyViewer(const QString& Export, QStringList& Skipped);
    void Finish(const QString& Export, const QStringList& Skipped, int FailedDocuments);
    // "k / n" in the active status outputs while the rows and the icons are written, k the ones
    // done. Only the outputs repaint: no event may run meanwhile, since a reply that changed the
    // results would pull the rows from under the export.
    void ShowSteps();
    void StepDone();

    int stepsDone_ = 0;
    int steps_ = 0;
    QElapsedTimer shown_;

    TMainContext& Context;
    TDocumentRetrieval& Retrieval;
    TSVIcons& DTIcons;
};
