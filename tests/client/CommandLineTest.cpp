/*
 * Checks how the client reads its command line: the hint when there is no display, the answers to
 * help and version, the errors for options with missing or surplus values, and what a first
 * argument asks for. The later tests cover the two options that change stored settings, one for
 * the sample profile and one for the Postrel server. Those tests write through the shared Profiles
 * and the hosted-portal settings and then read back what was kept, so they build on MainFrmTest,
 * while the others call plain functions with argument lists. The parameterized cases carry a name
 * that also becomes the name of the test.
 */
#include "CommandLine.h"
#include "SessionReply.h"

#include "SVTKWProfiles.h"

#include "MainFrmFixture.h"
#include "StavlinTest.h"

#include <QGuiApplication>

#include <ostream>
#include <tuple>

namespace {

struct DisplayCase {
    const char* name;
    const char* variable;  // set to ":1" (nullptr: none)
    // The whole command line, with the program's own name as its first entry.
    QStringList arguments;
    // Whether a hint is expected for this environment and these arguments.
    bool hint;
};

// GoogleTest finds this by argument-dependent lookup and prints the name in failure messages in
// place of the raw struct.
void PrintTo(const DisplayCase& c, std::ostream* out)
{
    *out << c.name;
}

class MissingDisplayTest : public ::testing::TestWithParam<DisplayCase> {};

TEST_P(MissingDisplayTest, OnlyAProgramWithNowhereToShowItsWindowSaysSo)
{
    const DisplayCase& c = GetParam();
    // Starts empty rather than from the system environment, so a DISPLAY set on the machine
    // running the tests cannot change the outcome.
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("HOME"), QStringLiteral("/home/ann"));
    if (c.variable != nullptr)
        environment.insert(QLatin1String(c.variable), QStringLiteral(":1"));

    const std::optional<QString> hint = MissingDisplayHint(environment, c.arguments);

