/*
 * Checks how a mail with subject, body, attachments and recipients is turned into the command line
 * of an external mail program. The fixture first points the mail code at a recording program, so
 * each test sends through the real functions and then reads back the arguments that arrived.
 * Attachments travel as copies in a private folder under the temp folder, and the tests read those
 * copies through the recorded paths. Mails that are refused must leave no recorded call, while a
 * program that runs and fails does leave one. Results come in two forms: status codes from the
 * SendMail functions, and an optional error from ComposeOutlookMail, where no value means success.
 */
#include "SVTKWMail.h"

#include "SVTKWFiles.h"

#include "LogCatcher.h"
#include "MailRecorder.h"
#include "StavlinTest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

using mailrecorder::MailCall;
using platform::MailError;

class SVTKWMailTest : public StavlinTest {
protected:
    void SetUp() override
    {
        // The base set-up runs first. The assertion ends the set-up with a fatal failure, and
        // googletest then skips the test body, so no test goes on without the recording program in
        // place.
        StavlinTest::SetUp();
        ASSERT_TRUE(mailrecorder::UseMailProgram());
    }

    static QList<MailCall> calls() { return mailrecorder::Calls(); }

    // The one call the mail program received; fails the test on any other number.
    static MailCall onlyCall()
    {
        // A mismatch is only an EXPECT because ASSERT cannot be used in a function that returns a
        // value. With nothing recorded, value(0) gives a default MailCall instead of reading past
        // the end.
        const QList<MailCall> recorded = calls();
        EXPECT_EQ(recorded.size(), 1);
        return recorded.value(0);
    }

    // The folders of attachment copies left in the user's working folder.
    static QStringList mailFolders()
    {
        // An empty result shows that a failed or refused mail cleaned up after itself. After a
        // success the copies stay, since the tests below read them once the send function has
        // returned.
        return QDir(GetTempDir()).entryList({QStringLiteral("mail-*")}, QDir::Dirs | QDir::NoDotAndDotDot);
    }

    static bool isPrivateFolder(const QString& path)
    {
        // The comparison is for equality, so one extra bit for group or others fails it. Qt
        // reports the owner's rights and the current user's rights separately, which is why both
        // sets are listed for what is mode 0700 on disk.
        return QFileInfo(path).permissions()
               == (QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadUser | QFile::WriteUser
                   | QFile::ExeUser);
    }
};

TEST_F(SVTKWMailTest, TwoAttachmentsStartTheMailProgramOnceWithCopiesUnderTheirDisplayNames)
{
    // The names on disk differ from the display names, so the checks on the copies can tell which
    // of the two was used.
    const QString scan = writeFile("123.tif", "tiff bytes");
    const QString contract = writeFile("456.pdf", "pdf bytes");

    EXPECT_EQ(SendMailMAPIList("Documents", "", {scan, contract}, {"Invoice.tif", "Contract.pdf"}, "", "", "", ""),
              SUCCESS_SUCCESS);

    const QStringList copies = onlyCall().values("--attach");
    ASSERT_EQ(copies.size(), 2);
    EXPECT_EQ(QFileInfo(copies[0]).fileName(), "Invoice.tif");
    EXPECT_EQ(QFileInfo(copies[1]).fileName(), "Contract.pdf");
    EXPECT_EQ(readFile(copies[0]), "tiff bytes");
    EXPECT_EQ(readFile(copies[1]), "pdf bytes");
    // The copies live in a folder of their own that only the user can enter, under the temp folder.
    const QString mailFolder = QFileInfo(QFileInfo(copies[0]).absolutePath()).absolutePath();
    // Going up from a copy gives its numbered slot, then the mail's own folder, then the user's
    // folder. The last two must both be private, because entering either one would be enough to
    // get closer to the copies.
    EXPECT_TRUE(mailFolder.startsWith(QDir::tempPath() + '/'));
    EXPECT_TRUE(isPrivateFolder(mailFolder));
    EXPECT_TRUE(isPrivateFolder(QFileInfo(mailFolder).absolutePath()));
    // The mail is made from a copy, so the user's file must still be there afterwards.
    EXPECT_TRUE(QFile::exists(scan));
}

