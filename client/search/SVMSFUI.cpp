/*
 * Shows the user's search fields as a check list that can be reordered, and turns it from and into
 * the server's text. LoadReplyText fills the list from a reply, or falls back to ShowDefaultForm
 * when the reply holds no form, and WireFields reads the rows back for saving. Each row's tag is
 * its field ID, and the order of the rows is the order sent.
 */
#include "SVMSFUI.h"

#include "SVMSF.h"

#include "CommaText.h"
#include "Dialogs.h"
#include "SVGridForm.h"
#include "SVSpinButton.h"
#include "SVTKWCodes.h"
#include "SVTKWText.h"
#include "SVTP.h"
#include "TreeGridView.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLoggingCategory>
#include <QMenu>
#include <QToolButton>

Q_LOGGING_CATEGORY(lcMySearchForm, "stavlin.search.mysearchform")

namespace {

// The built-in fields of a new form, in their order.
constexpr int kDefaultFieldIDs[] = {-2, -6, -7, -8, -9, -10, -14, -11, -12, -13, -15, -17, -18, -19, -20, -21, -22};

}  // namespace

TSVMSFUIFrm::TSVMSFUIFrm() : TSVRecordUIFrm(MSFFamily())
{
    setObjectName(QStringLiteral("SVMSFUIFrm"));
    LeaveOutNameField();

    auto* list = new QWidget(this);
    list->setObjectName(QStringLiteral("SFFPanel"));
    auto* row = new QHBoxLayout(list);
    row->setContentsMargins(0, 0, 0, 0);
    SFFTV = Named(new TreeGridView(list), "SFFTV");
    SFFTV->addCheckColumn();
    SFFTV->grid()->addColumn(QStringLiteral("Field"));
    SFFTV->header()->setStretchLastSection(true);
    SFFTV->setSelectionMode(QAbstractItemView::ExtendedSelection);
    row->addWidget(SFFTV, 1);
    const TSVSpinButton spin = MakeSpinButton(SFFTV, list, QStringLiteral("SFSBtn"));
    SFSBtnUp = spin.UpBtn;
    SFSBtnDown = spin.DownBtn;
    row->addLayout(spin.Layout);
    AddField(list);

    PUM = Named(new QMenu(this), "PUM");
    AddCheckCommands(PUM, SFFTV);
    connect(SFFTV, &TreeGridView::popupRequested, PUM, [this](const QPoint& At) { PUM->popup(At); });
}

void TSVMSFUIFrm::AddFieldRow(qint64 ID, const QString& Check)
{
    SFFTV->grid()->addRow({}, ID, {Check, BuiltInFieldCaption(int(ID))});
}

void TSVMSFUIFrm::ShowDefaultForm()
{
    // Action and method are switched to create here because this can follow an empty reply to a
    // view, whose settings would otherwise stay on the request.
    TP->Action = TSVAction::ActionCreate;
    TP->Server.Method = Family().MethodCreate;
    TP->Server.MethodText = Family().MethodText("Create");
    PrepareCreate();
    SFFTV->grid()->clear();
    for (const int id : kDefaultFieldIDs)
        AddFieldRow(id, QStringLiteral("0"));
}

void TSVMSFUIFrm::LoadReplyText(const QString& ResponseText)
{
    if (IsEmptyListReply(ResponseText)) {
        platform::Dialogs::tell(platform::DialogIcon::None, QStringLiteral("No CSF Exists"), this);
        ShowDefaultForm();
        return;
    }
    SFFTV->grid()->clear();
    for (const QString& line : LinesOfText(ResponseText)) {
        // The line "1,-6" gives a checked row tagged -6. A line with fewer than two fields yields
        // an empty ID, which fails the conversion, so the line is left out.
        const QStringList fields = ReadCommaText(line);
        bool ok = false;
        const qint64 id = fields.value(1).toLongLong(&ok);
        // A row's tag is its field ID, so a second row of one field could not be told apart.
        if (!ok || SFFTV->grid()->find(id).isValid()) {
            // Blank lines are skipped without a warning.
            if (!line.trimmed().isEmpty())
                qCWarning(lcMySearchForm) << "A row of the user's search form was left out:" << line;
            continue;
        }
        AddFieldRow(id, fields.value(0));
    }
}

QStringList TSVMSFUIFrm::WireFields() const
{
    QStringList rows;
    const TreeGridModel& grid = *SFFTV->grid();
    for (int row = 0; row < grid.rowCount(); ++row) {
        const QModelIndex index = grid.index(row, 0);
        // Check and tag are read from the grid as it stands, so moving a row changes the order
        // sent.
        rows.append(WriteCommaText({grid.cell(index, 0), QString::number(grid.tag(index))}));
    }
    return rows;
}
