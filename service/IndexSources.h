#pragma once

#include "LineMarks.h"
#include "ServiceUtils.h"
#include "SourceTab.h"

#include <memory>

namespace service {

enum class TIndexKind {
    DT,       // each line copies a document type into a new one
    Profile,  // each line replaces the security flag of a record
};

// How long an index or batch file that cannot be read is tried again: a writer holding the file
// open blocks the read for as long as that.
constexpr int kIndexReadTimeoutMs = 30000;

// The lines of an index file (ReadIndexFile); a file that cannot be read is tried again until
// TimeoutMs have passed, except one over its bound, which no retry makes smaller.
TIndexLines ReadIndexLines(const QString& Path, const std::optional<TFileStamp>& Stamp,
                           int TimeoutMs = kIndexReadTimeoutMs);

// The file of lines a source read last, kept while it is that very file unchanged (the same size,
// last change, device and inode): a file held at a line, for the server or the settings store, is
// neither read nor hashed again at each pass.
class TLinesFileCache {
public:
    // The file at Path as it was checked now (Stamp): the one read before while it has not changed
    // since, otherwise read now (ReadIndexLines).
    TLinesFile& Read(const QString& Path, const std::optional<TFileStamp>& Stamp);
    // The file is done with: its bytes go.
    void Drop() { file_.reset(); }

private:
    std::unique_ptr<TLinesFile> file_;
};

// The index-file sources: every line of a queued file is one request. Failed lines go to an
// ".err" file beside the index file, which is deleted once it has been read.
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
    TLinesFileCache files_;
};

}  // namespace service
