#include "SVTPThread.h"

#include "AnsiCodePage.h"
#include "CurlLibrary.h"
#include "CommaText.h"
#include "Dialogs.h"
#include "FileInUse.h"
#include "KeptConnections.h"
#include "RegularFile.h"
#include "WholeFile.h"
#include "SVTKWFiles.h"
#include "SVTKWMail.h"
#include "SVTKWShellOpen.h"
#include "SVTKWText.h"
#include "SVTP.h"
#include "SVTPUI.h"
#include "UploadCheck.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProgressBar>
#include <QTemporaryFile>
#include <QThread>
#include <QThreadPool>
#include <QUrl>

#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <fcntl.h>
#include <pthread.h>
#include <sys/socket.h>

#if defined(__SANITIZE_THREAD__)
#include <sanitizer/tsan_interface.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <thread>
#include <type_traits>
#include <utility>

using namespace std::chrono_literals;

namespace {

std::atomic<int> liveWorkers{0};

// Qt hands a worker from thread to thread (its pool's queue, blocking calls, deleteLater) with
// primitives ThreadSanitizer cannot see into unless Qt itself is built with it; these two state
// the order Qt guarantees, and are nothing in other builds.
void HandOver([[maybe_unused]] const void* Token)
{
#if defined(__SANITIZE_THREAD__)
    __tsan_release(const_cast<void*>(Token));
#endif
}

void TakeOver([[maybe_unused]] const void* Token)
{
#if defined(__SANITIZE_THREAD__)
    __tsan_acquire(const_cast<void*>(Token));
#endif
}

const QString kDatabaseUnavailableText = QStringLiteral(
    "The Database Server is currently unavailable.  Please contact your Administrator or Customer Support.");
const QString kLocalErrorPrefix = QStringLiteral("The local system or socket has reported an error - '");
const QString kServerErrorPrefix = QStringLiteral("The server has reported an error - '");
const QString kNoValidResourceText = QStringLiteral(
    "The specified file could not be downloaded because the server did not respond with a valid resource");
const QString kLockedFileText =
    QStringLiteral("The file is currently in use and cannot be opened for uploading.  ")
    + QStringLiteral("After closing this message, attempts to read the file will continue for the next 10 seconds.  "
                     "Please close the file within the allotted time to allow upload.");
const QString kStillInUseText = QStringLiteral(
    "The file is still in use by another program and was not uploaded.  Close it and try again.");

// Sockets to servers on the local network get large buffers; across the internet large buffers
// only queue more data behind a slow link.
constexpr int kLocalSocketBuffer = 1'048'576;
constexpr int kRemoteSocketBuffer = 102'400;
// Measured on loopback (bench/SVTPBench): with libcurl's 16 KB default a download moves about half
// of what it moves with 512 KB; 2 MB and 10 MB gain nothing beyond that. Uploads move the same from
// 64 KB to 2 MB.
constexpr long kReceiveBuffer = 512 * 1024;
constexpr long kUploadBuffer = 512 * 1024;
// A connection (TCP and TLS) is made within this or not at all: a host that does not answer is
// told as unreachable long before the system's own two minutes.
constexpr long kConnectTimeout = 30;
// An idle connection is probed after a minute and then every 15 seconds, so a peer that vanished
// (a server turned off, a cable pulled) ends the connection even where no data is due.
constexpr long kKeepAliveIdle = 60;
constexpr long kKeepAliveInterval = 15;
// Less than this many bytes a second for a request's StallTime is a transfer that stands still.
constexpr long kLeastSpeed = 1;
constexpr auto kDeleteRetryPause = 100ms;
constexpr std::chrono::milliseconds kInUseRetryPause = 100ms;
constexpr auto kIdleCancelCheck = 200ms;
// A screen shows no more than this: libcurl reports progress thousands of times a second on a fast
// link, and a window redrawn each time takes a processor from a busy machine's transfer.
constexpr std::chrono::milliseconds kLeastProgressInterval = 16ms;

// Qt leaves a write refused by the system as "Unknown error"; the system's own reason says more.
QString WriteFailure(const QFile& File, int Error)
{
    return Error != 0 ? QString::fromLocal8Bit(std::strerror(Error)) : File.errorString();
}

QString LocalError(const QString& Message)
{
    return kLocalErrorPrefix + Message + u'\'';
}

// libcurl and OpenSSL are C: an exception unwinding through their frames (memory that ran out in
// a callback) would end the program. Each callback does its work through this: a failure becomes
// Abort, the value that stops the transfer, and its reason is kept in Failure for the error text.
constexpr std::size_t kCallbackFailureSize = 160;

// libcurl's words for a connection that closed without a byte of reply.
constexpr char kEmptyReply[] = "Empty reply from server";

template <class Result, class Work>
Result Contained(char (&Failure)[kCallbackFailureSize], Result Abort, Work&& work) noexcept
{
    const auto keep = [&Failure](const char* Reason) {
        std::strncpy(Failure, Reason, kCallbackFailureSize - 1);
        Failure[kCallbackFailureSize - 1] = '\0';
    };
    try {
        return work();
    } catch (const std::bad_alloc&) {
        keep("There was not enough memory to take the reply.");
    } catch (const std::exception& error) {
        keep(error.what());
    } catch (...) {
        keep("The transfer failed for an unknown reason.");
    }
    return Abort;
}

// Header values travel on one line: a CR or LF inside one would start a header of the caller's
// choosing.
QByteArray HeaderLine(const QString& Name, const QString& Value)
{
    QString line = Name + QStringLiteral(": ") + Value;
    line.remove(u'\r');
    line.remove(u'\n');
    return platform::ToAnsi(line);
}

// libcurl drops a header given as "Name:" with nothing after it; "Name;" is its way of sending
// one with an empty value.
QByteArray CurlHeader(QByteArray Line)
{
    const qsizetype colon = Line.indexOf(':');
    if (colon > 0 && Line.mid(colon + 1).trimmed().isEmpty())
        return Line.left(colon) + ';';
    return Line;
}

QString FileNamePart(const QString& Name)
{
    const qsizetype slash = std::max(Name.lastIndexOf(u'/'), Name.lastIndexOf(u'\\'));
    return Name.mid(slash + 1);
}

struct SlistDeleter {
    void operator()(curl_slist* List) const { curl::slist_free_all(List); }
};
using CurlList = std::unique_ptr<curl_slist, SlistDeleter>;

// The certificate the server showed, kept when verifying it failed, so that the failure text can
// tell the user what they are asked to trust.
thread_local QString presentedCertificate;

QString X509NameText(const X509_NAME* Name)
{
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), BIO_free);
    X509_NAME_print_ex(bio.get(), Name, 0, XN_FLAG_ONELINE & ~ASN1_STRFLGS_ESC_MSB);
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio.get(), &data);
    return QString::fromUtf8(data, size);
}

