/*
 * Turns clicks on menu items, toolbar buttons and one search-page button into open windows. The
 * constructor copies the context and the items and connects them, and from then on each click runs
 * one method of the class. Most of these methods give a shared component its settings key through
 * Keyed and then open it with the main window's TP; a few bring a long-lived form to the front
 * through ShowForm. Two further entry points change the items themselves: ApplyMenus shows or
 * hides them by the session's rights, and ApplyMDTName puts the master document type's name into
 * captions, hints and components.
 */
#include "MenuOpeners.h"

#include "AlertsFrm.h"
#include "CVFrm.h"
#include "MainComponents.h"
#include "SVMDT.h"
#include "SVMDTCI.h"
#include "COMgmtFrm.h"
#include "PendingForms.h"
#include "UELFrm.h"
#include "SVDC.h"
#include "SVDCs.h"
#include "SVDTs.h"
#include "SVGuests.h"
#include "SVHolds.h"
#include "SVIcons.h"
#include "SVIconsUI.h"
#include "SVMDTQuery.h"
#include "SVMDTRecs.h"
#include "SVMSF.h"
#include "SVPLs.h"
#include "SVPeople2.h"
#include "SVPortal.h"
#include "SVRSs.h"
#include "SVRecordFamily.h"
#include "SVSCs.h"
#include "SVSLs.h"
#include "SVTKWProfiles.h"
#include "SVTP.h"
#include "SVUDFs.h"
#include "SessionReply.h"

#include <QAbstractButton>
#include <QAction>
#include <QMenu>
#include <QWidget>

Q_LOGGING_CATEGORY(lcMenuOpeners, "stavlin.client.menuopeners")

namespace {

// These names stand in for bare true arguments in the calls below, where several flags follow one
// another.
constexpr bool kShow = true;
constexpr bool kModal = true;
// Passed as RestrictToFormat when the list is not narrowed to one TKWUDFFormat.
constexpr int kEveryFormat = -1;

// The forms that live as long as the program open where they are; a run without one (a test that
// made only the main window) says so rather than doing nothing.
void ShowForm(QWidget* Form, const char* Name)
{
    if (!Form) {
        qCWarning(lcMenuOpeners) << "The window" << Name << "was not created in this run";
        return;
    }
    // show() does nothing for a window that is already visible, so raise() and activateWindow()
    // are what bring an open but covered form to the front.
    Form->show();
    Form->raise();
    Form->activateWindow();
}

// The item is both sender and context object, so the connection ends with the item. The lambda
// keeps a plain pointer to the openers, which therefore have to live as long as the items can be
// triggered. The checked state that triggered carries is dropped.
void OnTrigger(QAction* Item, TMenuOpeners* Openers, void (TMenuOpeners::*Click)())
{
    QObject::connect(Item, &QAction::triggered, Item, [Openers, Click] { (Openers->*Click)(); });
}

}  // namespace

// Both structs are copied, so the items must be filled in before this runs; a pointer set in the
// caller's struct later is not seen here. The connections hold this object's address, so clicks go
// to this object and not to a copy of it.
TMenuOpeners::TMenuOpeners(const TMenuOpenersContext& Context, const TMenuOpenerItems& Items)
    : context_(Context), items_(Items)
{
    Connect();
}

