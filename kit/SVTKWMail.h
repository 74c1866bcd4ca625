#pragma once

#include "Mail.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

// Mail goes out through the user's own mail program: these routines open its compose window
// prefilled with subject, text, recipient and attachments, and the user sends it. The results keep
// the Simple MAPI values callers know; a failure is also logged under "stavlin.mail". None of them
// shows a box: callers decide what to tell the user.

// No mail program could be started (it stands where the mail library could not be loaded).
inline constexpr int kMailProgramMissing = -1;
inline constexpr int SUCCESS_SUCCESS = 0;
inline constexpr int MAPI_E_FAILURE = 2;
inline constexpr int MAPI_E_ATTACHMENT_NOT_FOUND = 11;
inline constexpr int MAPI_E_ATTACHMENT_WRITE_FAILURE = 13;
inline constexpr int MAPI_E_INVALID_RECIPS = 25;

// One attachment, AttachmentPath shown as AttachmentName, only when AttachmentName is not empty.
// RecipientAddress may hold several addresses separated by ";", as a server's list of them does;
// each must be a plain address (platform::composeMail), else nothing is composed and the result is
// MAPI_E_INVALID_RECIPS. The mail program sends from the user's own account, so the sender is not
// passed on, nor is a recipient's name (mail links carry addresses).
int SendMailMAPI(const QString& Subject, const QString& Body, const QString& AttachmentPath,
                 const QString& AttachmentName, const QString& SenderName, const QString& SenderAddress,
                 const QString& RecipientName, const QString& RecipientAddress);

// Every entry of Paths is attached, shown under the entry of Names at the same position; an empty
// or missing name shows the file's own name, as the mail library did. A caller that tells the user
// of a failure passes Error, which then receives its sentence.
int SendMailMAPIList(const QString& Subject, const QString& Body, const QStringList& Paths,
                     const QStringList& Names, const QString& SenderName, const QString& SenderAddress,
                     const QString& RecipientName, const QString& RecipientAddress, QString* Error = nullptr);

// Recipients is one text of addresses separated by ";". Names come from the server, so only their
// last path component is used and a copy is never written outside its own private folder.
std::optional<platform::MailError> ComposeOutlookMail(const QString& Subject, const std::optional<QString>& Body,
                                                      const QStringList& Paths, const QStringList& Names,
                                                      const QString& Recipients);

// Always false: nothing here answers Outlook's automation, so callers take the SendMailMAPIList path.
bool IsOutlookDefaultMailer();

// One mail the user finishes and sends in the mail program. Paths and Names as SendMailMAPIList
// takes them; Recipients as its RecipientAddress.
struct TKWMail {
    QString Subject;
    QString Body;
    QStringList Paths;
    QStringList Names;
    QString Recipients;
};

// Hands every mail to the mail program (SendMailMAPIList). When it takes them all, nothing is
// shown and true is returned. Otherwise one box, for all the mails it did not take, says Failure
// ("The report could not be handed to the mail program."), then the mail program's reason, and
// below them what those mails carry (recipients, subject, text, the files to attach), which the
// user can select and copy, so that a link or a password the server made is never lost. Main
// thread.
bool HandOverMails(const QString& Failure, const QList<TKWMail>& Mails, QWidget* Owner);
