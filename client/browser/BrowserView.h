#pragma once

#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

class QWidget;

// The two commands whose state a view reports, numbered as the tab's events number them.
enum class TBrowserCommand { NavigateForward = 1, NavigateBack = 2 };

// What the Browser tab needs of a web view: navigate, reload, back, forward, the shown address,
// and three events. One view shows pages itself, one hands them to the desktop's web browser, and
// the tests drive the tab through a fake.
class TBrowserView {
public:
    virtual ~TBrowserView() = default;

    virtual QWidget* Widget() = 0;
    virtual void Navigate(const QUrl& URL) = 0;
    virtual void Refresh() = 0;
    virtual void GoBack() = 0;
    virtual void GoForward() = 0;
    virtual QString LocationURL() const = 0;

    // Set by the tab.
    std::function<void(const QString& Text)> OnStatusTextChange;
    std::function<void(TBrowserCommand Command, bool Enabled)> OnCommandStateChange;
    // Before every navigation, the page's own included.
    std::function<void(const QUrl& URL)> OnBeforeNavigate;
    // The view can show no more pages (its page engine could not start or ended); says why.
    std::function<void(const QString& Why)> OnFailed;
};

// Makes the view of the tab under Parent. When it has to fall back to the desktop's web browser,
// Why says so. The program's own factory is MakeBrowserView (BrowserViewFactory.h).
using TBrowserViewFactory = std::function<std::unique_ptr<TBrowserView>(QWidget* Parent, QString& Why)>;
