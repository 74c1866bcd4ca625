/*
 * Shows the user's client preferences in a dialog and saves them on OK. Each showing refills the
 * lists and reads the stored values into the controls, falling back to a default for each missing
 * one. OK passes the choices on in turn: to the preference store, the autostart entry and the
 * login password cache, then to the host's in-memory preferences and any active preset, and last
 * to the server as request headers. Cancel only closes the window. The application title is shared
 * by all of this, since it is part of the store's key and also selects the edition's wording and
 * defaults.
 */
#include "PreferencesFrm.h"

#include "ClientConfig.h"
#include "ClientFolders.h"
#include "DesktopIntegration.h"
#include "Dialogs.h"
#include "LoginFrm.h"
#include "SVTKWProfiles.h"
#include "SVTKWRegistry.h"
#include "SVTKWText.h"
#include "SVTP.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QFormLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLoggingCategory>
#include <QPushButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QVBoxLayout>

// Becomes null by itself when the form is deleted after closing, so it can be tested to see
// whether the form still exists.
QPointer<TPreferencesFrm> PreferencesFrm;

Q_LOGGING_CATEGORY(lcPreferences, "stavlin.client.preferences")

namespace {

using platform::RegistryRoot;

QString applicationTitle()
{
    return QGuiApplication::applicationDisplayName();
}

// The edition decides the wording of the first close choice, whether the CampusVue group is
// visible, and the default of ViewDocNotify.
bool isTutorvale()
{
    return applicationTitle() == QLatin1String("Tutorvale");
}

QString readPreference(const QString& name)
{
    return TKWRegGetValueString(RegistryRoot::CurrentUser, PreferencesKey(), name);
}

// "Number 1": the stored value read as an integer is 1; a value that does not parse is the default.
bool numberOne(const QString& name, bool fallback)
{
    // "1" and "01" are on, "0" and "2" are off, and an empty value or "abc" gives the fallback.
    bool ok = false;
    const int value = readPreference(name).toInt(&ok);
    return ok ? value == 1 : fallback;
}

// "Text 1": exactly "1"; an empty value is the default and any other text is off.
bool textOne(const QString& name, bool fallback)
{
    // Stricter than numberOne about text: "01" and "abc" are both off here, and only an empty
    // value gives the fallback.
    const QString value = readPreference(name);
    return value.isEmpty() ? fallback : value == QLatin1String("1");
}

// Text that is not a number counts as 0, the first entry of a list.
int indexOf(const QString& name)
{
    return TextToIntDef(readPreference(name), 0);
}

QString flagText(bool value)
{
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

// Writes of the preferences fail silently: the store logs them.
void writePreference(const QString& name, const QString& value)
{
    TKWRegSetValueString(RegistryRoot::CurrentUser, PreferencesKey(), name, value);
}

// A stored index can be out of range once a list has become shorter, and the first entry is then
// chosen. With three entries, 2 is kept while 3 and -1 both become 0. The list must be filled
// before this is called.
void selectIndex(QComboBox* box, int index)
{
    box->setCurrentIndex(index >= 0 && index < box->count() ? index : 0);
}

QCheckBox* checkBox(QWidget* parent, const char* name, const QString& caption)
{
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(QLatin1String(name));
    return box;
}

QComboBox* comboBox(QWidget* parent, const char* name)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    // Two of the lists are filled at every show (the edition's close choice, the drawers): each
    // widens to its longest item then, not just to what it held when first shown.
    box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    return box;
}

QPushButton* button(QWidget* parent, const char* name, const QString& caption)
{
    auto* push = new QPushButton(caption, parent);
    push->setObjectName(QLatin1String(name));
    return push;
}

// Adding a widget to the layout makes the group box its parent, so checks that were created on the
// page move into the box and are hidden or shown with it.
QGroupBox* group(QWidget* parent, const QString& caption, std::initializer_list<QWidget*> members)
{
    auto* box = new QGroupBox(caption, parent);
    auto* layout = new QVBoxLayout(box);
    for (QWidget* member : members)
        layout->addWidget(member);
    return box;
}

}  // namespace

// Built anew at each call from the application's display name, so that name must be set before any
// preference is read or written.
QString PreferencesKey()
{
    return QStringLiteral("Software\\Tolvaine\\%1\\Client\\Preferences\\General").arg(applicationTitle());
}

