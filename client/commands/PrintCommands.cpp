/*
 * Prints record fields from the results grid, and barcode cover sheets. Record printing is local:
 * the grid is copied into a TRecordPrintout, a printer is chosen, and the copy is painted as one
 * job. Cover sheets take a round trip: the picked document types go to the server with the
 * record's ID, and the reply is parsed and printed as one job for each student. Both paths get
 * their device from ChoosePrinter and need a successful BeginJob before they draw; a null device
 * ends the command without printing.
 */
#include "PrintCommands.h"

#include "CommandRoutes.h"
#include "MainContext.h"
#include "ResultsTree.h"
#include "SearchQuery.h"

#include "CommaText.h"
#include "SVDTs.h"
#include "SVTKWCoverSheet.h"
#include "SVTP.h"
#include "TreeGridView.h"

#include "Dialogs.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QPainter>
#include <QPrinter>

namespace {

// A visual position in the header, not a column number: whichever columns stand in the first three
// places are left out.
constexpr int kFirstPrintedPosition = 3;
constexpr int kMarginUnits = 200;
constexpr int kMarginResolution = 600;

int Margin(int DotsPerInch)
{
    // The margin is a third of an inch on any device: 400 dots at 1200 dpi, 100 at 300 dpi.
    // Multiplying first matters, because 200 / 600 in integers would be 0.
    return kMarginUnits * DotsPerInch / kMarginResolution;
}

QFont LabelFont(QFont Font)
{
    Font.setBold(true);
    Font.setItalic(true);
    return Font;
}

// "scan (2).pdf" beside "scan.pdf": a second job printed to a file must not overwrite the first.
QString NumberedFile(const QString& FileName, int Number)
{
    const QFileInfo file(FileName);
    // A name without a suffix gets no trailing dot: "scan" becomes "scan (2)". The complete base
    // name keeps inner dots, so "a.b.pdf" becomes "a.b (2).pdf".
    const QString suffix = file.suffix().isEmpty() ? QString() : u'.' + file.suffix();
    return file.dir().filePath(file.completeBaseName() + QStringLiteral(" (%1)").arg(Number) + suffix);
}

class TPrinterDevice final : public TPrintDevice {
public:
    QPrinter Printer{QPrinter::HighResolution};

    bool BeginJob(QPainter& Canvas) override
    {
        ++jobs_;
        // Later names are built from the first one, so the third job writes "scan (3).pdf" and not
        // "scan (2) (3).pdf". An empty name stays empty, as there is no file to number.
        if (jobs_ == 1)
            firstFile_ = Printer.outputFileName();
        else if (!firstFile_.isEmpty())
            Printer.setOutputFileName(NumberedFile(firstFile_, jobs_));
        return Canvas.begin(&Printer);
    }
    bool NewPage() override { return Printer.newPage(); }

private:
    int jobs_ = 0;
    QString firstFile_;
};

}  // namespace

TRecordPrintout RecordPrintout(const TreeGridView& View)
{
    TRecordPrintout printout;
    const TreeGridModel& grid = *View.grid();
    const QHeaderView& header = *View.header();
    QList<int> columns;
    for (int position = kFirstPrintedPosition; position < header.count(); ++position) {
        // Cells are read by column number, so the position is translated here; the printout thus
        // follows the column order on screen. Columns and Labels grow together, and index n means
        // the same column in both.
        const int column = header.logicalIndex(position);
        columns.append(column);
        printout.Labels.append(grid.columnCaption(column).trimmed() + QStringLiteral(":  "));
    }
    // One checked record is enough to switch to checked rows, and the current row then counts only
    // if it is checked too. With nothing checked and no current row, the invalid index equals no
    // shown row and the printout stays empty.
    const bool checkedOnly = grid.checkCounts().records > 0;
    const QModelIndex selected = View.currentIndex().siblingAtColumn(0);
    for (const QModelIndex& row : View.shownRows()) {
        const TreeGridRow& cells = grid.row(row);
        if (!IsRecordRow(cells) || (checkedOnly ? !grid.isChecked(row) : row != selected))
            continue;
        TPrintedRecord record;
        // Tag 41 with "Transcript" as the second part of its type cell gives "41 (Transcript)".
        record.Heading = QString::number(cells.tag) + QStringLiteral(" (")
            + SplitTypeCell(cells.cell(ResultsColumn::DocumentType)).value(1) + u')';
        for (qsizetype n = 0; n < columns.size(); ++n) {
            const QString value = cells.cell(columns.at(n));
            // A skipped cell takes its label along for this record only; Labels keeps the caption.
            if (!value.isEmpty() && !IsNotApplicable(value))
                record.Values.append({printout.Labels.at(n), value});
        }
        printout.Records.append(record);
    }
    return printout;
}

