#pragma once

#include "Dialogs.h"
#include "SVGridForm.h"

#include <QHash>
#include <QLoggingCategory>
#include <QModelIndex>
#include <QPixmap>

#include <functional>

class ListReply;
class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class TSVCC;
class TSVPeople2Bulk;
class TSVPeople2Commands;
class TSVPeople2Profiles;

Q_DECLARE_LOGGING_CATEGORY(lcPeople)

// The columns of the people tree.
inline constexpr int kPeopleCheckColumn = 0;
inline constexpr int kPeopleNameColumn = 1;

// The kinds of row, as their image indexes.
inline constexpr int kPeoplePersonKind = 0;
inline constexpr int kPeopleDepartmentKind = 1;
inline constexpr int kPeopleOrganizationKind = 2;

// A person, department or organization; placeholders and unknown kinds are none of them.
bool IsPeopleKind(int ImageIndex);
bool IsPeopleUnitKind(int ImageIndex);

// The record no command of the tree may delete.
inline constexpr qint64 kProtectedPersonID = 1;

// The tree's commands are offered to administrators only.
bool IsPeopleAdministrator();

// A person shows as "last, first"; when one part is empty the other stands alone.
QString PersonName(const QString& Last, const QString& First);

// One request a command of the tree sends on the window's request component. It carries its own
// header lines and parameters; the header lines of the tree's own loads are kept for them.
struct TSVPeopleCommand {
    TKWMethod Method = TKWMethod::MethodInvalid;
    QString MethodText;
    QString ActiveMsg;
    QStringList PostParams;
    QStringList RequestHeaders;
    int ID = 0;
    bool Download = false;  // GetFile with the request component's save-as settings
};

using TSVPeopleReplyHandler =
    std::function<void(const QString& ResponseText, const QStringList& ResponseHeaders, int ID)>;

// The window of the people tree: organizations above departments above persons, a unit's rows
// loaded when it is first expanded, grouped by unit or not, with a name filter on the top level.
// Shown modally it is the picker of persons and units.
class TSVPeople2UIFrm : public TSVGridForm {
    Q_OBJECT

public:
    TSVPeople2UIFrm();
    ~TSVPeople2UIFrm() override;

    QLabel* FilterNameLbl;
    QLineEdit* FilterNameLE;
    QCheckBox* GroupByOUsChk;
    QMenu* PUM;
    QAction* PUMCreate;
    QAction* PUMCreatePerson;
    QAction* PUMCreateDepartment;
    QAction* PUMCreateOrganization;
    QAction* PUMModifyPerson;
    QAction* PUMCopyPerson;
    QAction* PUMSaveLoginProfile;
    QAction* PUMEMailLoginProfile;
    QAction* PUMAssociations;
    QAction* PUMAssociationsAdd;
    QAction* PUMAssociationsRemove;
    QAction* PUMSecurityFlags;
    QAction* PUMSecurityFlagsAdd;
    QAction* PUMSecurityFlagsRemove;
    QAction* PUMEF_Exclude;
    QAction* PUM_EFExclude_Set;
    QAction* PUM_EFExclude_Clear;
    QAction* PUMLO_DF;
    QAction* PUMLO_DF_EnabledWithRootDFGrouping;
    QAction* PUMLO_DF_EnabledWithoutRootDFGrouping;
    QAction* PUMLO_DF_Disabled;
    QAction* PUMCloneSettings;
    QAction* PUMCloneSettingsSearchOptions;
    QAction* PUMCloneSettingsCustomSearchForm;
    QAction* PUMDeletePerson;
    QAction* PUMExportPeople;
    QAction* PUMSelectAll;
    QAction* PUMDeselectAll;
    QAction* PUMInvertSelection;
    QAction* PUMCustomizeColumns;
    QAction* PUMClearFilter;
    // 0 select all, 1 deselect all, 2 person, 3 department, 4 organization.
    QList<QPixmap> PUMIL;
    TSVCC* CC;
    TSVPeople2Commands* Commands;
    TSVPeople2Bulk* Bulk;
    TSVPeople2Profiles* Profiles;

    // The commands' replies, by method number.
    void SetReplyHandler(TKWMethod Method, TSVPeopleReplyHandler Handler);
    void SendCommand(const TSVPeopleCommand& Command);
    // The box of an empty reply; a unit asked for collapses again.
    void ReportNoPeople(int ID);
    // Raises the list component's OnComplete.
    void NotifyOwner(const QString& ResponseText, const QStringList& ResponseHeaders);

    void GroupByOUsChkClick();
    void CustomizeColumnsClick();
    void ClearFilterClick();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateColumns();
    void CreatePopup();
    void CreateBottomControls();
    void Expand(const QModelIndex& row);
    void SendLevel(qint64 ParentTag, const QString& Grouped);
    void FilterNameChange(const QString& Text);

    void TPComplete(const QString& ResponseText, const QStringList& ResponseHeaders, int ID);
    void TPFailure(const QString& StatusText, int StatusCode, int ID);
    void LevelArrived(const QString& ResponseText, const QStringList& ResponseHeaders, int ID);
    void FillLevel(const ListReply& Rows, int ID);

    QHash<TKWMethod, TSVPeopleReplyHandler> replyHandlers_;
};
