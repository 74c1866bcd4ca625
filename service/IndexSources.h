#pragma once

#include "ServiceUtils.h"
#include "SourceTab.h"

namespace service {

enum class TIndexKind {
    DT,       // each line copies a document type into a new one
    Profile,  // each line replaces the security flag of a record
};

// The index-file sources: every line of a queued file is one request. Failed lines go to an
// ".err" file beside the index file, which is deleted once it has been read.
class TLineMarks;

class TIndexSource : public TSource {
public:
    explicit TIndexSource(TIndexKind Kind) : kind_(Kind) {}

    bool Ready(const TSourceTab& Tab) const override;
    bool UploadsQueuedFiles() const override { return false; }
    void StoreReply(TSourceTab& Tab, TKWMethod Method, const QString& Reply) override;
    QString ProcessFile(TSourceTab& Tab) override;

private:
    // The line's request; why the line failed, or "".
    QString SendLine(TSourceTab& Tab, const QStringList& Fields, int Line, int Count) const;
    QString SendLines(TSourceTab& Tab, TLineMarks& Marks, int First, QStringList& Failed) const;

    TIndexKind kind_;
};

// How long an index or batch file that cannot be read is tried again: a writer holding the file
// open blocks the read for as long as that.
constexpr int kIndexReadTimeoutMs = 30000;

// The lines of an index file (ReadIndexFile); a file that cannot be read is tried again until
// TimeoutMs have passed, except one over its bound, which no retry makes smaller.
TIndexLines ReadIndexLines(const QString& Path, const std::optional<TFileStamp>& Stamp,
                           int TimeoutMs = kIndexReadTimeoutMs);

}  // namespace service