TEST_F(SVTKWMailTest, AttachmentsWithTheSameDisplayNameBothArrive)
{
    // Different contents under one display name show that the second copy does not overwrite the
    // first. Each attachment has its own numbered slot folder, which lets both keep the name
    // Notes.txt.
    const QStringList paths = {writeFile("1.txt", "first"), writeFile("2.txt", "second")};

    ASSERT_EQ(SendMailMAPIList("", "", paths, {"Notes.txt", "Notes.txt"}, "", "", "", ""), SUCCESS_SUCCESS);

    const QStringList copies = onlyCall().values("--attach");
    ASSERT_EQ(copies.size(), 2);
    EXPECT_EQ(readFile(copies[0]), "first");
    EXPECT_EQ(readFile(copies[1]), "second");
}

TEST_F(SVTKWMailTest, ServerNamesAreReducedToTheirLastComponent)
{
    struct NameCase {
        QString name;
        QString shown;
    };
    // An absolute name must not reach outside the private folder either.
    const QString elsewhere = filePath("elsewhere/job");
    // Slash and backslash both count as separators, whatever the platform:
    // "..\\..\\Windows\\win.ini" is cut to "win.ini", although on Unix a backslash is an ordinary
    // character in a file name.
    const NameCase kNames[] = {
        {"Invoice.tif", "Invoice.tif"},
        {"../../escaped.txt", "escaped.txt"},
        {elsewhere, "job"},
        {"..\\..\\Windows\\win.ini", "win.ini"},
        {"C:\\tmp\\Report.html", "Report.html"},
    };
    const QString document = writeFile("folder/123.tif", "bytes");

    for (const NameCase& c : kNames) {
        SCOPED_TRACE(c.name.toStdString());
        ASSERT_FALSE(ComposeOutlookMail("", std::nullopt, {document}, {c.name}, "").has_value());
        // Calls pile up over the rounds of this loop, so the last one belongs to the name being
        // tried.
        const QString copy = calls().constLast().values("--attach").value(0);
        EXPECT_EQ(QFileInfo(copy).fileName(), c.shown);
        // Written where it was meant to go: the first slot of this message's own folder.
        EXPECT_EQ(QDir::cleanPath(copy), copy);
        EXPECT_TRUE(copy.startsWith(QDir::tempPath() + '/'));
        // The slot folder is "1" because each mail here has a single attachment. Its parent is the
        // mail's own folder, whose name starts with "mail-".
        EXPECT_EQ(QFileInfo(copy).dir().dirName(), "1");
        EXPECT_TRUE(QFileInfo(QFileInfo(copy).absolutePath()).dir().dirName().startsWith("mail-"));
    }
    EXPECT_FALSE(QFile::exists(elsewhere));
    EXPECT_FALSE(QFile::exists(filePath("folder/123")));
}

TEST_F(SVTKWMailTest, NamesWithoutALastComponentAreRefusedBeforeTheMailProgramStarts)
{
    // Each name has nothing usable after its last separator: "folder/" and "..\\" end in one, and
    // "a/.." leaves "..", which would lead out of the slot folder.
    for (const char* name : {".", "..", "folder/", "a/..", "..\\"}) {
        EXPECT_FALSE(platform::attachmentFileName(name).has_value()) << name;
        const std::optional<MailError> error =
            ComposeOutlookMail("", std::nullopt, {writeFile("a.txt", "a")}, {name}, "");
        ASSERT_TRUE(error.has_value()) << name;
        // The kind is checked too, so that a refusal for some other reason, such as an attachment
        // that is not found, does not pass as this one.
        EXPECT_EQ(error->kind, MailError::Kind::DisplayNameRefused) << name;
    }
    EXPECT_TRUE(calls().isEmpty());
}

TEST_F(SVTKWMailTest, AnEmptyNameShowsTheFilesOwnNameInAListAndSendsNoAttachmentAlone)
{
    const QString scan = writeFile("123.tif", "bytes");

    // The two functions treat an empty display name differently. In a list it falls back to the
    // file's own name, but in the single form it means that no attachment is sent, even though a
    // path is given.
    ASSERT_EQ(SendMailMAPIList("", "", {scan}, {""}, "", "", "", ""), SUCCESS_SUCCESS);
    ASSERT_EQ(SendMailMAPI("", "", scan, "", "", "", "", ""), SUCCESS_SUCCESS);

    const QList<MailCall> recorded = calls();
    ASSERT_EQ(recorded.size(), 2);
    EXPECT_EQ(QFileInfo(recorded[0].values("--attach").value(0)).fileName(), "123.tif");
    EXPECT_TRUE(recorded[1].values("--attach").isEmpty());
}

