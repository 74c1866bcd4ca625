#pragma once

#include "Dialogs.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <deque>

// Answers every message box, input box and file dialog in place of the user, for as long as it
// lives, and keeps each dialog as it was asked for. The suite shows its dialogs on the main
// thread, and that is where the recorder is used.
class DialogRecorder {
public:
    DialogRecorder();
    // Gives the dialogs back to the responder that was there before.
    ~DialogRecorder();
    DialogRecorder(const DialogRecorder&) = delete;
    DialogRecorder& operator=(const DialogRecorder&) = delete;

    // Scripted replies answer the coming dialogs in order. Past them, a message box gives its
    // default answer (as Enter would), an input box Ok with its initial text, and a file or print
    // dialog is cancelled.
    void push(const platform::DialogReply& reply);
    void answer(platform::Answer answer);
    void enterText(const QString& text);
    void choosePaths(const QStringList& paths);

    const QList<platform::DialogCall>& calls() const { return calls_; }
    // The texts of the message boxes shown, in order.
    QStringList messageTexts() const;

private:
    platform::DialogReply respond(const platform::DialogCall& call);

    std::deque<platform::DialogReply> replies_;
    QList<platform::DialogCall> calls_;
    platform::DialogResponder previous_;
};
