#pragma once

#include <QDialog>
#include <QString>

#include <optional>

class QPushButton;
class TreeGridView;

// "Record Workflows": the chooser of the workflow to execute on master-document-type records. Made
// for one use and shown modally; the list fills when the server's workflows arrive.
class TRWFsFrm : public QDialog {
    Q_OBJECT

public:
    explicit TRWFsFrm(QWidget* Owner);

    TreeGridView* FTV;
    QPushButton* CancelBtn;
    QPushButton* OKBtn;

    // One row per line of the reply, [workflow ID, name]; the reply of a server without
    // workflows (a single 0x01) adds none.
    void ShowWorkflows(const QString& ResponseText);
    // The focused row's workflow; none without a focused row.
    std::optional<qint64> FocusedWorkflowID() const;
};
