/*
 * Turns the parameters that create or modify a document type into the list that a view of the type
 * sends, and answers the editor's requests for tabs and containers. ViewOf does the conversion and
 * expects the create list's order; the modify list is rearranged to that order first, and the
 * sample's own types are built in it. Tab names sit in one map for the whole process, guarded by a
 * mutex. The tab commands change that map and FormRows reads it, so a renamed tab shows in views
 * built afterwards.
 */
#include "SampleDocumentTypeEditor.h"

#include "FakeServer.h"
#include "SampleSearchData.h"

#include "CommaText.h"
#include "SVTKWDecs.h"

#include <QMap>
#include <QMutex>

#include <algorithm>

namespace {

// The names the other samples' pickers give their rows, so that a view names what was picked.
const QMap<QString, QString> kFlags{{"1", "Health"}, {"2", "Financial Aid"}};
// Some names contain a comma, so Pair has to write them with WriteCommaText and not simply join
// the parts.
const QMap<QString, QString> kPeople{{"1", "Registrar's Office"}, {"11", "Lee, Ann"}, {"12", "Okafor, Ben"}};
const QMap<QString, QString> kLocations{{"1", "Records Room"}, {"2", "Off-Site Storage"}};
const QMap<QString, QString> kCubbets{{"1", "Main"}};
const QMap<QString, QString> kLevels{{"0", "Public"}, {"5", "Staff"}, {"9", "Registrar"}};
const QMap<QString, QString> kSchedules{{"1", "Seven Years"}, {"2", "Permanent"}, {"3", "Three Years"}};
constexpr int kCampusVueStatusField = 102;  // "Term", a lookup set

// An unknown ID comes back as its own name, as in Pair.
QString ContainerName(const QString& ID)
{
    for (const SampleStoredContainer& container : SampleSearchStore().Containers)
        if (QString::number(container.ID) == ID)
            return container.Name;
    return ID;
}

// The sample records' cabinets and drawers as the container picker asks for them, one level at a
// time: ID, name, how many containers lie below, image.
FakeReply ContainerLevel(const FakeRequest& Request)
{
    // A missing parameter reads as 0 and so asks for the containers whose Parent is 0.
    const int parent = Request.postParams().value(0).toInt();
    const QList<SampleStoredContainer>& containers = SampleSearchStore().Containers;
    QList<QStringList> rows;
    for (const SampleStoredContainer& container : containers) {
        if (container.Parent != parent)
            continue;
        // Counts direct children only, not the containers further down.
        const auto below = std::count_if(containers.cbegin(), containers.cend(),
                                         [&](const SampleStoredContainer& c) { return c.Parent == container.ID; });
        rows << QStringList{QString::number(container.ID), container.Name, QString::number(below), QStringLiteral("0")};
    }
    return FakeReply::ok(rows.isEmpty() ? QString(kEmptyListReply) : WriteListReply(rows));
}

// The views a type's editor saves name the tabs of its entry-form rows, so the tabs are the
// process's; each server served starts again from the sample's two.
struct Tabs {
    // Guards Names and Next. It is not recursive, so Restart and TabName must not be called by
    // code that already holds it.
    QMutex Lock;
    QMap<qint64, QString> Names;
    qint64 Next = 0;

