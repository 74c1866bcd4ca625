#pragma once

#include <QList>
#include <QModelIndex>
#include <QString>
#include <QStringList>

#include <optional>

class TMainContext;

// The documents a command hands to the server: the checked rows that hold a document, top to
// bottom as the tree shows them, when any documents are checked; else the focused row when it has
// one. Names are the file names without their size suffix.
struct TSelectedDocuments {
    QStringList IDs;
    QStringList Names;
    QList<QModelIndex> Rows;
    bool Checked = false;
    int Count() const { return int(IDs.size()); }
};

TSelectedDocuments SelectedDocuments(TMainContext& Context);

// "Publish 3 Selected Documents to Portal", or "Publish Document 'a.pdf' (#12) to Portal".
QString DescribedDocuments(TMainContext& Context, const TSelectedDocuments& Documents, const QString& Verb,
                           const QString& Ending);
// Asks the described question; false without documents or on No.
bool ConfirmDocuments(TMainContext& Context, const TSelectedDocuments& Documents, const QString& Verb,
                      const QString& Ending);
// "Publishing 3 Documents to Portal - ...", or the focused document named.
QString RunningDocuments(TMainContext& Context, const TSelectedDocuments& Documents, const QString& Verb,
                         const QString& Ending);

// "<n> Doc<s>", "<n> Document<s>", "<n> Record<s>".
QString Counted(qsizetype Count, const QString& Noun);

// The rows of the listed IDs that exist are no longer checked; with Published their publication
// mark is set too and their type cell written back whole.
void MarkDocumentRows(TMainContext& Context, const QStringList& IDs, std::optional<bool> Published = std::nullopt);
