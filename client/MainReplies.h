#pragma once

#include "SVTKWDecs.h"

#include <QHash>
#include <QLoggingCategory>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;
class TLoginFrm;
class TSVTP;

Q_DECLARE_LOGGING_CATEGORY(lcMainReplies)

// A login to the database named like the application's title administers the system itself.
bool IsSystemAdministrationSession();

// One reply of the main request component as a branch reads it; valid only during the call.
struct TMainReply {
    const QString& Text;
    const QStringList& Items;  // Text read as comma text, item 0 first
    const QStringList& Headers;
    int ID;
};

// A branch that starts no further work lets the reply end as every reply does; a branch that
// hands the window over to something else (a closing window, a loop going on) ends it at once.
enum class TMainReplyEnd { SharedEnd, EndNow };

using TMainReplyBranch = std::function<TMainReplyEnd(const TMainReply&)>;

// What the main reply handler changes on the main window.
class TMainReplyWindow {
public:
    virtual ~TMainReplyWindow() = default;

    // Owns the handler's message boxes.
    virtual QWidget* ReplyOwner() = 0;
    virtual bool LeftPanelVisible() const = 0;
    virtual void ShowMainStatusPanel(bool Visible) = 0;
    virtual void ShowDynaSubfolderPathPanel(bool Visible) = 0;
    // A failed request leaves nothing half done: the pending insert file, the layout reload and
    // the source-documents query are dropped.
    virtual void ForgetPendingWork() = 0;
    // The end of every reply: a dropped file may have been moved or deleted by its upload, so the
    // check-in folder tree shows its folder again.
    virtual void ForgetDroppedFile() = 0;
    // File > Refresh Login and File > Modify Password belong to a session.
    virtual void HideSessionCommands() = 0;
    // A download loop that saves to a drive goes on past a document that failed.
    virtual bool DownloadsToDrive() const = 0;
    // File > Modify Password.
    virtual void ModifyPassword() = 0;
};

// The one handler of the main request component: every reply goes to the branch registered for
// the method that was sent, and every failure is told and undone here.
class TMainReplies {
public:
    TMainReplies(TSVTP& TP, TMainReplyWindow& Window, TLoginFrm& LoginFrm);

    // Makes this the handler of the component's replies and failures.
    void Install();
    // A download loop on the component reports failures through DocTPFailure while it runs, which
    // warns (unless the loop saves to a drive and goes on) and then tells the loop through Failed.
    // Ending the loop gives the failures back to TPFailure.
    void BeginDownloadLoop(std::function<void(int ID)> Failed);
    void EndDownloadLoop();

    // A later registration for the same method replaces the earlier one.
    void Register(TKWMethod Method, TMainReplyBranch Branch);

    void TPComplete(const QString& ResponseText, const QStringList& ResponseHeaders, int ID);
    void TPFailure(const QString& StatusText, int StatusCode, int ID);
    void DocTPFailure(const QString& StatusText, int StatusCode, int ID);

private:
    void ShowPanels();
    void UndoPendingState(TKWMethod Method);
    void ReturnToLogin(const QString& StatusText);
    void OfferLoginWithoutSSL();

    TSVTP& TP;
    TMainReplyWindow& Window;
    TLoginFrm& LoginFrm;
    QHash<int, TMainReplyBranch> Branches;
    std::function<void(int ID)> loopFailed_;
};

// How a window tells the user that a document download failed: a top-most warning box.
void ShowDownloadFailure(QWidget* Owner, const QString& StatusText, int StatusCode, int ID);
