#pragma once

#include "SVDTs.h"
#include "SVTKWDecs.h"

#include <QModelIndex>
#include <QObject>
#include <QPoint>
#include <QStringList>
#include <QPointer>
#include <QString>

#include <optional>

class QKeyEvent;
class TClassificationFrm;
class TSVDT;
class TSVDTsUIFrm;
class TSVTreeDrag;

// The administration of the document-type tree, offered with the Configuration right only: the
// popup menu's preparation, its keys and the double click; the document types' record windows
// (create, modify, delete) with the tree kept up to date from their replies; copying types,
// setting their default status and active status, exporting them; creating, renaming,
// re-numbering and deleting classifications; moving classifications and types by dragging them.
class TSVDTsCommands : public QObject {
    Q_OBJECT

public:
    explicit TSVDTsCommands(TSVDTsUIFrm& Form);

    // Brings the menu's items up to date for the row under the pointer (none: invalid), which the
    // commands that create act in.
    void PreparePopup(const QModelIndex& PopupRow);
    void PreparePopupAtPointer();
    // The tree's keys after the preparation; true when the key was a command's.
    bool TreeKeyPress(const QKeyEvent* Event);

    void CreateDocumentTypeClick();
    void ModifyDocumentTypeClick();
    void CopyDocumentTypeClick();
    void DeleteDocumentTypeClick();
    // false applies Tutorvale, true CampusVue.
    void CVDocDefaultStatusClick(bool CampusVue);
    // false enables the types, true disables them.
    void ActiveStatusClick(bool Disabled);
    void ClassificationsCreateClick();
    void ClassificationsModifyNameClick();
    void ClassificationsModifyModuleIDClick();
    void ClassificationsDeleteClick();
    void ExportDTsClick();

    // The completions of the record windows the commands open.
    void RecordChanged(const QString& ResponseText, const QStringList& ResponseHeaders, int ID, TSVAction Action);
    // The window's reply to one of the commands' requests; false for a method that is none of theirs.
    bool Replied(TKWMethod Method, const QString& ResponseText, int ID);

    // Any row but a placeholder; the drop decides what may move where.
    void BeginDrag(const QModelIndex& Row);
    void EndDrag();
    std::optional<TSVDTRowKey> DragRow() const { return dragRow_; }
    // The end of a drag over that row (invalid: below the last row): asks, then moves.
    void Drop(const QModelIndex& Target);

    QString ExportFilename;

private:
    // The document types a command changes: the checked ones shown, else the focused one.
    struct TypesAtHand {
        int Checked = 0;
        QStringList IDs;  // in row order
        QString Plural;   // of the checked count
        QString Named;    // "2 Selected Document Types" or "Document Type 'Memo'"
    };

    void ConnectItems();
    void PrepareDocumentTypeItems(const QModelIndex& Focused);
    void PrepareClassificationItems(const QModelIndex& PopupRow);
    void Popup(const QPoint& Where);
    void DoubleClick(const QModelIndex& Row);

    QModelIndex PopupRow() const;
    QModelIndex FocusedDocumentType() const;
    QString NameOf(const QModelIndex& Row) const;
    // The checked document type rows among those shown, in row order.
    QModelIndexList CheckedDocumentTypes() const;
    // None without the right or without such types.
    std::optional<TypesAtHand> TypesToChange() const;
    // The ID of the classification row a new row goes into: "0" for the top level.
    QString PopupClassificationID() const;

    TSVDT* NewRecordWindow(const QString& Caption, const QString& ActiveMsg);
    // Opens a new dialog in place of the last one; the text entered, or none when the user
    // cancelled or left it empty.
    std::optional<QString> AskClassification(const QString& Caption, const QString& Text);
    // Asks, then sends one request for the checked document types or the focused one.
    void SetTypesFlag(const QString& Setting, const QString& Label, TKWMethod Method, const QString& MethodText,
                      const QString& Header, const QString& Value);

    QModelIndex AddRow(const QString& ParentID, const TSVDTRowKey& Key, const QStringList& Cells);
    // A created or copied row from its reply: parent ID, ID, name.
    void Created(const QStringList& Fields, TSVDTRowKind Kind, int ID);
    void Moved(const QStringList& Fields, TSVDTRowKind Kind);
    void ClassificationModified(const QStringList& Fields);
    void WriteExport(const QString& ResponseText);

    TSVDTsUIFrm& form_;
    std::optional<TSVDTRowKey> popupRow_;
    std::optional<TSVDTRowKey> dragRow_;
    QPointer<TClassificationFrm> classificationDialog_;
    TSVTreeDrag* drag_ = nullptr;
};
