#pragma once

#include "MainReplies.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QPainter;
class QWidget;
class TMainContext;
class TreeGridView;

// Where print jobs go: the printer the user chose, or in tests a recorder.
class TPrintDevice {
public:
    virtual ~TPrintDevice() = default;
    // Starts a job painted through Canvas, on its first page; false when none can start.
    virtual bool BeginJob(QPainter& Canvas) = 0;
    // Ends the running job's page and starts the next.
    virtual bool NewPage() = 0;
};

// What Print Record prints of the results: the labels of the columns after the first three (in the
// order they are shown), and per record its heading ("12 (Invoice)") with its labelled values.
struct TPrintedValue {
    QString Label;  // "Title:  "
    QString Value;
};
struct TPrintedRecord {
    QString Heading;
    QList<TPrintedValue> Values;
};
struct TRecordPrintout {
    QStringList Labels;
    QList<TPrintedRecord> Records;
};

// The checked record rows shown, or the selected row when no record is checked; container and
// folder rows never. Empty and not-applicable cells are left out.
TRecordPrintout RecordPrintout(const TreeGridView& View);
// Paints the printout from the canvas's current page on, starting a new page where a value would
// pass the bottom margin. Margins are 200 units at 600 dots an inch, scaled to the device.
void PaintRecordPrintout(QPainter& Canvas, TPrintDevice& Device, const TRecordPrintout& Printout);

// One cover sheet of the reply to a cover-sheet request (281).
struct TCoverSheetType {
    QString Code;
    QString Name;
    QString Extra;
};
struct TCoverSheetData {
    QList<QPair<QString, QString>> Students;  // code, name
    QList<TCoverSheetType> Types;
};
TCoverSheetData ReadCoverSheetData(const QStringList& Items);

// The printer the user chooses in the print dialog titled Title; nullptr when cancelled.
using TChoosePrinter = std::function<std::unique_ptr<TPrintDevice>(const QString& Title)>;
// The print dialog over Owner.
std::unique_ptr<TPrintDevice> ChooseDialogPrinter(const QString& Title, QWidget* Owner);
// One job per student, one sheet per document type. A code Code 39 cannot write leaves its sheets
// out, and one box after the jobs names every such code.
void PrintCoverSheets(const TCoverSheetData& Data, const TChoosePrinter& ChoosePrinter);

// Print Record and Print Barcodes of the results popup, and the printing of the cover sheets the
// server sends for them (also for the master records window's request).
class TPrintCommands {
public:
    explicit TPrintCommands(TMainContext& Context);

    void PUMPrintRecordClick();
    void PUMPrintBarcodesClick();
    TMainReplyEnd CoverSheetReply(const TMainReply& Reply);

    TChoosePrinter ChoosePrinter;

private:
    TMainContext& Context;
};
