#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <functional>

// What every fuzz target shares: one offscreen application whose settings store, data, runtime and
// temporary folders lie in a private folder, boxes that give their default answer without showing,
// no keyring, no log output, and any modal window closed as soon as its loop runs, so that no
// input can wait for a person.
void StartFuzzApplication();

// Runs the application's pending events, deferred deletions included, so the work an input
// queued is done (and freed) before the next input.
void RunPendingEvents();

// Runs events until `done` holds; false when the guard time ran out first (a hang the caller
// reports by crashing).
bool RunEventsUntil(const std::function<bool()>& done);

// The input cut at the first "\r\n\r\n" into header lines and the body, as a reply arrives.
struct FuzzReply {
    QStringList Headers;
    QString Text;
};
FuzzReply SplitReply(const std::uint8_t* data, std::size_t size);

// The input read as Windows-1252 text.
QString FuzzText(const std::uint8_t* data, std::size_t size);

// The path of a file in the private folder.
QString FuzzFilePath(const QString& name);
