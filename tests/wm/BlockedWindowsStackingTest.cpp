// A modal window and the windows it blocks, stacked by a real window manager (openbox) on a real
// display: whoever raises a blocked window, the program itself or another client of the display
// (a taskbar, a pager), the modal window still stands above it.

#include "CaseName.h"

#include <QDialog>
#include <QGuiApplication>
#include <QProcess>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <memory>
#include <ostream>
#include <vector>

namespace {

constexpr int kWait = 20'000;  // ms; a guard against a hang, never a measure

// The display as its window manager reports it, on a connection of the test's own: to the window
// manager a client apart from the program under test, as a taskbar is.
class Display {
public:
    Display() : connection_(xcb_connect(nullptr, nullptr))
    {
        if (!xcb_connection_has_error(connection_))
            root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
    }
    ~Display() { xcb_disconnect(connection_); }
    Display(const Display&) = delete;
    Display& operator=(const Display&) = delete;

    bool open() const { return root_ != XCB_WINDOW_NONE; }

    // The managed windows, bottom first.
    std::vector<uint32_t> stacking() const { return property(root_, "_NET_CLIENT_LIST_STACKING", XCB_ATOM_WINDOW); }

    // Whether each window is managed and stands above every one of Lower.
    bool above(std::initializer_list<xcb_window_t> Upper, std::initializer_list<xcb_window_t> Lower) const
    {
        const std::vector<uint32_t> windows = stacking();
        const auto place = [&](xcb_window_t window) { return std::find(windows.begin(), windows.end(), window); };
        return std::all_of(Upper.begin(), Upper.end(), [&](xcb_window_t upper) {
            return place(upper) != windows.end()
                   && std::all_of(Lower.begin(), Lower.end(), [&](xcb_window_t lower) { return place(lower) < place(upper); });
        });
    }
    bool listed(xcb_window_t Window) const { return above({Window}, {}); }

    xcb_window_t active() const
    {
        const std::vector<uint32_t> active = property(root_, "_NET_ACTIVE_WINDOW", XCB_ATOM_WINDOW);
        return active.empty() ? xcb_window_t(XCB_WINDOW_NONE) : active[0];
    }

    bool inState(xcb_window_t Window, const char* State) const
    {
        const std::vector<uint32_t> states = property(Window, "_NET_WM_STATE", XCB_ATOM_ATOM);
        return std::find(states.begin(), states.end(), atom(State)) != states.end();
    }

    // A plain top-level window of this client, as another program's.
    xcb_window_t createWindow()
    {
        const xcb_window_t window = xcb_generate_id(connection_);
        xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window, root_, 0, 0, 200, 200, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
        return window;
    }
    void show(xcb_window_t Window) { request(xcb_map_window(connection_, Window)); }
    void destroy(xcb_window_t Window) { request(xcb_destroy_window(connection_, Window)); }

    // As a taskbar raises or lowers a window: a request the window manager decides on.
    void raise(xcb_window_t Window) { restack(Window, XCB_STACK_MODE_ABOVE); }
    void lower(xcb_window_t Window) { restack(Window, XCB_STACK_MODE_BELOW); }

private:
    void request(xcb_void_cookie_t) { xcb_flush(connection_); }

    void restack(xcb_window_t Window, uint32_t Mode)
    {
        request(xcb_configure_window(connection_, Window, XCB_CONFIG_WINDOW_STACK_MODE, &Mode));
    }

    xcb_atom_t atom(const char* Name) const
    {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            connection_, xcb_intern_atom(connection_, 0, uint16_t(std::strlen(Name)), Name), nullptr);
        const xcb_atom_t atom = reply != nullptr ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return atom;
    }

    std::vector<uint32_t> property(xcb_window_t Window, const char* Name, xcb_atom_t Type) const
    {
        constexpr uint32_t kMaxValues = 1024;
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            connection_, xcb_get_property(connection_, 0, Window, atom(Name), Type, 0, kMaxValues), nullptr);
        std::vector<uint32_t> values;
        if (reply != nullptr && reply->format == 32) {
            const auto* first = static_cast<const uint32_t*>(xcb_get_property_value(reply));
            values.assign(first, first + xcb_get_property_value_length(reply) / 4);
        }
        std::free(reply);
        return values;
    }

    xcb_connection_t* connection_;
    xcb_window_t root_ = XCB_WINDOW_NONE;
};

// openbox on the test's display, for the whole suite.
class WindowManager {
public:
    // Ready once it manages a window of its own client. openbox names itself on the display before
    // it takes every window shown: one shown at that moment can stay unmapped and unmanaged, so the
    // probe asks to be shown again until it is managed.
    bool start(Display& Screen)
    {
        process_.setProcessChannelMode(QProcess::ForwardedChannels);
        process_.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
        const xcb_window_t probe = Screen.createWindow();
        const bool ready = QTest::qWaitFor(
            [&] {
                Screen.show(probe);
                return Screen.listed(probe) || process_.state() == QProcess::NotRunning;
            },
            kWait);
        Screen.destroy(probe);
        return ready && process_.state() == QProcess::Running;
    }
    ~WindowManager()
    {
        process_.terminate();
        if (!process_.waitForFinished(kWait))
            process_.kill();
    }

private:
    QProcess process_;
};