    // Stops here on a mismatch; the text is then looked at only in the case that expects a hint.
    ASSERT_EQ(hint.has_value(), c.hint);
    if (hint) {
        // Exactly one newline, so the hint is a single line that ends itself.
        EXPECT_EQ(hint->count(u'\n'), 1) << "one line";
        EXPECT_TRUE(hint->contains(QLatin1String("xvfb-run"))) << hint->toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Environments, MissingDisplayTest,
    ::testing::Values(DisplayCase{"NoDisplay", nullptr, {QStringLiteral("stavdesk")}, true},
                      DisplayCase{"X11", "DISPLAY", {QStringLiteral("stavdesk")}, false},
                      DisplayCase{"Wayland", "WAYLAND_DISPLAY", {QStringLiteral("stavdesk")}, false},
                      DisplayCase{"QtPlatformVariable", "QT_QPA_PLATFORM", {QStringLiteral("stavdesk")}, false},
                      DisplayCase{"QtPlatformArgument",
                                  nullptr,
                                  {QStringLiteral("stavdesk"), QStringLiteral("-platform"), QStringLiteral("vnc")},
                                  false}),
    [](const ::testing::TestParamInfo<DisplayCase>& info) { return std::string(info.param.name); });

TEST(CommandLineAnswerTest, HelpAndVersionAnswerAndEveryOtherArgumentRunsOn)
{
    // The title is read from the running application, not spelled out, so the version check below
    // follows whatever name the test program was given.
    const QString title = QGuiApplication::applicationDisplayName();
    const std::optional<QString> help = CommandLineAnswer({QStringLiteral("stavdesk"), QStringLiteral("--help")});
    ASSERT_TRUE(help.has_value());
    EXPECT_TRUE(help->startsWith(QLatin1String("Usage: stavdesk")));
    // The synopsis names every file the client opens, as the man page does.
    EXPECT_TRUE(help->section(u'\n', 0, 0).contains(QLatin1String("FILE.svlp"))) << help->toStdString();
    // Each option is looked for anywhere in the help text, not just in its first line.
    for (const char* option : {"--checkin FILE", "--sample-profile", "--postrel-server", "--version", ".svl"})
        EXPECT_TRUE(help->contains(QLatin1String(option))) << option;
    // Comparing the optionals checks both that -h is answered and that its text equals that of
    // --help.
    EXPECT_EQ(CommandLineAnswer({QStringLiteral("stavdesk"), QStringLiteral("-h")}), help);

    const std::optional<QString> version = CommandLineAnswer({QStringLiteral("stavdesk"), QStringLiteral("--version")});
    ASSERT_TRUE(version.has_value());
    EXPECT_EQ(*version, title + QStringLiteral(" Client ") + QCoreApplication::applicationVersion() + u'\n');

    // An empty optional means there is nothing to print and the start goes on. That holds for
    // options such as --checkin too, which are carried out later and not answered here.
    for (const QStringList& runsOn : {QStringList{QStringLiteral("stavdesk")},
                                      QStringList{QStringLiteral("stavdesk"), QStringLiteral("a.svl")},
                                      QStringList{QStringLiteral("stavdesk"), QStringLiteral("--checkin"),
                                                  QStringLiteral("report.pdf")},
                                      QStringList{QStringLiteral("stavdesk"), QStringLiteral("-stb")}})
        EXPECT_FALSE(CommandLineAnswer(runsOn).has_value()) << runsOn.join(u' ').toStdString();
}

TEST(CommandLineErrorTest, AnOptionOfTheProgramsOwnWithoutItsValueIsAnErrorNotADocument)
{
    // Puts the program name in front of the given words, so arguments({}) stands for a start
    // without any argument.
    const auto arguments = [](std::initializer_list<const char*> words) {
        QStringList list{QStringLiteral("stavdesk")};
        for (const char* word : words)
            list.append(QLatin1String(word));
        return list;
    };
    const std::optional<QString> noFile = CommandLineError(arguments({"--checkin"}));
    ASSERT_TRUE(noFile.has_value());
    // The full text is compared: one line names the option and what it takes, a second points to
    // the help, and both end in a newline.
    EXPECT_EQ(*noFile, QStringLiteral("stavdesk: --checkin takes exactly one FILE\nTry 'stavdesk --help'.\n"));
    EXPECT_TRUE(CommandLineError(arguments({"--sample-profile"})).has_value());
    EXPECT_TRUE(CommandLineError(arguments({"--checkin", "a.pdf", "b.pdf"})).has_value());
    // --postrel-server takes one or two addresses, so none here and three on the next check are
    // both errors.
    EXPECT_TRUE(CommandLineError(arguments({"--postrel-server"})).has_value());
    EXPECT_TRUE(CommandLineError(arguments({"--postrel-server", "a.example", "b.example", "c.example"})).has_value());
    // Complete command lines give no error. A bare report.pdf belongs here as well, since it is a
    // document and not an option lacking its value.
    for (const QStringList& sound : {arguments({}), arguments({"--checkin", "a.pdf"}),
                                     arguments({"--sample-profile", "127.0.0.1:8080/"}), arguments({"report.pdf"}),
                                     arguments({"--postrel-server", "a.example"}),
                                     arguments({"--postrel-server", "a.example:81", "b.example"})})
        EXPECT_FALSE(CommandLineError(sound).has_value()) << sound.join(u' ').toStdString();
}

struct StartArgumentCase {
    const char* argument;
    TKWStartArgument expected;
};
// The file suffix is compared without regard to case, so Campus.SVL and profile.Svlp are both
// configuration files, but MSO must be upper case: mso is taken as a file to check in. Only a
// suffix at the very end counts, which is why notes.svl.txt and a file called just svl are
// check-ins.
const StartArgumentCase kStartArguments[] = {
    {"", TKWStartArgument::None},
    {"/home/u/Campus.SVL", TKWStartArgument::ConfigurationFile},
    {"profile.Svlp", TKWStartArgument::ConfigurationFile},
    {"MSO", TKWStartArgument::OfficeCheckIn},
    {"-stb", TKWStartArgument::CompactToolbar},
    {"report.pdf", TKWStartArgument::CheckInFile},
    {"/home/u/svl", TKWStartArgument::CheckInFile},
    {"mso", TKWStartArgument::CheckInFile},
    {"notes.svl.txt", TKWStartArgument::CheckInFile},
};

TEST(StartArgumentTest, EachFirstArgumentAsksOneThing)
{
    // The argument is streamed on failure because all rows share this one test.
    for (const StartArgumentCase& c : kStartArguments)
        EXPECT_EQ(StartArgumentOf(QString::fromLatin1(c.argument)), c.expected) << c.argument;
}

// The client's settings and profiles as a fresh start has them.
class SampleProfileTest : public mainfrmtest::MainFrmTest {
protected:

