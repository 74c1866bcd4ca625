#include "ModalWindows.h"

#include "TreeGridView.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr int kGuardMs = 20'000;

void RejectVisibleDialogs()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QDialog*>(widget); dialog && dialog->isVisible())
            dialog->reject();
}

}  // namespace

void WhenReady(std::function<bool()> ready, std::function<void()> act)
{
    // The application owns the timer: a test may end before the timer's own deferred deletion
    // gets an event loop to run in.
    auto* timer = new QTimer(qApp);
    auto started = std::make_shared<QElapsedTimer>();
    started->start();
    QObject::connect(timer, &QTimer::timeout, [timer, ready, act, started] {
        if (ready()) {
            timer->stop();
            timer->deleteLater();
            act();
            // An assertion that failed in the act returned from it early, before it ended the
            // modal loop it runs in: the test fails at once rather than at its time limit.
            if (::testing::Test::HasFatalFailure())
                RejectVisibleDialogs();
        } else if (started->elapsed() > kGuardMs) {
            timer->stop();
            timer->deleteLater();
            ADD_FAILURE() << "the awaited window state never came";
            RejectVisibleDialogs();
        }
    });
    timer->start(5);
}

void WhenGridLoaded(const QString& windowName, std::function<void(QWidget& window, TreeGridView& grid)> act)
{
    const auto loaded = [windowName] {
        QWidget* window = VisibleWindow(windowName);
        auto* close = window ? window->findChild<QPushButton*>(QStringLiteral("CloseBtn")) : nullptr;
        return close && close->text() == u"&OK";
    };
    WhenReady(loaded, [windowName, act] {
        QWidget* window = VisibleWindow(windowName);
        act(*window, *window->findChild<TreeGridView*>(QStringLiteral("FTV")));
        if (window->isVisible())
            window->close();
    });
}