QString Asn1TimeText(const ASN1_TIME* Time)
{
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), BIO_free);
    ASN1_TIME_print(bio.get(), Time);
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio.get(), &data);
    return QString::fromUtf8(data, size);
}

QString CertificateText(X509* Certificate)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    X509_digest(Certificate, EVP_sha256(), digest, &length);
    const QString fingerprint =
        QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(digest), int(length)).toHex(':').toUpper());
    return QStringLiteral("Certificate of %1, issued by %2, valid from %3 to %4, SHA-256 fingerprint %5")
        .arg(X509NameText(X509_get_subject_name(Certificate)), X509NameText(X509_get_issuer_name(Certificate)),
             Asn1TimeText(X509_get0_notBefore(Certificate)), Asn1TimeText(X509_get0_notAfter(Certificate)),
             fingerprint);
}

// The verdict is OpenSSL's own: a certificate whose text cannot be made (memory ran out) is still
// judged, and a refusal then only lacks its description.
int RecordServerCertificate(int PreverifyOk, X509_STORE_CTX* Store) noexcept
{
    try {
        if (X509_STORE_CTX_get_error_depth(Store) == 0 || (!PreverifyOk && presentedCertificate.isEmpty())) {
            if (X509* leaf = X509_STORE_CTX_get0_cert(Store))
                presentedCertificate = CertificateText(leaf);
        }
    } catch (...) {
        presentedCertificate.clear();
    }
    return PreverifyOk;
}

CURLcode WatchCertificate(CURL*, void* SslContext, void*) noexcept
{
    auto* context = static_cast<SSL_CTX*>(SslContext);
    SSL_CTX_set_verify(context, SSL_CTX_get_verify_mode(context), RecordServerCertificate);
    return CURLE_OK;
}