void TMenuOpeners::Connect()
{
    OnTrigger(items_.UserDefinedFields1, this, &TMenuOpeners::Button1Click);
    OnTrigger(items_.DocumentCubbets1, this, &TMenuOpeners::Button2Click);
    OnTrigger(items_.Icons1, this, &TMenuOpeners::Button3Click);
    OnTrigger(items_.SecurityLevels1, this, &TMenuOpeners::Button4Click);
    OnTrigger(items_.SecurityCaveats1, this, &TMenuOpeners::Button5Click);
    OnTrigger(items_.PeopleChart1, this, &TMenuOpeners::Button6Click);
    OnTrigger(items_.PhysicalLocations1, this, &TMenuOpeners::Button7Click);
    OnTrigger(items_.DocumentTypes2, this, &TMenuOpeners::Button8Click);
    OnTrigger(items_.MasterDocumentType1, this, &TMenuOpeners::MasterDocumentType1Click);
    OnTrigger(items_.MasterDocumentType2, this, &TMenuOpeners::MasterDocumentType2Click);
    OnTrigger(items_.MDTRecsTBtn, this, &TMenuOpeners::MDTRecsTBtnClick);
    OnTrigger(items_.MenuFileMDTChart, this, &TMenuOpeners::MenuFileMDTChartClick);
    OnTrigger(items_.CreateMDTRecTBtn, this, &TMenuOpeners::CreateMDTRecTBtnClick);
    OnTrigger(items_.MenuFileAddMDT, this, &TMenuOpeners::MenuFileAddMDTClick);
    OnTrigger(items_.Holds1, this, &TMenuOpeners::Holds1Click);
    OnTrigger(items_.RetentionSchedules1, this, &TMenuOpeners::RetentionSchedules1Click);
    OnTrigger(items_.COMgmt, this, &TMenuOpeners::COMgmtClick);
    OnTrigger(items_.MainMenuAdminSecurityUserEventLog, this, &TMenuOpeners::MainMenuAdminSecurityUserEventLogClick);
    OnTrigger(items_.CVQueue, this, &TMenuOpeners::CVQueueClick);
    OnTrigger(items_.MenuAdministrationKelmarsh, this, &TMenuOpeners::MenuAdministrationKelmarshClick);
    OnTrigger(items_.MainMenuPortalGuests, this, &TMenuOpeners::MainMenuPortalGuestsClick);
    OnTrigger(items_.MainMenuPortalConfig, this, &TMenuOpeners::MainMenuPortalConfigClick);
    OnTrigger(items_.MainMenuUserDefinedLookupSets, this, &TMenuOpeners::MainMenuUserDefinedLookupSetsClick);
    OnTrigger(items_.MainMenuFileAlerts, this, &TMenuOpeners::MainMenuFileAlertsClick);
    OnTrigger(items_.AlertsTBtn, this, &TMenuOpeners::AlertsTBtnClick);
    // This is a button and not an action, so it reports clicked instead of triggered and cannot go
    // through OnTrigger. It may also be left null, and then nothing is connected.
    if (items_.CustomizeSearchFormBtn)
        QObject::connect(items_.CustomizeSearchFormBtn, &QAbstractButton::clicked, items_.CustomizeSearchFormBtn,
                         [this] { CustomizeSearchFormBtnClick(); });
}

// Writes the settings key into the component and returns the component, so that a caller can set
// the key and open the window in one expression. The key is built from the object names of the
// main window and the component, so both need their names before the first click, and two
// components with the same name would share one key.
template <class Component>
Component& TMenuOpeners::Keyed(Component* Aim) const
{
    Aim->UI.Settings.RegKeyPath = ApplicationKey(context_.Window->objectName(), Aim->objectName());
    return *Aim;
}

// Shared by two menu items: Button1Click passes kEveryFormat and false, while
// MainMenuUserDefinedLookupSetsClick passes the lookup-set format and true.
void TMenuOpeners::OpenUDFs(int RestrictToFormat, bool SansBoundUDFs)
{
    Keyed(context_.Components->UDFs)
        .EnumUDFs(context_.TP, QString(), TKWUDFType::UDFType_All, RestrictToFormat, kShow, kModal, false, 0,
                  SansBoundUDFs);
}

void TMenuOpeners::Button1Click()
{
    OpenUDFs(kEveryFormat, false);
}

void TMenuOpeners::Button2Click()
{
    Keyed(context_.Components->DCs).EnumDCs(context_.TP, kShow, kModal);
}

