#pragma once

#include <QLoggingCategory>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace platform {

Q_DECLARE_LOGGING_CATEGORY(lcMail)

struct MailAttachment {
    QString path;         // the file to send
    QString displayName;  // the name the recipient sees; only its last path component is used
};

// A message to open in the user's mail program, ready for the user to finish and send.
// Empty texts and lists are left out.
struct MailMessage {
    QString subject;
    QString body;
    QStringList to;
    QStringList cc;
    QStringList bcc;
    QList<MailAttachment> attachments;
};

struct MailError {
    enum class Kind {
        ProgramMissing,        // the mail program cannot be started
        ProgramFailed,         // it ended with a failure
        AttachmentMissing,     // an attachment's file does not exist
        AttachmentNotCopied,   // the private folder or a copy in it could not be made
        DisplayNameRefused,    // a display name without a usable last component
        RecipientRefused,      // a recipient that is not a plain address (local@domain)
    };
    Kind kind;
    QString text;
};

// Where the mail program is set: CurrentUser\<kMailSettingsKey>, value <kMailProgramValue>, a
// program name looked up on PATH or a full path. Missing or empty means kDefaultMailProgram.
inline constexpr auto kMailSettingsKey = u"Software\\Tolvaine\\Mail";
inline constexpr auto kMailProgramValue = u"Program";
inline constexpr auto kDefaultMailProgram = u"xdg-email";

QString mailProgram();

// The last path component of a display name, with "/" and "\" both taken as separators because
// names also come from Windows machines; nothing for "", "." and "..".
std::optional<QString> attachmentFileName(const QString& displayName);

// Opens the message in the user's mail program through xdg-email's command line, never through a
// shell. Every recipient must be a plain address, local@domain: no scheme, no ":", "?", "&",
// white space or control character, no leading "-"; otherwise nothing is composed and the error
// names the address. xdg-email cannot rename an attachment, so each one is first copied under its display name
// into a new folder (mode 0700) of the message's own inside privateFolder, a folder only the user
// can enter (empty when there is none: then a message with attachments fails). The copies stay,
// because the mail program reads them after this returns.
//
// Nothing when the mail program took the message. A launcher that keeps running (xdg-email waits
// for a mail program it had to start) is taken as having opened the compose window. Failures are
// logged under "stavlin.mail" as well as returned. Safe to call from any thread.
std::optional<MailError> composeMail(const MailMessage& message, const QString& privateFolder);

}  // namespace platform
