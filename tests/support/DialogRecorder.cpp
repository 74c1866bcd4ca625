/*
 * Stands in for the user by installing itself as the dialog responder, and puts the former
 * responder back when destroyed. Each dialog call is recorded, then answered from the front of a
 * queue, or by a default for its kind once the queue is empty.
 */
#include "DialogRecorder.h"

using platform::Answer;
using platform::DialogCall;
using platform::DialogReply;

namespace {

DialogReply unscriptedReply(const DialogCall& call)
{
    switch (call.kind) {
    case DialogCall::Kind::MessageBox: return {platform::Dialogs::defaultAnswer(call.messageBox), {}, {}};
    case DialogCall::Kind::InputBox: return {Answer::Ok, call.inputBox.text, {}};
    case DialogCall::Kind::FileDialog: return {Answer::Cancel, {}, {}};
    case DialogCall::Kind::PrintDialog: return {Answer::Cancel, {}, {}};
    }
    return {};
}

}  // namespace

// The installed lambda holds this object's address, and nested recorders must be destroyed in
// reverse order, or previous_ would restore the wrong responder.
DialogRecorder::DialogRecorder()
    : previous_(platform::Dialogs::setResponder([this](const DialogCall& call) { return respond(call); }))
{
}

DialogRecorder::~DialogRecorder()
{
    platform::Dialogs::setResponder(std::move(previous_));
}

void DialogRecorder::push(const DialogReply& reply)
{
    replies_.push_back(reply);
}

void DialogRecorder::answer(Answer answer)
{
    push({answer, {}, {}});
}

void DialogRecorder::enterText(const QString& text)
{
    push({Answer::Ok, text, {}});
}

void DialogRecorder::choosePaths(const QStringList& paths)
{
    push({Answer::Ok, {}, paths});
}

QStringList DialogRecorder::messageTexts() const
{
    QStringList texts;
    for (const DialogCall& call : calls_) {
        if (call.kind == DialogCall::Kind::MessageBox)
            texts.append(call.messageBox.text);
    }
    return texts;
}

DialogReply DialogRecorder::respond(const DialogCall& call)
{
    // Recorded before a reply is chosen, so calls() holds scripted and unscripted dialogs alike.
    calls_.append(call);
    if (replies_.empty())
        return unscriptedReply(call);
    DialogReply reply = replies_.front();
    replies_.pop_front();
    return reply;
}
