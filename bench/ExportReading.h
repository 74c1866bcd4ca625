#pragma once

// The least an opening of an export folder has to do, for the viewer's benchmarks and the bare
// program they measure the viewer against, which links nothing else of the project.

#include "AnsiCodePage.h"
#include "CommaText.h"
#include "SVTKWCipher.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QString>

#include <utility>

namespace bench {

// Every file of the folder read whole, the lists (".dat") deciphered under the built-in pass
// phrase, decoded from Windows-1252 and split into lines of cells, the icons decoded: the least an
// opening has to do. The records' list is given back.
inline ListReply ReadExportFiles(const QString& Folder)
{
    ListReply records;
    QDirIterator files(Folder, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            qFatal("a file of the export could not be read");
        QByteArray bytes = file.readAll();
        if (path.endsWith(QLatin1String(".dat"), Qt::CaseInsensitive)) {
            DecryptStream(bytes, CipherBuiltInPassPhrase());
            ListReply lines = ReadCommaTextLines(platform::FromAnsi(bytes));
            if (QFileInfo(path).fileName().startsWith(QLatin1String("Recs"), Qt::CaseInsensitive))
                records = std::move(lines);
        } else if (path.endsWith(QLatin1String(".ico"), Qt::CaseInsensitive)) {
            if (QImage::fromData(bytes).isNull())
                qFatal("an icon of the export could not be decoded");
        }
    }
    return records;
}

}  // namespace bench