int PrepareSocket(void* Size, curl_socket_t Socket, curlsocktype) noexcept
{
    // A kept connection outlives its request: a program started meanwhile (a document opened)
    // must not inherit it and hold it open after this process closed it.
    fcntl(Socket, F_SETFD, fcntl(Socket, F_GETFD) | FD_CLOEXEC);
    const int size = *static_cast<const int*>(Size);
    setsockopt(Socket, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
    setsockopt(Socket, SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
    return CURL_SOCKOPT_OK;
}

void MailDownloadedFile(const QString& Path)
{
    const QString name = QFileInfo(Path).fileName();
    HandOverMails(QStringLiteral("The downloaded file could not be handed to the mail program."),
                  {{name, {}, {Path}, {name}, {}}}, nullptr);
}

// A reply kept in memory, held in the buffer of the text it becomes. Each byte of the code page is
// one character, so the bytes fill the front half of a buffer with room for their characters and
// widen in place once the reply is whole: a reply never costs more than its text, twice its size,
// where bytes and text side by side cost three times.
class ReplyText {
public:
    // Room for a declared length, made once before the first byte.
    void reserve(qint64 Bytes) { text_.reserve(qsizetype(Bytes)); }

    qint64 size() const { return bytes_; }

    // A reply of unknown length grows by a quarter at a time, never past Limit bytes.
    void append(const char* Data, qsizetype Length, qint64 Limit)
    {
        const qsizetype needed = bytes_ + Length;
        if (needed > text_.capacity())
            text_.reserve(std::max(needed, qsizetype(std::min<qint64>(Limit, text_.capacity() + text_.capacity() / 4))));
        std::memcpy(reinterpret_cast<char*>(text_.data()) + bytes_, Data, size_t(Length));
        bytes_ = needed;
        // Characters enough to cover the bytes, so any copy Qt makes of the buffer keeps them all.
        text_.resize((bytes_ + 1) / 2);
    }

    QString take()
    {
        if (bytes_ == 0)
            return {};
        text_.resize(bytes_);
        platform::WidenAnsiInPlace(reinterpret_cast<char16_t*>(text_.data()), bytes_);
        text_.squeeze();
        bytes_ = 0;
        return std::exchange(text_, QString());
    }

    void clear()
    {
        text_ = QString();
        bytes_ = 0;
    }

private:
    QString text_;
    qsizetype bytes_ = 0;
};

}  // namespace

// One try of the exchange and what it left behind.
struct TSVTPThread::Attempt {
    // Given back, its connections kept open, before the result is delivered: the next request,
    // which the result's handler may start, finds it free. The texts its options point to live
    // until then.
    TLentHandle handle;
    CurlList headerList;
    QList<QByteArray> optionTexts;
    CURL* curl = nullptr;
    CURLcode code = CURLE_OK;
    char curlError[CURL_ERROR_SIZE] = {};
    QByteArray statusLine;
    int statusCode = -1;
    QList<QByteArray> headers;
    ReplyText body;
    QByteArray postBody;
    int socketBuffer = 0;
    qint64 replyLimit = -1;  // the most of the reply kept in memory; -1: the reply goes to a file
    bool tooLarge = false;
    char callbackFailure[kCallbackFailureSize] = {};
    std::unique_ptr<QFile> file;  // the download's temporary file, or the upload's source
    QString writeError;           // why the download's file could not take the bytes
    QString target;               // the download's final name
    qint64 done = 0;
    qint64 total = 0;
    bool failed = false;
    bool emptyUpload = false;
    bool mayResend = false;      // the request only reads: libcurl may send it again
    int sendings = 0;            // of this try, libcurl's own second sending included
    bool resendRefused = false;  // libcurl's second sending was stopped before it went out
    // The uploaded file as it was opened: only that file, unchanged, is deleted after the upload.
    TKWFileStamp uploaded;
    QString errorText;
    QString deleteFailure;  // why the uploaded file (or DeleteFilename) stays after the upload

    void reset()
    {
        code = CURLE_OK;
        curlError[0] = '\0';
        statusLine.clear();
        statusCode = -1;
        headers.clear();
        body.clear();
        postBody.clear();
        file.reset();
        writeError.clear();
        done = 0;
        total = 0;
        failed = false;
        errorText.clear();
        deleteFailure.clear();
        tooLarge = false;
        callbackFailure[0] = '\0';
        sendings = 0;
        resendRefused = false;
    }

    // A second sending refused ends the try as a fresh connection closed without a reply ends
    // it, so the caller's handling of a lost reply applies unchanged. An upload's second sending
    // ends sooner, as libcurl cannot rewind the file it read (nothing else of ours is ever sent
    // twice, so no other rewind is asked for): the same refusal.
    void perform()
    {
        code = handle.Perform();
        if (resendRefused || code == CURLE_SEND_FAIL_REWIND) {
            code = CURLE_GOT_NOTHING;
            std::strncpy(curlError, kEmptyReply, CURL_ERROR_SIZE - 1);
            curlError[CURL_ERROR_SIZE - 1] = '\0';
        }
    }

    // Called before each sending of the request within one perform.
    static int OnSending(void* Self, char*, char*, int, int) noexcept
    {
        auto* a = static_cast<Attempt*>(Self);
        if (a->sendings++ == 0 || a->mayResend)
            return CURL_PREREQFUNC_OK;
        a->resendRefused = true;
        return CURL_PREREQFUNC_ABORT;
    }

    // A short count stops the transfer in every one of these.
    static size_t OnHeader(char* Data, size_t Size, size_t Count, void* Self) noexcept
    {
        auto* a = static_cast<Attempt*>(Self);
        return Contained(a->callbackFailure, size_t(0), [&] { return a->TakeHeader(Data, Size * Count); });
    }

    static size_t OnBody(char* Data, size_t Size, size_t Count, void* Self) noexcept
    {
        auto* a = static_cast<Attempt*>(Self);
        return Contained(a->callbackFailure, size_t(0), [&] { return a->TakeBody(Data, Size * Count); });
    }

    static size_t OnFileBody(char* Data, size_t Size, size_t Count, void* Self) noexcept
    {
        auto* a = static_cast<Attempt*>(Self);
        return Contained(a->callbackFailure, size_t(0), [&] { return a->WriteBody(Data, Size * Count); });
    }

    static size_t OnUploadRead(char* Buffer, size_t Size, size_t Count, void* Self) noexcept
    {
        auto* a = static_cast<Attempt*>(Self);
        return Contained(a->callbackFailure, size_t(CURL_READFUNC_ABORT), [&] {
            const qint64 read = a->file->read(Buffer, qint64(Size * Count));
            return read < 0 ? size_t(CURL_READFUNC_ABORT) : size_t(read);
        });
    }

    size_t TakeHeader(const char* Data, size_t Length)
    {
        QByteArray line(Data, qsizetype(Length));
        while (line.endsWith('\n') || line.endsWith('\r'))
            line.chop(1);
        // Interim replies (100 Continue, a proxy's CONNECT) come first: the last status line wins.
        if (line.startsWith("HTTP/")) {
            statusLine = line;
            headers.clear();
            const QList<QByteArray> parts = line.split(' ');
            bool ok = false;
            const int number = parts.size() > 1 ? parts[1].toInt(&ok) : 0;
            statusCode = ok ? number : -1;
        } else if (!line.isEmpty()) {
            headers.append(line);
            // A reply announced larger than the bound fails before a byte of it is waited for.
            if (replyLimit >= 0 && DeclaredLength(line) > replyLimit) {
                tooLarge = true;
                return 0;
            }
        }
        return Length;
    }

    size_t TakeBody(const char* Data, size_t Length)
    {
        if (replyLimit >= 0 && qint64(Length) > replyLimit - body.size()) {
            tooLarge = true;
            body.clear();
            return 0;
        }
        // The header has already refused a declared length past the bound.
        if (body.size() == 0 && contentLength() > 0)
            body.reserve(contentLength());
        body.append(Data, qsizetype(Length), replyLimit >= 0 ? replyLimit : std::numeric_limits<qint64>::max());
        return Length;
    }

    size_t WriteBody(const char* Data, size_t Length)
    {
        errno = 0;
        const qint64 written = file->write(Data, qint64(Length));
        if (written == qint64(Length))
            return Length;
        writeError = WriteFailure(*file, errno);
        return 0;
    }

    // The length a "Content-Length" header line declares; -1 for any other line.
    static qint64 DeclaredLength(const QByteArray& Line)
    {
        static constexpr QByteArrayView kName = "Content-Length:";
        if (Line.size() < kName.size() || QByteArrayView(Line).first(kName.size()).compare(kName, Qt::CaseInsensitive) != 0)
            return -1;
        const QByteArray value = Line.mid(kName.size()).trimmed();
        bool ok = false;
        const qint64 length = value.toLongLong(&ok);
        if (ok)
            return length;
        // Digits too many for a number are larger than any bound; anything else is not a length,
        // and libcurl refuses the reply as malformed with its own reason.
        const bool digitsOnly = !value.isEmpty() && std::all_of(value.begin(), value.end(), [](char C) { return C >= '0' && C <= '9'; });
        return digitsOnly ? std::numeric_limits<qint64>::max() : -1;
    }

    // Whether the connection was made and the request had started to go out.
    bool connected() const
    {
        curl_off_t pretransfer = 0;
        curl::easy_getinfo(curl, CURLINFO_PRETRANSFER_TIME_T, &pretransfer);
        return pretransfer > 0;
    }

    qint64 contentLength() const
    {
        curl_off_t length = -1;
        curl::easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        return length;
    }

    QString headerValue(const QString& Name) const
    {
        for (const QByteArray& line : headers) {
            const QString text = platform::FromAnsi(line);
            const qsizetype colon = text.indexOf(u':');
            if (colon > 0 && QStringView(text).left(colon).trimmed().compare(Name, Qt::CaseInsensitive) == 0)
                return text.mid(colon + 1).trimmed();
        }
        return {};
    }
};

TSVTPThread::TSVTPThread(TSVTP* Component, TSVTPRequest Request, QProgressBar* PB, bool HasWindow)
    : component_(Component)
    , pb_(PB)
    , request_(std::move(Request))
    , hasWindow_(HasWindow)
    , showsProgress_(HasWindow || PB != nullptr)
{
    ++liveWorkers;
    setAutoDelete(false);
}

TSVTPThread::~TSVTPThread()
{
    TakeOver(this);
    --liveWorkers;
}

int TSVTPThread::LiveCount()
{
    return liveWorkers.load();
}

bool TSVTPThread::LetLastWorkersEnd(std::chrono::milliseconds Bound)
{
    const QDeadlineTimer deadline(Bound);
    for (;;) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (LiveCount() == 0)
            return true;
        if (deadline.hasExpired()) {
            qCWarning(lcRequest) << LiveCount() << "request(s) still ran" << Bound.count()
                                 << "ms after the program's loop ended; the program ends under them";
            return false;
        }
        QThread::msleep(5);
    }
}

int TSVTPThread::SocketBufferFor(const QString& Host)
{
    return IsLocalAddress(Host) ? kLocalSocketBuffer : kRemoteSocketBuffer;
}

void TSVTPThread::Stop()
{
    component_ = nullptr;
    {
        std::lock_guard lock(waitMutex_);
        stop_.store(true);
    }
    waitChanged_.notify_all();
}

bool TSVTPThread::WaitUnlessStopped(std::chrono::milliseconds Duration)
{
    std::unique_lock lock(waitMutex_);
    return !waitChanged_.wait_for(lock, Duration, [this] { return stop_.load(); });
}

template <class Step>
void TSVTPThread::OnMainThread(Step&& step)
{
    mainThreadStep_ = std::forward<Step>(step);
    HandOver(this);
    QMetaObject::invokeMethod(this, "RunMainThreadStep", Qt::BlockingQueuedConnection);
    TakeOver(this);
    mainThreadStep_ = nullptr;
}

