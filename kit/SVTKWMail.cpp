/*
 * Turns each mail the programs want to send into one platform::MailMessage and has the user's mail
 * program open it for editing. The sending routines fill subject, body, recipients and attachments
 * with the helpers here and end in ComposeMail, which adds the private working folder. The
 * SendMail routines reduce the resulting error to the Simple MAPI numbers, while
 * ComposeOutlookMail returns the error itself. HandOverMails runs a list of mails through
 * SendMailMAPIList and gathers the ones that failed into a single box.
 */
#include "SVTKWMail.h"

#include "Dialogs.h"
#include "SVTKWFiles.h"

#include <QFileInfo>
#include <QGuiApplication>

using platform::MailAttachment;
using platform::MailError;
using platform::MailMessage;

namespace {

// Splits on ";" and drops blank parts, so "a; ;b;" gives "a" and "b", and an empty text gives an
// empty list. The form of an address is not checked here.
QStringList Addresses(const QString& Recipients)
{
    QStringList addresses;
    for (const QString& part : Recipients.split(u';')) {
        const QString address = part.trimmed();
        if (!address.isEmpty())
            addresses.append(address);
    }
    return addresses;
}

MailMessage Message(const QString& Subject, const QString& Body, const QString& RecipientAddress)
{
    MailMessage message;
    message.subject = Subject;
    message.body = Body;
    message.to = Addresses(RecipientAddress);
    return message;
}

// Copies of the attachments go into the user's private working folder.
std::optional<MailError> ComposeMail(const MailMessage& message)
{
    return platform::composeMail(message, GetTempDir());
}

int MAPIResult(const std::optional<MailError>& error)
{
    if (!error)
        return SUCCESS_SUCCESS;
    switch (error->kind) {
    case MailError::Kind::ProgramMissing:
        return kMailProgramMissing;
    case MailError::Kind::AttachmentMissing:
        return MAPI_E_ATTACHMENT_NOT_FOUND;
    case MailError::Kind::AttachmentNotCopied:
        return MAPI_E_ATTACHMENT_WRITE_FAILURE;
    case MailError::Kind::RecipientRefused:
        return MAPI_E_INVALID_RECIPS;
    // These two kinds have no number of their own and share the general failure below the switch,
    // as would a kind the switch does not list.
    case MailError::Kind::ProgramFailed:
    case MailError::Kind::DisplayNameRefused:
        break;
    }
    return MAPI_E_FAILURE;
}

QList<MailAttachment> Attachments(const QStringList& Paths, const QStringList& Names)
{
    QList<MailAttachment> attachments;
    for (qsizetype i = 0; i < Paths.size(); ++i) {
        // QStringList::value gives an empty text past the end, so Names may be shorter than Paths.
        // With the paths "a/x.pdf" and "a/y.pdf" and only the name "r.pdf", the second attachment
        // is shown as "y.pdf".
        const QString name = Names.value(i);
        attachments.append({Paths[i], name.isEmpty() ? QFileInfo(Paths[i]).fileName() : name});
    }
    return attachments;
}

// The mail as the user would pass it on by hand.
QString MailText(const TKWMail& Mail)
{
    QStringList lines;
    if (!Mail.Recipients.isEmpty())
        lines << QStringLiteral("To: ") + Mail.Recipients;
    if (!Mail.Subject.isEmpty())
        lines << QStringLiteral("Subject: ") + Mail.Subject;
    for (qsizetype i = 0; i < Mail.Paths.size(); ++i) {
        const QString name = Mail.Names.value(i);
        // The shown name is added only when it differs from the file's own: "Attach: /t/x.pdf as
        // r.pdf", but plain "Attach: /t/x.pdf" when the name is empty or "x.pdf".
        lines << QStringLiteral("Attach: ") + Mail.Paths[i]
                     + (name.isEmpty() || name == QFileInfo(Mail.Paths[i]).fileName() ? QString()
                                                                                      : QStringLiteral(" as ") + name);
    }
    if (!Mail.Body.isEmpty())
        lines << QString() << Mail.Body;
    return lines.join(u'\n');
}

}  // namespace

int SendMailMAPI(const QString& Subject, const QString& Body, const QString& AttachmentPath,
                 const QString& AttachmentName, const QString& /*SenderName*/, const QString& /*SenderAddress*/,
                 const QString& /*RecipientName*/, const QString& RecipientAddress)
{
    MailMessage message = Message(Subject, Body, RecipientAddress);
    if (!AttachmentName.isEmpty())
        message.attachments.append({AttachmentPath, AttachmentName});
    return MAPIResult(ComposeMail(message));
}

int SendMailMAPIList(const QString& Subject, const QString& Body, const QStringList& Paths,
                     const QStringList& Names, const QString& /*SenderName*/, const QString& /*SenderAddress*/,
                     const QString& /*RecipientName*/, const QString& RecipientAddress, QString* Error)
{
    MailMessage message = Message(Subject, Body, RecipientAddress);
    message.attachments = Attachments(Paths, Names);
    const std::optional<MailError> error = ComposeMail(message);
    // Written only on failure; after a success the caller's text is as it was before the call.
    if (error && Error)
        *Error = error->text;
    return MAPIResult(error);
}

std::optional<MailError> ComposeOutlookMail(const QString& Subject, const std::optional<QString>& Body,
                                            const QStringList& Paths, const QStringList& Names,
                                            const QString& Recipients)
{
    MailMessage message;
    message.subject = Subject;
    // A body that is absent and one that is empty give the same mail.
    message.body = Body.value_or(QString());
    message.to = Addresses(Recipients);
    message.attachments = Attachments(Paths, Names);
    return ComposeMail(message);
}

bool IsOutlookDefaultMailer()
{
    return false;
}

bool HandOverMails(const QString& Failure, const QList<TKWMail>& Mails, QWidget* Owner)
{
    QStringList reasons;
    QStringList untaken;
    for (const TKWMail& mail : Mails) {
        QString error;
        if (SendMailMAPIList(mail.Subject, mail.Body, mail.Paths, mail.Names, {}, {}, {}, mail.Recipients, &error)
            == SUCCESS_SUCCESS)
            continue;
        // A reason shared by several mails is shown once: three mails failing alike give one
        // sentence with three mail texts below it.
        if (!reasons.contains(error))
            reasons << error;
        untaken << MailText(mail);
    }
    if (untaken.isEmpty())
        return true;
    platform::MessageBoxRequest box;
    box.title = QGuiApplication::applicationDisplayName();
    // The box's text can be selected and copied (platform::Dialogs).
    box.text = Failure + QStringLiteral("  ") + reasons.join(QStringLiteral("  "))
               + (untaken.size() == 1 ? QStringLiteral("\n\nThe mail, to pass on by hand:\n\n")
                                      : QStringLiteral("\n\nThe mails, to pass on by hand:\n\n"))
               + untaken.join(QStringLiteral("\n\n"));
    box.icon = platform::DialogIcon::Warning;
    box.topMost = true;
    box.parent = Owner;
    platform::Dialogs::messageBox(box);
    return false;
}
