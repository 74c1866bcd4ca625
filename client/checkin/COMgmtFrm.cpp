/*
 * Searches the server for checked-out documents, lists them in a check-list grid and discards the
 * check-outs of chosen rows. SearchBtnClick turns the filled-in criteria into request headers, and
 * the discard command sends record IDs once the user has agreed; both go out through Send, and
 * TPComplete tells the replies apart by the method set on TP. A search reply replaces the whole
 * list, while a discard reply only removes the rows whose IDs it names. DiscardRows decides which
 * rows a discard covers, so the menu caption, the question and the request agree.
 */
#include "COMgmtFrm.h"

#include "CommaText.h"
#include "Dialogs.h"
#include "KWTrays.h"
#include "SVDTP2.h"
#include "SVLUS.h"
#include "SVTP.h"
#include "TreeGridView.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QLoggingCategory>
#include <QMenu>
#include <QMouseEvent>
#include <QSet>

Q_LOGGING_CATEGORY(lcCheckOutMgmt, "stavlin.client.checkoutmgmt")

namespace {

// Logical column numbers, in the order of the column list the constructor passes to the base;
// ShowRows builds its rows in the same order.
enum Column { ColMark, ColType, ColID, ColTitle, ColFilename, ColCheckedOutBy, ColCheckedOutOn, ColCheckedInOn, kColumns };
// One record in a reply has every column but the mark, with the ID first and the type second.
constexpr int kReplyCells = 7;
// Pixels on either axis: a pointer 9 away from the click keeps the hint, 10 away loses it.
constexpr int kHintMoveLimit = 10;
// A cell holding just this character has no value: it is shaded grey and left out of the hint.
const QString kNoValue = QStringLiteral("\x01");

TreeGridOrder TextOrder(int Column, bool Ascending) { return TreeGridTextOrder(Column, Ascending); }

QString DocumentsWord(int Count)
{
    return Count == 1 ? QStringLiteral(" Selected Document") : QStringLiteral(" Selected Documents");
}

// Menu captions carry the server's texts; a '&' in them must not turn into a mnemonic.
QString MenuText(QString Text) { return Text.replace(u'&', QStringLiteral("&&")); }

}  // namespace

QPointer<TCOMgmtFrm> COMgmtFrm;

TCOMgmtFrm::TCOMgmtFrm(QWidget* Owner)
    : TServerSearchFrm(Owner, QStringLiteral("COMgmtFrm"), QStringLiteral("Check-Out Management"),
                       {{QString(), 24, TreeGridNumberOrder},
                        {QStringLiteral("Document Type"), 140, DocTypeNameOrder},
                        {QStringLiteral("ID"), 60, TreeGridNumberOrder},
                        {QStringLiteral("Title"), 160, TextOrder},
                        {QStringLiteral("Filename"), 160, TextOrder},
                        {QStringLiteral("Checked Out by"), 110, TextOrder},
                        {QStringLiteral("Checked Out On"), 130, TextOrder},
                        {QStringLiteral("Checked In On"), 130, TextOrder}})
{
    CODTDTP = AddDateRange("CODTDTP", QStringLiteral("Checked Out on"));
    COByLUS = AddGroupLookup("COByLUS", QStringLiteral("Checked Out by"));
    CIDTDTP = AddDateRange("CIDTDTP", QStringLiteral("Checked In on"));

    FTV->styleAsCheckList();
    TreeGridModel* grid = FTV->grid();
    grid->setCheckColumn(ColMark);
    grid->setDisplayText([](const TreeGridRow& row, int column) {
        return CheckedOutDocumentText(row, column, ColType, ColFilename);
    });
    grid->setCellStyle([](const TreeGridRow& row, int column, TreeGridCellStyle& style) {
        if (column == ColMark)
            style.background = QColor(Qt::white);
        else if (row.cell(column) == kNoValue)
            style.background = QColor(235, 235, 235);
    });

    // Each item goes in right before PUMCustomizeColumns, so the items stand in the order of the
    // calls and the column command stays below them.
    const auto add = [this](const QString& text, const char* name, auto slot) {
        auto* item = new QAction(text, PUM);
        item->setObjectName(QLatin1String(name));
        connect(item, &QAction::triggered, this, slot);
        PUM->insertAction(PUMCustomizeColumns, item);
        return item;
    };
    // The caption is empty here because it depends on the rows; UpdatePUM sets it and hides the
    // item when there is nothing to discard.
    PUMCheckInDiscard = add(QString(), "PUMCheckInDiscard", [this] { PUMCheckInDiscardClick(); });
    PUM->insertSeparator(PUMCustomizeColumns);
    PUMSelectAll = add(QStringLiteral("&Select All (Ctrl+A)"), "PUMSelectAll", [this] { FTV->selectAllChecks(); });
    PUMDeselectAll =
        add(QStringLiteral("D&eselect All (Ctrl+E)"), "PUMDeselectAll", [this] { FTV->deselectAllChecks(); });
    PUMInvertSelection =
        add(QStringLiteral("&Invert Selection (Ctrl+I)"), "PUMInvertSelection", [this] { FTV->invertChecks(); });
    PUM->insertSeparator(PUMCustomizeColumns);

    // Without tracking, the viewport gets move events only while a button is held, and eventFilter
    // could not drop the hint as the pointer wanders off.
    FTV->viewport()->setMouseTracking(true);
    FTV->viewport()->installEventFilter(this);
}

