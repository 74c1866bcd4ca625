#pragma once

#include "SVGridComponent.h"

#include <QModelIndex>

#include <memory>

class TSVDTsUIFrm;
class TSVTP;
class TreeGridModel;
class TreeGridView;

// Rows of the document-type tree. Classifications and document types are told apart by kind, not
// by tag: the tag callers read for a classification is 1000000 + its ID, which a document type
// with an ID that large would also have, so the grid keys classification rows elsewhere.
enum class TSVDTRowKind { DocumentType, Classification };

struct TSVDTRowKey {
    TSVDTRowKind Kind = TSVDTRowKind::DocumentType;
    qint64 ID = 0;  // the document type's or the classification's own ID

    bool operator==(const TSVDTRowKey&) const = default;
};

inline constexpr qint64 kClassificationTagBase = 1000000;
inline constexpr int kClassificationImage = 2;

// The grid's own key of a row; never shown to callers.
qint64 DTGridTag(const TSVDTRowKey& Key);
TSVDTRowKey DTRowKey(const TreeGridModel& Grid, const QModelIndex& Row);
// The tag callers read: a document type's ID, or 1000000 + a classification's ID.
qint64 DTRowTag(const TreeGridModel& Grid, const QModelIndex& Row);
QModelIndex FindDTRow(const TreeGridModel& Grid, const TSVDTRowKey& Key);

// What a picker's caller takes after OK: every checked row of the kind it accepts, at any depth,
// or the focused row when none is checked and it is of that kind; single-choice callers take the
// focused row only.
struct TSVDTChosenRow {
    TSVDTRowKey Key;
    qint64 Tag = 0;     // as callers read it
    QStringList Cells;  // cell 1 is the name
};
QList<TSVDTChosenRow> ChosenDTRows(const TreeGridView* Items, TSVDTRowKind Kind, bool AllowSeveral);

// The document types as a flat list or as the tree of classifications: the document-type picker
// of the whole client and the administration window of the types.
class TSVDTs : public TSVGridComponent {
    Q_OBJECT

public:
    explicit TSVDTs(QWidget* Owner);

    // Each returns the modal result when shown modally, else 0.
    int EnumDTs(TSVTP* CallerTP, bool ForFiles, bool Show, bool Modal);
    int EnumDTsByClassification(TSVTP* CallerTP, bool ForFiles, int ClassificationID, bool Show, bool Modal,
                                bool SelectClassifications);
    int Show(bool Modal);

    TSVDTsUIFrm* Form() const;

protected:
    std::unique_ptr<TSVGridForm> NewGridForm() const override;
    void PrepareGridForm(TSVGridForm& Form) override;

private:
    TSVDTsUIFrm& EnsureForm();
    void Send(TSVTP* CallerTP, TKWMethod Method, bool ForFiles, QStringList PostParams);
};
