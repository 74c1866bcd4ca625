/*
 * Judges a file for upload by opening it, so a pass means it could really be read at that moment.
 * CheckUploadFile opens through OpenUploadSource and turns a refusal, or a size of zero, into a
 * fault with text for the user. FirstUploadRefusal runs that check without an identity over a list
 * and stops at the first failure.
 */
#include "UploadCheck.h"

#include <QFile>
#include <QFileInfo>

QString OpenUploadSource(QFile& File, const QString& FileName, std::optional<platform::FileIdentity> Identity,
                         QIODevice::OpenMode Mode)
{
    QString target = FileName;
    if (!Identity) {
        // A missing file or a dangling link has no canonical path; the name then stays as given,
        // and openRegularFile judges it.
        const QString resolved = QFileInfo(FileName).canonicalFilePath();
        if (!resolved.isEmpty())
            target = resolved;
    }
    return platform::openRegularFile(File, target, Identity, Mode);
}

QString EmptyUploadText(const QString& FileName)
{
    return QStringLiteral("The specified file '") + FileName + u'\'' + QStringLiteral(" is empty.  Please verify the file.");
}

QString FirstUploadRefusal(const QStringList& FileNames)
{
    for (const QString& file : FileNames) {
        if (file.isEmpty())
            continue;
        if (const TUploadCheck check = CheckUploadFile(file); !check)
            return check.Message;
    }
    return {};
}

TUploadCheck CheckUploadFile(const QString& FileName, std::optional<platform::FileIdentity> Identity)
{
    TUploadCheck check;
    QFile file;
    if (const QString refusal = OpenUploadSource(file, FileName, Identity); !refusal.isEmpty()) {
        check.Fault = TUploadCheck::TFault::Unreadable;
        check.Reason = refusal;
        check.Message = QStringLiteral("The specified file '") + FileName + QStringLiteral("' cannot be read: ") + refusal
                        + QStringLiteral(".  Please verify the file.");
    } else if (file.size() == 0) {
        check.Fault = TUploadCheck::TFault::Empty;
        check.Message = EmptyUploadText(FileName);
    }
    return check;
}
