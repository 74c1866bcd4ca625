#include "StavlinTest.h"

#include <QFile>
#include <QFileInfo>

#include <utility>

namespace {

struct Redirection {
    const char* variable;
    const char* folder;
};

const Redirection kRedirections[] = {
    {"XDG_CONFIG_HOME", "config"}, {"XDG_DATA_HOME", "data"},       {"XDG_CACHE_HOME", "cache"},
    {"XDG_STATE_HOME", "state"},   {"XDG_RUNTIME_DIR", "runtime"}, {"TMPDIR", "tmp"},
};

constexpr auto kFilesFolder = "files";

}  // namespace

void StavlinTest::SetUp()
{
    ASSERT_TRUE(root_.isValid()) << root_.errorString().toStdString();
    const QDir root(root_.path());
    for (const Redirection& redirection : kRedirections) {
        ASSERT_TRUE(root.mkpath(redirection.folder)) << redirection.folder;
        redirect(redirection.variable, root.filePath(redirection.folder));
    }
    // Qt refuses a runtime folder that others can enter.
    ASSERT_TRUE(QFile::setPermissions(root.filePath("runtime"),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    ASSERT_TRUE(root.mkpath(kFilesFolder));
}

void StavlinTest::TearDown()
{
    for (const SavedVariable& variable : std::as_const(saved_)) {
        if (variable.value)
            qputenv(variable.name, *variable.value);
        else
            qunsetenv(variable.name);
    }
    saved_.clear();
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

QByteArray StavlinTest::readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read " << path.toStdString() << ": " << file.errorString().toStdString();
        return {};
    }
    return file.readAll();
}

void StavlinTest::redirect(const char* variable, const QString& folder)
{
    std::optional<QByteArray> old;
    if (qEnvironmentVariableIsSet(variable))
        old = qgetenv(variable);
    saved_.append({variable, std::move(old)});
    qputenv(variable, QFile::encodeName(folder));
}