    void Restart()
    {
        QMutexLocker lock(&Lock);
        Names = {{1, QStringLiteral("Student")}, {2, QStringLiteral("Billing")}};
        // One past the two tabs above, so the first tab created gets ID 3.
        Next = 3;
    }
};

Tabs& DEFTabs()
{
    static Tabs tabs;
    return tabs;
}

// Gives empty text for a tab that is unknown or has been deleted.
QString TabName(const QString& ID)
{
    QMutexLocker lock(&DEFTabs().Lock);
    return DEFTabs().Names.value(ID.toLongLong());
}

// An ID the sample does not know keeps its number as its name, so it survives the trip.
QString Pair(const QMap<QString, QString>& Names, const QString& ID)
{
    // Both forms mean that nothing was picked, and the cell stays empty. With kFlags, "2" gives
    // the pair of "2" and "Financial Aid", while an unlisted "7" gives "7" twice.
    if (ID.isEmpty() || ID == u"0")
        return {};
    return WriteCommaText({ID, Names.value(ID, ID)});
}

// Each pair is a comma text inside the outer one, so a reader unpacks twice.
QString Pairs(const QMap<QString, QString>& Names, const QString& IDs)
{
    QStringList pairs;
    for (const QString& id : ReadCommaText(IDs))
        pairs << Pair(Names, id);
    return WriteCommaText(pairs);
}

QString Fields(const QString& IDs)
{
    // Looked up by the first cell of each row, so that the result can follow the order of IDs and
    // not that of the samples.
    QMap<QString, QStringList> known;
    for (const QStringList& field : SampleFieldRows())
        known.insert(field.value(0), field);
    QStringList rows;
    for (const QString& id : ReadCommaText(IDs))
        rows << WriteCommaText(known.value(id, {id, id, QStringLiteral("0"), QString(), QString(), QString()}));
    return WriteCommaText(rows);
}

// Form rows as the editor sends them (-1 active) become rows as the view sends them ("1"), the
// entry form's tab IDs tab names.
QString FormRows(const QString& Rows, bool WithTab)
{
    QStringList rows;
    for (const QString& element : ReadCommaText(Rows)) {
        const QStringList row = ReadCommaText(element);
        // Any first cell other than "-1" counts as inactive. With tabs, the row -1, 5, 1 becomes
        // 1, 5, "Student" as long as tab 1 has that name.
        QStringList viewed{row.value(0) == u"-1" ? QStringLiteral("1") : QStringLiteral("0"), row.value(1)};
        if (WithTab)
            viewed << TabName(row.value(2));
        rows << WriteCommaText(viewed);
    }
    return WriteCommaText(rows);
}

// The create list's values, by create position, into the view's.
QStringList ViewOf(const QStringList& C)
{
    // The order here is the view's format, so a value in the wrong place is read as another one. A
    // position past the end of a short list gives empty text, and position 13 is not read. A "0"
    // at position 3 or 21 becomes an empty cell.
    return {C.value(0),
            Pair(kCubbets, C.value(2)),
            C.value(1),
            C.value(3) == u"0" ? QString() : WriteCommaText({C.value(3), ContainerName(C.value(3))}),
            Pair(kLocations, C.value(4)),
            Pair(kLevels, C.value(5)),
            Pairs(kFlags, C.value(6)),
            C.value(8),
            C.value(9),
            Pairs(kPeople, C.value(7)),
            Pair(kSchedules, C.value(14)),
            WriteCommaText({C.value(15), C.value(16)}),
            Fields(C.value(10)),
            FormRows(C.value(11), true),
            FormRows(C.value(12), false),
            C.value(17),
            C.value(18),
            C.value(19),
            C.value(20),
            C.value(21) == u"0" ? QString() : WriteCommaText({C.value(21), C.value(21)}),
            C.value(22),
            C.value(23),
            QString::number(kCampusVueStatusField),
            C.value(24),
            C.value(25),
            C.value(26),
            C.value(27),
            C.value(28),
            C.value(29),
            C.value(30),
            C.value(31),
            C.value(32),
            C.value(33),
            C.value(34),
            C.value(35)};
}

FakeReply TabList()
{
    // Held for the whole loop, so that no tab is added or removed while the list is built.
    QMutexLocker lock(&DEFTabs().Lock);
    QStringList pairs;
    for (auto it = DEFTabs().Names.cbegin(); it != DEFTabs().Names.cend(); ++it)
        pairs << WriteCommaText({QString::number(it.key()), it.value()});
    return FakeReply::ok(pairs.isEmpty() ? QString(kEmptyListReply) : WriteCommaText(pairs));
}

const FakeReply kRefused = FakeReply::status("HTTP/1.1 499 Request Refused");

}  // namespace

