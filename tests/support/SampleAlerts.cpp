/*
 * Derives growing sample lists from whole minutes of uptime, which the caller passes in, so the
 * same uptime gives the same answer.
 */
#include "SampleAlerts.h"

#include "FakeServer.h"

#include "CommaText.h"

#include <QElapsedTimer>

#include <algorithm>

SampleUptime SampleUptimeFromNow()
{
    QElapsedTimer started;
    started.start();
    return [started] { return std::chrono::minutes(started.elapsed() / 60'000); };
}

QStringList SampleOpenCommentSheets(std::chrono::minutes Uptime)
{
    QStringList sheets;
    // Halving drops the odd minute: 0 and 1 give 5001 alone, 5 gives 5001 to 5003.
    for (qsizetype n = 0; n <= qsizetype(Uptime.count()) / 2; ++n)
        sheets << QString::number(5001 + n);
    return sheets;
}

bool IsAlertQuery(const FakeRequest& Request) { return Request.header(u"Alert").value_or(QString()).trimmed() == u"1"; }

QString AlertQueryReply(const QStringList& MatchingIDs, std::chrono::minutes Uptime)
{
    // With five matches, two minutes of uptime show the first three.
    const qsizetype shown = std::min(MatchingIDs.size(), 1 + qsizetype(Uptime.count()));
    // The server's empty answer is the single byte 1.
    return shown == 0 ? QStringLiteral("\x01") : WriteCommaText(MatchingIDs.mid(0, shown));
}
