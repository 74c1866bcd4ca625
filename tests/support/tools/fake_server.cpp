// Serves the fake server on a loopback port for a person or a test to talk to:
//   fake_server --port N      (0 or no port: a free one; the first line ends with it)
// Every request is printed as one line: method number, verb, path, the names of its header
// lines (never their values: one may be a password) and the number of its post parameters.
// A login (method 2) with any user name and password gets a sample session: an ordinary user
// with the everyday rights, dates as "m/d/yyyy" and times as "h:nn AMPM"; the user "admin" gets
// the administration rights too.

#include "FakeServer.h"

#include "CommaText.h"
#include "SampleAdministration.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QStringList>

#include <cstdio>
#include <exception>

namespace {

QString rows(const QList<QStringList>& list)
{
    QStringList texts;
    for (const QStringList& row : list)
        texts.append(WriteCommaText(row));
    return WriteCommaText(texts);
}

// The 73 items of a login reply, numbered from 0.
QStringList sampleSession(std::uint16_t port)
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
    items << rows({{QStringLiteral("1"), QStringLiteral("Standard"), off, on, off, off, QString()},
                   {QStringLiteral("2"), QStringLiteral("Intranet"), on, on, off, off, QString()}});
    items << QString::number(port);  // 34: uploads go to this server too
    // 35 to 46: view, modify, delete, create MDT records; lookup sets, portal management, publish
    // and remove from the portal, revise, export to archive, Ravelbind, revision management.
    items << on << on << off << on << off << off << off << off << on << off << off << off;
    items << rows({{QStringLiteral("7"), QStringLiteral("Transcripts"), off}});  // 47
    items << off << QString() << QString() << QString() << off << QString() << QString() << QString();  // 48-55
    items << off << off << QString() << QString();  // 56 to 59
    items << WriteCommaText({off, QString()}) << QString() << WriteCommaText({off, QString()});  // 60 to 62
    items << off << off;            // 63, 64: revision properties, server-side saved searches
    items << on << on << QString();  // 65 to 67
    items << on << on << on << on;  // 68 to 71
    items << QString();             // 72
    return items;
}

// Dynafolder mode by document type, sorted by the stock field "Record Created", dates descending.
QString sampleSearchOptions()
{
    return WriteCommaText({QStringLiteral("1"), QString(), QString(), QStringLiteral("1"), QStringLiteral("5"),
                           QStringLiteral("0"), QString(), QStringLiteral("1"), QStringLiteral("0"),
                           QStringLiteral("0"), QStringLiteral("0"), QString(), QStringLiteral("1"),
                           QStringLiteral("7"), QStringLiteral("7"), QStringLiteral("7"), QStringLiteral("0"),
                           QStringLiteral("0")});
}

FakeReply loginReply(const QStringList& items)
{
    return FakeReply::ok(WriteCommaText(items))
        .header(QStringLiteral("Pwd_Exp"), QStringLiteral("0"))
        .header(QStringLiteral("CRC"), QStringLiteral("1"))
        .header(QStringLiteral("SOs"), sampleSearchOptions());
}

// The replies the program gives; everything not named here gets the default reply.
void scriptReplies(FakeServer& server)
{
    server.setDefaultReply(FakeReply::ok());
    ScriptSampleAdministration(server, sampleSession(server.port()), loginReply);
}

QByteArray describe(const FakeRequest& request)
{
    QStringList headerNames;
    for (const FakeHeaderLine& line : request.headers)
        headerNames.append(line.name);
    return QByteArray::number(request.method) + ' ' + request.verb + ' ' + request.path
        + " headers [" + headerNames.join(QStringLiteral(", ")).toUtf8() + ']'
        + " params " + QByteArray::number(request.postParams().size())
        + " bytes " + QByteArray::number(request.body.size());
}

void printLine(const QByteArray& line)
{
    std::fputs(line.constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Scripted HTTP server on 127.0.0.1 for trying the clients."));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"),
                                        QStringLiteral("Port to listen on (0: any free port)."),
                                        QStringLiteral("N"), QStringLiteral("0"));
    parser.addOption(portOption);
    parser.process(app);

    bool isPort = false;
    const ushort port = parser.value(portOption).toUShort(&isPort);
    if (!isPort) {
        std::fprintf(stderr, "fake_server: not a port: %s\n", qPrintable(parser.value(portOption)));
        return 2;
    }

    try {
        FakeServer server(port);
        scriptReplies(server);
        server.onRequest([](const FakeRequest& request) { printLine(describe(request)); });
        printLine("listening on 127.0.0.1:" + QByteArray::number(server.port()));
        return app.exec();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "fake_server: cannot listen on port %u: %s\n", unsigned(port), error.what());
        return 1;
    }
}
