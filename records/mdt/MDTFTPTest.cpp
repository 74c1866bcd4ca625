/*
 * Tries out FTP settings by writing a small file and uploading it through libcurl.
 * StartFTPTransferTest prepares the file and the cursor, then gives copies of everything to a
 * worker thread, where Upload blocks until the transfer ends. The result is queued back to the
 * application object, which restores the cursor, tidies up and reports. Errors travel as text, and
 * an empty text means success. A failure before the worker starts calls Done directly, before
 * StartFTPTransferTest has returned.
 */
#include "MDTFTPTest.h"

#include "AnsiCodePage.h"
#include "CurlLibrary.h"
#include "SVFormats.h"
#include "SVTKWFiles.h"
#include "SVTKWFolder.h"
#include "SVTPThread.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPointer>
#include <QThreadPool>

#include <memory>

namespace {

using namespace Qt::StringLiterals;

// One deleter serves both handle types by overload, so each early return in Upload releases what
// was created up to then.
struct CurlDeleter {
    void operator()(CURL* Handle) const { curl::easy_cleanup(Handle); }
    void operator()(CURLU* Url) const { curl::url_cleanup(Url); }
};

// libcurl is C: no exception may leave this; one that would (memory ran out) aborts the upload.
size_t ReadFile(char* Buffer, size_t Size, size_t Count, void* File) noexcept
{
    try {
        const qint64 read = static_cast<QFile*>(File)->read(Buffer, qint64(Size * Count));
        // A failed read returns -1, which as a size_t would be a huge count, so it becomes an
        // abort. Zero is passed on and tells libcurl that the file has ended.
        return read < 0 ? CURL_READFUNC_ABORT : size_t(read);
    } catch (...) {
        return CURL_READFUNC_ABORT;
    }
}

// Returns the file's path, or an empty string with the reason in Error. The file is closed on
// return, so Upload opens it with its content written out.
QString WriteTestFile(const QString& Folder, const QString& Name, QString& Error)
{
    if (const QString reason = MakeFolder(Folder); !reason.isEmpty()) {
        Error = u"Cannot create the folder '"_s + Folder + u"': "_s + reason;
        return {};
    }
    const QString path = QDir(Folder).filePath(Name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(platform::ToAnsi(Name + u"\r\n"_s)) < 0) {
        Error = file.errorString();
        return {};
    }
    return path;
}

// The address is built part by part, so a host holding "user@" or "/path" cannot redirect it.
QString Upload(const TMDTFTPTest& Test, const QString& Path, const QString& Name)
{
    const std::unique_ptr<CURLU, CurlDeleter> url(curl::url());
    if (!url)
        return u"The FTP client could not be started."_s;
    const QByteArray host = Test.Host.toUtf8();
    const QByteArray file = Name.toUtf8();
    // The path is encoded because the file name holds blanks and square brackets; a blank goes
    // into the URL as %20.
    if (curl::url_set(url.get(), CURLUPART_SCHEME, "ftp", 0) != CURLUE_OK ||
        curl::url_set(url.get(), CURLUPART_HOST, host.constData(), 0) != CURLUE_OK ||
        curl::url_set(url.get(), CURLUPART_PORT, QByteArray::number(Test.Port).constData(), 0) != CURLUE_OK ||
        curl::url_set(url.get(), CURLUPART_PATH, ("/" + file).constData(), CURLU_URLENCODE) != CURLUE_OK)
        return u"'"_s + Test.Host + u"' is not a valid host"_s;
    const std::unique_ptr<CURL, CurlDeleter> curl(curl::easy_init());
    QFile source(Path);
    if (!curl || !source.open(QIODevice::ReadOnly))
        return source.errorString();
    const QByteArray user = Test.UserName.toUtf8();
    const QByteArray password = Test.Password.toUtf8();
    char error[CURL_ERROR_SIZE] = {};
    // The easy handle uses the URL handle without owning it. Declared earlier, the URL is
    // destroyed later, so it outlives the transfer.
    curl::easy_setopt(curl.get(), CURLOPT_CURLU, url.get());
    // Name and password go in as options rather than in the URL, so characters such as "@" or ":"
    // in them need no escaping.
    curl::easy_setopt(curl.get(), CURLOPT_USERNAME, user.constData());
    curl::easy_setopt(curl.get(), CURLOPT_PASSWORD, password.constData());
    curl::easy_setopt(curl.get(), CURLOPT_UPLOAD, 1L);
    curl::easy_setopt(curl.get(), CURLOPT_READFUNCTION, ReadFile);
    curl::easy_setopt(curl.get(), CURLOPT_READDATA, &source);
    // libcurl's options take untyped arguments, so the exact type matters: this one must be a
    // curl_off_t, the numeric ones around it a long.
    curl::easy_setopt(curl.get(), CURLOPT_INFILESIZE_LARGE, curl_off_t(source.size()));
    curl::easy_setopt(curl.get(), CURLOPT_FTP_USE_EPSV, Test.Passive ? 1L : 0L);
    // In active mode the server connects back to this computer; "-" lets libcurl pick the local
    // address to announce.
    if (!Test.Passive)
        curl::easy_setopt(curl.get(), CURLOPT_FTPPORT, "-");
    curl::easy_setopt(curl.get(), CURLOPT_CONNECTTIMEOUT, long(Test.Timeout.count()));
    curl::easy_setopt(curl.get(), CURLOPT_FTP_RESPONSE_TIMEOUT, long(Test.Timeout.count()));
    // The answers are bounded above; a data connection that stands still is bounded here.
    curl::easy_setopt(curl.get(), CURLOPT_LOW_SPEED_LIMIT, 1L);
    // Less than one byte per second over this whole time, 20 seconds by default, ends the
    // transfer.
    curl::easy_setopt(curl.get(), CURLOPT_LOW_SPEED_TIME, long(Test.Timeout.count()));
    // Keeps libcurl from using signals for its timeouts, which do not suit a worker thread.
    curl::easy_setopt(curl.get(), CURLOPT_NOSIGNAL, 1L);
    curl::easy_setopt(curl.get(), CURLOPT_ERRORBUFFER, error);
    const CURLcode code = curl::easy_perform(curl.get());
    if (code == CURLE_OK)
        return {};
    // Not every failure fills the error buffer; the general text for the code stands in when it is
    // empty.
    return QString::fromUtf8(error[0] ? error : curl::easy_strerror(code));
}

}  // namespace

