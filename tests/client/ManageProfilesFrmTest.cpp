/*
 * Drives the profile manager window as a user would and checks what ends up in the saved profiles.
 * SetUp saves two profiles and a proxy before it opens the window, so the fixture's tests start
 * from the same list. They click and type through small helpers, read the list and the fields, and
 * then compare the stored state. Profiles is shared by the helpers, the window and LoadProfiles,
 * so a check of what was saved has to call LoadProfiles first.
 */
#include "ManageProfilesFrm.h"

#include "LoginFixture.h"

#include "CaseName.h"
#include "TabOrder.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>

using namespace logintest;

namespace {

class ManageProfilesFrmTest : public LoginTest {
protected:
    void SetUp() override
    {
        LoginTest::SetUp();
        AddProfile("ann", "Records", "127.0.0.1:9479/");
        AddProfile("bob", "Old", "old.example/");
        Profiles.Proxy.Server = "proxy.example";
        Profiles.Proxy.Port = 3128;
        // Saved as well as held in memory, so the tests that expect nothing to change find these
        // values again when they reload.
        SaveProfiles();
        manager = std::make_unique<TManageProfilesFrm>();
        manager->show();
    }

    void TearDown() override
    {
        // The window goes before the base fixture is torn down, the reverse of the order in SetUp.
        manager.reset();
        LoginTest::TearDown();
    }

    static void AddProfile(const QString& UN, const QString& DB, const QString& Server)
    {
        TKWProfileItem profile;
        profile.UN = UN;
        profile.DB = DB;
        profile.Server = Server;
        Profiles.Items.append(profile);
        // Slot 0 of Items is not counted as a profile. With ann at 1 and bob at 2 the size is 3
        // and Count is 2, so list row 0 stands for Items[1].
        Profiles.Count = int(Profiles.Items.size()) - 1;
    }

    void Select(int row)
    {
        manager->ProfileLB->setCurrentRow(row);
        // Setting the row from code is not a click, so the click handler is called by hand.
        manager->ProfileLBClick();
    }

    void DeleteSelected()
    {
        // The answer has to be queued first, because the question comes up inside click().
        dialogs.answer(platform::Answer::Yes);
        manager->DeleteBtn->click();
    }

    void TypePort(const QString& text)
    {
        // Typed as keys because a number could express neither an empty field nor the raw text;
        // with empty text only the Backspace is sent.
        manager->PortEdit->selectAll();
        QTest::keyClick(manager->PortEdit, Qt::Key_Backspace);
        QTest::keyClicks(manager->PortEdit, text);
    }

    QStringList ListTexts() const
    {
        QStringList texts;
        for (int row = 0; row < manager->ProfileLB->count(); ++row)
            texts.append(manager->ProfileLB->item(row)->text());
        return texts;
    }