// The icon window lets only a user with the Configuration right change icons, and keeps its
// pictures per server and database.
void TMenuOpeners::Button3Click()
{
    TSVIcons& icons = Keyed(context_.Components->Icons);
    // Filled in at each click and before EnumIcons, so the window works with the host, database
    // and right of the profile that is current at that moment.
    icons.Session = {CurrentProfile.Host, CurrentProfile.DB, CurrentProfile.Configuration};
    icons.EnumIcons(context_.TP, false, kShow, kModal);
}

void TMenuOpeners::Button4Click()
{
    Keyed(context_.Components->SLs).EnumSLs(context_.TP, kShow, kModal);
}

void TMenuOpeners::Button5Click()
{
    Keyed(context_.Components->SCs).EnumSCs(context_.TP, QString(), kShow, kModal);
}

void TMenuOpeners::Button6Click()
{
    Keyed(context_.Components->People2).EnumPeople2(context_.TP, QString(), kShow, kModal);
}

void TMenuOpeners::Button7Click()
{
    Keyed(context_.Components->PLs).EnumPLs(context_.TP, kShow, kModal);
}

void TMenuOpeners::Button8Click()
{
    Keyed(context_.Components->DTs).EnumDTsByClassification(context_.TP, false, 0, kShow, kModal, false);
}

// An editor closed without a name leaves every caption as it was.
void TMenuOpeners::MasterDocumentType1Click()
{
    TSVMDT& mdt = Keyed(context_.Components->MDT);
    // Opened modally, so the name is read below once the editor has been closed.
    mdt.GetMDT(context_.TP, kShow, kModal);
    const QString name = mdt.MDTName();
    if (name.isEmpty())
        return;
    // The profile takes the name as well as the captions, so code that reads CurrentProfile agrees
    // with what the menus show.
    CurrentProfile.MDTName = name;
    ApplyMDTName(name);
}

// The records window talks to the server on a request component of its own, connected as TP is,
// the document server's port included.
void TMenuOpeners::OpenMDTRecs(bool CreateRecord)
{
    TSVMDTRecs& records = Keyed(context_.Components->MDTRecs);
    // Only the settings keys are wanted from these two calls, so the returned references are not
    // used. They must be set before Show, which is handed MDTQuery.
    Keyed(context_.Components->MDTQuery);
    Keyed(context_.Components->MDTCI);
    CopyConnection(*context_.TP, *records.TP);
    // Set after CopyConnection, so the port matches TP's whatever the copy does with that field.
    records.TP->Server.DocPort = context_.TP->Server.DocPort;
    records.Show(context_.Components->MDTQuery, kModal, CreateRecord, false);
}

// The last step for three items: MenuFileMDTChartClick calls MDTRecsTBtnClick, which calls this. A
// change here reaches the administration item, the toolbar button and the File item alike.
void TMenuOpeners::MasterDocumentType2Click()
{
    OpenMDTRecs(false);
}

void TMenuOpeners::MDTRecsTBtnClick()
{
    MasterDocumentType2Click();
}

void TMenuOpeners::MenuFileMDTChartClick()
{
    MDTRecsTBtnClick();
}

// MenuFileAddMDTClick ends here too. The true asks for a new record, which is the one difference
// from the chart items.
void TMenuOpeners::CreateMDTRecTBtnClick()
{
    OpenMDTRecs(true);
}

void TMenuOpeners::CustomizeSearchFormBtnClick()
{
    Keyed(context_.Components->MSF).GetCSF(context_.TP, kShow, kModal);
}

void TMenuOpeners::MenuFileAddMDTClick()
{
    CreateMDTRecTBtnClick();
}

void TMenuOpeners::Holds1Click()
{
    Keyed(context_.Components->Holds).EnumHolds(context_.TP, kShow, kModal);
}

void TMenuOpeners::RetentionSchedules1Click()
{
    Keyed(context_.Components->RSs).EnumRSs(context_.TP, kShow, kModal);
}

void TMenuOpeners::COMgmtClick()
{
    ShowForm(COMgmtFrm, "COMgmtFrm");
}

void TMenuOpeners::MainMenuAdminSecurityUserEventLogClick()
{
    ShowForm(UELFrm, "UELFrm");
}

