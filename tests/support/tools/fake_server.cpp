// Serves the fake server on a loopback port for a person or a test to talk to:
//   fake_server --port N      (0 or no port: a free one; the first line ends with it)
//               --archive-root DIR  (the local archive folder of the archive export)
//               --records N         (a large data set: N sample records, most of them at the root)
// The second line says what it serves. Every request is printed as one line: method number,
// verb, path, the names of its header lines (never their values: one may be a password) and the
// number of its post parameters.
// A login (method 2) with any database, user name and password gets a sample session: an
// ordinary user with the everyday rights, dates as "m/d/yyyy" and times as "h:nn AMPM". Only the
// user "denied" is refused, as the document server refuses a login it does not know, so the
// failure can be tried by hand. The import service's definition lists, lookups and records
// get the sample data of SampleServiceData.h; the searches find the sample records of
// SampleSearchData (their document types sit in classifications an administrator can change:
// SampleDocumentTypes, each edited whole in its editor: SampleDocumentTypeEditor), which the
// user's result layouts (SampleLayouts) arrange and drill into, the document commands
// (SampleDocumentCommands) and the record commands (SampleRecordCommands) change and the exports
// (SampleExports) measure; the user "admin" gets the administration rights too; the user "shared"
// keeps its saved searches on the server (SampleSavedSearches). The Browser tab's two address
// lists are pages under "/pages/" of the server itself (SampleBrowser). Alert queries find a few more records each minute (SampleAlerts), and the user's open comment sheets
// grow among the sample comment sheets (SampleCommentSheets), which records are linked to. The users "archive" and
// "archive-server" may export documents to an archive (SampleArchiveExport): the first downloads
// them into the archive folder named by --archive-root, for the second the server writes them there.
// The students, the session's master records, are searched, listed, deleted and consolidated in
// the MDT search and records windows (SampleMDTRecords; its records query also answers the custom
// search form's lookup); a list of master fields names their fields, so a student the import
// service makes through them shows by name. A delete of a record or student the server does not
// hold is refused, as the document server refuses it (SampleDeletes). One more student, "Nova Daily", enrols on every day she is asked about
// (SampleMDTSavedSearches), so a student saved search of today's enrolments finds her every day.
// The user "publisher" publishes to the server's own web portal, "remote-publisher" to a remote
// portal that is the server itself under the database "Portal" (SamplePortal). The master document
// type "Student" is defined and saved through its editor (SampleMDTDefinition).
// The user event log and check-out management find the sample people's events and check-outs
// (SampleWorkflow). Documents checked out into a drawer are checked in again or discarded
// (SampleDrawers), whose user "reviser" is asked for the properties of each new revision. Each
// user keeps an own search form, made from the default one on first use (SampleMySearchForm).
// The students' records window merges them into the sample Ravelbooks, by category too, prints
// their barcodes, runs a record workflow and assigns them guests; the MDT editor makes, changes
// and deletes those Ravelbooks and their categories, and a login lists them as they stand
// (SampleRavelbooks). The MDT editor's record workflows are kept for the server's life
// (SampleMDTWorkflows).
// The import service's client sources find, create and revise the sample clients' records
// (SampleClientSources), the Ultra 2 source the record a file name was uploaded to before
// (SampleUltra2Import), and the barcode source master record 1042's records, one of which already
// holds a document (SampleBarcodeImport). Its student-record sources find the sample students by
// name or student ID and read their ISIR names (SampleStudentImport). The batch source's lines look
// up logins and student documents, modify and delete master records and rename documents
// (SampleBatchImport).
// The administrator "transfer" syncs documents and transfers them to the FTP site "Sample FTP
// Site", which refuses those with an odd record ID (SampleDocumentSync).
// A record's history and audit log and a document's revisions have a few sample rows each; a new
// password, system administrator login or database is confirmed as asked (SampleRecordLogs).
// The people chart lists the sample people grouped by unit or not, as asked, and exports them
// (SampleAdministration); the lookup-set editor adds items to the sample sets (SampleRavelbooks);
// the Glimhook lookup "Invoice Number" finds its one sample record (GlimhookSamples). The size of
// a record's documents is the size of the last upload the server took for it (SampleExports).

