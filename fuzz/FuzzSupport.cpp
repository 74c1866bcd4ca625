/*
 * Builds the environment the fuzz targets run in and the loopback server that answers their
 * requests. StartFuzzApplication comes first: it makes the private folder that FuzzFilePath
 * resolves against and the application whose event loop the rest relies on. ConnectTo points a
 * component at a FuzzServer, whose replies are sent only while events run, so a caller starts a
 * request and then waits in RunEventsUntil. RunPendingEvents afterwards clears what the input left
 * queued. A broken precondition here, such as a file that can't be written, traps at once instead
 * of passing for a finding-free run.
 */
#include "FuzzSupport.h"

#include "AnsiCodePage.h"
#include "Dialogs.h"
#include "Keyring.h"
#include "SVTKWProfiles.h"
#include "SVTP.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QEvent>
#include <QGuiApplication>
#include <QHostAddress>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <cstdlib>

namespace {

// A keyring that is not there: secrets are never kept, as on a desktop without one.
class NoKeyring final : public platform::SecretStore {
public:
    platform::KeyringResult store(const QString&, const QString&, const QString&) override { return unavailable(); }
    platform::KeyringSecret read(const QString&, const QString&) override { return {unavailable(), {}}; }
    platform::KeyringResult remove(const QString&, const QString&) override { return unavailable(); }

private:
    static platform::KeyringResult unavailable()
    {
        return {platform::KeyringStatus::Unavailable, QStringLiteral("No desktop keyring is available.")};
    }
};

// Log lines would only slow the run down; a fatal message still ends it.
void dropMessages(QtMsgType type, const QMessageLogContext&, const QString&)
{
    if (type == QtFatalMsg)
        std::abort();
}

// Needs to run before anything reads the variable. The folder is made with owner-only access,
// which the XDG rules demand of the runtime folder.
void pointInside(const QTemporaryDir& root, const char* variable, const QString& folder)
{
    const QString path = root.filePath(folder);
    QDir().mkpath(path);
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv(variable, QFile::encodeName(path));
}

// Null until StartFuzzApplication has run, then points at its static folder, which lasts until the
// process exits.
QTemporaryDir* privateFolder = nullptr;

// Whole once the header block and as many body bytes as its Content-Length names are there.
bool requestIsWhole(const QByteArray& request)
{
    // The split at '\n' leaves a '\r' on the header lines, which trimmed() drops before the number
    // is read. With the blank line found at offset 60 and "Content-Length: 12", the request is
    // whole at 60 + 4 + 12 = 76 bytes. Without that header the body counts as empty.
    const qsizetype headEnd = request.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return false;
    qsizetype bodyLength = 0;
    for (const QByteArray& line : request.left(headEnd).split('\n')) {
        if (line.toLower().startsWith("content-length:"))
            bodyLength = line.mid(15).trimmed().toLongLong();
    }
    return request.size() >= headEnd + 4 + bodyLength;
}

}  // namespace

void StartFuzzApplication()
{
    // Targets call this for every input; only the first call does the work.
    if (qApp)
        return;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Created before TMPDIR is redirected below, since its own place comes from the temporary path
    // in force now.
    static QTemporaryDir root;
    privateFolder = &root;
    pointInside(root, "XDG_CONFIG_HOME", QStringLiteral("config"));
    pointInside(root, "XDG_DATA_HOME", QStringLiteral("data"));
    pointInside(root, "XDG_CACHE_HOME", QStringLiteral("cache"));
    pointInside(root, "XDG_STATE_HOME", QStringLiteral("state"));
    pointInside(root, "XDG_RUNTIME_DIR", QStringLiteral("runtime"));
    pointInside(root, "TMPDIR", QStringLiteral("tmp"));
    pointInside(root, "HOME", QStringLiteral("home"));
    QDir().mkpath(root.filePath(QStringLiteral("files")));

    // QApplication keeps references to argc and argv, so they must live as long as it does.
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);  // lives as long as the process
    qInstallMessageHandler(dropMessages);
    platform::Dialogs::setMode(platform::Dialogs::Mode::Headless);
    static NoKeyring keyring;
    platform::setSecretStore(&keyring);

    // A modal window's loop runs this timer too: the window is closed as soon as it shows.
    auto* closer = new QTimer(qApp);
    // A zero interval fires on each pass of the event loop, the nested loop of a modal window
    // included.
    QObject::connect(closer, &QTimer::timeout, [] {
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->close();
    });
    closer->start(0);
}

