/*
 * Answers a FakeServer's record workflow requests from one in-memory State.
 * ServeSampleMDTWorkflows creates that state and the responders share ownership of it, so an edit
 * made by one request shows in the next. Each responder locks the state for its whole run, looks
 * up or changes workflows by the posted parameters, and writes the result as comma text, a list
 * reply or plain lines.
 */
#include "SampleMDTWorkflows.h"

#include "FakeServer.h"

#include "CommaText.h"
#include "SVTKWDecs.h"

#include <QMap>
#include <QMutex>
#include <QMutexLocker>

#include <memory>

namespace {

using M = TKWMethod;

struct Workflow {
    QString Name;
    QString Action = QStringLiteral("0");
    QString Condition = QStringLiteral("0");
    QMap<qint64, QString> Types;  // row ID -> document type name
};

struct State {
    QMutex lock;
    QMap<qint64, Workflow> workflows{
        {31, {QStringLiteral("Welcome Letter"), QStringLiteral("0"), QStringLiteral("1"),
              {{701, QStringLiteral("Transcript")}, {702, QStringLiteral("Memo")}}}},
        {32, {QStringLiteral("Transcript Request"), QStringLiteral("3"), QStringLiteral("2"),
              {{703, QStringLiteral("Transcript")}}}},
    };
    // The last ID given out, shared by workflows and type rows. Responders increment before use,
    // so the first new ID is 801, clear of the seeded 31, 32 and 701 to 703.
    qint64 next = 800;
};

QString WorkflowRow(qint64 ID, const Workflow& Flow)
{
    return WriteCommaText({QString::number(ID), Flow.Name, Flow.Action, Flow.Condition});
}

FakeReply Lines(const QStringList& Lines)
{
    return FakeReply::ok(Lines.join(QStringLiteral("\r\n")));
}

void ServeWorkflows(FakeServer& Server, const std::shared_ptr<State>& state)
{
    Server.respond(M::MethodEnumRWFs, [state](const FakeRequest&) {
        const QMutexLocker locker(&state->lock);
        QStringList rows;
        for (auto it = state->workflows.begin(); it != state->workflows.end(); ++it)
            rows.append(WorkflowRow(it.key(), *it));
        // Each row is already comma text and becomes one field of the outer comma text, so a
        // reader has to split twice. With no workflow left the reply is the single character 0x01.
        return FakeReply::ok(rows.isEmpty() ? QString(QChar(0x01)) : WriteCommaText(rows));
    });
    Server.respond(M::MethodGetRWFDTs, [state](const FakeRequest& Request) {
        const QMutexLocker locker(&state->lock);
        QList<QStringList> rows;
        // An unknown ID yields a default Workflow without types, and so the empty-list reply
        // rather than an error.
        const Workflow flow = state->workflows.value(Request.postParams().value(0).toLongLong());
        for (auto it = flow.Types.begin(); it != flow.Types.end(); ++it)
            rows.append({QString::number(it.key()), *it});
        return FakeReply::ok(rows.isEmpty() ? QString(QChar(0x01)) : WriteListReply(rows));
    });
    Server.respond(M::MethodCreateRWF, [state](const FakeRequest& Request) {
        const QMutexLocker locker(&state->lock);
        const qint64 id = ++state->next;
        Workflow flow;
        flow.Name = Request.postParams().value(0).trimmed();
        state->workflows.insert(id, flow);
        return FakeReply::ok(WriteCommaText({QString::number(id), state->workflows.value(id).Name}));
    });
    Server.respond(M::MethodCopyRWF, [state](const FakeRequest& Request) {
        const QMutexLocker locker(&state->lock);
        const QStringList params = Request.postParams();
        Workflow copy = state->workflows.value(params.value(0).toLongLong());
        copy.Name = params.value(1).trimmed();
        // Type rows are deleted by row ID alone, so the copy needs fresh ones. As the first
        // change, copying 31 makes rows 801 and 802, then workflow 803.
        QMap<qint64, QString> types;
        for (const QString& type : std::as_const(copy.Types))
            types.insert(++state->next, type);
        copy.Types = types;
        const qint64 id = ++state->next;
        state->workflows.insert(id, copy);
        return FakeReply::ok(WorkflowRow(id, copy));
    });
    Server.respond(M::MethodModifyRWF, [state](const FakeRequest& Request) {
        const QMutexLocker locker(&state->lock);
        const QStringList params = Request.postParams();
        const qint64 id = params.value(0).toLongLong();
        if (!state->workflows.contains(id))
            return FakeReply::status("HTTP/1.1 404 No such workflow");
        Workflow& flow = state->workflows[id];
        // A non-empty name makes this a rename that ignores any action and condition posted with
        // it. Without a name those two are replaced, and the reply's name field stays empty.
        if (!params.value(1).isEmpty()) {
            flow.Name = params.value(1).trimmed();
            return FakeReply::ok(WorkflowRow(id, flow));
        }
        flow.Action = params.value(2);
        flow.Condition = params.value(3);
        return FakeReply::ok(WriteCommaText({QString::number(id), QString(), flow.Action, flow.Condition}));
    });
    Server.respond(M::MethodDeleteRWF, [state](const FakeRequest& Request) {
        const QMutexLocker locker(&state->lock);
        QStringList deleted;
        for (const QString& id : Request.postParams()) {
            if (state->workflows.remove(id.toLongLong()) > 0)
                deleted.append(id);
        }
        return Lines(deleted);
    });
    Server.respond(M::MethodCreateRWFDT, [state](const FakeRequest& Request) {
        const QMutexLocker locker(&state->lock);
        const QStringList params = Request.postParams();
        const qint64 id = params.value(0).toLongLong();
        QStringList reply{params.value(0)};
        for (qsizetype line = 1; line < params.size(); ++line) {
            const QString name = ReadCommaText(params.at(line)).value(1);
            const qint64 row = ++state->next;
            state->workflows[id].Types.insert(row, name);
            reply.append(WriteCommaText({QString::number(row), name}));
        }
        return FakeReply::ok(WriteCommaText(reply));
    });
    Server.respond(M::MethodDeleteRWFDT, [state](const FakeRequest& Request) {
        const QMutexLocker locker(&state->lock);
        QStringList removed;
        for (const QString& row : Request.postParams()) {
            // The request names no workflow, so all are searched. Row IDs are unique, so a row is
            // removed from one workflow at most.
            for (Workflow& flow : state->workflows) {
                if (flow.Types.remove(row.toLongLong()) > 0)
                    removed.append(row);
            }
        }
        return Lines(removed);
    });
}

}  // namespace

void ServeSampleMDTWorkflows(FakeServer& Server)
{
    ServeWorkflows(Server, std::make_shared<State>());
}
