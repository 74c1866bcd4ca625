#include "DesktopBrowserView.h"

#include <QDesktopServices>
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
    const bool opened = QDesktopServices::openUrl(URL);
    if (OnStatusTextChange)
        OnStatusTextChange(opened ? QStringLiteral("Opened in the desktop's web browser: %1").arg(URL.toString())
                                  : QStringLiteral("The desktop's web browser could not open %1").arg(URL.toString()));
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