// Lays out labels on the left and wrapped values in one column to their right, with y as the
// running top edge. Canvas must already be active, since the page size and resolution come from
// its device.
void PaintRecordPrintout(QPainter& Canvas, TPrintDevice& Device, const TRecordPrintout& Printout)
{
    const QPaintDevice& page = *Canvas.device();
    const int left = Margin(page.logicalDpiX());
    const int top = Margin(page.logicalDpiY());
    const int right = page.width() - left;
    const int bottom = page.height() - top;
    const QFont regular = Canvas.font();
    const QFont label = LabelFont(regular);
    const QString kRecordLabel = QStringLiteral("Record ID:  ");
    const int tall = page.height();

    Canvas.setFont(label);
    // The widest label of all printed columns sets the value column, so values line up across
    // records even where a label is not used.
    int labelWidth = 0;
    for (const QString& text : Printout.Labels)
        labelWidth = std::max(labelWidth, Canvas.fontMetrics().horizontalAdvance(text));
    const int valueLeft = labelWidth + left;
    const QRect valueColumn(valueLeft, 0, std::max(1, right - valueLeft), tall);
    // Measuring leaves its font set on the canvas, which is why each drawing step below sets its
    // own font first.
    const auto textHeight = [&](const QFont& Font, const QRect& Area, int Flags, const QString& Text) {
        Canvas.setFont(Font);
        return Canvas.boundingRect(Area, Flags, Text).height();
    };
    const int blank = textHeight(regular, QRect(left, 0, right - left, tall), Qt::AlignLeft, QStringLiteral(" "));

    int y = top;
    for (qsizetype n = 0; n < Printout.Records.size(); ++n) {
        const TPrintedRecord& record = Printout.Records.at(n);
        if (n > 0) {
            y += 2 * blank;
            if (y > bottom) {
                Device.NewPage();
                y = top;
            }
        }
        Canvas.setFont(label);
        // Drawing at a point places the baseline, so the ascent is added to put the top of the
        // text at y.
        Canvas.drawText(QPoint(left, y + Canvas.fontMetrics().ascent()), kRecordLabel);
        Canvas.setFont(regular);
        Canvas.drawText(QPoint(valueLeft, y + Canvas.fontMetrics().ascent()), record.Heading);
        y += textHeight(regular, QRect(left, y, tall, tall), Qt::AlignLeft, kRecordLabel + record.Heading);
        for (const TPrintedValue& value : record.Values) {
            constexpr int kWrapped = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;
            int height = textHeight(regular, valueColumn.translated(0, y), kWrapped, value.Value);
            // The value is measured before it is drawn, so one that would cross the bottom margin
            // moves to the next page together with its label.
            if (y + height > bottom) {
                Device.NewPage();
                y = top;
            }
            Canvas.setFont(label);
            Canvas.drawText(QPoint(left, y + Canvas.fontMetrics().ascent()), value.Label);
            Canvas.setFont(regular);
            QRect painted;
            Canvas.drawText(valueColumn.translated(0, y), kWrapped, value.Value, &painted);
            height = painted.height();
            y += height;
        }
    }
}

// Item 0 is a list of students, each entry itself a list of code and name; every later item is one
// type with code, name and extra text. Three items therefore give two types. Absent parts become
// empty strings.
TCoverSheetData ReadCoverSheetData(const QStringList& Items)
{
    TCoverSheetData data;
    for (const QString& entry : ReadCommaText(Items.value(0))) {
        const QStringList student = ReadCommaText(entry);
        data.Students.append({student.value(0), student.value(1)});
    }
    for (qsizetype n = 1; n < Items.size(); ++n) {
        const QStringList type = ReadCommaText(Items.at(n));
        data.Types.append({type.value(0), type.value(1), type.value(2)});
    }
    return data;
}

TPrintCommands::TPrintCommands(TMainContext& Context)
    : Context(Context)
{
    // The parameter hides the member of the same name, so the lambda has to reach the member
    // through this.
    ChoosePrinter = [this](const QString& Title) { return ChooseDialogPrinter(Title, this->Context.Owner()); };
    Context.Commands().Route(QStringLiteral("PUMPrintRecord"), [this] { PUMPrintRecordClick(); });
    Context.Commands().Route(QStringLiteral("PUMPrintBarcodes"), [this] { PUMPrintBarcodesClick(); });
    Context.RegisterReply(TKWMethod::MethodTutorvale_GetCoverSheetData,
                          [this](const TMainReply& Reply) { return CoverSheetReply(Reply); });
}

void TPrintCommands::PUMPrintRecordClick()
{
    const TRecordPrintout printout = RecordPrintout(Context.ResultsTree());
    // Some drivers eject a blank sheet for an empty job.
    if (printout.Records.isEmpty()) {
        qCInfo(lcCommands) << "Print Record: no record row is checked or selected; nothing printed";
        return;
    }
    const std::unique_ptr<TPrintDevice> device = ChoosePrinter ? ChoosePrinter(QStringLiteral("Print Record")) : nullptr;
    if (!device)
        return;
    QPainter canvas;
    if (!device->BeginJob(canvas)) {
        platform::Dialogs::warnTopMost(QStringLiteral("The printer could not start the print job."));
        return;
    }
    PaintRecordPrintout(canvas, *device, printout);
    canvas.end();
}

