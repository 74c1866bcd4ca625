// The edit-field hook against a real X display and a real accessibility bus: another program's
// window with known fields, input given through the X server, and reports received on a real
// endpoint.

#include "FakeInput.h"
#include "Glimhook.h"
#include "StavlinTest.h"
#include "WindowMessages.h"

#include <QHash>
#include <QProcess>
#include <QTest>

#include <signal.h>

#include <vector>

namespace {

constexpr uint32_t kReportMessage = 1030;
constexpr int kStartTimeoutMs = 20'000;
constexpr int kReportTimeoutMs = 10'000;
// How long one warm-up click waits for its report while the other program joins the bus.
constexpr int kWarmUpClickMs = 1'000;

const QString kLineText = QStringLiteral("Invoice 12345");
const QString kMarkerText = QStringLiteral("Marker 999");

// A helper program of this folder, with the lines it printed so far.
class Helper {
public:
    void start(const QString& Name, const QStringList& Arguments = {})
    {
        QObject::connect(&process_, &QProcess::readyReadStandardOutput, &process_, [this] {
            while (process_.canReadLine())
                lines_ << QString::fromUtf8(process_.readLine()).trimmed();
        });
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(QStringLiteral(GLIMHOOK_TOOLS_DIR "/") + Name, Arguments);
    }
    ~Helper()
    {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished();
        }
    }
    bool waitForLine(const QString& Line, int TimeoutMs = kStartTimeoutMs)
    {
        return QTest::qWaitFor([&] { return lines_.contains(Line); }, TimeoutMs);
    }
    void say(const QByteArray& Line) { process_.write(Line + '\n'); }
    void killHard()
    {
        ::kill(pid_t(process_.processId()), SIGKILL);
        process_.waitForFinished();
    }
    const QStringList& lines() const { return lines_; }

private:
    QProcess process_;
    QStringList lines_;
};

class GlimhookTest : public StavlinTest {
protected:
    void SetUp() override
    {
        StavlinTest::SetUp();
        // A desktop always has a client on its display. Without one, the X server resets itself
        // when the last client leaves (an installer killed, a hook freed) and a hook opened during
        // the reset cannot record; the first connection may meet the reset a test before left.
        ASSERT_TRUE(QTest::qWaitFor([this] { return input.open(); }, kStartTimeoutMs))
            << "no X display with XTest: run under xvfb-run";
        endpoint.OnMessage = [this](const platform::WindowMessage& Message) { reports.push_back(Message); };
        ASSERT_TRUE(endpoint.listen(QStringLiteral("hooktest")));
    }
    void TearDown() override
    {
        FreeHook();
        StavlinTest::TearDown();
    }

    bool createHook() { return CreateHook(endpoint.endpointName().toUtf8().constData(), kReportMessage); }

    QStringList reportedTexts() const
    {
        QStringList texts;
        for (const platform::WindowMessage& report : reports)
            texts << report.values.value(QStringLiteral("Text"), QStringLiteral("<no Text value>"));
        return texts;
    }

    FakeInput input;
    platform::WindowMessageEndpoint endpoint;
    std::vector<platform::WindowMessage> reports;
};

// --- One installer per session ---------------------------------------------------------------

TEST_F(GlimhookTest, OneProcessInstallsOnceAndFreesOnce)
{
    ASSERT_TRUE(createHook());
    EXPECT_FALSE(createHook());
    EXPECT_TRUE(FreeHook());
    EXPECT_FALSE(FreeHook());
    EXPECT_TRUE(createHook());
}

TEST_F(GlimhookTest, AnotherProcessHoldsTheHookUntilItDies)
{
    Helper installer;
    installer.start(QStringLiteral("glimhook_install"), {QStringLiteral("--endpoint"), endpoint.endpointName()});
    ASSERT_TRUE(installer.waitForLine(QStringLiteral("installed ") + endpoint.endpointName()));

    EXPECT_FALSE(createHook());
    // Not the installer: its FreeHook takes nothing away from the one that is.
    EXPECT_FALSE(FreeHook());
    EXPECT_FALSE(createHook());

    installer.killHard();
    EXPECT_TRUE(createHook());
}

TEST_F(GlimhookTest, WaylandSessionGetsNoHook)
{
    qputenv("WAYLAND_DISPLAY", "wayland-0");
    EXPECT_FALSE(createHook());
    qunsetenv("WAYLAND_DISPLAY");
    EXPECT_TRUE(createHook());
}

// --- Clicks into another program's fields ------------------------------------------------------

// One step of the user's hands: Shift down or up, the button pressed or released over a widget of
// the other program.
enum class Hand { ShiftDown, ShiftUp, PressOn, ReleaseOn, ClickOn };
struct Step {
    Hand hand;
    const char* widget = nullptr;
};

struct ClickCase {
    const char* name;
    std::vector<Step> steps;
    QStringList reportsBeforeMarker;
    friend void PrintTo(const ClickCase& c, std::ostream* os) { *os << c.name; }
};

