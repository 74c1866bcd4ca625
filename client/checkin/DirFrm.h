#pragma once

#include <QDialog>
#include <QPointer>

class QFileSystemModel;
class QPushButton;
class QTreeView;

// Picks a folder of this computer. The caller sets the caption, shows it modally and reads
// SelectedPath after OK.
class TDirFrm : public QDialog {
    Q_OBJECT

public:
    explicit TDirFrm(QWidget* Owner = nullptr);

    QString SelectedPath() const;

    QTreeView* Tree;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;

private:
    void SelectionChange();

    QFileSystemModel* folders_;
};

// The picker of the run, created in the start order; nullptr before and after.
extern QPointer<TDirFrm> DirFrm;