TPreferencesFrm::TPreferencesFrm(TPreferencesHost& Host, QWidget* Parent) : QDialog(Parent), Host(Host)
{
    setObjectName(QStringLiteral("PreferencesFrm"));
    setWindowTitle(QStringLiteral("Preferences"));
    // Closing deletes the form, so every opening is a new object and nothing may use the old one
    // after close().
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    setModal(false);
    BuildControls();
    connect(OKBtn, &QPushButton::clicked, this, &TPreferencesFrm::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &TPreferencesFrm::CancelBtnClick);
    connect(GlimsaveBtn, &QPushButton::clicked, this, &TPreferencesFrm::GlimsaveBtnClick);
    connect(ClearCachedDynaSubfolderSubmenuBtn, &QPushButton::clicked, this,
            &TPreferencesFrm::ClearCachedDynaSubfolderSubmenuBtnClick);
}

void TPreferencesFrm::BuildControls()
{
    PC = new QTabWidget(this);
    PC->setObjectName(QStringLiteral("PC"));
    auto* general = new QWidget(PC);
    general->setObjectName(QStringLiteral("GeneralTS"));
    PC->addTab(general, QStringLiteral("&General"));

    UseInternalImageViewerChk = checkBox(general, "UseInternalImageViewerChk", QStringLiteral("Use Internal Image &Viewer"));
    UseInternalImageViewerChk->setVisible(false);
    ContextMenuShellExtChk =
        checkBox(general, "ContextMenuShellExtChk", QStringLiteral("Enable Context Menu &Shell Extension"));
    // The file manager gets no check-in command from us (`stavdesk --checkin FILE` stands in), so
    // the choice is not offered; its stored value stays as it is.
    ContextMenuShellExtChk->setVisible(false);
    // Created without a caption, because FormShow adds one that contains the application title.
    AutoLaunchChk = checkBox(general, "AutoLaunchChk", QString());
    AutoLoginChk = checkBox(general, "AutoLoginChk", QStringLiteral("Automatically Login to last &Profile used"));
    AutoHideChk = checkBox(general, "AutoHideChk", QStringLiteral("&Hide to System Tray when Launched"));
    ViewDocNotifyChk = checkBox(general, "ViewDocNotifyChk", QStringLiteral("&Warn on View Document"));
    DisplayEFFollowingChangeDTChk = checkBox(general, "DisplayEFFollowingChangeDTChk",
                                             QStringLiteral("Display Entry Form following Change Document &Type"));
    HideCDRWEFChk = checkBox(general, "HideCDRWEFChk",
                             QStringLiteral("Hide Create Descendant Record Without Entry Form Function"));
    TBKWSChk = checkBox(general, "TBKWSChk", QStringLiteral("Enable ToolBar Keyword Search"));
    // The lists come after the checks, as the form lays them out: Tab visits the controls in the
    // order they are made.
    CloseBtnBehaviorCB = comboBox(general, "CloseBtnBehaviorCB");
    DocDLNamingConventionCB = comboBox(general, "DocDLNamingConventionCB");
    // The position in the list is what gets stored, so reordering these entries would change the
    // meaning of values already saved.
    DocDLNamingConventionCB->addItems({QStringLiteral("Original Filename"), QStringLiteral("Document ID")});
    DefaultDocumentRetrievalBehaviorCB = comboBox(general, "DefaultDocumentRetrievalBehaviorCB");
    EnumMDTChk = checkBox(general, "EnumMDTChk", QStringLiteral("Populate During Login"));
    OSCCRChk = checkBox(general, "OSCCRChk", QStringLiteral("Override Server's 'Client Record Caching' Restriction"));
    DLCoUDChk = checkBox(general, "DLCoUDChk", QStringLiteral("Delete Local Copy of Uploaded Documents"));
    StRBChk = checkBox(general, "StRBChk", QStringLiteral("Send to Trash"));
    LO_DFChk = checkBox(general, "LO_DFChk", QStringLiteral("Layout Dynafoldering"));
    LO_DF_IDTLChk =
        checkBox(general, "LO_DF_IDTLChk", QStringLiteral("Include Root Dynafolder Grouping (Search Options)"));
    // The server decides these; the form only shows them.
    LO_DFChk->setEnabled(false);
    LO_DF_IDTLChk->setEnabled(false);
    DCVSbSFChk = checkBox(general, "DCVSbSFChk", QStringLiteral("Dynafolder Results by  Security Flag"));
    DCVSbSF_EDTLChk = checkBox(general, "DCVSbSF_EDTLChk", QStringLiteral("Exclude Document Type Level"));
    GlimsaveBtn = button(general, "GlimsaveBtn", QStringLiteral("&Glimsave"));
    ClearCachedDynaSubfolderSubmenuBtn = button(general, "ClearCachedDynaSubfolderSubmenuBtn",
                                                QStringLiteral("&Clear Cached DynaSubfolder (View by...) Submenu"));

    auto* form = new QFormLayout(general);
    // The hidden shell-extension box is laid out with the others, but an invisible widget takes no
    // room in the form.
    for (QCheckBox* box : {ContextMenuShellExtChk, AutoLaunchChk, AutoLoginChk, AutoHideChk, ViewDocNotifyChk,
                           DisplayEFFollowingChangeDTChk, HideCDRWEFChk, TBKWSChk})
        form->addRow(box);
    form->addRow(QStringLiteral("Titlebar Close Button Behavior:"), CloseBtnBehaviorCB);
    form->addRow(QStringLiteral("Document Download File Naming Convention:"), DocDLNamingConventionCB);
    form->addRow(QStringLiteral("Default Document Retrieval Behavior:"), DefaultDocumentRetrievalBehaviorCB);
    form->addRow(group(general, QStringLiteral("MDTRecord Cache"), {EnumMDTChk, OSCCRChk}));
    form->addRow(group(general, QStringLiteral("Uploads"), {DLCoUDChk, StRBChk}));
    form->addRow(group(general, QStringLiteral("Server-Defined"), {LO_DFChk, LO_DF_IDTLChk}));
    // The doubled ampersand shows as a single one; alone it would mark a mnemonic. The group is
    // kept in a member because FormShow hides it by edition.
    CampusVueGB = group(general, QStringLiteral("CampusVue && Talisma Searches"), {DCVSbSFChk, DCVSbSF_EDTLChk});
    CampusVueGB->setObjectName(QStringLiteral("CampusVueGB"));
    form->addRow(CampusVueGB);
    form->addRow(GlimsaveBtn);
    form->addRow(ClearCachedDynaSubfolderSubmenuBtn);

    OKBtn = button(this, "OKBtn", QStringLiteral("&OK"));
    CancelBtn = button(this, "CancelBtn", QStringLiteral("&Cancel"));
    // Enter keeps the preferences; without a default the dialog would make the Glimsave button it.
    OKBtn->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PC);
    layout->addLayout(buttons);
}

