/*
 * Creates a folder together with its missing parents; an empty path is given an error of its own
 * before the file system is asked, and an error is both logged and returned as text.
 */
#include "SVTKWFolder.h"

#include <QFile>
#include <QLoggingCategory>

#include <filesystem>
#include <system_error>

Q_DECLARE_LOGGING_CATEGORY(lcFiles)

QString MakeFolder(const QString& Path)
{
    std::error_code error;
    if (Path.isEmpty())
        error = std::make_error_code(std::errc::no_such_file_or_directory);
    else
        std::filesystem::create_directories(std::filesystem::path(QFile::encodeName(Path).toStdString()), error);
    if (!error)
        return {};
    const QString reason = QString::fromStdString(error.message());
    qCWarning(lcFiles) << "Cannot create the folder" << Path << ":" << reason;
    return reason;
}