TEST_F(SVTKWMailTest, SubjectAndBodyArriveUnchangedWithCharactersAShellWouldInterpret)
{
    // Quotes, variables, command substitutions and a pipe must arrive as plain text. That holds
    // only if the subject is passed as one argument and no shell reads it.
    const QString subject = QStringLiteral("He said \"don't\"; $HOME `id` $(rm -rf ~) | & > * \\ 'x'");
    // The body mixes a CRLF, a bare line feed, non-ASCII letters and a line that looks like an
    // option. It must come back as one --body value, with no --attach made from its last line.
    const QString body = QStringLiteral("Line one; echo $PATH\r\nGrüße – 5 € \"quoted\"\n\t--attach /etc/passwd");

    ASSERT_EQ(SendMailMAPI(subject, body, "", "", "", "", "", ""), SUCCESS_SUCCESS);

    const MailCall call = onlyCall();
    EXPECT_EQ(call.values("--subject"), QStringList{subject});
    EXPECT_EQ(call.values("--body"), QStringList{body});
    EXPECT_TRUE(call.values("--attach").isEmpty());
}

TEST_F(SVTKWMailTest, EmptyPartsAreLeftOutOfTheMessage)
{
    ASSERT_EQ(SendMailMAPI("", "", "", "", "", "", "", ""), SUCCESS_SUCCESS);

    // Comparing the whole argument list catches an option passed with an empty value, which a
    // check on single options could miss.
    EXPECT_EQ(onlyCall().arguments, QStringList{"--utf8"});
}

TEST_F(SVTKWMailTest, TheRecipientIsAddedOnlyWithAnAddress)
{
    // The only address here is in the sixth argument and the seventh holds just a name, so no
    // recipient may result. The next call fills the eighth argument, and that one does become the
    // recipient.
    ASSERT_EQ(SendMailMAPI("", "", "", "", "Me", "me@example.org", "Ann", ""), SUCCESS_SUCCESS);
    ASSERT_EQ(SendMailMAPI("", "", "", "", "", "", "Ann", "ann@example.org"), SUCCESS_SUCCESS);
    // The list is split at semicolons, each part is trimmed and blank parts are dropped, so these
    // three parts give two recipients.
    ASSERT_FALSE(ComposeOutlookMail("Report", "text", {}, {}, " ann@example.org; ;bob@example.org ").has_value());

    const QList<MailCall> recorded = calls();
    ASSERT_EQ(recorded.size(), 3);
    EXPECT_TRUE(recorded[0].recipients().isEmpty());
    EXPECT_EQ(recorded[1].recipients(), QStringList{"ann@example.org"});
    EXPECT_EQ(recorded[2].recipients(), (QStringList{"ann@example.org", "bob@example.org"}));
}

