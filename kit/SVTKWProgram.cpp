/*
 * Sets the version Qt reports for the application and keeps .desktop files in the user's autostart
 * folder. Writing and removing both take the path from AutostartEntryPath, so an entry can be
 * removed only under the Name it was written with.
 */
#include "SVTKWProgram.h"

#include "SVTKWFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QStandardPaths>

Q_LOGGING_CATEGORY(lcProgram, "stavlin.kit.program")

void SetProgramVersion()
{
    QCoreApplication::setApplicationVersion(QStringLiteral(STAVLIN_VERSION));
}

QString AutostartEntryPath(const QString& Name)
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/autostart/")
           + Name + QStringLiteral(".desktop");
}

bool WriteAutostartEntry(const QString& Name, const QString& Target, const QString& Description,
                         const QString& Arguments)
{
    const QString path = AutostartEntryPath(Name);
    // mkpath also succeeds when the folder is already there, so only a real failure ends here.
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        qCWarning(lcProgram) << "Cannot create the folder of" << path;
        return false;
    }
    // The session starts its autostart entries unmarked: writing one starts no program, so reading
    // a configuration file that turns the autostart on starts none either.
    return WriteLauncher(path, Target, Description, Arguments, QString(), QString()).has_value();
}

bool RemoveAutostartEntry(const QString& Name)
{
    QFile entry(AutostartEntryPath(Name));
    // The order matters: remove would fail on a missing file, and that case has to count as
    // success.
    if (!entry.exists() || entry.remove())
        return true;
    qCWarning(lcProgram) << "Cannot remove" << entry.fileName() << entry.errorString();
    return false;
}