void TPreferencesFrm::showEvent(QShowEvent* Event)
{
    // A window the desktop shows again (after minimising) keeps what the user changed.
    if (!Event->spontaneous()) {
        FormShow();
        // The window was sized before its lists were filled.
        resize(size().expandedTo(sizeHint()));
    }
    QDialog::showEvent(Event);
}

void TPreferencesFrm::FormShow()
{
    // The form can be shown more than once, so the list is emptied before it is filled; otherwise
    // its entries would pile up. The second entry must stay at index 1, which OKBtnClick takes to
    // mean closing to the tray.
    CloseBtnBehaviorCB->clear();
    CloseBtnBehaviorCB->addItems({isTutorvale() ? QStringLiteral("Minimize Application")
                                                : QStringLiteral("Exit Application"),
                                  QStringLiteral("Hide Application to System Tray")});
    AutoLaunchChk->setText(QStringLiteral("Automatically &Launch ") + applicationTitle()
                           + QStringLiteral(" when you log in to the desktop"));
    CampusVueGB->setVisible(isTutorvale());
    // Runs after the close list is filled, because choosing the stored index needs the entries to
    // be there.
    ReadControls();
    // Usable only while a cached submenu exists for the current host and database.
    ClearCachedDynaSubfolderSubmenuBtn->setEnabled(QFile::exists(DynaSubfolderCacheFile()));
}

