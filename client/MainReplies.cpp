/*
 * Routes what comes back from the main request component. A reply refreshes the panels, is split
 * as comma text and goes to the branch registered under the method the component still holds; a
 * failure is told to the user after the pending login or saved-search state has been undone. The
 * failure callback has two settings, ordinary and download loop, which BeginDownloadLoop and
 * EndDownloadLoop switch. The callbacks capture this object, so it must live as long as the
 * component can call them.
 */
#include "MainReplies.h"

#include "LoginFrm.h"

#include "CommaText.h"
#include "Dialogs.h"
#include "SVTKWProfiles.h"
#include "SVTP.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>

Q_LOGGING_CATEGORY(lcMainReplies, "stavlin.client.replies")

namespace {

// Failures are recognised by exact comparison with these texts. If the wording drifts from what
// the component delivers, an expired password ends in the ordinary failure box and the password
// dialog does not open.
const QString kPasswordExpiredText = QStringLiteral("The server has reported an error - 'Password Expired'");
const QString kSSLConnectionFailedText =
    QStringLiteral("The local system or socket has reported an error - 'Error connecting with SSL.'");

QString ApplicationTitle()
{
    return QGuiApplication::applicationDisplayName();
}

}  // namespace

bool IsSystemAdministrationSession()
{
    return CurrentProfile.DB.compare(ApplicationTitle(), Qt::CaseInsensitive) == 0;
}

TMainReplies::TMainReplies(TSVTP& TP, TMainReplyWindow& Window, TLoginFrm& LoginFrm)
    : TP(TP), Window(Window), LoginFrm(LoginFrm)
{
}

void TMainReplies::Install()
{
    TP.OnComplete = [this](const QString& Text, const QStringList& Headers, int ID) { TPComplete(Text, Headers, ID); };
    // Doubles as the first assignment of OnFailure: with no loop running it clears an empty
    // callback and sets TPFailure.
    EndDownloadLoop();
}

void TMainReplies::BeginDownloadLoop(std::function<void(int ID)> Failed)
{
    loopFailed_ = std::move(Failed);
    TP.OnFailure = [this](const QString& Text, int Code, int ID) { DocTPFailure(Text, Code, ID); };
}

void TMainReplies::EndDownloadLoop()
{
    loopFailed_ = nullptr;
    TP.OnFailure = [this](const QString& Text, int Code, int ID) { TPFailure(Text, Code, ID); };
}

void TMainReplies::Register(TKWMethod Method, TMainReplyBranch Branch)
{
    Branches.insert(Ord(Method), std::move(Branch));
}

void TMainReplies::TPComplete(const QString& ResponseText, const QStringList& ResponseHeaders, int ID)
{
    // Comes before the branch, so a branch can still change the panels for its own reply.
    ShowPanels();
    const QStringList items = ReadCommaText(ResponseText);
    // The reply does not name its method, so it is read from the component before the branch runs,
    // because a branch may start the next request and overwrite it.
    const int method = Ord(TP.Server.Method);
    const auto branch = Branches.constFind(method);
    if (branch == Branches.cend()) {
        qCWarning(lcMainReplies) << "No reply branch for method" << method << "(request" << ID << ")";
    } else if ((*branch)({ResponseText, items, ResponseHeaders, ID}) == TMainReplyEnd::EndNow) {
        return;
    }
    Window.ForgetDroppedFile();
}

void TMainReplies::ShowPanels()
{
    const bool administration = IsSystemAdministrationSession();
    // In an ordinary session with the left panel visible this is false || !true, so the status
    // panel is hidden; without the left panel it is shown.
    Window.ShowMainStatusPanel(administration || !Window.LeftPanelVisible());
    Window.ShowDynaSubfolderPathPanel(!administration);
}

