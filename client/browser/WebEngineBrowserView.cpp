/*
 * Wraps a Qt WebEngine view in the TBrowserView interface and hands it out through one exported C
 * function. Commands such as Navigate go straight to the engine's view. What the engine reports,
 * be it a coming navigation, a hovered link, a finished load or a lost render process, goes to
 * callbacks that are tested at the moment of the event, so the client may set them after the view
 * is made.
 */
#include "WebEngineBrowserView.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QWebEngineHistory>
#include <QWebEnginePage>
#include <QWebEngineView>

// The module has a category of its own under the client's name for the tab's lines.
Q_LOGGING_CATEGORY(lcBrowser, "stavlin.client.browser")

namespace {

// Tells the view before every navigation, the page's own (links, scripts, redirects) included.
class TNavigationPage final : public QWebEnginePage {
public:
    TNavigationPage(std::function<void(const QUrl&)> BeforeNavigate, QObject* Parent)
        : QWebEnginePage(Parent)
        , beforeNavigate_(std::move(BeforeNavigate))
    {
    }

protected:
    bool acceptNavigationRequest(const QUrl& URL, NavigationType, bool IsMainFrame) override
    {
        // Frames inside a page load addresses of their own; reporting those would announce a move
        // while the page itself stays.
        if (IsMainFrame)
            beforeNavigate_(URL);
        // The callback is told but not asked: the navigation goes on whatever it did.
        return true;
    }

private:
    std::function<void(const QUrl&)> beforeNavigate_;
};

QString terminationText(QWebEnginePage::RenderProcessTerminationStatus Status, int ExitCode)
{
    switch (Status) {
    case QWebEnginePage::CrashedTerminationStatus:
        return QStringLiteral("the page engine's render process crashed (exit code %1)").arg(ExitCode);
    case QWebEnginePage::KilledTerminationStatus:
        return QStringLiteral("the page engine's render process was killed (exit code %1)").arg(ExitCode);
    default:
        return QStringLiteral("the page engine's render process could not run (exit code %1)").arg(ExitCode);
    }
}

class TWebEngineBrowserView final : public TBrowserView {
public:
    explicit TWebEngineBrowserView(QWidget* Parent)
        : view_(new QWebEngineView(Parent))
    {
        view_->setObjectName(QStringLiteral("WB"));
        view_->setFocusPolicy(Qt::ClickFocus);  // no tab stop
        // The page is the view's child and the connections below use the view as context, so none
        // of these lambdas outlives the view.
        auto* page = new TNavigationPage(
            [this](const QUrl& URL) {
                if (OnBeforeNavigate)
                    OnBeforeNavigate(URL);
            },
            view_);
        view_->setPage(page);
        QObject::connect(page, &QWebEnginePage::linkHovered, view_, [this](const QString& URL) {
            if (OnStatusTextChange)
                OnStatusTextChange(URL);
        });
        QObject::connect(view_, &QWebEngineView::urlChanged, view_, [this] { ReportCommandStates(); });
        QObject::connect(view_, &QWebEngineView::loadFinished, view_, [this](bool Ok) {
            // A load that failed or was stopped clears the status text instead of reading "Done".
            if (OnStatusTextChange)
                OnStatusTextChange(Ok ? QStringLiteral("Done") : QString());
            ReportCommandStates();
        });
        QObject::connect(view_, &QWebEngineView::renderProcessTerminated, view_,
                         [this](QWebEnginePage::RenderProcessTerminationStatus Status, int ExitCode) {
                             // A render process that ends normally is no failure, so neither the
                             // log nor the client hears of it.
                             if (Status == QWebEnginePage::NormalTerminationStatus)
                                 return;
                             const QString why = terminationText(Status, ExitCode);
                             qCWarning(lcBrowser) << "The web view stops:" << why;
                             if (OnFailed)
                                 OnFailed(why);
                         });
    }

    // If the parent widget has already destroyed the view, the QPointer is null and this delete
    // does nothing.
    ~TWebEngineBrowserView() override { delete view_; }

    QWidget* Widget() override { return view_; }
    void Navigate(const QUrl& URL) override { view_->load(URL); }
    void Refresh() override { view_->reload(); }
    void GoBack() override { view_->back(); }
    void GoForward() override { view_->forward(); }
    QString LocationURL() const override { return view_->url().toString(); }

private:
    void ReportCommandStates()
    {
        if (!OnCommandStateChange)
            return;
        OnCommandStateChange(TBrowserCommand::NavigateBack, view_->history()->canGoBack());
        OnCommandStateChange(TBrowserCommand::NavigateForward, view_->history()->canGoForward());
    }

    QPointer<QWebEngineView> view_;
};

}  // namespace

// C linkage keeps the symbol's name plain, so it can be looked up by the text in
// kWebEngineViewEntry; the two must stay the same.
extern "C" Q_DECL_EXPORT TBrowserView* StavdeskMakeWebEngineView(QWidget* Parent)
{
    return new TWebEngineBrowserView(Parent);
}
