#pragma once

#include "BatchLineRequests.h"
#include "IndexSources.h"
#include "LineMarks.h"
#include "SourceTab.h"

#include <QHash>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace service {

// The error line of a failed batch line: every field in double quotes (inner quotes doubled), the
// failing column's field (or, with none, the map name) between asterisks, then the notes.
QString BatchErrorLine(const QStringList& Fields, int FailingColumn, bool SkipModifiedHit, const QString& ErrorText);

// The Batch tab's options as a pass takes them at its start. Its replies are awaited with the
// window's events running, so the options may change in the middle of a file: they hold from the
// next pass on, and no file is worked under two of them.
struct TBatchOptions {
    // Every file is a document whose name is one line of MetadataMap, its fields split at Delimiter.
    bool Metadata = false;
    QString MetadataMap;
    QChar Delimiter;
    bool SuppressOriginalFN = false;
    // The innermost folder between the batch folder and a batch file names the map of its lines.
    bool MapFromSubfolder = false;
    QString ErrorFolder;
};

// The Batch tab: batch files whose every line names an import map and carries its columns, or
// documents whose names carry the metadata of one fixed map. Each line runs its chain of requests;
// failed lines are collected into an error file in the error folder.
class TBatchSource : public TSource {
public:
    void BuildControls(TSourceTab& Tab, QVBoxLayout& Layout) override;
    void ResetControls(TSourceTab& Tab) override;
    void QueueStarted(TSourceTab& Tab, qsizetype Total) override;
    bool UploadsQueuedFiles() const override { return false; }
    bool Ready(const TSourceTab& Tab) const override;
    bool Waits(const TSourceTab& Tab, const QString& Path) const override;
    bool ScansEveryFile(const TSourceTab& Tab) const override;
    void StoreReply(TSourceTab& Tab, TKWMethod Method, const QString& Reply) override;
    void StoreFailure(TSourceTab& Tab, const QString& StatusText, int StatusCode) override;
    void LoadSettings(TSourceTab& Tab) override;
    QString ProcessFile(TSourceTab& Tab) override;

    QLabel* BatchErrDirLbl = nullptr;
    QLineEdit* BatchErrDirLE = nullptr;
    QToolButton* BatchErrDirBtn = nullptr;
    QCheckBox* BatchMapNameFromSubfolderNameChk = nullptr;
    QGroupBox* NoBatchFilesGB = nullptr;
    QCheckBox* NoBatchFiles_EnabledChk = nullptr;
    QComboBox* NoBatchFiles_MapCB = nullptr;
    QComboBox* NoBatchFiles_DelimiterCB = nullptr;
    QCheckBox* NoBatchFiles_SuppressOFNChk = nullptr;
    QPushButton* BatchMapsBtn = nullptr;
    // The server refused a change of the current line because of "Skip Modified Records".
    bool SkipModifiedHit = false;

    void BatchErrDirBtnClick();
    void BatchMapNameFromSubfolderNameChkClick();
    void NoBatchFiles_EnabledChkClick();
    void NoBatchFiles_SuppressOFNChkClick();
    void NoBatchFiles_MapCBChange();
    void NoBatchFiles_DelimiterCBChange();
    void BatchMapsBtnClick();

private:
    void ShowBatchControls(bool Show);
    // The two options exclude each other: Checked, just checked, clears Other with a warning and
    // runs Other's handler.
    void ClearExcludedOption(const QCheckBox* Checked, const QString& CheckedOption, QCheckBox* Other,
                             const QString& OtherOption, void (TBatchSource::*OtherClick)());
    void EnableMetadataControls();
    // The maps offered for metadata-encoded names, keeping the chosen one when it is still there.
    void FillMapList();
    // One line to run: its fields, where it stands in the file at Path and what an earlier run of
    // it made.
    struct TLineWork {
        QStringList Fields;
        int Line = 0;
        int LineCount = 0;
        QString Path;
        TLineRecords Made;
        std::function<QString(const TLineRecords&)> KeepMade;
    };
    TBatchLineResult RunLine(const TLineWork& Work);
    // Runs the lines of the file at Path from Mark's on, keeping each in Marks as it is done and its error line
    // in Mark. The reason the file stays where it stopped, or "" when every line is done.
    QString RunLines(const QString& Path, TLineMarks& Marks, TLineMark& Mark, const QString& SubfolderMap);
    void ResetLineState(const QString& Path);
    // Why the current line failed or was skipped, with what the server said.
    QString LineFailure(const TBatchLineResult& Result) const;
    // Writes Lines (or copies the file Path) as an error file named after Stem into the error
    // folder, or beside the batch file when that cannot be done. The file written; "" when
    // neither worked.
    QString WriteErrorOutput(const QString& Path, const QString& Stem, const QStringList& Lines, bool CopyFile);
    // The file failed as a whole: it is set aside as its error copy.
    QString FailFile(const QString& Path, const QString& Reason);
    // The file's lines are done, as Mark says: the failed ones no error file lists yet go to a new
    // one (of LineCount lines to do), the file goes and so does its mark.
    QString FinishFile(const QString& Path, TLineMarks& Marks, const TLineMark& Mark, int LineCount);
    QString Keep(const QString& Path, const QString& Reason);

    TSourceTab* tab_ = nullptr;
    TBatchOptions options_;
    // Why the document named by its metadata was not imported; "" when its line gave no reason.
    QString documentFailure_;
    // Files finished but left in place because their errors could not be kept otherwise, each as
    // it was then: they are not run again unless they change.
    QHash<QString, std::optional<TFileStamp>> kept_;
    TLinesFileCache files_;
};

}  // namespace service
