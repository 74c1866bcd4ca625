#include "StavlinTest.h"

#include "SVTKWFiles.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

struct Redirection {
    const char* variable;
    const char* folder;
};

const Redirection kRedirections[] = {
    {"XDG_CONFIG_HOME", "config"}, {"XDG_DATA_HOME", "data"},       {"XDG_CACHE_HOME", "cache"},
    {"XDG_STATE_HOME", "state"},   {"XDG_RUNTIME_DIR", "runtime"}, {"TMPDIR", "tmp"},
    // The client's default folders (the Glimsave folder it watches, the working folder) are made
    // in the home: a test's must not be the user's, nor another test's.
    {"HOME", "home"},
};

constexpr auto kFilesFolder = "files";

// Tests of read-only copies (checked-out or viewed documents) leave folders the temporary folder
// could not empty; they are opened up first so nothing stays behind in the system's temp folder.
// Programs the code under test starts that would outlive the test: one started detached writes into
// its folder after it is gone, and the desktop's opener, handed a file of the test's folder, fails
// once that folder is gone and has its failure told in a box of whichever test runs then (and on a
// desktop it would open real windows). Each stands in as a program that does nothing, in a folder
// that outlives every test: on a busy machine an opener a test started may only begin after the
// test's folder is gone, and a stand-in in that folder would then be missing and fail.
const char* const kOutlivingTools[] = {"update-mime-database", "xdg-open"};

bool WriteDoNothingTool(const QDir& Folder, const char* Name)
{
    QFile tool(Folder.filePath(QString::fromLatin1(Name)));
    return tool.open(QIODevice::WriteOnly) && tool.write("#!/bin/sh\nexit 0\n") > 0
           && tool.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// The folder of the stand-ins, made once for the test program; empty when it could not be made.
QString OutlivingToolsFolder()
{
    static const QString folder = [] {
        static QTemporaryDir tools;
        if (!tools.isValid())
            return QString();
        for (const char* tool : kOutlivingTools) {
            if (!WriteDoNothingTool(QDir(tools.path()), tool))
                return QString();
        }
        return tools.path();
    }();
    return folder;
}

void AllowRemovalBelow(const QString& root)
{
    QDirIterator folders(root, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks,
                         QDirIterator::Subdirectories);
    while (folders.hasNext()) {
        const QString folder = folders.next();
        QFile::setPermissions(folder, QFile::permissions(folder) | QFile::ReadOwner | QFile::WriteOwner
                                          | QFile::ExeOwner);
    }
}

}  // namespace

// The folders are redirected as the fixture is made, before the members of the test's own fixture:
// one of those that reads a setting as it is made (a request component does) reads the test's.
StavlinTest::StavlinTest()
{
    rootError_ = redirectIntoRoot();
}

// Put back once the test's own members are gone, so none of them writes a setting of the user's as
// it is destroyed.
StavlinTest::~StavlinTest()
{
    for (auto made = madeAtBytes_.crbegin(); made != madeAtBytes_.crend(); ++made)
        ::remove(made->constData());
    for (const SavedVariable& variable : std::as_const(saved_)) {
        if (variable.value)
            qputenv(variable.name, *variable.value);
        else
            qunsetenv(variable.name);
    }
    if (root_.isValid())
        AllowRemovalBelow(root_.path());
}

