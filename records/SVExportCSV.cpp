/*
 * Takes an export from rows of text to a file on disk in separate steps: choosing the path,
 * writing the rows and reporting success. WriteCSVExport shows its own warning on failure, so
 * ReportCSVExport belongs after a true result only.
 */
#include "SVExportCSV.h"

#include "AnsiCodePage.h"
#include "CommaText.h"
#include "Dialogs.h"
#include "SVTKWText.h"

#include <QLoggingCategory>
#include <QSaveFile>

Q_LOGGING_CATEGORY(lcExportCSV, "stavlin.records.export")

namespace {

QString QuotedField(const QString& Field)
{
    // Only a field equal to the marker as a whole is emptied; one that merely contains it is
    // quoted like other text.
    if (Field == QString(kEmptyListReply))
        return QStringLiteral("\"\"");
    return DoubleQuoted(Field);
}

}  // namespace

QString CSVText(const QList<QStringList>& Rows)
{
    QStringList lines;
    lines.reserve(Rows.size());
    for (const QStringList& row : Rows) {
        QStringList fields;
        fields.reserve(row.size());
        for (const QString& field : row)
            fields.append(QuotedField(field));
        lines.append(fields.join(u','));
    }
    // Separators stand between rows only: two rows give one CR LF, and no rows give an empty text.
    return lines.join(QStringLiteral("\r\n"));
}

QString ChooseCSVExportFile(QWidget* Owner, const QString& Title, const QString& Filter, const QString& LastPath)
{
    platform::FileDialogRequest request;
    request.kind = platform::FileDialogKind::SaveFile;
    request.title = Title;
    request.filter = Filter;
    request.defaultSuffix = QStringLiteral("csv");
    request.fileName = LastPath;
    request.confirmOverwrite = true;
    request.parent = Owner;
    // A list without a chosen file gives an empty string here, which is how a cancelled dialog
    // reaches the caller.
    return platform::Dialogs::fileDialog(request).value(0);
}

bool WriteCSVExport(QWidget* Owner, const QString& Path, const QList<QStringList>& Rows)
{
    QSaveFile file(Path);
    // The order counts: commit runs only after a successful open and write. Without it QSaveFile
    // drops its temporary file and whatever stood at Path stays untouched. A write of 0 bytes
    // passes, so an empty export still counts as written.
    const bool written =
        file.open(QIODevice::WriteOnly) && file.write(platform::ToAnsi(CSVText(Rows))) >= 0 && file.commit();
    if (!written) {
        qCWarning(lcExportCSV) << "The export could not be written to" << Path << ":" << file.errorString();
        platform::Dialogs::tell(platform::DialogIcon::Warning,
                                QStringLiteral("The export could not be written to '") + Path +
                                    QStringLiteral("': ") + file.errorString(),
                                Owner);
        return false;
    }
    return true;
}

void ReportCSVExport(QWidget* Owner, const QString& Path)
{
    platform::Dialogs::tell(platform::DialogIcon::Information,
                            QStringLiteral("Export successfully generated at '") + Path + QStringLiteral("'."), Owner);
}
