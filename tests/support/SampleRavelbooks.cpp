/*
 * Keeps a small in-memory set of Ravelbooks, categories and lookup sets and answers the requests
 * that read, change and merge them. ServeSampleRavelbooks makes one Store, and the handlers and
 * the two returned view functions share it, so a change made through one request shows in the next
 * reply of another. Store and LookupSets do no locking themselves: the handlers take the lock and
 * then call the helpers. Replies are mostly comma texts, often nested, so a cell may have to be
 * decoded again. The guest and cover sheet handlers stand apart and keep nothing.
 */
#include "SampleRavelbooks.h"

#include "FakeServer.h"

#include "CommaText.h"
#include "SVTKWDecs.h"

#include <QMap>
#include <QMutex>
#include <QMutexLocker>

#include <algorithm>
#include <memory>

namespace {

using M = TKWMethod;

// The 15 items of a Ravelbook's reply (294), as a save (291, 292) leaves them.
enum RavelbookItem {
    // These are positions in the stored item list, so their values must stay in step with the
    // Store constructor and with the order RavelbookItems returns. Items 3 to 7 have no name here
    // because no code reads them singly.
    ItemName,
    ItemDescription,
    ItemCategory,
    ItemCopyJob = 8,
    ItemCopyJobPath,  // 0: downloaded, 1: copied to a network path, 2: to a server path
};

// Ravelbooks of a deleted category are moved to this one, and ByCategory leaves it out of its
// rows.
constexpr qint64 kServersCategory = 1;

// The order matters: a status gets its ID from its place here, so "Open" is 261, "Draft" 262 and
// "Void" 263, both in the lookup set and in a saved Ravelbook.
const QStringList kStatuses = {QStringLiteral("Open"), QStringLiteral("Draft"), QStringLiteral("Void")};

QString Pair(const QString& ID, const QString& Name)
{
    return WriteCommaText({ID, Name});
}

// The pair for a field that is not chosen: ID 0 with an empty name. RavelbookItems gives the same
// pair for a saved ID of 0.
QString None()
{
    return Pair(QStringLiteral("0"), QString());
}

// Encodes twice: each row becomes a comma text, and those texts become the cells of an outer one.
// A reader has to decode the outer text first and then each row.
QString Rows(const QList<QStringList>& Rows)
{
    QStringList lines;
    for (const QStringList& row : Rows)
        lines.append(WriteCommaText(row));
    return WriteCommaText(lines);
}

// An empty list is sent as the single character 0x01 instead of an empty string.
QString ListOrNone(const QList<QStringList>& Rows)
{
    return Rows.isEmpty() ? QString(QChar(0x01)) : WriteListReply(Rows);
}

// The categories and Ravelbooks that all handlers of one server share. The methods expect the
// caller to hold the lock; QMutex is not recursive, so a method that took it again would deadlock.
struct Store {
    QMutex lock;
    // A QMap walks its keys in ascending order, so "(None)" with ID 1 leads the category list of
    // the definition.
    QMap<qint64, QString> categories{
        {kServersCategory, QStringLiteral("(None)")}, {4, QStringLiteral("Admissions")}, {5, QStringLiteral("Finance")}};
    QMap<qint64, QStringList> ravelbooks;  // the 15 items of each
    // The last ID given out. Handlers increment it before use, so the first new entry gets 801;
    // categories and Ravelbooks draw from the same counter.
    qint64 next = 800;

    // Each list must have its 15 items in the stored order, since they are later read by position
    // alone.
    Store()
    {
        ravelbooks.insert(7, {"Transcripts", "Every transcript", "4", Pair("101", "Student ID"), None(), None(), "",
                              "1", "0", "0", "0", "0", None(), ListOrNone({{"1", "Transcript"}}), ListOrNone({})});
        // Category 1 means this one is not filed under any category that ByCategory lists.
        ravelbooks.insert(8, {"Admission Packet", "Everything the admission needs", "1", None(), None(), None(), "",
                              "0", "0", "0", "0", "0", None(), ListOrNone({{"4", "Enrollment"}}), ListOrNone({})});
        // Copy-job flag "1" with path "0": a merge gives files to download and an index.
        ravelbooks.insert(9, {"Registrar Copy", "Copies for the registrar", "5", None(), Pair("102", "Term"), None(),
                              "", "0", "1", "0", "1", "0", None(), ListOrNone({{"1", "Transcript"}, {"3", "Memo"}}),
                              ListOrNone({})});
        // Copy-job flag "1" with path "1": a merge answers with headers only and names no files.
        ravelbooks.insert(10, {"Network Archive", "Financial aid papers", "5", None(), Pair("102", "Term"),
                               Pair("105", "Paid"), "Yes", "0", "1", "1", "1", "0", None(),
                               ListOrNone({{"2", "Invoice"}, {"3", "Memo"}}), ListOrNone({{"263", "Void"}})});
    }

