/*
 * Tests the transfer progress window through its public calls and its child widgets, found by
 * object name. The fixture configures a window, then a test usually prepares it as for a new
 * request, clicks or reports progress, and reads back label texts, geometry, stored settings and
 * recorded dialogs. The window and the registry share state: preparing reads the two check boxes
 * from the configured key, and ticking or unticking them writes back, so the tests control what is
 * stored before they prepare. Sizes are checked as exact pixels, 374 wide and 267 or 131 high.
 */
#include "SVTPUI.h"
#include "LogCatcher.h"
#include "SVFormats.h"
#include "SVTKWRegistry.h"
#include "StavlinTest.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QCoreApplication>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <optional>

namespace {

using namespace Qt::StringLiterals;
using platform::RegistryRoot;

const QString kKey = u"Software\\Tolvaine\\Tutorvale\\MainFrm\\TP"_s;
const QString kCaption = u"Downloading Scan 01.tif"_s;
// Compared as a whole with the recorded dialog text, so the two spaces after the colon matter.
const QString kSaveFailed = u"TKWRegSetValueString:  Error encountered saving Settings in registry."_s;

TDateTime At(int year, int month, int day, int hour, int minute, int second)
{
    return EncodeDateTime(QDateTime(QDate(year, month, day), QTime(hour, minute, second)));
}

// A TDateTime counts in days, so seconds are divided by the 86,400 in a day: 100 s adds about
// 0.00116, and 90,061 s adds a little over 1.04.
TDateTime SecondsLater(TDateTime start, double seconds)
{
    return start + seconds / 86'400.0;
}

QString Stored(const QString& key, const QString& name)
{
    return TKWRegGetValueString(RegistryRoot::CurrentUser, key, name);
}

// Returns void because ASSERT_TRUE needs that. A failed assertion leaves only this helper; the
// calling test is marked as failed but runs on.
void Store(const QString& key, const QString& name, const QString& value)
{
    ASSERT_TRUE(TKWRegSetValueString(RegistryRoot::CurrentUser, key, name, value));
}

// How far a control sits above the window's bottom edge, once the layout has settled.
int DistanceFromBottom(QWidget& window, const char* name)
{
    // Qt posts layout requests instead of running them at once, and no event loop runs here, so
    // they are delivered by hand before any position is read.
    QCoreApplication::sendPostedEvents();
    const QWidget* control = window.findChild<QWidget*>(QString::fromLatin1(name));
    // Measured from the control's top edge, in window coordinates because the control may sit
    // inside another widget. The value stays the same across a resize only if the control moves
    // with the bottom edge.
    return window.height() - control->mapTo(&window, QPoint(0, 0)).y();
}

// Supplies a configured window that has not been shown yet. GoogleTest builds a new fixture object
// for each test, so no window state passes from one test to the next; loops inside a test that
// reuse the member do carry it over.
class SVTPUITest : public StavlinTest {
protected:
    void SetUp() override
    {
        StavlinTest::SetUp();
        Configure(window);
    }

    // Static, with the key as a parameter, so that tests creating their own windows can set them
    // up the same way while storing under a separate key. It must run before Prepare, which uses
    // the caption, settings and position set here.
    static void Configure(TSVTPUIFrm& frm, const QString& key = kKey)
    {
        frm.UI.Caption = kCaption;
        frm.UI.Settings.RegKeyPath = key;
        frm.UI.Position.Style = TSVUIPositionStyle::UIPSCustom;
        frm.UI.Position.Left = 40;
        frm.UI.Position.Top = 30;
    }

    // What the request component does before each request.
    static void Prepare(TSVTPUIFrm& frm)
    {
        frm.ClearCancel();
        frm.ResetForTransfer();
        frm.show();
    }

    // Finds a descendant by both class and object name, so renaming a widget or changing its type
    // in the window breaks the lookup. The failure message gives the name that was not found.
    template <class T>
    T* Control(const char* name)
    {
        T* control = window.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(control, nullptr) << name;
        return control;
    }

    QString Text(const char* name) { return Control<QLabel>(name)->text(); }

