#pragma once

#include "SVTKWDecs.h"
#include "SVTKWFiles.h"

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QObject>
#include <QRunnable>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <condition_variable>
#include <functional>
#include <mutex>

class QProgressBar;
class QThreadPool;
class TSVTP;

enum class TSVTPExchange { Data, File, Upload };

// Everything one exchange needs, copied from the request component when the request starts, so
// nothing its caller does afterwards reaches the running exchange.
struct TSVTPRequest {
    TSVTPExchange Exchange = TSVTPExchange::Data;
    QString FileName;    // the local file of an upload
    QString UploadName;  // the name the server files an upload under; FileName's when empty
    TSVServer Server;
    TSVLogin Login;
    TSVProxy Proxy;
    TSVSaveAs SaveAs;
    QStringList PostParams;
    int RefreshRate = 0;
    int ID = -1;
    bool Hourglass = true;
    bool DeleteAfterUpload = false;
    bool SendToRecycleBin = false;
    QString DeleteFilename;
    TKWFileStamp DeleteFilenameStamp;
    TSVFileIdentity UploadIdentity;
    bool DatabaseRetry = false;
    bool Unattended = false;
    int LayoutID = 0;
    QString UserAgent;
    bool Portal = false;
    QString LocalKey;
    QString Company;
    QString LocalDB;
    QString WindowsLoginSentinel;
    // The key pinned for the host and port this exchange connects to; empty: the trust store
    // decides.
    QString PinnedPublicKey;
    std::chrono::milliseconds DatabaseRetryDelay{0};
    std::chrono::milliseconds FileWaitTime{0};
    std::chrono::seconds StallTime{120};
    qint64 ReplyLimit = 0;
};

// Why a request failed whose transfer stood still (less than a byte a second) for StallTime: the
// server stopped, or the connection to it was lost without a word.
QString SVTPStalledText(std::chrono::seconds StallTime);
// Why a data request failed whose reply would have been larger than Limit bytes.
QString SVTPReplyTooLargeText(qint64 Limit);

// The kit's worker threads: every request's exchange runs on one, and so may other blocking work
// a window must not wait for (a connection test). A stalled job holds its thread, so the pool has
// no limit; it is never destroyed, so a program that ends never waits for a job nobody wants.
QThreadPool& WorkerPool();

// The address an exchange goes to: the caller's complete URL, the method's document on the host,
// or the method number on the host and port (the document server's for an upload).
QString RequestURL(const TSVServer& Server, bool Upload);

// How a request ended, handed to the component on the main thread.
struct TSVTPResult {
    QString ErrorText;     // empty when the request succeeded
    QString ResponseText;  // the reply body of a data request or an upload
    QStringList Headers;   // the reply's header lines as they came, "Name: Value"
    int StatusCode = -1;   // of the last reply; -1 when no status line arrived
    int ID = -1;
    bool CloseWindowFirst = false;  // an empty upload closes the transfer window before its event
    QString DeleteFailure;          // why the file to delete after the upload stays; "" when it went
};

// The worker of one request: a single HTTP exchange in a connection cache lent for its length
// (KeptConnections: a connection an earlier request left open is used again), repeated while the
// server reports its database unavailable and the caller asked for that. The exchange
// runs on a thread of the kit's own pool (a warm thread starts a request in a fraction of the
// time a new one takes); the object lives on the main thread, and every step that touches the
// user interface or the component runs there: progress, the Cancel button's state and the result
// as queued calls the exchange never waits for, everything else (a box for the user) as a blocking
// call into it. The component detaches a worker when it no longer wants its result, so a stopped
// or orphaned worker reaches nothing but itself. The result's call, the last thing the exchange
// sends to the main thread, deletes the object once it has run.
class TSVTPThread : public QObject, private QRunnable {
    Q_OBJECT

public:
    // HasWindow: whether the request has a transfer window to keep up to date; without it nor PB
    // no progress crosses to the main thread.
    TSVTPThread(TSVTP* Component, TSVTPRequest Request, QProgressBar* PB, bool HasWindow);
    ~TSVTPThread() override;

    // Starts the exchange on a thread of the pool.
    void Start();

