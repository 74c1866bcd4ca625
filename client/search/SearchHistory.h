#pragma once

#include <QString>

#include <functional>

class TMainContext;
class TResultsTree;
class TSearchQuery;

// Snapshots of the results tree and the query state after every search, so that "Previous
// Results" and "Next Results" step between earlier results without asking the server again.
// Snapshot n is six files "n.<kind>.svsh" in the working folder's "SH" folder; they are the
// running client's own and go with the working folder when it closes.
class TSearchHistory {
public:
    TSearchHistory(TMainContext& Context, TSearchQuery& Query, TResultsTree& Results);

    int HistoryIndex = 0;  // the snapshot shown; 0 for none
    int HistoryCount = 0;  // the newest snapshot "Next Results" may reach

    // Enables "Previous Results" and "Next Results".
    std::function<void(bool Back, bool Forward)> EnableButtons;

    QString Folder() const;
    void ClearSearchHistory();
    void SaveSearchHistory();
    // False, with the user told and nothing changed, when the snapshot cannot be read.
    bool LoadSearchHistory(int Number);
    void BackTBtnClick();
    void ForwardTBtnClick();

private:
    void UpdateButtons();

    TMainContext& Context;
    TSearchQuery& Query;
    TResultsTree& Results;
};