QString StavlinTest::redirectIntoRoot()
{
    if (!root_.isValid())
        return root_.errorString();
    // Made in the system's temp folder, before the test's own takes its place.
    const QString tools = OutlivingToolsFolder();
    const QDir root(root_.path());
    for (const Redirection& redirection : kRedirections) {
        if (!root.mkpath(redirection.folder))
            return QStringLiteral("cannot create ") + QLatin1String(redirection.folder);
        redirect(redirection.variable, root.filePath(redirection.folder));
    }
    // Qt refuses a runtime folder that others can enter.
    if (!QFile::setPermissions(root.filePath("runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        return QStringLiteral("cannot close the runtime folder to others");
    if (!root.mkpath(kFilesFolder))
        return QStringLiteral("cannot create the files folder");
    if (tools.isEmpty())
        return QStringLiteral("cannot write the programs that stand in for the desktop's tools");
    redirect("PATH", tools + u':' + QString::fromLocal8Bit(qgetenv("PATH")));
    return {};
}

void StavlinTest::SetUp()
{
    ASSERT_TRUE(rootError_.isEmpty()) << rootError_.toStdString();
    // A busy or drag cursor a test before left (its request still out when it ended) is no part
    // of this one.
    if (ScreenCursor() != Qt::ArrowCursor)
        SetScreenCursor(Qt::ArrowCursor);
    while (QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();
}

QDir StavlinTest::files() const
{
    return QDir(QDir(root_.path()).filePath(kFilesFolder));
}

QString StavlinTest::filePath(const QString& relative) const
{
    return files().filePath(relative);
}

QString StavlinTest::writeFile(const QString& relative, const QByteArray& bytes) const
{
    const QString path = filePath(relative);
    QFile file(path);
    if (!QDir().mkpath(QFileInfo(path).absolutePath()) || !file.open(QIODevice::WriteOnly)
        || file.write(bytes) != bytes.size()) {
        ADD_FAILURE() << "cannot write " << path.toStdString() << ": " << file.errorString().toStdString();
    }
    return path;
}

QString StavlinTest::makeFolder(const QString& relative) const
{
    const QString path = filePath(relative);
    if (!QDir().mkpath(path))
        ADD_FAILURE() << "cannot create the folder " << path.toStdString();
    return path;
}

QByteArray StavlinTest::writeFileAtBytes(const QByteArray& relative, const QByteArray& bytes)
{
    QByteArray path = QFile::encodeName(files().path());
    const QList<QByteArray> names = relative.split('/');
    for (qsizetype i = 0; i + 1 < names.size(); ++i) {
        path += '/' + names[i];
        if (::mkdir(path.constData(), 0700) == 0)
            madeAtBytes_.append(path);
        else if (errno != EEXIST)
            ADD_FAILURE() << "cannot create the folder " << path.toStdString() << ": " << std::strerror(errno);
    }
    path += '/' + names.last();
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0)
        madeAtBytes_.append(path);
    if (fd < 0 || ::write(fd, bytes.constData(), size_t(bytes.size())) != ssize_t(bytes.size()))
        ADD_FAILURE() << "cannot write " << path.toStdString() << ": " << std::strerror(errno);
    if (fd >= 0)
        ::close(fd);
    return path;
}

QString StavlinTest::makePipe(const QString& relative) const
{
    const QString path = filePath(relative);
    if (!QDir().mkpath(QFileInfo(path).absolutePath()) || ::mkfifo(QFile::encodeName(path).constData(), 0600) != 0)
        ADD_FAILURE() << "cannot make the pipe " << path.toStdString();
    return path;
}

QString StavlinTest::makeDocumentsFolder(const QString& relative) const
{
    const QString documents = makeFolder(relative);
    QFile dirs(qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/user-dirs.dirs"));
    if (!dirs.open(QIODevice::WriteOnly))
        ADD_FAILURE() << "cannot write " << dirs.fileName().toStdString();
    dirs.write("XDG_DOCUMENTS_DIR=\"" + documents.toUtf8() + "\"\n");
    return documents;
}

QByteArray StavlinTest::readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read " << path.toStdString() << ": " << file.errorString().toStdString();
        return {};
    }
    return file.readAll();
}

void StavlinTest::redirect(const char* variable, const QString& value)
{
    std::optional<QByteArray> old;
    if (qEnvironmentVariableIsSet(variable))
        old = qgetenv(variable);
    saved_.append({variable, std::move(old)});
    qputenv(variable, QFile::encodeName(value));
}
