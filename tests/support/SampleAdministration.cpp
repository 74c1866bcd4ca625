#include "SampleAdministration.h"

#include "CommaText.h"
#include "FakeServer.h"
#include "SVTKWDecs.h"

#include <QByteArray>

namespace {

constexpr int kLogin = 2;
constexpr int kRole = 3;
// Configuration, retention management; view, modify and create MDT records, lookup sets, portal
// management.
constexpr int kAdministrationRights[] = {14, 15, 35, 36, 38, 39, 40};

QString listReply(const QList<QStringList>& rows)
{
    QStringList texts;
    for (const QStringList& row : rows)
        texts.append(WriteCommaText(row));
    return WriteCommaText(texts);
}

// The user name of a request's basic authentication; empty without one.
QString userName(const FakeRequest& request)
{
    const QString authorization = request.header(u"Authorization").value_or(QString());
    if (!authorization.startsWith(QLatin1String("Basic "), Qt::CaseInsensitive))
        return {};
    const QByteArray decoded = QByteArray::fromBase64(authorization.mid(6).trimmed().toLatin1());
    return QString::fromLatin1(decoded.left(decoded.indexOf(':')));
}

QStringList administratorSession(QStringList items)
{
    items[kRole] = QStringLiteral("0");
    for (const int right : kAdministrationRights)
        items[right] = QStringLiteral("1");
    return items;
}

}  // namespace

void ScriptSampleAdministration(FakeServer& Server, const QStringList& SampleSession,
                                std::function<FakeReply(const QStringList& Items)> LoginReply)
{
    const FakeReply user = LoginReply(SampleSession);
    const FakeReply administrator = LoginReply(administratorSession(SampleSession));
    Server.respond(kLogin, [user, administrator](const FakeRequest& request) {
        return userName(request).compare(QLatin1String("admin"), Qt::CaseInsensitive) == 0 ? administrator : user;
    });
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