    // Both value() calls fall back to an empty result, so an unknown ID or a short list reads as
    // an empty string. CopyJob is then false and CategoryName empty.
    QString Item(qint64 ID, RavelbookItem Which) const { return ravelbooks.value(ID).value(Which); }
    bool CopyJob(qint64 ID) const { return Item(ID, ItemCopyJob).trimmed() == u"1"; }
    QString CategoryID(qint64 ID) const { return Item(ID, ItemCategory).trimmed(); }
    QString CategoryName(qint64 ID) const { return categories.value(CategoryID(ID).toLongLong()); }

    // Carries the category's name where ByCategory carries its ID: Ravelbook 7 gives 7,
    // "Transcripts", "Every transcript", "Admissions".
    QStringList DefinitionRow(qint64 ID) const
    {
        return {QString::number(ID), Item(ID, ItemName), Item(ID, ItemDescription), CategoryName(ID)};
    }

    QString SessionRows() const
    {
        QList<QStringList> rows;
        for (auto it = ravelbooks.begin(); it != ravelbooks.end(); ++it)
            rows.append({QString::number(it.key()), Item(it.key(), ItemName),
                         CopyJob(it.key()) ? QStringLiteral("1") : QStringLiteral("0")});
        return Rows(rows);
    }

    // The categories as negative IDs, then the Ravelbooks with their category's ID.
    QString ByCategory(bool CopyJobs) const
    {
        QList<QStringList> rows;
        for (auto it = categories.begin(); it != categories.end(); ++it) {
            // The minus sign keeps category rows apart from Ravelbook rows in the one list:
            // "Finance" goes out as -5, while its Ravelbooks name the category as 5. Category rows
            // have two cells, Ravelbook rows three.
            if (it.key() != kServersCategory)
                rows.append({QString::number(-it.key()), *it});
        }
        for (auto it = ravelbooks.begin(); it != ravelbooks.end(); ++it) {
            // The filter drops Ravelbooks only; a category stays listed even if no copy job is in
            // it. Of the starting Ravelbooks, 9 and 10 pass.
            if (!CopyJobs || CopyJob(it.key()))
                rows.append({QString::number(it.key()), Item(it.key(), ItemName), CategoryID(it.key())});
        }
        return Rows(rows);
    }

