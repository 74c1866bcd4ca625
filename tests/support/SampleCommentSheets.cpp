/*
 * Answers the comment-sheet requests from one state held in memory, which ServeSampleCommentSheets
 * creates and shares with each handler, so a change made by one request shows in the next. Sheets
 * come from two sources: the stored map, which the handlers change, and the open sheets worked out
 * from the uptime, which are merged in for listings and stored once a request opens or links them.
 * A handler reads its post parameters by position, filters or edits the sheets and replies in
 * nested comma text. Renaming a sheet and changing or clearing a comment give a 404 status when
 * the ID is not stored.
 */
#include "SampleCommentSheets.h"

#include "FakeServer.h"
#include "SampleAlerts.h"
#include "SampleSearchData.h"

#include "CommaText.h"
#include "SVTKWDecs.h"

#include <QDateTime>
#include <QMap>
#include <QSet>

#include <memory>

namespace {

// Alone in a cell it stands for no value; between an ID and a name it separates the two.
const QChar kMark(0x01);

// The fields as the comments list shows them, after the comment's ID.
struct Comment {
    QString CreatedOn;
    QString CreatedBy;
    QString Text;
    QString Assignee;  // "<ID>\x01<name>", or the single 0x01 for none
    // HasOpenComment compares with exactly this word and ClearComment replaces it with "Closed",
    // so the spelling decides what the filters find.
    QString Status = QStringLiteral("Open");
    QString ClearedBy = QString(kMark);
    QString ClearedOn = QString(kMark);
    QString Reference = QString(kMark);
    QString Notes = QString(kMark);

    // The order of the cells is the reply's format, shared by EnumComments and CreateComment.
    // ModifyComment sends a shorter list of its own.
    QStringList Row(qint64 ID) const
    {
        return {QString::number(ID), CreatedOn, CreatedBy, Text, Assignee, Status, ClearedBy, ClearedOn, Reference,
                Notes};
    }
    // Compares the whole part before the mark, so "12\x01Ben Okafor" belongs to person "12" and
    // not to "1". A cell with the mark alone has an empty part there, which equals an empty
    // Person.
    bool AssignedTo(const QString& Person) const { return Assignee.section(kMark, 0, 0) == Person; }
};

// Records holds record IDs as text, the form in which the post parameters bring them, and as a set
// it keeps a record linked twice only once. Comments is keyed by comment ID, so a sheet's comments
// list in rising ID order.
struct Sheet {
    QString Title;
    QSet<QString> Records;
    QMap<qint64, Comment> Comments;

    // Also is asked only about comments that are still open; a condition that is always true
    // therefore tests for any open comment.
    bool HasOpenComment(const std::function<bool(const Comment&)>& Also) const
    {
        for (const Comment& comment : Comments) {
            if (comment.Status == u"Open" && Also(comment))
                return true;
        }
        return false;
    }
};

// Writes the same form as the sample dates below, such as "12/1/2026 9:15 AM", with no leading
// zeros in month, day or hour.
QString Now()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("M/d/yyyy h:mm AP"));
}

// Only the server's thread reads and changes it.
struct Sheets {
    // Keyed by sheet ID, which also gives the lists their order. SheetOf and Link may add sheets
    // here under IDs that did not come from NextID.
    QMap<qint64, Sheet> Stored{
        {1,
         {QStringLiteral("Admissions file review"),
          {QStringLiteral("1000"), QStringLiteral("1001"), QStringLiteral("1002")},
          {{101,
            {QStringLiteral("12/1/2026 9:15 AM"), QStringLiteral("Morgan Ashby"),
             QStringLiteral("The recommendation letter is missing its second page."),
             QStringLiteral("12") + kMark + QStringLiteral("Ben Okafor"), QStringLiteral("Open"), QString(kMark),
             QString(kMark), QStringLiteral("Application 1000"), QStringLiteral("Ask the school to send it again")}},
           {102,
            {QStringLiteral("12/2/2026 2:40 PM"), QStringLiteral("Ben Okafor"),
             QStringLiteral("Test scores checked against the board's report."), QString(kMark),
             QStringLiteral("Closed"), QStringLiteral("Ben Okafor"), QStringLiteral("12/3/2026 8:05 AM"),
             QString(kMark), QString(kMark)}}}}},
        {2,
         {QStringLiteral("Financial aid questions"),
          {QStringLiteral("1003"), QStringLiteral("1019")},
          {{103,
            {QStringLiteral("12/5/2026 11:30 AM"), QStringLiteral("Morgan Ashby"),
             QStringLiteral("Does the \"late filing\" rule apply to this student?"), QString(kMark),
             QStringLiteral("Open"), QString(kMark), QString(kMark), QString(kMark), QString(kMark)}}}}},
        {3, {QStringLiteral("Transcript corrections"), {}, {}}},
    };
    // One past the highest sheet above; the first sheet a client creates gets ID 4.
    qint64 NextID = 4;
    // One counter serves all the sheets, so a comment ID is unique among them and FindComment
    // needs no sheet ID.
    qint64 NextCommentID = 104;
    // Must be set before the first call of OpenIDs, which calls it anew each time.
    SampleUptime Uptime;

