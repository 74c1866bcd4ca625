/*
 * Checks that login profiles and proxy settings survive a save and a load, and that damaged stored
 * values do no harm. SaveProfiles and LoadProfiles work on the global Profiles, so the tests fill
 * or clear it before each call and inspect it afterwards. Everything but the proxy password goes
 * to the registry; the password goes to a keyring, which the fixture replaces with one in memory.
 * The profile list counts from 1, and its entry 0 is only a placeholder.
 */
#include "SVTKWProfiles.h"

#include "SVTKWRegistry.h"

#include "LogCatcher.h"
#include "MemorySecretStore.h"
#include "StavlinTest.h"

#include <QDirIterator>
#include <QGuiApplication>

namespace {

TKWProfileItem savedProfile(const QString& UN, const QString& DB, const QString& Server, bool UseServerDT, bool SSL)
{
    TKWProfileItem profile;
    profile.UN = UN;
    profile.DB = DB;
    profile.Server = Server;
    profile.UseServerDT = UseServerDT;
    profile.SSL = SSL;
    return profile;
}


using platform::KeyringResult;
using platform::KeyringStatus;
using platform::RegistryRoot;

const QString kTitle = QStringLiteral("Tutorvale");
// Contains the title above, since the title passed to the load and save functions selects the key.
// The two constants must change together.
const QString kKey = QStringLiteral("Software\\Tolvaine\\Tutorvale\\Profiles");
const QString kProxyKey = kKey + QStringLiteral("\\Proxy");
const QString kProxyPassword = QStringLiteral("Pr0xy-pass-9d2e");

class SVTKWProfilesTest : public StavlinTest {
protected:
    void SetUp() override
    {
        StavlinTest::SetUp();
        // The profiles are global and would otherwise carry over from one test to the next.
        Profiles = TKWProfiles();
        platform::setSecretStore(&keyring);
    }
    void TearDown() override
    {
        // The store is held by pointer and the keyring is a member of the fixture, so it is
        // unhooked before the fixture is destroyed.
        platform::setSecretStore(nullptr);
        Profiles = TKWProfiles();
        StavlinTest::TearDown();
    }

    static QString value(const QString& key, const QString& name)
    {
        // A missing value reads as an empty string, which one of the tests below relies on.
        return TKWRegGetValueString(RegistryRoot::CurrentUser, key, name);
    }
    static void setValue(const QString& key, const QString& name, const QString& data)
    {
        // A fatal failure here leaves only this helper, and the calling test goes on.
        ASSERT_TRUE(TKWRegSetValueString(RegistryRoot::CurrentUser, key, name, data));
    }