    TSVTPUIFrm window;
};

TEST_F(SVTPUITest, ControlsCarryTheirNamesAndTexts)
{
    struct Named {
        const char* name;
        QString text;
    };
    const Named labels[] = {
        {"Label1", u"Filename:"_s},           {"FilenameLbl", u"[Unknown]"_s},
        {"Label2", u"Filesize:"_s},           {"FilesizeLbl", u"[Unknown]"_s},
        {"Label3", u"Start Time:"_s},         {"StartTimeLbl", u"[Unknown]"_s},
        {"Label4", u"Est. End Time:"_s},      {"EstEndTimeLbl", u"[Unknown]"_s},
        {"Label5", u"Bytes Completed:"_s},    {"BytesCompletedLbl", u"0"_s},
        {"Label6", u"% Completed:"_s},        {"PctCompletedLbl", u"0%"_s},
        {"Label8", u"Elapsed Time:"_s},       {"ElapsedTimeLbl", u"0d:0h:0m:0s"_s},
        {"Label9", u"Est. Time Remaining:"_s}, {"EstTimeRemainingLbl", u"0d:0h:0m:0s"_s},
        {"Label10", u"Bytes Remaining:"_s},   {"BytesRemainingLbl", u"[Unknown]"_s},
        {"Label11", u"% Remaining:"_s},       {"PctRemainingLbl", u"100%"_s},
        {"Label7", u"Rate:"_s},               {"RateLbl", u"0 KB/S"_s},
        {"TransferTypeLbl", u"Download:"_s},  {"StatusLbl", u"Idle..."_s},
    };
    for (const Named& label : labels)
        EXPECT_EQ(Text(label.name), label.text) << label.name;

    EXPECT_EQ(window.objectName(), u"SVTPUIFrm"_s);
    EXPECT_EQ(window.windowTitle(), u"Document Transfer"_s);
    EXPECT_EQ(Control<QCheckBox>("DetailsChk")->text(), u"Display &Details"_s);
    EXPECT_EQ(Control<QCheckBox>("CloseChk")->text(), u"C&lose This Window When Transfer Completes"_s);
    EXPECT_EQ(Control<QPushButton>("CancelBtn")->text(), u"&Cancel"_s);
    EXPECT_EQ(Control<QGroupBox>("TransferStatisticsFrame")->title(), u"Transfer Statistics"_s);
    // The window has not been shown, so isVisible would be false for any child. isHidden tells
    // that the group box itself is switched off.
    EXPECT_TRUE(Control<QGroupBox>("TransferStatisticsFrame")->isHidden());
    EXPECT_EQ(Control<QGroupBox>("ProgressFrame")->title(), u"Progress"_s);
    EXPECT_EQ(Control<QProgressBar>("TransferPB")->maximum(), 100);
    EXPECT_EQ(Control<QLabel>("AniImg")->size(), QSize(16, 16));
    EXPECT_EQ(Control<QTimer>("AniTimer")->interval(), 100);

    window.SetTransferType(true);
    EXPECT_EQ(Text("TransferTypeLbl"), u"Upload:"_s);
    window.SetTransferType(false);
    EXPECT_EQ(Text("TransferTypeLbl"), u"Download:"_s);
}

// Missing values count as ticked, and preparing also writes Details as 1, because the box changes
// from its initial unticked state. The empty dialog list shows that this save raised no warning.
TEST_F(SVTPUITest, WithNothingStoredBothBoxesStartTickedWithStatistics)
{
    Prepare(window);

    EXPECT_TRUE(Control<QCheckBox>("DetailsChk")->isChecked());
    EXPECT_TRUE(window.CloseOnComplete());
    EXPECT_EQ(window.size(), QSize(374, 267));
    EXPECT_TRUE(Control<QGroupBox>("TransferStatisticsFrame")->isVisible());
    EXPECT_EQ(window.windowTitle(), kCaption);
    EXPECT_TRUE(Control<QTimer>("AniTimer")->isActive());
    EXPECT_EQ(Stored(kKey, u"Details"_s), u"1"_s);
    EXPECT_TRUE(dialogs.calls().isEmpty());
}

// The two settings read the same text differently: the word yes leaves CloseOnComplete unticked
// but ticks Details, while the number 2 unticks both. An entry of nullopt is never stored, which
// tests that one missing value falls back to ticked without affecting the other.
TEST_F(SVTPUITest, StoredValuesDecideTheBoxes)
{
    struct BoxCase {
        const char* name;
        std::optional<QString> closeOnComplete;
        std::optional<QString> details;
        bool closeTicked;
        bool detailsTicked;
        int height;
    };
    const BoxCase cases[] = {
        {"both 0", u"0"_s, u"0"_s, false, false, 131},
        {"both 1", u"1"_s, u"1"_s, true, true, 267},
        {"words", u"yes"_s, u"yes"_s, false, true, 267},
        {"other number", u"2"_s, u"2"_s, false, false, 131},
        {"empty values", u""_s, u""_s, true, true, 267},
        {"only Details stored", std::nullopt, u"0"_s, true, false, 131},
        {"only CloseOnComplete stored", u"0"_s, std::nullopt, false, true, 267},
    };
    for (const BoxCase& c : cases) {
        // Each case gets its own subkey. Under a shared key the cases with a nullopt entry would
        // find the value left by an earlier case instead of a missing one.
        const QString key = kKey + u'\\' + QString::fromLatin1(c.name);
        if (c.closeOnComplete)
            Store(key, u"CloseOnComplete"_s, *c.closeOnComplete);
        if (c.details)
            Store(key, u"Details"_s, *c.details);
        TSVTPUIFrm frm;
        Configure(frm, key);
        Prepare(frm);

        EXPECT_EQ(frm.CloseOnComplete(), c.closeTicked) << c.name;
        EXPECT_EQ(frm.findChild<QCheckBox*>(u"DetailsChk"_s)->isChecked(), c.detailsTicked) << c.name;
        EXPECT_EQ(frm.height(), c.height) << c.name;
    }
}

// Hiding the statistics takes 136 pixels off the height, from 267 to 131. The progress frame,
// close box and button must keep their distance from the bottom edge, so they move up by the same
// amount relative to the window's top.
TEST_F(SVTPUITest, UntickingDetailsHidesTheStatisticsAndKeepsTheRestOnTheBottom)
{
    Prepare(window);
    const char* const bottomControls[] = {"ProgressFrame", "CloseChk", "CancelBtn"};
    QList<int> distances;
    for (const char* name : bottomControls)
        distances.append(DistanceFromBottom(window, name));

    Control<QCheckBox>("DetailsChk")->click();

    EXPECT_EQ(window.size(), QSize(374, 131));
    EXPECT_FALSE(Control<QGroupBox>("TransferStatisticsFrame")->isVisible());
    EXPECT_EQ(Stored(kKey, u"Details"_s), u"0"_s);
    for (qsizetype i = 0; i < distances.size(); ++i)
        EXPECT_EQ(DistanceFromBottom(window, bottomControls[i]), distances[i]) << bottomControls[i];

    Control<QCheckBox>("DetailsChk")->click();

    EXPECT_EQ(window.size(), QSize(374, 267));
    EXPECT_TRUE(Control<QGroupBox>("TransferStatisticsFrame")->isVisible());
    EXPECT_EQ(Stored(kKey, u"Details"_s), u"1"_s);
}

TEST_F(SVTPUITest, EveryTextFitsTheFixedSize)
{
    auto expectEveryControlFits = [this](const char* state) {
        QCoreApplication::sendPostedEvents();
        const QRect client = window.rect();
        // The search is recursive, so controls inside the two group boxes are checked too, each
        // mapped to window coordinates first.
        for (const QWidget* control : window.findChildren<QWidget*>()) {
            if (!control->isVisible())
                continue;
            const std::string name = control->objectName().toStdString();
            EXPECT_TRUE(client.contains(QRect(control->mapTo(&window, QPoint(0, 0)), control->size())))
                << state << ": " << name;
            // Only labels and buttons, which include the check boxes, are held to their size hint,
            // since that is the room their text needs. Other widgets just have to lie inside the
            // window.
            if (!qobject_cast<const QLabel*>(control) && !qobject_cast<const QAbstractButton*>(control))
                continue;
            EXPECT_GE(control->width(), control->sizeHint().width()) << state << ": " << name;
            EXPECT_GE(control->height(), control->sizeHint().height()) << state << ": " << name;
        }
    };
    // Must come first, because ShowProgress leaves the labels alone while the window is hidden.
    // The times passed below are 86,461 s apart, so the elapsed time reaches a full day, and both
    // dates have two-digit months and days.
    Prepare(window);
    // The widest values a transfer of a few gigabytes shows.
    window.ShowProgress(u"/srv/in/Scan 01.tif"_s, 1'234'567'890, 4'294'967'295LL, 28, At(2026, 12, 30, 23, 58, 58),
                        At(2026, 12, 31, 23, 59, 59));
    expectEveryControlFits("with statistics");

    Control<QCheckBox>("DetailsChk")->click();
    expectEveryControlFits("without statistics");
}

TEST_F(SVTPUITest, CloseOnCompleteIsStoredWhenClicked)
{
    Prepare(window);

    Control<QCheckBox>("CloseChk")->click();
    EXPECT_FALSE(window.CloseOnComplete());
    EXPECT_EQ(Stored(kKey, u"CloseOnComplete"_s), u"0"_s);

    Control<QCheckBox>("CloseChk")->click();
    EXPECT_TRUE(window.CloseOnComplete());
    EXPECT_EQ(Stored(kKey, u"CloseOnComplete"_s), u"1"_s);
}

// The registry holds 0 for both boxes while the clicks before Prepare tick them. Reading the store
// would untick them, and saving any click would leave a 1 behind, so ticked boxes beside stored
// zeros rule out both.
TEST_F(SVTPUITest, WithoutPersistenceTheBoxesNeitherReadNorWriteTheRegistry)
{
    Store(kKey, u"Details"_s, u"0"_s);
    Store(kKey, u"CloseOnComplete"_s, u"0"_s);
    window.UI.Settings.Persistent = false;
    Control<QCheckBox>("DetailsChk")->click();
    Control<QCheckBox>("CloseChk")->click();

    Prepare(window);
    // Two clicks bring the box back to ticked; had they been saved, the last write would have been
    // 1.
    Control<QCheckBox>("CloseChk")->click();
    Control<QCheckBox>("CloseChk")->click();

    EXPECT_TRUE(Control<QCheckBox>("DetailsChk")->isChecked());
    EXPECT_TRUE(window.CloseOnComplete());
    EXPECT_EQ(window.height(), 267);
    EXPECT_EQ(Stored(kKey, u"Details"_s), u"0"_s);
    EXPECT_EQ(Stored(kKey, u"CloseOnComplete"_s), u"0"_s);
}

TEST_F(SVTPUITest, AFailedSaveWarnsAndKeepsTheBoxAsTheUserSetIt)
{
    // A file where the settings folder belongs: the store cannot be opened, so every write fails.
    QFile blocker(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + u"/Tolvaine"_s);
    // Asserted, since without the blocking file the writes could succeed and the expectations
    // below would mean nothing.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    LogCatcher registryLog("stavlin.registry");

    Prepare(window);
    Control<QCheckBox>("CloseChk")->click();

    // One warning comes from Prepare saving Details, the other from the click saving
    // CloseOnComplete. A failed save does not undo the change in the box.
    EXPECT_EQ(dialogs.messageTexts(), QStringList({kSaveFailed, kSaveFailed}));
    const platform::MessageBoxRequest& box = dialogs.calls().constLast().messageBox;
    EXPECT_TRUE(box.topMost);
    EXPECT_EQ(box.parent, nullptr);
    EXPECT_EQ(box.icon, platform::DialogIcon::Warning);
    EXPECT_FALSE(window.CloseOnComplete());
    EXPECT_TRUE(Control<QCheckBox>("DetailsChk")->isChecked());
    EXPECT_FALSE(registryLog.lines().isEmpty());
}

// The same button has two roles: the first click requests the cancel and leaves the window open
// with the text changed to Close, and the second click hides it.
TEST_F(SVTPUITest, CancelFirstCancelsThenCloses)
{
    Prepare(window);
    QPushButton* cancel = Control<QPushButton>("CancelBtn");

    cancel->click();
    EXPECT_TRUE(window.CancelRequested());
    EXPECT_EQ(cancel->text(), u"&Close"_s);
    EXPECT_TRUE(window.isVisible());

    cancel->click();
    EXPECT_FALSE(window.isVisible());
}

TEST_F(SVTPUITest, EveryWayOfClosingCancelsAndOnlyHides)
{
    struct CloseCase {
        const char* name;
        void (*close)(TSVTPUIFrm&);
    };
    const CloseCase cases[] = {
        {"title-bar button", [](TSVTPUIFrm& frm) { frm.close(); }},
        {"Escape", [](TSVTPUIFrm& frm) { QTest::keyClick(&frm, Qt::Key_Escape); }},
        {"program closes a hidden window", [](TSVTPUIFrm& frm) {
             frm.hide();
             frm.close();
         }},
    };
    for (const CloseCase& c : cases) {
        // Allocated on the heap so that a window deleting itself on close would show up as a null
        // QPointer instead of destroying a local object a second time.
        auto* frm = new TSVTPUIFrm;
        QPointer<TSVTPUIFrm> alive(frm);
        Configure(*frm);
        Prepare(*frm);

        c.close(*frm);
        // Deferred deletions wait for the event loop, which does not run here. Asking for that
        // event type by name carries out any that closing may have posted, so the check for
        // survival means something.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        ASSERT_FALSE(alive.isNull()) << c.name;
        EXPECT_TRUE(frm->CancelRequested()) << c.name;
        EXPECT_FALSE(frm->isVisible()) << c.name;
        delete frm;
    }
}

struct ProgressCase {
    const char* name;
    qint64 done;
    qint64 total;
    // Handed to ShowProgress by the caller and expected back in the bar and in the percent labels;
    // the remaining share is 100 minus this.
    int percent;
    TDateTime start;
    double elapsedSeconds;
    // FilesizeLbl, StartTimeLbl, EstEndTimeLbl, BytesCompletedLbl, PctCompletedLbl, ElapsedTimeLbl,
    // EstTimeRemainingLbl, BytesRemainingLbl, PctRemainingLbl, RateLbl
    QStringList expected;
};

// In the first case 2,621,440 bytes in 100 s is 26,214.4 bytes/s, or 25.60 KB/S. The other
// 7,864,320 bytes need 300 s more, so a start at 23:58:20 ends at 0:05:00 the next day. In the
// second, 90,061 s is one day, hour, minute and second, and being half done doubles it for the end
// time. In the third, no whole second has passed, so the rate stays unknown and the end equals the
// start.
TEST_F(SVTPUITest, AProgressUpdateFillsTheStatistics)
{
    const char* const labels[] = {"FilesizeLbl",        "StartTimeLbl",   "EstEndTimeLbl",
                                  "BytesCompletedLbl",  "PctCompletedLbl", "ElapsedTimeLbl",
                                  "EstTimeRemainingLbl", "BytesRemainingLbl", "PctRemainingLbl",
                                  "RateLbl"};
    const ProgressCase cases[] = {
        {"a quarter after 100 s, across midnight", 2'621'440, 10'485'760, 25, At(2026, 3, 5, 23, 58, 20), 100,
         {u"10.00 MB"_s, u"3/5/26 23:58:20"_s, u"3/6/26 0:05:00"_s, u"2,621,440"_s, u"25%"_s, u"0d:0h:1m:40s"_s,
          u"0d:0h:5m:0s"_s, u"7,864,320"_s, u"75%"_s, u"25.60 KB/S"_s}},
        {"half after a day", 138'333'696'000LL, 276'667'392'000LL, 50, At(2026, 11, 28, 7, 4, 9), 90'061,
         {u"257.67 GB"_s, u"11/28/26 7:04:09"_s, u"11/30/26 9:06:11"_s, u"138,333,696,000"_s, u"50%"_s,
          u"1d:1h:1m:1s"_s, u"1d:1h:1m:1s"_s, u"138,333,696,000"_s, u"50%"_s, u"1,500.00 KB/S"_s}},
        {"within the first second", 4'000, 16'000, 25, At(2026, 1, 2, 3, 4, 5), 0.9,
         {u"15.63 KB"_s, u"1/2/26 3:04:05"_s, u"1/2/26 3:04:05"_s, u"4,000"_s, u"25%"_s, u"0d:0h:0m:0s"_s,
          u"0d:0h:0m:0s"_s, u"12,000"_s, u"75%"_s, u"[Unknown]"_s}},
    };
    Prepare(window);
    for (const ProgressCase& c : cases) {
        window.ShowProgress(u"/srv/in/Scan 01.tif"_s, c.done, c.total, c.percent, c.start,
                            SecondsLater(c.start, c.elapsedSeconds));

        EXPECT_EQ(Text("FilenameLbl"), u"Scan 01.tif"_s) << c.name;
        EXPECT_EQ(Control<QProgressBar>("TransferPB")->value(), c.percent) << c.name;
        for (qsizetype i = 0; i < c.expected.size(); ++i)
            EXPECT_EQ(Text(labels[i]), c.expected[i]) << c.name << ": " << labels[i];
        EXPECT_EQ(window.windowTitle(), kCaption) << c.name;
    }
}

// Two separate conditions stop an update: first the window has not been shown although the total
// is valid, then it is visible but the total is 0. Either way the initial label texts remain.
TEST_F(SVTPUITest, AHiddenWindowOrAnUnknownTotalShowsNothingNew)
{
    const TDateTime start = At(2026, 3, 5, 9, 0, 0);
    window.ShowProgress(u"/srv/in/a.pdf"_s, 10, 100, 10, start, SecondsLater(start, 5));
    EXPECT_EQ(Text("FilenameLbl"), u"[Unknown]"_s);

    Prepare(window);
    window.ShowProgress(u"/srv/in/a.pdf"_s, 10, 0, 0, start, SecondsLater(start, 5));
    EXPECT_EQ(Text("FilenameLbl"), u"[Unknown]"_s);
    EXPECT_EQ(Text("BytesCompletedLbl"), u"0"_s);
}

// The figures come from 102,400 bytes in 8 s, which is 12,800 bytes/s or 12.50 KB/S, and 40% of
// 256,000. The rate part keeps its trailing space even when no progress follows it.
TEST_F(SVTPUITest, AMinimisedWindowShowsTheRateAndProgressInItsCaption)
{
    using M = TSVUIMinimizedStyle;
    struct CaptionCase {
        const char* name;
        TSVUIMinimizedStyleSet style;
        QString caption;
    };
    const CaptionCase cases[] = {
        {"rate and progress", {M::UIMinimizedStyleRate, M::UIMinimizedStyleProgress}, u"12.50 KB/S (40%)"_s},
        {"rate", {M::UIMinimizedStyleRate}, u"12.50 KB/S "_s},
        {"progress", {M::UIMinimizedStyleProgress}, u"(40%)"_s},
        {"neither", {}, kCaption},
    };
    const TDateTime start = At(2026, 3, 5, 9, 0, 0);
    for (const CaptionCase& c : cases) {
        window.UI.MinimizedStyle = c.style;
        Prepare(window);
        window.showMinimized();

        window.ShowProgress(u"/srv/in/a.pdf"_s, 102'400, 256'000, 40, start, SecondsLater(start, 8));
        EXPECT_EQ(window.windowTitle(), c.caption) << c.name;

        // Restoring the window must bring the plain caption back by itself, with no further
        // progress update.
        window.showNormal();
        EXPECT_EQ(window.windowTitle(), kCaption) << c.name;
    }
}

TEST_F(SVTPUITest, TheConnectionDrivesTheAnimationAndTheButton)
{
    Prepare(window);
    QTimer* animation = Control<QTimer>("AniTimer");
    QPushButton* button = Control<QPushButton>("CancelBtn");

    window.SetConnected(false);
    EXPECT_FALSE(animation->isActive());
    EXPECT_EQ(button->text(), u"&Close"_s);

    window.SetConnected(true);
    EXPECT_TRUE(animation->isActive());
    EXPECT_EQ(button->text(), u"&Cancel"_s);

    window.StopForClose();
    EXPECT_FALSE(animation->isActive());
    EXPECT_EQ(button->text(), u"&Close"_s);
}

// Reporting a connection normally turns the button back to Cancel, as the previous test shows.
// After a cancel by the user it must not, or the next click would no longer read as closing the
// window.
TEST_F(SVTPUITest, AfterTheUserCancelledTheButtonStaysClose)
{
    Prepare(window);
    window.SetConnected(true);
    Control<QPushButton>("CancelBtn")->click();

    window.SetConnected(true);

    EXPECT_EQ(Control<QPushButton>("CancelBtn")->text(), u"&Close"_s);
}

TEST_F(SVTPUITest, EachTickShowsTheOtherFrame)
{
    Prepare(window);
    QLabel* image = Control<QLabel>("AniImg");
    const QImage first = image->pixmap().toImage();

    // Emits the timer's signal directly, so the test need not wait the 100 ms interval. No events
    // are processed in between, so the running timer cannot add a tick of its own. Two ticks lead
    // back to the first image.
    QMetaObject::invokeMethod(Control<QTimer>("AniTimer"), "timeout");
    const QImage second = image->pixmap().toImage();
    QMetaObject::invokeMethod(Control<QTimer>("AniTimer"), "timeout");

    EXPECT_EQ(first.size(), QSize(16, 16));
    EXPECT_EQ(second.size(), QSize(16, 16));
    EXPECT_NE(first, second);
    EXPECT_EQ(image->pixmap().toImage(), first);
}

TEST_F(SVTPUITest, TheWindowIsPlacedByItsPositionAndAgainWhenItsHeightChanges)
{
    QWidget parent;
    parent.setGeometry(100, 100, 600, 500);
    parent.show();
    window.UI.Position.Parent = &parent;
    // Replaces the custom position from the fixture, so the window's lower right corner has to
    // meet that of the parent, both measured with their frames.
    window.UI.Position.Style = TSVUIPositionStyle::UIPSBottomRight;
    const QPoint parentEnd(parent.frameGeometry().x() + parent.frameGeometry().width(),
                           parent.frameGeometry().y() + parent.frameGeometry().height());
    auto windowEnd = [this] {
        const QRect frame = window.frameGeometry();
        return QPoint(frame.x() + frame.width(), frame.y() + frame.height());
    };

    // Placement counts the window's frame, which the platform reports only once the window has
    // been shown: this is a later request of the component, reusing its window.
    Prepare(window);
    window.hide();
    Prepare(window);
    EXPECT_EQ(windowEnd(), parentEnd);
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));

    // The height drops by 136 pixels, so the window has to move down by as much for its corner to
    // stay on the parent's.
    Control<QCheckBox>("DetailsChk")->click();
    EXPECT_EQ(window.height(), 131);
    EXPECT_EQ(windowEnd(), parentEnd);
}

// Calls ResetForTransfer alone, because Prepare would also show the window. Caption, timer and
// height keep their initial values, and Details is not written, unlike in a normal preparation,
// where the default is saved as 1.
TEST_F(SVTPUITest, WithoutDisplayPreparingChangesNothing)
{
    window.UI.Display = false;

    window.ResetForTransfer();

    EXPECT_EQ(window.windowTitle(), u"Document Transfer"_s);
    EXPECT_FALSE(Control<QTimer>("AniTimer")->isActive());
    EXPECT_EQ(window.height(), 131);
    EXPECT_FALSE(platform::Registry::user().valueExists(RegistryRoot::CurrentUser, kKey, u"Details"));
}

}  // namespace
