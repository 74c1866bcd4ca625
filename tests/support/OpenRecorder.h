#pragma once

#include <QDesktopServices>
#include <QObject>
#include <QStringList>
#include <QUrl>

// Receives what the program hands the desktop to open (files by default, or the addresses of
// another scheme), instead of the desktop, for as long as it lives.
class OpenRecorder : public QObject {
    Q_OBJECT

public:
    explicit OpenRecorder(const QString& scheme = QStringLiteral("file"))
        : scheme_(scheme)
    {
        QDesktopServices::setUrlHandler(scheme_, this, "open");
    }
    ~OpenRecorder() override { QDesktopServices::unsetUrlHandler(scheme_); }

    QStringList opened;  // local files as paths, other addresses whole

public Q_SLOTS:
    void open(const QUrl& url) { opened.append(url.isLocalFile() ? url.toLocalFile() : url.toString()); }

private:
    QString scheme_;
};
