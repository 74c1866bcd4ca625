#pragma once

#include "SVRecordUI.h"
#include "SVSpinButton.h"

#include <QStringList>

#include <array>

class QAction;
class QCheckBox;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QTabBar;
class QTabWidget;
class TreeGridView;
class TSVDTs;
class TSVLUS;
class TSVUDFs;

inline constexpr int kPortalNotificationCount = 7;
inline constexpr int kPortalBodyLimit = 8000;
// The system field Document Type, offered as a DynaFolder beside the user-defined fields.
inline constexpr qint64 kDocumentTypeFieldID = -33;

// A notification body as the portal's list carries it: Base64 of its Windows-1252 bytes with CR LF
// line ends, a CR LF between lines of 76 characters.
QString EncodePortalBody(const QString& EditorText);
// Characters outside the Base64 alphabet are skipped; line ends come back as the editor's.
QString DecodePortalBody(const QString& Base64);

// The portal configuration's editor: company, member fields and remote portal, the DynaFolder,
// entry-form and search-form fields, the member and guest document types and the seven
// notification e-mails, sent as one list of 15 positions.
class TSVPortalUIFrm : public TSVRecordUIFrm {
    Q_OBJECT

public:
    TSVPortalUIFrm();

    QTabWidget* PC;
    QLineEdit* CompanyLE;
    TSVLUS* NameUDFLUS;
    TSVLUS* EMailUDFLUS;
    QCheckBox* RemotePortalEnableChk;
    QLineEdit* RemotePortalServerLE;
    QLineEdit* RemotePortalPortLE;
    QLineEdit* RemotePortalDBLE;
    QCheckBox* MaskNumbersChk;
    QCheckBox* MaskFNsChk;
    TreeGridView* DFsFTV;
    TreeGridView* EFFTV;
    TreeGridView* SFFTV;
    TreeGridView* DTsFTV;
    TreeGridView* GDTsFTV;
    TSVSpinButton DFsSBtn;
    TSVSpinButton EFSBtn;
    TSVSpinButton SFSBtn;
    QTabBar* NotificationsTC;
    QLineEdit* NotificationsLE;
    QPlainTextEdit* NotificationRE;
    TSVUDFs* UDFs;
    TSVDTs* DTs;

    QMenu* DFsPUM;
    QAction* DFsPUMRemove;
    QMenu* FieldsPUM;  // the entry form's and the search form's
    QAction* FieldsPUMRemove;
    QMenu* DTsPUM;     // both document-type lists', acting on the one on screen
    QAction* DTsPUMRemove;
    QMenu* NotificationPUM;
    QAction* NotificationPUMCopy;
    QAction* NotificationPUMSelectAll;
    std::array<QAction*, 4> NotificationPUMTags{};  // <URL>, <DB>, <UN>, <Pwd>

    // The 15 positions that OK sends.
    QStringList PortalFields() const;
    QString NotificationSubject(int Tab) const { return subjects_.at(Tab); }
    QString NotificationBody(int Tab) const { return bodies_.at(Tab); }

    void RemotePortalEnableChkClick();
    void NotificationsTCChange(int Tab);
    // The menus as they open: their entries follow the list's rows or the editor's text.
    void UpdateDFsPopup();
    void UpdateFieldsPopup(TreeGridView* List);
    void UpdateDTsPopup();
    void UpdateNotificationPopup();

    void setVisible(bool visible) override;

protected:
    bool CheckInput() override;
    QStringList WireFields() const override;
    void LoadReply(const QStringList& Fields) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    QWidget* CreateGeneralTab();
    QWidget* CreateListTab(TreeGridView*& List, const char* Name, const char* Caption, TSVSpinButton* Spin,
                           const char* SpinName);
    QWidget* CreateNotificationsTab();
    void CreateDFsMenu();
    void CreateFieldsMenu();
    void CreateDTsMenu();
    void CreateNotificationMenu();

    // The first check that fails: its message, a control on the tab to bring forward and the
    // control to focus, when that one can take the focus. An empty message when every check passes.
    struct Fault {
        QString Message;
        QWidget* Place = nullptr;
        QWidget* Focus = nullptr;
    };
    Fault CheckPortal() const;
    void StoreNotification(int Tab);
    void ShowNotification(int Tab);
    void KeepBodyLimit();
    void PCChange(int Index);

    bool FieldListKeyPress(TreeGridView* List, const QKeyEvent& Key);
    bool ToggleRefused(TreeGridView* List, const QModelIndex& Row) const;
    TreeGridView* ShownDTList() const;
    void RemoveRows(TreeGridView* List);
    void RemoveFocusedField();
    void AddUDFs(TreeGridView* List, TKWUDFType Type);
    void AddDocumentTypeField();
    void AddDTs();

    std::array<QString, kPortalNotificationCount> subjects_;
    std::array<QString, kPortalNotificationCount> bodies_;
    int shownNotification_ = 0;
    TreeGridView* fieldsMenuList_ = nullptr;
    bool limitingBody_ = false;
    int bodyLength_ = 0;  // the editor's length before the latest change
};
