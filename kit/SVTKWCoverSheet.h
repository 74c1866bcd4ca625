#pragma once

#include <QList>
#include <QLoggingCategory>
#include <QRect>
#include <QString>

#include <optional>

class QPaintDevice;
class QPainter;

// Barcode cover sheets that go in front of paper documents before scanning: one page carries a
// student's code and a document type's code as Code 39 barcodes, each beside its caption and value.

Q_DECLARE_LOGGING_CATEGORY(lcCoverSheet)

// Code 39 of "*" + Code + "*" as the widths of its elements in narrow-bar units (1 narrow, 3 wide),
// bars and spaces alternating from the first bar, with a one-unit space between characters. Nothing
// when Code holds a character outside the 43 of Code 39 ("*" included, lower case included).
std::optional<QList<int>> Code39Widths(const QString& Code);

// "Transcript - 2024", or the name alone when the extra text is empty.
QString CoverSheetDocTypeText(const QString& DocTypeName, const QString& DocTypeExtra);

struct TKWCoverSheetBarcode {
    QString Text;        // with its "*" start and stop
    QList<int> Widths;   // Code39Widths of the code
    int Module = 1;      // device pixels of one narrow unit
    QRect Rect;          // where the bars go
};

// A text's top-left corner and its measured size (advance width, line height).
struct TKWCoverSheetText {
    QString Text;
    QRect Rect;
};

struct TKWCoverSheetLayout {
    TKWCoverSheetBarcode StudentBarcode;
    TKWCoverSheetText StudentCaption;
    TKWCoverSheetText StudentValue;
    TKWCoverSheetBarcode DocTypeBarcode;
    TKWCoverSheetText DocTypeCaption;
    TKWCoverSheetText DocTypeValue;
};

// Places the sheet on the page in the device's pixels, fonts measured at the device's resolution.
// Nothing when a code cannot be written in Code 39.
std::optional<TKWCoverSheetLayout> LayoutCoverSheet(const QPaintDevice& Page, const QString& StudentCode,
                                                    const QString& StudentName, const QString& DocTypeCode,
                                                    const QString& DocTypeName, const QString& DocTypeExtra);

// Draws one sheet on the canvas's current page; the caller owns the print job and starts a new
// page before every sheet after the first. False, logged, when the canvas is not painting or a
// code cannot be written in Code 39; nothing is drawn then.
bool PrintCoverSheet(QPainter& Canvas, const QString& StudentCode, const QString& StudentName,
                     const QString& DocTypeCode, const QString& DocTypeName, const QString& DocTypeExtra);
