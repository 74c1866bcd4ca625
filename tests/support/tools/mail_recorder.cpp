// Stands in for the user's mail program: appends its arguments as one JSON array per line to
// $TMPDIR/mail_recorder.calls, and exits with the number found in $TMPDIR/mail_recorder.exitcode
// (0 when that file is missing). Exits with 125 when it cannot record.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QString>

#include <cstdio>

namespace {

int scriptedExitCode()
{
    QFile file(QDir(QDir::tempPath()).filePath(QStringLiteral("mail_recorder.exitcode")));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    return file.readAll().trimmed().toInt();
}

}  // namespace

int main(int argc, char** argv)
{
    QJsonArray arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromUtf8(argv[i]));
    QFile calls(QDir(QDir::tempPath()).filePath(QStringLiteral("mail_recorder.calls")));
    const QByteArray line = QJsonDocument(arguments).toJson(QJsonDocument::Compact) + '\n';
    if (!calls.open(QIODevice::WriteOnly | QIODevice::Append) || calls.write(line) != line.size()) {
        std::fprintf(stderr, "mail_recorder: cannot record the call in %s\n", qPrintable(calls.fileName()));
        return 125;
    }
    return scriptedExitCode();
}
