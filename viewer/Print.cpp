/*
 * Prints the page last handed to the form, at half size, full size or fitted to the sheet. The
 * radio buttons give the scale, PrintSheets turns it and the printer's metrics into pairs of
 * source and target rectangles, and PrintPage draws one pair on each sheet. The geometry functions
 * use only their arguments, while the form keeps the page and the printer between calls. Prepare,
 * directly or through Execute, has to come before OK, since an empty page yields no sheets and is
 * reported as a failure.
 */
#include "Print.h"

#include "Dialogs.h"
#include "SVButtonRow.h"
#include "SVTKWFiles.h"

#include <QHBoxLayout>
#include <QLoggingCategory>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

Q_LOGGING_CATEGORY(lcPrint, "stavlin.viewer.print")

namespace viewer {

// Divides by the page's size and by all four resolutions, so they must be above zero; PrintSheets
// checks this first. For ToPage, a 1700 x 2200 page at 200 dpi (8.5 x 11 inches) on a printable
// area of 8 x 10 inches gives 0.941 across and 0.909 down; the smaller keeps both sides inside. A
// small page gets a factor above 1 and is enlarged.
double PrintFactor(TPrintScale Scale, const TPrinterMetrics& Printer, const QSize& Page, double XResolution,
                   double YResolution)
{
    switch (Scale) {
    case TPrintScale::Half:
        return 0.5;
    case TPrintScale::Full:
        return 1.0;
    case TPrintScale::ToPage:
        break;
    }
    // Compared in inches, so a page and a printer of different resolutions fit as well.
    const double across = (Printer.Printable.width() / Printer.XResolution) / (Page.width() / XResolution);
    const double down = (Printer.Printable.height() / Printer.YResolution) / (Page.height() / YResolution);
    return std::min(across, down);
}

QList<TPrintSheet> PrintSheets(TPrintScale Scale, const TPrinterMetrics& Printer, const QSize& Page,
                               double XResolution, double YResolution)
{
    // Written as !(x > 0.0) so that a NaN resolution is refused along with zero and negative ones.
    if (Page.isEmpty() || !(XResolution > 0.0) || !(YResolution > 0.0) || !(Printer.XResolution > 0.0) ||
        !(Printer.YResolution > 0.0) || Printer.Printable.isEmpty())
        return {};
    const double factor = PrintFactor(Scale, Printer, Page, XResolution, YResolution);
    // Printer pixels per page pixel.
    const double across = factor * Printer.XResolution / XResolution;
    const double down = factor * Printer.YResolution / YResolution;
    const int width = RoundEven(across * Page.width());
    // ToPage is left out because its factor already fits the height, and a rounding error in the
    // comparison could otherwise split it. Only height leads to a second sheet; width is never
    // divided.
    const bool tall = Scale != TPrintScale::ToPage &&
                      factor * Page.height() / YResolution > Printer.Printable.height() / Printer.YResolution;
    if (!tall)
        return {{QRect(QPoint(0, 0), Page), QRect(0, 0, width, RoundEven(down * Page.height()))}};
    // Each sheet takes the rows that fit on it whole; a row cut by the edge starts the next.
    const int rowsPerSheet = std::max(1, int(Printer.Printable.height() / down));
    QList<TPrintSheet> sheets;
    // At full size, 2200 rows at 200 dpi on a 600 dpi printer with 6000 printable rows give down =
    // 3 and 2000 rows a sheet: rows 0 to 1999, then the last 200 in a target 600 high. The list
    // ends at two sheets, whatever rows remain.
    for (int first = 0; first < Page.height() && sheets.size() < 2; first += rowsPerSheet) {
        const int rows = std::min(rowsPerSheet, Page.height() - first);
        sheets.append({QRect(0, first, Page.width(), rows), QRect(0, 0, width, RoundEven(down * rows))});
    }
    return sheets;
}

TPrintFrm::TPrintFrm(QWidget* Owner) : QDialog(Owner)
{
    setObjectName(QStringLiteral("PrintFrm"));
    setWindowTitle(QStringLiteral("Print Options"));
    auto* layout = new QVBoxLayout(this);
    Scale50OB = new QRadioButton(QStringLiteral("Scale &50%"), this);
    Scale50OB->setObjectName(QStringLiteral("Scale50OB"));
    Scale100OB = new QRadioButton(QStringLiteral("Scale &100%"), this);
    Scale100OB->setObjectName(QStringLiteral("Scale100OB"));
    ScaleToPageOB = new QRadioButton(QStringLiteral("Scale to &Page"), this);
    ScaleToPageOB->setObjectName(QStringLiteral("ScaleToPageOB"));
    ScaleToPageOB->setChecked(true);
    for (QRadioButton* button : {Scale50OB, Scale100OB, ScaleToPageOB})
        layout->addWidget(button);
    layout->addStretch(1);
    const TSVOKCancelRow row = MakeOKCancelRow(this, [this] { OKBtnClick(); });
    OKBtn = row.OK;
    CancelBtn = row.Cancel;
    layout->addLayout(row.Row);
}

int TPrintFrm::Execute(const TPage& Displayed)
{
    Prepare(Displayed);
    return exec();
}

void TPrintFrm::Prepare(const TPage& Displayed)
{
    Page = Displayed;
}

TPrintScale TPrintFrm::Scale() const
{
    return Scale50OB->isChecked() ? TPrintScale::Half : Scale100OB->isChecked() ? TPrintScale::Full : TPrintScale::ToPage;
}

void TPrintFrm::OKBtnClick()
{
    // Created at the first OK and kept, so later prints start from the settings chosen before.
    if (!Printer)
        Printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    if (platform::Dialogs::printDialog({QStringLiteral("Print"), Printer.get(), this})) {
        SetScreenCursor(Qt::WaitCursor);
        const QString failure = PrintPage();
        SetScreenCursor(Qt::ArrowCursor);
        if (!failure.isEmpty()) {
            qCWarning(lcPrint).noquote() << failure;
            platform::Dialogs::tell(platform::DialogIcon::Information,
                                    QStringLiteral("An unexpected error has occurred while printing:  '%1'").arg(failure),
                                    this);
        }
    }
    // Reached after a cancelled print dialog and after a failure too, so an accepted result does
    // not mean that anything was printed.
    accept();
}

QString TPrintFrm::PrintPage()
{
    const QRect printable = Printer->pageLayout().paintRectPixels(Printer->resolution());
    const TPrinterMetrics metrics{double(Printer->logicalDpiX()), double(Printer->logicalDpiY()), printable.size()};
    const QList<TPrintSheet> sheets =
        PrintSheets(Scale(), metrics, Page.Image.size(), Page.XResolution, Page.YResolution);
    if (sheets.isEmpty())
        return QStringLiteral("There is no page to print.");
    QPainter canvas;
    if (!canvas.begin(Printer.get()))
        return QStringLiteral("The printer could not start the print job.");
    for (qsizetype sheet = 0; sheet < sheets.size(); ++sheet) {
        // begin has already opened the first sheet, so newPage is called only from the second on.
        if (sheet > 0 && !Printer->newPage()) {
            // Aborted while the painter is still active, before end would finish the job normally.
            Printer->abort();
            canvas.end();
            return QStringLiteral("The printer could not start sheet %1.").arg(sheet + 1);
        }
        canvas.drawImage(sheets.at(sheet).Target, Page.Image, sheets.at(sheet).Source);
    }
    if (!canvas.end())
        return QStringLiteral("The print job could not be finished.");
    return {};
}

}  // namespace viewer