void TPreferencesFrm::ReadControls()
{
    // Not read from the store: the box is hidden and always starts off, so OK writes "0" for it.
    UseInternalImageViewerChk->setChecked(false);
    ContextMenuShellExtChk->setChecked(numberOne(QStringLiteral("ContextMenuShellExt"), false));
    AutoLaunchChk->setChecked(textOne(QStringLiteral("AutoLaunch"), false));
    AutoLoginChk->setChecked(textOne(QStringLiteral("AutoLogin"), false));
    selectIndex(CloseBtnBehaviorCB, indexOf(QStringLiteral("TBCBB")));
    selectIndex(DocDLNamingConventionCB, indexOf(QStringLiteral("DocDLNamingConvention")));
    // A missing value means no warning in the Tutorvale edition and a warning in the others.
    ViewDocNotifyChk->setChecked(numberOne(QStringLiteral("ViewDocNotify"), !isTutorvale()));
    DisplayEFFollowingChangeDTChk->setChecked(numberOne(QStringLiteral("DisplayEFFollowingChangeDT"), true));
    // The drawer list is rebuilt here, so the index is handed over and applied after the filling.
    FillRetrievalList(indexOf(QStringLiteral("DefaultDocumentRetrievalBehavior")));
    HideCDRWEFChk->setChecked(numberOne(QStringLiteral("HideCDRWEF"), true));
    OSCCRChk->setChecked(numberOne(QStringLiteral("OSCCR"), false));
    // These two are for display only. OK neither writes them nor copies them into the preferences;
    // the values sent to the server are those the host already held.
    LO_DFChk->setChecked(numberOne(QStringLiteral("LO_DF"), true));
    LO_DF_IDTLChk->setChecked(numberOne(QStringLiteral("LO_DF_IDTL"), true));
    DCVSbSFChk->setChecked(numberOne(QStringLiteral("DCVSbSF"), true));
    DCVSbSF_EDTLChk->setChecked(numberOne(QStringLiteral("DCVSbSF_EDTL"), true));
    // An administrator's preset fixes these five for every user of the installation.
    if (ClientConfig.Active) {
        EnumMDTChk->setChecked(ClientConfig.EnumMDT);
        TBKWSChk->setChecked(ClientConfig.TBKWS);
        DLCoUDChk->setChecked(ClientConfig.DLCoUD);
        StRBChk->setChecked(ClientConfig.StRB);
        AutoHideChk->setChecked(ClientConfig.AutoHide);
    } else {
        EnumMDTChk->setChecked(numberOne(QStringLiteral("EnumMDT"), false));
        TBKWSChk->setChecked(numberOne(QStringLiteral("TBKWS"), true));
        DLCoUDChk->setChecked(numberOne(QStringLiteral("DLCoUD"), true));
        StRBChk->setChecked(numberOne(QStringLiteral("StRB"), true));
        AutoHideChk->setChecked(textOne(QStringLiteral("AutoHide"), false));
    }
}

// Entry 0 is viewing the document and the drawers follow from 1 in the host's order. With two
// drawers the list has three entries, so a stored 2 selects the second drawer, while a stored 3,
// left from a time with more drawers, falls back to viewing.
void TPreferencesFrm::FillRetrievalList(int StoredIndex)
{
    DefaultDocumentRetrievalBehaviorCB->clear();
    DefaultDocumentRetrievalBehaviorCB->addItem(QStringLiteral("View Document"));
    for (const QString& drawer : Host.DrawerNames())
        DefaultDocumentRetrievalBehaviorCB->addItem(QStringLiteral("Check-Out to Check-Out Drawer '") + drawer
                                                    + QLatin1Char('\''));
    selectIndex(DefaultDocumentRetrievalBehaviorCB, StoredIndex);
}

// For host "h1" and database "d1" the path ends in "DynaSubfolders/h1/d1/UDFs", so each database
// has a cache of its own. The first part is appended directly, which requires ClientDataFolder()
// to end in a slash.
QString TPreferencesFrm::DynaSubfolderCacheFile()
{
    return ClientDataFolder() + QStringLiteral("DynaSubfolders/") + CurrentProfile.Host + QLatin1Char('/')
           + CurrentProfile.DB + QStringLiteral("/UDFs");
}

