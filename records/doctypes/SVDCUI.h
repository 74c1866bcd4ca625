#pragma once

#include "SVRecordUI.h"

class QAction;
class QMenu;
class QTreeWidget;
class QTreeWidgetItem;
class TSVLUS;

// The cubbet's editor: its name and the server path chosen in a tree of the server's drives and
// folders, loaded level by level as nodes open, in which new server folders can be made. For the
// portal's cubbet a field lookup takes the name's place.
class TSVDCUIFrm : public TSVRecordUIFrm {
    Q_OBJECT

public:
    TSVDCUIFrm();

    QLabel* PathLbl;
    QLineEdit* PathTxt;
    QTreeWidget* TV;
    TSVLUS* UDFLUS;
    QMenu* PUM;
    QAction* PUMCreateFolder;
    // The folder tree's requests. They have their own component so that browsing never stops a
    // create or modify already sent: the record's requests and its ID stay on TP.
    TSVTP* FolderTP;

    bool Kelmarsh() const { return kelmarsh_; }

    void PrepareViewDC(bool Kelmarsh);
    void PrepareCreateDC();
    void OKBtnClick() override;
    // Brings the folder command up to date with the selected node.
    void PUMPopup();
    void PUMCreateFolderClick();

    void done(int result) override;
    void setVisible(bool visible) override;

    // "C:" for a drive node shown as "Local Disk (C:)"; "C:\Data\Scans" for a folder below it.
    static QString ServerPath(const QTreeWidgetItem* Node);

protected:
    bool InputComplete() const override;
    QStringList WireFields() const override;
    void LoadReply(const QStringList& Fields) override;
    void showEvent(QShowEvent* event) override;

private:
    void CreateNameRow();
    void CreateTree();
    void CreatePathRow();
    void ShowModeFields();
    void RecordShown();
    void RequestDrives();
    void TVExpanded(QTreeWidgetItem* Node);
    void TVChange(QTreeWidgetItem* Node);
    void SendFolderRequest(TKWMethod Method, const QString& MethodText, const QString& ActiveMsg,
                           const QStringList& Params, int RequestID);
    void FolderComplete(const QString& ResponseText, int ID);
    void FolderFailure(const QString& StatusText, int StatusCode, int ID);
    void DrivesLoaded(const QString& ResponseText);
    void SubfoldersLoaded(const QString& ResponseText, int NodeID);
    void FolderCreated(const QString& Name, int NodeID);
    QTreeWidgetItem* NewNode(QTreeWidgetItem* Parent, const QString& Text, int Image, bool HasSubfolders);
    QTreeWidgetItem* Node(int NodeID) const;

    bool kelmarsh_ = false;
    int nextNodeID_ = 0;
};