void TSVTPThread::RunMainThreadStep()
{
    TakeOver(this);
    mainThreadStep_();
    HandOver(this);
}

void TSVTPThread::ShowHourglass()
{
    SetScreenCursor(Qt::WaitCursor);
}

void TSVTPThread::Start()
{
    HandOver(this);
    WorkerPool().start(this);
}

QThreadPool& WorkerPool()
{
    static QThreadPool* pool = [] {
        auto* threads = new QThreadPool;
        // A stalled transfer holds its thread: the pool must never make another request queue
        // behind it.
        threads->setMaxThreadCount(std::numeric_limits<int>::max());
        return threads;
    }();
    return *pool;
}

QString RequestURL(const TSVServer& Server, bool Upload)
{
    if (!Server.URL.isEmpty())
        return Server.URL;
    const QString host = Upload ? Server.DocServer : Server.Server;
    const QString scheme = Server.SSL ? QStringLiteral("HTTPS://") : QStringLiteral("HTTP://");
    if (!Server.MethodDoc.isEmpty()) {
        QString doc = Server.MethodDoc;
        const qsizetype doubled = doc.indexOf(QStringLiteral("//"));
        if (doubled >= 0)
            doc.replace(doubled, 2, QStringLiteral("/"));
        return scheme + host + u'/' + doc;
    }
    const int port = Upload ? Server.DocPort : Server.Port;
    return scheme + host + u':' + QString::number(port) + u'/' + QString::number(Ord(Server.Method));
}

QString SVTPStalledText(std::chrono::seconds StallTime)
{
    return QStringLiteral("The connection to the server was given up because nothing moved on it for %1 seconds.  "
                          "The server may be overloaded or stopped, or the network connection was lost.  "
                          "Please try again later.")
        .arg(StallTime.count());
}

QString SVTPReplyTooLargeText(qint64 Limit)
{
    return QStringLiteral("The reply is too large: the server sent more than %1 MB, the most a request takes.  "
                          "Please narrow the request (search with more criteria) and try again.")
        .arg(Limit / (1024 * 1024));
}

void TSVTPThread::run()
{
    TakeOver(this);
    // Named once: the pool's threads serve request after request.
    thread_local const bool named = pthread_setname_np(pthread_self(), "SVTPThread") == 0;
    Q_UNUSED(named);
    // Ends with the result on its way to the main thread, which then deletes this object.
    Execute();
}

void TSVTPThread::Execute()
{
    // Nothing to wait for: the cursor changes while the connection is being made, and the
    // change reaches the main thread before the result does.
    if (request_.Hourglass)
        QMetaObject::invokeMethod(this, "ShowHourglass", Qt::QueuedConnection);
    Attempt a;
    RunAttempts(a);
    a.handle.GiveBack();
    a.curl = nullptr;
    Deliver(a);
}

// False, with the attempt failed, when libcurl could not make the handle.
bool TSVTPThread::HandleMade(Attempt& A)
{
    A.curl = A.handle.get();
    if (A.curl != nullptr)
        return true;
    A.failed = true;
    A.errorText = LocalError(QStringLiteral("The HTTP client could not be started."));
    return false;
}

