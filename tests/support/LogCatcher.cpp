/*
 * Swaps Qt's process-wide message handler for one that keeps the lines of a single category in one
 * shared record, behind a mutex because messages may come from any thread. Messages of other
 * categories are dropped, not passed on to the previous handler.
 */
#include "LogCatcher.h"

#include <QMutex>
#include <QMutexLocker>

namespace {

struct Catch {
    QMutex mutex;
    QByteArray category;
    QList<LogCatcher::Line> lines;
    QtMessageHandler previous = nullptr;
};

Catch& theCatch()
{
    static Catch instance;
    return instance;
}

void collect(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    Catch& c = theCatch();
    QMutexLocker lock(&c.mutex);
    if (context.category != nullptr && c.category == context.category)
        c.lines.append({type, text});
}

}  // namespace

LogCatcher::LogCatcher(const char* category)
{
    Catch& c = theCatch();
    {
        QMutexLocker lock(&c.mutex);
        c.category = category;
        c.lines.clear();
    }
    c.previous = qInstallMessageHandler(collect);
}

LogCatcher::~LogCatcher()
{
    Catch& c = theCatch();
    // The previous handler goes back first, so new messages stop coming before the record is
    // emptied; the mutex holds off a collect call still running on another thread.
    qInstallMessageHandler(c.previous);
    QMutexLocker lock(&c.mutex);
    c.category.clear();
    c.lines.clear();
}

QList<LogCatcher::Line> LogCatcher::lines() const
{
    Catch& c = theCatch();
    QMutexLocker lock(&c.mutex);
    return c.lines;
}

QStringList LogCatcher::texts() const
{
    QStringList texts;
    for (const Line& line : lines())
        texts.append(line.text);
    return texts;
}
