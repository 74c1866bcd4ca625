#pragma once

#include "CheckInContext.h"

#include <QModelIndex>

#include <functional>

class TMainContext;
class TMainFrm;
class TMainSearch;
class TreeGridModel;

// The main window as the check-in sees it: its request component and status outputs, and the
// results tree of the searches, whose rows the check-in adds, fills and removes through the
// results tree's own routines. The saved search's field filter and its "apply to selected
// records" are the search state's; the row a drop was aimed at and the file waiting in the drop
// menu are kept here, where the drops and the replies of the main request component set and
// clear them.
class TMainCheckInContext : public TCheckInContext {
public:
    explicit TMainCheckInContext(TMainFrm& Main);

    // Asks for the current layout's columns when a reload waits: the rows a check-in wrote take them.
    std::function<void()> ReloadLayout;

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
    void FitUDFColumns(const QString& Config, QList<TResultsRowText>& Rows) override;
    int UDFColumnNamed(const QString& UpperName) const override;
    void RecordsCreated(bool UnderParentRow) override;
    void SyncTypeIcons(bool UnderParentRow) override;
    qint64 FocusedTag() const override;
    QList<qint64> CheckedRecordTags() const override;
    bool ModifySelectedRecords() const override;
    void RetrieveFocusedDocument() override;
    qint64 TargetNode() const override;
    QString DropFile() const override;
    void ReleaseDropFile() override;
    QStringList SavedSearchFieldFilter() const override;
    void ClearSavedSearchFieldFilter() override;
    bool DeleteLocalCopyOnUpload() const override;
    bool SendToRecycleBin() const override;
    QLabel* ActiveStatusLabel() override;
    QProgressBar* ActiveStatusBar() override;

    // The results row the last drop was aimed at: a container or folder row, else 0.
    qint64 Target = 0;
    // The file dropped on a record row, waiting in the drop menu.
    QString Dropped;

private:
    TreeGridModel& Grid() const;
    QModelIndex RowOf(qint64 Tag) const;

    TMainFrm& main_;
    TMainContext& context_;
    TMainSearch& search_;
};
