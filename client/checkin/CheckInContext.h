#pragma once

#include "SVEntryForm.h"

#include <QList>
#include <QString>
#include <QStringList>

class QLabel;
class QProgressBar;
class QWidget;
class TSVTP;

// What a check-in needs of the main window, and nothing more: the session's request component,
// the results rows it adds, changes and removes (found by tag), the row a command or drop was
// aimed at, the dropped file, the saved search's field filter and the status outputs. The main
// window hands one out; tests hand in their own.
class TCheckInContext {
public:
    virtual ~TCheckInContext() = default;

    // The session's request component (`TP`): its connection is what a check-in copies.
    virtual TSVTP* SessionTP() = 0;
    virtual QWidget* OwnerWindow() = 0;
    virtual bool CRCMode() const = 0;

    // Results rows by tag (record ID; container ID + kContainerTagOffset).
    virtual bool HasResultsRow(qint64 Tag) const = 0;
    virtual QString ResultsCell(qint64 Tag, int Column) const = 0;
    virtual void SetResultsCell(qint64 Tag, int Column, const QString& Text) = 0;
    virtual QList<qint64> ChildTags(qint64 Tag) const = 0;
    // The row above; 0 for a top-level row.
    virtual qint64 ParentTag(qint64 Tag) const = 0;
    // Adds a row filled from a reply's row text, at the top level (ParentTag 0) or under a row;
    // a container row gets its placeholder child.
    virtual void AddResultsRow(qint64 ParentTag, const TResultsRowText& Row) = 0;
    virtual void AddPlaceholderRow(qint64 ParentTag) = 0;
    // Fills an existing row from a reply's row text; its check cell stays.
    virtual void ChangeResultsRow(const TResultsRowText& Row) = 0;
    virtual void RemoveResultsRow(qint64 Tag) = 0;
    // Rows of a create, copy or modify reply with the user-defined columns of Config joining the
    // tree: a tree that shows rows keeps its columns and each row's cells move under them (see
    // FitUDFCells); an empty tree takes Config's columns.
    virtual void FitUDFColumns(const QString& Config, QList<TResultsRowText>& Rows) = 0;
    // The first user-defined column whose name, upper-cased, is Name; -1 when none.
    virtual int UDFColumnNamed(const QString& UpperName) const = 0;
    // After rows were created: the result layout again, and the document-type icons when the
    // results came from no query.
    virtual void RecordsCreated(bool UnderParentRow) = 0;
    // After a row was changed: the document-type icons, when the results came from no query and
    // the row has no container row shown.
    virtual void SyncTypeIcons(bool UnderParentRow) = 0;

    // The focused results row's tag; 0 when none.
    virtual qint64 FocusedTag() const = 0;
    // Checked record rows, top to bottom.
    virtual QList<qint64> CheckedRecordTags() const = 0;
    virtual bool ModifySelectedRecords() const = 0;
    // Opens the focused row's document when the user asked for that with every check-in form and
    // the row is checked; whether the row's document may be viewed is the popup's to say.
    virtual void RetrieveFocusedDocument() = 0;

    // The row the last drop or command was aimed at; 0 when none.
    virtual qint64 TargetNode() const = 0;
    // The file dropped on a record row that waits in the drop menu; a finished check-in lets it go.
    virtual QString DropFile() const = 0;
    virtual void ReleaseDropFile() = 0;

    virtual QStringList SavedSearchFieldFilter() const = 0;
    virtual void ClearSavedSearchFieldFilter() = 0;

    // The user's preferences for uploaded local files: delete them, and to the trash.
    virtual bool DeleteLocalCopyOnUpload() const = 0;
    virtual bool SendToRecycleBin() const = 0;

    virtual QLabel* ActiveStatusLabel() = 0;
    virtual QProgressBar* ActiveStatusBar() = 0;
};

// Where a new row goes when the row of the container it was created in is not in the tree.
enum class TUnshownContainer {
    // A check-in: at the top level only when the record has no container, else nowhere (the
    // container is not shown, and neither is what it holds).
    TopLevelWhenNone,
    // A copy: at the top level in any case, next to the rows of the results it was made from.
    TopLevel,
};

// The row's user-defined cells, given in the order of ReplyColumns, moved under the tree's
// columns of the same name (compared without regard to case), each empty where the reply has no
// such column. Container rows have no such cells.
void FitUDFCells(TResultsRowText& Row, const QList<TUDFColumn>& ReplyColumns, const QStringList& TreeNames);

// A new row as a create or copy reply places it: under its container row when that row shows its
// children (a container not yet opened gets its placeholder and loads the row when opened), and
// where Unshown says when the container row is not in the tree; never twice.
void PlaceNewResultsRow(TCheckInContext& Context, const QString& ParentContainerID, const TResultsRowText& Row,
                        TUnshownContainer Unshown);
// Whether the row of the container a reply names is in the tree.
bool HasContainerRow(const TCheckInContext& Context, const QString& ContainerID);

// The reply to a document upload written into the results rows it names: file name, dates,
// revision and document status. A portal notification's errors are shown over WarnOwner.
void ApplyUploadedDocuments(TCheckInContext& Context, const QList<TUploadedDocument>& Documents, QWidget* WarnOwner);
