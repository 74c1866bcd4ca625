#pragma once

#include "SVTKWDecs.h"

#include <QDialog>
#include <QPointer>

#include <functional>

class QMenu;
class QPushButton;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TreeGridView;

// "Customize Columns": one row per movable column of a tree-grid, in the grid's column order, its
// check box the column's visibility. Every change goes to the grid at once; there is no cancel.
// The window keeps only its own placement.
class TSVCCUIFrm : public QDialog {
    Q_OBJECT

public:
    explicit TSVCCUIFrm(QWidget* parent = nullptr);

    // The component's settings and position, copied in before each showing.
    TSVUISettings Settings;
    TSVUIPosition Position;
    QPointer<TreeGridView> FTV;

    void SelectAllClick();
    void DeselectAllClick();
    void InvertSelectionClick();
    // The up-down: the selected column changes places with its neighbour in the list.
    void MoveUpClick();
    void MoveDownClick();

    void setVisible(bool visible) override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void reject() override;
    void done(int result) override;

private:
    void CreateControls();
    void PlaceForm();
    bool RestorePlacement();
    void SavePlacement();
    void FillList();
    void SelectRow(int row);
    void ApplyCheck(QTreeWidgetItem* item);
    void SetAllChecks(const std::function<bool(bool)>& checkedAfter);
    void MoveSelected(int step);
    void OpenPopup(const QPoint& globalPosition);
    bool Remembers() const { return Settings.Persistent && Settings.ImplicitOverrideUI; }

    QTreeWidget* LV = nullptr;
    QWidget* UD = nullptr;
    QToolButton* UpBtn = nullptr;
    QToolButton* DownBtn = nullptr;
    QPushButton* DoneBtn = nullptr;
    QMenu* PUM = nullptr;
    bool filling_ = false;
};
