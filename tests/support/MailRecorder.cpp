/*
 * Points the user's mail setting at a program and exchanges two files with the recorder through
 * the temp folder. The exit code goes out as decimal text; the calls come back as one JSON array
 * of arguments per line. Splitting a call into options and recipients relies on "--utf8" being the
 * one option without a value.
 */
#include "MailRecorder.h"

#include "Mail.h"
#include "Registry.h"
#include "StavlinToolsDir.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

namespace mailrecorder {
namespace {

// The files the recorder reads and writes, beside each other in the temp folder.
QString recorderFile(const QString& Name)
{
    return QDir(QDir::tempPath()).filePath(Name);
}

}  // namespace

QStringList MailCall::values(const QString& option) const
{
    QStringList found;
    // An option standing last has no value and adds nothing. The inner increment steps over the
    // value taken, so a value that reads like the option is not matched again.
    for (qsizetype i = 0; i + 1 < arguments.size(); ++i) {
        if (arguments[i] == option)
            found.append(arguments[++i]);
    }
    return found;
}

QStringList MailCall::recipients() const
{
    QStringList found;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        if (arguments[i] == u"--utf8")
            continue;
        // Skips the option's value too: "--utf8 --subject Hi ann" leaves only "ann".
        if (arguments[i].startsWith(u"--"))
            ++i;
        else
            found.append(arguments[i]);
    }
    return found;
}

QString RecorderPath()
{
    return QStringLiteral(STAVLIN_TOOLS_DIR "/mail_recorder");
}

bool UseMailProgram(const QString& Program)
{
    return platform::Registry::user().setValue(platform::RegistryRoot::CurrentUser, platform::kMailSettingsKey,
                                               platform::kMailProgramValue, Program);
}

bool ScriptExitCode(int Code)
{
    QFile file(recorderFile(QStringLiteral("mail_recorder.exitcode")));
    return file.open(QIODevice::WriteOnly) && file.write(QByteArray::number(Code)) > 0;
}

QList<MailCall> Calls()
{
    QList<MailCall> result;
    QFile file(recorderFile(QStringLiteral("mail_recorder.calls")));
    // Without a file to read, the answer is an empty list, the same as no start.
    if (!file.open(QIODevice::ReadOnly))
        return result;
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (line.isEmpty())
            continue;
        MailCall call;
        for (const QJsonValue& argument : QJsonDocument::fromJson(line).array())
            call.arguments.append(argument.toString());
        result.append(call);
    }
    return result;
}

}  // namespace mailrecorder