void TSVTPThread::RunAttempts(Attempt& A)
{
    A.handle.Borrow(ConnectionSetup());
    if (!HandleMade(A))
        return;
    // Keeps a text an option points to for as long as the handle.
    const auto keep = [&A](QByteArray text) { return A.optionTexts.emplace_back(std::move(text)).constData(); };
    const TSVServer& server = request_.Server;
    const bool upload = request_.Exchange == TSVTPExchange::Upload;
    const QString host = upload ? server.DocServer : server.Server;

    CURL* c = A.curl;
    curl::easy_setopt(c, CURLOPT_URL, keep(RequestURL(server, upload).toUtf8()));
    curl::easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl::easy_setopt(c, CURLOPT_ERRORBUFFER, A.curlError);
    // The success test wants the exact status line of HTTP/1.1; a TLS server would otherwise
    // be offered HTTP/2.
    curl::easy_setopt(c, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1));
    if (request_.Server.IPv4Only)
        curl::easy_setopt(c, CURLOPT_IPRESOLVE, long(CURL_IPRESOLVE_V4));
    curl::easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    curl::easy_setopt(c, CURLOPT_BUFFERSIZE, kReceiveBuffer);
    curl::easy_setopt(c, CURLOPT_UPLOAD_BUFFERSIZE, kUploadBuffer);
    A.socketBuffer = SocketBufferFor(host);
    curl::easy_setopt(c, CURLOPT_SOCKOPTFUNCTION, PrepareSocket);
    curl::easy_setopt(c, CURLOPT_SOCKOPTDATA, &A.socketBuffer);
    // No bound on the whole exchange: a large transfer on a slow line takes as long as it takes.
    // What is bounded is a connection not made, a peer that vanished and a transfer standing still.
    curl::easy_setopt(c, CURLOPT_CONNECTTIMEOUT, kConnectTimeout);
    curl::easy_setopt(c, CURLOPT_TCP_KEEPALIVE, 1L);
    curl::easy_setopt(c, CURLOPT_TCP_KEEPIDLE, kKeepAliveIdle);
    curl::easy_setopt(c, CURLOPT_TCP_KEEPINTVL, kKeepAliveInterval);
    curl::easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, kLeastSpeed);
    curl::easy_setopt(c, CURLOPT_LOW_SPEED_TIME, long(request_.StallTime.count()));
    if (request_.Exchange != TSVTPExchange::File)
        A.replyLimit = request_.ReplyLimit;

    curl::easy_setopt(c, CURLOPT_USERAGENT, keep(platform::ToAnsi(request_.UserAgent)));
    if (request_.Login.BasicAuthentication) {
        curl::easy_setopt(c, CURLOPT_HTTPAUTH, long(CURLAUTH_BASIC));
        curl::easy_setopt(c, CURLOPT_USERNAME, keep(platform::ToAnsi(request_.Login.UN)));
        curl::easy_setopt(c, CURLOPT_PASSWORD, keep(platform::ToAnsi(request_.Login.Pwd)));
    }
    const TSVProxy& proxy = request_.Proxy;
    // An empty proxy also keeps libcurl from taking one from the environment.
    curl::easy_setopt(c, CURLOPT_PROXY, keep(platform::ToAnsi(proxy.Server)));
    if (!proxy.Server.isEmpty()) {
        curl::easy_setopt(c, CURLOPT_PROXYPORT, long(proxy.Port));
        curl::easy_setopt(c, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
        if (proxy.BasicAuthentication) {
            curl::easy_setopt(c, CURLOPT_PROXYAUTH, long(CURLAUTH_BASIC));
            curl::easy_setopt(c, CURLOPT_PROXYUSERNAME, keep(platform::ToAnsi(proxy.UN)));
            curl::easy_setopt(c, CURLOPT_PROXYPASSWORD, keep(platform::ToAnsi(proxy.Pwd)));
        }
    }
    if (server.SSL) {
        curl::easy_setopt(c, CURLOPT_SSL_CTX_FUNCTION, WatchCertificate);
        // A pinned key stands in for a public authority the server's certificate lacks; the
        // host name is checked all the same.
        if (!request_.PinnedPublicKey.isEmpty()) {
            curl::easy_setopt(c, CURLOPT_PINNEDPUBLICKEY, keep(request_.PinnedPublicKey.toLatin1()));
            curl::easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 0L);
        }
    }

    QList<QByteArray> lines;
    for (const QString& header : server.RequestHeaders) {
        QString line = header;
        line.remove(u'\r');
        line.remove(u'\n');
        lines.append(platform::ToAnsi(line));
    }
    if (server.URL.isEmpty()) {
        lines.append(HeaderLine(QStringLiteral("DB"), request_.Login.DB));
        lines.append(HeaderLine(QStringLiteral("LOID"), QString::number(request_.LayoutID)));
    }
    if (request_.Portal) {
        lines.append(HeaderLine(QStringLiteral("LocalKey"), request_.LocalKey));
        lines.append(HeaderLine(QStringLiteral("Company"), request_.Company));
        lines.append(HeaderLine(QStringLiteral("LocalDB"), request_.LocalDB));
    }
    if (request_.Login.Pwd == request_.WindowsLoginSentinel)
        lines.append(HeaderLine(QStringLiteral("WAuth"), QStringLiteral("1")));
    if (upload) {
        const QString name = request_.UploadName.isEmpty() ? request_.FileName : request_.UploadName;
        lines.append(HeaderLine(QStringLiteral("Filename"), FileNamePart(name)));
    }
    if (!server.URL.isEmpty())
        lines.append("Content-Type: text/xml; charset=utf-8");
    curl_slist* list = nullptr;
    for (const QByteArray& line : lines)
        list = curl::slist_append(list, CurlHeader(line).constData());
    // Headers libcurl would add of its own: the server reads the body without a form type, and
    // some servers stall on "Expect".
    list = curl::slist_append(list, "Expect:");
    if (server.URL.isEmpty())
        list = curl::slist_append(list, "Content-Type:");
    else
        list = curl::slist_append(list, "Accept:");
    A.headerList.reset(list);
    curl::easy_setopt(c, CURLOPT_HTTPHEADER, list);

    curl::easy_setopt(c, CURLOPT_HEADERFUNCTION, &Attempt::OnHeader);
    curl::easy_setopt(c, CURLOPT_HEADERDATA, &A);
    curl::easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl::easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &TSVTPThread::TransferInfo);
    curl::easy_setopt(c, CURLOPT_XFERINFODATA, this);
    // libcurl sends a request again on a new connection when the kept connection it went out on
    // closes without a byte of reply. The server may have acted on it before it closed, and the
    // component cannot tell a search from a create (both post to a method number): sent twice, a
    // record or a document would be made twice. So only a GET, which reads, may go again; libcurl
    // asks before every sending, and any other request's second one is refused and fails as a
    // lost reply does.
    A.mayResend = SentAsGet();
    curl::easy_setopt(c, CURLOPT_PREREQFUNCTION, &Attempt::OnSending);
    curl::easy_setopt(c, CURLOPT_PREREQDATA, &A);
    attempt_ = &A;

    if (Stopped())
        return;
    for (;;) {
        RunAttempt(A);
        if (A.statusCode != 497 || !request_.DatabaseRetry || Stopped())
            break;
        DiscardPartialDownload(A);
        // The reply's last bytes, left for a delivery that comes only after the wait.
        if (showsProgress_)
            QueueProgress(A);
        qCDebug(lcRequest) << "The database is unavailable; asking again in" << request_.DatabaseRetryDelay.count()
                           << "ms";
        if (!WaitUnlessStopped(request_.DatabaseRetryDelay))
            break;
        A.handle.Renew();
        if (!HandleMade(A))
            return;
    }
    FinishFailure(A);
}

// A document's path with no caller's address is fetched with a GET; everything else is posted.
bool TSVTPThread::SentAsGet() const
{
    const TSVServer& server = request_.Server;
    if (server.MethodDoc.isEmpty())
        return false;
    return request_.Exchange == TSVTPExchange::File
           || (request_.Exchange == TSVTPExchange::Data && server.URL.isEmpty());
}

// Everything a connection is made under that must match before a request may reuse it: the pinned
// key (and with it whether the trust store checked the peer), the proxy and its credentials, the
// login. Hashed, so no password is kept in the clear for as long as the connection.
QByteArray TSVTPThread::ConnectionSetup() const
{
    const TSVProxy& proxy = request_.Proxy;
    const TSVLogin& login = request_.Login;
    const QStringList parts = {request_.PinnedPublicKey,
                               proxy.Server,
                               QString::number(proxy.Port),
                               QString::number(int(proxy.BasicAuthentication)),
                               proxy.UN,
                               proxy.Pwd,
                               QString::number(int(login.BasicAuthentication)),
                               login.UN,
                               login.Pwd};
    return QCryptographicHash::hash(parts.join(QChar(0)).toUtf8(), QCryptographicHash::Sha256);
}

void TSVTPThread::RunAttempt(Attempt& A)
{
    A.reset();
    lastUpdate_ = std::chrono::steady_clock::now() - 24h;
    lastDone_ = -1;
    attemptStart_ = std::chrono::steady_clock::now();
    presentedCertificate.clear();
    UpdateCancelButton(true);
    switch (request_.Exchange) {
    case TSVTPExchange::Data: {
        if (!request_.Server.URL.isEmpty()) {
            for (const QString& line : request_.PostParams)
                A.postBody += line.toUtf8() + "\r\n";
        } else {
            A.postBody = platform::ToAnsi(WriteCommaText(request_.PostParams));
        }
        curl::easy_setopt(A.curl, CURLOPT_WRITEFUNCTION, &Attempt::OnBody);
        curl::easy_setopt(A.curl, CURLOPT_WRITEDATA, &A);
        if (SentAsGet()) {
            curl::easy_setopt(A.curl, CURLOPT_HTTPGET, 1L);
        } else {
            curl::easy_setopt(A.curl, CURLOPT_POSTFIELDS, A.postBody.constData());
            curl::easy_setopt(A.curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(A.postBody.size()));
        }
        A.perform();
        A.total = A.body.size();
        break;
    }
    case TSVTPExchange::File:
        RunDownload(A);
        break;
    case TSVTPExchange::Upload:
        RunUpload(A);
        break;
    }
    if (A.failed)
        return;
    const bool errorStatus = A.code == CURLE_OK && (A.statusCode < 200 || A.statusCode > 299);
    if (A.code != CURLE_OK)
        SetFailureFromError(A);
    else if (errorStatus)
        SetFailureFromStatus(A);
    else
        ApplySuccessTest(A);
}

