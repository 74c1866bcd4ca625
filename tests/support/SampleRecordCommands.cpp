/*
 * Changes the shared sample search store the way the record and container commands ask, so that
 * later searches see the result. Handlers that edit records in place go through Changed, which
 * finds each one by ID, applies the edit and collects the IDs for the reply. A record's facts can
 * be held twice, as a member and as text in its result row, and a change has to update both. No
 * lock is taken here.
 */
#include "SampleRecordCommands.h"

#include "FakeServer.h"
#include "SampleDeletes.h"
#include "SampleSearchData.h"

#include "CommaText.h"
#include "SVTKWDecs.h"

#include <QDate>

#include <algorithm>

namespace {

using M = TKWMethod;

// Where a result row keeps its cells (the row as the searches send it: ID, type cell, title ...).
constexpr int kTypeCell = 1;
constexpr int kTitle = 2;
constexpr int kFile = 3;
constexpr int kHold = 10;
constexpr int kSchedule = 11;
constexpr int kDestructionDue = 12;
constexpr int kDestroyed = 13;
constexpr int kDestroyedBy = 14;
const QChar kMarker(0x01);
const QString kDefaultSchedule = QStringLiteral("Seven Years");
const QList<QStringList> kSchedules = {{"1", "Seven Years"}, {"2", "Permanent"}, {"3", "Three Years"}};

// The pointer leads into the stored list, so a change through it is a change to the store; it
// holds only until records are added or removed. IDs are compared as text, so "007" does not find
// record 7, and an unknown ID gives a null pointer.
SampleStoredRecord* RecordOf(const QString& ID)
{
    for (SampleStoredRecord& record : SampleSearchStore().Records) {
        if (QString::number(record.ID) == ID.trimmed())
            return &record;
    }
    return nullptr;
}

// The records a comma text of IDs names that the sample holds, as a comma text again.
QStringList Changed(const QString& IDs, const std::function<void(SampleStoredRecord&)>& Change)
{
    // Unknown IDs are skipped without an error, so a reply may name fewer records than the
    // request. An ID named twice is changed and listed twice.
    QStringList changed;
    for (const QString& id : ReadCommaText(IDs)) {
        if (SampleStoredRecord* record = RecordOf(id)) {
            Change(*record);
            changed << id.trimmed();
        }
    }
    return changed;
}

// The type cell's six items, unquoted; the cell is written back with its names quoted.
QStringList TypeItems(const QString& Cell)
{
    QStringList items = Cell.split(kMarker);
    for (QString& item : items) {
        // The size check keeps a lone quote mark from being taken for both the opening and the
        // closing one.
        if (item.size() >= 2 && item.startsWith(u'"') && item.endsWith(u'"'))
            item = item.mid(1, item.size() - 2);
    }
    // Callers write to items 0, 1 and 5 by index, so a short or empty cell is filled up to six.
    while (items.size() < 6)
        items << QString();
    return items;
}

// Needs at least six items, which TypeItems ensures. Items 1, 2 and 5 are quoted again; TypeItems
// took the quotes off, so they do not pile up over repeated changes.
QString TypeCellOf(const QStringList& Items)
{
    const auto quoted = [](const QString& Text) { return u'"' + Text + u'"'; };
    return Items[0] + kMarker + quoted(Items[1]) + kMarker + quoted(Items[2]) + kMarker + Items[3] + kMarker + Items[4] +
           kMarker + quoted(Items[5]);
}

QString Today()
{
    return QDate::currentDate().toString(QStringLiteral("M/d/yyyy"));
}

// One above the highest ID in use, or 1 for an empty store. Once the newest container is deleted,
// its ID can be given out again.
int NextContainerID()
{
    int id = 0;
    for (const SampleStoredContainer& container : SampleSearchStore().Containers)
        id = std::max(id, container.ID);
    return id + 1;
}

int NextRecordID()
{
    int id = 0;
    for (const SampleStoredRecord& record : SampleSearchStore().Records)
        id = std::max(id, record.ID);
    return id + 1;
}

// A container and everything inside it.
QList<int> Subtree(int Container)
{
    // The list grows while it is walked, so children found are searched for their own children in
    // turn. If 2 is in 1 and 3 is in 2, Subtree(1) gives 1, 2, 3. The walk goes by index because
    // appending may move the list's contents. It ends only if no container lies inside itself.
    QList<int> containers{Container};
    for (qsizetype at = 0; at < containers.size(); ++at) {
        for (const SampleStoredContainer& child : SampleSearchStore().Containers) {
            if (child.Parent == containers.at(at))
                containers << child.ID;
        }
    }
    return containers;
}

FakeReply DeleteContainers(const FakeRequest& Request)
{
    SampleStore& store = SampleSearchStore();
    QStringList deleted;
    for (const QString& id : Request.postParams()) {
        // Collected before anything is removed, since the walk needs the parent links of the
        // containers about to go.
        const QList<int> gone = Subtree(id.toInt());
        const auto inside = [&](int Container) { return gone.contains(Container); };
        const qsizetype before = store.Containers.size();
        store.Containers.removeIf([&](const SampleStoredContainer& C) { return inside(C.ID); });
        store.Records.removeIf([&](const SampleStoredRecord& R) { return inside(R.Container); });
        // A container already removed along with its parent earlier in the same request is not
        // reported again.
        if (store.Containers.size() != before)
            deleted << id;
    }
    return FakeReply::ok(WriteCommaText(deleted));
}

FakeReply CopyRecord(const FakeRequest& Request)
{
    const QStringList params = Request.postParams();
    const SampleStoredRecord* original = RecordOf(params.value(0));
    if (!original)
        return FakeReply::status("HTTP/1.1 499 Record Not Found");
    // A full copy, so whatever is not set below, such as the hold and the schedule, carries over
    // from the original.
    SampleStoredRecord copy = *original;
    copy.ID = NextRecordID();
    copy.Container = params.value(2).toInt();
    // The row's first cell repeats the ID and has to match copy.ID.
    copy.Fields[0] = QString::number(copy.ID);
    copy.Fields[kTitle] = params.value(1);
    copy.Fields[kFile].clear();
    SampleSearchStore().Records.append(copy);
    FakeReply reply = FakeReply::ok(WriteCommaText({QString::number(copy.Container), QString::number(copy.ID),
                                                    SampleResultConfig(), WriteCommaText(copy.Fields), QString()}));
    if (Request.header(u"Ancestry") == u"1")
        reply = reply.header(QStringLiteral("Ancestor"), QString::number(original->ID));
    return reply;
}

FakeReply AssignRS(const FakeRequest& Request)
{
    const QStringList params = Request.postParams();
    QStringList items;
    Changed(params.value(0), [&](SampleStoredRecord& Record) {
        // "0" picks the default schedule and ignores the name in parameter 2; other values take
        // that name as sent.
        const bool typeDefault = params.value(1) == u"0";
        Record.Fields[kSchedule] = typeDefault ? kDefaultSchedule : params.value(2);
        // Zero years stands for never due and leaves the date empty. A name other than "Permanent"
        // and "Three Years" counts as seven years.
        const int years = Record.Fields[kSchedule] == u"Permanent" ? 0 : (Record.Fields[kSchedule] == u"Three Years" ? 3 : 7);
        // Counted from today, not from the record's own date: "Three Years" assigned on 3/2/2025
        // is due on 3/2/2028.
        Record.Fields[kDestructionDue] = years == 0 ? QString() : QDate::currentDate().addYears(years).toString(QStringLiteral("M/d/yyyy"));
        items << WriteCommaText({QString::number(Record.ID), Record.Fields[kSchedule], Record.Fields[kDestructionDue]});
    });
    return FakeReply::ok(WriteCommaText(items));
}

FakeReply ModifyRecordDT(const FakeRequest& Request)
{
    static const QHash<int, QString> types = {{1, "Transcript"}, {2, "Invoice"}, {3, "Memo"}, {4, "Enrollment Form"}};
    const QStringList params = Request.postParams();
    const int type = params.value(1).toInt();
    // Checked before any record is touched. Text that is not a number becomes 0, which is not in
    // the table and is refused as well.
    if (!types.contains(type))
        return FakeReply::status("HTTP/1.1 499 Document Type Not Found");
    const QStringList changed = Changed(params.value(0), [&](SampleStoredRecord& Record) {
        // The type is held both here and in the row's type cell, so both are set.
        Record.Type = type;
        QStringList items = TypeItems(Record.Fields[kTypeCell]);
        items[0] = QString::number(type);
        items[1] = types.value(type);
        Record.Fields[kTypeCell] = TypeCellOf(items);
    });
    return FakeReply::ok(WriteCommaText({WriteCommaText(changed), QString::number(type), types.value(type)}));
}

FakeReply ModifyFontStyle(const FakeRequest& Request)
{
    const QStringList params = Request.postParams();
    const QString flags = params.value(0);
    QStringList reply{flags};
    // The flags come first and the IDs follow as separate parameters. Changed reads each as a
    // comma text, so one parameter may also name several records. The reply is flat: the flags,
    // then every ID changed.
    for (const QString& id : params.mid(1)) {
        reply << Changed(id, [&](SampleStoredRecord& Record) {
            QStringList items = TypeItems(Record.Fields[kTypeCell]);
            items[5] = flags;
            Record.Fields[kTypeCell] = TypeCellOf(items);
        });
    }
    return FakeReply::ok(WriteCommaText(reply));
}

}  // namespace

