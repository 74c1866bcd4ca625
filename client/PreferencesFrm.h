#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QPushButton;
class QTabWidget;
class TSVTP;

// The preferences the main window keeps and the rest of the client reads. They are stored under
// CurrentUser\Software\Tolvaine\<title>\Client\Preferences\General.
struct TKWClientPreferences {
    bool AutoLogin = false;
    bool UseInternalViewer = false;
    bool CloseToTray = false;
    int DocDLNamingConvention = 0;
    bool ViewDocNotify = true;
    bool DisplayEFFollowingChangeDT = true;
    int DefaultDocumentRetrievalBehavior = 0;
    QString DefaultDocumentRetrievalBehaviorWT;
    bool HideCDRWEF = true;
    bool EnumMDT = false;
    bool OSCCR = false;
    bool TBKWS = true;
    bool DeleteLocalCopyOnUpload = true;
    bool SendToRecycleBin = true;
    bool AutoHide = false;
    bool DCVSbSF = true;
    bool DCVSbSF_EDTL = true;
    bool LO_DF = true;
    bool LO_DF_IDTL = true;
};

// What the preferences form needs of the main window.
class TPreferencesHost {
public:
    virtual ~TPreferencesHost() = default;

    virtual TKWClientPreferences ClientPreferences() const = 0;
    virtual void SetClientPreferences(const TKWClientPreferences& Preferences) = 0;
    // The main request component, its status outputs already the window's active ones.
    virtual TSVTP& MainTP() = 0;
    // A download loop running on the main request component ends, visibly, before a save takes it.
    virtual void EndDownloadLoop() = 0;
    // The names of the check-out drawers not marked deleted, in drawer order.
    virtual QStringList DrawerNames() const = 0;
    // Shows or hides the keyword edit by TBKWS and lays out the keyword box again.
    virtual void LayoutKeywordBox() = 0;
    // Removes every item of the results popup's "View by" submenu but the first.
    virtual void ClearViewByMenu() = 0;
    // The list of Glimsave instances, modal.
    virtual void ShowGlimsaveInstances() = 0;
};

// The key the preferences are kept under.
QString PreferencesKey();

// File > Preferences: shows the stored preferences (or the preset's, where an administrator's
// preset fixes them) and, on OK, keeps them, hands them to the main window and tells the server
// the ones it keeps too. The form frees itself when it closes; Cancel writes nothing.
class TPreferencesFrm : public QDialog {
    Q_OBJECT

public:
    explicit TPreferencesFrm(TPreferencesHost& Host, QWidget* Parent = nullptr);

    QTabWidget* PC;
    QCheckBox* UseInternalImageViewerChk;
    QCheckBox* ContextMenuShellExtChk;
    QCheckBox* AutoLaunchChk;
    QCheckBox* AutoLoginChk;
    QComboBox* CloseBtnBehaviorCB;
    QComboBox* DocDLNamingConventionCB;
    QCheckBox* ViewDocNotifyChk;
    QCheckBox* DisplayEFFollowingChangeDTChk;
    QComboBox* DefaultDocumentRetrievalBehaviorCB;
    QCheckBox* HideCDRWEFChk;
    QCheckBox* EnumMDTChk;
    QCheckBox* OSCCRChk;
    QCheckBox* TBKWSChk;
    QCheckBox* DLCoUDChk;
    QCheckBox* StRBChk;
    QCheckBox* AutoHideChk;
    QCheckBox* LO_DFChk;
    QCheckBox* LO_DF_IDTLChk;
    QGroupBox* CampusVueGB;
    QCheckBox* DCVSbSFChk;
    QCheckBox* DCVSbSF_EDTLChk;
    QPushButton* GlimsaveBtn;
    QPushButton* ClearCachedDynaSubfolderSubmenuBtn;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;

    void FormShow();
    void OKBtnClick();
    void CancelBtnClick();
    void GlimsaveBtnClick();
    void ClearCachedDynaSubfolderSubmenuBtnClick();

    // <client data folder>/DynaSubfolders/<host>/<database>/UDFs of the session.
    static QString DynaSubfolderCacheFile();

protected:
    void showEvent(QShowEvent* Event) override;

private:
    void BuildControls();
    void ReadControls();
    void FillRetrievalList(int StoredIndex);
    void WriteGeneralValues();
    void ApplyAutoLaunch();
    void ApplyAutoLogin();
    void SendToServer(const TKWClientPreferences& Preferences);

    TPreferencesHost& Host;
};

// The preferences form File > Preferences opened last; another one may be open beside it.
extern QPointer<TPreferencesFrm> PreferencesFrm;

// File > Preferences: a new form, modeless, that the global then refers to.
TPreferencesFrm* MenuFilePreferencesClick(TPreferencesHost& Host, QWidget* Owner);
