/*
 * Checks the publishing dialog: how the expiry follows from the three lists, when the publish
 * button is enabled, and what a second showing keeps. The dialog reads the time through
 * CurrentTime, which the fixture replaces with a fixed moment, so the expected dates hold on any
 * day. Publishing needs an expiry later than that moment and, for a third party, an address with a
 * full stop; each change to the lists, the account or the address is followed by a look at the
 * button.
 */
#include "P2PostrelFrm.h"

#include "SVFormats.h"
#include "Activation.h"
#include "ClientTest.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <memory>

namespace {

// Half past ten on the last day of January, in the suite's default formats.
const TDateTime kNow = EncodeDateTime(QDateTime(QDate(2026, 1, 31), QTime(10, 30, 0)));

class P2PostrelTest : public ClientTest {
protected:
    void SetUp() override
    {
        ClientTest::SetUp();
        dialog = std::make_unique<TP2PostrelFrm>();
        dialog->CurrentTime = [] { return kNow; };
    }

    void TearDown() override
    {
        dialog.reset();
        ClientTest::TearDown();
    }

    // Takes list positions. The lists run from 0 to 31, so a position is also the number chosen.
    void Choose(int days, int weeks, int months)
    {
        dialog->DaysCB->setCurrentIndex(days);
        dialog->WeeksCB->setCurrentIndex(weeks);
        dialog->MonthsCB->setCurrentIndex(months);
    }

    std::unique_ptr<TP2PostrelFrm> dialog;
};

TEST_F(P2PostrelTest, ShowsTheDefaultsWithTheListsOfZeroToThirtyOne)
{
    // Shown first, because Qt reports a child widget as not visible while its window is hidden,
    // and the visibility check below would then pass for the wrong reason.
    dialog->show();
    EXPECT_EQ(dialog->windowTitle(), "Publish to Postrel");
    for (QComboBox* list : {dialog->DaysCB, dialog->WeeksCB, dialog->MonthsCB}) {
        ASSERT_EQ(list->count(), 32);
        EXPECT_EQ(list->itemText(0), "0");
        EXPECT_EQ(list->itemText(31), "31");
    }
    EXPECT_EQ(dialog->DaysCB->currentText(), "0");
    EXPECT_EQ(dialog->WeeksCB->currentText(), "0");
    EXPECT_EQ(dialog->MonthsCB->currentText(), "1");
    EXPECT_TRUE(dialog->MDTRB->isChecked());
    EXPECT_FALSE(dialog->ThirdPartyEMailTxt->isVisible());
    EXPECT_FALSE(dialog->NewPwdChk->isChecked());
    // One calendar month from the last day of January is the last day of February.
    EXPECT_EQ(dialog->ExpireLbl->text(), "...on 2/28/2026 10:30:00 AM");
    EXPECT_EQ(dialog->ExpiryText(), "2/28/2026 10:30:00 AM");
    EXPECT_TRUE(dialog->PublishBtn->isEnabled());
}

struct ExpiryCase {
    int days, weeks, months;
    const char* expiry;
    bool publishable;
};

TEST_F(P2PostrelTest, TheExpiryAddsDaysAndWeeksThenCalendarMonths)
{
    // Weeks count as seven days and a month keeps the day number where it can. 3 days and 1 week
    // lead from January 31 to February 10, and a month more to March 10. Thirteen months end on
    // February 28, 2027, as that month has no 31st. With 31 in each list, 248 days lead to October
    // 6, 2026, and 31 months more to May 6, 2029.
    const ExpiryCase cases[] = {
        {0, 0, 0, "1/31/2026 10:30:00 AM", false},  // the moment of the change is not in the future
        {1, 0, 0, "2/1/2026 10:30:00 AM", true},
        {0, 2, 0, "2/14/2026 10:30:00 AM", true},
        {3, 1, 1, "3/10/2026 10:30:00 AM", true},
        {0, 4, 1, "3/28/2026 10:30:00 AM", true},
        {0, 0, 13, "2/28/2027 10:30:00 AM", true},
        {31, 31, 31, "5/6/2029 10:30:00 AM", true},
    };
    dialog->show();
    for (const ExpiryCase& c : cases) {
        // Adds the expected date to a failure message, which tells the cases of the loop apart.
        SCOPED_TRACE(c.expiry);
        Choose(c.days, c.weeks, c.months);
        EXPECT_EQ(dialog->ExpiryText(), c.expiry);
        EXPECT_EQ(dialog->PublishBtn->isEnabled(), c.publishable);
    }
}

TEST_F(P2PostrelTest, AThirdPartyNeedsAnAddressWithAFullStop)
{
    dialog->show();
    dialog->ThirdPartyRB->click();
    EXPECT_TRUE(dialog->ThirdPartyEMailTxt->isVisible());
    EXPECT_TRUE(HoldsFocus(*dialog->ThirdPartyEMailTxt));
    EXPECT_FALSE(dialog->PublishBtn->isEnabled());
    // An address with an at sign but no full stop is not enough; typing the ending enables the
    // button.
    QTest::keyClicks(dialog->ThirdPartyEMailTxt, "someone@example");
    EXPECT_FALSE(dialog->PublishBtn->isEnabled());
    QTest::keyClicks(dialog->ThirdPartyEMailTxt, ".org");
    EXPECT_TRUE(dialog->PublishBtn->isEnabled());
    // The address is made incomplete again before switching, so the enabled button shows that the
    // hidden field no longer counts.
    dialog->ThirdPartyEMailTxt->setText("someone@example");
    dialog->MDTRB->click();
    EXPECT_FALSE(dialog->ThirdPartyEMailTxt->isVisible());
    EXPECT_TRUE(dialog->PublishBtn->isEnabled()) << "the MDT account needs no address";

    // The expiry still rules for a third party.
    dialog->ThirdPartyRB->click();
    dialog->ThirdPartyEMailTxt->setText("a@b.org");
    // The address is complete here, so the expiry equal to the current moment is the one thing
    // that disables the button.
    Choose(0, 0, 0);
    EXPECT_FALSE(dialog->PublishBtn->isEnabled());
}

TEST_F(P2PostrelTest, ReopeningKeepsTheListsButStartsWithTheMDTAccountAndNoPassword)
{
    dialog->show();
    Choose(2, 1, 0);
    dialog->ThirdPartyRB->click();
    dialog->ThirdPartyEMailTxt->setText("a@b.org");
    dialog->NewPwdChk->setChecked(true);
    // The click works because both conditions hold: the address has its full stop and the expiry,
    // nine days on, lies ahead. A disabled button would ignore it.
    dialog->PublishBtn->click();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_FALSE(dialog->isVisible());

    // The clock moved on: the text shown is computed again on show.
    dialog->CurrentTime = [] { return kNow + 1; };
    dialog->show();
    EXPECT_EQ(dialog->DaysCB->currentText(), "2");
    EXPECT_EQ(dialog->WeeksCB->currentText(), "1");
    EXPECT_EQ(dialog->MonthsCB->currentText(), "0");
    EXPECT_TRUE(dialog->MDTRB->isChecked());
    EXPECT_TRUE(dialog->ThirdPartyEMailTxt->text().isEmpty());
    EXPECT_FALSE(dialog->ThirdPartyEMailTxt->isVisible());
    EXPECT_FALSE(dialog->NewPwdChk->isChecked());
    EXPECT_EQ(dialog->ExpiryText(), "2/10/2026 10:30:00 AM");
    dialog->CancelBtn->click();
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
}

}  // namespace
