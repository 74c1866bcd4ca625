#pragma once

#include "SVGridForm.h"

#include <QList>
#include <QModelIndex>
#include <QPixmap>

#include <optional>

class ListReply;
class QAction;
class QCheckBox;
class QMenu;
class TSVCC;
class TSVDTsCommands;

// The columns of the document-type tree.
inline constexpr int kDTCheckColumn = 0;
inline constexpr int kDTNameColumn = 1;
inline constexpr int kDTCodeColumn = 2;

// One request of the window's commands. Each goes out on the window's request component with its
// own header lines only: none is left from an earlier request. Braced, so a command names only the
// members it sets.
struct TSVDTsRequest {
    TKWMethod Method = TKWMethod::MethodInvalid;
    std::optional<QString> MethodText{};  // none: the text the window's last request left
    QString ActiveMsg{};                  // none: the list's own
    QStringList PostParams{};
    QStringList RequestHeaders{};
    int ID = 0;
};

// The window of the document types, flat or grouped by classification. Classifications load their
// contents when first expanded; the window's later requests reuse what its component handed it.
// With the Configuration right it administers the types and classifications (TSVDTsCommands);
// shown modally it is the document-type picker of the client.
class TSVDTsUIFrm : public TSVGridForm {
    Q_OBJECT

public:
    TSVDTsUIFrm();
    ~TSVDTsUIFrm() override;

    QPushButton* RefreshBtn;
    QCheckBox* GroupByClassificationsChk;
    QMenu* PUM;
    QAction* PUMCreateDocumentType;
    QAction* PUMModifyDocumentType;
    QAction* PUMCopyDocumentType;
    QAction* PUMHopperlyCVDocDefaultStatus;
    QAction* PUMHopperlyCVDocDefaultStatusTV;
    QAction* PUMHopperlyCVDocDefaultStatusCV;
    QAction* PUMEF_Exclude;
    QAction* PUMEF_Exclude_Enabled;
    QAction* PUMEF_Exclude_Disabled;
    QAction* PUMDeleteDocumentType;
    QAction* PUMClassifications;
    QAction* PUMClassificationsCreate;
    QAction* PUMClassificationsModifyName;
    QAction* PUMClassificationsModifyModuleID;
    QAction* PUMClassificationsDelete;
    QAction* PUMExportDTs;
    QAction* PUMSelectAll;
    QAction* PUMDeselectAll;
    QAction* PUMInvertSelection;
    QAction* PUMCustomizeColumns;
    // 0 select all, 1 deselect all, 2 a classification.
    QList<QPixmap> PUMIL;
    TSVCC* CC;
    TSVDTsCommands* Commands;

    bool ForFiles = false;
    bool SelectClassifications = false;

    // The whole list again, grouped or not as the check box says.
    void Refresh();
    void SendCommand(const TSVDTsRequest& Request);
    // Raises the list component's OnComplete.
    void NotifyOwner(const QString& ResponseText, const QStringList& ResponseHeaders);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateColumns();
    void CreatePopup();
    void CreateBottomControls();
    void Expand(const QModelIndex& row);
    void TPComplete(const QString& ResponseText, const QStringList& ResponseHeaders, int ID);
    void TPFailure(const QString& StatusText, int StatusCode, int ID);
    void ReportNoChildren(int ID);
    void FillFlat(const ListReply& rows);
    void FillGrouped(const ListReply& rows, int ID);
};
