#include "SampleAdministration.h"

#include "CommaText.h"
#include "FakeServer.h"
#include "SVTKWDecs.h"

#include <QByteArray>
#include <QList>
#include <QMutex>

#include <memory>

namespace {

constexpr int kRole = 3;
// Delete records and documents, configuration, retention management, destruction validation,
// holds; view, modify and create MDT records, lookup sets, portal management.
constexpr int kAdministrationRights[] = {6, 9, 14, 15, 16, 18, 35, 36, 38, 39, 40};

QString listReply(const QList<QStringList>& rows)
{
    QStringList texts;
    for (const QStringList& row : rows)
        texts.append(WriteCommaText(row));
    return WriteCommaText(texts);
}

// The departments and organizations made while the server runs, under the unit named at their
// creation (0: the tree's top).
struct SampleUnit {
    qint64 ID;
    QString Name;
    qint64 Parent;
    int Kind;
};

constexpr qint64 kTop = 0;
constexpr qint64 kRegistrarsOffice = 1;

// The sample people and the unit each works in.
struct SamplePerson {
    const char* ID;
    const char* Last;
    const char* First;
    qint64 Unit;
};

const SamplePerson kPeople[] = {
    {"11", "Lee", "Ann", kTop}, {"12", "Okafor", "Ben", kTop}, {"13", "Ng", "Carla", kRegistrarsOffice}};

QStringList PersonRow(const SamplePerson& Person)
{
    return {QLatin1String(Person.ID), QLatin1String(Person.Last), QLatin1String(Person.First), QString(), "0", "0"};
}

struct SampleUnitStore {
    QMutex Lock;
    QList<SampleUnit> Units;
    qint64 NextID = 100;

    int Below(qint64 Parent) const
    {
        int count = 0;
        for (const SampleUnit& unit : Units)
            count += unit.Parent == Parent ? 1 : 0;
        for (const SamplePerson& person : kPeople)
            count += person.Unit == Parent ? 1 : 0;
        return count;
    }

    QString UnitName(qint64 ID) const
    {
        if (ID == kRegistrarsOffice)
            return QStringLiteral("Registrar's Office");
        for (const SampleUnit& unit : Units) {
            if (unit.ID == ID)
                return unit.Name;
        }
        return {};
    }

    // The rows under a unit (0: the tree's top): its units, then its people.
    QList<QStringList> Level(qint64 Parent) const
    {
        QList<QStringList> rows;
        if (Parent == kTop)
            rows.append({QString::number(kRegistrarsOffice), "", "", UnitName(kRegistrarsOffice),
                         QString::number(Below(kRegistrarsOffice)), "2"});
        for (const SampleUnit& unit : Units) {
            if (unit.Parent == Parent)
                rows.append({QString::number(unit.ID), QString(), QString(), unit.Name,
                             QString::number(Below(unit.ID)), QString::number(unit.Kind)});
        }
        for (const SamplePerson& person : kPeople) {
            if (person.Unit == Parent)
                rows.append(PersonRow(person));
        }
        return rows;
    }
};

// Every person, whatever unit: the people chart's rows without grouping.
QList<QStringList> EveryPerson()
{
    QList<QStringList> rows;
    for (const SamplePerson& person : kPeople)
        rows.append(PersonRow(person));
    return rows;
}

constexpr int kDepartment = 1;
constexpr int kOrganization = 2;

}  // namespace

QStringList AdministratorSession(QStringList SampleSession)
{
    SampleSession[kRole] = QStringLiteral("0");
    for (const int right : kAdministrationRights)
        SampleSession[right] = QStringLiteral("1");
    return SampleSession;
}

void ScriptSampleAdministration(FakeServer& Server)
{
    Server.reply(TKWMethod::MethodEnumSLs,
                 FakeReply::ok(listReply({{"1", "Public", "0"}, {"2", "Staff", "5"}, {"3", "Registrar", "9"}})));
    Server.reply(TKWMethod::MethodEnumSCs, FakeReply::ok(listReply({{"1", "Health"}, {"2", "Financial Aid"}})));
    Server.reply(TKWMethod::MethodEnumHolds, FakeReply::ok(listReply({{"1", "Audit 2025"}})));
    Server.reply(TKWMethod::MethodEnumPLs,
                 FakeReply::ok(listReply({{"1", "Records Room"}, {"2", "Off-Site Storage"}})));
    Server.reply(TKWMethod::MethodEnumDCs, FakeReply::ok(listReply({{"1", "Main", "/srv/stavlin/main"}})));
    // The people tree's rows: ID, last and first name, unit name, rows below, kind (0 a person, 2
    // an organization). Grouped by unit ("OUs: 1", as the chart first asks), the top lists the
    // organization "Registrar's Office", which holds one person, and two people; a unit made in
    // the tree is listed under its parent from then on. Not grouped, every person is listed.
    const auto units = std::make_shared<SampleUnitStore>();
    Server.respond(TKWMethod::MethodEnumPeople2, [units](const FakeRequest& Request) {
        if (Request.header(u"OUs").value_or(QStringLiteral("1")).trimmed() == u"0")
            return FakeReply::ok(listReply(EveryPerson()));
        const QMutexLocker locked(&units->Lock);
        return FakeReply::ok(listReply(units->Level(Request.postParams().value(0).toLongLong())));
    });
    // Export People: a row of column names (its ID field is not written), then each person with
    // the unit they work in.
    Server.respond(TKWMethod::MethodExportPeople, [units](const FakeRequest&) {
        const QMutexLocker locked(&units->Lock);
        QList<QStringList> rows = {{"0", "Last Name", "First Name", "Organizational Unit"}};
        for (const SamplePerson& person : kPeople)
            rows.append({QLatin1String(person.ID), QLatin1String(person.Last), QLatin1String(person.First),
                         units->UnitName(person.Unit)});
        return FakeReply::ok(listReply(rows));
    });
    // A new unit's reply: its ID, the two name parts (a unit's is the second), the parent, the kind.
    for (const auto& [method, kind] : {std::pair{TKWMethod::MethodCreateDept, kDepartment},
                                       std::pair{TKWMethod::MethodCreateOrg, kOrganization}}) {
        Server.respond(method, [units, kind](const FakeRequest& Request) {
            const QStringList params = Request.postParams();
            const QMutexLocker locked(&units->Lock);
            const SampleUnit unit{units->NextID++, params.value(0), params.value(1).toLongLong(), kind};
            units->Units.append(unit);
            return FakeReply::ok(WriteCommaText({QString::number(unit.ID), QString(), unit.Name,
                                                 QString::number(unit.Parent), QString::number(unit.Kind)}));
        });
    }
}