    std::unique_ptr<TManageProfilesFrm> manager;
};

TEST_F(ManageProfilesFrmTest, OKKeepsOnlyCompleteEntriesAndNormalisesTheirServers)
{
    Select(1);
    DeleteSelected();
    EXPECT_EQ(dialogs.messageTexts(),
              QStringList{"Are you sure you want to delete this profile:  'bob on Old@old.example/'?"});

    manager->AddNewBtn->click();
    EXPECT_FALSE(manager->OKBtn->isEnabled());
    EXPECT_FALSE(manager->ProfileLB->isEnabled());
    QTest::keyClicks(manager->ServerTxt, " HTTPS://Host.example ");
    QTest::keyClicks(manager->DBTxt, " Files ");
    // The row keeps its placeholder until the user name, the last missing part, is typed.
    EXPECT_EQ(manager->ProfileLB->currentItem()->text(), "[New]");
    QTest::keyClicks(manager->UNTxt, "cy");
    EXPECT_TRUE(manager->OKBtn->isEnabled());
    manager->SSLChk->click();

    manager->AddNewBtn->click();
    QTest::keyClicks(manager->ServerTxt, "half.example");
    EXPECT_FALSE(manager->OKBtn->isEnabled());
    DeleteSelected();
    EXPECT_TRUE(manager->OKBtn->isEnabled());
    // Deleted rows keep their place in the list, and the new row shows the text exactly as typed,
    // spaces and scheme included.
    EXPECT_EQ(ListTexts(), (QStringList{"ann on Records@127.0.0.1:9479/", "[Deleted]",
                                        "cy on  Files @ HTTPS://Host.example ", "[Deleted]"}));

    manager->OKBtn->click();
    EXPECT_FALSE(manager->isVisible());
    LoadProfiles();
    // Of four rows two are deleted, which leaves ann at 1 and moves cy up to 2.
    ASSERT_EQ(Profiles.Count, 2);
    EXPECT_EQ(Profiles.CProfile, 2);
    EXPECT_EQ(Profiles.Items[1].Server, "127.0.0.1:9479/");
    EXPECT_EQ(Profiles.Items[2].Server, "Host.example/");
    EXPECT_EQ(Profiles.Items[2].DB, "Files");
    EXPECT_EQ(Profiles.Items[2].UN, "cy");
    EXPECT_TRUE(Profiles.Items[2].SSL);
}

TEST_F(ManageProfilesFrmTest, DeletedEntryShowsEmptyAndReadOnly)
{
    Select(1);
    DeleteSelected();
    EXPECT_EQ(manager->ServerTxt->text(), "");
    EXPECT_TRUE(manager->ServerTxt->isReadOnly());
    EXPECT_FALSE(manager->SSLChk->isEnabled());
    EXPECT_FALSE(manager->DeleteBtn->isEnabled());
    Select(0);
    EXPECT_EQ(manager->UNTxt->text(), "ann");
    EXPECT_FALSE(manager->UNTxt->isReadOnly());
}

TEST_F(ManageProfilesFrmTest, TabWalksTheWindowFromTheListDownToItsClosingButtons)
{
    ASSERT_TRUE(QTest::qWaitForWindowExposed(manager.get()));
    EXPECT_EQ(TabStepBack(manager.get()), "");
    const QList<QWidget*> chain = TabChain(manager.get());
    ASSERT_FALSE(chain.isEmpty());
    EXPECT_EQ(chain.first(), manager->ProfileLB);
    EXPECT_EQ(chain.last(), manager->CancelBtn);
}

TEST_F(ManageProfilesFrmTest, CancelSavesNothing)
{
    Select(0);
    DeleteSelected();
    manager->CancelBtn->click();
    // The deletion was confirmed but only in the window; reloading still finds both profiles.
    LoadProfiles();
    EXPECT_EQ(Profiles.Count, 2);
}

TEST(NormaliseProfileServerTest, DropsTheSchemeInAnyCaseAndEndsInASlash)
{
    EXPECT_EQ(NormaliseProfileServer("HTTPS://host"), "host/");
    EXPECT_EQ(NormaliseProfileServer("http://host:9000/"), "host:9000/");
    // Spaces are trimmed before the scheme is looked for, and a path is kept: the result is
    // host/path/.
    EXPECT_EQ(NormaliseProfileServer("  Http://host/path "), "host/path/");
    EXPECT_EQ(NormaliseProfileServer("host/"), "host/");
    // Only http and https are dropped; another scheme stays and still gets the closing slash.
    EXPECT_EQ(NormaliseProfileServer("ftp://host"), "ftp://host/");
}

struct PortCase {
    const char* typed;
    const char* message;
};

void PrintTo(const PortCase& c, std::ostream* out)
{
    *out << "Port" << CaseName(c.typed);
}

class ProxyPortTest : public ManageProfilesFrmTest, public ::testing::WithParamInterface<PortCase> {};

TEST_P(ProxyPortTest, InvalidPortIsToldAndNothingIsSaved)
{
    TypePort(GetParam().typed);
    manager->OKBtn->click();
    EXPECT_EQ(dialogs.messageTexts(), QStringList{GetParam().message});
    // value(0) yields a default entry if no dialog came up, so the test fails here instead of
    // crashing.
    EXPECT_TRUE(dialogs.calls().value(0).messageBox.topMost);
    EXPECT_TRUE(manager->isVisible());
    LoadProfiles();
    EXPECT_EQ(Profiles.Proxy.Port, 3128);
}

// 0 and 65536 lie just outside the range on either side, while empty text is no number at all and
// gets the other message.
INSTANTIATE_TEST_SUITE_P(
    Ports, ProxyPortTest,
    ::testing::Values(
        PortCase{"", "'' is not a valid Port.  Please enter a valid Integer between 1 and 65,535."},
        PortCase{"0", "'0' falls outside the range of valid TCP Ports.  Please enter a Port between 1 and 65,535."},
        PortCase{"65536",
                 "'65536' falls outside the range of valid TCP Ports.  Please enter a Port between 1 and 65,535."}),
    PrintedCaseName());

TEST_F(ManageProfilesFrmTest, ValidProxyIsSavedTrimmed)
{
    manager->ProxyServerTxt->setText("  proxy.local  ");
    // The highest port that is accepted, one below the rejected 65536.
    TypePort("65535");
    QTest::keyClicks(manager->ProxyUNTxt, "pu");
    manager->ProxyBAChk->click();
    manager->OKBtn->click();
    EXPECT_TRUE(dialogs.messageTexts().isEmpty());
    LoadProfiles();
    EXPECT_EQ(Profiles.Proxy.Server, "proxy.local");
    EXPECT_EQ(Profiles.Proxy.Port, 65535);
    EXPECT_EQ(Profiles.Proxy.UN, "pu");
    EXPECT_TRUE(Profiles.Proxy.BA);
}

TEST_F(ManageProfilesFrmTest, WithoutProfilesTheManagerStartsANewEntry)
{
    // This clears the proxy too, so the second window shows port 1080 and not the 3128 from SetUp.
    Profiles = {};
    TManageProfilesFrm fresh;
    fresh.show();
    ASSERT_EQ(fresh.ProfileLB->count(), 1);
    EXPECT_EQ(fresh.ProfileLB->item(0)->text(), "[New]");
    EXPECT_FALSE(fresh.OKBtn->isEnabled());
    EXPECT_EQ(fresh.PortEdit->value(), 1080);
}

}  // namespace
