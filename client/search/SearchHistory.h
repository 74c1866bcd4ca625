#pragma once

#include <QString>
#include <QThreadPool>

#include <functional>
#include <memory>
#include <vector>

class TAfterQueuedPaints;
class TMainContext;
class TResultsTree;
class TSearchQuery;

// Snapshots of the results tree and the query state after every search, so that "Previous
// Results" and "Next Results" step between earlier results without asking the server again.
// Snapshot n is six files "n.<kind>.svsh" in the working folder's "SH" folder; they are the
// running client's own and go with the working folder when it closes. A snapshot is taken when
// the search's reply is shown and written on a thread of its own, snapshots one after another, so
// a large result's first screen does not wait for its files. The writing starts once the window
// has painted what the reply changed, so that neither the thread's start nor its work competes
// with that paint; whatever reads or removes the files waits for the writes first.
class TSearchHistory {
public:
    TSearchHistory(TMainContext& Context, TSearchQuery& Query, TResultsTree& Results);
    // Writes the snapshots taken.
    ~TSearchHistory();

    int HistoryIndex = 0;  // the snapshot shown; 0 for none
    int HistoryCount = 0;  // the newest snapshot "Next Results" may reach

    // Enables "Previous Results" and "Next Results".
    std::function<void(bool Back, bool Forward)> EnableButtons;

    QString Folder() const;
    void ClearSearchHistory();
    void SaveSearchHistory();
    // Until every snapshot taken is in its files.
    void WaitForSnapshots();
    // False, with the user told and nothing changed, when the snapshot cannot be read.
    bool LoadSearchHistory(int Number);
    void BackTBtnClick();
    void ForwardTBtnClick();

private:
    void UpdateButtons();
    void StartPendingWrites();

    TMainContext& Context;
    TSearchQuery& Query;
    TResultsTree& Results;
    QThreadPool SnapshotWriter;  // one thread, so snapshots reach their files in the order taken
    // Snapshots taken whose writing waits for the paint, in the order taken.
    std::vector<std::function<void()>> PendingWrites;
    // Starts them after the paints the window has queued.
    std::unique_ptr<TAfterQueuedPaints> AfterQueuedPaints;
};
