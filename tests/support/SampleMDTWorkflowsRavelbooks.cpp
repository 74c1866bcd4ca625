/*
 * Answers a FakeServer's requests for record workflows, Ravelbook categories, Ravelbooks and the
 * document status lookup set. Three registration functions share one State through a shared
 * pointer, and the returned function holds it too, so a list it builds reflects the edits requests
 * have made so far. Whoever touches the state takes its lock first, for the whole of a request. A
 * saved Ravelbook passes through RavelbookItems, which turns the posted lines into the items a
 * later load returns, and State::Row shortens those to a list row.
 */
#include "SampleMDTWorkflowsRavelbooks.h"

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

struct Ravelbook {
    QStringList Items;  // the 15 items of its reply
    QString CategoryID;
};

// Positions within a Ravelbook's items. They have to match the first three entries of the seeded
// lists and of what RavelbookItems returns.
enum RavelbookItem { ItemName, ItemDescription, ItemCategory };

// The member functions read the maps without locking, so the caller must already hold the lock.
// Locking inside them would deadlock, as QMutex is not recursive.
struct State {
    QMutex lock;
    QMap<qint64, Workflow> workflows{
        {31, {QStringLiteral("Welcome Letter"), QStringLiteral("0"), QStringLiteral("1"),
              {{701, QStringLiteral("Transcript")}, {702, QStringLiteral("Memo")}}}},
        {32, {QStringLiteral("Transcript Request"), QStringLiteral("3"), QStringLiteral("2"),
              {{703, QStringLiteral("Transcript")}}}},
    };
    // Category 1 is where Ravelbooks go when their own category is deleted.
    QMap<qint64, QString> categories{
        {1, QStringLiteral("(None)")}, {4, QStringLiteral("Admissions")}, {5, QStringLiteral("Finance")}};
    QMap<qint64, QStringList> ravelbooks;  // the 15 items of each
    // The last ID given out, shared by workflows, type rows, categories and Ravelbooks. It is
    // incremented before use, so the first new ID is 801 whichever kind asks for it.
    qint64 next = 800;

    State()
    {
        // The "no choice" pair: ID 0 with an empty text. RavelbookItems writes the same pair for a
        // posted "0", so seeded and saved Ravelbooks read alike.
        const QString none = WriteCommaText({QStringLiteral("0"), QString()});
        const auto types = [](const QList<QStringList>& rows) { return WriteListReply(rows); };
        ravelbooks.insert(21, {"Transcripts", "Every transcript", "4", WriteCommaText({"101", "Student ID"}), none,
                               none, "", "1", "0", "0", "0", "0", none, types({{"1", "Transcript"}}),
                               QString(QChar(0x01))});
        // The one seeded Ravelbook with a status in its last item. Its 263 has to agree with the
        // ID that StatusSet gives "Void".
        ravelbooks.insert(22, {"Aid File", "Financial aid papers", "5", none, WriteCommaText({"102", "Term"}),
                               WriteCommaText({"105", "Paid"}), "Yes", "0", "1", "2", "1", "0", none,
                               types({{"2", "Invoice"}, {"3", "Memo"}}), types({{"263", "Void"}})});
        ravelbooks.insert(23, {"Intake", "Intake forms", "1", none, none, none, "", "0", "0", "0", "0", "1",
                               WriteCommaText({"3", "Memo"}), types({{"4", "Enrollment"}}), QString(QChar(0x01))});
    }

    // Takes the ID as the text kept in a Ravelbook's items; an unknown category gives an empty
    // name.
    QString CategoryName(const QString& ID) const { return categories.value(ID.trimmed().toLongLong()); }

    // The list form of a Ravelbook: ID, name, description and the category's name in place of its
    // ID. The name is looked up at each call, so renaming a category changes the rows without
    // touching the Ravelbooks. Ravelbook 21 gives 21, "Transcripts", "Every transcript",
    // "Admissions".
    QStringList Row(qint64 ID) const
    {
        const QStringList& items = ravelbooks.value(ID);
        return {QString::number(ID), items.value(ItemName), items.value(ItemDescription),
                CategoryName(items.value(ItemCategory))};
    }

    // The Ravelbooks filed under any of the categories, as the reply header lists them.
    QString RavelbooksOf(const QStringList& Categories) const
    {
        // IDs are compared as text, so callers pass them trimmed. The map is sorted by key, which
        // puts the result in ascending order of ID.
        QStringList ids;
        for (auto it = ravelbooks.begin(); it != ravelbooks.end(); ++it) {
            if (Categories.contains(it->value(ItemCategory).trimmed()))
                ids.append(QString::number(it.key()));
        }
        return WriteCommaText(ids);
    }
};

QString WorkflowRow(qint64 ID, const Workflow& Flow)
{
    return WriteCommaText({QString::number(ID), Flow.Name, Flow.Action, Flow.Condition});
}

FakeReply Lines(const QStringList& Lines)
{
    return FakeReply::ok(Lines.join(QStringLiteral("\r\n")));
}

