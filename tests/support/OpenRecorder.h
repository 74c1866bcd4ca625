#pragma once

#include "DesktopOpener.h"

#include <QDesktopServices>
#include <QObject>
#include <QStringList>
#include <QUrl>

// Receives what the program hands the desktop to open (local files and folders by default, or the
// addresses of another scheme), instead of the desktop, for as long as it lives.
class OpenRecorder : public QObject {
    Q_OBJECT

public:
    explicit OpenRecorder(const QString& scheme = QStringLiteral("file"))
        : scheme_(scheme)
    {
        if (scheme_ == u"file")
            previous_ = platform::setOpenResponder([this](const QString& path) {
                opened.append(path);
                return true;
            });
        else
            QDesktopServices::setUrlHandler(scheme_, this, "open");
    }
    ~OpenRecorder() override
    {
        if (scheme_ == u"file")
            platform::setOpenResponder(std::move(previous_));
        else
            QDesktopServices::unsetUrlHandler(scheme_);
    }

    QStringList opened;  // local files as paths, other addresses whole

public Q_SLOTS:
    void open(const QUrl& url) { opened.append(url.isLocalFile() ? url.toLocalFile() : url.toString()); }

private:
    QString scheme_;
    platform::OpenResponder previous_;
};
