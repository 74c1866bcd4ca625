#pragma once

#include "PageDocument.h"

#include <QDialog>
#include <QList>
#include <QPrinter>
#include <QRect>
#include <QSize>

#include <memory>

class QPushButton;
class QRadioButton;

namespace viewer {

enum class TPrintScale { Half, Full, ToPage };

// A printer as the print options measure it, in its own pixels: its resolution and the printable
// part of the sheet, whose top-left corner is where the page is printed.
struct TPrinterMetrics {
    double XResolution = 0.0;  // pixels per inch
    double YResolution = 0.0;
    QSize Printable;
};

// One sheet: which rows of the page it takes and where they land on the sheet.
struct TPrintSheet {
    QRect Source;  // page pixels
    QRect Target;  // printer pixels
};

// The page's scale on paper: half or its own size, or the largest that fits the printable area.
double PrintFactor(TPrintScale Scale, const TPrinterMetrics& Printer, const QSize& Page, double XResolution,
                   double YResolution);

// The sheets that print a page of the given pixels and resolution at its top-left corner: one,
// or two when the page at half or its own size is taller than the printable area. The second
// sheet goes on from the first row the first could not hold, at the same scale; a page longer
// than two sheets is cut after the second. Sizes round halves to the even neighbour.
QList<TPrintSheet> PrintSheets(TPrintScale Scale, const TPrinterMetrics& Printer, const QSize& Page,
                               double XResolution, double YResolution);

// The "Print Options" dialog: prints the displayed page (annotated, turned, resampled) at half
// size, at its own size or scaled to the page, on a printer chosen in the print dialog.
class TPrintFrm : public QDialog {
    Q_OBJECT

public:
    explicit TPrintFrm(QWidget* Owner = nullptr);

    // Opens the dialog modally for the page as shown.
    int Execute(const TPage& Displayed);
    // What Execute sets before showing; the tests drive the dialog from here without its loop.
    void Prepare(const TPage& Displayed);

    // Runs the print dialog and prints; the options close either way.
    void OKBtnClick();
    TPrintScale Scale() const;

    QRadioButton* Scale50OB;
    QRadioButton* Scale100OB;
    QRadioButton* ScaleToPageOB;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;
private:
    // Prints the sheets; the reason when the job failed and was given up.
    QString PrintPage();

    TPage Page;
    // Made at the first print, not at program start (finding the printers can take a while), and
    // kept from one job to the next, so the printer chosen stays chosen.
    std::unique_ptr<QPrinter> Printer;
};

}  // namespace viewer
