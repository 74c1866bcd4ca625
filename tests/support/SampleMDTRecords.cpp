/*
 * Plays the master records of a server from a list of students in memory. The handlers share one
 * MDTState and hold its lock while they use it. A query takes the held students plus those from
 * MoreStudents, lets Queried or a word search choose among them, and formats the rows under a
 * common column order. Create, modify, delete and consolidate work on the held students alone. The
 * lookup by field falls back on the responder registered before it, so that one has to be in place
 * first.
 */
#include "SampleMDTRecords.h"

#include "FakeServer.h"
#include "SampleDeletes.h"
#include "SampleMDTDefinition.h"
#include "SampleMDTSavedSearches.h"

#include "CommaText.h"
#include "SVTKWDecs.h"

#include <QDate>
#include <QMutex>
#include <QMutexLocker>

#include <algorithm>
#include <memory>
#include <optional>

namespace {

using M = TKWMethod;

// Filled by position in InitialStudents, MDTState::queried and the create handler, so a field that
// is added or moved has to be matched in all three.
struct SampleStudent {
    QString ID;
    QString Name;
    QString Number;
    QString Status;
    int Credits = 0;
    QDate Enrolled;
    bool Active = false;
    bool Guest = false;   // a guest is associated: the row's marker
    bool Linked = true;   // documents are filed under the record
};

// The search form's fields and the records' columns share their field IDs: the master document
// type's (SampleMDTFieldRows), which the import service's master-field pickers list too.
enum Field { FieldName = 201, FieldNumber, FieldCredits, FieldEnrolled, FieldActive, FieldStatus };

// The data covers the special views. Ada Byron (1001, 1004) and Emmy Noether (1003, 1007) are the
// duplicates, and 1004 and 1005 are the unlinked records. Callers get a fresh list, so changes
// made through the server do not show in it.
QList<SampleStudent> InitialStudents()
{
    return {
        {"1001", "Ada Byron", "S-1001", "Open", 48, QDate(2023, 9, 4), true, false, true},
        {"1002", "Carl Gauss", "S-1002", "Open", 96, QDate(2022, 9, 5), true, true, true},
        {"1003", "Emmy Noether", "S-1003", "Closed", 120, QDate(2021, 9, 6), false, false, true},
        {"1004", "Ada Byron", "S-1004", "Open", 12, QDate(2024, 1, 15), true, false, false},
        {"1005", "Alan Turing", "S-1005", "Void", 0, QDate(2024, 9, 2), false, false, false},
        {"1006", "Grace Hopper", "S-1006", "Open", 60, QDate(2023, 1, 17), true, true, true},
        {"1007", "Emmy Noether", "S-1007", "Open", 30, QDate(2024, 1, 16), true, false, true},
    };
}

struct MDTState {
    // Guards students. queried does not take it, so its caller must hold it already.
    QMutex lock;
    QList<SampleStudent> students = InitialStudents();
    SampleMoreStudents more;