    // The Ravelbooks filed under any of the categories, as the reply header lists them.
    QString RavelbooksOf(const QStringList& Categories) const
    {
        // IDs are compared as text, so the caller must pass them trimmed. For category "5" the
        // starting store gives 9 and 10.
        QStringList ids;
        for (auto it = ravelbooks.begin(); it != ravelbooks.end(); ++it) {
            if (Categories.contains(CategoryID(it.key())))
                ids.append(QString::number(it.key()));
        }
        return WriteCommaText(ids);
    }
};

FakeReply LinesReply(const QStringList& Lines)
{
    return FakeReply::ok(Lines.join(QStringLiteral("\r\n")));
}

// An ID outside the table still gets a name, such as "Field 999", so a save with an unknown field
// does not fail.
QString FieldName(const QString& ID)
{
    static const QMap<QString, QString> names{{"101", "Student ID"}, {"102", "Term"},     {"103", "Credits"},
                                              {"104", "Due Date"},   {"105", "Paid"},     {"108", "Amount"},
                                              {"110", "Priority"}};
    return names.value(ID.trimmed(), QStringLiteral("Field ") + ID.trimmed());
}

// Falls back like FieldName: type 9 becomes "Document Type 9".
QString TypeName(const QString& ID)
{
    static const QMap<QString, QString> names{
        {"1", "Transcript"}, {"2", "Invoice"}, {"3", "Memo"}, {"4", "Enrollment"}};
    return names.value(ID.trimmed(), QStringLiteral("Document Type ") + ID.trimmed());
}

// The 17 lines of a save as the 15 items a later load gives back.
QStringList RavelbookItems(const QStringList& Params)
{
    // Joins the ID on a line with its name. "102" on a field line gives 102 and "Term"; "0" gives
    // an empty name, whatever text was passed in.
    const auto pair = [&](int line, const QString& text) {
        return Pair(Params.value(line), Params.value(line).trimmed() == u"0" ? QString() : text);
    };
    const auto field = [&](int line) { return pair(line, FieldName(Params.value(line))); };
    QList<QStringList> types;
    for (const QString& id : ReadCommaText(Params.value(15)))
        types.append({id, TypeName(id)});
    QList<QStringList> statuses;
    for (const QString& status : ReadCommaText(Params.value(16)))
        statuses.append({QString::number(260 + 1 + int(kStatuses.indexOf(status))), status});
    return {Params.value(0), Params.value(1), Params.value(2), field(4), field(5), field(6),
            Params.value(7), Params.value(8), Params.value(9), Params.value(10), Params.value(11),
            Params.value(12), pair(13, Params.value(14)), WriteListReply(types), ListOrNone(statuses)};
}

// A sample lookup set: its name and its items, each ID, name and alias.
struct LookupSet {
    QString Name;
    QList<QStringList> Items;
};

// IDs run on from FirstID in the order of the names, and the alias starts empty. With 301 and the
// four terms, "Fall 2025" gets 304.
QList<QStringList> NumberedItems(qint64 FirstID, const QStringList& Names)
{
    QList<QStringList> items;
    for (qsizetype at = 0; at < Names.size(); ++at)
        items.append({QString::number(FirstID + at), Names.at(at), QString()});
    return items;
}

// The sample sets by their field, as the lookup-set editor leaves them while the server runs: the
// document status, and the sample records' lookup-set field "Term" (102).
struct LookupSets {
    // Held by the handlers around every use of the sets; the helpers below take a LookupSets that
    // is already locked.
    QMutex lock;
    QMap<QString, LookupSet> sets{
        {QLatin1String(kSampleDocumentStatusField), {QStringLiteral("Document Status"), NumberedItems(261, kStatuses)}},
        {QStringLiteral("102"),
         {QStringLiteral("Term"), NumberedItems(301, {QStringLiteral("Fall 2024"), QStringLiteral("Spring 2025"),
                                                      QStringLiteral("Summer 2025"), QStringLiteral("Fall 2025")})}}};
    // The next ID to give out, used before it is incremented, so the first new item is 5001. One
    // counter serves all sets, which keeps an item's ID unique across them, as Item and
    // DeleteLookupItems need.
    qint64 next = 5001;

    // The set as its editor reads it: its settings, then one entry per item; nothing for a field
    // without a set.
    QString Reply(const QString& Field) const
    {
        // constFind tells a field without a set from a set without items: the first gives an empty
        // reply, the second the settings alone.
        const auto set = sets.constFind(Field);
        if (set == sets.cend())
            return {};
        // The set's name is at position 5 and the settings fill positions 0 to 13, so the items
        // start at 14. Adding or dropping a setting would shift them all.
        QStringList fields = {"0", "0", "0", "", "", set->Name, "", "0", "", "", "", "", "0", "0"};
        for (const QStringList& item : set->Items)
            fields.append(WriteCommaText(item));
        return WriteCommaText(fields);
    }