// Only plain addresses reach the mail program: xdg-email takes a "mailto:" argument for the whole
// mail link, whose "attach" field would attach any file the user can read, and an argument that
// begins with "-" for an option.
TEST_F(SVTKWMailTest, OnlyPlainAddressesReachTheMailProgramAndARefusedOneIsNamed)
{
    const QString secret = writeFile("secret.txt", "secret");
    // Besides links and options, the list holds control characters, inner spaces, a missing or
    // doubled "@", and the form with a display name in front of the address.
    const QString refused[] = {
        "mailto:x@y?attach=" + secret,
        "x@y?attach=" + secret,
        "x@y&attach=" + secret,
        "MAILTO:boss@example.com",
        "boss@example.com?cc=eve@example.org",
        "--attach",
        "-boss@example.com",
        "boss @example.com",
        "boss@example.com\nattach=/etc/passwd",
        "boss\x07@example.com",
        "boss@exa:mple.com",
        "boss@example.com/x",
        "boss@@example.com",
        "@example.com",
        "boss@",
        "boss",
        "Boss <boss@example.com>",
    };
    // Each address goes through all three entry points, which must agree on the refusal. The error
    // text has to quote the address, so that the user can see which one of a list was meant.
    for (const QString& address : refused) {
        SCOPED_TRACE(address.toStdString());
        const std::optional<MailError> error = ComposeOutlookMail("", std::nullopt, {}, {}, address);
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->kind, MailError::Kind::RecipientRefused);
        EXPECT_TRUE(error->text.contains(address)) << error->text.toStdString();
        EXPECT_EQ(SendMailMAPI("", "", "", "", "", "", "", address), MAPI_E_INVALID_RECIPS);
        QString text;
        EXPECT_EQ(SendMailMAPIList("", "", {}, {}, "", "", "", address, &text), MAPI_E_INVALID_RECIPS);
        EXPECT_EQ(text, error->text);
    }
    // One refused address stops the message with its good ones.
    EXPECT_TRUE(ComposeOutlookMail("", std::nullopt, {}, {}, "ann@example.org;mailto:x@y").has_value());
    // This has to come before the accepted addresses below, because the recorder is not emptied in
    // between.
    EXPECT_TRUE(calls().isEmpty());

    // Plain does not mean ASCII: an apostrophe, a plus sign and umlauts on either side of the "@"
    // are accepted and must arrive unchanged.
    const QStringList accepted = {"ann@example.org", "o'brien+reports@mail.example.co.uk", "jürgen@bücher.example",
                                  "a.b_c-d@x-y.example"};
    for (const QString& address : accepted)
        EXPECT_EQ(SendMailMAPI("", "", "", "", "", "", "", address), SUCCESS_SUCCESS) << address.toStdString();
    // A server's list of addresses gives each its own argument.
    EXPECT_EQ(SendMailMAPIList("", "", {}, {}, "", "", "", "ann@example.org; bob@example.org"), SUCCESS_SUCCESS);
    QList<QStringList> recipients;
    for (const MailCall& call : calls())
        recipients.append(call.recipients());
    // Five calls in sending order: one for each accepted address, then the list, which makes one
    // mail with two recipients and not two mails.
    EXPECT_EQ(recipients, (QList<QStringList>{{accepted[0]}, {accepted[1]}, {accepted[2]}, {accepted[3]},
                                              {"ann@example.org", "bob@example.org"}}));
}

TEST_F(SVTKWMailTest, AMissingMailProgramGivesMinusOneAndIsLoggedWithoutABox)
{
    // Replaces the recording program chosen in SetUp with a path where nothing exists, so the
    // start itself fails.
    ASSERT_TRUE(mailrecorder::UseMailProgram(filePath("no-such-mail-program")));
    LogCatcher log("stavlin.mail");

    EXPECT_EQ(SendMailMAPI("Subject", "", writeFile("a.txt", "a"), "a.txt", "", "", "", ""), kMailProgramMissing);

    ASSERT_EQ(log.texts().size(), 1);
    EXPECT_TRUE(log.texts()[0].contains("no-such-mail-program")) << log.texts()[0].toStdString();
    EXPECT_TRUE(log.texts()[0].contains("cannot be started")) << log.texts()[0].toStdString();
    // Callers decide what the user is told.
    EXPECT_TRUE(dialogs.calls().isEmpty());
}

// Of a command's mails, those the mail program took are not shown again: one box names the others
// with all they carry, and the mail log holds none of their text.
TEST_F(SVTKWMailTest, HandingOverShowsOnlyTheMailsNotTakenInOneBox)
{
    LogCatcher log("stavlin.mail");
    const QString report = writeFile("MailTo/Report.html", "<p>report</p>");
    // The first mail is good. The second has one good and one refused address, which is enough to
    // stop it as a whole.
    const QList<TKWMail> mails = {
        {"Link", "http://postrel/x", {}, {}, "bob@example.org"},
        {"Password", "Password: 1234", {report}, {"Report for Bob.html"}, "bob@example.org;mailto:x@y"},
    };

    // On its own the good mail is taken, so the result is true and no box appears.
    EXPECT_TRUE(HandOverMails("Not handed.", mails.mid(0, 1), nullptr));
    EXPECT_TRUE(dialogs.calls().isEmpty());
    EXPECT_FALSE(HandOverMails("Not handed.", mails, nullptr));

    // Both calls come from the first mail, handed over once alone and once with the other. The
    // second mail never reached the program.
    EXPECT_EQ(calls().size(), 2);
    ASSERT_EQ(dialogs.calls().size(), 1);
    const platform::MessageBoxRequest box = dialogs.calls().first().messageBox;
    // The box repeats the mail in full, password included, because the user has to pass it on by
    // hand. It leaves out the mail that was taken.
    EXPECT_EQ(box.text, "Not handed.  \"mailto:x@y\" is not a mail address.\n\n"
                        "The mail, to pass on by hand:\n\nTo: bob@example.org;mailto:x@y\nSubject: Password\n"
                        "Attach: " + report + " as Report for Bob.html\n\nPassword: 1234");
    EXPECT_TRUE(box.topMost);
    // The password may stand in the box but not in the log, which outlives it.
    for (const QString& line : log.texts())
        EXPECT_FALSE(line.contains("1234")) << line.toStdString();
}