class GlimhookClickTest : public GlimhookTest, public ::testing::WithParamInterface<ClickCase> {
protected:
    void SetUp() override
    {
        GlimhookTest::SetUp();
        fields.start(QStringLiteral("glimhook_fields"));
        ASSERT_TRUE(fields.waitForLine(QStringLiteral("ready")));
        for (const QString& line : fields.lines()) {
            const QStringList parts = line.split(u' ');
            if (parts.size() == 3)
                centres.insert(parts[0], QPoint(parts[1].toInt(), parts[2].toInt()));
        }
        ASSERT_TRUE(createHook());
        warmUp();
    }

    // The other program joins the accessibility bus a little after it shows its window: click
    // until the hook sees its field, then start from a clean slate.
    void warmUp()
    {
        const bool seen = QTest::qWaitFor(
            [&] {
                shiftClick("MarkerEdit");
                return QTest::qWaitFor([&] { return !reports.empty(); }, kWarmUpClickMs);
            },
            kStartTimeoutMs);
        ASSERT_TRUE(seen) << "the hook never saw the other program's field";
        reports.clear();
        fields.say("end");
        ASSERT_TRUE(fields.waitForLine(QStringLiteral("caret LineEdit %1").arg(kLineText.size())));
    }

    void perform(const Step& step)
    {
        switch (step.hand) {
            case Hand::ShiftDown:
            case Hand::ShiftUp:
                input.shift(step.hand == Hand::ShiftDown);
                return;
            case Hand::PressOn:
            case Hand::ReleaseOn:
                input.moveTo(centres.value(QString::fromLatin1(step.widget)));
                input.button(step.hand == Hand::PressOn);
                return;
            case Hand::ClickOn:
                input.moveTo(centres.value(QString::fromLatin1(step.widget)));
                input.button(true);
                input.button(false);
                return;
        }
    }

    void shiftClick(const char* widget)
    {
        for (const Step& step : {Step{Hand::ShiftDown}, Step{Hand::ClickOn, widget}, Step{Hand::ShiftUp}})
            perform(step);
    }

    Helper fields;
    QHash<QString, QPoint> centres;
};

// The reports of a case, then a Shift-click on the marker field: the hook handles input in order,
// so once the marker's report is in, every report the case caused is in too.
TEST_P(GlimhookClickTest, ReportsOnlyShiftClicksIntoEditFields)
{
    const ClickCase& c = GetParam();
    for (const Step& step : c.steps)
        perform(step);
    shiftClick("MarkerEdit");
    ASSERT_TRUE(QTest::qWaitFor([&] { return reportedTexts().contains(kMarkerText); }, kReportTimeoutMs));

    EXPECT_EQ(reportedTexts(), c.reportsBeforeMarker + QStringList{kMarkerText});
    for (const platform::WindowMessage& report : reports) {
        EXPECT_EQ(report.message, kReportMessage);
        EXPECT_EQ(report.values.size(), 1);
    }
}

const ClickCase kClickCases[] = {
    {"ShiftClickOnLineEdit", {{Hand::ShiftDown}, {Hand::ClickOn, "LineEdit"}, {Hand::ShiftUp}}, {kLineText}},
    {"ClickWithoutShift", {{Hand::ClickOn, "LineEdit"}}, {}},
    {"ShiftReleasedBeforeTheButton",
     {{Hand::ShiftDown}, {Hand::PressOn, "LineEdit"}, {Hand::ShiftUp}, {Hand::ReleaseOn, "LineEdit"}},
     {}},
    {"ShiftClickOnPasswordEdit", {{Hand::ShiftDown}, {Hand::ClickOn, "PasswordEdit"}, {Hand::ShiftUp}}, {}},
    {"ShiftHeldOverLabelThenLineEdit",
     {{Hand::ShiftDown}, {Hand::ClickOn, "Label"}, {Hand::ClickOn, "LineEdit"}, {Hand::ShiftUp}},
     {kLineText}},
    {"ShiftHeldOverLineEditTwiceReportsOnce",
     {{Hand::ShiftDown}, {Hand::ClickOn, "LineEdit"}, {Hand::ClickOn, "LineEdit"}, {Hand::ShiftUp}},
     {kLineText}},
};
INSTANTIATE_TEST_SUITE_P(Clicks, GlimhookClickTest, ::testing::ValuesIn(kClickCases),
                         [](const ::testing::TestParamInfo<ClickCase>& info) { return std::string(info.param.name); });

TEST_F(GlimhookClickTest, ReportedFieldHasItsCaretAtTheStart)
{
    shiftClick("LineEdit");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !reports.empty(); }, kReportTimeoutMs));
    EXPECT_TRUE(fields.waitForLine(QStringLiteral("caret LineEdit 0"), kReportTimeoutMs));
}

}  // namespace