    // The item of that ID, in whichever set.
    QStringList* Item(const QString& ID)
    {
        // Returns a pointer into the stored list so that the caller can change the item in place.
        // It holds only while the sets stay unchanged and the lock is held; an unknown ID gives a
        // null pointer.
        for (LookupSet& set : sets) {
            for (QStringList& item : set.Items) {
                if (item.value(0) == ID)
                    return &item;
            }
        }
        return nullptr;
    }
};

// Ignores case, so "fall 2024" counts as held when the set has "Fall 2024".
bool HoldsName(const LookupSet& Set, const QString& Name)
{
    return std::any_of(Set.Items.cbegin(), Set.Items.cend(), [&Name](const QStringList& item) {
        return item.value(1).compare(Name, Qt::CaseInsensitive) == 0;
    });
}

// A new item gets its own ID; one for a set the sample does not hold, with a blank name or a name
// the set holds already is refused, as the document server refuses it.
FakeReply CreateLookupItem(LookupSets& Sets, const QStringList& Params)
{
    // Parameters are the field, the name and the alias. The iterator has to be checked before
    // HoldsName looks into the set.
    const auto set = Sets.sets.find(Params.value(0).trimmed());
    const QString name = Params.value(1).trimmed();
    if (set == Sets.sets.end())
        return FakeReply::status("HTTP/1.1 499 Lookup Set Not Found");
    if (name.isEmpty())
        return FakeReply::status("HTTP/1.1 499 Invalid Item Name");
    if (HoldsName(*set, name))
        return FakeReply::status("HTTP/1.1 499 Item Exists");
    // The ID is drawn after all the checks, so a refused request uses up no number.
    const QStringList item = {QString::number(Sets.next++), name, Params.value(2).trimmed()};
    set->Items.append(item);
    return FakeReply::ok(WriteCommaText(item));
}

// Parameters are the item's ID, its new name and its new alias; no field is sent, so the item is
// searched for in all sets. The ID stays as it was, and a missing alias clears the old one.
FakeReply ModifyLookupItem(LookupSets& Sets, const QStringList& Params)
{
    QStringList* item = Sets.Item(Params.value(0).trimmed());
    const QString name = Params.value(1).trimmed();
    if (!item)
        return FakeReply::status("HTTP/1.1 499 Item Not Found");
    if (name.isEmpty())
        return FakeReply::status("HTTP/1.1 499 Invalid Item Name");
    *item = {item->value(0), name, Params.value(2).trimmed()};
    return FakeReply::ok(WriteCommaText(*item));
}

// The reply names the items deleted; an ID the sets do not hold is left out.
FakeReply DeleteLookupItems(LookupSets& Sets, const QStringList& IDs)
{
    // An ID is reported only when its removal took something out, so one named twice appears once.
    // The reply follows the order of the sets first and that of the request second.
    QStringList deleted;
    for (LookupSet& set : Sets.sets) {
        for (const QString& id : IDs) {
            if (set.Items.removeIf([&id](const QStringList& item) { return item.value(0) == id.trimmed(); }) > 0)
                deleted.append(id.trimmed());
        }
    }
    return FakeReply::ok(WriteCommaText(deleted));
}

// The handlers capture the shared pointer by value, which keeps the store alive for as long as the
// server holds them.
void ServeCategories(FakeServer& Server, const std::shared_ptr<Store>& store)
{
    Server.respond(M::MethodCreateRavelbookCat, [store](const FakeRequest& Request) {
        const QMutexLocker locker(&store->lock);
        const qint64 id = ++store->next;
        store->categories.insert(id, Request.postParams().value(0).trimmed());
        return FakeReply::ok(Pair(QString::number(id), store->categories.value(id)));
    });
    Server.respond(M::MethodModifyRavelbookCat, [store](const FakeRequest& Request) {
        const QMutexLocker locker(&store->lock);
        const QString id = Request.header(u"ID").value_or(QString()).trimmed();
        // This check must come before the assignment below, because operator[] would add a
        // category for an unknown ID.
        if (!store->categories.contains(id.toLongLong()))
            return FakeReply::status("HTTP/1.1 404 No such category");
        store->categories[id.toLongLong()] = Request.postParams().value(0).trimmed();
        // Renaming category 5 in the starting store names 9 and 10 in "RVIDs", the Ravelbooks
        // whose shown category name has changed.
        return FakeReply::ok(Pair(id, store->categories.value(id.toLongLong())))
            .header(QStringLiteral("RVIDs"), store->RavelbooksOf({id}));
    });
    Server.respond(M::MethodDeleteRavelbookCat, [store](const FakeRequest& Request) {
        const QMutexLocker locker(&store->lock);
        QStringList deleted;
        for (const QString& id : Request.postParams()) {
            // remove() returns how many entries went, so an unknown ID is left out of the reply.
            if (store->categories.remove(id.toLongLong()) > 0)
                deleted.append(id.trimmed());
        }
        // The touched Ravelbooks are collected before the loop below moves them to
        // kServersCategory; afterwards none would still carry a deleted ID. Deleting category 5 at
        // the start reports 9 and 10, and then both have category 1.
        const QString touched = store->RavelbooksOf(deleted);
        for (QStringList& items : store->ravelbooks) {
            if (deleted.contains(items.value(ItemCategory).trimmed()))
                items[ItemCategory] = QString::number(kServersCategory);
        }
        return LinesReply(deleted).header(QStringLiteral("RVIDs"), touched);
    });
}

void ServeEditorsRavelbooks(FakeServer& Server, const std::shared_ptr<Store>& store)
{
    Server.respond(M::MethodGetRavelbook, [store](const FakeRequest& Request) {
        const QMutexLocker locker(&store->lock);
        // A missing or unreadable header turns into ID 0, which is not in the store and so ends in
        // the 404 below.
        const qint64 id = Request.header(u"ID").value_or(QString()).trimmed().toLongLong();
        if (!store->ravelbooks.contains(id))
            return FakeReply::status("HTTP/1.1 404 No such Ravelbook");
        return FakeReply::ok(WriteCommaText(store->ravelbooks.value(id)));
    });
    // Takes no lock, since both callers already hold it. It replaces the whole item list, so a
    // modify request must send all lines again, not just the changed ones.
    const auto save = [store](const FakeRequest& Request, qint64 id) {
        store->ravelbooks.insert(id, RavelbookItems(Request.postParams()));
        return FakeReply::ok(WriteCommaText(store->DefinitionRow(id)));
    };
    Server.respond(M::MethodCreateRavelbook, [store, save](const FakeRequest& Request) {
        const QMutexLocker locker(&store->lock);
        return save(Request, ++store->next);
    });
    Server.respond(M::MethodModifyRavelbook, [store, save](const FakeRequest& Request) {
        const QMutexLocker locker(&store->lock);
        const qint64 id = Request.header(u"ID").value_or(QString()).trimmed().toLongLong();
        // insert() in save would create a Ravelbook for an unknown ID, so the ID is checked first.
        if (!store->ravelbooks.contains(id))
            return FakeReply::status("HTTP/1.1 404 No such Ravelbook");
        return save(Request, id);
    });
    Server.respond(M::MethodDeleteRavelbook, [store](const FakeRequest& Request) {
        const QMutexLocker locker(&store->lock);
        QStringList deleted;
        for (const QString& id : Request.postParams()) {
            if (store->ravelbooks.remove(id.toLongLong()) > 0)
                deleted.append(id.trimmed());
        }
        return LinesReply(deleted);
    });
    // The lookup sets have their own lock and live as long as the four handlers below that share
    // them.
    const auto sets = std::make_shared<LookupSets>();
    Server.respond(M::MethodGetUDFLUS, [sets](const FakeRequest& Request) {
        const QMutexLocker locker(&sets->lock);
        return FakeReply::ok(sets->Reply(Request.postParams().value(0).trimmed()));
    });
    Server.respond(M::MethodCreateUDFLUSItem, [sets](const FakeRequest& Request) {
        const QMutexLocker locker(&sets->lock);
        return CreateLookupItem(*sets, Request.postParams());
    });
    Server.respond(M::MethodModifyUDFLUSItem, [sets](const FakeRequest& Request) {
        const QMutexLocker locker(&sets->lock);
        return ModifyLookupItem(*sets, Request.postParams());
    });
    Server.respond(M::MethodDeleteUDFLUSItem, [sets](const FakeRequest& Request) {
        const QMutexLocker locker(&sets->lock);
        return DeleteLookupItems(*sets, Request.postParams());
    });
}

// One file per student, named after the Ravelbook; a downloaded copy job adds an index of no
// student, one copied on the server says where to.
FakeReply Merged(const Store& Ravelbooks, qint64 ID, const QStringList& Students, int& Sessions)
{
    // For an ID the store lacks, the flag would read as false and the name as empty, so the
    // handler checks the ID before calling this.
    const bool copyJob = Ravelbooks.CopyJob(ID);
    const QString path = Ravelbooks.Item(ID, ItemCopyJobPath).trimmed();
    // Copied on the server, there is nothing to download: the reply has no file names and no
    // session ID, and it uses up no session number. The size it gives is the number of students.
    if (copyJob && path != u"0") {
        return FakeReply::ok()
            .header(QStringLiteral("CopyJob_Enabled"), QStringLiteral("1"))
            .header(QStringLiteral("CopyJob_Path"), path)
            .header(QStringLiteral("CopyJob_Size"), QString::number(Students.size()))
            .header(QStringLiteral("CopyJob_PathDir"), QStringLiteral("//archive/registrar"));
    }
    // simplified() shrinks runs of spaces to one before they become hyphens. "Registrar Copy" and
    // student 1001 give "Student_Registrar-Copy-1001.pdf".
    const QString name = Ravelbooks.Item(ID, ItemName).simplified().replace(u' ', u'-');
    QStringList files;
    for (const QString& id : Students)
        files.append(QStringLiteral("Student_") + name + u'-' + id.trimmed() + QStringLiteral(".pdf"));
    if (copyJob)
        files.append(QStringLiteral("_Index.pdf"));
    // Incremented before use, so the first merge with files is "RB-1".
    FakeReply reply = FakeReply::ok(files.join(QStringLiteral("\r\n")))
                          .header(QStringLiteral("SessionID"), QStringLiteral("RB-") + QString::number(++Sessions));
    if (copyJob) {
        reply = reply.header(QStringLiteral("CopyJob_Enabled"), QStringLiteral("1"))
                    .header(QStringLiteral("CopyJob_Path"), QStringLiteral("0"));
    }
    return reply;
}

// The records window names its students; the main window's results popup names record IDs.
QString MergedIDs(const FakeRequest& Request)
{
    // A "RecIDs" header that is present but empty still wins; "MDTIDs" is read only when "RecIDs"
    // is absent.
    if (const std::optional<QString> records = Request.header(u"RecIDs"))
        return records->trimmed();
    return Request.header(u"MDTIDs").value_or(QString()).trimmed();
}

// Only the opening and closing lines of a PDF with the name as a PDF comment between them; it has
// no pages to show. Characters outside Latin-1 are lost in the name.
QByteArray SamplePDF(const QString& Name)
{
    return QByteArrayLiteral("%PDF-1.4\n% ") + Name.toLatin1() + QByteArrayLiteral("\n%%EOF\n");
}

void ServeRecordsWindowsRavelbooks(FakeServer& Server, const std::shared_ptr<Store>& store)
{
    Server.respond(M::MethodEnumRavelbooksByCategory, [store](const FakeRequest& Request) {
        const QMutexLocker locker(&store->lock);
        return FakeReply::ok(store->ByCategory(Request.header(u"CopyJobs").value_or(QString()).trimmed() == u"1"));
    });
    // The session counter has no lock of its own; it is read and changed only inside the merge
    // handler, under the store's lock.
    auto sessions = std::make_shared<int>(0);
    Server.respond(M::MethodMergeToRavelbook, [store, sessions](const FakeRequest& Request) {
        const QMutexLocker locker(&store->lock);
        const qint64 id = Request.header(u"ID").value_or(QString()).trimmed().toLongLong();
        if (!store->ravelbooks.contains(id))
            return FakeReply::status("HTTP/1.1 404 No such Ravelbook");
        return Merged(*store, id, ReadCommaText(MergedIDs(Request)), *sessions);
    });
    // Gives a file for whatever name is asked, without checking that a merge produced it, and so
    // needs no store or lock. The "CopyJob" header is sent back as it came, or as "0" when absent.
    Server.respond(M::MethodDownloadRavelbook, [](const FakeRequest& Request) {
        const QString name = Request.header(u"Filename").value_or(QString()).trimmed();
        return FakeReply::ok(SamplePDF(name))
            .header(QStringLiteral("CopyJob"), Request.header(u"CopyJob").value_or(QStringLiteral("0")).trimmed());
    });
}

// These replies are fixed or built from the request alone. Nothing is saved, so a guest that was
// modified or created does not show up in later replies.
void ServeRecordsWindowsCommands(FakeServer& Server)
{
    // A cover sheet per student and per chosen document type.
    Server.respond(M::MethodTutorvale_GetCoverSheetData, [](const FakeRequest& Request) {
        QStringList students;
        for (const QString& id : ReadCommaText(Request.header(u"MDTID").value_or(QString()).trimmed()))
            students.append(WriteCommaText({QStringLiteral("S-") + id, QStringLiteral("Student #") + id}));
        // The first line holds all the students as one nested comma text, and a line for each type
        // follows. Two students and three types therefore give four lines.
        QStringList lines{WriteCommaText(students)};
        for (const QString& type : Request.postParams())
            lines.append(WriteCommaText({QStringLiteral("DT-") + type, QStringLiteral("Document Type ") + type,
                                         QStringLiteral("2025")}));
        return FakeReply::ok(WriteCommaText(lines));
    });
    Server.reply(M::MethodExecuteRWF, FakeReply::ok("1"));
    Server.reply(M::MethodEnumGuests,
                 FakeReply::ok(Rows({{"3", "Ada Byron", "ada@guest.example", "1", "3/2/2025 10:00 AM"},
                                     {"4", "Carl Gauss", "carl@guest.example", "0", ""}})));
    // The listed guests as their editor opens them (the protocol sends a guest's portal password
    // back to its editor; these are made-up sample ones).
    Server.respond(M::MethodGetGuest, [](const FakeRequest& Request) {
        const QString id = Request.postParams().value(0).trimmed();
        // Associated with two student rows, where guest 4 has one, so both cases can be opened.
        if (id == u"3")
            return FakeReply::ok(WriteCommaText({"Ada Byron", WriteCommaText({"1001", "Ada Byron"}), "ada@guest.example",
                                                 "", "1", "ada", "ada-sample", Rows({{"1001", "Ada Byron"}, {"1004", "Ada Byron"}}),
                                                 "1"}));
        if (id == u"4")
            return FakeReply::ok(WriteCommaText({"Carl Gauss", WriteCommaText({"1002", "Carl Gauss"}),
                                                 "carl@guest.example", "", "0", "carl", "carl-sample",
                                                 Rows({{"1002", "Carl Gauss"}}), "0"}));
        return FakeReply::status("HTTP/1.1 497 No such guest");
    });
    Server.respond(M::MethodModifyGuest, [](const FakeRequest& Request) {
        const QStringList params = Request.postParams();  // the ID, then the guest's fields
        // Position 0 is the guest's ID, so the positions picked here are one higher than in the
        // list of fields.
        return FakeReply::ok(WriteCommaText({params.value(1), params.value(3), params.value(5)}));
    });
    Server.respond(M::MethodAddGuestMDTAssociation,
                   [](const FakeRequest& Request) { return FakeReply::ok(Request.postParams().value(1)); });
    Server.respond(M::MethodGetGuestMDTUDFs, [](const FakeRequest& Request) {
        const QString id = Request.postParams().value(0).trimmed();
        return FakeReply::ok(WriteCommaText({QStringLiteral("Student #") + id, QStringLiteral("student") + id}));
    });
    // Each new guest gets the same ID 41, because no guest is stored.
    Server.respond(M::MethodCreateGuest, [](const FakeRequest& Request) {
        const QStringList params = Request.postParams();
        return FakeReply::ok(WriteCommaText({QStringLiteral("41"), params.value(0), params.value(5), QStringLiteral("1")}));
    });
}

}  // namespace

