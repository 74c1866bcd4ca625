/*
 * Writes encrypted line lists and feeds them to ReadCommandLineConfig, then checks every place a
 * file can reach: the stored preferences, the cached login password, the autostart entry and
 * CommandLineProfile. A file holds twelve lines whose meaning depends on their position: six
 * switches, then server, port, database, user, password and the SSL flag. A shorter list is
 * refused as a whole.
 */
#include "MainFrmFixture.h"

#include "DesktopIntegration.h"
#include "LoginFrm.h"
#include "SVTKWCipher.h"
#include "SVTKWFiles.h"

#include "LogCatcher.h"

#include <QFile>
#include <QFileInfo>

using namespace mainfrmtest;

class SvlFileTest : public MainFrmTest {
protected:
    // A failed save is recorded but the path is still returned, since a fatal assertion cannot be
    // used in a function that returns a value.
    QString writeSvl(const QString& name, const QStringList& lines)
    {
        const QString path = filePath(name);
        EXPECT_TRUE(SaveEncryptedList(lines, path).Ok);
        return path;
    }

    static QString preference(const QString& name) { return setting("Client\\Preferences\\General", name); }
};

TEST_F(SvlFileTest, AConfigurationFileSetsThePreferencesAndTheCommandLineProfile)
{
    TMainFrm& main = createWindow();
    const QString path = writeSvl("campus.svl", {"1", "1", "1", "0", "1", "1", "records.example", "abc", "Registrar",
                                                 "jdoe", "s3cret", "1"});
    ASSERT_TRUE(main.ReadCommandLineConfig(path));

    // Taken in order, the first switch is stored inverted: its line is 1 and the preference
    // becomes 0. The fourth, AutoHide, keeps its 0.
    EXPECT_EQ(preference("InternalImageViewer"), "0");
    EXPECT_EQ(preference("ContextMenuShellExt"), "1");
    EXPECT_EQ(preference("AutoLaunch"), "1");
    EXPECT_EQ(preference("AutoHide"), "0");
    EXPECT_EQ(preference("AutoLogin"), "1");
    EXPECT_EQ(preference("TBCBB"), "1");
    EXPECT_TRUE(QFileInfo::exists(AutostartEntryPath()));
    EXPECT_EQ(CachedLoginPassword().secret, "s3cret");
    EXPECT_EQ(setting("Profiles", "Pwd"), "") << "the password stays out of the settings";
    EXPECT_EQ(CommandLineProfile.Server, "records.example");
    EXPECT_EQ(CommandLineProfile.Port, 9479) << "a port that is not a number";
    EXPECT_EQ(CommandLineProfile.DB, "Registrar");
    EXPECT_EQ(CommandLineProfile.UN, "jdoe");
    EXPECT_EQ(CommandLineProfile.Pwd, "s3cret");
    EXPECT_TRUE(CommandLineProfile.SSL);
}

TEST_F(SvlFileTest, WithoutAutoLoginTheCachedPasswordAndTheAutostartEntryGo)
{
    TMainFrm& main = createWindow();
    // Creates the cached password and the autostart entry first; without them the checks for their
    // absence would prove nothing.
    ASSERT_TRUE(main.ReadCommandLineConfig(
        writeSvl("on.svl", {"0", "0", "1", "0", "1", "0", "h", "9000", "D", "u", "old", "0"})));
    ASSERT_TRUE(main.ReadCommandLineConfig(
        writeSvl("off.svl", {"0", "0", "0", "0", "0", "0", "h", "9000", "D", "u", "new", "0"})));
    // Neither "old" nor "new" remains: the second file's password goes to no cache while its
    // auto-login switch is 0.
    EXPECT_EQ(CachedLoginPassword().secret, "");
    EXPECT_FALSE(QFileInfo::exists(AutostartEntryPath()));
    EXPECT_EQ(CommandLineProfile.Port, 9000);
    EXPECT_FALSE(CommandLineProfile.SSL);
}

TEST_F(SvlFileTest, AShortFileIsRefusedWithAMessageAndChangesNothing)
{
    TMainFrm& main = createWindow();
    // Only the SSL line is left out. The third line would turn AutoLaunch on, so its empty
    // preference below shows that nothing was applied before the refusal.
    const QString path = writeSvl("short.svl", {"0", "1", "1", "1", "1", "1", "host", "9479", "DB", "user", "pwd"});
    EXPECT_FALSE(main.ReadCommandLineConfig(path));
    ASSERT_EQ(dialogs.messageTexts().size(), 1);
    EXPECT_TRUE(dialogs.messageTexts()[0].contains("has 11 lines; it needs 12")) << dialogs.messageTexts()[0].toStdString();
    EXPECT_EQ(preference("AutoLaunch"), "");
    EXPECT_EQ(CommandLineProfile.Server, "");
}

// Reading a file from outside the program starts no program. The stand-in gio cannot run (its
// interpreter is missing), so any attempt to start it is refused at once and logged, which a
// program started detached would not be.
TEST_F(SvlFileTest, ReadingAFileThatTurnsTheAutostartOnStartsNoProgram)
{
    const QString programs = makeFolder("programs");
    QFile gio(programs + "/gio");
    ASSERT_TRUE(gio.open(QIODevice::WriteOnly));
    gio.write("#!/no/such/interpreter\n");
    gio.close();
    ASSERT_TRUE(gio.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    qputenv("PATH", QFile::encodeName(programs) + ':' + qgetenv("PATH"));
    TMainFrm& main = createWindow();
    // Starts after the window is created, so messages from its creation are not counted.
    const LogCatcher log("stavlin.files");

    ASSERT_TRUE(main.ReadCommandLineConfig(
        writeSvl("on.svl", {"0", "0", "1", "0", "0", "0", "h", "9000", "D", "u", "", "0"})));

    EXPECT_TRUE(QFileInfo::exists(AutostartEntryPath()));
    EXPECT_TRUE(log.texts().isEmpty()) << log.texts().join(' ').toStdString();
    // The desktop's own launcher still asks gio to mark it trusted: the stand-in sees that.
    ASSERT_TRUE(CreateShortcut(makeFolder("Desktop") + "/Client", "/bin/true", "", "", "", ""));
    ASSERT_EQ(log.texts().size(), 1);
    EXPECT_TRUE(log.texts()[0].contains("Cannot mark the launcher")) << log.texts()[0].toStdString();
}