QString FieldName(const QString& ID)
{
    static const QMap<QString, QString> names{{"101", "Student ID"}, {"102", "Term"},     {"103", "Credits"},
                                              {"104", "Due Date"},   {"105", "Paid"},     {"108", "Amount"},
                                              {"110", "Priority"}};
    // An ID outside the table still gets a readable name: "200" becomes "Field 200".
    return names.value(ID.trimmed(), QStringLiteral("Field ") + ID.trimmed());
}

// The 17 lines of a save as the 15 items a later load gives back.
QStringList RavelbookItems(const QStringList& Params, const QMap<qint64, QString>& Types, const QStringList& Statuses)
{
    // Joins the ID on a posted line with its display text. An ID of "0" means nothing was chosen,
    // so its text is left empty instead of becoming "Field 0".
    const auto pair = [&](int line, const QString& text) {
        return WriteCommaText({Params.value(line), Params.value(line).trimmed() == u"0" ? QString() : text});
    };
    const auto field = [&](int line) { return pair(line, FieldName(Params.value(line))); };
    QList<QStringList> types;
    for (const QString& id : ReadCommaText(Params.value(15)))
        types.append({id, Types.value(id.toLongLong(), QStringLiteral("Document Type ") + id)});
    QList<QStringList> statuses;
    for (const QString& status : ReadCommaText(Params.value(16)))
        statuses.append({QString::number(260 + 1 + int(Statuses.indexOf(status))), status});
    return {Params.value(0), Params.value(1), Params.value(2), field(4), field(5), field(6),
            Params.value(7), Params.value(8), Params.value(9), Params.value(10), Params.value(11),
            Params.value(12), pair(13, Params.value(14)), WriteListReply(types),
            statuses.isEmpty() ? QString(QChar(0x01)) : WriteListReply(statuses)};
}

// The order fixes the IDs: 261, 262 and 263. Inserting a name before another shifts the IDs after
// it, including the 263 seeded in Ravelbook 22.
const QStringList kStatuses = {QStringLiteral("Open"), QStringLiteral("Draft"), QStringLiteral("Void")};

QString StatusSet()
{
    // Fourteen leading fields come first; the statuses follow from index 14, each one a nested
    // comma text of ID, name and an empty field.
    QStringList fields = {"0", "0", "0", "", "", "Document Status", "", "0", "", "", "", "", "0", "0"};
    for (qsizetype at = 0; at < kStatuses.size(); ++at)
        fields.append(WriteCommaText({QString::number(261 + at), kStatuses.at(at), QString()}));
    return WriteCommaText(fields);
}

void ServeWorkflows(FakeServer& Server, const std::shared_ptr<State>& state)
{
    Server.respond(M::MethodEnumRWFs, [state](const FakeRequest&) {
        const QMutexLocker locker(&state->lock);
        QStringList rows;
        for (auto it = state->workflows.begin(); it != state->workflows.end(); ++it)
            rows.append(WorkflowRow(it.key(), *it));
        // Rows are comma text nested in comma text. Once all workflows are deleted, the single
        // character 0x01 is sent instead.
        return FakeReply::ok(rows.isEmpty() ? QString(QChar(0x01)) : WriteCommaText(rows));
    });
    Server.respond(M::MethodGetRWFDTs, [state](const FakeRequest& Request) {
        const QMutexLocker locker(&state->lock);
        QList<QStringList> rows;
        // Works on a copy; an unknown workflow gives an empty one and so the empty-list reply.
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
        QMap<qint64, QString> types;
        // Fresh row IDs keep a later delete of a type, which goes by row ID alone, from also
        // hitting the source workflow. The types keep their order because the new IDs ascend.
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
        // One request does one of two edits: a posted name renames and leaves the rest alone,
        // while an empty one replaces action and condition. The second reply leaves its name field
        // empty.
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
            // Only IDs that were really removed are reported, so an unknown or repeated ID is left
            // out of the reply rather than refused.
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
            // The row's workflow is not posted, so each workflow is tried.
            for (Workflow& flow : state->workflows) {
                if (flow.Types.remove(row.toLongLong()) > 0)
                    removed.append(row);
            }
        }
        return Lines(removed);
    });
}