QStringList SampleDocumentTypeView(int TypeID, const QString& Name, const QString& Code, bool Excluded)
{
    QStringList fields;
    // Each form starts with a row for -2, ahead of the type's fields. Entry rows have a third cell
    // for the tab; as no tab has the ID 0, its name comes out empty.
    QStringList entry{WriteCommaText({QStringLiteral("-1"), QStringLiteral("-2"), QStringLiteral("0")})};
    QStringList search{WriteCommaText({QStringLiteral("-1"), QStringLiteral("-2")})};
    for (int field : SampleDocumentTypeFields(TypeID)) {
        fields << QString::number(field);
        entry << WriteCommaText({QStringLiteral("-1"), QString::number(field), QStringLiteral("0")});
        search << WriteCommaText({QStringLiteral("-1"), QString::number(field)});
    }
    // Positions 0 to 35, the last one ViewOf reads; those not set below stay empty.
    QStringList create(36);
    create[0] = Name;
    create[1] = QStringLiteral("1");
    create[2] = QStringLiteral("1");
    create[3] = QStringLiteral("0");
    create[10] = WriteCommaText(fields);
    create[11] = WriteCommaText(entry);
    create[12] = WriteCommaText(search);
    create[19] = QStringLiteral("1");
    create[22] = Code;
    create[28] = QStringLiteral("0");
    create[29] = Excluded ? QStringLiteral("1") : QStringLiteral("0");
    create[35] = QStringLiteral("On File");
    return ViewOf(create);
}

QStringList SampleViewOfCreateList(const QStringList& Params)
{
    return ViewOf(Params);
}

QStringList SampleViewOfModifyList(const QStringList& Params)
{
    // Drops the first parameter, which has no counterpart in the create list.
    const QStringList m = Params.mid(1);
    // Counted after that drop, items 13 to 15 go to positions 10 to 12, an empty item fills 13,
    // items 10 to 12 go to 14 to 16, and item 16 and those after it follow from 17 on.
    return ViewOf(m.mid(0, 10) + m.mid(13, 3) + QStringList{QString()} + m.mid(10, 3) + m.mid(16));
}

void ServeSampleDocumentTypeEditor(FakeServer& Server)
{
    using M = TKWMethod;
    // The tabs are shared by the process, so this also resets them for a server that is already
    // running.
    DEFTabs().Restart();
    Server.respond(M::MethodEnumDEFTabs, [](const FakeRequest&) { return TabList(); });
    Server.respond(M::MethodCreateDEFTab, [](const FakeRequest& Request) {
        const QString name = Request.postParams().value(0).trimmed();
        // Refused before a number is taken, so a blank name uses up no ID.
        if (name.isEmpty())
            return kRefused;
        QMutexLocker lock(&DEFTabs().Lock);
        // The counter only rises until the next Restart, so the ID of a deleted tab is not given
        // out again in between.
        const qint64 id = DEFTabs().Next++;
        DEFTabs().Names.insert(id, name);
        return FakeReply::ok(WriteCommaText({QString::number(id), name}));
    });
    Server.respond(M::MethodModifyDEFTab, [](const FakeRequest& Request) {
        const qint64 id = Request.postParams().value(0).toLongLong();
        const QString name = Request.postParams().value(1).trimmed();
        QMutexLocker lock(&DEFTabs().Lock);
        // The ID is checked before the index below, which would otherwise add a tab under an
        // unknown one.
        if (!DEFTabs().Names.contains(id) || name.isEmpty())
            return kRefused;
        DEFTabs().Names[id] = name;
        return FakeReply::ok(WriteCommaText({QString::number(id), name}));
    });
    Server.respond(M::MethodDeleteDEFTab, [](const FakeRequest& Request) {
        QStringList deleted;
        QMutexLocker lock(&DEFTabs().Lock);
        // Only the tabs that were there are reported back, and an ID sent twice appears once.
        for (const QString& id : Request.postParams())
            if (DEFTabs().Names.remove(id.toLongLong()) > 0)
                deleted << id;
        return FakeReply::ok(WriteCommaText(deleted));
    });
    Server.respond(M::MethodEnumContainers, ContainerLevel);
    // The same field number that ViewOf puts into each view.
    Server.reply(M::MethodGetCV_DocStatus_UDF, FakeReply::ok(QString::number(kCampusVueStatusField)));
    Server.respond(M::MethodModifyDTDocument, [](const FakeRequest& Request) {
        // Looks only at whether the ID header is present; neither its value nor the body is kept.
        return Request.header(u"ID").has_value() ? FakeReply::ok(QStringLiteral("1")) : kRefused;
    });
}