    // Whether any file of the settings store (database, journal) holds the text in any encoding
    // the store could use.
    bool settingsFilesHold(const QString& text) const
    {
        // The settings lie beside the test's file folder, not in it. Hidden files and subfolders
        // are searched too, so that a journal is not missed.
        QDirIterator it(files().absoluteFilePath("../config"), QDir::Files | QDir::Hidden,
                        QDirIterator::Subdirectories);
        // QString holds two bytes for each UTF-16 unit, so a text of 15 units gives 30 bytes to
        // look for.
        const QByteArray utf16(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
        while (it.hasNext()) {
            const QByteArray bytes = readFile(it.next());
            if (bytes.contains(text.toUtf8()) || bytes.contains(utf16))
                return true;
        }
        return false;
    }

    static TKWProfiles twoProfiles()
    {
        TKWProfiles profiles;
        // Appending puts the first profile at index 1, because a fresh TKWProfiles already holds
        // the placeholder at index 0.
        profiles.Items.append(savedProfile("jdoe", "Registrar", "docs.example.edu:8443/", false, true));
        profiles.Items.append(savedProfile("admin", "Archive", "10.0.0.5/", true, false));
        // Counts the profiles without the placeholder, so it is one less than the size of the
        // list.
        profiles.Count = 2;
        // Selects the last profile, a value that a load falling back to 0 or 1 would not produce.
        // The flags of the two profiles are opposite as well, so mixed-up fields show.
        profiles.CProfile = 2;
        profiles.Proxy = {"proxy.example.edu", 3128, "proxyuser", kProxyPassword, true};
        return profiles;
    }

    MemorySecretStore keyring;
};

void expectSameProfiles(const TKWProfiles& actual, const TKWProfiles& expected)
{
    // These two checks are fatal because the loop below indexes the list up to the expected count.
    // A shorter list would be read past its end.
    ASSERT_EQ(actual.Count, expected.Count);
    ASSERT_EQ(actual.Items.size(), expected.Count + 1);
    EXPECT_EQ(actual.CProfile, expected.CProfile);
    for (int n = 1; n <= expected.Count; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(actual.Items[n].UN, expected.Items[n].UN);
        EXPECT_EQ(actual.Items[n].DB, expected.Items[n].DB);
        EXPECT_EQ(actual.Items[n].Server, expected.Items[n].Server);
        EXPECT_EQ(actual.Items[n].UseServerDT, expected.Items[n].UseServerDT);
        EXPECT_EQ(actual.Items[n].SSL, expected.Items[n].SSL);
    }
    EXPECT_EQ(actual.Proxy.Server, expected.Proxy.Server);
    EXPECT_EQ(actual.Proxy.Port, expected.Proxy.Port);
    EXPECT_EQ(actual.Proxy.UN, expected.Proxy.UN);
    EXPECT_EQ(actual.Proxy.Pwd, expected.Proxy.Pwd);
    EXPECT_EQ(actual.Proxy.BA, expected.Proxy.BA);
}

TEST_F(SVTKWProfilesTest, AnEmptyStoreGivesNoProfilesAndTheDefaultProxyPort)
{
    // Puts leftovers into the global so that the test shows a load clearing them, and not merely
    // leaving a fresh object alone.
    Profiles.Count = 3;
    Profiles.Proxy.Pwd = "left over";

    EXPECT_TRUE(LoadProfiles(kTitle).ok());

    EXPECT_EQ(Profiles.Count, 0);
    EXPECT_EQ(Profiles.CProfile, 0);
    // Only the placeholder is left.
    EXPECT_EQ(Profiles.Items.size(), 1);
    EXPECT_EQ(Profiles.Proxy.Port, 1080);
    EXPECT_TRUE(Profiles.Proxy.Server.isEmpty());
    EXPECT_TRUE(Profiles.Proxy.Pwd.isEmpty());
    EXPECT_FALSE(Profiles.Proxy.BA);
}

TEST_F(SVTKWProfilesTest, ProfilesRoundTripWithTheLayoutOfTheStore)
{
    Profiles = twoProfiles();

    ASSERT_TRUE(SaveProfiles(kTitle).ok());

    // The stored names and forms are checked one by one, because a round trip alone would also
    // pass if save and load changed together and could no longer read existing settings. Flags are
    // stored as "1" and "0".
    EXPECT_EQ(value(kKey, "Count"), "2");
    EXPECT_EQ(value(kKey, "CProfile"), "2");
    EXPECT_EQ(value(kKey + "\\Profile1", "Server"), "docs.example.edu:8443/");
    EXPECT_EQ(value(kKey + "\\Profile1", "SSL"), "1");
    EXPECT_EQ(value(kKey + "\\Profile1", "UseServerDT"), "0");
    EXPECT_EQ(value(kKey + "\\Profile2", "DB"), "Archive");
    EXPECT_EQ(value(kKey + "\\Profile2", "UN"), "admin");
    EXPECT_EQ(value(kKey + "\\Profile2", "SSL"), "0");
    EXPECT_EQ(value(kProxyKey, "Port"), "3128");
    EXPECT_EQ(value(kProxyKey, "BA"), "1");

    // Emptied first, so that what is compared next must have come from the store.
    Profiles = TKWProfiles();
    ASSERT_TRUE(LoadProfiles(kTitle).ok());
    expectSameProfiles(Profiles, twoProfiles());
}

TEST_F(SVTKWProfilesTest, TheProxyPasswordGoesToTheKeyringAndNeverIntoTheRegistry)
{
    Profiles = twoProfiles();

    ASSERT_TRUE(SaveProfiles(kTitle).ok());

    // The secret is filed under the registry key and value name that the password would have had
    // there.
    EXPECT_EQ(keyring.secrets.value({kProxyKey, "Pwd"}), kProxyPassword);
    EXPECT_FALSE(platform::Registry::user().valueExists(RegistryRoot::CurrentUser, kProxyKey, u"Pwd"));
    EXPECT_TRUE(settingsFilesHold("proxy.example.edu"));  // the search sees what the store holds
    EXPECT_FALSE(settingsFilesHold(kProxyPassword));

    // Saving an empty password removes the old secret. If it were left, the next load would bring
    // back a password the user had deleted.
    Profiles.Proxy.Pwd.clear();
    ASSERT_TRUE(SaveProfiles(kTitle).ok());
    EXPECT_TRUE(keyring.secrets.isEmpty());
}

TEST_F(SVTKWProfilesTest, WithoutAKeyringThePasswordIsKeptNowhereAndTheCallerIsTold)
{
    keyring.available = false;
    Profiles = twoProfiles();

    // A save without a keyring succeeds in part: the profiles are written, as the count below
    // shows, and the status reports only the lost password.
    const KeyringResult saved = SaveProfiles(kTitle);

    EXPECT_EQ(saved.status, KeyringStatus::Unavailable);
    EXPECT_TRUE(saved.message.startsWith("The proxy password was not saved.")) << saved.message.toStdString();
    EXPECT_TRUE(saved.message.contains("No desktop keyring")) << saved.message.toStdString();
    EXPECT_EQ(Profiles.Proxy.Pwd, kProxyPassword);  // still serves this session
    EXPECT_FALSE(settingsFilesHold(kProxyPassword));
    EXPECT_EQ(value(kKey, "Count"), "2");

    // The load replaces the password held for the session with an empty one, but still fills in
    // the other proxy settings.
    const KeyringResult loaded = LoadProfiles(kTitle);
    EXPECT_EQ(loaded.status, KeyringStatus::Unavailable);
    EXPECT_TRUE(loaded.message.startsWith("The proxy password could not be read.")) << loaded.message.toStdString();
    EXPECT_TRUE(Profiles.Proxy.Pwd.isEmpty());
    EXPECT_EQ(Profiles.Proxy.Server, "proxy.example.edu");

    Profiles.Proxy.Pwd.clear();
    // With no password to keep, a missing keyring is no longer an error.
    EXPECT_TRUE(SaveProfiles(kTitle).ok());
}

TEST_F(SVTKWProfilesTest, StoredValuesReadWithTheirDefaults)
{
    // Three profiles with odd or missing values. The selected profile, 5, lies beyond the count
    // and must come back as 3.
    setValue(kKey, "Count", "3");
    setValue(kKey, "CProfile", "5");
    setValue(kKey + "\\Profile1", "SSL", "01");
    setValue(kKey + "\\Profile1", "UseServerDT", "0");
    setValue(kKey + "\\Profile2", "SSL", "2");
    setValue(kKey + "\\Profile2", "UseServerDT", "yes");
    setValue(kKey + "\\Profile3", "Server", "srv");
    setValue(kProxyKey, "Port", "proxy");
    setValue(kProxyKey, "BA", "01");

    ASSERT_TRUE(LoadProfiles(kTitle).ok());

    EXPECT_EQ(Profiles.Count, 3);
    EXPECT_EQ(Profiles.CProfile, 3);
    // "01" is accepted as set and "2" is not. The same "01" does not set the proxy's BA flag
    // further down, so the two flags are read by different rules.
    EXPECT_TRUE(Profiles.Items[1].SSL);
    EXPECT_FALSE(Profiles.Items[1].UseServerDT);
    EXPECT_FALSE(Profiles.Items[2].SSL);
    EXPECT_FALSE(Profiles.Items[2].UseServerDT);
    EXPECT_EQ(Profiles.Items[3].Server, "srv");
    EXPECT_TRUE(Profiles.Items[3].UseServerDT);
    // A missing UseServerDT counts as true, and the load writes that default back to the store. A
    // value that is present but odd, such as "yes", reads as false and is left as it was.
    EXPECT_EQ(value(kKey + "\\Profile3", "UseServerDT"), "1");
    EXPECT_EQ(value(kKey + "\\Profile2", "UseServerDT"), "yes");
    // A port that is not a number falls back to the same default as a missing one.
    EXPECT_EQ(Profiles.Proxy.Port, 1080);
    EXPECT_FALSE(Profiles.Proxy.BA);
}

TEST_F(SVTKWProfilesTest, ACountThatIsNotANumberMeansNoProfiles)
{
    // The unreadable count becomes 0, and the selected profile is then cut from 1 to 0 to fit it.
    setValue(kKey, "Count", "many");
    setValue(kKey, "CProfile", "1");

    ASSERT_TRUE(LoadProfiles(kTitle).ok());

    EXPECT_EQ(Profiles.Count, 0);
    EXPECT_EQ(Profiles.CProfile, 0);
    EXPECT_EQ(Profiles.Items.size(), 1);
}

// A count far beyond the saved profiles once kept the loader (and the login list) going for
// billions of rounds.
TEST_F(SVTKWProfilesTest, ADamagedCountStopsAtTheSavedProfilesAndIsRepairedOnSave)
{
    Profiles = twoProfiles();
    ASSERT_TRUE(SaveProfiles(kTitle).ok());
    // One count is the largest a 32-bit int can hold and the other is just one too many, so both a
    // huge and a small excess must stop after profile 2.
    for (const char* damaged : {"2147483647", "3"}) {
        SCOPED_TRACE(damaged);
        setValue(kKey, "Count", damaged);
        LogCatcher log("stavlin.profiles");

        ASSERT_TRUE(LoadProfiles(kTitle).ok());

        expectSameProfiles(Profiles, twoProfiles());
        // The load must not write its UseServerDT default for a profile that does not exist. That
        // would create its key and make the wrong count look right the next time.
        EXPECT_TRUE(value(kKey + "\\Profile3", "UseServerDT").isEmpty());
        ASSERT_EQ(log.texts().size(), 1);
        EXPECT_TRUE(log.texts()[0].contains(damaged)) << log.texts()[0].toStdString();
        // Saving writes the count that was really loaded, which also leaves a sound store for the
        // next round.
        ASSERT_TRUE(SaveProfiles(kTitle).ok());
        EXPECT_EQ(value(kKey, "Count"), "2");
    }
}

TEST_F(SVTKWProfilesTest, AShorterListLeavesTheLaterProfilesBehindUnread)
{
    Profiles = twoProfiles();
    Profiles.Items.append(savedProfile("third", "DB3", "s3/", true, false));
    Profiles.Items.append(savedProfile("fourth", "DB4", "s4/", true, false));
    Profiles.Count = 4;
    ASSERT_TRUE(SaveProfiles(kTitle).ok());

    // Saves two profiles over four. Only the count shrinks, and the keys of profiles 3 and 4 stay
    // in the store with their values.
    Profiles = twoProfiles();
    ASSERT_TRUE(SaveProfiles(kTitle).ok());

    EXPECT_EQ(value(kKey + "\\Profile3", "UN"), "third");
    EXPECT_EQ(value(kKey + "\\Profile4", "UN"), "fourth");
    // The load goes by the stored count of 2, so the keys left behind do not bring the removed
    // profiles back.
    ASSERT_TRUE(LoadProfiles(kTitle).ok());
    expectSameProfiles(Profiles, twoProfiles());
}

TEST_F(SVTKWProfilesTest, NoTitleMeansTheApplicationsTitle)
{
    const QString saved = QGuiApplication::applicationDisplayName();
    // A title other than the one used elsewhere here, so the test can tell the application's name
    // from a fixed default.
    QGuiApplication::setApplicationDisplayName("Glimsave");
    Profiles = twoProfiles();

    ASSERT_TRUE(SaveProfiles().ok());
    Profiles = TKWProfiles();
    // Saved without a title and loaded with one: both must lead to the same key.
    ASSERT_TRUE(LoadProfiles("Glimsave").ok());

    // The display name belongs to the whole process, so it is put back for the tests that follow.
    QGuiApplication::setApplicationDisplayName(saved);
    EXPECT_EQ(value("Software\\Tolvaine\\Glimsave\\Profiles", "Count"), "2");
    expectSameProfiles(Profiles, twoProfiles());
}

}  // namespace
