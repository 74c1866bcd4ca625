#pragma once

#include "SVTKWDecs.h"

#include <QModelIndex>
#include <QObject>
#include <QPoint>

class QKeyEvent;
class TSVPeople2UIFrm;
class TSVRecord;
class TSVTreeDrag;

// The administrative commands of the people tree: the popup menu's preparation, the keys and the
// double click, the record windows of persons, departments and organizations with the tree kept
// up to date from their replies, copying a person and moving one by dragging it onto a unit.
class TSVPeople2Commands : public QObject {
    Q_OBJECT

public:
    explicit TSVPeople2Commands(TSVPeople2UIFrm& Form);

    // Brings the menu's items up to date for the row the popup or a key acts on (none: invalid).
    void PreparePopup(const QModelIndex& PopupRow);
    // The tree's keys after the preparation; true when the key was a command's.
    bool TreeKeyPress(const QKeyEvent* Event);

    void CreateClick(int Kind);
    void ModifyClick();
    void DeleteClick();
    void CopyPersonClick();
    void RecordChanged(const QString& ResponseText, const QStringList& ResponseHeaders, int ID, TSVAction Action);

    // A person row only; units are not dragged.
    void BeginDrag(const QModelIndex& Row);
    void EndDrag();
    qint64 DragSource() const { return dragSource_; }
    // The end of a drag over that row (invalid: empty space): asks, then moves the person.
    void DropPerson(const QModelIndex& DropRow);

private:
    void ConnectItems();
    void SetKindCaptions(const QModelIndex& Focused, int Checked);
    void HideFromOtherRoles();
    void Popup(const QPoint& Where);
    void DoubleClick(const QModelIndex& Row);

    TSVRecord* NewRecordWindow(int Kind, const QString& Caption);
    void DeleteChecked(const QString& KindWord, int Checked);
    int DeleteRecord(TSVRecord& Record, qint64 Tag);
    void RecordCreated(qint64 Created, const QStringList& Fields);
    void RecordRemoved(qint64 ID);

    void CopyReplied(const QString& ResponseText, const QStringList& ResponseHeaders, int ID);
    void MoveReplied(const QString& ResponseText, const QStringList& ResponseHeaders, int ID);
    QModelIndex AddPersonRow(const QModelIndex& Parent, qint64 Tag, const QString& Name, const QString& Checked);

    QString FocusedName() const;
    QModelIndex PopupRow() const;

    TSVPeople2UIFrm& form_;
    // The kind (0 person, 1 department, 2 organization) the last preparation or double click
    // looked at: the kind of record window a command opens.
    int targetKind_ = 0;
    QString kindWord_;
    qint64 popupTag_ = 0;  // 0: no row
    qint64 dragSource_ = 0;
    TSVTreeDrag* drag_ = nullptr;
};