    QStringList OpenIDs() const { return SampleOpenCommentSheets(Uptime()); }

    // The open sheets come and go with the alerts' clock; links made to them are kept here.
    QMap<qint64, Sheet> All()
    {
        // Works on a copy, so that a listing does not store the open sheets. For an open sheet
        // that is stored already, the index finds the stored entry: its records and comments stay,
        // and just the title is set.
        QMap<qint64, Sheet> all = Stored;
        for (const QString& id : OpenIDs()) {
            Sheet& open = all[id.toLongLong()];
            open.Title = QStringLiteral("Comment sheet ") + id;
        }
        return all;
    }
};

// Each sheet becomes [ID, title] in comma text and these texts become the items of an outer comma
// text, so a reader unpacks twice.
QString Rows(const QMap<qint64, Sheet>& Found)
{
    if (Found.isEmpty())
        return QString(kEmptyListReply);
    QStringList rows;
    for (auto sheet = Found.cbegin(); sheet != Found.cend(); ++sheet)
        rows << WriteCommaText({QString::number(sheet.key()), sheet->Title});
    return WriteCommaText(rows);
}

// Copies the sheets that pass and keeps their IDs, so the result lists in the same order as All.
QMap<qint64, Sheet> Where(const QMap<qint64, Sheet>& All, const std::function<bool(const Sheet&)>& Keep)
{
    QMap<qint64, Sheet> found;
    for (auto sheet = All.cbegin(); sheet != All.cend(); ++sheet) {
        if (Keep(*sheet))
            found.insert(sheet.key(), *sheet);
    }
    return found;
}

// These sheets carry a title but no records or comments, which is enough for Rows.
QMap<qint64, Sheet> OpenSheets(const Sheets& State)
{
    QMap<qint64, Sheet> open;
    for (const QString& id : State.OpenIDs())
        open.insert(id.toLongLong(), {QStringLiteral("Comment sheet ") + id, {}, {}});
    return open;
}

// The alerts' open sheets, then the stored sheets that pass.
QMap<qint64, Sheet> OpenSheetsAnd(Sheets& State, const std::function<bool(const Comment&)>& Also)
{
    QMap<qint64, Sheet> found = Where(State.Stored, [&](const Sheet& S) { return S.HasOpenComment(Also); });
    // Where both maps hold an ID, the inserted sheet replaces the found one, so an open sheet that
    // also has a matching comment is listed once.
    found.insert(OpenSheets(State));
    return found;
}

FakeReply Enumerate(Sheets& State, const FakeRequest& Request)
{
    // Comes before the filter is read, because an alert query gets a flat list of IDs and not rows
    // of ID and title.
    if (IsAlertQuery(Request))
        return FakeReply::ok(WriteCommaText(State.OpenIDs()));
    const QStringList params = Request.postParams();
    // A request without the header has an empty filter and, like one with an unknown value, falls
    // through to the list of all sheets.
    const QString filter = Request.header(u"Filter").value_or(QString()).trimmed();
    if (filter == u"1")
        return FakeReply::ok(Rows(Where(State.All(), [&](const Sheet& S) {
            // Empty text is contained in every title, so a blank search lists all the sheets.
            return S.Title.contains(params.value(0).trimmed(), Qt::CaseInsensitive);
        })));
    // Every open sheet of the alerts is the user's, and none of their comments is cleared.
    if (filter == u"2")
        return FakeReply::ok(
            Rows(OpenSheetsAnd(State, [&](const Comment& C) { return C.AssignedTo(params.value(0).trimmed()); })));
    if (filter == u"3")
        return FakeReply::ok(Rows(OpenSheetsAnd(State, [](const Comment&) { return true; })));
    if (filter == u"4") {
        // One record in common is enough: with the links above, records 1000 and 1019 find sheets
        // 1 and 2.
        const QSet<QString> records(params.cbegin(), params.cend());
        return FakeReply::ok(Rows(Where(State.All(), [&](const Sheet& S) { return S.Records.intersects(records); })));
    }
    return FakeReply::ok(Rows(State.All()));
}

// From the main window: [record ID]; from the comment-sheets window: [MDT ID, MDT text, description].
FakeReply Create(Sheets& State, const FakeRequest& Request)
{
    const QStringList params = Request.postParams();
    // The ID is used up here, and the index below inserts an empty sheet under it for the branches
    // to fill.
    const qint64 id = State.NextID++;
    Sheet& sheet = State.Stored[id];
    // The number of parameters is all that tells the two windows apart. A single "1005" gives a
    // sheet titled "Record #1005" that is linked to that record.
    if (params.size() == 1) {
        sheet.Title = QStringLiteral("Record #") + params.value(0);
        sheet.Records.insert(params.value(0));
    } else {
        sheet.Title = params.value(2);
    }
    return FakeReply::ok(WriteCommaText({QString::number(id), sheet.Title}));
}

