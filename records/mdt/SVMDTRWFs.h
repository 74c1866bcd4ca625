#pragma once

#include "MDTEditorTab.h"

#include <QString>
#include <QStringList>

class QAction;
class QComboBox;
class QGroupBox;
class QMenu;
class QWidget;
class TSVDTs;
class TSVTP;
class TreeGridView;

// The "&Record Workflow" tab of the MDT editor: the MDT's record workflows, each a set of document
// types with one action and one condition. Every change is stored on the server at once by its own
// request on the editor's request component; the editor hands the replies back through Reply and
// shows the failures itself. The tab lists the workflows each time it is shown.
class TSVMDTRWFs : public TMDTEditorTab {
    Q_OBJECT

public:
    // Sheet is the editor's empty tab sheet, which the tab fills; EditorTP the editor's request
    // component, whose status outputs the requests use.
    TSVMDTRWFs(QWidget* Sheet, TSVTP* EditorTP);
    ~TSVMDTRWFs() override;

    // The replies that belong to this tab: 135 to 141 and 259.
    static bool Handles(TKWMethod Method);
    void Reply(TKWMethod Method, const QString& ResponseText);

    // The tab's show event: asks for the workflows.
    void ListWorkflows();

    // Column indexes of RWFsFTV.
    enum { kName = 1, kAction = 2, kCondition = 3 };

    TreeGridView* RWFsFTV;
    QGroupBox* RWFDTsGB;
    QComboBox* RWFDTsActionCB;
    QComboBox* RWFDTsPermittedCB;
    TreeGridView* RWFDTsFTV;
    QMenu* RWFsPUM;
    QAction* PUMCreateRWF;
    QAction* PUMCopyRWF;
    QAction* PUMModifyRWF;
    QAction* PUMDeleteRWF;
    QMenu* RWFDTsPUM;
    QAction* PUMAddRWFDT;
    QAction* PUMRemoveRWFDT;
    TSVDTs* DTs;

    // The workflow whose document types the group shows; 0 before any was clicked.
    qint64 ClickedID() const { return clickedID_; }

    void PrepareRWFsPUM();
    void PrepareRWFDTsPUM();
    void SelectWorkflow(qint64 ID);
    void CreateClick();
    void CopyClick();
    void ModifyClick();
    void DeleteClick();
    void SettingsChanged();
    void AddDTsClick();
    void RemoveDTsClick();

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void CreateControls(QWidget* Sheet);
    void CreatePopups();
    void Send(TKWMethod Method, const QString& MethodText, const QStringList& Params, const QString& ActiveText);
    QString WorkflowName(qint64 ID) const;

    void Listed(const QString& ResponseText);
    void DTsListed(const QString& ResponseText);
    void Created(const QStringList& Items);
    void Modified(const QStringList& Items);
    void Deleted(const QStringList& Items);
    void DTsAdded(const QStringList& Items);
    void AddWorkflowRow(const QStringList& Cells);

    qint64 clickedID_ = 0;
};
