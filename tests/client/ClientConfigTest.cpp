/*
 * Tests the client configuration preset, an encrypted list of up to 14 lines whose meaning depends
 * on their position. The tests either write one from the main window's state and read it back, or
 * save a hand-made list and have the window load it. Both ways end in the shared ClientConfig,
 * which is compared with the file, while the scripted dialogs show what the user was asked or
 * told. Indexes in these comments count lines from zero.
 */
#include "MainFrmFixture.h"

#include "ClientFolders.h"
#include "SVTKWCipher.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>

using namespace mainfrmtest;

namespace {

QStringList ReadPreset(const QString& path)
{
    QStringList lines;
    // A failed load is reported but does not stop the test; the caller then compares whatever
    // lines came back.
    EXPECT_TRUE(LoadEncryptedList(lines, path).Ok) << path.toStdString();
    return lines;
}

}  // namespace

class ClientConfigTest : public MainFrmTest {
protected:
    void SetUp() override
    {
        // The base fixture is prepared first, then the profile is filled in: its server, port and
        // database become the first three preset lines.
        MainFrmTest::SetUp();
        CurrentProfile.Server = "records.example:9000/";
        CurrentProfile.Port = 9000;
        CurrentProfile.DB = "Registrar";
    }

    QString presetPath() const { return ClientDataFolder() + "Default.svcc"; }
    QString backupPath() const { return ClientDataFolder() + "Default.bu.svcc"; }

    // ASSERT_TRUE returns from this helper alone, so a test goes on after a failed save.
    void writePreset(const QStringList& lines) { ASSERT_TRUE(SaveEncryptedList(lines, presetPath()).Ok); }
};

TEST_F(ClientConfigTest, APresetWrittenFromTheWindowLoadsBackAndRulesTheRun)
{
    TMainFrm& main = createWindow();
    main.DynaFolderField = [] { return std::pair<QString, QString>{"42", "Term"}; };
    main.MainMenuViewToolbarSmall->setChecked(true);
    main.MainMenuViewLeftPanel->setChecked(true);
    main.Preferences.EnumMDT = true;
    main.Preferences.SendToRecycleBin = false;
    main.Preferences.AutoHide = true;

    main.MainMenuAdministrationCreateClientConfig_SVAuth->trigger();

    // Indexes 3 and 4 come from DynaFolderField, 6 is the small toolbar's "2", 7 the left panel, 8
    // EnumMDT, 11 the recycle bin turned off, 12 AutoHide and 13 the SVAuth mode "2".
    EXPECT_EQ(ReadPreset(presetPath()), (QStringList{"records.example:9000/", "9000", "Registrar", "42", "Term", "0", "2",
                                                     "1", "1", "1", "1", "0", "1", "2"}));
    EXPECT_EQ(dialogs.messageTexts(), QStringList{"Client Configuration created at '" + presetPath() + "'"});
    EXPECT_FALSE(QFileInfo::exists(backupPath()));
    // Creating the preset also puts it into force at once: ClientConfig is filled with no
    // LoadClientConfig call in the test.
    EXPECT_TRUE(ClientConfig.Active);
    EXPECT_EQ(ClientConfig.Server, "records.example:9000/");
    EXPECT_EQ(ClientConfig.DynaFolderUDFID, "42");
    EXPECT_EQ(ClientConfig.ToolbarMode, "2");
    EXPECT_TRUE(ClientConfig.LeftPanel);
    EXPECT_FALSE(ClientConfig.StRB);
    EXPECT_EQ(ClientConfig.AuthMode, 2);
}

TEST_F(ClientConfigTest, WritingAgainAsksAndKeepsThePreviousPresetAsItsBackup)
{
    TMainFrm& main = createWindow();
    main.MainMenuAdministrationCreateClientConfig_SVAuth->trigger();
    const QByteArray first = readFile(presetPath());

    dialogs.answer(platform::Answer::No);
    main.MainMenuAdministrationCreateClientConfig_WAuth->trigger();
    EXPECT_EQ(readFile(presetPath()), first) << "No keeps the file";
    EXPECT_FALSE(QFileInfo::exists(backupPath()));

    dialogs.answer(platform::Answer::Yes);
    main.MainMenuAdministrationCreateClientConfig_WAuth->trigger();
    EXPECT_EQ(readFile(backupPath()), first);
    EXPECT_EQ(ReadPreset(presetPath()).value(13), "1");
    EXPECT_EQ(ClientConfig.AuthMode, 1);
    // mid(1) skips the message of the first creation. The refused attempt leaves just its
    // question; the accepted one leaves the question and the creation message that names the
    // backup.
    EXPECT_EQ(dialogs.messageTexts().mid(1), (QStringList{
        "Overwrite the Client Configuration?", "Overwrite the Client Configuration?",
        "Client Configuration created at '" + presetPath() + "'\r\n\r\nThe previous Client Configuration has been backed up as '" +
            backupPath() + "'"}));
}