TEST_F(SVTKWMailTest, AMailProgramThatFailsIsReported)
{
    // The program still starts and records its call, but ends with code 4. This is a different
    // failure from a program that cannot be started.
    ASSERT_TRUE(mailrecorder::ScriptExitCode(4));
    LogCatcher log("stavlin.mail");

    EXPECT_EQ(SendMailMAPI("Subject", "", "", "", "", "", "", ""), MAPI_E_FAILURE);
    const std::optional<MailError> error =
        ComposeOutlookMail("Subject", std::nullopt, {writeFile("a.txt", "a")}, {"a.txt"}, "");

    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->kind, MailError::Kind::ProgramFailed);
    EXPECT_TRUE(error->text.contains("exit code 4: the action failed")) << error->text.toStdString();
    EXPECT_EQ(log.texts().size(), 2);
    EXPECT_EQ(calls().size(), 2);
    // The second mail had an attachment, so its copy was made before the program failed. The
    // folder must be gone again.
    EXPECT_TRUE(mailFolders().isEmpty());
}

TEST_F(SVTKWMailTest, AMissingAttachmentStopsTheMailBeforeTheMailProgramStarts)
{
    const QString present = writeFile("present.txt", "here");

    // The first file exists and the second does not, so a missing file late in the list must still
    // stop the whole mail and leave no folder behind.
    EXPECT_EQ(SendMailMAPIList("", "", {present, filePath("gone.txt")}, {"a.txt", "b.txt"}, "", "", "", ""),
              MAPI_E_ATTACHMENT_NOT_FOUND);
    // A folder exists but is not a file, and it is reported the same way as a missing attachment.
    EXPECT_EQ(SendMailMAPI("", "", files().path(), "folder.txt", "", "", "", ""), MAPI_E_ATTACHMENT_NOT_FOUND);
    EXPECT_TRUE(calls().isEmpty());
    EXPECT_TRUE(mailFolders().isEmpty());
}

// An attachment is copied from the file it was checked to be (an export's document, say): a link
// put in its place is not followed, so nothing it leads to is mailed.
TEST_F(SVTKWMailTest, AnAttachmentThatIsALinkIsNotFollowedAndNothingIsSent)
{
    const QString secret = writeFile("private.txt", "not for mail");
    makeFolder("Docs");
    const QString document = filePath("Docs/7.tif");
    // The link has a harmless name in a normal folder, and its target can be read. Only a check on
    // the link itself, not on what it points to, can refuse it.
    ASSERT_TRUE(QFile::link(secret, document));

    const std::optional<MailError> error =
        ComposeOutlookMail("Documents", std::nullopt, {document}, {"Invoice.tif"}, "");

    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->kind, MailError::Kind::AttachmentNotCopied);
    EXPECT_TRUE(error->text.contains("cannot be copied: it is a link, and links are not followed"))
        << error->text.toStdString();
    EXPECT_TRUE(calls().isEmpty());
    EXPECT_TRUE(mailFolders().isEmpty());
}

TEST_F(SVTKWMailTest, AUserTempFolderThatIsALinkIsNotUsed)
{
    // Someone made the user's temp folder name a link to a folder of their choosing.
    const QString elsewhere = makeFolder("elsewhere");
    // Must match the name the mail code builds, which is the application's display name, a dash
    // and the effective user id.
    const QString userFolder = QDir(QDir::tempPath())
                                   .filePath(QStringLiteral("%1-%2")
                                                 .arg(QGuiApplication::applicationDisplayName())
                                                 .arg(::geteuid()));
    // Creating the link fails if the name is already taken, so the user's folder must not exist
    // yet at this point.
    ASSERT_TRUE(QFile::link(elsewhere, userFolder));

    EXPECT_EQ(SendMailMAPI("", "", writeFile("a.txt", "a"), "a.txt", "", "", "", ""),
              MAPI_E_ATTACHMENT_WRITE_FAILURE);
    // Reporting an error is not enough: nothing may have been written through the link before the
    // mail was given up.
    EXPECT_TRUE(QDir(elsewhere).isEmpty());
    EXPECT_TRUE(calls().isEmpty());
}

}  // namespace