FakeReply SampleDeleteRecords(const FakeRequest& Request)
{
    QList<SampleStoredRecord>& records = SampleSearchStore().Records;
    const auto held = [&](const QString& ID) {
        return std::any_of(records.begin(), records.end(), [&](const SampleStoredRecord& R) { return QString::number(R.ID) == ID; });
    };
    // A refusal returns before the first removal, so a refused request deletes nothing.
    if (std::optional<FakeReply> refused = RefuseUnheldRecords(Request.postParams(), held))
        return *refused;
    QStringList deleted;
    for (const QString& id : Request.postParams()) {
        if (records.removeIf([&](const SampleStoredRecord& R) { return QString::number(R.ID) == id.trimmed(); }) > 0)
            deleted << id.trimmed();
    }
    return FakeReply::ok(WriteCommaText(deleted));
}

void AddSampleRecordCommands(FakeServer& Server)
{
    Server.respond(M::MethodCreateContainer, [](const FakeRequest& Request) {
        const QStringList params = Request.postParams();
        // The request sends the name first and the parent second; a missing parent becomes 0.
        const SampleStoredContainer made{NextContainerID(), params.value(1).toInt(), params.value(0)};
        SampleSearchStore().Containers.append(made);
        return FakeReply::ok(WriteCommaText({QString::number(made.ID), made.Name, QString::number(made.Parent)}));
    });
    Server.respond(M::MethodModifyContainer, [](const FakeRequest& Request) {
        const QStringList params = Request.postParams();
        for (SampleStoredContainer& container : SampleSearchStore().Containers) {
            if (QString::number(container.ID) == params.value(0)) {
                container.Name = params.value(1);
                return FakeReply::ok(WriteCommaText({params.value(0), container.Name}));
            }
        }
        return FakeReply::status("HTTP/1.1 499 Container Not Found");
    });
    Server.respond(M::MethodDeleteContainer, DeleteContainers);
    Server.respond(M::MethodDeleteRecord, SampleDeleteRecords);
    Server.respond(M::MethodCopyRecord, CopyRecord);
    // The lambda runs once, at registration, and the finished text answers every request;
    // kSchedules is constant, so it cannot go stale.
    Server.reply(M::MethodEnumRSs, FakeReply::ok([] {
        QStringList rows;
        for (const QStringList& schedule : kSchedules)
            rows << WriteCommaText(schedule);
        return WriteCommaText(rows);
    }()));
    Server.respond(M::MethodAssignHold, [](const FakeRequest& Request) {
        const QStringList params = Request.postParams();
        // Parameter 2 is written into the hold cell as it came, so a record has one hold and a new
        // one replaces it.
        const QStringList changed = Changed(params.value(0), [&](SampleStoredRecord& R) { R.Fields[kHold] = params.value(2); });
        return FakeReply::ok(WriteCommaText({WriteCommaText(changed), params.value(2)}));
    });
    Server.respond(M::MethodRemoveHold, [](const FakeRequest& Request) {
        const QStringList changed = Changed(Request.postParams().value(0), [](SampleStoredRecord& R) { R.Fields[kHold].clear(); });
        // The list of IDs is wrapped in a second comma text even though it is the only item, which
        // keeps it in the same first place as in the reply to assigning a hold.
        return FakeReply::ok(WriteCommaText({WriteCommaText(changed)}));
    });
    Server.respond(M::MethodAssignRS, AssignRS);
    Server.respond(M::MethodValidateDestruction, [](const FakeRequest& Request) {
        const QString by = QStringLiteral("Records Officer");
        const QStringList changed = Changed(Request.postParams().value(0), [&](SampleStoredRecord& R) {
            // Once destroyed, the record is no longer due, so the due date goes as the date and
            // the officer are filled in.
            R.Fields[kDestructionDue].clear();
            R.Fields[kDestroyed] = Today();
            R.Fields[kDestroyedBy] = by;
        });
        return FakeReply::ok(WriteCommaText({WriteCommaText(changed), Today(), by}));
    });
    Server.respond(M::MethodModifyRecordDT, ModifyRecordDT);
    Server.respond(M::MethodModifyRecordFontStyle, ModifyFontStyle);
    Server.respond(M::MethodModifyRecordMDT, [](const FakeRequest& Request) {
        const QStringList params = Request.postParams();
        // The reply is empty, so IDs the store lacks pass unnoticed.
        Changed(params.value(0), [&](SampleStoredRecord& R) { R.MDT = params.value(2).toInt(); });
        return FakeReply::ok();
    });
    // Sends the parameters back and stores nothing.
    Server.respond(M::MethodReplaceRecordSCs,
                   [](const FakeRequest& Request) { return FakeReply::ok(WriteCommaText(Request.postParams())); });
}
