#include "SVTKWMail.h"

#include "SVTKWFiles.h"

#include <QFileInfo>

using platform::MailAttachment;
using platform::MailError;
using platform::MailMessage;

namespace {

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
        const QString name = Names.value(i);
        attachments.append({Paths[i], name.isEmpty() ? QFileInfo(Paths[i]).fileName() : name});
    }
    return attachments;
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
    message.body = Body.value_or(QString());
    message.to = Addresses(Recipients);
    message.attachments = Attachments(Paths, Names);
    return ComposeMail(message);
}

bool IsOutlookDefaultMailer()
{
    return false;
}
