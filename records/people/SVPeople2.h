#pragma once

#include "SVGridComponent.h"
#include "SVTKWDecs.h"

#include <memory>
#include <optional>

class TSVPeople2UIFrm;
class TSVTP;
class TreeGridView;

// The family description of the people tree ("People").
const TSVRecordFamily& People2Family();

// What a picker's caller takes after OK: every checked row in row order (at any depth), or the
// focused row when none is checked. Kind is the row's image index as a people type.
struct TSVPeopleChosenRow {
    qint64 Tag = 0;
    QString Name;  // cell 1
    TKWPeopleType Kind = TKWPeopleType::PTPerson;
};
QList<TSVPeopleChosenRow> ChosenPeopleRows(const TreeGridView* Items);
// The checked rows alone, in row order at any depth.
QList<TSVPeopleChosenRow> CheckedPeopleRows(const TreeGridView* Items);
// The focused row alone, for callers that take one row; none without a focused row.
std::optional<TSVPeopleChosenRow> FocusedPeopleRow(const TreeGridView* Items);

// The persons, departments and organizations in one tree: the people chart and the picker of
// persons and units. A unit's children load when it is first expanded.
class TSVPeople2 : public TSVGridComponent {
    Q_OBJECT

public:
    explicit TSVPeople2(QWidget* Owner);

    // ExistingPeople: comma text of the IDs the caller already lists (possibly empty). The modal
    // result when shown modally, else 0.
    int EnumPeople2(TSVTP* CallerTP, const QString& ExistingPeople, bool Show, bool Modal);

    TSVPeople2UIFrm* Form() const;

protected:
    std::unique_ptr<TSVGridForm> NewGridForm() const override;
};
