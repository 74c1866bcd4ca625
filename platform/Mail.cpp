#include "Mail.h"

#include "DesktopOpener.h"
#include "Registry.h"
#include "RegularFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>
#include <variant>

Q_LOGGING_CATEGORY(platform::lcMail, "stavlin.mail")

namespace platform {

namespace {

// xdg-email returns once the mail program has the message, except when it had to start the mail
// program itself: then it waits until that program quits. A launcher still running after this
// long has opened the compose window; its own failures come within a second or two.
constexpr int kLaunchGraceMs = 10'000;

using Outcome = std::optional<MailError>;

template <typename Value>
using OrError = std::variant<Value, MailError>;

MailError failure(MailError::Kind kind, const QString& text)
{
    qCWarning(lcMail).noquote() << text;
    return MailError{kind, text};
}

MailError programFailure(const QString& program, QProcess::ExitStatus status, int code)
{
    if (status == QProcess::CrashExit)
        return failure(MailError::Kind::ProgramFailed,
                       QStringLiteral("The mail program \"%1\" ended abnormally.").arg(program));
    const QString meaning = xdgExitCodeMeaning(code);
    const QString explained = meaning.isEmpty() ? QString() : QStringLiteral(": ") + meaning;
    return failure(MailError::Kind::ProgramFailed, QStringLiteral("The mail program \"%1\" ended with exit code %2%3.")
                                                       .arg(program, QString::number(code), explained));
}

// A new folder of its own for one message's attachments; it is left behind for the mail program.
OrError<QString> newAttachmentFolder(const QString& privateFolder)
{
    if (privateFolder.isEmpty())
        return failure(MailError::Kind::AttachmentNotCopied,
                       QStringLiteral("There is no private folder for copies of the attachments."));
    QTemporaryDir folder(QDir(privateFolder).filePath(QStringLiteral("mail-XXXXXX")));
    if (!folder.isValid())
        return failure(MailError::Kind::AttachmentNotCopied,
                       QStringLiteral("No folder for the attachments: %1").arg(folder.errorString()));
    folder.setAutoRemove(false);
    return folder.path();
}

// Each copy gets a numbered subfolder, so two attachments may show the same name.
OrError<QString> copyAttachment(const MailAttachment& attachment, const QString& folder, int number)
{
    const std::optional<QString> fileName = attachmentFileName(attachment.displayName);
    if (!fileName)
        return failure(MailError::Kind::DisplayNameRefused,
                       QStringLiteral("\"%1\" cannot be the name of an attachment.").arg(attachment.displayName));
    if (!QFileInfo(attachment.path).isFile())
        return failure(MailError::Kind::AttachmentMissing,
                       QStringLiteral("The attachment \"%1\" does not exist.").arg(attachment.path));
    const QDir target(QDir(folder).filePath(QString::number(number)));
    // Copied from the descriptor that was checked: an attachment may be an export's document, and
    // a pipe swapped in after the look above would otherwise hold the copy for good.
    QFile source;
    QString refusal = openRegularFile(source, attachment.path);
    if (refusal.isEmpty() && !QDir().mkdir(target.path()))
        refusal = QStringLiteral("no folder for its copy");
    QFile copy(target.filePath(*fileName));
    if (refusal.isEmpty() && !copy.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        refusal = copy.errorString();
    if (refusal.isEmpty())
        refusal = copyOpenFile(source, copy);
    if (!refusal.isEmpty())
        return failure(MailError::Kind::AttachmentNotCopied,
                       QStringLiteral("The attachment \"%1\" cannot be copied: %2").arg(attachment.path, refusal));
    return target.filePath(*fileName);
}

// The copies of one message's attachments and the folder that holds them ("" when there are none).
struct AttachmentCopies {
    QString folder;
    QStringList files;
};

OrError<AttachmentCopies> copyAttachments(const QList<MailAttachment>& attachments, const QString& privateFolder)
{
    if (attachments.isEmpty())
        return AttachmentCopies();
    OrError<QString> folder = newAttachmentFolder(privateFolder);
    if (const auto* error = std::get_if<MailError>(&folder))
        return *error;
    AttachmentCopies copies{std::get<QString>(folder), {}};
    for (const MailAttachment& attachment : attachments) {
        OrError<QString> copy = copyAttachment(attachment, copies.folder, copies.files.size() + 1);
        if (const auto* error = std::get_if<MailError>(&copy)) {
            QDir(copies.folder).removeRecursively();
            return *error;
        }
        copies.files.append(std::get<QString>(copy));
    }
    return copies;
}

// The characters of an address's local part: RFC 5322's atoms and dots, less "?" and "&", which
// would start or join a mail link's fields.
bool isLocalPartCharacter(QChar c)
{
    return c.isLetterOrNumber() || QStringView(u"!#$%'*+-/=^_`{|}~.").contains(c);
}

bool isDomainCharacter(QChar c)
{
    return c.isLetterOrNumber() || c == u'-' || c == u'.';
}

// xdg-email takes an argument that begins with "-" for an option and one that begins with
// "mailto:" for the whole mail link, whose fields may attach any file the user can read; anything
// but a plain address (it may come from a server) could do either.
bool isPlainAddress(const QString& address)
{
    const qsizetype at = address.indexOf(u'@');
    if (at <= 0 || at == address.size() - 1 || address.startsWith(u'-'))
        return false;
    const QStringView local = QStringView(address).left(at);
    const QStringView domain = QStringView(address).mid(at + 1);
    return std::all_of(local.begin(), local.end(), isLocalPartCharacter)
           && std::all_of(domain.begin(), domain.end(), isDomainCharacter);
}

Outcome checkRecipients(const MailMessage& message)
{
    for (const QStringList* list : {&message.to, &message.cc, &message.bcc}) {
        for (const QString& address : *list) {
            if (!address.isEmpty() && !isPlainAddress(address))
                return failure(MailError::Kind::RecipientRefused,
                               QStringLiteral("\"%1\" is not a mail address.").arg(address));
        }
    }
    return std::nullopt;
}

void appendOption(QStringList& arguments, const QString& option, const QString& value)
{
    if (!value.isEmpty())
        arguments << option << value;
}

QStringList commandLine(const MailMessage& message, const QStringList& copies)
{
    // Qt hands arguments over in UTF-8 whatever the locale says.
    QStringList arguments{QStringLiteral("--utf8")};
    for (const QString& address : message.cc)
        appendOption(arguments, QStringLiteral("--cc"), address);
    for (const QString& address : message.bcc)
        appendOption(arguments, QStringLiteral("--bcc"), address);
    appendOption(arguments, QStringLiteral("--subject"), message.subject);
    appendOption(arguments, QStringLiteral("--body"), message.body);
    for (const QString& copy : copies)
        appendOption(arguments, QStringLiteral("--attach"), copy);
    for (const QString& address : message.to) {
        if (!address.isEmpty())
            arguments << address;
    }
    return arguments;
}

// A launcher still running is left to run: killing it could take the compose window with it. It
// cleans up after itself when it ends, on a thread that runs an event loop.
void leaveRunning(std::unique_ptr<QProcess> process)
{
    QProcess* running = process.release();
    qCInfo(lcMail).noquote() << "The mail program" << running->program()
                             << "is still running; its compose window is taken as open.";
    QObject::connect(running, &QProcess::finished, running, [running](int code, QProcess::ExitStatus status) {
        // Too late to tell the caller, but not too late to log.
        if (status != QProcess::NormalExit || code != 0)
            programFailure(running->program(), status, code);
        running->deleteLater();
    });
}

Outcome run(const QString& program, const QStringList& arguments)
{
    auto process = std::make_unique<QProcess>();
    process->setProgram(program);
    process->setArguments(arguments);
    // The mail program may outlive the call; a pipe nobody reads would stall it.
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->start();
    if (!process->waitForStarted())
        return failure(MailError::Kind::ProgramMissing, QStringLiteral("The mail program \"%1\" cannot be started: %2")
                                                            .arg(program, process->errorString()));
    if (!process->waitForFinished(kLaunchGraceMs)) {
        leaveRunning(std::move(process));
        return std::nullopt;
    }
    if (process->exitStatus() != QProcess::NormalExit || process->exitCode() != 0)
        return programFailure(program, process->exitStatus(), process->exitCode());
    return std::nullopt;
}

}  // namespace

QString mailProgram()
{
    const QString program =
        Registry::user().value(RegistryRoot::CurrentUser, kMailSettingsKey, kMailProgramValue).value_or(QString());
    return program.isEmpty() ? QString::fromUtf16(kDefaultMailProgram) : program;
}

std::optional<QString> attachmentFileName(const QString& displayName)
{
    const qsizetype separator = std::max(displayName.lastIndexOf(u'/'), displayName.lastIndexOf(u'\\'));
    const QString name = displayName.mid(separator + 1);
    if (name.isEmpty() || name == u"." || name == u"..")
        return std::nullopt;
    return name;
}

std::optional<MailError> composeMail(const MailMessage& message, const QString& privateFolder)
{
    if (Outcome refused = checkRecipients(message))
        return refused;
    OrError<AttachmentCopies> copied = copyAttachments(message.attachments, privateFolder);
    if (const auto* error = std::get_if<MailError>(&copied))
        return *error;
    const AttachmentCopies& copies = std::get<AttachmentCopies>(copied);
    Outcome outcome = run(mailProgram(), commandLine(message, copies.files));
    // Copies the mail program never got are of no use to anyone.
    if (outcome && !copies.folder.isEmpty())
        QDir(copies.folder).removeRecursively();
    return outcome;
}

}  // namespace platform