void TMainReplies::TPFailure(const QString& StatusText, int StatusCode, int ID)
{
    const TKWMethod method = TP.Server.Method;
    Window.ForgetPendingWork();
    Window.ShowMainStatusPanel(IsSystemAdministrationSession());
    // The password dialog logs in again after the change, so the failed login is undone first:
    // a cancelled change must leave the login dialog usable.
    UndoPendingState(method);
    if (StatusText == kPasswordExpiredText) {
        platform::Dialogs::tellTopMost(platform::DialogIcon::Warning,
                                       QStringLiteral("Your Password has expired and must be changed"),
                                       Window.ReplyOwner());
        Window.ModifyPassword();
        return;
    }
    // The certificate offer is made only for a failed MethodGetClientDetails. If it returns true,
    // the failure box is skipped.
    if (method != TKWMethod::MethodGetClientDetails || !LoginFrm.OfferToTrustCertificate(StatusText))
        ShowRequestFailure(Window.ReplyOwner(), StatusText, StatusCode, ID);
    if (!LoginFrm.isVisible())
        return;
    if (LoginFrm.PortalMode) {
        LoginFrm.PortalMode = false;
        LoginFrm.close();
        return;
    }
    ReturnToLogin(StatusText);
}

void TMainReplies::UndoPendingState(TKWMethod Method)
{
    if (Method == TKWMethod::MethodGetClientDetails) {
        CurrentProfile.LoginPending = false;
        LoginFrm.LoginBtn->setEnabled(true);
    } else if (Method == TKWMethod::MethodGetSavedSearches) {
        CurrentProfile.SavedSearchDownloadPending = false;
    }
}

void TMainReplies::ReturnToLogin(const QString& StatusText)
{
    Window.HideSessionCommands();
    LoginFrm.PwdTxt->setFocus();
    if (StatusText == kSSLConnectionFailedText)
        OfferLoginWithoutSSL();
}

// The password of a login without SSL crosses the network readable by anyone on the way, so the
// user decides; the profile is never switched over silently.
void TMainReplies::OfferLoginWithoutSSL()
{
    // Profiles are numbered from 1: with a Count of 3, CProfile 0 and 4 are both turned away. The
    // SSL test also ends the retries, since after a Yes the profile no longer has SSL and the
    // question is not asked again.
    if (Profiles.CProfile < 1 || Profiles.CProfile > Profiles.Count || !Profiles.Items[Profiles.CProfile].SSL)
        return;
    platform::MessageBoxRequest box;
    box.title = ApplicationTitle();
    box.text = QStringLiteral("A secure connection to the server could not be made.  Log in without a secure "
                              "connection?  Your password will then cross the network unprotected.");
    box.buttons = platform::DialogButton::Yes | platform::DialogButton::No;
    box.icon = platform::DialogIcon::Question;
    box.defaultAnswer = platform::Answer::No;
    box.topMost = true;
    box.parent = &LoginFrm;
    if (platform::Dialogs::messageBox(box) != platform::Answer::Yes)
        return;
    Profiles.Items[Profiles.CProfile].SSL = false;
    // A failed save is only reported; the login below still goes on with the profile as changed in
    // memory.
    const platform::KeyringResult saved = SaveProfiles();
    if (!saved.ok())
        platform::Dialogs::tellTopMost(platform::DialogIcon::Warning, saved.message, &LoginFrm);
    // click() does nothing on a disabled button, so this relies on UndoPendingState having enabled
    // it.
    LoginFrm.LoginBtn->click();
}

void TMainReplies::DocTPFailure(const QString& StatusText, int StatusCode, int ID)
{
    // Only the warning depends on the drive; the loop is told of the failed document in both
    // cases.
    if (!Window.DownloadsToDrive())
        ShowDownloadFailure(Window.ReplyOwner(), StatusText, StatusCode, ID);
    // The loop may end itself here, which drops the handler: call a copy.
    if (const auto failed = loopFailed_)
        failed(ID);
}

void ShowDownloadFailure(QWidget* Owner, const QString& StatusText, int StatusCode, int ID)
{
    // The status text is filled in last, so a sequence such as %1 inside it is not taken for a
    // place marker. Code 404, ID 7 and "Not Found" give "404 (7):  Not Found".
    platform::Dialogs::tellTopMost(
        platform::DialogIcon::Warning,
        QStringLiteral("An error occurred while attempting to download the requested document - %1 (%2):  %3")
            .arg(StatusCode)
            .arg(ID)
            .arg(StatusText),
        Owner);
}
