#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

// Catches what one logging category writes while the catcher lives, so a test can assert that a
// failure was reported (and that no secret was). One catcher at a time, on the main thread or
// with the code under test logging from worker threads alike.
class LogCatcher {
public:
    struct Line {
        QtMsgType type;
        QString text;
    };

    explicit LogCatcher(const char* category);
    ~LogCatcher();
    LogCatcher(const LogCatcher&) = delete;
    LogCatcher& operator=(const LogCatcher&) = delete;

    QList<Line> lines() const;
    QStringList texts() const;
};
