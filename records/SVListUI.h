#pragma once

#include "SVGridForm.h"

#include <QAction>

#include <functional>

class QMenu;
class QPushButton;
class TSVCC;
class TSVRecord;
class TreeGridView;

// The window of all records of a family: one row per record, tagged with its ID, with a check
// column. With the configuration right it creates, modifies and deletes records through record
// windows whose completions update the rows; shown modally it is a picker.
class TSVListUIFrm : public TSVGridForm {
    Q_OBJECT

public:
    explicit TSVListUIFrm(const TSVRecordFamily& Family);
    ~TSVListUIFrm() override;

    QMenu* PUM;
    QAction* PUMCreate;
    QAction* PUMModify;
    QAction* PUMDelete;
    QAction* PUMSelectAll;
    QAction* PUMDeselectAll;
    QAction* PUMInvertSelection;
    QAction* PUMCustomizeColumns;
    TSVCC* CC;

    int CheckedCount() const;
    // Where the record windows opened from this list keep their placement.
    QString RecordKey() const;

    // Brings the popup's entries up to date with the rows and the user's right.
    void UpdatePopup();
    void CreateClick();
    void ModifyClick();
    void DeleteClick();
    void CustomizeColumnsClick();
    void RecordChanged(const QString& ResponseText, const QStringList& ResponseHeaders, int ID, TSVAction Action);

protected:
    // A record component of the family, owned by this window.
    virtual TSVRecord* NewRecord() = 0;
    // Deletes the checked rows from the bottom up, or else the focused row, one DeleteOne each
    // until one returns mrIgnore. Rows are found by tag each time: while a record window waits
    // modally, its replies and those of other windows remove rows.
    void DeleteRows(bool Checked, qint64 FocusedTag,
                    const std::function<int(const QModelIndex& Row, qint64 Tag)>& DeleteOne);

    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateColumns();
    void CreatePopup();
    bool TreeKeyPress(QKeyEvent* event);
    TSVRecord* NewRecordWindow(const QString& Caption);
    // The fields are a reply row's cells (ListReplyRow) or a record's own comma text (QStringList).
    template <typename Fields>
    void FillRow(const QModelIndex& row, const Fields& fields, int firstField);
    void TPComplete(const QString& ResponseText, const QStringList& ResponseHeaders, int ID);
    void TPFailure(const QString& StatusText, int StatusCode, int ID);
    QString FocusedName() const;

};
