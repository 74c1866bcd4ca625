/*
 * Builds the login reply of a sample session and, apart from it, the client state that goes with
 * such a login. Items are numbered by position, so SampleSessionItems appends them strictly in
 * order; SampleSessionReply packs them as comma text into the body and turns each line of
 * SampleSessionHeaders into a reply header. SelectSampleSessionProfile fills the global
 * CurrentProfile and the TSVTP so that both point at the same local port.
 */
#include "SampleSession.h"

#include "CommaText.h"
#include "FakeServer.h"
#include "SampleBrowser.h"
#include "SampleRavelbooks.h"

#include "SVTKWProfiles.h"
#include "SVTP.h"

#include <QList>

namespace {

// Two levels of comma text: each row becomes one text, and those texts become the items of the
// outer list, so a reader has to split twice.
QString rows(const QList<QStringList>& list)
{
    QStringList texts;
    for (const QStringList& row : list)
        texts.append(WriteCommaText(row));
    return WriteCommaText(texts);
}

// The empty strings hold their slots; dropping one would shift each value after it.
QString sampleSearchOptions()
{
    return WriteCommaText({QStringLiteral("1"), QString(), QString(), QStringLiteral("1"), QStringLiteral("5"),
                           QStringLiteral("0"), QString(), QStringLiteral("1"), QStringLiteral("0"),
                           QStringLiteral("0"), QStringLiteral("0"), QString(), QStringLiteral("1"),
                           QStringLiteral("7"), QStringLiteral("7"), QStringLiteral("7"), QStringLiteral("0"),
                           QStringLiteral("0")});
}

}  // namespace

QStringList SampleSessionItems(std::uint16_t Port)
{
    const QString on = QStringLiteral("1");
    const QString off = QStringLiteral("0");
    QStringList items = {QStringLiteral("Tutorvale Sample Session"), QStringLiteral("Welcome"),
                         QStringLiteral("1001"), QStringLiteral("1")};
    // 4 to 18: create, modify, delete records; create, modify, delete, print, save, mail documents;
    // Postrel, configuration, retention, destruction validation, archives, holds.
    items << on << on << off << on << on << off << on << on << on << off << off << off << off << off << off;
    items << off;  // 19 delete comment sheets
    items << QStringLiteral("3/14/2025 9:05 AM") << QStringLiteral("m/d/yyyy") << QStringLiteral("h:nn AMPM")
          << QStringLiteral("1.5") << QStringLiteral(".") << QStringLiteral(",") << QStringLiteral("$") << off
          << off << QStringLiteral("2");
    items << QStringLiteral("Student") << on << QStringLiteral("Due Back");  // 30 to 32
    // Both sources are joined before packing, so together they take up a single item, 33, and the
    // port stays at 34.
    items << rows(QList<QStringList>{{QStringLiteral("1"), QStringLiteral("Standard"), off, on, off, off, QString()}}
                  + SampleAddressListRows());
    items << QString::number(Port);  // 34: uploads go to this server too
    // 35 to 46: view, modify, delete, create MDT records; lookup sets, portal management, publish
    // and remove from the portal, revise, export to archive, Ravelbind, revision management.
    items << on << on << off << on << off << off << off << off << on << off << on << off;
    items << SampleRavelbookRows();  // 47
    items << off << QString() << QString() << QString() << off << QString() << QString() << QString();  // 48-55
    items << off << off << QString() << QString();  // 56 to 59
    items << WriteCommaText({off, QString()}) << QString() << WriteCommaText({off, QString()});  // 60 to 62
    items << off << off;            // 63, 64: revision properties, server-side saved searches
    items << on << on << QString();  // 65 to 67
    items << on << on << on << on;  // 68 to 71
    items << QString();             // 72
    return items;
}

QStringList SampleSessionHeaders()
{
    return {QStringLiteral("Pwd_Exp: 0"), QStringLiteral("CRC: 1"), QStringLiteral("SOs: ") + sampleSearchOptions()};
}

FakeReply SampleSessionReply(const QStringList& Items)
{
    FakeReply reply = FakeReply::ok(WriteCommaText(Items));
    for (const QString& line : SampleSessionHeaders()) {
        // Splits at the first colon and skips the blank after it: "CRC: 1" gives "CRC" and "1". A
        // line without that blank would lose the first character of its value.
        const qsizetype colon = line.indexOf(u':');
        reply = reply.header(line.left(colon), line.mid(colon + 2));
    }
    return reply;
}

void SelectSampleSessionProfile(std::uint16_t Port, TSVTP& TP)
{
    // Cleared first, so nothing of a profile selected earlier survives in the fields not set
    // below.
    CurrentProfile = {};
    CurrentProfile.Server = QStringLiteral("127.0.0.1:%1/").arg(Port);
    CurrentProfile.Host = QStringLiteral("127.0.0.1");
    CurrentProfile.Port = Port;
    CurrentProfile.DB = QStringLiteral("Records");
    CurrentProfile.UN = QStringLiteral("ann");
    CurrentProfile.LoginPending = true;
    TP.Server.Server = CurrentProfile.Host;
    TP.Server.Port = Port;
    TP.Login.DB = CurrentProfile.DB;
    TP.Login.UN = CurrentProfile.UN;
}