#include "FakeServer.h"
#include "SampleArchiveExport.h"
#include "SampleSearchData.h"
#include "SampleServer.h"
#include "SVTKWProgram.h"

#include <QCommandLineParser>
#include <QDir>
#include <QGuiApplication>
#include <QStringList>

#include <cstdio>
#include <exception>

namespace {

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
    // The sample documents are painted, which needs a (window-less) GUI application.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    SetProgramVersion();
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("The sample server: a stand-in for the document server on 127.0.0.1, for trying the clients.\n"
                       "A login with any database, user name and password gets a sample session (an ordinary\n"
                       "user with the everyday rights; a few user names, \"admin\" among them, get sessions of their\n"
                       "own); the user \"%1\" is refused with \"%2\".\n"
                       "The users \"%3\" and \"%4\" may export documents by MDT to an archive: the first\n"
                       "downloads them into the --archive-root folder, for the second the server writes them there.\n"
                       "It serves sample data to the client's searches, commands and administration windows and\n"
                       "to the import service's sources; a method without sample data gets an empty \"200 OK\".\n"
                       "Each request is printed as one line (method number, header names, parameter count,\n"
                       "body size), never a header's value.")
            .arg(QLatin1String(kSampleDeniedUser), QString::fromLatin1(kSampleAccessDenied.mid(9)),
                 QLatin1String(kHostedArchiveUser), QLatin1String(kServerArchiveUser)));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption portOption(QStringLiteral("port"),
                                        QStringLiteral("Port to listen on (0: any free port)."),
                                        QStringLiteral("N"), QStringLiteral("0"));
    parser.addOption(portOption);
    const QCommandLineOption archiveRootOption(
        QStringLiteral("archive-root"),
        QStringLiteral("The local archive folder the archive export names (\"Root\"); not created."),
        QStringLiteral("DIR"), QDir::tempPath() + QStringLiteral("/Stavlin Sample Archive"));
    parser.addOption(archiveRootOption);
    const QCommandLineOption recordsOption(
        QStringLiteral("records"),
        QStringLiteral("The number of sample records the searches find, from 300 to 1000000; those past the first "
                       "300 lie at the root, where a keyword search shows them all."),
        QStringLiteral("N"), QStringLiteral("300"));
    parser.addOption(recordsOption);
    parser.process(app);
    if (!SetSampleRecordCount(parser.value(recordsOption).toInt())) {
        std::fprintf(stderr, "fake_server: --records takes a number from 300 to 1000000, not %s\n",
                     qPrintable(parser.value(recordsOption)));
        return 2;
    }
    // A large data set takes seconds to make: made now, it does not hold up the first search.
    SampleSearchStore();

    bool isPort = false;
    const ushort port = parser.value(portOption).toUShort(&isPort);
    if (!isPort) {
        std::fprintf(stderr, "fake_server: not a port: %s\n", qPrintable(parser.value(portOption)));
        return 2;
    }

    try {
        FakeServer server(port);
        ServeSampleServer(server, QDir(parser.value(archiveRootOption)).absolutePath());
        server.onRequest([](const FakeRequest& request) { printLine(describe(request)); });
        printLine("listening on 127.0.0.1:" + QByteArray::number(server.port()));
        printLine("serving a sample session to any database, user and password; the user \"" + QByteArray(kSampleDeniedUser)
                  + "\" gets \"" + kSampleAccessDenied.mid(9) + "\"; a method without sample data an empty 200 OK");
        return app.exec();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "fake_server: cannot listen on port %u: %s\n", unsigned(port), error.what());
        return 1;
    }
}