void ServeCategories(FakeServer& Server, const std::shared_ptr<State>& state)
{
    Server.respond(M::MethodCreateRavelbookCat, [state](const FakeRequest& Request) {
        const QMutexLocker locker(&state->lock);
        const qint64 id = ++state->next;
        state->categories.insert(id, Request.postParams().value(0).trimmed());
        return FakeReply::ok(WriteCommaText({QString::number(id), state->categories.value(id)}));
    });
    Server.respond(M::MethodModifyRavelbookCat, [state](const FakeRequest& Request) {
        const QMutexLocker locker(&state->lock);
        // The category to rename comes in the "ID" header, while the first posted parameter is its
        // new name.
        const QString id = Request.header(u"ID").value_or(QString()).trimmed();
        if (!state->categories.contains(id.toLongLong()))
            return FakeReply::status("HTTP/1.1 404 No such category");
        state->categories[id.toLongLong()] = Request.postParams().value(0).trimmed();
        // RVIDs names the Ravelbooks whose list rows now show the new category name: renaming
        // category 4 in the seeded state names Ravelbook 21.
        return FakeReply::ok(WriteCommaText({id, state->categories.value(id.toLongLong())}))
            .header(QStringLiteral("RVIDs"), state->RavelbooksOf({id}));
    });
    Server.respond(M::MethodDeleteRavelbookCat, [state](const FakeRequest& Request) {
        const QMutexLocker locker(&state->lock);
        QStringList deleted;
        for (const QString& id : Request.postParams()) {
            if (state->categories.remove(id.toLongLong()) > 0)
                deleted.append(id.trimmed());
        }
        // Has to be collected before the loop below moves the Ravelbooks to category 1; afterwards
        // none would be found under the deleted IDs. Deleting 4 and 5 in the seeded state names 21
        // and 22.
        const QString touched = state->RavelbooksOf(deleted);
        // Iterates by reference, so the stored items change in place and later loads show the new
        // category.
        for (QStringList& items : state->ravelbooks) {
            if (deleted.contains(items.value(ItemCategory).trimmed()))
                items[ItemCategory] = QStringLiteral("1");
        }
        return Lines(deleted).header(QStringLiteral("RVIDs"), touched);
    });
}

void ServeRavelbooks(FakeServer& Server, const std::shared_ptr<State>& state)
{
    Server.respond(M::MethodGetRavelbook, [state](const FakeRequest& Request) {
        const QMutexLocker locker(&state->lock);
        // A missing or non-numeric header becomes 0, an ID the counter never gives out, so the
        // request ends in the 404 below.
        const qint64 id = Request.header(u"ID").value_or(QString()).trimmed().toLongLong();
        if (!state->ravelbooks.contains(id))
            return FakeReply::status("HTTP/1.1 404 No such Ravelbook");
        return FakeReply::ok(WriteCommaText(state->ravelbooks.value(id)));
    });
    // Shared by create and modify, which differ only in where the ID comes from. It does not lock,
    // so both callers take the lock before calling it. All items are replaced, and the reply is
    // the list row rather than the full Ravelbook.
    const auto save = [state](const FakeRequest& Request, qint64 id) {
        QMap<qint64, QString> types;
        // The names for the type IDs of a save; they agree with those in the seeded Ravelbooks.
        for (const auto& [typeID, name] : {std::pair{1, "Transcript"}, {2, "Invoice"}, {3, "Memo"}, {4, "Enrollment"}})
            types.insert(typeID, QLatin1String(name));
        state->ravelbooks.insert(id, RavelbookItems(Request.postParams(), types, kStatuses));
        return FakeReply::ok(WriteCommaText(state->Row(id)));
    };
    Server.respond(M::MethodCreateRavelbook, [state, save](const FakeRequest& Request) {
        const QMutexLocker locker(&state->lock);
        return save(Request, ++state->next);
    });
    Server.respond(M::MethodModifyRavelbook, [state, save](const FakeRequest& Request) {
        const QMutexLocker locker(&state->lock);
        const qint64 id = Request.header(u"ID").value_or(QString()).trimmed().toLongLong();
        // Checked first because the insert in save would otherwise create a Ravelbook under an
        // unknown ID.
        if (!state->ravelbooks.contains(id))
            return FakeReply::status("HTTP/1.1 404 No such Ravelbook");
        return save(Request, id);
    });
    Server.respond(M::MethodDeleteRavelbook, [state](const FakeRequest& Request) {
        const QMutexLocker locker(&state->lock);
        QStringList deleted;
        for (const QString& id : Request.postParams()) {
            if (state->ravelbooks.remove(id.toLongLong()) > 0)
                deleted.append(id.trimmed());
        }
        return Lines(deleted);
    });
    // Needs no lock, as the status list is constant. Only the document status field has a lookup
    // set here; other fields get a plain ok reply.
    Server.respond(M::MethodGetUDFLUS, [](const FakeRequest& Request) {
        if (Request.postParams().value(0).trimmed() == QLatin1String(kSampleDocumentStatusField))
            return FakeReply::ok(StatusSet());
        return FakeReply::ok();
    });
}

}  // namespace

std::function<SampleRavelbookLists()> ServeSampleMDTWorkflowsRavelbooks(FakeServer& Server)
{
    const auto state = std::make_shared<State>();
    ServeWorkflows(Server, state);
    ServeCategories(Server, state);
    ServeRavelbooks(Server, state);
    // Builds both lists under one lock, so a category delete cannot fall between them and leave
    // rows that disagree with the categories. The caller must not hold the lock already. Capturing
    // the pointer by value keeps the state alive for as long as the function is kept.
    return [state] {
        const QMutexLocker locker(&state->lock);
        QList<QStringList> categories;
        for (auto it = state->categories.begin(); it != state->categories.end(); ++it)
            categories.append({QString::number(it.key()), *it});
        QList<QStringList> ravelbooks;
        for (const qint64 id : state->ravelbooks.keys())
            ravelbooks.append(state->Row(id));
        return SampleRavelbookLists{WriteListReply(categories),
                                    ravelbooks.isEmpty() ? QString(QChar(0x01)) : WriteListReply(ravelbooks)};
    };
}
