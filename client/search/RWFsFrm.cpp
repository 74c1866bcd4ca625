/*
 * Shows a server's workflows as a flat list in a fixed-size dialog and hands back the focused one.
 * ShowWorkflows stores each workflow's ID as the tag of its row, and FocusedWorkflowID reads that
 * tag back. The buttons only end the dialog as accepted or rejected, so the caller checks that
 * result and then asks for the ID.
 */
#include "RWFsFrm.h"

#include "CommaText.h"
#include "SVTKWPlacement.h"
#include "TreeGridView.h"

#include <QLoggingCategory>
#include <QPushButton>

Q_LOGGING_CATEGORY(lcRWFs, "stavlin.client.rwfs")

TRWFsFrm::TRWFsFrm(QWidget* Owner)
    : QDialog(Owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                         | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("RWFsFrm"));
    setWindowTitle(QStringLiteral("Record Workflows"));
    // Closing this dialog does not count as closing the application's last window.
    setAttribute(Qt::WA_QuitOnClose, false);
    setFixedSize(267, 531);

    FTV = new TreeGridView(this);
    FTV->setObjectName(QStringLiteral("FTV"));
    FTV->grid()->addColumn(QStringLiteral("Name"));
    // A list to pick from: no column is a check column.
    FTV->grid()->setCheckColumn(-1);
    FTV->setRootIsDecorated(false);
    FTV->setSelectionBehavior(QAbstractItemView::SelectRows);
    FTV->setGeometry(0, 0, 267, 499);

    CancelBtn = new QPushButton(QStringLiteral("&Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    CancelBtn->setGeometry(106, 503, 78, 25);
    OKBtn = new QPushButton(QStringLiteral("&OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setGeometry(188, 503, 78, 25);
    OKBtn->setDefault(true);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);

    if (Owner)
        move(FrameGeometry(*Owner).center() - rect().center());
}

// The reply is comma text within comma text: the outer reading gives the lines, the inner one the
// fields of a line. Rows are added to those already there; nothing is cleared first.
void TRWFsFrm::ShowWorkflows(const QString& ResponseText)
{
    if (ResponseText == QStringLiteral("\x01"))
        return;
    TreeGridModel* grid = FTV->grid();
    grid->beginBatch();
    for (const QString& line : ReadCommaText(ResponseText)) {
        const QStringList fields = ReadCommaText(line);
        bool numeric = false;
        // value(0) gives an empty string for an empty line, which fails the conversion like any
        // other text, so the line is logged and left out.
        const qint64 id = fields.value(0).trimmed().toLongLong(&numeric);
        if (numeric)
            grid->addRow({}, id, {fields.value(1)});
        else
            qCWarning(lcRWFs) << "A workflow line without a number was left out:" << line;
    }
    grid->endBatch();
}

std::optional<qint64> TRWFsFrm::FocusedWorkflowID() const
{
    const QModelIndex focused = FTV->currentIndex();
    if (!focused.isValid())
        return std::nullopt;
    return FTV->grid()->tag(focused.siblingAtColumn(0));
}
