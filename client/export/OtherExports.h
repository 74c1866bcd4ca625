#pragma once

#include "MainReplies.h"

#include <QList>
#include <QModelIndexList>
#include <QString>
#include <QStringList>

class TDocumentRetrieval;
class TMainContext;
class TreeGridView;

// The columns the metadata export and the e-mail report show: the visible columns in display
// order from the second shown one on (the first is the check column), with their captions.
struct TShownColumn {
    int Column = 0;
    QString Caption;
};
QList<TShownColumn> ShownColumns(const TreeGridView& Tree, const QStringList& UDFNames);
// The document rule: the shown checked rows with a document while a document is checked, else
// the focused row.
QModelIndexList DocumentRuleRows(const TreeGridView& Tree, const QModelIndex& Focused);
// Their record IDs, as the exports the server makes are asked for.
QStringList DocumentRuleIDs(const TreeGridView& Tree, const QModelIndex& Focused);
// A cell as these exports write it: the type's name of a document-type cell, "" for the tree's
// empty mark, any other as shown.
QString ExportedCellText(const QString& Cell, int Column);

// The CSV lines of the metadata export: the captions, then one line per row.
QStringList MetadataLines(const TreeGridView& Tree, const QStringList& UDFNames);
// The HTML table the e-mail reports attach: the captions, then one line per row, an empty cell
// shown as "&nbsp;". Every text is escaped, so a value cannot change the table.
QString HtmlReport(const QString& Title, const QStringList& Captions, const QList<QStringList>& Rows);
// The e-mail report's HTML; the cells are escaped, so a value cannot change the table.
QString ReportHtml(const TreeGridView& Tree, const QStringList& UDFNames, const QString& Title);
// "<Documents>/<title>/Exported Docs/<host>/<database>"; "" when a server name is no plain folder
// name.
QString ExportedDocsFolder(const QString& Documents, const QString& Title, const QString& Host, const QString& DB);

// The event chains of the reply to 334 (Rows: the heading, then one comma text per event) written
// beside Target ("<folder>/<name><extension>"): merged into "<name><Stamp><extension>", or one
// file per group "<group> <name><Stamp><extension>", a group met again appended to without a
// heading. Rows before the first group go to the merged file. The files written, or the error.
struct TEventChainFiles {
    QStringList Files;
    QString Error;
};
TEventChainFiles WriteEventChain(const QString& Target, const QString& Stamp, bool Merged, const QStringList& Rows);

// The exports of the results popup besides Export All Data that need no server beyond the
// documents: metadata to CSV, the documents into a local folder, the dynamic folders' names and
// the e-mail report; and the export by MDT the server makes (268).
class TOtherExports {
public:
    TOtherExports(TMainContext& Context, TDocumentRetrieval& Retrieval, const QString& ReportAddresses);

    void PUMExportMetadatatoCSVClick();
    void PUMExportDocumentsClick();
    void PUMExportDynafolderNamesClick();
    void PUMEmailReportClick();
    void PUMExportDocumentsbyMDTClick();
    TMainReplyEnd ExportDocsByMDTReply(const TMainReply& Reply);
    void PUMExportEventChainClick(bool Merged);
    TMainReplyEnd ExportEventChainReply(const TMainReply& Reply);

private:
    QString AskTarget(const QString& Caption);
    bool LoopRunning() const;
    void SaveAndTell(const QString& FileName, const QStringList& Lines);

    TMainContext& Context;
    TDocumentRetrieval& Retrieval;
    const QString& ReportAddresses;
    QString eventChainTarget_;  // the file the user chose for the event chain on its way
};
