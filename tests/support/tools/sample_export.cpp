// Writes an export folder as the client's "Export All Data" would, for a person to open with
// `stavlin_viewer FOLDER`: records of three document types with multi-page G4, grey, JPEG-in-TIFF
// and JFIF documents, a PDF and a record without a document.

#include "ExportFolderWriter.h"

#include <QGuiApplication>
#include <QString>

#include <cstdio>

int main(int argc, char** argv)
{
    // An option is no folder: "--help" would otherwise become one.
    if (argc != 2 || argv[1][0] == '-') {
        std::fprintf(stderr, "usage: sample_export FOLDER\n");
        return 2;
    }
    // Drawing the pages' text needs fonts, not a screen.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    const QString folder = QString::fromLocal8Bit(argv[1]);
    if (!exportwriter::WriteSampleExport(folder))
        return 1;
    std::printf("Export written to %s; open it with: stavlin_viewer %s\n", argv[1], argv[1]);
    return 0;
}