// The program asks things of the window manager over a connection of its own (a modal window asks
// to be made active once it shows): when this returns, the X server has passed on every request
// the program made, ahead of any request another client makes from then on.
void SyncProgramWithDisplay()
{
    xcb_connection_t* connection = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

void RaiseByTheProgram(QWidget& Window, Display&)
{
    Window.raise();
    SyncProgramWithDisplay();
}

void RaiseByAnotherClient(QWidget& Window, Display& Screen) { Screen.raise(xcb_window_t(Window.winId())); }

struct RaiseCase {
    const char* name;
    bool modalOwnedByMainWindow;
    void (*raise)(QWidget& Window, Display& Screen);
};

void PrintTo(const RaiseCase& Case, std::ostream* Out) { *Out << CaseName(Case.name); }

const RaiseCase kRaises[] = {
    {"program raises it, modal owned by the main window", true, RaiseByTheProgram},
    {"program raises it, modal owned by no window", false, RaiseByTheProgram},
    {"taskbar raises it, modal owned by the main window", true, RaiseByAnotherClient},
    {"taskbar raises it, modal owned by no window", false, RaiseByAnotherClient},
};

// Waits for what the window manager reports. The program's events are handled before each look,
// so what it had still to do once its windows showed has been done.
bool WaitFor(const std::function<bool()>& Holds)
{
    return QTest::qWaitFor(
        [&] {
            QCoreApplication::processEvents();
            return Holds();
        },
        kWait);
}

class BlockedWindowsStacking : public ::testing::TestWithParam<RaiseCase> {
public:
    static void SetUpTestSuite()
    {
        Display screen;
        windowManager = std::make_unique<WindowManager>();
        started = screen.open() && windowManager->start(screen);
    }
    static void TearDownTestSuite() { windowManager.reset(); }

protected:
    void SetUp() override
    {
        ASSERT_TRUE(screen.open()) << "no X display: run under xvfb-run";
        ASSERT_TRUE(started) << "openbox did not start on the display (is another window manager running?)";
    }

    static inline std::unique_ptr<WindowManager> windowManager;
    static inline bool started = false;
    Display screen;
};

// A form kept on top and owned by no window, as the administration forms are, stays below a modal
// window that blocks it however it is raised; so does the main window. The window manager has
// acted on the raise once it has acted on a request made after it: another program's window,
// sent to the bottom before, raised above them all.
TEST_P(BlockedWindowsStacking, AModalWindowStaysAboveTheWindowsItBlocksWhenOneIsRaised)
{
    QWidget main;
    main.setWindowTitle(QStringLiteral("Main"));
    main.resize(600, 400);
    QWidget form(nullptr, Qt::Window | Qt::WindowStaysOnTopHint);
    form.setWindowTitle(QStringLiteral("Form kept on top"));
    form.resize(400, 300);
    QDialog modal(GetParam().modalOwnedByMainWindow ? &main : nullptr);
    modal.setWindowTitle(QStringLiteral("Modal"));
    modal.setModal(true);
    const xcb_window_t other = screen.createWindow();
    screen.show(other);
    main.show();
    form.show();
    modal.show();
    const auto mainId = xcb_window_t(main.winId());
    const auto formId = xcb_window_t(form.winId());
    const auto modalId = xcb_window_t(modal.winId());
    // The program is settled once the modal window is active both for the window manager and for
    // the program: until then the program passes the activation of a blocked window it is told of on
    // to the modal window, and that raises the modal window again.
    ASSERT_TRUE(WaitFor([&] {
        return screen.listed(other) && screen.active() == modalId && QGuiApplication::focusWindow() == modal.windowHandle();
    }));
    SyncProgramWithDisplay();
    screen.lower(other);
    ASSERT_TRUE(WaitFor([&] { return screen.above({mainId, formId, modalId}, {other}); }));
    ASSERT_FALSE(screen.inState(formId, "_NET_WM_STATE_ABOVE"));
    ASSERT_TRUE(screen.above({modalId}, {mainId, formId}));

    GetParam().raise(form, screen);
    screen.raise(other);
    ASSERT_TRUE(WaitFor([&] { return screen.above({other}, {mainId, formId, modalId}); }));

    EXPECT_TRUE(screen.above({modalId}, {mainId, formId}))
        << "bottom first: " << ::testing::PrintToString(screen.stacking()) << "; modal " << modalId << ", form "
        << formId << ", main " << mainId;
}

INSTANTIATE_TEST_SUITE_P(Raises, BlockedWindowsStacking, ::testing::ValuesIn(kRaises), PrintedCaseName());

}  // namespace