    // The students a query looks through.
    QList<SampleStudent> queried() const
    {
        // Works on a copy, so the added students never enter the held list and cannot be deleted
        // or modified.
        QList<SampleStudent> all = students;
        if (!more)
            return all;
        // Called anew for each query and with the lock held, so it must not send a request that
        // ends in one of these handlers. Cells left out read as empty text, 0 or an invalid date.
        for (const QStringList& fields : more()) {
            all.append({fields.value(0), fields.value(1), fields.value(2), fields.value(3), fields.value(4).toInt(),
                        QDate::fromString(fields.value(5), QStringLiteral("M/d/yyyy")), fields.value(6) == u"1",
                        false, true});
        }
        return all;
    }
};

QString DateText(const QDate& Date)
{
    // Writes no leading zeros: 4 September 2023 becomes "9/4/2023". An invalid date gives empty
    // text, as for a new student without an enrolment date.
    return Date.toString(QStringLiteral("M/d/yyyy"));
}

QDate ReadDate(const QString& Text)
{
    // Text in another form gives an invalid date, which callers have to expect.
    return QDate::fromString(Text.trimmed(), QStringLiteral("M/d/yyyy"));
}

// One criterion: field ID, kind and value, each ended by CR LF.
bool Matches(const SampleStudent& Student, const QString& Criterion)
{
    // "203\r\n1\r\n48\r\n" splits into 203, 1, 48 and an empty end. The kind in the middle is not
    // used; the field ID alone decides how the value is compared.
    const QStringList parts = Criterion.split(QStringLiteral("\r\n"));
    const int field = parts.value(0).toInt();
    const QString value = parts.value(2);
    switch (field) {
    case FieldName:
        // Part of the name is enough, and an empty value is contained in every name, so a blank
        // field does not narrow the search.
        return Student.Name.contains(value.trimmed(), Qt::CaseInsensitive);
    case FieldNumber:
        return Student.Number.contains(value.trimmed(), Qt::CaseInsensitive);
    case FieldCredits:
        // Text that is no number counts as 0.
        return Student.Credits == value.trimmed().toInt();
    case FieldEnrolled: {
        // One date or two with a space between them, both ends included. A single "9/4/2023"
        // serves as start and end and finds only students enrolled that day. If either date cannot
        // be read, nobody matches.
        const QStringList range = value.split(u' ', Qt::SkipEmptyParts);
        const QDate from = ReadDate(range.value(0));
        const QDate to = ReadDate(range.value(1, range.value(0)));
        return from.isValid() && to.isValid() && Student.Enrolled >= from && Student.Enrolled <= to;
    }
    case FieldActive:
        // Unchecked asks nothing: the form always sends the yes/no fields.
        return value.trimmed() != u"1" || Student.Active;
    case FieldStatus:
        // Compares the whole status without regard to case, unlike the name and number, where a
        // part is enough.
        return Student.Status.compare(value.trimmed(), Qt::CaseInsensitive) == 0;
    default:
        return true;
    }
}

QString RecordLine(const SampleStudent& Student)
{
    // The first cell packs the ID and the guest marker together, "1002,1" for Carl Gauss, so the
    // name is cell 1. The cells after it must keep the order of SampleMDTColumnConfig.
    return WriteCommaText({Student.ID + u',' + (Student.Guest ? u'1' : u'0'), Student.Name, Student.Number,
                           Student.Status, QString::number(Student.Credits), DateText(Student.Enrolled),
                           Student.Active ? QStringLiteral("Yes") : QStringLiteral("No")});
}

// The reply the records window reads: columns, records, the display fields (name, then
// number) and the server's time.
QString RecordsReply(const QList<SampleStudent>& Students)
{
    QStringList lines{SampleMDTColumnConfig()};
    for (const SampleStudent& student : Students)
        lines.append(RecordLine(student));
    // Both positions count the cells of a record line, where the ID is cell 0. The record count is
    // not sent: the records are whatever stands between the first line and these last three, so
    // with no match four lines remain.
    lines << QStringLiteral("1") << QStringLiteral("2") << QStringLiteral("0.125");
    return WriteCommaText(lines);
}

QList<SampleStudent> Duplicates(const QList<SampleStudent>& Students)
{
    QList<SampleStudent> found;
    for (const SampleStudent& student : Students) {
        // The student is compared with itself too, so the count is at least 1 and only more than 1
        // means a shared name. The starting students give 1001, 1003, 1004 and 1007, in list order
        // and not grouped by name.
        const auto shared = std::count_if(Students.begin(), Students.end(), [&](const SampleStudent& other) {
            return other.Name.compare(student.Name, Qt::CaseInsensitive) == 0;
        });
        if (shared > 1)
            found.append(student);
    }
    return found;
}

QList<SampleStudent> Queried(const QList<SampleStudent>& Students, const FakeRequest& Request)
{
    // The modes are tried in a fixed order, Unlinked, Dupes, then UniqueUDFVal, and the first that
    // applies decides alone. The criteria in the parameters count only when none of them does.
    if (Request.header(u"Unlinked").value_or(QString()).trimmed() == u"1") {
        QList<SampleStudent> unlinked;
        std::copy_if(Students.begin(), Students.end(), std::back_inserter(unlinked),
                     [](const SampleStudent& student) { return !student.Linked; });
        return unlinked;
    }
    if (Request.header(u"Dupes").value_or(QString()).trimmed() == u"1")
        return Duplicates(Students);
    // The header's presence selects this mode, whatever its value. Numbers must match whole, apart
    // from case, and the result keeps the students' order, not that of the numbers sent.
    if (const std::optional<QString> numbers = Request.header(u"UniqueUDFVal")) {
        const QStringList wanted = ReadCommaText(numbers->trimmed());
        QList<SampleStudent> listed;
        std::copy_if(Students.begin(), Students.end(), std::back_inserter(listed),
                     [&](const SampleStudent& student) { return wanted.contains(student.Number, Qt::CaseInsensitive); });
        return listed;
    }
    QList<SampleStudent> found;
    const QStringList criteria = Request.postParams();
    std::copy_if(Students.begin(), Students.end(), std::back_inserter(found), [&](const SampleStudent& student) {
        // A student has to meet all criteria. With none sent all_of is true for everyone, which
        // lists all students.
        return std::all_of(criteria.begin(), criteria.end(),
                           [&](const QString& criterion) { return Matches(student, criterion); });
    });
    return found;
}

// Removes the records named one per parameter and answers with those it removed, one per line.
QString Removed(QList<SampleStudent>& Students, const QStringList& IDs)
{
    QStringList removed;
    for (const QString& id : IDs) {
        // An ID that is not held is skipped without an error. The same goes for the second of two
        // equal IDs, so a student appears once in the answer.
        const auto gone = std::find_if(Students.begin(), Students.end(),
                                       [&](const SampleStudent& student) { return student.ID == id.trimmed(); });
        if (gone == Students.end())
            continue;
        // The ID has to be read before the erase, which invalidates the iterator.
        removed.append(gone->ID);
        Students.erase(gone);
    }
    return removed.join(QStringLiteral("\r\n"));
}

// The entry form's lines, with the student's values when one is given: [field ID, caption, kind,
// value, then the kind's flags and limits].
QString EntryDefinition(const SampleStudent* Student)
{
    // Gives empty text without a student, so one table serves both the blank form and the form
    // filled for a modify. The values are written the way ApplyEntry reads them: dates as
    // M/d/yyyy, and "1" or empty for Active.
    const auto value = [Student](auto Read) { return Student ? Read(*Student) : QString(); };
    const QList<QStringList> fields = {
        {"201", "Name", "0", value([](const SampleStudent& S) { return S.Name; }), "1"},
        {"202", "Student Number", "0", value([](const SampleStudent& S) { return S.Number; }), "0"},
        {"203", "Credits", "1", value([](const SampleStudent& S) { return QString::number(S.Credits); }), "0", "240", "0"},
        {"204", "Enrolled", "2", value([](const SampleStudent& S) { return DateText(S.Enrolled); }), "0"},
        {"205", "Active", "3", value([](const SampleStudent& S) { return S.Active ? QStringLiteral("1") : QString(); })},
        {"206", "Status", "4", value([](const SampleStudent& S) { return S.Status; }), "0"},
    };
    QStringList lines;
    for (const QStringList& field : fields)
        lines.append(WriteCommaText(field));
    return WriteCommaText(lines);
}

// Parameters 2 on are blocks of field ID and value, each ended by CR LF.
void ApplyEntry(SampleStudent& Student, const QStringList& Params)
{
    // The first two parameters are no blocks; a modify finds the student by the first. A block
    // "203\r\n60\r\n" sets the credits to 60. Fields without a block keep their value, and unknown
    // field IDs are ignored.
    for (const QString& block : Params.mid(2)) {
        const QStringList parts = block.split(QStringLiteral("\r\n"));
        const QString value = parts.value(1);
        switch (parts.value(0).toInt()) {
        case FieldName:
            Student.Name = value;
            break;
        case FieldNumber:
            Student.Number = value;
            break;
        case FieldCredits:
            Student.Credits = value.toInt();
            break;
        case FieldEnrolled:
            Student.Enrolled = ReadDate(value);
            break;
        case FieldActive:
            Student.Active = value == u"1";
            break;
        case FieldStatus:
            Student.Status = value;
            break;
        default:
            break;
        }
    }
}

// The reply to a create or modify: the columns, then the record with its ID first.
QString ChangedRow(const SampleStudent& Student)
{
    // Here the ID stands alone, without the guest marker RecordLine adds. The other cells follow
    // the same column order.
    return WriteCommaText({SampleMDTColumnConfig(),
                           WriteCommaText({Student.ID, Student.Name, Student.Number, Student.Status,
                                           QString::number(Student.Credits), DateText(Student.Enrolled),
                                           Student.Active ? QStringLiteral("Yes") : QStringLiteral("No")})});
}

// The import service asks with "ReturnID: 1" for the record's ID alone.
FakeReply ChangedReply(const FakeRequest& Request, const SampleStudent& Student)
{
    if (Request.header(u"ReturnID") == u"1")
        return FakeReply::ok(Student.ID);
    return FakeReply::ok(ChangedRow(Student));
}

}  // namespace

