#include "DesktopIntegration.h"

#include "SVTKWProgram.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>

Q_LOGGING_CATEGORY(lcDesktop, "stavlin.client.desktop")

namespace {

QString Title()
{
    return QGuiApplication::applicationDisplayName();
}

// File names on the desktop must not depend on blanks or case in the title.
QString EntryBaseName()
{
    return QStringLiteral("tolvaine-") + Title().toLower().replace(u' ', u'-');
}

// The program as the one argument of an Exec key: quoted, with \, ", ` and $ escaped inside the
// quotes and % doubled, then every backslash escaped once more for the key's string value.
QString ExecProgram(const QString& Program)
{
    QString quoted = Program;
    for (const QChar special : {u'\\', u'"', u'`', u'$'})
        quoted.replace(special, QStringLiteral("\\") + special);
    quoted = u'"' + quoted.replace(u'%', QStringLiteral("%%")) + u'"';
    return quoted.replace(u'\\', QStringLiteral("\\\\"));
}

bool MakeFolderOf(const QString& Path)
{
    if (QDir().mkpath(QFileInfo(Path).absolutePath()))
        return true;
    qCWarning(lcDesktop) << "Cannot create the folder of" << Path;
    return false;
}

bool WriteWholeFile(const QString& Path, const QByteArray& Contents)
{
    if (!MakeFolderOf(Path))
        return false;
    QSaveFile file(Path);
    if (!file.open(QIODevice::WriteOnly) || file.write(Contents) != Contents.size() || !file.commit()) {
        qCWarning(lcDesktop) << "Cannot write" << Path << file.errorString();
        return false;
    }
    return true;
}

bool HoldsExactly(const QString& Path, const QByteArray& Contents)
{
    QFile file(Path);
    return file.open(QIODevice::ReadOnly) && file.readAll() == Contents;
}

// The launcher the desktop offers for opening a saved login profile.
QByteArray ProfileOpenerEntry(const QString& Program)
{
    return QStringLiteral("[Desktop Entry]\nType=Application\nName=%1 Client\nExec=%2 %f\nTerminal=false\n"
                          "NoDisplay=true\nMimeType=%3;\n")
        .arg(Title(), ExecProgram(Program), kProfileMimeType)
        .toUtf8();
}

// The desktop reads the database built from the packages, not the packages themselves; the
// update runs on its own, and a desktop without the tool keeps the entry for its next rebuild.
void UpdateMimeDatabase(const QString& MimeFolder)
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("update-mime-database"));
    if (tool.isEmpty()) {
        qCInfo(lcDesktop) << "No update-mime-database; the profile type is registered at the next rebuild";
        return;
    }
    QProcess::startDetached(tool, {MimeFolder});
}

}  // namespace

QString AutostartEntryPath()
{
    return AutostartEntryPath(EntryBaseName());
}

QString ProfileMimePackagePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/mime/packages/") +
           EntryBaseName() + QStringLiteral("-svlp.xml");
}

QString ApplicationEntryPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/applications/") +
           EntryBaseName() + QStringLiteral(".desktop");
}

bool InstalledWithDesktopFiles(const QString& ProgramFolder)
{
    return QFileInfo::exists(QDir(ProgramFolder).filePath(QStringLiteral("../share/applications/%1.desktop").arg(kClientDesktopId)));
}

bool RegisterProfileMimeType(const QString& Program)
{
    const QByteArray package = QStringLiteral(
                                   "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                   "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
                                   "  <mime-type type=\"%1\">\n"
                                   "    <comment>%2 login profile</comment>\n"
                                   "    <glob pattern=\"*.svlp\"/>\n"
                                   "  </mime-type>\n"
                                   "</mime-info>\n")
                                   .arg(kProfileMimeType, Title().toHtmlEscaped())
                                   .toUtf8();
    bool packageWritten = true;
    if (!HoldsExactly(ProfileMimePackagePath(), package)) {
        packageWritten = WriteWholeFile(ProfileMimePackagePath(), package);
        if (packageWritten)
            UpdateMimeDatabase(QDir::cleanPath(QFileInfo(ProfileMimePackagePath()).absolutePath() + QStringLiteral("/..")));
    }
    const bool entryWritten = WriteWholeFile(ApplicationEntryPath(), ProfileOpenerEntry(Program));
    return packageWritten && entryWritten;
}

bool WriteAutostartEntry(const QString& Program)
{
    return WriteAutostartEntry(EntryBaseName(), Program, Title() + QStringLiteral(" Client"), QString());
}

bool RemoveAutostartEntry()
{
    return RemoveAutostartEntry(EntryBaseName());
}
