#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The stand-in for the user's mail program, tools/mail_recorder: a test makes it the mail program,
// scripts its exit code and reads back the arguments of every start. It keeps its files in the
// test's temporary folder.

namespace mailrecorder {

// The arguments of one start of the mail program.
struct MailCall {
    QStringList arguments;

    // The value after each occurrence of the option ("--attach", "--subject" ...), in order.
    QStringList values(const QString& option) const;
    // Addresses come after every option and its value.
    QStringList recipients() const;
};

// The recorder program the tests build.
QString RecorderPath();
// Makes Program the user's mail program in the settings store.
bool UseMailProgram(const QString& Program = RecorderPath());
// The exit code of the recorder's coming starts.
bool ScriptExitCode(int Code);
// Every start so far, in order.
QList<MailCall> Calls();

}  // namespace mailrecorder