void TMenuOpeners::CVQueueClick()
{
    ShowForm(CVFrm, "CVFrm");
    // ShowForm has already logged a missing form, but the pointer still has to be tested before it
    // is used. The queue is requested at every click, also when the window was open already.
    if (CVFrm)
        CVFrm->GetQueue();
}

void TMenuOpeners::MenuAdministrationKelmarshClick()
{
    // Passes false where the other component openers pass kModal.
    Keyed(context_.Components->Kelmarsh).GetDC(QStringLiteral("0"), context_.TP, kShow, false);
}

void TMenuOpeners::MainMenuPortalGuestsClick()
{
    Keyed(context_.Components->Guests).EnumGuests(context_.TP, QString(), kShow, kModal);
}

void TMenuOpeners::MainMenuPortalConfigClick()
{
    Keyed(context_.Components->Portal).GetPortal(context_.TP, kShow, kModal);
}

void TMenuOpeners::MainMenuUserDefinedLookupSetsClick()
{
    OpenUDFs(static_cast<int>(TKWUDFFormat::UDFFormatLookupSet), true);
}

void TMenuOpeners::MainMenuFileAlertsClick()
{
    ShowForm(AlertsFrm, "AlertsFrm");
}

void TMenuOpeners::AlertsTBtnClick()
{
    MainMenuFileAlertsClick();
}

// Every flag is applied in both directions, so a later call with other rights brings hidden items
// back. Items with no flag of their own, such as Holds1 in the Security menu, disappear only
// together with the menu that holds them.
void TMenuOpeners::ApplyMenus(const TKWSessionMenus& Menus)
{
    // A submenu is hidden through its menuAction(), the entry in the parent menu; setVisible on
    // the QMenu itself would act on the popup window.
    items_.DocumentTypes1->menuAction()->setVisible(Menus.DocumentTypes);
    items_.PeopleChart1->setVisible(Menus.DocumentTypes);
    items_.Security1->menuAction()->setVisible(Menus.Security);
    items_.MainMenuUserDefinedLookupSets->setVisible(Menus.UserDefinedLookupSets);
    items_.RetentionSchedules1->setVisible(Menus.RetentionSchedules);
    items_.MenuAdministrationKelmarsh->setVisible(Menus.Kelmarsh);
    items_.CVQueue->setVisible(Menus.CVQueue);
    // The buttons open what their menu items open, so they follow the same rights.
    for (QAction* chart : {items_.MasterDocumentType2, items_.MenuFileMDTChart, items_.MDTRecsTBtn})
        chart->setVisible(Menus.MDTChart);
    // These two follow AddMDT and not MDTChart, so a session may see the chart without being
    // offered new records.
    for (QAction* add : {items_.MenuFileAddMDT, items_.CreateMDTRecTBtn})
        add->setVisible(Menus.AddMDT);
}

// Passes one name to every place that shows or uses it. With the name "Student", the
// administration item reads "&Student", the chart item "Student Chart" and the add item "Add
// Student". An empty name would leave captions such as " Chart", which is why
// MasterDocumentType1Click returns before calling this with one.
void TMenuOpeners::ApplyMDTName(const QString& Name)
{
    TMainComponents& components = *context_.Components;
    components.MDTQuery->MDTName = Name;
    components.MDTRecs->MDTName = Name;
    components.MDTCI->MDTName = Name;
    components.Guests->MDTName = Name;
    // The leading ampersand makes the first letter of the name the item's keyboard mnemonic.
    items_.MasterDocumentType2->setText(QLatin1Char('&') + Name);
    const QString chart = Name + QStringLiteral(" Chart");
    // The toolbar actions get the wording as a tooltip and keep their own text, while the menu
    // items below get it as their caption.
    items_.MDTRecsTBtn->setToolTip(chart);
    items_.MenuFileMDTChart->setText(chart);
    const QString add = QStringLiteral("Add ") + Name;
    items_.CreateMDTRecTBtn->setToolTip(add);
    items_.MenuFileAddMDT->setText(add);
}
