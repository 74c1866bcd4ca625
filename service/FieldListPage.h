#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

class QPushButton;
class QToolButton;
class QTreeWidget;
class TreeGridModel;

namespace service {

// The caption of a map's pseudo field code; "Document Type" reads "Document Type Restriction" in
// the maps that only restrict by it (modify and synchronise). "" for a field ID.
QString PseudoFieldCaption(int Code, int ImportType);
// A field's name, or "[UDF Deleted]" when its list no longer holds it.
QString FieldNameOrDeleted(const TreeGridModel* Fields, int ID);
// A map's stored codes as numbers.
QList<int> FieldCodes(const QStringList& Texts);

// A field map page of the map wizards: the Available and Selected lists, ">>" and "<<" (or a
// double click) moving the current entry across, and the up-down pair ordering the map. An entry
// shows its code's caption and carries the code; field IDs show bold. Named after Prefix:
// <Prefix>FTV1, <Prefix>FTV2, <Prefix>AddBtn, <Prefix>RemoveBtn, <Prefix>UD.
class TFieldListPage : public QWidget {
    Q_OBJECT

public:
    TFieldListPage(const QString& Prefix, const QString& Title, QWidget* Parent = nullptr);

    QTreeWidget* Available = nullptr;
    QTreeWidget* Selected = nullptr;
    QPushButton* AddBtn = nullptr;
    QPushButton* RemoveBtn = nullptr;
    QToolButton* UpBtn = nullptr;
    QToolButton* DownBtn = nullptr;

    // The text an entry shows for its code.
    std::function<QString(int Code)> Caption;
    // A field that may not leave the map; none when empty.
    std::function<bool(int Code)> Required;
    // Master-document-type fields of the map (codes above the MDT offset) show blue.
    bool MarkMDTFields = false;

    // Selected shows the map's codes in order; Available what Offered holds besides them.
    void Fill(const QList<int>& Offered, const QList<int>& SelectedCodes);
    // The map as the Selected list orders it.
    QStringList SelectedCodes() const;

private:
    void FillList(QTreeWidget* List, const QList<int>& Codes) const;
    void MoveSelected(QTreeWidget* From, QTreeWidget* To, bool Removing);
    void MoveUpDown(int Step);
};

}  // namespace service
