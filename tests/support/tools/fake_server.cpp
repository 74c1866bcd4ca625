// Serves the fake server on a loopback port for a person or a test to talk to:
//   fake_server --port N      (0 or no port: a free one; the first line ends with it)
// Every request is printed as one line: method number, verb, path, the names of its header
// lines (never their values: one may be a password) and the number of its post parameters.
// A login (method 2) with any user name and password gets a sample session: an ordinary user
// with the everyday rights, dates as "m/d/yyyy" and times as "h:nn AMPM".

#include "FakeServer.h"
#include "SampleSession.h"

#include "CommaText.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QStringList>

#include <cstdio>
#include <exception>

namespace {

constexpr int kLogin = 2;

// The replies the program gives; everything not named here gets the default reply.
void scriptReplies(FakeServer& server)
{
    server.setDefaultReply(FakeReply::ok());
    FakeReply login = FakeReply::ok(WriteCommaText(SampleSessionItems(server.port())));
    for (const QString& line : SampleSessionHeaders()) {
        const qsizetype colon = line.indexOf(u':');
        login = login.header(line.left(colon), line.mid(colon + 2));
    }
    server.reply(kLogin, login);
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
