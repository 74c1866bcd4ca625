#pragma once

#include "SVTKWDecs.h"
#include "WindowMessages.h"

#include <QList>
#include <QLoggingCategory>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QStringList>

class QAction;
class QMenu;
class QWidget;
class TSVTP;

Q_DECLARE_LOGGING_CATEGORY(lcGlimhookLookup)

// A lookup of a field from another program: the field it searches by.
struct TKWGlimhookQuery {
    QString Name;
    QString ID;
    int Format = 0;
    bool IsMDT = false;
};
struct TKWGlimhookQueries {
    bool Enabled = false;
    QList<TKWGlimhookQuery> Queries;
};

// A Shift-click reported from another program's edit field (the edit-field hook); the message
// carries the field's text under kGlimhookTextValue.
inline constexpr quint32 WM_SV_GLIMHOOK_EDIT = 1030;
inline constexpr QStringView kGlimhookTextValue = u"Text";
// The most characters of a reported field, and of a copied text, that are looked up.
inline constexpr int kGlimhookEditLength = 254;
inline constexpr int kGlimhookClipboardLength = 255;

// The configured lookups of this session's server and database (read at login, written by the
// configuration form).
extern TKWGlimhookQueries GSQueries;

// Where the lookups of the session's server and database are kept; the server part is the
// profile's server text as typed.
QString GlimhookQueriesKey(const QString& Title);
// The lookups of the session; never enabled for copied text in the Tutorvale edition.
TKWGlimhookQueries ReadGlimhookQueries(const QString& Title);
// Writes "Count" and "Q<n>" for every query; keys of a larger earlier count stay as they were.
bool WriteGlimhookQueries(const QString& Title, const TKWGlimhookQueries& Queries);

// What the lookup needs of the main window.
class TGlimhookWindow {
public:
    virtual ~TGlimhookWindow() = default;

    // Owns the popup, the boxes and the field controls that check a value.
    virtual QWidget* GlimhookOwner() = 0;
    // Where the popup opens: the mouse.
    virtual QPoint GlimhookPopupPosition() const = 0;
    // The search options' container filter code, slot 10 of a query list.
    virtual QString ContainerFilterCode() const = 0;
    // The query list sent becomes the window's QueryParams, LastQueryParams and
    // DynaFolderQueryParams, with no dynafolder grouping.
    virtual void UseGlimhookQuery(const QStringList& QueryParams) = 0;
    // Clears the results tree and its checked counters and fills it from a list reply, as a list
    // search does.
    virtual void ShowListResults(const QString& ResponseText) = 0;
    // Shows the window as a message from another process does, restoring it when minimised.
    virtual void BringGlimhookResultsForward() = 0;
    // A failed lookup leaves no layout reload and no source-documents query pending.
    virtual void ForgetLayoutReloadAndSourceDocs() = 0;
    // The request component the configuration form lists fields with.
    virtual TSVTP& GlimhookConfigTP() = 0;
};

// The Glimhook lookup: a value from another program's edit field or from the clipboard is offered
// in a popup of the configured queries; the chosen query searches the records (or the
// master-document-type records first) whose field equals the value, on the request component
// GSTP, whose replies and failures it handles.
class TGlimhookLookup : public QObject {
    Q_OBJECT

public:
    TGlimhookLookup(TSVTP& GSTP, TGlimhookWindow& Window, QObject* Parent = nullptr);

    // The captured value and the popup built for it.
    QString GlimhookText;
    QMenu* GSPUM = nullptr;
    QAction* GSPUMViewDocument = nullptr;
    QAction* GSPUMCancel = nullptr;
    QAction* SysTrayPUMGlimhookEnabled = nullptr;
    QAction* SysTrayPUMGlimhookConfigure = nullptr;

    // Puts "&Enabled" and "&Configure" into the notification-area submenu and follows the menu's
    // opening.
    void AttachTrayMenu(QMenu* SysTrayPUM, QMenu* SysTrayPUMGlimhook);
    // The login's queries; when they are enabled the clipboard is emptied and watched.
    void SetQueries(const TKWGlimhookQueries& Queries);

    void WMGlimhookEdit(const platform::WindowMessage& Message);
    // A text was copied while the lookup is enabled.
    void WMDrawClipboard();
    void SysTrayPUMGlimhookEnabledClick();
    void SysTrayPUMGlimhookConfigureClick();
    void SysTrayPUMPopup();
    // Query Index (1-based) of GSQueries.
    void RunGlimhookSearch(int Index);
    void GSPUMViewDocumentClick();
    void GSTPComplete(const QString& ResponseText, const QStringList& ResponseHeaders, int ID);
    void GSTPFailure(const QString& StatusText, int StatusCode, int ID);

    // Appends the field block (field ID, kind, value, each followed by CR LF) of the value as the
    // field's format reads it; false, appending nothing, when the format refuses the value, and
    // Refusal (when given) then says why, a sentence that follows "was not run: ".
    bool ParseGlimhookValue(QStringList& List, const QString& FieldID, const QString& Value, int Format,
                            QString* Refusal = nullptr);

private:
    QString GlimhookValueRefusal(const QString& FieldID, const QString& Value, int Format, QString& Sent);
    void BuildPopup();
    void PopupWhenUseful();
    void WatchClipboard(bool Watch);
    // Slots 0 to 20 of a query list: slot 9 "0", slot 10 the container filter code.
    QStringList QueryParamsWithoutCriteria() const;
    void PrepareRequest(TKWMethod Method, const QString& MethodText, const QString& Caption);
    void SendRecordsList(const QStringList& QueryParams, const QString& Caption);
    void DownloadDocument(const QString& RecordID);
    void OpenOnlyRecord(const QStringList& Row);

    TSVTP& GSTP;
    TGlimhookWindow& Window;
    QPoint popupPosition_;
    QList<QAction*> queryItems_;
    QPointer<QMenu> trayGlimhookMenu_;
    QMetaObject::Connection clipboardWatch_;
};