void TSVTPThread::RunDownload(Attempt& A)
{
    QString target = request_.SaveAs.Filename;
    target.replace(QStringLiteral("//"), QStringLiteral("/"));
    A.target = target;
    const QString folder = QFileInfo(target).absolutePath();
    std::error_code error;
    std::filesystem::create_directories(QFile::encodeName(folder).toStdString(), error);
    if (error) {
        A.failed = true;
        A.errorText = QStringLiteral("Failed to recursively create folder path '") + folder + u'\''
                      + QStringLiteral(":  ") + QString::fromStdString(error.message());
        return;
    }
    // The reply goes to a file beside the target and replaces it only when whole, so a failed or
    // cancelled download leaves the file that was there.
    auto temporary =
        std::make_unique<QTemporaryFile>(folder + QStringLiteral("/.") + QFileInfo(target).fileName()
                                         + QStringLiteral(".XXXXXX.part"));
    temporary->setAutoRemove(false);
    if (!temporary->open()) {
        A.failed = true;
        A.errorText = LocalError(temporary->errorString());
        return;
    }
    A.file = std::move(temporary);
    curl::easy_setopt(A.curl, CURLOPT_WRITEFUNCTION, &Attempt::OnFileBody);
    curl::easy_setopt(A.curl, CURLOPT_WRITEDATA, &A);
    if (SentAsGet()) {
        curl::easy_setopt(A.curl, CURLOPT_HTTPGET, 1L);
    } else {
        A.postBody = platform::ToAnsi(WriteCommaText(request_.PostParams));
        curl::easy_setopt(A.curl, CURLOPT_POSTFIELDS, A.postBody.constData());
        curl::easy_setopt(A.curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(A.postBody.size()));
    }
    A.perform();
    // The last bytes wait in the file's buffer: a full disk may refuse them only now.
    errno = 0;
    if (A.writeError.isEmpty() && !A.file->flush())
        A.writeError = WriteFailure(*A.file, errno);
    A.total = A.file->size();
    A.file->close();
    if (!A.writeError.isEmpty() && !Cancelled() && !Stopped()) {
        A.failed = true;
        A.errorText = QStringLiteral("The download could not be written to '%1': %2.  Any earlier file of that name "
                                     "is kept as it was.")
                          .arg(target, A.writeError);
    }
}

void TSVTPThread::RunUpload(Attempt& A)
{
    if (!OpenUpload(A))
        return;
    A.total = A.file->size();
    if (A.total == 0) {
        A.failed = true;
        A.emptyUpload = true;
        A.errorText = EmptyUploadText(request_.FileName);
        if (!request_.Unattended) {
            const QString folder = QFileInfo(request_.FileName).absolutePath();
            OnMainThread([folder] { ShellOpenFolder(folder); });
        }
        return;
    }
    A.uploaded = OpenFileStampOf(A.file->handle());
    curl::easy_setopt(A.curl, CURLOPT_POST, 1L);
    curl::easy_setopt(A.curl, CURLOPT_READFUNCTION, &Attempt::OnUploadRead);
    curl::easy_setopt(A.curl, CURLOPT_READDATA, &A);
    curl::easy_setopt(A.curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(A.total));
    curl::easy_setopt(A.curl, CURLOPT_WRITEFUNCTION, &Attempt::OnBody);
    curl::easy_setopt(A.curl, CURLOPT_WRITEDATA, &A);
    A.perform();
    A.file->close();
}

// A file that cannot be opened (gone, unreadable) fails at once with the system's reason: only a
// file another program is still writing is in use, and worth the user's time to close.
bool TSVTPThread::OpenUpload(Attempt& A)
{
    A.file = std::make_unique<QFile>();
    std::optional<platform::FileIdentity> identity;
    if (request_.UploadIdentity.IsSet())
        identity = platform::FileIdentity{request_.UploadIdentity.Device, request_.UploadIdentity.Inode};
    QString refusal = OpenUploadSource(*A.file, request_.FileName, identity, QIODevice::Unbuffered);
    if (!refusal.isEmpty()) {
        qCWarning(lcRequest) << "Not uploaded:" << request_.FileName << refusal;
        refusal[0] = refusal[0].toUpper();
        A.failed = true;
        A.errorText = LocalError(refusal);
        return false;
    }
    if (!platform::fileInUse(request_.FileName))
        return true;
    if (request_.Unattended) {
        A.failed = true;
        A.errorText = kStillInUseText;
        return false;
    }
    OnMainThread([] { platform::Dialogs::warnTopMost(kLockedFileText); });
    const auto deadline = std::chrono::steady_clock::now() + request_.FileWaitTime;
    while (platform::fileInUse(request_.FileName)) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left <= std::chrono::milliseconds::zero() || !WaitUnlessStopped(std::min(left, kInUseRetryPause))) {
            A.failed = true;
            A.errorText = kStillInUseText;
            return false;
        }
    }
    return true;
}

void TSVTPThread::ApplySuccessTest(Attempt& A)
{
    if (request_.Exchange == TSVTPExchange::File && A.total == 0) {
        A.failed = true;
        A.errorText = kNoValidResourceText;
        return;
    }
    if (A.statusCode != 200 || A.statusLine != "HTTP/1.1 200 OK") {
        A.failed = true;
        QString text = platform::FromAnsi(A.statusLine);
        const qsizetype okPrefix = text.indexOf(QStringLiteral("HTTP/1.1 200 "), 0, Qt::CaseInsensitive);
        if (okPrefix >= 0)
            text.remove(okPrefix, 13);
        A.errorText = text;
        return;
    }
    answered_.store(true);
    if (request_.Exchange == TSVTPExchange::File)
        FinishDownload(A);
    else if (request_.Exchange == TSVTPExchange::Upload && request_.DeleteAfterUpload)
        DeleteUploadedFile(A);
    if (request_.Exchange != TSVTPExchange::Upload && showsProgress_) {
        A.done = A.total;
        NoteProgress(A);
    }
}