void TCOMgmtFrm::SearchBtnClick()
{
    QStringList headers;
    if (!CODTDTP->Text().trimmed().isEmpty() || !CODTDTP->Text2().trimmed().isEmpty()) {
        // One filled end is enough to make the range count. When no header can be made from it,
        // the search stops here with nothing sent.
        const std::optional<QString> line = DateRangeHeader(*CODTDTP, QStringLiteral("CODT"), false);
        if (!line)
            return;
        headers.append(*line);
    }
    if (!COByLUS->Value().isEmpty())
        headers.append(QStringLiteral("COBy: ") + WriteCommaText(COByLUS->Value()));
    if (!CIDTDTP->Text().trimmed().isEmpty() || !CIDTDTP->Text2().trimmed().isEmpty()) {
        const std::optional<QString> line = DateRangeHeader(*CIDTDTP, QStringLiteral("CIDT"), false);
        if (!line)
            return;
        headers.append(*line);
    }
    // With no criteria filled in, the header list is empty and the request goes out unfiltered.
    Send(TKWMethod::MethodGetCheckedOutRecords, QStringLiteral("Get Checked Out Records"),
         QStringLiteral("Executing Checked Out Record Search - Waiting on Reply..."), headers);
}

void TCOMgmtFrm::ClearSearchClick()
{
    // Only the criteria are emptied; the rows already listed stay until the next search reply.
    for (TSVDTP2* range : {CODTDTP, CIDTDTP}) {
        range->SetText(QString());
        range->SetText2(QString());
    }
    // The chosen people go with the text: a cleared search must not still be filtered by them.
    COByLUS->Clear();
}

void TCOMgmtFrm::TPComplete(const QString& ResponseText, const QStringList&)
{
    if (TP->Server.Method == TKWMethod::MethodGetCheckedOutRecords)
        ShowRows(ResponseText);
    else if (TP->Server.Method == TKWMethod::MethodCheckInAdminDiscard)
        RemoveDiscarded(ResponseText);
}

void TCOMgmtFrm::ShowRows(const QString& ResponseText)
{
    TreeGridModel* grid = FTV->grid();
    grid->beginBatch();
    grid->clear();
    for (QStringList cells : ReadSearchReply(ResponseText)) {
        // Short records are padded with empty cells and long ones cut, so the fixed positions read
        // below exist and the finished row has exactly kColumns cells.
        cells.resize(kReplyCells);
        const QString id = cells.at(0);
        // Puts the mark in front and swaps ID and type: a record starting 41, 3, Title becomes 0,
        // 3, 41, Title, and the five cells from position 2 on bring the row to 3 + 5 = 8.
        QStringList row = {QStringLiteral("0"), cells.at(1), id};
        row.append(cells.mid(2));
        // The ID is also the row's tag, by which RemoveDiscarded finds it again; an ID that is no
        // number gives tag 0.
        if (!grid->addRow({}, id.toLongLong(), row).isValid())
            qCWarning(lcCheckOutMgmt) << "Dropped a checked-out record whose ID is not unique:" << id;
    }
    grid->endBatch();
    ShowFileIcons(ColFilename, true);
    ShowResultCount();
}

void TCOMgmtFrm::RemoveDiscarded(const QString& ResponseText)
{
    TreeGridModel* grid = FTV->grid();
    for (const QString& id : ReadCommaText(ResponseText)) {
        bool isNumber = false;
        // A failed conversion yields 0, which could be some row's tag, so the flag decides and not
        // the number.
        const qint64 tag = id.trimmed().toLongLong(&isNumber);
        // Each row is looked up just before its removal, since removing one shifts the indexes of
        // those below. An ID that is not in the list is passed over.
        const QModelIndex row = isNumber ? grid->find(tag) : QModelIndex();
        if (row.isValid())
            grid->removeRow(row);
    }
}

QModelIndexList TCOMgmtFrm::DiscardRows() const
{
    const TreeGridModel* grid = FTV->grid();
    QModelIndexList rows;
    // Checks take precedence: as soon as one row is checked, the selected row no longer counts
    // unless it is checked too.
    if (grid->checkCounts().rows > 0) {
        for (int row = 0; row < grid->rowCount(); ++row) {
            const QModelIndex index = grid->index(row, 0);
            if (grid->isChecked(index))
                rows.append(index);
        }
        return rows;
    }
    // Qt keeps a current index even when the selection is cleared, so the row must also be
    // selected to be taken.
    const QModelIndex current = FTV->currentIndex();
    if (current.isValid() && FTV->selectionModel()->isSelected(current))
        rows.append(current.siblingAtColumn(0));
    return rows;
}