    // Main thread. Asks the exchange to end as soon as it notices (a wait between attempts
    // included) and cuts the worker off from its component: no event follows, and nothing of the
    // component is touched again.
    void Stop();

    // Any thread. Whether the exchange is done with the server: what is left is local work (the
    // uploaded file's delete, the download's rename) and the delivery of the result.
    bool Answered() const { return answered_.load(); }

    // Workers not yet deleted, for a program (or a test) that must let the last one end before
    // it does.
    static int LiveCount();

    // Main thread, once a program's event loop has ended: waits up to Bound for the workers
    // still running (a request broken off at the stop ends once its transfer notices) and deletes
    // them, which no event loop is left to do. False, and logged, when one still ran at the bound.
    static bool LetLastWorkersEnd(std::chrono::milliseconds Bound);

    // The size an exchange with Host asks of its socket's receive and send buffers alike.
    static int SocketBufferFor(const QString& Host);

private:
    struct Attempt;

    void run() override;
    void Execute();
    Q_INVOKABLE void RunMainThreadStep();
    Q_INVOKABLE void ShowHourglass();
    Q_INVOKABLE void ShowProgress();

    template <class Step>
    void OnMainThread(Step&& step);

    bool Stopped() const { return stop_.load(); }
    bool Cancelled() const { return cancelled_.load(); }
    // False when the worker was stopped before Duration was over.
    bool WaitUnlessStopped(std::chrono::milliseconds Duration);

    bool SentAsGet() const;
    QByteArray ConnectionSetup() const;
    static bool HandleMade(Attempt& A);
    void RunAttempts(Attempt& A);
    void RunAttempt(Attempt& A);
    void RunDownload(Attempt& A);
    void RunUpload(Attempt& A);
    bool OpenUpload(Attempt& A);
    void FinishDownload(Attempt& A);
    void ApplySuccessTest(Attempt& A);
    void SetFailureFromError(Attempt& A);
    void SetFailureFromStatus(Attempt& A);
    void DiscardPartialDownload(Attempt& A);
    void FinishFailure(Attempt& A);
    void DeleteUploadedFile(Attempt& A);
    // The tries at deleting one uploaded file, across the wait before and after its warning.
    struct RemovalTries {
        int failed = 0;
        QString lastFailure;
    };
    bool RemoveUntil(const QString& Path, std::chrono::steady_clock::time_point Deadline, RemovalTries& Tries);
    void Deliver(Attempt& A);
    // Main thread: the request's end as Result tells it, for a component that still wants it.
    void EndOnMainThread(const TSVTPResult& Result);

    // libcurl's progress callback; its counts are curl_off_t, which is std::int64_t here.
    static int TransferInfo(void* Worker, std::int64_t DownloadTotal, std::int64_t DownloadNow,
                            std::int64_t UploadTotal, std::int64_t UploadNow) noexcept;
    bool HandleWork(Attempt& A, qint64 Done);
    // Notes A's progress for the next update of the main thread's window or bar.
    void NoteProgress(const Attempt& A);
    void QueueProgress(const Attempt& A);
    void UpdateCancelButton(bool Connected);

    // Main thread only.
    TSVTP* component_ = nullptr;
    QPointer<QProgressBar> pb_;

    const TSVTPRequest request_;
    const bool hasWindow_;
    const bool showsProgress_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> cancelled_{false};  // the transfer window's Cancel, seen on the main thread
    std::atomic<bool> answered_{false};
    std::mutex waitMutex_;
    std::condition_variable waitChanged_;
    std::function<void()> mainThreadStep_;  // set by the worker while it waits for the main thread
    // The latest progress, written by the worker and shown by the one update on its way.
    std::atomic<qint64> shownDone_{0};
    std::atomic<qint64> shownTotal_{0};
    std::atomic<std::chrono::steady_clock::rep> shownStart_{0};
    std::atomic<bool> progressQueued_{false};

    // Worker thread only (and the main-thread steps it waits for).
    Attempt* attempt_ = nullptr;
    std::chrono::steady_clock::time_point lastUpdate_;
    qint64 lastDone_ = -1;
    std::chrono::steady_clock::time_point attemptStart_;
};