// [sheet ID, MDT ID, MDT text, description]: the description is the new title.
FakeReply Modify(Sheets& State, const FakeRequest& Request)
{
    const QStringList params = Request.postParams();
    const qint64 id = params.value(0).toLongLong();
    // Tested first because the index below would insert a missing sheet. An open sheet of the
    // alerts can be renamed only after SheetOf or Link has stored it.
    if (!State.Stored.contains(id))
        return FakeReply::status("HTTP/1.1 404 Not Found");
    State.Stored[id].Title = params.value(3);
    return FakeReply::ok(WriteCommaText({QString::number(id), params.value(3)}));
}

FakeReply Delete(Sheets& State, const FakeRequest& Request)
{
    QStringList deleted;
    for (const QString& id : Request.postParams()) {
        // Only IDs that were really removed go into the reply, so an unknown ID is left out and
        // one sent twice is reported once.
        if (State.Stored.remove(id.toLongLong()) > 0)
            deleted << id;
    }
    return FakeReply::ok(deleted.isEmpty() ? QString(kEmptyListReply) : WriteCommaText(deleted));
}

// An open sheet of the alerts gets its first comment when it is first looked at.
Sheet& SheetOf(Sheets& State, const QString& ID)
{
    const qint64 id = ID.toLongLong();
    // Once stored, the sheet fails the first test, so repeated requests do not add the comment
    // again.
    if (!State.Stored.contains(id) && State.OpenIDs().contains(ID)) {
        Sheet& open = State.Stored[id];
        open.Title = QStringLiteral("Comment sheet ") + ID;
        // The fields not given here keep their defaults, which make the comment open and not
        // cleared.
        open.Comments.insert(State.NextCommentID++,
                             {Now(), QStringLiteral("Morgan Ashby"), QStringLiteral("Please look at this sheet's records."),
                              QString(kMark)});
    }
    // The index inserts an empty sheet when the ID is unknown, so the caller gets a reference in
    // either case.
    return State.Stored[id];
}

FakeReply EnumComments(Sheets& State, const FakeRequest& Request)
{
    // Listing can change the state, since SheetOf may store the sheet and its first comment.
    const Sheet& sheet = SheetOf(State, Request.postParams().value(0));
    if (sheet.Comments.isEmpty())
        return FakeReply::ok(QString(kEmptyListReply));
    QStringList rows;
    for (auto comment = sheet.Comments.cbegin(); comment != sheet.Comments.cend(); ++comment)
        rows << WriteCommaText(comment->Row(comment.key()));
    return FakeReply::ok(WriteCommaText(rows));
}

QString AssigneeCell(const QString& ID, const QString& Name)
{
    // "0" and blank both mean nobody. Otherwise "12" and "Ben Okafor" give the cell that
    // AssignedTo takes apart again.
    return ID.trimmed() == u"0" || ID.trimmed().isEmpty() ? QString(kMark) : ID + kMark + Name;
}

// The pointer leads into the stored sheet, so changes made through it last. It is null when no
// sheet holds the ID, and it must not be used after its comment or sheet is removed.
Comment* FindComment(Sheets& State, qint64 ID)
{
    for (Sheet& sheet : State.Stored) {
        if (sheet.Comments.contains(ID))
            return &sheet.Comments[ID];
    }
    return nullptr;
}

// [sheet ID, comment, assignee ID, assignee name, reference, notes]
FakeReply CreateComment(Sheets& State, const FakeRequest& Request)
{
    const QStringList params = Request.postParams();
    Sheet& sheet = SheetOf(State, params.value(0));
    // Taken after SheetOf, which may use a number for the sheet's first comment. On a fresh open
    // sheet that one gets 104 and this one 105, so they list in that order.
    const qint64 id = State.NextCommentID++;
    Comment& comment = sheet.Comments[id];
    // Status and the two cleared cells take their defaults. Reference and Notes are then set as
    // sent, so an empty one goes out as empty text and not as the mark.
    comment = {Now(), QStringLiteral("Sample User"), params.value(1), AssigneeCell(params.value(2), params.value(3))};
    comment.Reference = params.value(4);
    comment.Notes = params.value(5);
    return FakeReply::ok(WriteCommaText(comment.Row(id)));
}

