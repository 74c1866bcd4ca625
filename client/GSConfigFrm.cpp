/*
 * Lets the user edit which Glimhook queries the lookup popup offers, on a working copy in the
 * grid. Each show fills the rows from GSQueries; the context menu adds a field picked in UDFs or
 * removes the focused row. Only OKBtnClick turns the rows back into GSQueries and saves them, so
 * cancelling drops the changes. A row keeps its field ID as its tag and the rest as cell text.
 * CallerTP has to be set before a field can be added.
 */
#include "GSConfigFrm.h"

#include "CommaText.h"
#include "GlimhookLookup.h"
#include "SVFamilyForm.h"
#include "SVRecordFamily.h"
#include "SVTKWText.h"
#include "SVUDFs.h"
#include "TreeGridView.h"

#include <QBoxLayout>
#include <QGuiApplication>
#include <QMenu>
#include <QPushButton>
#include <QScreen>

QPointer<TGSConfigFrm> GSConfigFrm;

namespace {

// The order must match the captions added in the constructor and the cells AddRow writes.
enum Column { ColName, ColFormat, ColIsMDT };
// Cells of the field list's rows.
constexpr int kUDFNameCell = 1;
constexpr int kUDFFormatCell = 2;

}  // namespace

TGSConfigFrm::TGSConfigFrm(QWidget* Owner) : QDialog(Owner, Qt::Dialog | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("GSConfigFrm"));
    setWindowTitle(QStringLiteral("Glimhook Configuration"));
    // Closing this dialog must not end the program: without this, Qt may quit when it is the last
    // visible window, as when the client sits in the tray.
    setAttribute(Qt::WA_QuitOnClose, false);
    resize(420, 300);

    FTV = Named(new TreeGridView(this), "FTV");
    FTV->grid()->setCheckColumn(-1);
    for (const char* caption : {"Search Fields", "Format", "Is MDT"})
        FTV->grid()->addColumn(QString::fromLatin1(caption));
    FTV->setContextMenuPolicy(Qt::CustomContextMenu);

    PUM = Named(new QMenu(this), "PUM");
    PUMAddUDF = Named(PUM->addAction(QStringLiteral("Add &UDF")), "PUMAddUDF");
    PUMAddMDTUDF = Named(PUM->addAction(QStringLiteral("Add &MDT UDF")), "PUMAddMDTUDF");
    PUMRemoveField = Named(PUM->addAction(QStringLiteral("&Remove Field")), "PUMRemoveField");
    connect(PUMAddUDF, &QAction::triggered, this, &TGSConfigFrm::PUMAddUDFClick);
    connect(PUMAddMDTUDF, &QAction::triggered, this, &TGSConfigFrm::PUMAddMDTUDFClick);
    connect(PUMRemoveField, &QAction::triggered, this, &TGSConfigFrm::PUMRemoveFieldClick);
    // The remove item is adapted to the focused row before the menu shows. The position arrives in
    // viewport coordinates, so the viewport maps it to the screen.
    connect(FTV, &QWidget::customContextMenuRequested, this, [this](const QPoint& Position) {
        PUMPopup();
        PUM->popup(FTV->viewport()->mapToGlobal(Position));
    });

    UDFs = Named(new TSVUDFs(this), "UDFs");

    OKBtn = Named(new QPushButton(QStringLiteral("&OK"), this), "OKBtn");
    CancelBtn = Named(new QPushButton(QStringLiteral("&Cancel"), this), "CancelBtn");
    connect(OKBtn, &QPushButton::clicked, this, &TGSConfigFrm::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FTV, 1);
    layout->addLayout(buttons);
}

void TGSConfigFrm::showEvent(QShowEvent* Event)
{
    QDialog::showEvent(Event);
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    FormShow();
}

void TGSConfigFrm::FormShow()
{
    // Cleared first, because the form is created once and shown again: otherwise each show would
    // repeat the rows.
    FTV->grid()->clear();
    for (const TKWGlimhookQuery& query : std::as_const(GSQueries.Queries))
        AddRow(query.ID.toLongLong(), query.Name, QString::number(query.Format), query.IsMDT);
}

void TGSConfigFrm::AddRow(qint64 FieldID, const QString& Name, const QString& Format, bool MDT)
{
    FTV->grid()->addRow(QModelIndex(), FieldID, {Name, Format, BoolToFlag(MDT)});
}

void TGSConfigFrm::PUMPopup()
{
    const QModelIndex focused = FTV->currentIndex();
    PUMRemoveField->setVisible(focused.isValid());
    if (focused.isValid())
        PUMRemoveField->setText(QStringLiteral("&Remove Field '%1'").arg(FTV->grid()->cell(focused, ColName)));
}

void TGSConfigFrm::PUMAddUDFClick()
{
    AddField(false);
}

void TGSConfigFrm::PUMAddMDTUDFClick()
{
    AddField(true);
}

// The field list leaves out the fields the list holds already; any format may be looked up.
void TGSConfigFrm::AddField(bool MDT)
{
    if (!CallerTP) {
        qCWarning(lcGlimhookLookup) << "No request component to list the fields with";
        return;
    }
    QStringList existing;
    for (int row = 0; row < FTV->grid()->rowCount(); ++row)
        existing << QString::number(FTV->grid()->tag(FTV->grid()->index(row, 0)));
    UDFs->UI.Settings.RegKeyPath = ApplicationKey(objectName(), UDFs->objectName());
    if (UDFs->EnumUDFs(CallerTP, WriteCommaText(existing), MDT ? TKWUDFType::UDFType_MDT : TKWUDFType::UDFType_NonMDT,
                       -1, true, true, false, 0, false)
        != mrOk)
        return;
    const QModelIndex chosen = UDFs->Items()->currentIndex();
    if (!chosen.isValid())
        return;
    const TreeGridModel* fields = UDFs->Items()->grid();
    // The name is in cell 1 of the picker's row but goes to cell 0 here, hence the separate
    // constants. The MDT flag follows the menu item that was chosen, not a cell of the picked
    // field.
    AddRow(fields->tag(chosen), fields->cell(chosen, kUDFNameCell), fields->cell(chosen, kUDFFormatCell), MDT);
}

void TGSConfigFrm::PUMRemoveFieldClick()
{
    const QModelIndex focused = FTV->currentIndex();
    // The focus may be in any column, while the row is removed by its first cell. The stored
    // queries stay untouched until OK.
    if (focused.isValid())
        FTV->grid()->removeRow(focused.siblingAtColumn(0));
}

// Keys "Q<n>" of a longer earlier list stay as they were: "Count" says how many are read.
void TGSConfigFrm::OKBtnClick()
{
    QList<TKWGlimhookQuery> queries;
    const TreeGridModel* grid = FTV->grid();
    for (int row = 0; row < grid->rowCount(); ++row) {
        const QModelIndex index = grid->index(row, 0);
        // The reverse of AddRow: tag 12 becomes the ID "12", a format text that is no number
        // becomes 0, and an unreadable flag counts as false.
        queries.append({grid->cell(index, ColName), QString::number(grid->tag(index)),
                        grid->cell(index, ColFormat).toInt(), FlagToBoolDef(grid->cell(index, ColIsMDT), false)});
    }
    // Only the list is replaced, so the Enabled switch keeps its value; the next popup is built
    // from the new rows.
    GSQueries.Queries = queries;
    WriteGlimhookQueries(QGuiApplication::applicationDisplayName(), GSQueries);
    accept();
}
