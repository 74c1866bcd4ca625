#pragma once

#include "CheckInContext.h"

#include <QModelIndex>

class TMainFrm;
class TreeGridModel;

// The main window as the check-in sees it, over its request component, its results tree and its
// status bar. It keeps the target row, the dropped file and the field filter itself until the
// main window's commands and saved searches hand them over.
class TMainCheckInContext : public TCheckInContext {
public:
    explicit TMainCheckInContext(TMainFrm& Main);

    TSVTP* SessionTP() override;
    QWidget* OwnerWindow() override;
    bool CRCMode() const override;
    bool HasResultsRow(qint64 Tag) const override;
    QString ResultsCell(qint64 Tag, int Column) const override;
    void SetResultsCell(qint64 Tag, int Column, const QString& Text) override;
    QList<qint64> ChildTags(qint64 Tag) const override;
    qint64 ParentTag(qint64 Tag) const override;
    void AddResultsRow(qint64 ParentTag, const TResultsRowText& Row) override;
    void AddPlaceholderRow(qint64 ParentTag) override;
    void ChangeResultsRow(const TResultsRowText& Row) override;
    void RemoveResultsRow(qint64 Tag) override;
    void SetResultsRowFileIcon(qint64 Tag, const QString& FileName) override;
    void ApplyUDFColumns(const QString& Config) override;
    int UDFColumnNamed(const QString& UpperName) const override;
    void RecordsCreated(bool UnderParentRow) override;
    qint64 FocusedTag() const override;
    QList<qint64> CheckedRecordTags() const override;
    bool ModifySelectedRecords() const override;
    qint64 TargetNode() const override;
    QString DropFile() const override;
    void ReleaseDropFile() override;
    QStringList SavedSearchFieldFilter() const override;
    void ClearSavedSearchFieldFilter() override;
    bool DeleteLocalCopyOnUpload() const override;
    bool SendToRecycleBin() const override;
    QLabel* ActiveStatusLabel() override;
    QProgressBar* ActiveStatusBar() override;

    qint64 Target = 0;
    QString Dropped;
    QStringList FieldFilter;
    bool ApplyToSelected = false;

private:
    TreeGridModel& Grid() const;
    QModelIndex RowOf(qint64 Tag) const;

    TMainFrm& main_;
};
