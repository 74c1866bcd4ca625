#include "SampleAlerts.h"

#include "FakeServer.h"
#include "SampleCommentSheets.h"

#include "CommaText.h"
#include "SVTKWDecs.h"

#include <QElapsedTimer>

#include <algorithm>

namespace {

// The same clock for both replies; replaced when the comment sheets are served with another.
std::function<std::chrono::minutes()>& uptime()
{
    static std::function<std::chrono::minutes()> clock = [] {
        static QElapsedTimer started = [] {
            QElapsedTimer timer;
            timer.start();
            return timer;
        }();
        return std::chrono::minutes(started.elapsed() / 60'000);
    };
    return clock;
}

qsizetype minutesRun() { return qsizetype(uptime()().count()); }

}  // namespace

QStringList SampleOpenCommentSheets()
{
    QStringList sheets;
    for (qsizetype n = 0; n <= minutesRun() / 2; ++n)
        sheets << QString::number(5001 + n);
    return sheets;
}

bool IsAlertQuery(const FakeRequest& Request) { return Request.header(u"Alert").value_or(QString()).trimmed() == u"1"; }

QString AlertQueryReply(const QStringList& MatchingIDs)
{
    const qsizetype shown = std::min(MatchingIDs.size(), 1 + minutesRun());
    // The server's empty answer is the single byte 1.
    return shown == 0 ? QStringLiteral("\x01") : WriteCommaText(MatchingIDs.mid(0, shown));
}

void ServeSampleAlerts(FakeServer& Server, std::function<std::chrono::minutes()> Uptime)
{
    if (Uptime)
        uptime() = std::move(Uptime);
    ServeSampleCommentSheets(Server);
}