void RunPendingEvents()
{
    // Deferred deletions are sent explicitly because processEvents outside a running loop leaves
    // them waiting. A handler or destructor may queue more work, which the next round picks up;
    // after the third, the rest stays queued.
    for (int round = 0; round < 3; ++round) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

bool RunEventsUntil(const std::function<bool()>& done)
{
    // The condition is tested before the clock, so one that already holds returns true without
    // running any event.
    QDeadlineTimer guard(10'000);
    while (!done()) {
        if (guard.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    }
    return true;
}

void StartAdministratorSession()
{
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Tutorvale"));
    // The profile is global, so resetting it first keeps one input's values out of the next.
    CurrentProfile = {};
    CurrentProfile.Configuration = true;
    CurrentProfile.ModifyLookupSets = true;
}

std::unique_ptr<QWidget> NewOwnerWindow()
{
    auto owner = std::make_unique<QWidget>();
    owner->setObjectName(QStringLiteral("MainFrm"));
    return owner;
}

void ConnectTo(TSVTP& TP, const FuzzServer& Server)
{
    TP.Server.Server = QStringLiteral("127.0.0.1");
    TP.Server.Port = Server.Port();
    TP.Server.DocPort = Server.Port();
    TP.UI.Display = false;
}

void CountRequestEnds(TSVTP& TP, int& Ends)
{
    // The capture copies the present handler before the assignment replaces it. Handlers must
    // therefore be set before this call: one assigned later would displace the counter.
    TP.OnComplete = [&Ends, inner = TP.OnComplete](const QString& Text, const QStringList& Headers, int ID) {
        ++Ends;
        if (inner)
            inner(Text, Headers, ID);
    };
    TP.OnFailure = [&Ends, inner = TP.OnFailure](const QString& Text, int Code, int ID) {
        ++Ends;
        if (inner)
            inner(Text, Code, ID);
    };
    TP.OnCancelled = [&Ends, inner = TP.OnCancelled](int ID) {
        ++Ends;
        if (inner)
            inner(ID);
    };
}

FuzzReply SplitReply(const std::uint8_t* data, std::size_t size)
{
    const QString whole = FuzzText(data, size);
    // Without a blank line the whole input is body. "A\r\nB\r\n\r\nhi" gives the headers "A" and
    // "B" and the text "hi".
    const qsizetype end = whole.indexOf(QStringLiteral("\r\n\r\n"));
    if (end < 0)
        return {{}, whole};
    return {whole.left(end).split(QStringLiteral("\r\n")), whole.mid(end + 4)};
}

QString FuzzText(const std::uint8_t* data, std::size_t size)
{
    return platform::FromAnsi(QByteArrayView(data, qsizetype(size)));
}

QString FuzzFilePath(const QString& name)
{
    return privateFolder->filePath(QStringLiteral("files/") + name);
}

FuzzServer::FuzzServer()
{
    // No port is named, so the system picks a free one, which Port() reports.
    if (!server_.listen(QHostAddress::LocalHost))
        __builtin_trap();
    QObject::connect(&server_, &QTcpServer::newConnection, [this] {
        while (QTcpSocket* socket = server_.nextPendingConnection())
            Serve(socket);
    });
}

void FuzzServer::SetBody(const QByteArray& Body)
{
    reply_ = "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(Body.size()) + "\r\n\r\n" + Body;
}

void FuzzServer::Serve(QTcpSocket* Socket)
{
    QObject::connect(Socket, &QTcpSocket::disconnected, Socket, &QObject::deleteLater);
    // A client may leave before its request is whole. Dropping its bytes here keeps a later socket
    // at the same address from inheriting them.
    QObject::connect(Socket, &QObject::destroyed, Socket, [this, Socket] { requests_.remove(Socket); });
    QObject::connect(Socket, &QTcpSocket::readyRead, Socket, [this, Socket] {
        // A request can arrive in several pieces, so they're gathered per socket. The reference is
        // dead once the entry is removed below.
        QByteArray& request = requests_[Socket];
        request += Socket->readAll();
        if (!requestIsWhole(request))
            return;
        requests_.remove(Socket);
        ++served_;
        Socket->write(reply_);
        // Closes only after the written reply has gone out.
        Socket->disconnectFromHost();
    });
}

void WriteFuzzFile(const QString& path, QByteArrayView bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes.data(), bytes.size()) != bytes.size())
        __builtin_trap();
}
