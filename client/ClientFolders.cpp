/*
 * Resolves the client's folders as text that ends in a separator, so callers can append a file
 * name directly; the data folder is created on request, and an empty string reports that this
 * failed.
 */
#include "ClientFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QStandardPaths>

Q_LOGGING_CATEGORY(lcClientFolders, "stavlin.client.folders")

QString ClientDataFolder()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    const QString path =
        QDir(base).filePath(QStringLiteral("Tolvaine/") + QGuiApplication::applicationDisplayName());
    if (!QDir().mkpath(path)) {
        qCWarning(lcClientFolders) << "Cannot create the data folder" << path;
        return {};
    }
    return path + u'/';
}

QString ProgramFolder()
{
    return QCoreApplication::applicationDirPath() + u'/';
}
