#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

// Writes export folders as the client's "Export All Data" writes them, for the viewer's tests, its
// benchmark and the `sample_export` tool: the two enciphered lists, the identifier, the
// document-type icons and the documents, among them multi-page TIFF files written with libtiff.
// Every writer returns false (and says why on stderr) when a file could not be written whole.

namespace exportwriter {

// One exported column: its caption and its code ("-1" DT ... "-5" Record Created, "0" to "3" the
// formats of user-defined fields).
struct Column {
    QString caption;
    QString code;
};

// "UDFs.dat" and "Recs.dat": each row is the record ID followed by one item per column. The lists
// are enciphered with the kit's cipher under the built-in pass phrase, as the client writes them.
bool WriteLists(const QString& folder, const QList<Column>& columns, const QList<QStringList>& rows);
// "Export.ID": the text as given; the client ends it with CR LF.
bool WriteExportID(const QString& folder, const QString& id);
// "Images/<id>.ico": a 16 x 16 icon of one colour.
bool WriteIcon(const QString& folder, const QString& iconId, const QColor& colour);
// The text of a "DT" cell: icon id, the character 0x01, the type's name.
QString DTCell(const QString& iconId, const QString& name);

// One page of a TIFF file: its size in pixels and its resolution in dots per inch.
struct PageSize {
    int width = 0;
    int height = 0;
    int dpi = 300;
};

// The kinds of TIFF pages the viewer reads.
enum class PageKind {
    G4,          // 1-bit, CCITT group 4
    Grey,        // 8-bit grey, PackBits
    Jpeg,        // 24-bit colour, JPEG compressed inside the TIFF
    PaletteLzw,  // 8-bit palette, LZW
};
struct TiffPage {
    PageKind kind = PageKind::G4;
    PageSize size;
    int rowsPerStrip = 64;  // of G4 pages
};
// One file of these pages, "page n" drawn on each.
bool WriteTiff(const QString& path, const QList<TiffPage>& pages);

// Multi-page 1-bit CCITT group 4 ("page n" drawn on each), in strips of `rowsPerStrip` rows.
bool WriteG4Tiff(const QString& path, const QList<PageSize>& pages, int rowsPerStrip = 64);
// Multi-page 1-bit CCITT group 4 of the given pages (dark pixels set), all at one resolution.
bool WriteG4TiffImages(const QString& path, const QList<QImage>& pages, int dpi, int rowsPerStrip = 64);
// An A4 page at 300 dpi filled with lines of 10-point text, as a typed letter scans.
QImage TextPage();
// One 8-bit grey page, PackBits compressed.
bool WriteGreyTiff(const QString& path, const PageSize& page);
// One 24-bit colour page, JPEG compressed inside the TIFF.
bool WriteJpegTiff(const QString& path, const PageSize& page);
// A JFIF file.
bool WriteJfif(const QString& path, int width, int height);
// A one-page PDF.
bool WritePdf(const QString& path);

// A whole export for a person to try the viewer on: five columns of the client's and four
// user-defined ones, a dozen records with documents of every kind the viewer shows (an A4 300 dpi
// multi-page G4 TIFF among them), a PDF and a record without a document.
bool WriteSampleExport(const QString& folder);

}  // namespace exportwriter
