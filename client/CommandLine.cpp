/*
 * Judges the program's arguments and carries out the options that change saved settings. The
 * functions returning an optional take the full argument list, program name at index 0, and give
 * nothing when the arguments do not concern them. They only read; PointSampleProfileAt and
 * SetPostrelServer do the writing, on the values those functions extract. Both can set the hosted
 * portal's address, so the later of two runs decides it.
 */
#include "CommandLine.h"

#include "SessionReply.h"

#include "SVTKWProfiles.h"
#include "SVTKWText.h"

#include "Registry.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcCommandLine, "stavlin.client.commandline")

namespace {

constexpr QStringView kHelpOption = u"--help";
constexpr QStringView kShortHelpOption = u"-h";
constexpr QStringView kVersionOption = u"--version";
constexpr QStringView kSampleProfileOption = u"--sample-profile";

QString Usage(const QString& Title)
{
    return QStringLiteral(
               "Usage: stavdesk [FILE.svl | FILE.svlp | FILE | MSO | -stb]\n"
               "       stavdesk --checkin FILE\n"
               "       stavdesk --sample-profile HOST:PORT/\n"
               "       stavdesk --postrel-server HOST[:PORT] [UPLOAD-HOST]\n"
               "       stavdesk --help | --version\n"
               "\n"
               "The %1 desktop client: logs in to a document server and finds, checks in and out, and\n"
               "administers its documents and records. Without arguments it opens the main window and\n"
               "the login dialog.\n"
               "\n"
               "  FILE.svl, FILE.svlp     apply this configuration file (preferences and a profile) first\n"
               "  FILE                    check this file in once the login is done\n"
               "  MSO                     check in the files the office programs left for upload\n"
               "  -stb                    start with the compact toolbar\n"
               "  --checkin FILE          hand FILE to the client already running, for check-in, and exit\n"
               "  --sample-profile SERVER point the profile \"%2\" at SERVER (host:port/), choose it, and\n"
               "                          exit; the run command does this for the sample server program\n"
               "  --postrel-server HOST[:PORT] [UPLOAD-HOST]\n"
               "                          send Postrel jobs to HOST (uploads to UPLOAD-HOST when given) on\n"
               "                          PORT (80, 443 over SSL), from the next login on, and exit\n"
               "  --help                  show this text and exit\n"
               "  --version               show the version and exit\n")
        .arg(Title, QLatin1String(kSampleProfileDB));
}

}  // namespace

std::optional<QString> CommandLineAnswer(const QStringList& Arguments)
{
    // Options are looked for at every position after the program name, so "stavdesk --checkin
    // --help" gets the help text here.
    const QStringList options = Arguments.mid(1);
    const QString title = QGuiApplication::applicationDisplayName();
    // Help wins when both help and the version are asked for.
    if (options.contains(kHelpOption) || options.contains(kShortHelpOption))
        return Usage(title);
    if (options.contains(kVersionOption))
        return QStringLiteral("%1 Client %2\n").arg(title, QCoreApplication::applicationVersion());
    return std::nullopt;
}

std::optional<QString> CommandLineError(const QStringList& Arguments)
{
    // Each of these takes its values; without them the option would be taken for a document to
    // check in after the login.
    const QString option = Arguments.value(1);
    // The count includes the program name and the option: "stavdesk --checkin a.pdf" is 3 and
    // passes, a missing FILE gives 2 and a second one 4. Only the first argument is examined, so
    // the same option further along is not checked.
    if ((option == kCheckInOption || option == kSampleProfileOption) && Arguments.size() != 3)
        return QStringLiteral("stavdesk: %1 takes exactly one %2\nTry 'stavdesk --help'.\n")
            .arg(option, option == kCheckInOption ? QStringLiteral("FILE") : QStringLiteral("HOST:PORT/"));
    if (option == kPostrelServerOption && Arguments.size() != 3 && Arguments.size() != 4)
        return QStringLiteral("stavdesk: %1 takes HOST[:PORT] and at most an UPLOAD-HOST\nTry 'stavdesk --help'.\n")
            .arg(option);
    return std::nullopt;
}

std::optional<QString> MissingDisplayHint(const QProcessEnvironment& Environment, const QStringList& Arguments)
{
    // One variable with a value is enough; one that is set but empty counts as unset.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        if (!Environment.value(QLatin1String(name)).isEmpty())
            return std::nullopt;
    }
    if (Arguments.contains(QStringLiteral("-platform")))
        return std::nullopt;
    return QStringLiteral("stavdesk: no graphical session here (neither DISPLAY nor WAYLAND_DISPLAY is set); "
                          "to try it without one: xvfb-run -a stavdesk\n");
}

