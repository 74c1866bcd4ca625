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

struct SampleUnitStore {
    QMutex Lock;
    QList<SampleUnit> Units;
    qint64 NextID = 100;

    int Below(qint64 Parent) const
    {
        int count = 0;
        for (const SampleUnit& unit : Units)
            count += unit.Parent == Parent ? 1 : 0;
        return count;
    }
};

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
    // an organization); none has rows below, so nothing more is asked.
    // A unit made in the tree is listed under its parent from then on; the sample persons and
    // the organization stay at the top.
    const auto units = std::make_shared<SampleUnitStore>();
    Server.respond(TKWMethod::MethodEnumPeople2, [units](const FakeRequest& Request) {
        const qint64 parent = Request.postParams().value(0).toLongLong();
        const QMutexLocker locked(&units->Lock);
        QList<QStringList> rows;
        if (parent == 0) {
            rows = {{"1", "", "", "Registrar's Office", QString::number(units->Below(1)), "2"},
                    {"11", "Lee", "Ann", "", "0", "0"},
                    {"12", "Okafor", "Ben", "", "0", "0"}};
        }
        for (const SampleUnit& unit : std::as_const(units->Units)) {
            if (unit.Parent == parent)
                rows.append({QString::number(unit.ID), QString(), QString(), unit.Name,
                             QString::number(units->Below(unit.ID)), QString::number(unit.Kind)});
        }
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
