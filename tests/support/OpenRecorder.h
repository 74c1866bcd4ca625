#pragma once

#include "DesktopOpener.h"

#include <QStringList>

// Receives what the program hands the desktop to open (local files and folders as paths, web
// addresses whole), instead of the desktop, for as long as it lives.
class OpenRecorder {
public:
    OpenRecorder()
        : previous_(platform::setOpenResponder([this](const QString& path) {
            opened.append(path);
            return true;
        }))
    {
    }
    ~OpenRecorder() { platform::setOpenResponder(std::move(previous_)); }
    OpenRecorder(const OpenRecorder&) = delete;
    OpenRecorder& operator=(const OpenRecorder&) = delete;

    QStringList opened;

private:
    platform::OpenResponder previous_;
};
