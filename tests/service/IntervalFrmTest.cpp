// The poller's interval and the File Mover's settings: both dialogs end with the closing row every
// dialog of the suite ends with, OK takes an interval only when its fields are in range, and the
// interval fields' inputs line up.

#include "FileMoverFrm.h"
#include "IntervalFrm.h"
#include "SVInt.h"

#include "StavlinTest.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>

using namespace service;

namespace {

// Where each field's input starts inside Window.
QList<int> InputLefts(QWidget& Window)
{
    // Positions are read only after the window is shown and its posted layout requests are
    // delivered; before that the children may still report the geometry they had without a layout.
    Window.show();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QList<int> lefts;
    for (const char* name : {"HoursInt", "MinutesInt", "SecondsInt"}) {
        const auto* field = Window.findChild<TSVInt*>(QString::fromLatin1(name));
        // The combo box sits inside its field, so its own x would be relative to that parent.
        // Mapping its origin to Window gives three numbers that can be compared.
        lefts.append(field->findChild<QComboBox*>()->mapTo(&Window, QPoint(0, 0)).x());
    }
    return lefts;
}

class IntervalFieldsTest : public StavlinTest {};

TEST_F(IntervalFieldsTest, TheInputsStartAtOneLeftEdge)
{
    TIntervalFrm interval(3725);
    TFileMoverFrm mover(TKWHopperly_FileMover{});
    for (QWidget* window : {static_cast<QWidget*>(&interval), static_cast<QWidget*>(&mover)}) {
        const QList<int> lefts = InputLefts(*window);
        // The parentheses matter: they build three copies of the first edge, where braces would
        // build a list of two numbers. Comparing whole lists prints all three edges on a failure.
        EXPECT_EQ(lefts, QList<int>(3, lefts.first())) << window->objectName().toStdString();
    }
}

class IntervalFrmTest : public StavlinTest {
protected:
    static QPushButton* Button(QDialog& Dialog, const char* Name)
    {
        return Dialog.findChild<QPushButton*>(QString::fromLatin1(Name));
    }

    // "&OK", the default, stands left of "&Cancel".
    static void ExpectClosingRow(QDialog& Dialog)
    {
        Dialog.show();
        QPushButton* ok = Button(Dialog, "OKBtn");
        QPushButton* cancel = Button(Dialog, "CancelBtn");
        // A failed ASSERT leaves only this helper; the test that called it goes on.
        ASSERT_TRUE(ok && cancel);
        EXPECT_EQ(ok->text(), u"&OK");
        EXPECT_EQ(cancel->text(), u"&Cancel");
        EXPECT_TRUE(ok->isDefault());
        // x() is relative to the parent, so this comparison needs both buttons in the same parent
        // widget.
        EXPECT_LT(ok->x(), cancel->x());
    }
};

TEST_F(IntervalFrmTest, OKTakesOnlyAnIntervalInRange)
{
    // 3725 seconds are 1 hour, 2 minutes and 5 seconds (3600 + 120 + 5).
    TIntervalFrm form(3725);
    ExpectClosingRow(form);
    EXPECT_EQ(form.Seconds(), 3725);

    form.MinutesInt->SetText(QStringLiteral("60"));
    Button(form, "OKBtn")->click();
    // A QDialog's result starts out as Rejected, so this shows only that OK did not accept. The
    // single message shows that the click was handled and refused.
    EXPECT_EQ(form.result(), QDialog::Rejected);
    EXPECT_EQ(dialogs.messageTexts().size(), 1);

    form.MinutesInt->SetText(QStringLiteral("59"));
    Button(form, "OKBtn")->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    // Only the minutes were changed, so the hour and the 5 seconds stay: 7145 in all.
    EXPECT_EQ(form.Seconds(), 3600 + 59 * 60 + 5);
}

TEST_F(IntervalFrmTest, TheFileMoverGivesBackWhatItShowsAndCancelRejects)
{
    TKWHopperly_FileMover settings;
    settings.Enabled = true;
    settings.Minutes = 5;
    settings.SrcDir = QStringLiteral("/in");
    settings.DestDir = QStringLiteral("/out");
    TFileMoverFrm form(settings);
    ExpectClosingRow(form);
    // Only the destination is edited; the other values checked below must come through the dialog
    // as they were passed in.
    form.DestDirLE->setText(QStringLiteral("/elsewhere"));
    Button(form, "OKBtn")->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    const TKWHopperly_FileMover shown = form.Settings();
    EXPECT_TRUE(shown.Enabled);
    EXPECT_EQ(shown.Minutes, 5);
    EXPECT_EQ(shown.SrcDir, u"/in");
    EXPECT_EQ(shown.DestDir, u"/elsewhere");

    // The result is still Accepted from the OK above, so Rejected can only come from this click.
    Button(form, "CancelBtn")->click();
    EXPECT_EQ(form.result(), QDialog::Rejected);
}

}  // namespace