void TSVTPThread::FinishDownload(Attempt& A)
{
    // A reply without a Content-Length cannot be told from one cut short, so its file is kept
    // but neither renamed nor opened nor mailed.
    const bool whole = A.contentLength() == A.total;
    QString target = A.target;
    if (whole && !request_.SaveAs.RenameFromResponseHeader.isEmpty()) {
        const QString name = PlainFileName(A.headerValue(request_.SaveAs.RenameFromResponseHeader));
        if (!name.isEmpty())
            target = QFileInfo(A.target).absoluteDir().filePath(name);
    }
    // A download is the user's file like any other, shared as the user's files are (an export
    // folder is carried to others), not owner-only as its temporary file was.
    if (!platform::giveTargetPermissions(A.file->fileName(), target))
        qCWarning(lcRequest) << "The downloaded file keeps the permissions of its temporary file:" << target;
    std::error_code error;
    std::filesystem::rename(QFile::encodeName(A.file->fileName()).toStdString(),
                            QFile::encodeName(target).toStdString(), error);
    if (error) {
        A.failed = true;
        A.errorText = LocalError(QString::fromStdString(error.message()));
        return;
    }
    A.file.reset();
    if (!whole)
        return;
    const bool open = request_.SaveAs.ExecuteOnComplete;
    const bool mail = request_.SaveAs.EMailOnComplete;
    if (open || mail) {
        OnMainThread([&] {
            if (open)
                ShellOpenFile(target);
            if (mail)
                MailDownloadedFile(target);
        });
    }
}

void TSVTPThread::SetFailureFromError(Attempt& A)
{
    if (Cancelled() || Stopped())
        return;
    A.failed = true;
    if (A.tooLarge) {
        A.errorText = SVTPReplyTooLargeText(A.replyLimit);
        return;
    }
    if (A.callbackFailure[0] != '\0') {
        A.errorText = LocalError(QString::fromLocal8Bit(A.callbackFailure));
        return;
    }
    long osError = 0;
    curl::easy_getinfo(A.curl, CURLINFO_OS_ERRNO, &osError);
    switch (A.code) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        A.errorText = kSVTPErrorHostNotFound.toString();
        return;
    case CURLE_COULDNT_CONNECT:
        if (osError == ECONNREFUSED) {
            A.errorText = kSVTPErrorConnectionRefused.toString();
            return;
        }
        if (osError == ETIMEDOUT || osError == EHOSTUNREACH || osError == ENETUNREACH) {
            A.errorText = kSVTPErrorHostUnreachable.toString();
            return;
        }
        break;
    case CURLE_OPERATION_TIMEDOUT:
        // A connection made (the request about to go out or gone) that then timed out stood still.
        A.errorText = A.connected() ? SVTPStalledText(request_.StallTime) : kSVTPErrorHostUnreachable.toString();
        return;
    case CURLE_SSL_CONNECT_ERROR:
        // The login tells this failure apart by its text and offers to go on without SSL.
        A.errorText = LocalError(QStringLiteral("Error connecting with SSL."));
        return;
    default:
        break;
    }
    QString message = QString::fromLocal8Bit(A.curlError);
    if (message.isEmpty())
        message = QString::fromLatin1(curl::easy_strerror(A.code));
    const bool certificateRefused = A.code == CURLE_PEER_FAILED_VERIFICATION
                                    || A.code == CURLE_SSL_PINNEDPUBKEYNOTMATCH;
    if (certificateRefused && !presentedCertificate.isEmpty())
        message += QStringLiteral(".  ") + presentedCertificate;
    A.errorText = LocalError(message);
}

// An error status is the server's answer, not the transport's: its status line is the message.
void TSVTPThread::SetFailureFromStatus(Attempt& A)
{
    if (Cancelled() || Stopped())
        return;
    A.failed = true;
    const QString message = platform::FromAnsi(A.statusLine);
    if (message == u"HTTP/1.1 499 Invalid DB")
        A.errorText = kSVTPErrorInvalidDB.toString();
    else if (message == u"HTTP/1.1 499 Access Denied")
        A.errorText = kSVTPErrorAccessDenied.toString();
    else if (A.statusCode == 499)
        A.errorText = kServerErrorPrefix + message.mid(13) + u'\'';
    else if (A.statusCode == 497 && !request_.DatabaseRetry)
        A.errorText = kDatabaseUnavailableText;
    else if (A.statusCode != 497)
        A.errorText = LocalError(message);
}

void TSVTPThread::DiscardPartialDownload(Attempt& A)
{
    if (request_.Exchange == TSVTPExchange::File && A.file)
        QFile::remove(A.file->fileName());
    A.file.reset();
}

void TSVTPThread::FinishFailure(Attempt& A)
{
    if (A.failed && A.errorText.isEmpty())
        A.errorText = platform::FromAnsi(A.statusLine);
    const bool download = request_.Exchange == TSVTPExchange::File;
    QString partial;
    if (download && A.file)
        partial = A.file->fileName();
    A.file.reset();
    if (A.failed) {
        if (!partial.isEmpty() && request_.SaveAs.DeleteOnError)
            QFile::remove(partial);
        if (A.errorText.isEmpty()) {
            A.errorText = QStringLiteral("Remote call to '") + request_.Server.MethodText + u'\''
                          + (A.done == A.total ? QStringLiteral(" failed.  The server did not return a response "
                                                                "indicating the source of the failure.")
                                               : QStringLiteral(" failed.  The transmission was terminated "
                                                                "prematurely.  The most probable cause is network "
                                                                "failure, but the source cannot be determined."));
        }
    }
    if ((Stopped() || Cancelled()) && !partial.isEmpty() && request_.SaveAs.DeleteOnCancel)
        QFile::remove(partial);
}

void TSVTPThread::DeleteUploadedFile(Attempt& A)
{
    const QString path = request_.DeleteFilename.isEmpty() ? request_.FileName : request_.DeleteFilename;
    if (request_.DeleteFilename.isEmpty() && (!A.uploaded.IsSet() || FileStampOf(path) != A.uploaded)) {
        qCWarning(lcRequest) << "The uploaded file was replaced or changed during the upload and is kept:" << path;
        A.deleteFailure = QStringLiteral("it was replaced or changed during the upload");
        return;
    }
    if (request_.DeleteFilenameStamp.IsSet() && FileStampOf(path) != request_.DeleteFilenameStamp) {
        qCWarning(lcRequest) << "The file changed after the copy that was uploaded and is kept:" << path;
        A.deleteFailure = QStringLiteral("it changed after the copy that was uploaded");
        return;
    }
    if (request_.Unattended) {
        // The caller, told why the file stays, tries the delete again at its own pace.
        A.deleteFailure = DeleteFileOrRecycleQuietly(path, request_.SendToRecycleBin);
        return;
    }
    RemovalTries tries;
    if (RemoveUntil(path, std::chrono::steady_clock::now() + request_.FileWaitTime, tries))
        return;
    const QString text = u'\'' + path + u'\'' + QStringLiteral(" has been marked for deletion.  ")
                         + QStringLiteral("However, the file is either currently in use or is read-only and cannot "
                                          "be deleted.  ")
                         + QStringLiteral("After closing this message, attempts to delete the file will continue for "
                                          "the next 10 seconds.  Please close the file or remove the read-only "
                                          "attribute within the allotted time to allow deletion.");
    OnMainThread([&text] { platform::Dialogs::warnTopMost(text); });
    if (RemoveUntil(path, std::chrono::steady_clock::now() + request_.FileWaitTime, tries))
        return;
    qCWarning(lcRequest) << "The uploaded file could not be deleted in" << tries.failed << "tries:" << path << ":"
                         << tries.lastFailure;
    A.deleteFailure = tries.lastFailure;
}