    // What the store holds, as "UN on DB@Server" lines, and the chosen profile's number.
    static std::pair<QStringList, int> stored()
    {
        // Clears the profiles in memory first, so the lines returned below can only come from what
        // LoadProfiles reads back.
        Profiles = {};
        EXPECT_TRUE(LoadProfiles().ok());
        QStringList lines;
        // Profiles are numbered from 1, and Count is the number of the last one.
        for (int number = 1; number <= Profiles.Count; ++number)
            lines << Profiles.Items[number].UN + QStringLiteral(" on ") + Profiles.Items[number].DB + u'@'
                         + Profiles.Items[number].Server;
        return {lines, Profiles.CProfile};
    }
};

TEST_F(SampleProfileTest, TheSampleProfileIsAddedOnceAndFollowsTheSampleServer)
{
    TKWProfileItem own;
    own.Server = QStringLiteral("records.example/");
    own.DB = QStringLiteral("Records");
    own.UN = QStringLiteral("ann");
    // AppendProfile returns the new profile's number, which makes the user's own profile the
    // chosen one before the sample is added.
    Profiles.CProfile = AppendProfile(own);
    ASSERT_TRUE(SaveProfiles().ok());

    // No sample profile exists yet, so this call appends one as number 2 and chooses it.
    PointSampleProfileAt(QStringLiteral("127.0.0.1:41000/"));
    EXPECT_EQ(stored(), std::pair(QStringList({QStringLiteral("ann on Records@records.example/"),
                                               QStringLiteral("sample on Sample Server@127.0.0.1:41000/")}),
                                  2));

    // The user chose their own profile meanwhile; the next start chooses the sample again.
    Profiles.CProfile = 1;
    ASSERT_TRUE(SaveProfiles().ok());
    // The second call finds the sample profile and changes its server from port 41000 to 42000.
    // The list keeps two lines; a second append would give three.
    PointSampleProfileAt(QStringLiteral("127.0.0.1:42000/"));
    EXPECT_EQ(stored(), std::pair(QStringList({QStringLiteral("ann on Records@records.example/"),
                                               QStringLiteral("sample on Sample Server@127.0.0.1:42000/")}),
                                  2));
    // The sample server stands in for the hosted portal and its uploads too.
    const TKWHostedPortal hosted = ReadHostedPortal();
    EXPECT_EQ(hosted.Server, "127.0.0.1");
    EXPECT_EQ(hosted.UploadServer, "127.0.0.1");
    EXPECT_EQ(hosted.Port, 42000);
}

struct PostrelServerCase {
    const char* name;
    QStringList addresses;
    TKWHostedPortal kept;  // Server empty: refused, nothing kept
};

void PrintTo(const PostrelServerCase& c, std::ostream* out)
{
    *out << c.name;
}

// Without a second address the first host is also the upload host, and a port of 0 in the result
// means none was given. An address that itself names port 0 is refused, as is 70000, which lies
// above the highest TCP port, 65535. A scheme, a path, a colon without a port, a missing host or a
// port on the upload host is refused too.
const PostrelServerCase kPostrelServers[] = {
    {"HostAlone", {"postrel.example.com"}, {"postrel.example.com", "postrel.example.com", 0}},
    {"HostPortAndSlash", {"postrel.example.com:8080/"}, {"postrel.example.com", "postrel.example.com", 8080}},
    {"UploadHost", {"postrel.example.com:8080", "up.example.com"}, {"postrel.example.com", "up.example.com", 8080}},
    {"Scheme", {"https://postrel.example.com"}, {}},
    {"Path", {"postrel.example.com/queue"}, {}},
    {"EmptyPort", {"postrel.example.com:"}, {}},
    {"PortZero", {"postrel.example.com:0"}, {}},
    {"PortTooLarge", {"postrel.example.com:70000"}, {}},
    {"NoHost", {":8080"}, {}},
    {"UploadHostWithPort", {"postrel.example.com", "up.example.com:81"}, {}},
};

class PostrelServerCommandTest : public SampleProfileTest, public ::testing::WithParamInterface<PostrelServerCase> {};

// What the command keeps is what the next login reads; a refused address keeps what was there.
TEST_P(PostrelServerCommandTest, TheAddressIsKeptForTheNextLoginOrRefusedWithWhatItTakes)
{
    const PostrelServerCase& c = GetParam();
    // Stores a known portal first, so that a refused address can be seen to leave it untouched.
    ASSERT_TRUE(WriteHostedPortal({QStringLiteral("before.example"), QStringLiteral("before.example"), 9}));
    QStringList arguments{QStringLiteral("stavdesk"), QStringLiteral("--postrel-server")};
    arguments += c.addresses;
    // The command line is taken apart first; the addresses come back without the program name and
    // the option.
    ASSERT_EQ(PostrelServerCommandAddresses(arguments), c.addresses);

    // An empty string means the address was kept; otherwise it is the message for the user.
    const QString error = SetPostrelServer(c.addresses);

    const TKWHostedPortal hosted = ReadHostedPortal();
    const TKWHostedPortal expected = c.kept.Server.isEmpty()
                                         ? TKWHostedPortal{QStringLiteral("before.example"), QStringLiteral("before.example"), 9}
                                         : c.kept;
    EXPECT_EQ(error.isEmpty(), !c.kept.Server.isEmpty()) << error.toStdString();
    // A refusal has to show an example of a valid address, here the one with host and port.
    EXPECT_TRUE(error.isEmpty() || error.contains(QLatin1String("postrel.example.com:8080"))) << error.toStdString();
    EXPECT_EQ(std::tuple(hosted.Server, hosted.UploadServer, hosted.Port),
              std::tuple(expected.Server, expected.UploadServer, expected.Port));
}

INSTANTIATE_TEST_SUITE_P(Addresses, PostrelServerCommandTest, ::testing::ValuesIn(kPostrelServers),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SampleProfileCommandTest, OnlyTheOptionWithItsServerAsks)
{
    EXPECT_EQ(SampleProfileCommandServer({QStringLiteral("stavdesk"), QStringLiteral("--sample-profile"),
                                          QStringLiteral("127.0.0.1:1/")}),
              QStringLiteral("127.0.0.1:1/"));
    // Neither the option without a server nor a server without the option counts as the command.
    EXPECT_FALSE(SampleProfileCommandServer({QStringLiteral("stavdesk"), QStringLiteral("--sample-profile")}));
    EXPECT_FALSE(SampleProfileCommandServer({QStringLiteral("stavdesk"), QStringLiteral("127.0.0.1:1/")}));
}

}  // namespace