TEST_F(ClientConfigTest, TheToolbarLineIsWrittenWhenNoToolbarItemIsChecked)
{
    TMainFrm& main = createWindow();
    for (QAction* mode : {main.MainMenuViewToolbarSmall, main.MainMenuViewToolbarLarge, main.MainMenuViewToolbarNone})
        mode->setChecked(false);
    main.MainMenuAdministrationCreateClientConfig_WAuth->trigger();
    const QStringList lines = ReadPreset(presetPath());
    EXPECT_EQ(lines.size(), 14);
    // With no mode to read, the line is still written, as "1". Dropping it would move the later
    // lines up by one, and the auth mode would no longer be at index 13.
    EXPECT_EQ(lines.value(6), "1");
    EXPECT_EQ(lines.value(13), "1");
}

struct OlderPreset {
    const char* name;
    int lines;
    bool enumMDT;  // from the file when it has line 8, else the user's preference (on)
    bool autoHide; // from the file when it has line 12, else the user's preference (off)
    int authMode;
};

void PrintTo(const OlderPreset& c, std::ostream* out)
{
    *out << c.name;
}

class OlderPresetTest : public ClientConfigTest, public ::testing::WithParamInterface<OlderPreset> {};

TEST_P(OlderPresetTest, LoadsWithTheFallbacksOfWhatItLacks)
{
    const OlderPreset& row = GetParam();
    // The file's values differ from the fallbacks, so a result shows its source: EnumMDT is "0" at
    // index 8 against a preference of true, AutoHide "1" at 12 against false, the auth mode "2" at
    // 13 against 1.
    const QStringList full = {"srv/", "9479", "DB1", "7", "Field", "1", "0", "1", "0", "0", "0", "0", "1", "2"};
    writePreset(full.mid(0, row.lines));
    TMainFrm& main = createWindow();
    main.Preferences.EnumMDT = true;
    main.Preferences.TBKWS = true;
    main.Preferences.AutoHide = false;

    main.LoadClientConfig();

    EXPECT_TRUE(ClientConfig.Active);
    EXPECT_EQ(ClientConfig.DB, "DB1");
    EXPECT_TRUE(ClientConfig.Maximized);
    EXPECT_EQ(ClientConfig.ToolbarMode, "0");
    EXPECT_EQ(ClientConfig.LeftPanel, row.lines > 7);
    EXPECT_EQ(ClientConfig.EnumMDT, row.enumMDT);
    EXPECT_EQ(ClientConfig.AutoHide, row.autoHide);
    EXPECT_EQ(ClientConfig.AuthMode, row.authMode);
    EXPECT_EQ(main.Preferences.EnumMDT, row.enumMDT) << "the preset rules the window's preferences for the run";
    EXPECT_EQ(main.Preferences.AutoHide, row.autoHide);
    EXPECT_TRUE(dialogs.messageTexts().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Forms, OlderPresetTest,
                         ::testing::Values(OlderPreset{"SevenLines", 7, true, false, 1},
                                           OlderPreset{"TwelveLines", 12, false, false, 1},
                                           OlderPreset{"ThirteenLines", 13, false, true, 1},
                                           OlderPreset{"FourteenLines", 14, false, true, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ClientConfigTest, APresetShorterThanSevenLinesIsNotLoadedAndTheUserIsTold)
{
    writePreset({"srv/", "9479", "DB1", "0", "", "0"});
    TMainFrm& main = createWindow();
    // Set beforehand so the check shows that a refused preset switches the configuration off, not
    // merely that it stayed off. Six lines is one short of the minimum.
    ClientConfig.Active = true;
    main.LoadClientConfig();
    EXPECT_FALSE(ClientConfig.Active);
    ASSERT_EQ(dialogs.messageTexts().size(), 1);
    EXPECT_TRUE(dialogs.messageTexts()[0].contains("has 6 lines; it needs at least 7")) << dialogs.messageTexts()[0].toStdString();
}
