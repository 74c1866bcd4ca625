/*
 * Stands in for a page view by showing a label and handing each address to the desktop's web
 * browser. It remembers the last address, which Refresh opens again and the tab shows in its box.
 */
#include "DesktopBrowserView.h"

#include "DesktopOpener.h"
#include "Dialogs.h"

#include <QLabel>

TDesktopBrowserView::TDesktopBrowserView(QWidget* Parent, const QString& Why)
    : label_(new QLabel(Parent))
{
    label_->setObjectName(QStringLiteral("WB"));
    label_->setAlignment(Qt::AlignCenter);
    label_->setWordWrap(true);
    label_->setText(QStringLiteral("Web pages open in the desktop's web browser: %1.").arg(Why));
}

TDesktopBrowserView::~TDesktopBrowserView()
{
    // The parent may have deleted the label first; the QPointer is then null and delete does
    // nothing.
    delete label_;
}

QWidget* TDesktopBrowserView::Widget()
{
    return label_;
}

void TDesktopBrowserView::Navigate(const QUrl& URL)
{
    if (OnBeforeNavigate)
        OnBeforeNavigate(URL);
    location_ = URL;
    const QString address = URL.toString();
    if (OnStatusTextChange)
        OnStatusTextChange(QStringLiteral("Handed to the desktop's web browser: %1").arg(address));
    // The opener's verdict comes when it ends, perhaps after this view went.
    const std::weak_ptr<const bool> alive = alive_;
    platform::openUrl(URL, [this, alive, address](const QString& Reason) {
        const QString failure = QStringLiteral("The desktop's web browser could not open %1: %2.").arg(address, Reason);
        // Checked before any member is read. The dialog uses only captured text, so it appears
        // even when the view is gone.
        if (!alive.expired() && OnStatusTextChange)
            OnStatusTextChange(failure);
        platform::Dialogs::warnTopMost(failure);
    });
    // This report also makes the tab copy LocationURL into its box, so location_ has to be set
    // earlier.
    if (OnCommandStateChange)
        OnCommandStateChange(TBrowserCommand::NavigateBack, false);
}

void TDesktopBrowserView::Refresh()
{
    if (!location_.isEmpty())
        Navigate(location_);
}

void TDesktopBrowserView::GoBack() {}

void TDesktopBrowserView::GoForward() {}

QString TDesktopBrowserView::LocationURL() const
{
    return location_.toString();
}
