#pragma once

#include "SVGridForm.h"

#include <QLoggingCategory>
#include <QPixmap>

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class TSVCC;

Q_DECLARE_LOGGING_CATEGORY(lcPeople)

// The columns of the people tree.
inline constexpr int kPeopleCheckColumn = 0;
inline constexpr int kPeopleNameColumn = 1;

// The window of the people tree: organizations above departments above persons, a unit's rows
// loaded when it is first expanded, grouped by unit or not, with a name filter on the top level.
// Shown modally it is the picker of persons and units.
class TSVPeople2UIFrm : public TSVGridForm {
    Q_OBJECT

public:
    TSVPeople2UIFrm();

    QLabel* FilterNameLbl;
    QLineEdit* FilterNameLE;
    QCheckBox* GroupByOUsChk;
    QMenu* PUM;
    QAction* PUMSelectAll;
    QAction* PUMDeselectAll;
    QAction* PUMInvertSelection;
    QAction* PUMCustomizeColumns;
    QAction* PUMClearFilter;
    // 0 select all, 1 deselect all, 2 person, 3 department, 4 organization.
    QList<QPixmap> PUMIL;
    TSVCC* CC;

    // The checked rows among those the tree shows.
    int CheckedCount() const;

    void GroupByOUsChkClick();
    void CustomizeColumnsClick();
    void ClearFilterClick();

    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using ReplyHandler = void (TSVPeople2UIFrm::*)(const QString& ResponseText, const QStringList& ResponseHeaders,
                                                   int ID);

    void CreateColumns();
    void CreatePopup();
    void CreateBottomControls();
    void Expand(const QModelIndex& row);
    void SendLevel(qint64 ParentTag, const QString& Grouped);
    void FilterNameChange(const QString& Text);

    void TPComplete(const QString& ResponseText, const QStringList& ResponseHeaders, int ID);
    void TPFailure(const QString& StatusText, int StatusCode, int ID);
    void LevelArrived(const QString& ResponseText, const QStringList& ResponseHeaders, int ID);
    void ReportNoPeople(int ID);
    void FillLevel(const QList<QStringList>& Rows, int ID);

    ReplyHandler HandlerFor(TKWMethod Method) const;

};
