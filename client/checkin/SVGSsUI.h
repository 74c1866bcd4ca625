#pragma once

#include <QDialog>

class QAction;
class QMenu;
class QPushButton;
class TreeGridView;
class TSVGS;
class TSVGSs;
class TSVCC;

// The list of the user's Glimsave instances ("Glimsave"): create, modify, delete, enable and
// disable them. Rows are tagged with the instance number.
class TSVGSsUIFrm : public QDialog {
    Q_OBJECT
public:
    TSVGSsUIFrm(TSVGSs& Owner, QWidget* Parent = nullptr);

    TreeGridView* FTV;
    QPushButton* CloseBtn;
    QMenu* PUM;
    QAction* PUMCreateGS;
    QAction* PUMModifyGS;
    QAction* PUMDeleteGS;
    QAction* PUMEnableInstance;
    QAction* PUMDisableInstance;
    QAction* PUMSelectAll;
    QAction* PUMDeselectAll;
    QAction* PUMInvertSelection;
    QAction* PUMCustomizeColumns;
    TSVCC* CC;

    // The rows again from the instances.
    void Reload();
    // Captions and visibility of the popup's commands for the focused and checked rows.
    void PreparePopup();

    void PUMCreateGSClick();
    void PUMModifyGSClick();
    void PUMDeleteGSClick();
    void PUMEnableInstanceClick();
    void PUMDisableInstanceClick();

    // The editor of an instance, modal; true on OK. Tests replace it.
    std::function<bool(TSVGS& Instance, const QString& Caption)> Edit;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;
    void showEvent(QShowEvent* Event) override;
    void done(int Result) override;

private:
    void AddRow(const TSVGS& Instance);
    void FillRow(qint64 Tag, const TSVGS& Instance);
    qint64 FocusedTag() const;
    QString FocusedName() const;
    // The checked rows' tags from the last row to the first, or the focused row's.
    QList<qint64> TargetTags() const;
    void SetActive(bool Active);
    // The grid's keys after the popup's preparation; true when one ran a command.
    bool TreeKeyPress(QKeyEvent* Event);

    TSVGSs& list_;
    bool placed_ = false;
};