void TPreferencesFrm::OKBtnClick()
{
    writePreference(QStringLiteral("InternalImageViewer"), flagText(UseInternalImageViewerChk->isChecked()));
    ApplyAutoLaunch();
    ApplyAutoLogin();
    WriteGeneralValues();
    // Starts from the host's current set and overwrites only what the form edits, so that LO_DF
    // and LO_DF_IDTL keep their values and reach SendToServer unchanged.
    TKWClientPreferences preferences = Host.ClientPreferences();
    preferences.AutoLogin = AutoLoginChk->isChecked();
    preferences.UseInternalViewer = UseInternalImageViewerChk->isChecked();
    preferences.CloseToTray = CloseBtnBehaviorCB->currentIndex() == 1;
    preferences.DocDLNamingConvention = DocDLNamingConventionCB->currentIndex();
    preferences.ViewDocNotify = ViewDocNotifyChk->isChecked();
    preferences.DisplayEFFollowingChangeDT = DisplayEFFollowingChangeDTChk->isChecked();
    preferences.DefaultDocumentRetrievalBehavior = DefaultDocumentRetrievalBehaviorCB->currentIndex();
    preferences.DefaultDocumentRetrievalBehaviorWT = DefaultDocumentRetrievalBehaviorCB->currentText();
    preferences.HideCDRWEF = HideCDRWEFChk->isChecked();
    preferences.EnumMDT = EnumMDTChk->isChecked();
    preferences.TBKWS = TBKWSChk->isChecked();
    preferences.DeleteLocalCopyOnUpload = DLCoUDChk->isChecked();
    preferences.SendToRecycleBin = StRBChk->isChecked();
    preferences.AutoHide = AutoHideChk->isChecked();
    preferences.DCVSbSF = DCVSbSFChk->isChecked();
    preferences.DCVSbSF_EDTL = DCVSbSF_EDTLChk->isChecked();
    preferences.OSCCR = OSCCRChk->isChecked();
    Host.SetClientPreferences(preferences);
    // ReadControls takes these five from the active preset and not from the store, so without this
    // update the next opening would show the former choices.
    if (ClientConfig.Active) {
        ClientConfig.EnumMDT = preferences.EnumMDT;
        ClientConfig.TBKWS = preferences.TBKWS;
        ClientConfig.DLCoUD = preferences.DeleteLocalCopyOnUpload;
        ClientConfig.StRB = preferences.SendToRecycleBin;
        ClientConfig.AutoHide = preferences.AutoHide;
    }
    // Called after SetClientPreferences, so that a layout which asks the host for its preferences
    // finds the new ones.
    Host.LayoutKeywordBox();
    SendToServer(preferences);
    // Comes last because closing leads to the form's deletion.
    close();
}

// The stored flag only restores the check box; the autostart entry is what launches the program.
// The entry is written again at every OK with the box ticked, so it follows the program's present
// path.
void TPreferencesFrm::ApplyAutoLaunch()
{
    writePreference(QStringLiteral("AutoLaunch"), flagText(AutoLaunchChk->isChecked()));
    if (AutoLaunchChk->isChecked())
        WriteAutostartEntry(QCoreApplication::applicationFilePath());
    else
        RemoveAutostartEntry();
}

// The password of the automatic login is kept in the desktop keyring only; without a keyring the
// user is told, and the automatic login asks for the password. Only a password that would have
// been kept is worth a word: without a keyring there is nothing to forget either.
void TPreferencesFrm::ApplyAutoLogin()
{
    writePreference(QStringLiteral("AutoLogin"), flagText(AutoLoginChk->isChecked()));
    // Nothing is kept when the box is off or when the session has no password. In both cases an
    // empty string goes to the cache, which stands for forgetting a password kept earlier.
    const bool keep = AutoLoginChk->isChecked() && !CurrentProfile.Pwd.isEmpty();
    const platform::KeyringResult kept = CacheLoginPassword(keep ? CurrentProfile.Pwd : QString());
    if (kept.ok())
        return;
    // A missing keyring matters only if there was a password to keep. Any other failure is shown
    // even when forgetting, since an earlier password may then still be stored.
    if (keep || kept.status != platform::KeyringStatus::Unavailable)
        platform::Dialogs::warnTopMost(kept.message);
    else
        qCInfo(lcPreferences) << "No keyring: no automatic-login password to forget";
}