QList<int> SampleStudentsWithDocuments()
{
    // Built from the starting students, not from the server's state, so the result does not change
    // when a test deletes or adds records. The starting IDs are 1001, 1002, 1003, 1006 and 1007.
    QList<int> ids;
    for (const SampleStudent& student : InitialStudents()) {
        if (student.Linked)
            ids.append(student.ID.toInt());
    }
    for (const QStringList& student : SampleDailyEnrolment())
        ids.append(student.value(0).toInt());
    return ids;
}

QString SampleStudentName(const QString& ID)
{
    // Gives the starting name even after a modify has changed it on the server.
    for (const SampleStudent& student : InitialStudents()) {
        if (student.ID == ID.trimmed())
            return student.Name;
    }
    for (const QStringList& student : SampleDailyEnrolment()) {
        if (student.value(0) == ID.trimmed())
            return student.value(1);
    }
    return {};
}

QList<QStringList> SampleMDTSearchForm()
{
    QList<QStringList> form;
    for (const QStringList& field : SampleMDTFieldRows())
        form.append(field.mid(0, 3));
    return form;
}

QString SampleMDTColumnConfig()
{
    // Each entry is a kind and a caption. The order is that of the cells in RecordLine and
    // ChangedRow, with Status third although its field ID is the last, so the three must be
    // changed together.
    const QList<QStringList> columns = {{"0", "Name"}, {"0", "Student Number"}, {"4", "Status"},
                                        {"1", "Credits"}, {"2", "Enrolled"},     {"3", "Active"}};
    QStringList entries;
    for (const QStringList& column : columns)
        entries.append(WriteCommaText(column));
    return WriteCommaText(entries);
}