QString TCOMgmtFrm::DiscardCaption() const
{
    const QModelIndexList rows = DiscardRows();
    if (rows.isEmpty())
        return {};
    if (FTV->grid()->checkCounts().rows > 0)
        return QStringLiteral("&Check-In (Discard) ") + QString::number(rows.size()) + DocumentsWord(int(rows.size()));
    // Reached with one selected row and no checks. A file named R&D.pdf goes in as R&&D.pdf, which
    // the menu draws as R&D.pdf.
    return QStringLiteral("&Check-In (Discard) Document '") + MenuText(FTV->grid()->cell(rows.first(), ColFilename)) +
           u'\'';
}

void TCOMgmtFrm::UpdatePUM()
{
    TServerSearchFrm::UpdatePUM();
    const QString caption = DiscardCaption();
    PUMCheckInDiscard->setVisible(!caption.isEmpty());
    PUMCheckInDiscard->setText(caption);
}

void TCOMgmtFrm::PUMCheckInDiscardClick()
{
    const QModelIndexList rows = DiscardRows();
    if (rows.isEmpty())
        return;
    const TreeGridModel* grid = FTV->grid();
    QStringList ids;
    // The IDs are gathered before the question appears, so the request covers the rows the user
    // was asked about.
    for (const QModelIndex& row : rows)
        ids.append(QString::number(grid->tag(row)));

    platform::MessageBoxRequest question;
    question.title = QGuiApplication::applicationDisplayName() + QStringLiteral(" - Check-In (Admin Discard)");
    question.buttons = platform::DialogButton::Yes | platform::DialogButton::No;
    question.icon = platform::DialogIcon::Question;
    question.topMost = true;
    question.parent = this;
    if (grid->checkCounts().rows > 0) {
        const int count = int(rows.size());
        question.text = count == 1
            ? QStringLiteral("Are you sure you want to discard the check-out of the 1 selected document?")
            : QStringLiteral("Are you sure you want to discard the check-outs of the ") + QString::number(count) +
                QStringLiteral(" selected documents?");
    } else {
        question.text = QStringLiteral("Are you sure you want to discard the check-out of the document '") +
                        grid->cell(rows.first(), ColFilename) + QStringLiteral("'?");
    }
    if (platform::Dialogs::messageBox(question) != platform::Answer::Yes)
        return;
    // The rows stay in the grid for now; RemoveDiscarded takes them out when the reply names their
    // IDs.
    Send(TKWMethod::MethodCheckInAdminDiscard, QStringLiteral("Check-In Admin Discard"),
         QStringLiteral("Discarding Check-Out - Waiting on Reply..."), {QStringLiteral("ID: ") + WriteCommaText(ids)});
}

QString TCOMgmtFrm::RowHint(const QModelIndex& Row) const
{
    const TreeGridModel* grid = FTV->grid();
    const QModelIndex row = Row.siblingAtColumn(0);
    QString hint = QStringLiteral("Record #") + QString::number(grid->tag(row)) + QStringLiteral(" (") +
                   DocTypeName(grid->cell(row, ColType)) + u')';
    const QHeaderView* header = FTV->header();
    // Counts on-screen positions, so the lines follow the user's column order. Starting at 3
    // passes over the mark, the type and the ID in their initial places, and the last two are
    // already in the first line.
    for (int position = 3; position < header->count(); ++position) {
        const int column = header->logicalIndex(position);
        const QString cell = grid->cell(row, column);
        if (header->isSectionHidden(column) || cell.isEmpty() || cell == kNoValue)
            continue;
        hint += u'\n' + grid->columnCaption(column) + QStringLiteral(":  ") + cell.trimmed();
    }
    return hint;
}

bool TCOMgmtFrm::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched != FTV->viewport())
        return TServerSearchFrm::eventFilter(Watched, Event);
    switch (Event->type()) {
    case QEvent::MouseButtonRelease: {
        const QPoint point = static_cast<QMouseEvent*>(Event)->position().toPoint();
        const QModelIndex row = FTV->indexAt(point);
        if (row.isValid()) {
            // Remembers where the hint was asked for; MouseMove measures from this point, not from
            // the previous move.
            hintPoint_ = point;
            FTV->setToolTip(RowHint(row));
        }
        break;
    }
    case QEvent::MouseMove: {
        const QPoint moved = static_cast<QMouseEvent*>(Event)->position().toPoint() - hintPoint_;
        if (!FTV->toolTip().isEmpty() && (qAbs(moved.x()) >= kHintMoveLimit || qAbs(moved.y()) >= kHintMoveLimit))
            FTV->setToolTip({});
        break;
    }
    case QEvent::Leave:
        FTV->setToolTip({});
        break;
    default:
        break;
    }
    // The mouse events are only observed: the base still gets them and decides whether they go on
    // to the viewport.
    return TServerSearchFrm::eventFilter(Watched, Event);
}