// Builds a fresh store for the call, so changes made on a running server do not show here and no
// lock is needed. The session view returned by ServeSampleRavelbooks gives the current rows.
QString SampleRavelbookRows()
{
    return Store().SessionRows();
}

SampleRavelbookViews ServeSampleRavelbooks(FakeServer& Server)
{
    // Every call makes its own store, so two servers do not see each other's changes.
    const auto store = std::make_shared<Store>();
    ServeCategories(Server, store);
    ServeEditorsRavelbooks(Server, store);
    ServeRecordsWindowsRavelbooks(Server, store);
    ServeRecordsWindowsCommands(Server);
    // Copies the shared pointer, so the view stays usable for as long as the caller keeps it. It
    // takes the lock itself and must not be called while that lock is held.
    const auto definition = [store] {
        const QMutexLocker locker(&store->lock);
        QList<QStringList> categories;
        // Includes the server's own "(None)", which ByCategory leaves out.
        for (auto it = store->categories.begin(); it != store->categories.end(); ++it)
            categories.append({QString::number(it.key()), *it});
        QList<QStringList> ravelbooks;
        for (const qint64 id : store->ravelbooks.keys())
            ravelbooks.append(store->DefinitionRow(id));
        // Every Ravelbook can be deleted, so that list needs the form for an empty one.
        return SampleRavelbookLists{WriteListReply(categories), ListOrNone(ravelbooks)};
    };
    const auto sessionRows = [store] {
        const QMutexLocker locker(&store->lock);
        return store->SessionRows();
    };
    return {definition, sessionRows};
}