// Tried ten times a second, so only the first failure is logged here; the caller logs the last.
bool TSVTPThread::RemoveUntil(const QString& Path, std::chrono::steady_clock::time_point Deadline,
                              RemovalTries& Tries)
{
    for (;;) {
        const QString failure = DeleteFileOrRecycleQuietly(Path, request_.SendToRecycleBin);
        if (!QFileInfo::exists(Path)) {
            if (Tries.failed > 0)
                qCInfo(lcRequest) << "The uploaded file was deleted after" << Tries.failed << "failed tries:" << Path;
            return true;
        }
        Tries.lastFailure = failure;
        if (++Tries.failed == 1)
            qCWarning(lcRequest) << "Cannot delete the uploaded file yet; trying again:" << Path << ":" << failure;
        if (std::chrono::steady_clock::now() >= Deadline)
            return false;
        std::this_thread::sleep_for(kDeleteRetryPause);
    }
}

static_assert(std::is_same_v<curl_off_t, std::int64_t>);

int TSVTPThread::TransferInfo(void* Worker, std::int64_t DownloadTotal, std::int64_t DownloadNow, std::int64_t,
                              std::int64_t UploadNow) noexcept
{
    auto* worker = static_cast<TSVTPThread*>(Worker);
    Attempt& a = *worker->attempt_;
    return Contained(a.callbackFailure, 1, [&] {
        const bool upload = worker->request_.Exchange == TSVTPExchange::Upload;
        if (!upload && a.total <= 0)
            a.total = DownloadTotal > 0 ? DownloadTotal : -1;
        // An upload's reply is not what the user waits for: only the bytes sent count.
        return worker->HandleWork(a, upload ? UploadNow : DownloadNow) ? 0 : 1;
    });
}

bool TSVTPThread::HandleWork(Attempt& A, qint64 Done)
{
    A.done = Done;
    if (Stopped() || Cancelled())
        return false;
    if (!showsProgress_)
        return true;
    NoteProgress(A);
    const auto now = std::chrono::steady_clock::now();
    const auto sinceUpdate = now - lastUpdate_;
    // libcurl also calls while no data moves; now and then such a call has the transfer window
    // looked at, so a Cancel is seen even when the server has stalled.
    if (Done == lastDone_ && (!hasWindow_ || sinceUpdate < kIdleCancelCheck))
        return true;
    // A reply's last bytes end its transfer: the result's delivery, right after, shows them.
    const bool whole = A.total > 0 && Done >= A.total;
    if (whole && request_.Exchange != TSVTPExchange::Upload)
        return true;
    // An upload's last bytes are always shown, however soon after the update before: its reply
    // may be long in coming.
    if (!whole && sinceUpdate < std::max(std::chrono::milliseconds(request_.RefreshRate), kLeastProgressInterval))
        return true;
    // A bar alone shows nothing new before the first byte of a transfer whose size is known.
    if (!hasWindow_ && (A.total <= 0 || Done <= 0))
        return true;
    lastUpdate_ = now;
    lastDone_ = Done;
    QueueProgress(A);
    return true;
}

void TSVTPThread::NoteProgress(const Attempt& A)
{
    shownDone_.store(A.done);
    shownTotal_.store(A.total);
    shownStart_.store(attemptStart_.time_since_epoch().count());
}

// The transfer never waits for the window: waiting for a busy main thread on every chunk would
// hold a large upload at half of what the connection moves.
void TSVTPThread::QueueProgress(const Attempt& A)
{
    NoteProgress(A);
    if (!progressQueued_.exchange(true))
        QMetaObject::invokeMethod(this, "ShowProgress", Qt::QueuedConnection);
}

void TSVTPThread::ShowProgress()
{
    progressQueued_.store(false);
    if (component_ == nullptr)
        return;
    TSVTPUIFrm* window = component_->TransferWindow();
    if (window != nullptr && window->CancelRequested()) {
        cancelled_.store(true);
        return;
    }
    const qint64 done = shownDone_.load();
    const qint64 total = shownTotal_.load();
    if (total <= 0)
        return;
    const int percent = int(done * 100 / total);
    if (pb_)
        pb_->setValue(percent);
    if (window != nullptr) {
        const QString shownName =
            request_.Exchange == TSVTPExchange::Upload ? request_.FileName : request_.SaveAs.Filename;
        const std::chrono::steady_clock::time_point start{std::chrono::steady_clock::duration{shownStart_.load()}};
        // Local time is read on the main thread only: the C library's time-zone state is not for
        // threads to share.
        const TDateTime now = Now();
        const double elapsedDays =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / 86'400.0;
        window->ShowProgress(FileNamePart(shownName), done, total, percent, now - elapsedDays, now);
    }
}

void TSVTPThread::UpdateCancelButton(bool Connected)
{
    if (!hasWindow_)
        return;
    QMetaObject::invokeMethod(
        this,
        [this, Connected] {
            if (component_ != nullptr && component_->TransferWindow() != nullptr)
                component_->TransferWindow()->SetConnected(Connected);
        },
        Qt::QueuedConnection);
}

void TSVTPThread::Deliver(Attempt& A)
{
    TSVTPResult result;
    result.ErrorText = A.errorText;
    if (request_.Exchange != TSVTPExchange::File)
        result.ResponseText = A.body.take();
    for (const QByteArray& line : A.headers)
        result.Headers.append(platform::FromAnsi(line));
    result.StatusCode = A.statusCode;
    result.ID = request_.ID;
    result.CloseWindowFirst = A.emptyUpload;
    result.DeleteFailure = A.deleteFailure;
    answered_.store(true);
    HandOver(this);
    // Queued, not waited for: the exchange has nothing left to do, and its thread goes back to the
    // pool at once. Nothing of this object may be touched after this: the call deletes it.
    QMetaObject::invokeMethod(
        this,
        [this, result = std::move(result)] {
            TakeOver(this);
            EndOnMainThread(result);
            delete this;
        },
        Qt::QueuedConnection);
}

void TSVTPThread::EndOnMainThread(const TSVTPResult& Result)
{
    // Restored without letting pending events run: an event run here that opens a modal window
    // (or waits in a loop of its own) would hold the reply until that window closed.
    if (request_.Hourglass)
        ApplyScreenCursor(Qt::ArrowCursor);
    // The component may have stopped this worker before the step came to run.
    if (component_ == nullptr)
        return;
    // The transfer's last bytes, which no update was sent for.
    if (showsProgress_)
        ShowProgress();
    if (TSVTPUIFrm* window = component_->TransferWindow())
        window->SetConnected(false);
    TSVTP* component = component_;
    component_ = nullptr;
    component->EndRequest(Result);
}