void TPrintCommands::PUMPrintBarcodesClick()
{
    TreeGridView& view = Context.ResultsTree();
    const QModelIndex selected = view.currentIndex().siblingAtColumn(0);
    if (!selected.isValid())
        return;
    const TreeGridModel& grid = *view.grid();
    TSVTP& tp = Context.TP();
    TSVDTs picker(nullptr);
    picker.setObjectName(QStringLiteral("BCDTs"));
    picker.UI.Settings.RegKeyPath = QStringLiteral("Software\\Tolvaine\\") + QGuiApplication::applicationDisplayName()
        + u'\\' + Context.Owner()->objectName() + QStringLiteral("\\BCDTs");
    if (picker.EnumDTsByClassification(&tp, true, 0, true, true, false) != mrOk)
        return;
    QStringList types;
    // The rows' tags are sent as the document type numbers; the reply brings back the codes and
    // names to print.
    for (const TSVDTChosenRow& row : ChosenDTRows(picker.Items(), TSVDTRowKind::DocumentType, true))
        types.append(QString::number(row.Tag));
    if (types.isEmpty())
        return;
    PrepareTP(Context, QStringLiteral("Requesting Barcode Data for Record '") + grid.cell(selected, ResultsColumn::Title)
                           + QStringLiteral("' (#") + grid.cell(selected, ResultsColumn::ID)
                           + QStringLiteral(") - Waiting on Reply..."));
    tp.Server.Method = TKWMethod::MethodTutorvale_GetCoverSheetData;
    tp.Server.MethodText = QStringLiteral("Get Cover Sheet Data");
    tp.Server.RequestHeaders = {QStringLiteral("RecID: ") + QString::number(grid.tag(selected))};
    tp.PostParams = types;
    tp.GetData();
}

TMainReplyEnd TPrintCommands::CoverSheetReply(const TMainReply& Reply)
{
    // Everything printed comes from the reply, so a selection changed in the meantime has no
    // effect.
    PrintCoverSheets(ReadCoverSheetData(Reply.Items), ChoosePrinter);
    return TMainReplyEnd::SharedEnd;
}

std::unique_ptr<TPrintDevice> ChooseDialogPrinter(const QString& Title, QWidget* Owner)
{
    auto device = std::make_unique<TPrinterDevice>();
    // The dialog works on the device's own printer, so the choices made there apply to each job
    // begun on it.
    if (!platform::Dialogs::printDialog({Title, &device->Printer, Owner}))
        return nullptr;
    return device;
}

// Filters out codes that Code 39 cannot carry, then asks for the printer once. Two students and
// three types give two jobs of three pages each.
void PrintCoverSheets(const TCoverSheetData& Data, const TChoosePrinter& ChoosePrinter)
{
    QStringList unprintable;
    const auto printable = [&unprintable](const QString& Code) {
        if (Code39Widths(Code))
            return true;
        // A code that occurs twice is named once in the warning.
        if (!unprintable.contains(Code))
            unprintable.append(Code);
        return false;
    };
    QList<TCoverSheetType> types;
    for (const TCoverSheetType& type : Data.Types) {
        if (printable(type.Code))
            types.append(type);
    }
    QList<QPair<QString, QString>> students;
    for (const auto& student : Data.Students) {
        if (printable(student.first))
            students.append(student);
    }
    if (!students.isEmpty() && !types.isEmpty()) {
        if (const std::unique_ptr<TPrintDevice> device = ChoosePrinter ? ChoosePrinter(QStringLiteral("Print Barcodes")) : nullptr) {
            for (const auto& [code, name] : students) {
                QPainter canvas;
                if (!device->BeginJob(canvas)) {
                    platform::Dialogs::warnTopMost(QStringLiteral("The printer could not start the print job."));
                    // Students already printed stay printed; the remaining ones are not tried.
                    break;
                }
                for (qsizetype n = 0; n < types.size(); ++n) {
                    // BeginJob has opened the first page, so a new one is needed only from the
                    // second type on.
                    if (n > 0)
                        device->NewPage();
                    PrintCoverSheet(canvas, code, name, types.at(n).Code, types.at(n).Name, types.at(n).Extra);
                }
                canvas.end();
            }
        }
    } else if (unprintable.isEmpty()) {
        // Logged only when no code was rejected; otherwise the warning below explains the missing
        // sheets.
        qCInfo(lcCommands) << "The cover-sheet data names no student or no document type; nothing printed";
    }
    if (!unprintable.isEmpty())
        platform::Dialogs::warnTopMost(
            QStringLiteral("These codes cannot be printed as Code 39 barcodes, so their cover sheets were left out:  ")
            + unprintable.join(QStringLiteral(", ")));
}
