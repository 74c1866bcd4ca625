#include "SVDTsUI.h"

#include "CommaText.h"
#include "Dialogs.h"
#include "SVDT.h"
#include "SVDTs.h"
#include "SVTKWText.h"
#include "SVTP.h"
#include "TreeGridView.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QGuiApplication>
#include <QPushButton>

namespace {

const QString kUnavailableDatabase = QStringLiteral("The server has reported an error - 'DB_Server_Unavailable'");

}  // namespace

TSVDTsUIFrm::TSVDTsUIFrm() : TSVGridForm(DTFamily())
{
    CreateColumns();
    connect(FTV, &QTreeView::expanded, this, &TSVDTsUIFrm::Expand);

    GroupByClassificationsChk = new QCheckBox(QStringLiteral("Group By Classifications"), this);
    GroupByClassificationsChk->setObjectName(QStringLiteral("GroupByClassificationsChk"));
    GroupByClassificationsChk->setChecked(true);
    connect(GroupByClassificationsChk, &QCheckBox::toggled, this, &TSVDTsUIFrm::Refresh);
    ButtonRow->insertWidget(0, GroupByClassificationsChk);

    TP->OnComplete = [this](const QString& text, const QStringList& headers, int id) { TPComplete(text, headers, id); };
    TP->OnFailure = [this](const QString& text, int code, int id) { TPFailure(text, code, id); };
}

void TSVDTsUIFrm::CreateColumns()
{
    FTV->addCheckColumn();
    TreeGridModel* grid = FTV->grid();
    for (const TSVRecordColumn& column : DTFamily().Columns)
        FTV->setStoredColumnWidth(grid->addColumn(column.Caption), column.Width);
    // The expand buttons go beside the names, so the check column stays a column of checks.
    FTV->setTreePosition(1);
    FTV->setShiftClickChecksRange(true);
    FTV->setRowCheckable([this](const TreeGridRow& Row) {
        return (Row.imageIndex == kClassificationImage) == SelectClassifications;
    });
}

void TSVDTsUIFrm::Refresh()
{
    SetLoading(true);
    ShowStatus(TP->UI.Parent.ActiveMsg);
    TP->Server.MethodText = QStringLiteral("Enum DTs");
    TP->ID = 0;
    if (GroupByClassificationsChk->isChecked()) {
        TP->Server.Method = TKWMethod::MethodEnumDTsByClassification;
        TP->PostParams = {BoolToFlag(ForFiles), QStringLiteral("0")};
    } else {
        TP->Server.Method = TKWMethod::MethodEnumDTs;
        TP->PostParams = {BoolToFlag(ForFiles)};
    }
    TP->GetData();
}

// A classification asks for its contents while its only child is still the placeholder.
void TSVDTsUIFrm::Expand(const QModelIndex& row)
{
    const TreeGridModel* grid = FTV->grid();
    const TSVDTRowKey key = DTRowKey(*grid, row);
    if (key.Kind != TSVDTRowKind::Classification || !grid->hasPlaceholder(row))
        return;
    ShowStatus(TP->UI.Parent.ActiveMsg);
    TP->Server.Method = TKWMethod::MethodEnumDTsByClassification;
    TP->ID = int(DTGridTag(key));
    TP->PostParams = {BoolToFlag(ForFiles), QString::number(key.ID)};
    TP->GetData();
}

void TSVDTsUIFrm::TPComplete(const QString& ResponseText, const QStringList& ResponseHeaders, int ID)
{
    SetLoading(false);
    if (IsEmptyListReply(ResponseText))
        ReportNoChildren(ID);
    else if (TP->Server.Method == TKWMethod::MethodEnumDTs)
        FillFlat(ReadListReply(ResponseText));
    else
        FillGrouped(ReadListReply(ResponseText), ID);
    if (OwnerComplete)
        OwnerComplete(ResponseText, ResponseHeaders);
}

void TSVDTsUIFrm::ReportNoChildren(int ID)
{
    if (ID != 0)
        FTV->collapse(FTV->grid()->find(ID));
    if (FTV->grid()->rowCount() == 0)
        return;
    platform::Dialogs::tell(
        platform::DialogIcon::Information,
        QStringLiteral("There are no Sub-Classifications or Document Types available for the requested classification."),
        this);
}

void TSVDTsUIFrm::FillFlat(const ListReply& rows)
{
    TreeGridModel* grid = FTV->grid();
    grid->clear();
    FTV->setRootIsDecorated(false);
    grid->beginBatch();
    for (const ListReplyRow& fields : rows)
        grid->addRow({}, fields.value(0).toLongLong(),
                     {QStringLiteral("0"), fields.value(1).toString(), fields.value(2).toString()});
    grid->endBatch();
}

// Negative IDs are classifications; a classification's contents replace its placeholder.
void TSVDTsUIFrm::FillGrouped(const ListReply& rows, int ID)
{
    TreeGridModel* grid = FTV->grid();
    if (ID == 0)
        grid->clear();
    FTV->setRootIsDecorated(true);
    const QModelIndex parent = ID != 0 ? grid->find(ID) : QModelIndex();
    grid->beginBatch();
    for (const ListReplyRow& fields : rows) {
        const qint64 id = fields.value(0).toLongLong();
        if (id < 0) {
            const TSVDTRowKey key{TSVDTRowKind::Classification, -id};
            const QModelIndex row = grid->addExpansionRow(parent, DTGridTag(key), {QStringLiteral("0"), fields.value(1).toString()});
            if (!row.isValid())
                continue;
            grid->setImageIndex(row, kClassificationImage);
            grid->setStateIndex(row, fields.value(2).toInt());
            grid->addPlaceholder(row);
        } else {
            grid->addExpansionRow(parent, id, {QStringLiteral("0"), fields.value(1).toString(), fields.value(2).toString()});
        }
    }
    grid->endBatch();
}

void TSVDTsUIFrm::TPFailure(const QString& StatusText, int StatusCode, int ID)
{
    SetLoading(false);
    // An expansion's request carries the grid's key of its classification; the box names the tag.
    if (StatusText != kUnavailableDatabase)
        ShowFailureBox(StatusText, StatusCode, ID < 0 ? int(-qint64(ID)) : ID);
    if (OwnerFailure)
        OwnerFailure(StatusText, StatusCode);
}
