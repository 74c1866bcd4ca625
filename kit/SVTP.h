#pragma once

#include "SVTKWDecs.h"
#include "SVTKWFiles.h"

#include <QLoggingCategory>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <chrono>

class QWidget;
class TSVTPThread;
enum class TSVTPExchange;
class TSVTPUIFrm;
struct TSVTPResult;

Q_DECLARE_LOGGING_CATEGORY(lcRequest)

// Where an administrator may replace the word that stands for "log me in with my desktop login"
// in the password of a request. Missing or empty means the built-in word.
inline constexpr QStringView kWindowsLoginSentinelKey = u"Software\\Tolvaine\\Login";
inline constexpr QStringView kWindowsLoginSentinelValue = u"WindowsLoginSentinel";
inline constexpr QStringView kBuiltInWindowsLoginSentinel = u"Wobbleknotmarrowspindlequiltfennel";

// The sentinel of the setting above, or the built-in one. A request component reads it when it is
// created.
QString WindowsLoginSentinel();

// Reply headers reach OnComplete as "Name:Value" lines; this reads one by name, as a handler
// does ("Filename", "CRC"). The name is compared without regard to case; "" when it is missing.
QString ResponseHeaderValue(const QStringList& ResponseHeaders, QStringView Name);

// A record or list window talks to the same server as the window that opened it: user agent,
// server, port, SSL, proxy and login are copied (the key trusted for the server goes with the
// server: every request looks up its host's own), never the caller's headers,
// layout or retry choice. (Windows that upload take the document server too.)
class TSVTP;
void CopyConnection(const TSVTP& From, TSVTP& To);
// The same without the user agent: a window that speaks as this client whoever's connection it
// borrows keeps its own.
void CopyConnectionKeepingUserAgent(const TSVTP& From, TSVTP& To);

// How a window tells the user that its request failed: a top-most warning box titled with the
// application's title that reads "<code> (<ID>):  <text>".
void ShowRequestFailure(QWidget* Owner, const QString& StatusText, int StatusCode, int ID);

// The component through which every window and service sends its server requests. A caller
// fills in the method, the post parameters and any header lines, then calls GetData, GetFile or
// PostFile; exactly one of OnComplete, OnFailure and OnCancelled follows on the main thread,
// unless the request was aborted or superseded. One request runs at a time: starting one
// silences the one before. A handler may start the next request on the same component.
class TSVTP : public QObject {
    Q_OBJECT

public:
    // Any owner will do: a window places the transfer window over itself, a service has none.
    explicit TSVTP(QObject* Owner = nullptr);
    ~TSVTP() override;

    TSVServer Server;
    TSVHTTPMethod HTTPMethod = TSVHTTPMethod::HTTPMethodGet;  // each call sets it
    int BufferSize = 0;  // kept for the forms that store it; the exchange sizes its own buffers
    TSVLogin Login;
    TSVProxy Proxy;
    TSVSaveAs SaveAs;
    TSVUI UI;
    int ID = -1;  // handed back in every event of the request
    QStringList PostParams;
    bool DeleteAfterUpload = false;
    QString DeleteFilename;  // deleted after a successful upload instead of the uploaded file
    // Set as an upload the server accepted ends, before its event: why the file DeleteAfterUpload
    // names is still there ("" when it went, and for any other request), so a caller that must not
    // take that file again learns that it stayed.
    QString DeleteFailure;
    // When set, DeleteFilename goes only while it still has this stamp: the uploaded file was
    // copied from it, and a later change would be lost with it.
    TKWFileStamp DeleteFilenameStamp;
    // When set, an upload sends FileName only while it is this very file: a caller that checked
    // the file (where it lies, what it is) is never made to send another one put in its place.
    TSVFileIdentity UploadIdentity;
    int LayoutID = 0;
    QString UserAgent = QStringLiteral("Stavlin Standard Client");
    bool Portal = false;
    QString Company;
    QString LocalKey;
    QString LocalDB;
    bool SendToRecycleBin = false;
    bool DatabaseRetry = false;  // a server reporting its database unavailable is asked again
    // Nobody is there to answer a box (the import service): the request shows none and waits for
    // nobody. An uploaded file that cannot be deleted is tried once and left to the caller, which
    // DeleteFailure tells; a file another program still writes fails the upload at once; an empty
    // upload opens no folder. Such a caller tries again at its own pace.
    bool Unattended = false;
    TOnCompleteEvent OnComplete;
    TOnCancelledEvent OnCancelled;
    TOnFailureEvent OnFailure;

    // Never read by the component: record windows keep here what their request is doing.
    TSVAction Action = TSVAction::ActionView;

    // The pause before a request the server answered "database unavailable" is sent again, and
    // how long a locked upload or an undeletable uploaded file is retried (unless Unattended).
    std::chrono::milliseconds DatabaseRetryDelay = std::chrono::seconds(10);
    std::chrono::milliseconds FileWaitTime = std::chrono::seconds(10);
    // A transfer that moves less than a byte a second for this long has lost its server and fails
    // (so does one whose connection is not made within 30 seconds); a slow transfer that keeps
    // moving is never cut short, however long it takes.
    std::chrono::seconds StallTime = std::chrono::seconds(120);
    // The most a data request or an upload takes of its reply, which it keeps in memory: far above
    // the largest reply the server sends (a search of a million records is about 300 MB). A
    // download is bounded by the disk alone.
    qint64 ReplyLimit = qint64(512) * 1024 * 1024;

    // The reply body reaches OnComplete.
    void GetData();
    // The reply body is written to SaveAs.Filename; OnComplete gets an empty text.
    void GetFile();
    // Uploads FileName to the document server, filed under UploadName's name (FileName's when
    // UploadName is empty).
    void PostFile(const QString& FileName, const QString& UploadName = {});
    // The running request stops as soon as its transfer notices; no event follows and the status
    // texts stay as they are.
    void Abort();
    // Whether the running request is done with the server, its event on the way to the main thread
    // but not run yet: an Abort now would drop an answer that came in time.
    bool AnswerArrived() const;

    // Created on the first request that shows it; nullptr before.
    TSVTPUIFrm* TransferWindow() const;

Q_SIGNALS:
    // A request started while the one before still ran: that one, of this method, raises no
    // event. Sent before the new request goes out, so a chain waiting on the silenced reply can
    // end itself.
    void Superseded(int SilencedMethod);

private:
    friend class TSVTPThread;

    void StartRequest(TSVTPExchange Exchange, const QString& FileName, const QString& UploadName);
    void ShowActiveStatus();
    void ShowIdleStatus();
    void PrepareTransferWindow(bool Upload);
    void StopWorker();

    // The worker's end of a request, on the main thread.
    void EndRequest(const TSVTPResult& Result);
    void CompleteRequest(const TSVTPResult& Result);

    QString windowsLoginSentinel_;
    QPointer<TSVTPUIFrm> transferWindow_;
    QPointer<TSVTPThread> worker_;
    TKWMethod runningMethod_ = TKWMethod::MethodInvalid;
};

// After a component's work is done: posts the parent's completion message (wParam and lParam 0),
// when it has one, to its own window or else to the window the component is placed over.
void PostCompleteMessage(const TSVUIParent& Parent, QWidget* PositionParent);