TKWStartArgument StartArgumentOf(const QString& FirstArgument)
{
    if (FirstArgument.isEmpty())
        return TKWStartArgument::None;
    // The extension is judged before the fixed words and in any case: "Office.SVLP" gives "svlp"
    // and is a configuration file. "MSO" and "-stb" must match exactly, so "mso" falls through to
    // a file to check in.
    const QString extension = QFileInfo(FirstArgument).suffix().toLower();
    if (extension == u"svl" || extension == u"svlp")
        return TKWStartArgument::ConfigurationFile;
    if (FirstArgument == u"MSO")
        return TKWStartArgument::OfficeCheckIn;
    if (FirstArgument == u"-stb")
        return TKWStartArgument::CompactToolbar;
    return TKWStartArgument::CheckInFile;
}

std::optional<QString> SampleProfileCommandServer(const QStringList& Arguments)
{
    if (Arguments.size() == 3 && Arguments.at(1) == kSampleProfileOption)
        return Arguments.at(2);
    return std::nullopt;
}

void PointSampleProfileAt(const QString& Server)
{
    // The proxy and its password are not ours to write back.
    if (const platform::KeyringResult loaded = LoadProfiles(); !loaded.ok())
        qCInfo(lcCommandLine) << "The proxy password was not read; it stays as it is:" << loaded.message;
    // Profile numbers start at 1 and run through Count. The search ends at the first match or at
    // Count + 1: with 3 profiles and no match, number is 4, which leads to the append below.
    // LoadProfiles comes first because the search and the save both work on the loaded list.
    int number = 1;
    while (number <= Profiles.Count && Profiles.Items[number].DB != QLatin1String(kSampleProfileDB))
        ++number;
    if (number > Profiles.Count) {
        // Only a new profile gets these values; an existing one keeps its own user name and has
        // just its server changed.
        TKWProfileItem sample;
        sample.DB = QLatin1String(kSampleProfileDB);
        sample.UN = QLatin1String(kSampleProfileUN);
        sample.UseServerDT = true;
        number = AppendProfile(sample);
    }
    // The sample server listens on a new port each time it starts.
    Profiles.Items[number].Server = Server;
    Profiles.CProfile = number;
    SaveProfileList();
    // The sample server also stands in for the hosted portal and its upload endpoint.
    QString host;
    QString path;
    int port = 0;
    // Requests and uploads share the one host here. An address that does not split leaves the
    // portal's setting as it was.
    if (SplitServerAddress(Server, host, path, port, false) && !WriteHostedPortal({host, host, port}))
        qCWarning(lcCommandLine) << "The sample server was not made the hosted portal";
}

std::optional<QStringList> PostrelServerCommandAddresses(const QStringList& Arguments)
{
    if ((Arguments.size() == 3 || Arguments.size() == 4) && Arguments.at(1) == kPostrelServerOption)
        return Arguments.mid(2);
    return std::nullopt;
}

namespace {

// A host and an optional port, with at most a "/" after them: the hosted portal keeps no path, and
// a scheme would be read as the host.
bool ReadPostrelAddress(const QString& Address, QString& Host, int& Port)
{
    // One trailing "/" is accepted: "host:8080/" becomes "host:8080". Any slash left after that is
    // refused below.
    QString head = Address.trimmed();
    if (head.endsWith(u'/'))
        head.chop(1);
    // Noted from the text itself, since Port after the split does not tell a named port from a
    // filled-in one.
    const bool portNamed = head.contains(u':');
    QString path;
    // The order of the tests matters: Host and Port are read only once SplitServerAddress has
    // returned true. A colon with port 0 is refused, because 0 is what stands for "no port named".
    if (head.contains(u'/') || !SplitServerAddress(head, Host, path, Port, true) || Host.isEmpty()
        || (portNamed && Port == 0))
        return false;
    // None named: 80, or 443 when the connection goes over SSL.
    if (!portNamed)
        Port = 0;
    return true;
}

}  // namespace

QString SetPostrelServer(const QStringList& Addresses)
{
    TKWHostedPortal hosted;
    const QString upload = Addresses.value(1).trimmed();
    // The upload host must be a bare name, because the portal's record holds a single Port that
    // serves both hosts.
    const bool uploadIsHost = upload.isEmpty() || (!upload.contains(u':') && !upload.contains(u'/'));
    if (!ReadPostrelAddress(Addresses.value(0), hosted.Server, hosted.Port) || !uploadIsHost)
        return QStringLiteral("stavdesk: %1 takes a host name, and a port after a colon (\"postrel.example.com\", "
                              "\"postrel.example.com:8080\"), then at most an upload host name\n")
            .arg(kPostrelServerOption);
    hosted.UploadServer = upload.isEmpty() ? hosted.Server : upload;
    if (!WriteHostedPortal(hosted))
        return QStringLiteral("stavdesk: the Postrel address could not be kept in the settings store %1\n")
            .arg(platform::Registry::location());
    return {};
}
