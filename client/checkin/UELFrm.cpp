/*
 * Asks the server for the events of chosen users within a date range, lists the reply and writes
 * the rows shown to a CSV file. A search checks both criteria, sends them as header lines through
 * the base class and returns; TPComplete rebuilds the grid when the reply arrives. The Column
 * order ties the constructor's column list, the cells of a reply row and the exported fields
 * together, so a change to one has to be made in all of them.
 */
#include "UELFrm.h"

#include "CommaText.h"
#include "Dialogs.h"
#include "RHFrm.h"
#include "SVDTP2.h"
#include "SVExportCSV.h"
#include "SVLUS.h"
#include "SVTP.h"
#include "TreeGridView.h"

#include <QGuiApplication>
#include <QLoggingCategory>
#include <QMenu>

Q_LOGGING_CATEGORY(lcUserEvents, "stavlin.client.userevents")

namespace {

enum Column { ColID, ColDate, ColEvent, ColMDT, ColDocument, kColumns };

// A cell that holds only the byte 0x01 has no value.
QString CellValue(const QString& Cell)
{
    return Cell == QStringLiteral("\x01") ? QString() : Cell;
}

}  // namespace

QPointer<TUELFrm> UELFrm;

TUELFrm::TUELFrm(QWidget* Owner)
    : TServerSearchFrm(Owner, QStringLiteral("UELFrm"), QStringLiteral("User Event Log"),
                       {{QStringLiteral("ID"), 60, TreeGridNumberOrder},
                        {QStringLiteral("Date"), 130, TreeGridDateTimeOrder},
                        {QStringLiteral("Event"), 150, [](int c, bool a) { return TreeGridTextOrder(c, a); }},
                        {QString(), 120, [](int c, bool a) { return TreeGridTextOrder(c, a); }},
                        {QStringLiteral("Document"), 200, [](int c, bool a) { return TreeGridTextOrder(c, a); }}})
{
    DateDTP = AddDateRange("DateDTP", QStringLiteral("Date"));
    UserLUS = AddGroupLookup("UserLUS", QStringLiteral("User"));
    // This changes only what is drawn: the grid keeps each cell as received, which is why
    // ExportClick translates the event again.
    FTV->grid()->setDisplayText([](const TreeGridRow& row, int column) {
        if (column == ColEvent)
            return TRHFrm::EventText(row.cell(column));
        const QString value = CellValue(row.cell(column));
        // The leading spaces leave room for the file icon that ShowFileIcons draws in the same
        // cell.
        return column == ColDocument && !value.isEmpty() ? QStringLiteral("      ") + value : value;
    });
    PUMExport = new QAction(QStringLiteral("&Export"), PUM);
    PUMExport->setObjectName(QStringLiteral("PUMExport"));
    connect(PUMExport, &QAction::triggered, this, &TUELFrm::ExportClick);
    PUM->insertAction(PUMCustomizeColumns, PUMExport);
}

void TUELFrm::SearchBtnClick()
{
    // The last argument makes the from-date mandatory. The range field reports its own error, so
    // nothing more is shown here.
    const std::optional<QString> dates = DateRangeHeader(*DateDTP, QStringLiteral("Date"), true);
    if (!dates)
        return;
    if (UserLUS->Value().isEmpty()) {
        platform::MessageBoxRequest warning;
        warning.title = QGuiApplication::applicationDisplayName();
        warning.text = QStringLiteral("At least one User must be specified");
        warning.icon = platform::DialogIcon::Warning;
        warning.topMost = true;
        warning.parent = this;
        platform::Dialogs::messageBox(warning);
        UserLUS->SetFocus();
        return;
    }
    // The users travel as one comma-text line, so choosing the IDs 12 and 40 gives "User: 12,40".
    Send(TKWMethod::MethodGetUserEvents, QStringLiteral("Get User Events"),
         QStringLiteral("Requesting User Events - Waiting on Reply..."),
         {*dates, QStringLiteral("User: ") + WriteCommaText(UserLUS->Value())});
}

void TUELFrm::TPComplete(const QString& ResponseText, const QStringList& ResponseHeaders)
{
    if (TP->Server.Method != TKWMethod::MethodGetUserEvents)
        return;
    TreeGridModel* grid = FTV->grid();
    // This column is created without a caption; its name comes with each reply.
    grid->setColumnCaption(ColMDT, ResponseHeaderValue(ResponseHeaders, u"MDTUDF"));
    grid->beginBatch();
    grid->clear();
    for (QStringList cells : ReadSearchReply(ResponseText)) {
        // Pads a short row with empty cells and cuts a long one, so reading any column by index
        // stays within the list.
        cells.resize(kColumns);
        // The ID serves as the row's key. Text that is not a number converts to 0, so such rows
        // share one key.
        if (!grid->addRow({}, cells.at(ColID).toLongLong(), cells).isValid())
            qCWarning(lcUserEvents) << "Dropped an event whose ID is not unique:" << cells.at(ColID);
    }
    grid->endBatch();
    // The icons and the count work on the rows the list holds now, so both must follow the refill.
    ShowFileIcons(ColDocument, false);
    ShowResultCount();
}

void TUELFrm::ClearSearchClick()
{
    DateDTP->SetText(QString());
    DateDTP->SetText2(QString());
    // The chosen users go with the text: a cleared search must not still be filtered by them.
    UserLUS->Clear();
}

void TUELFrm::UpdatePUM()
{
    TServerSearchFrm::UpdatePUM();
    PUMExport->setVisible(FTV->grid()->rowCount() > 0);
}

void TUELFrm::ExportClick()
{
    const QString path = ChooseCSVExportFile(this, QStringLiteral("User Event Log - Export to CSV"),
                                             QStringLiteral("CSV (Comma Delimited) (*.csv)"), {});
    if (path.isEmpty())
        return;
    const TreeGridModel* grid = FTV->grid();
    QList<QStringList> lines;
    QStringList header;
    for (int column = 0; column < kColumns; ++column)
        header.append(grid->columnCaption(column));
    lines.append(header);
    // The rows come from the view rather than the model, so the file holds what the user sees.
    for (const QModelIndex& index : FTV->shownRows()) {
        QStringList fields = grid->row(index).cells;
        fields.resize(kColumns);
        fields[ColEvent] = TRHFrm::EventText(fields.at(ColEvent));
        lines.append(fields);
    }
    WriteCSVExport(this, path, lines);
}
