/*
 * Shows the history of one record; TRecordLogFrm does the request, the grid and the status line.
 * Added here are the wording of the event column and a placement that is saved on closing and
 * restored on showing. RecordID has to be set before GetRecordHistory, which puts it into the
 * status message.
 */
#include "RHFrm.h"

#include "MainContext.h"
#include "SVTKWCodes.h"
#include "SVTKWPlacement.h"
#include "SVTKWProfiles.h"
#include "SVTKWRegistry.h"
#include "SVTP.h"
#include "TreeGridView.h"

#include <QGuiApplication>

namespace {

constexpr int kEventColumn = 3;
constexpr int kLastAuditEvent = 41;

}  // namespace

QString TRHFrm::EventText(const QString& cell)
{
    bool isNumber = false;
    const int code = cell.toInt(&isNumber);
    // "41" still gets a text, while "42", "-1" and "abc" give a blank.
    return isNumber && code >= 0 && code <= kLastAuditEvent ? AuditEventText(code) : QString();
}

QPointer<TRHFrm> RHFrm;

TRHFrm::TRHFrm(QWidget* Owner)
    : TRecordLogFrm(Owner, QStringLiteral("RHFrm"), QStringLiteral("Record History"), QSize(532, 640),
                    {{QStringLiteral("ID"), 60, TreeGridNumberOrder},
                     {QStringLiteral("Date"), 130, TreeGridDateTimeOrder},
                     {QStringLiteral("Person"), 100, TextOrder},
                     {QStringLiteral("Event"), 150, TreeGridNumberOrder},
                     {QStringLiteral("Details"), 200, TextOrder}})
{
    FTV->grid()->setDisplayText([](const TreeGridRow& row, int column) {
        // Only the shown text is replaced; the cell keeps its code, which the column's number
        // order needs.
        return column == kEventColumn ? EventText(row.cell(column)) : row.cell(column);
    });
}

void TRHFrm::GetRecordHistory(const TSVTP& CallerTP)
{
    RequestRows(CallerTP, TKWMethod::MethodGetRecordHistory, QStringLiteral("Get Record History"),
                QStringLiteral("Requesting Record History for Record #") + RecordID +
                    QStringLiteral(" - Waiting on Reply..."));
}

void TRHFrm::PlaceOnShow()
{
    if (RestoreSessionPlacement())
        return;
    // The window is reused and may still be maximised from an earlier showing.
    setWindowState(Qt::WindowNoState);
    // The designed size, like a stored one, is the frame's.
    resize(DesignedSize() - (frameGeometry().size() - size()));
    PositionForm(this, nullptr, TSVUIPositionStyle::UIPSMiddleCenter, 0, 0, true);
}

void TRHFrm::done(int result)
{
    // Read before the base class hides the window. A done on a hidden window then neither saves a
    // placement nor brings the main window forward.
    const bool closing = isVisible();
    if (closing)
        SaveSessionPlacement();
    TRecordLogFrm::done(result);
    if (closing && Context)
        Context->Owner()->activateWindow();
}
