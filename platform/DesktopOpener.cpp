/*
 * Hands paths and web addresses to the desktop's opener, a separate process, and tells a failure
 * through a callback. openPath and openUrl both end in startOpener, openUrl after a check of the
 * scheme. startOpener asks an installed responder first and starts the configured program only
 * when there is none. The end of the process is heard through signals, so a failure is told only
 * while the main thread's event loop runs.
 */
#include "DesktopOpener.h"

#include "Registry.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QProcess>

#include <utility>

Q_LOGGING_CATEGORY(lcOpener, "stavlin.opener")

namespace platform {

namespace {

// Returned by reference so that setOpenResponder can swap it in place. No lock guards it, which is
// one reason to stay on the main thread.
OpenResponder& responder()
{
    static OpenResponder installed;
    return installed;
}

QString failureReason(const QString& program, QProcess::ExitStatus status, int code)
{
    // After a crash the exit code means nothing, so it is left out. Otherwise code 3 ends in "exit
    // code 3 (a required tool could not be found)", and code 7 in "exit code 7" alone.
    if (status == QProcess::CrashExit)
        return QStringLiteral("the desktop's opener \"%1\" ended abnormally").arg(program);
    const QString meaning = xdgExitCodeMeaning(code);
    return QStringLiteral("the desktop's opener \"%1\" ended with exit code %2%3")
        .arg(program)
        .arg(code)
        .arg(meaning.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(meaning));
}

}  // namespace

QString openerProgram()
{
    const QString program =
        Registry::user().value(RegistryRoot::CurrentUser, kOpenerSettingsKey, kOpenerProgramValue).value_or(QString());
    return program.isEmpty() ? QString::fromUtf16(kDefaultOpenerProgram) : program;
}

QString xdgExitCodeMeaning(int code)
{
    switch (code) {
    case 1:
        return QStringLiteral("error in the command line");
    case 2:
        return QStringLiteral("a file passed to it does not exist");
    case 3:
        return QStringLiteral("a required tool could not be found");
    case 4:
        return QStringLiteral("the action failed");
    case 5:
        return QStringLiteral("no permission to read a file passed to it");
    default:
        return QString();
    }
}

namespace {

// Path is the opener's one argument: a local path or a whole web address.
void startOpener(const QString& path, std::function<void(const QString& reason)> failed)
{
    // A responder's failure is told before this returns, whereas the process below reports later.
    if (responder()) {
        if (!responder()(path) && failed)
            failed(QStringLiteral("the desktop could not open it"));
        return;
    }
    // Owned by the application, so one still running when the program ends is let go with it.
    auto* process = new QProcess(QCoreApplication::instance());
    const QString program = openerProgram();
    process->setProgram(program);
    process->setArguments({path});
    // The opener may outlive this call; a pipe nobody reads would stall it.
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // FailedToStart is the one error handled here because finished never follows it. A crash
    // raises both signals, and answering it here too would tell the caller twice.
    QObject::connect(process, &QProcess::errorOccurred, process, [process, program, failed](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        const QString reason =
            QStringLiteral("the desktop's opener \"%1\" cannot be started: %2").arg(program, process->errorString());
        qCWarning(lcOpener).noquote() << reason;
        if (failed)
            failed(reason);
        process->deleteLater();
    });
    QObject::connect(process, &QProcess::finished, process,
                     [process, program, path, failed](int code, QProcess::ExitStatus status) {
                         if (status != QProcess::NormalExit || code != 0) {
                             const QString reason = failureReason(program, status, code);
                             qCWarning(lcOpener).noquote() << path << "was not opened:" << reason;
                             if (failed)
                                 failed(reason);
                         }
                         process->deleteLater();
                     });
    process->start();
}

}  // namespace

void openPath(const QString& path, std::function<void(const QString& reason)> failed)
{
    startOpener(path, std::move(failed));
}

void openUrl(const QUrl& url, std::function<void(const QString& reason)> failed)
{
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != u"http" && scheme != u"https")) {
        const QString reason = QStringLiteral("only web addresses (http or https) are handed to the desktop");
        qCWarning(lcOpener).noquote() << url.toString() << "was not opened:" << reason;
        if (failed)
            failed(reason);
        return;
    }
    // Percent-encoding keeps the address one plain argument: a space in its path arrives as %20.
    startOpener(url.toString(QUrl::FullyEncoded), std::move(failed));
}

OpenResponder setOpenResponder(OpenResponder replacement)
{
    return std::exchange(responder(), std::move(replacement));
}

}  // namespace platform