// [comment ID, comment, assignee ID, assignee name, reference, notes]
FakeReply ModifyComment(Sheets& State, const FakeRequest& Request)
{
    const QStringList params = Request.postParams();
    Comment* comment = FindComment(State, params.value(0).toLongLong());
    if (!comment)
        return FakeReply::status("HTTP/1.1 404 Not Found");
    // Status and the cleared cells are left alone, so a closed comment stays closed when its text
    // changes.
    comment->Text = params.value(1);
    comment->Assignee = AssigneeCell(params.value(2), params.value(3));
    comment->Reference = params.value(4);
    comment->Notes = params.value(5);
    return FakeReply::ok(WriteCommaText(
        {params.value(0), comment->Text, comment->Assignee, comment->Status, comment->Reference, comment->Notes}));
}

FakeReply ClearComment(Sheets& State, const FakeRequest& Request)
{
    const QString id = Request.postParams().value(0);
    Comment* comment = FindComment(State, id.toLongLong());
    if (!comment)
        return FakeReply::status("HTTP/1.1 404 Not Found");
    // From here on HasOpenComment passes over this comment, and a stored sheet without another
    // match drops out of filters 2 and 3.
    comment->Status = QStringLiteral("Closed");
    comment->ClearedBy = QStringLiteral("Sample User");
    comment->ClearedOn = Now();
    return FakeReply::ok(WriteCommaText({id, comment->ClearedBy, comment->ClearedOn}));
}

// The sheet's linked records as a result list.
FakeReply LinkedRecords(Sheets& State, const FakeRequest& Request)
{
    QStringList items{QStringLiteral("0"), SampleResultConfig()};
    // An unknown sheet gives an empty set without being stored, and the reply then holds just the
    // items around the rows.
    QStringList records(State.All().value(Request.postParams().value(0).toLongLong()).Records.values());
    // A set has no fixed order; sorting makes the reply the same on each run. The IDs sort as
    // text, so "1000" comes before "999".
    records.sort();
    for (const QString& id : std::as_const(records)) {
        // A linked ID that has no sample record is skipped, as no row can be shown for it.
        if (const QStringList row = SampleRecordRow(id.toLongLong()); !row.isEmpty())
            items << WriteCommaText(row);
    }
    items << QStringLiteral("0.042");
    return FakeReply::ok(WriteCommaText(items));
}

// The first parameter is a comma text of sheet IDs and the second one of record IDs; each record
// is linked to, or unlinked from, each of the sheets.
FakeReply Link(Sheets& State, const FakeRequest& Request, bool Add)
{
    const QStringList params = Request.postParams();
    const QStringList records = ReadCommaText(params.value(1));
    for (const QString& id : ReadCommaText(params.value(0))) {
        // The index stores an open sheet of the alerts on its first link, so that All finds the
        // link later. A sheet that has a title keeps it.
        Sheet& sheet = State.Stored[id.toLongLong()];
        if (sheet.Title.isEmpty())
            sheet.Title = QStringLiteral("Comment sheet ") + id;
        for (const QString& record : records) {
            // Linking a record again or unlinking one that is not linked changes nothing.
            if (Add)
                sheet.Records.insert(record);
            else
                sheet.Records.remove(record);
        }
    }
    return FakeReply::ok();
}

}  // namespace

void ServeSampleCommentSheets(FakeServer& Server, SampleUptime Uptime)
{
    using M = TKWMethod;
    // Each handler holds a copy of this pointer, so the state lives as long as the handlers.
    // Another call of this function starts again from the sample sheets.
    auto state = std::make_shared<Sheets>();
    state->Uptime = std::move(Uptime);
    Server.respond(M::MethodEnumCSs, [state](const FakeRequest& Request) { return Enumerate(*state, Request); });
    Server.respond(M::MethodCreateCS, [state](const FakeRequest& Request) { return Create(*state, Request); });
    Server.respond(M::MethodModifyCS, [state](const FakeRequest& Request) { return Modify(*state, Request); });
    Server.respond(M::MethodDeleteCS, [state](const FakeRequest& Request) { return Delete(*state, Request); });
    Server.respond(M::MethodEnumComments,
                   [state](const FakeRequest& Request) { return EnumComments(*state, Request); });
    Server.respond(M::MethodCreateComment,
                   [state](const FakeRequest& Request) { return CreateComment(*state, Request); });
    Server.respond(M::MethodModifyComment,
                   [state](const FakeRequest& Request) { return ModifyComment(*state, Request); });
    Server.respond(M::MethodClearComment,
                   [state](const FakeRequest& Request) { return ClearComment(*state, Request); });
    Server.respond(M::MethodGetRecordsByCS,
                   [state](const FakeRequest& Request) { return LinkedRecords(*state, Request); });
    Server.respond(M::MethodAddRecsToCSs, [state](const FakeRequest& Request) { return Link(*state, Request, true); });
    Server.respond(M::MethodRemoveRecsFromCSs,
                   [state](const FakeRequest& Request) { return Link(*state, Request, false); });
}
