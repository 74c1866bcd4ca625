// Installs the edit-field hook for the running client, so a person can try the lookup: start the
// client, log in, run this, and Shift-click into another program's edit field. The hook stays
// until this program is stopped (Ctrl+C).
//
//   glimhook_install [--title TITLE]    the client of that edition (default Tutorvale), as it
//                                        published itself
//   glimhook_install --endpoint NAME    any endpoint
//   glimhook_install --sample-queries SERVER DATABASE
//                                        writes two lookups of the fake server program's sample
//                                        fields for logins to that server text and database (as
//                                        the login profile spells them), then exits; they are
//                                        read at the next login
//
// Prints "installed <endpoint>" once the hook is in place. Exits with 1 when the hook cannot be
// installed or no client is published, 2 on bad arguments.

#include "Glimhook.h"
#include "SVTKWRegistry.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include <csignal>
#include <cstdio>

namespace {

// The number the client's main window answers a Shift-click report with.
constexpr uint32_t kGlimhookEditMessage = 1030;

// The fake server's sample fields: a text field of the records and an integer field of the
// master-document-type records.
int WriteSampleQueries(const QString& Server, const QString& Database)
{
    const QString key =
        QStringLiteral("Software\\Tolvaine\\Tutorvale\\Client\\Preferences\\GS\\%1\\%2").arg(Server, Database);
    const QList<QStringList> queries = {
        {QStringLiteral("Invoice Number"), QStringLiteral("71"), QStringLiteral("0"), QStringLiteral("0")},
        {QStringLiteral("Student ID"), QStringLiteral("72"), QStringLiteral("1"), QStringLiteral("1")}};
    bool written = TKWRegSetValueString(platform::RegistryRoot::CurrentUser, key, QStringLiteral("Count"),
                                        QString::number(queries.size()));
    for (int n = 0; n < queries.size(); ++n) {
        const QString query = key + QStringLiteral("\\Q") + QString::number(n + 1);
        const QStringList names = {QStringLiteral("Name"), QStringLiteral("ID"), QStringLiteral("Format"),
                                   QStringLiteral("IsMDT")};
        for (int v = 0; v < names.size(); ++v)
            written =
                written && TKWRegSetValueString(platform::RegistryRoot::CurrentUser, query, names[v], queries[n][v]);
    }
    if (!written)
        std::fprintf(stderr, "glimhook_install: the settings could not be written\n");
    return written ? 0 : 1;
}

QString PublishedClient(const QString& Title)
{
    const QString endpoint = TKWRegGetValueString(platform::RegistryRoot::CurrentUser,
                                                  QStringLiteral("Software\\Tolvaine\\%1\\ShellEx").arg(Title),
                                                  QStringLiteral("ClientHwnd"));
    return endpoint == u"0" ? QString() : endpoint;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments().mid(1);
    if (arguments.size() == 3 && arguments[0] == u"--sample-queries")
        return WriteSampleQueries(arguments[1], arguments[2]);
    QString endpoint;
    if (arguments.isEmpty())
        endpoint = PublishedClient(QStringLiteral("Tutorvale"));
    else if (arguments.size() == 2 && arguments[0] == u"--title")
        endpoint = PublishedClient(arguments[1]);
    else if (arguments.size() == 2 && arguments[0] == u"--endpoint")
        endpoint = arguments[1];
    else {
        std::fprintf(stderr,
                     "usage: glimhook_install [--title TITLE | --endpoint NAME | --sample-queries SERVER DATABASE]\n");
        return 2;
    }
    if (endpoint.isEmpty()) {
        std::fprintf(stderr, "glimhook_install: no running client has published where it listens\n");
        return 1;
    }

    // Blocked before the hook's thread starts, so only sigwait below ever takes them.
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGINT);
    sigaddset(&stop, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);

    if (!CreateHook(endpoint.toUtf8().constData(), kGlimhookEditMessage)) {
        std::fprintf(stderr,
                     "glimhook_install: the hook cannot be installed (another program holds it, "
                     "a Wayland session, or no X display)\n");
        return 1;
    }
    std::printf("installed %s\n", qPrintable(endpoint));
    std::fflush(stdout);
    int signal = 0;
    sigwait(&stop, &signal);
    FreeHook();
    return 0;
}
