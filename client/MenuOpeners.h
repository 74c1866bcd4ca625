#pragma once

#include <QLoggingCategory>
#include <QString>

class QAbstractButton;
class QAction;
class QMenu;
class QWidget;
class TSVTP;
struct TKWSessionMenus;
struct TMainComponents;

Q_DECLARE_LOGGING_CATEGORY(lcMenuOpeners)

// The menu items and toolbar buttons that open the administration windows and the other forms.
// The main window builds them with their names and captions; the openers connect, show and
// caption them.
struct TMenuOpenerItems {
    // Administration > Documents.
    QMenu* DocumentTypes1 = nullptr;
    QAction* DocumentTypes2 = nullptr;
    QAction* MasterDocumentType1 = nullptr;
    QAction* UserDefinedFields1 = nullptr;
    QAction* DocumentCubbets1 = nullptr;
    QAction* Icons1 = nullptr;
    QAction* PhysicalLocations1 = nullptr;
    QAction* RetentionSchedules1 = nullptr;
    QAction* COMgmt = nullptr;
    // Administration > Security.
    QMenu* Security1 = nullptr;
    QAction* SecurityLevels1 = nullptr;
    QAction* SecurityCaveats1 = nullptr;
    QAction* Holds1 = nullptr;
    QAction* MainMenuAdminSecurityUserEventLog = nullptr;
    // Administration.
    QAction* PeopleChart1 = nullptr;
    QAction* MasterDocumentType2 = nullptr;
    QAction* MainMenuUserDefinedLookupSets = nullptr;
    QAction* CVQueue = nullptr;
    QAction* MenuAdministrationKelmarsh = nullptr;
    // Portal.
    QAction* MainMenuPortalGuests = nullptr;
    QAction* MainMenuPortalConfig = nullptr;
    // File.
    QAction* MenuFileMDTChart = nullptr;
    QAction* MenuFileAddMDT = nullptr;
    QAction* MainMenuFileAlerts = nullptr;
    // Toolbar.
    QAction* MDTRecsTBtn = nullptr;
    QAction* CreateMDTRecTBtn = nullptr;
    QAction* AlertsTBtn = nullptr;
    // The search page's "My Search" tab.
    QAbstractButton* CustomizeSearchFormBtn = nullptr;
};

// What the openers reach of the main window: the window the components are placed over, whose
// Name begins each component's settings key, its request component TP, whose connection every
// opened window copies, and the components the window shares.
struct TMenuOpenersContext {
    QWidget* Window = nullptr;
    TSVTP* TP = nullptr;
    TMainComponents* Components = nullptr;
};

// Each opener gives its component the settings key "Software\Tolvaine\<title>\<window>\<component>",
// so every window keeps its own placement and columns, and opens it with TP as the caller; or it
// shows a form that lives as long as the program.
class TMenuOpeners {
public:
    TMenuOpeners(const TMenuOpenersContext& Context, const TMenuOpenerItems& Items);

    void Button1Click();  // user-defined fields, every format
    void Button2Click();  // document cubbets
    void Button3Click();  // icons
    void Button4Click();  // security levels
    void Button5Click();  // security flags
    void Button6Click();  // people chart
    void Button7Click();  // physical locations
    void Button8Click();  // document types
    void MasterDocumentType1Click();
    void MasterDocumentType2Click();
    void MDTRecsTBtnClick();
    void MenuFileMDTChartClick();
    void CreateMDTRecTBtnClick();
    void MenuFileAddMDTClick();
    void Holds1Click();
    void RetentionSchedules1Click();
    void COMgmtClick();
    void MainMenuAdminSecurityUserEventLogClick();
    void CVQueueClick();
    void MenuAdministrationKelmarshClick();
    void MainMenuPortalGuestsClick();
    void MainMenuPortalConfigClick();
    void MainMenuUserDefinedLookupSetsClick();
    void MainMenuFileAlertsClick();
    void AlertsTBtnClick();
    void CustomizeSearchFormBtnClick();  // the user's own search form

    // Shows the items the session's rights and edition allow.
    void ApplyMenus(const TKWSessionMenus& Menus);
    // The master document type's name in the items, hints and components that carry it.
    void ApplyMDTName(const QString& Name);

private:
    void Connect();
    template <class Component>
    Component& Keyed(Component* Aim) const;
    void OpenUDFs(int RestrictToFormat, bool SansBoundUDFs);
    void OpenMDTRecs(bool CreateRecord);

    TMenuOpenersContext context_;
    TMenuOpenerItems items_;
};
