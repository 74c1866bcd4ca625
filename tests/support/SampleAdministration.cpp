#include "SampleAdministration.h"

#include "CommaText.h"
#include "FakeServer.h"
#include "SVTKWDecs.h"

#include <QByteArray>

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
    Server.reply(TKWMethod::MethodEnumPeople2,
                 FakeReply::ok(listReply({{"1", "", "", "Registrar's Office", "0", "2"},
                                          {"11", "Lee", "Ann", "", "0", "0"},
                                          {"12", "Okafor", "Ben", "", "0", "0"}})));
}
