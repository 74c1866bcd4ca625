#pragma once

#include "SVTKWDecs.h"

#include <QList>
#include <QObject>
#include <QString>

#include <optional>

class QModelIndex;
class TSVPeople2UIFrm;

// The rows a bulk command acts on, in row order.
struct TSVPeopleTargets {
    QList<qint64> IDs;
    bool Checked = false;  // rows were checked; else the focused row alone
};

// The tree's bulk settings: associations, security flags, hidden classifications and layout
// dynafoldering of many persons at once, copying the signed-in user's search settings to them, and
// the export of every person to a CSV file. None of the replies changes the tree.
class TSVPeople2Bulk : public QObject {
    Q_OBJECT

public:
    explicit TSVPeople2Bulk(TSVPeople2UIFrm& Form);

    // Every shown checked person, or the focused row when none is checked and it is a person.
    // Without one the user is told so and nothing is sent.
    std::optional<TSVPeopleTargets> PersonTargets() const;
    // Every shown checked row, or the focused row when none is checked. A checked unit refuses the
    // command in a box.
    std::optional<TSVPeopleTargets> CheckedPersons() const;

    void AssociationsClick(bool Add);
    void SecurityFlagsClick(bool Add);
    // Set asks for the classifications to hide; Clear sends none.
    void HiddenClassificationsClick(bool Set);
    // 0 includes the root dynafolder grouping, 1 excludes it, 2 disables layout dynafoldering.
    void LayoutDynafolderingClick(int Operation);
    void CloneSettingsClick(TKWMethod Method);
    void ExportPeopleClick();

    // Offered again at the next export.
    QString ExportFileName;

private:
    void ConnectItems();
    bool IsPerson(const QModelIndex& Row) const;
    void SendPicked(TKWMethod Method, const QString& MethodText, const QString& Doing,
                    const TSVPeopleTargets& Targets, const QList<qint64>& Picked);
    // "<n> Selected People" or "Person '<name>'".
    QString Whom(const TSVPeopleTargets& Targets) const;
    QString ManyOrOne(const TSVPeopleTargets& Targets, const QString& Many, const QString& One) const;
    void ExportReplied(const QString& ResponseText, const QStringList& ResponseHeaders, int ID);
    void CloneReplied(const QString& Done);

    TSVPeople2UIFrm& form_;
};
