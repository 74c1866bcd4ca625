/*
 * Serves a user event log and a list of checked-out documents built from fixed tables. Events are
 * made up afresh for each request, while check-outs depend on state: Discard adds IDs to a set
 * that CheckedOutRecords leaves out. Both handlers share that set and its mutex through one shared
 * pointer. Dates count back from today, so the data does not age.
 */
#include "SampleWorkflow.h"

#include "FakeServer.h"

#include "CommaText.h"
#include "SVTKWDecs.h"

#include <QDate>
#include <QMutex>
#include <QSet>

#include <memory>

namespace {

const QString kSearchSeconds = QStringLiteral("0.042");

struct SamplePerson {
    QString id;
    QString name;
};
const QList<SamplePerson> kPeople = {{QStringLiteral("11"), QStringLiteral("Ann Lee")},
                                     {QStringLiteral("12"), QStringLiteral("Ben Okafor")}};

QString DayText(int DaysAgo, const char* Time)
{
    const QDate day = QDate::currentDate().addDays(-DaysAgo);
    return QStringLiteral("%1/%2/%3 ").arg(day.month()).arg(day.day()).arg(day.year()) + QLatin1String(Time);
}

// An absent header gives an empty list, which the callers read differently: no events for "User",
// everybody's check-outs for "COBy".
QStringList Header(const FakeRequest& Request, QStringView Name)
{
    const std::optional<QString> value = Request.header(Name);
    return value ? ReadCommaText(value->trimmed()) : QStringList();
}

// Audit events: 0 document viewed, 18 checked out.
FakeReply UserEvents(const FakeRequest& Request)
{
    QStringList items;
    int id = 9000;
    for (const QString& user : Header(Request, u"User")) {
        for (const SamplePerson& person : kPeople) {
            if (person.id != user)
                continue;
            for (int day = 0; day < 7; ++day) {
                // Items in braces are evaluated left to right, so ++id runs before the file name
                // reads id: the first event is 9001 with transcript-9001.pdf, the next 9002 with
                // memo-9002.docx.
                items.append(WriteCommaText({QString::number(++id), DayText(day, "9:15:00 AM"), QStringLiteral("0"),
                                             QStringLiteral("Student %1").arg(100 + day),
                                             QStringLiteral("transcript-%1.pdf").arg(id)}));
                items.append(WriteCommaText({QString::number(++id), DayText(day, "2:40:00 PM"), QStringLiteral("18"),
                                             QStringLiteral("\x01"), QStringLiteral("memo-%1.docx").arg(id)}));
            }
        }
    }
    // Closes the list even when no event was found, so the last item is never an event.
    items.append(kSearchSeconds);
    return FakeReply::ok(WriteCommaText(items)).header("MDTUDF", "Student");
}

struct CheckedOut {
    QString id;
    QString type;
    QString title;
    QString filename;
    // An index into kPeople, not an ID: 0 is Ann Lee, whose ID is 11.
    int person;
    int daysAgo;
};
// The literal "9\x01" "Form" is split because F is a hex digit and would otherwise join the
// escape; T and M are not.
const QList<CheckedOut> kCheckedOut = {
    {QStringLiteral("3101"), QStringLiteral("7\x01Transcript"), QStringLiteral("Fall transcript"),
     QStringLiteral("fall.pdf"), 0, 1},
    {QStringLiteral("3102"), QStringLiteral("8\x01Memo"), QStringLiteral("Budget memo"), QStringLiteral("budget.docx"),
     0, 3},
    {QStringLiteral("3103"), QStringLiteral("8\x01Memo"), QStringLiteral("Room plan"), QStringLiteral("rooms.xlsx"), 1,
     0},
    {QStringLiteral("3104"), QStringLiteral("9\x01" "Form"), QStringLiteral("Aid form"), QStringLiteral("aid.pdf"), 1, 5},
};

struct SampleCheckOuts {
    QMutex lock;
    QSet<QString> discarded;
};

FakeReply CheckedOutRecords(SampleCheckOuts& State, const FakeRequest& Request)
{
    const QStringList by = Header(Request, u"COBy");
    const QMutexLocker locked(&State.lock);
    QStringList items;
    for (const CheckedOut& doc : kCheckedOut) {
        const SamplePerson& person = kPeople.at(doc.person);
        if (State.discarded.contains(doc.id) || (!by.isEmpty() && !by.contains(person.id)))
            continue;
        items.append(WriteCommaText({doc.id, doc.type, doc.title, doc.filename, person.name,
                                     DayText(doc.daysAgo, "10:05:00 AM"), QStringLiteral("\x01")}));
    }
    items.append(kSearchSeconds);
    return FakeReply::ok(WriteCommaText(items));
}

FakeReply Discard(SampleCheckOuts& State, const FakeRequest& Request)
{
    const QMutexLocker locked(&State.lock);
    QStringList done;
    for (const QString& id : Header(Request, u"ID")) {
        for (const CheckedOut& doc : kCheckedOut) {
            // An ID already discarded, or repeated in the same request, is not reported again;
            // unknown IDs are passed over.
            if (doc.id == id && !State.discarded.contains(id)) {
                State.discarded.insert(id);
                done.append(id);
            }
        }
    }
    return FakeReply::ok(WriteCommaText(done));
}

}  // namespace

void ServeSampleWorkflow(FakeServer& Server)
{
    Server.respond(TKWMethod::MethodGetUserEvents, UserEvents);
    // Made anew on each call, so a server set up here starts with all four documents; the copies
    // in the lambdas keep it alive as long as either handler exists.
    const auto state = std::make_shared<SampleCheckOuts>();
    Server.respond(TKWMethod::MethodGetCheckedOutRecords,
                   [state](const FakeRequest& Request) { return CheckedOutRecords(*state, Request); });
    Server.respond(TKWMethod::MethodCheckInAdminDiscard,
                   [state](const FakeRequest& Request) { return Discard(*state, Request); });
}