// Flags are written as "1" or "0", which numberOne and textOne read alike. The values go to the
// store even while a preset is active, although ReadControls does not use five of them then.
void TPreferencesFrm::WriteGeneralValues()
{
    writePreference(QStringLiteral("TBCBB"), QString::number(CloseBtnBehaviorCB->currentIndex()));
    writePreference(QStringLiteral("DocDLNamingConvention"), QString::number(DocDLNamingConventionCB->currentIndex()));
    writePreference(QStringLiteral("ViewDocNotify"), flagText(ViewDocNotifyChk->isChecked()));
    writePreference(QStringLiteral("DisplayEFFollowingChangeDT"), flagText(DisplayEFFollowingChangeDTChk->isChecked()));
    // ReadControls goes by the index alone; the line after it stores the visible text of the same
    // choice, which includes the drawer's name.
    writePreference(QStringLiteral("DefaultDocumentRetrievalBehavior"),
                    QString::number(DefaultDocumentRetrievalBehaviorCB->currentIndex()));
    writePreference(QStringLiteral("DefaultDocumentRetrievalBehaviorWT"), DefaultDocumentRetrievalBehaviorCB->currentText());
    writePreference(QStringLiteral("HideCDRWEF"), flagText(HideCDRWEFChk->isChecked()));
    writePreference(QStringLiteral("EnumMDT"), flagText(EnumMDTChk->isChecked()));
    writePreference(QStringLiteral("TBKWS"), flagText(TBKWSChk->isChecked()));
    writePreference(QStringLiteral("DLCoUD"), flagText(DLCoUDChk->isChecked()));
    writePreference(QStringLiteral("StRB"), flagText(StRBChk->isChecked()));
    writePreference(QStringLiteral("AutoHide"), flagText(AutoHideChk->isChecked()));
    writePreference(QStringLiteral("DCVSbSF"), flagText(DCVSbSFChk->isChecked()));
    writePreference(QStringLiteral("DCVSbSF_EDTL"), flagText(DCVSbSF_EDTLChk->isChecked()));
    writePreference(QStringLiteral("OSCCR"), flagText(OSCCRChk->isChecked()));
}

// The choices travel as request headers of the form "StRB: 1", with no post parameters. LO_DF and
// LO_DF_IDTL are sent from the host's preferences, not from the disabled boxes.
void TPreferencesFrm::SendToServer(const TKWClientPreferences& Preferences)
{
    const QString glimsave = TKWRegGetValueString(
        RegistryRoot::CurrentUser,
        QStringLiteral("Software\\Tolvaine\\%1\\Client\\Glimsave\\Instances\\2").arg(applicationTitle()),
        QStringLiteral("Dir"));
    QStringList headers = {QStringLiteral("DLCoUD: ") + flagText(Preferences.DeleteLocalCopyOnUpload),
                           QStringLiteral("StRB: ") + flagText(Preferences.SendToRecycleBin)};
    // Without a stored folder the GSPath header is left out altogether and not sent empty.
    if (!glimsave.isEmpty())
        headers.append(QStringLiteral("GSPath: ") + glimsave);
    headers << QStringLiteral("DCVSbSF: ") + flagText(Preferences.DCVSbSF)
            << QStringLiteral("DCVSbSF_EDTL: ") + flagText(Preferences.DCVSbSF_EDTL)
            << QStringLiteral("LO_DF: ") + flagText(Preferences.LO_DF)
            << QStringLiteral("LO_DF_IDTL: ") + flagText(Preferences.LO_DF_IDTL);
    TSVTP& tp = Host.MainTP();
    // Called before the main request component is given its new method, headers and messages, so
    // that the loop is ended before those fields change.
    Host.EndDownloadLoop();
    tp.UI.Display = false;
    tp.UI.Parent.ActiveMsg = QStringLiteral("Saving Preferences...");
    tp.UI.Parent.IdleMsg = QStringLiteral("Idle...");
    tp.Server.Method = TKWMethod::MethodSavePreferences;
    // The component is shared with other requests, so parameters left from an earlier one would
    // otherwise go out with this one.
    tp.PostParams.clear();
    tp.Server.RequestHeaders = headers;
    tp.GetData();
}

void TPreferencesFrm::CancelBtnClick()
{
    close();
}

void TPreferencesFrm::GlimsaveBtnClick()
{
    Host.ShowGlimsaveInstances();
}

// The file and the host's menu are cleared together so that neither keeps the old entries. The
// button then stays disabled until FormShow looks for the file again.
void TPreferencesFrm::ClearCachedDynaSubfolderSubmenuBtnClick()
{
    QFile::remove(DynaSubfolderCacheFile());
    Host.ClearViewByMenu();
    ClearCachedDynaSubfolderSubmenuBtn->setEnabled(false);
}

// Returns at once with the form open, since it is not modal. The controls are filled by show(),
// through showEvent. The form keeps a reference to the host, which must therefore outlive it.
TPreferencesFrm* MenuFilePreferencesClick(TPreferencesHost& Host, QWidget* Owner)
{
    PreferencesFrm = new TPreferencesFrm(Host, Owner);
    PreferencesFrm->show();
    return PreferencesFrm;
}
