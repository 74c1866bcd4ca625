#pragma once

#include "BrowserView.h"

#include <QPointer>

#include <memory>

class QLabel;

// The Browser tab's view where no page engine can run: the address lists and the address box work
// as ever, and every navigation opens the address in the desktop's web browser.
class TDesktopBrowserView final : public TBrowserView {
public:
    // Why is shown on the view: why pages do not show here.
    TDesktopBrowserView(QWidget* Parent, const QString& Why);
    ~TDesktopBrowserView() override;

    QWidget* Widget() override;
    void Navigate(const QUrl& URL) override;
    // Opens the address shown last again: the desktop's browser holds the page now.
    void Refresh() override;
    // The desktop's browser keeps the history: nothing to step through here.
    void GoBack() override;
    void GoForward() override;
    QString LocationURL() const override;

private:
    QPointer<QLabel> label_;
    QUrl location_;
    // Expires with the view, for the opener's late verdict.
    std::shared_ptr<const bool> alive_ = std::make_shared<const bool>(true);
};