void StartFTPTransferTest(const TMDTFTPTest& Test, QObject* Context,
                          std::function<void(const TMDTFTPTestResult&)> Done)
{
    const QString title = QGuiApplication::applicationDisplayName();
    TMDTFTPTestResult result;
    // Windows does not allow a colon in file names, so a time such as 14:05:09 becomes 14_05_09.
    result.FileName = title + u" FTP Transfer Test ["_s + TimeToStr(Now()).replace(u':', u'_') + u"].txt"_s;
    const QString temp = GetTempDir();
    if (temp.isEmpty()) {
        result.Error = u"No private temporary folder"_s;
        Done(result);
        return;
    }
    const QString path = WriteTestFile(QDir(temp).filePath(title + u"/Docs"_s), result.FileName, result.Error);
    if (path.isEmpty()) {
        Done(result);
        return;
    }
    const Qt::CursorShape before = ScreenCursor();
    SetScreenCursor(Qt::WaitCursor);
    // Everything is captured by value because the caller's Test may be gone before the worker
    // runs. The lambda is mutable so that context and Done can be moved on instead of copied.
    WorkerPool().start([Test, path, result, before, context = QPointer<QObject>(Context), Done = std::move(Done)]() mutable {
        result.Error = Upload(Test, path, result.FileName);
        // The application object outlives every window: the cursor and the file are put right
        // even when the window that asked has gone meanwhile. A program that has ended hears nothing.
        QCoreApplication* application = QCoreApplication::instance();
        if (!application)
            return;
        QMetaObject::invokeMethod(
            application,
            [result, path, before, context = std::move(context), Done = std::move(Done)] {
                SetScreenCursor(before);
                if (result.Error.isEmpty())
                    QFile::remove(path);
                // Tested here, on the application's thread, rather than on the worker. A Context
                // that was null from the start also keeps Done from being called.
                if (context)
                    Done(result);
            },
            Qt::QueuedConnection);
    });
}
