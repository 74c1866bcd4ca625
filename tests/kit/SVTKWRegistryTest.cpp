/*
 * Exercises the helpers that write, read and delete text values in the registry, checking the
 * results by reading back or by asking platform::Registry::user() directly. The direct look is
 * needed because the reader returns an empty string for an absent value as well as for an empty
 * one. The fixture tests write under a single current-user key and go up to and one past
 * kRegValueMaxLength. The last test uses no fixture, since it only maps enum values to roots.
 */
#include "SVTKWRegistry.h"
#include "LogCatcher.h"
#include "StavlinTest.h"

#include <gtest/gtest.h>

namespace {

using namespace Qt::StringLiterals;
using platform::RegistryRoot;

constexpr RegistryRoot kUser = RegistryRoot::CurrentUser;
const QString kKey = u"Software\\Tolvaine\\Tutorvale\\MainFrm"_s;

using SVTKWRegistryTest = StavlinTest;

TEST_F(SVTKWRegistryTest, SettingsRoundTripWhole)
{
    // The explicit length of 5 keeps both NUL units in the text; without it the string would end
    // at the first NUL, after one character.
    const QString enciphered = QString::fromUtf16(u"\xCB\0\x26\xFF\0", 5);
    ASSERT_TRUE(TKWRegSetValueString(kUser, kKey, u"Password"_s, enciphered));
    ASSERT_TRUE(TKWRegSetValueString(kUser, kKey, u"Caption"_s, u"Überprüfung 書類"_s));

    // Key and value name are given in another case than they were written in, so a case-sensitive
    // lookup would fail here.
    EXPECT_EQ(TKWRegGetValueString(kUser, kKey.toUpper(), u"PASSWORD"_s), enciphered);
    EXPECT_EQ(TKWRegGetValueString(kUser, kKey, u"caption"_s), u"Überprüfung 書類"_s);
}

TEST_F(SVTKWRegistryTest, EmptyTextIsStoredAsAnEmptyValue)
{
    ASSERT_TRUE(TKWRegSetValueString(kUser, kKey, u"Filter"_s, QString()));

    // The read that follows gives the same answer for a missing value, so only this check proves
    // that something was stored.
    EXPECT_TRUE(platform::Registry::user().valueExists(kUser, kKey, u"Filter"));
    EXPECT_EQ(TKWRegGetValueString(kUser, kKey, u"Filter"_s), QString());
}

TEST_F(SVTKWRegistryTest, MissingKeyOrValueReadsAsEmpty)
{
    ASSERT_TRUE(TKWRegSetValueString(kUser, kKey, u"Left"_s, u"10"_s));

    EXPECT_EQ(TKWRegGetValueString(kUser, kKey + u"\\Missing"_s, u"Left"_s), QString());
    EXPECT_EQ(TKWRegGetValueString(kUser, kKey, u"Missing"_s), QString());
    // "Left" was written under the current user only; finding it here would mean the root is
    // ignored.
    EXPECT_EQ(TKWRegGetValueString(RegistryRoot::LocalMachine, kKey, u"Left"_s), QString());
}

TEST_F(SVTKWRegistryTest, DeletedValueReadsAsEmptyAndItsNeighboursStay)
{
    ASSERT_TRUE(TKWRegSetValueString(kUser, kKey, u"Left"_s, u"10"_s));
    ASSERT_TRUE(TKWRegSetValueString(kUser, kKey, u"Top"_s, u"20"_s));

    // The first delete must match "Left" despite its case, and the second names an absent value,
    // which must do no harm to "Top".
    TKWRegDeleteValue(kUser, kKey, u"left"_s);
    TKWRegDeleteValue(kUser, kKey, u"NeverWritten"_s);

    EXPECT_FALSE(platform::Registry::user().valueExists(kUser, kKey, u"Left"));
    EXPECT_EQ(TKWRegGetValueString(kUser, kKey, u"Top"_s), u"20"_s);
}

TEST_F(SVTKWRegistryTest, ValuesUpToTheReadBufferAreWrittenAndRead)
{
    const QString longest(kRegValueMaxLength, u'x');
    ASSERT_TRUE(TKWRegSetValueString(kUser, kKey, u"Long"_s, longest));
    EXPECT_EQ(TKWRegGetValueString(kUser, kKey, u"Long"_s), longest);
}

TEST_F(SVTKWRegistryTest, ALongerValueIsRefusedBothWaysAndLogged)
{
    const QString tooLong(kRegValueMaxLength + 1, u'x');
    const LogCatcher log("stavlin.registry");

    EXPECT_FALSE(TKWRegSetValueString(kUser, kKey, u"Long"_s, tooLong));
    EXPECT_FALSE(platform::Registry::user().valueExists(kUser, kKey, u"Long"));

    // Written by another means, as an older or foreign program might.
    ASSERT_TRUE(platform::Registry::user().setValue(kUser, kKey, u"Long", tooLong));
    // An over-long value reads as empty, not as a text cut off at the limit.
    EXPECT_EQ(TKWRegGetValueString(kUser, kKey, u"Long"_s), QString());

    // One line comes from the refused write and one from the refused read, so the catcher has to
    // exist before both.
    ASSERT_EQ(log.texts().size(), 2);
    for (const QString& line : log.texts()) {
        EXPECT_TRUE(line.contains(kKey)) << line.toStdString();
        EXPECT_TRUE(line.contains(u"Long"_s)) << line.toStdString();
    }
}

TEST(RegKeyRootToHKey, MapsEveryRootAndFallsBackToTheCurrentUser)
{
    using enum TSVUISettingsRegKeyRoot;
    // The last two rows cast bare numbers to the enum to reach the fallback.
    const std::pair<TSVUISettingsRegKeyRoot, RegistryRoot> cases[] = {
        {UIRKR_HKEY_CLASSES_ROOT, RegistryRoot::ClassesRoot},
        {UIRKR_HKEY_CURRENT_USER, RegistryRoot::CurrentUser},
        {UIRKR_HKEY_LOCAL_MACHINE, RegistryRoot::LocalMachine},
        {UIRKR_HKEY_USERS, RegistryRoot::Users},
        {UIRKR_HKEY_PERFORMANCE_DATA, RegistryRoot::PerformanceData},
        {UIRKR_HKEY_CURRENT_CONFIG, RegistryRoot::CurrentConfig},
        {UIRKR_HKEY_DYN_DATA, RegistryRoot::DynData},
        {static_cast<TSVUISettingsRegKeyRoot>(7), RegistryRoot::CurrentUser},
        {static_cast<TSVUISettingsRegKeyRoot>(255), RegistryRoot::CurrentUser},
    };
    for (const auto& [kitRoot, root] : cases)
        EXPECT_EQ(RegKeyRootToHKey(kitRoot), root) << int(kitRoot);
}

}  // namespace