void ServeSampleMDTRecords(FakeServer& Server, SampleMoreStudents MoreStudents)
{
    auto state = std::make_shared<MDTState>();
    // Set before a handler is registered and not written afterwards.
    state->more = std::move(MoreStudents);
    QStringList form;
    for (const QStringList& field : SampleMDTSearchForm())
        form.append(WriteCommaText(field));
    Server.reply(M::MethodGetMDTSF, FakeReply::ok(WriteCommaText(form)));
    Server.respond(M::MethodGetMDTRecords, [state](const FakeRequest& Request) {
        const QMutexLocker locker(&state->lock);
        const QList<SampleStudent> found = Queried(state->queried(), Request);
        // Checked before OnlyReturnIDs, so a duplicates query answers with full records even if
        // both headers are sent.
        if (Request.header(u"Dupes").value_or(QString()).trimmed() == u"1") {
            // The duplicates share their name, the row's field 1.
            return FakeReply::ok(RecordsReply(found))
                .header(QStringLiteral("Dupes"), QStringLiteral("1"))
                .header(QStringLiteral("DupeCol"), QStringLiteral("1"));
        }
        if (Request.header(u"OnlyReturnIDs").value_or(QString()).trimmed() != u"1")
            return FakeReply::ok(RecordsReply(found));
        QStringList rows;
        for (const SampleStudent& student : found)
            rows.append(WriteCommaText({student.ID, student.Name}));
        return FakeReply::ok(WriteCommaText(rows));
    });
    Server.respond(M::MethodGetMDTRecordsByDisplayUDF, [state](const FakeRequest& Request) {
        const QMutexLocker locker(&state->lock);
        const QStringList words = Request.postParams();
        QList<SampleStudent> found;
        const QList<SampleStudent> students = state->queried();
        std::copy_if(students.begin(), students.end(), std::back_inserter(found),
                     [&](const SampleStudent& student) {
                         // Each word must occur somewhere in the name, in whatever order: "byr"
                         // and "ADA" find both Ada Byrons. Without words all students are found.
                         return std::all_of(words.begin(), words.end(), [&](const QString& word) {
                             return student.Name.contains(word, Qt::CaseInsensitive);
                         });
                     });
        return FakeReply::ok(RecordsReply(found));
    });
    Server.respond(M::MethodDeleteMDTRecord, [state](const FakeRequest& Request) {
        const QMutexLocker locker(&state->lock);
        const auto held = [&](const QString& ID) {
            return std::any_of(state->students.begin(), state->students.end(),
                               [&](const SampleStudent& student) { return student.ID == ID; });
        };
        // The check covers all IDs before anything is removed, and under the same lock, so a
        // refused request leaves the list as it was. Students from MoreStudents count as not held.
        if (std::optional<FakeReply> refused = RefuseUnheldRecords(Request.postParams(), held))
            return *refused;
        return FakeReply::ok(Removed(state->students, Request.postParams()));
    });
    Server.respond(M::MethodConsolidateMDTRecords, [state](const FakeRequest& Request) {
        const QMutexLocker locker(&state->lock);
        // Makes no check like the one for deleting: IDs that are not held are skipped and the
        // others are still removed.
        return FakeReply::ok(Removed(state->students, Request.postParams()));
    });
    Server.reply(M::MethodGetMDTDEF, FakeReply::ok(EntryDefinition(nullptr)));
    Server.respond(M::MethodGetMDTRecordForModify, [state](const FakeRequest& Request) {
        const QMutexLocker locker(&state->lock);
        const QString id = Request.postParams().value(0).trimmed();
        // Reads through as_const so that the loop does not detach the shared list.
        for (const SampleStudent& student : std::as_const(state->students)) {
            if (student.ID == id)
                return FakeReply::ok(EntryDefinition(&student));
        }
        return FakeReply::status("HTTP/1.1 404 No such record");
    });
    Server.respond(M::MethodCreateMDTRecord, [state](const FakeRequest& Request) {
        const QMutexLocker locker(&state->lock);
        // The new ID is one above the highest held: 1008 after the starting students, and 1001
        // when the list is empty.
        int last = 1000;
        for (const SampleStudent& student : std::as_const(state->students))
            last = std::max(last, student.ID.toInt());
        // Linked starts as false, so a new student shows up in the unlinked view. The ID is
        // settled here, and ApplyEntry does not touch it.
        SampleStudent student{QString::number(last + 1), {}, {}, {}, 0, {}, false, false, false};
        ApplyEntry(student, Request.postParams());
        state->students.append(student);
        return ChangedReply(Request, student);
    });
    Server.respond(M::MethodModifyMDTRecord, [state](const FakeRequest& Request) {
        const QMutexLocker locker(&state->lock);
        const QStringList params = Request.postParams();
        // Takes the student by reference, so ApplyEntry changes the held record itself and the
        // next query shows it.
        for (SampleStudent& student : state->students) {
            if (student.ID == params.value(0).trimmed()) {
                ApplyEntry(student, params);
                return ChangedReply(Request, student);
            }
        }
        return FakeReply::status("HTTP/1.1 404 No such record");
    });
    Server.reply(M::MethodEnumRWFs, FakeReply::ok(WriteCommaText({WriteCommaText({"31", "Welcome Letter"}),
                                                                   WriteCommaText({"32", "Transcript Request"})})));
    // The earlier responder is fetched while the arguments are built, before respond puts this
    // handler in its place. Fetched later, it would be this handler itself.
    Server.respond(M::MethodGetMDTByUDF, [state, earlier = Server.responderOf(M::MethodGetMDTByUDF)](
                                             const FakeRequest& Request) {
        if (Request.header(u"FailOnDupe"))
            return earlier(Request);
        const int field = Request.header(u"UDFID").value_or(QString()).trimmed().toInt();
        const QString value = Request.header(u"UDFValue").value_or(QString()).trimmed();
        const QMutexLocker locker(&state->lock);
        for (const SampleStudent& student : state->queried()) {
            // Only the name and the number are looked up here. Another field leaves held empty,
            // which cannot equal a value that is not empty, so the loop finds nobody and the
            // request goes on to the earlier responder.
            const QString held = field == FieldName ? student.Name : field == FieldNumber ? student.Number : QString();
            // The empty check keeps a blank value from matching a student without a name or
            // number. The whole value has to agree apart from case: "ada byron" answers 1001, the
            // first of the two.
            if (!value.isEmpty() && held.compare(value, Qt::CaseInsensitive) == 0)
                return FakeReply::ok(student.ID);
        }
        // Runs with the lock still held, so the earlier responder must not take this state's lock.
        return earlier(Request);
    });
}
