/*
 * Lets the user choose which fields an export's search form shows, and keeps that choice in the
 * registry under the current user. On showing, the list is filled from the stored layout, or from
 * Captions and Codes when there is none; OK writes the rows back and then calls BuildSearchForm.
 * ExportID, Captions and Codes must therefore be set before the dialog is shown. ReadSearchLayout
 * and OKBtnClick share one format, numbered values counted from 1, and must change together.
 */
#include "CSF.h"

#include "ExportFolder.h"
#include "SVButtonRow.h"
#include "SVTKWHints.h"
#include "SVTKWRegistry.h"
#include "TreeGridView.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QVBoxLayout>

namespace viewer {
namespace {

constexpr auto kRoot = platform::RegistryRoot::CurrentUser;

// The hidden cells of a row.
constexpr int kColumnCell = 2;
// AddRow fills four cells while the grid has only two columns; the last two carry what OKBtnClick
// must save but the user does not see.
constexpr int kCodeCell = 3;

// Builds the name of a stored value: "FN" and 3 give "FN3".
QString Numbered(const char* Name, int Number)
{
    return QString::fromLatin1(Name) + QString::number(Number);
}

}  // namespace

// The path contains the application's display name, so changing that name makes stored layouts
// unreachable.
QString ExportLayoutKey(const QString& ExportID)
{
    return QStringLiteral("Software\\Tolvaine\\") + QGuiApplication::applicationDisplayName() + u'\\' + ExportID;
}

QString ExportLayoutFieldsKey(const QString& ExportID)
{
    return ExportLayoutKey(ExportID) + QStringLiteral("\\CSF");
}

QList<TCSFField> ReadSearchLayout(const QString& ExportID)
{
    QList<TCSFField> fields;
    // EXEName doubles as the mark that a layout was saved, as OKBtnClick writes it. An empty ID is
    // refused first, since it names no export.
    if (ExportID.isEmpty() || TKWRegGetValueString(kRoot, ExportLayoutKey(ExportID), QStringLiteral("EXEName")).isEmpty())
        return fields;
    const QString key = ExportLayoutFieldsKey(ExportID);
    // No count is stored: the first number without a caption ends the list, so anything after a
    // gap is not read.
    for (int n = 1;; ++n) {
        const QString caption = TKWRegGetValueString(kRoot, key, Numbered("FN", n));
        if (caption.isEmpty())
            break;
        // A missing or unreadable number becomes 0, and a field counts as shown only when its FV
        // is exactly "1".
        fields.append({caption, TKWRegGetValueString(kRoot, key, Numbered("FF", n)).toInt(),
                       TKWRegGetValueString(kRoot, key, Numbered("FV", n)) == u"1",
                       TKWRegGetValueString(kRoot, key, Numbered("FO", n)).toInt()});
    }
    return fields;
}

TCSFFrm::TCSFFrm(QWidget* Owner) : QDialog(Owner)
{
    setObjectName(QStringLiteral("CSFFrm"));
    setWindowTitle(QStringLiteral("Customize Search Form"));
    resize(300, 360);

    SFFTV = new TreeGridView(this);
    SFFTV->setObjectName(QStringLiteral("SFFTV"));
    SFFTV->styleAsCheckList();
    SFFTV->header()->setSectionsMovable(false);
    TreeGridModel* grid = SFFTV->grid();
    grid->addColumn(QString(), true);
    grid->addColumn(QStringLiteral("Field"));
    SFFTV->header()->resizeSection(0, 24);
    SFFTV->header()->setStretchLastSection(true);
    grid->setCellStyle([](const TreeGridRow& Row, int Column, TreeGridCellStyle& Style) {
        // Only the caption turns bold, and only for codes from ECDT upwards.
        if (Column == 1)
            Style.bold = Row.cell(kCodeCell).toInt() >= ECDT;
    });
    // The check cells hold "0" or "1" and are ordered as numbers, the captions as text.
    SFFTV->setSortOrder([](int Column, int Direction) {
        return Column == 0 ? TreeGridNumberOrder(0, Direction == 1) : TreeGridTextOrder(Column, Direction == 1);
    });

    SFPUM = new QMenu(this);
    SFPUM->setObjectName(QStringLiteral("SFPUM"));
    QAction* all = SFPUM->addAction(QStringLiteral("&Select All (Ctrl+A)"), SFFTV, &TreeGridView::selectAllChecks);
    all->setObjectName(QStringLiteral("SFPUMSelectAll"));
    QAction* none = SFPUM->addAction(QStringLiteral("D&eselect All (Ctrl+E)"), SFFTV, &TreeGridView::deselectAllChecks);
    none->setObjectName(QStringLiteral("SFPUMDeselectAll"));
    QAction* invert = SFPUM->addAction(QStringLiteral("&Invert Selection (Ctrl+I)"), SFFTV, &TreeGridView::invertChecks);
    invert->setObjectName(QStringLiteral("SFPUMInvertSelection"));
    connect(SFFTV, &TreeGridView::popupRequested, SFPUM, [this](const QPoint& At) { SFPUM->popup(At); });

    SFSBtn = MakeSpinButton(SFFTV, this, QStringLiteral("SFSBtn"));
    const TSVOKCancelRow buttons = MakeOKCancelRow(this, [this] { OKBtnClick(); });

    auto* list = new QHBoxLayout;
    list->addWidget(SFFTV, 1);
    list->addLayout(SFSBtn.Layout);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(list, 1);
    layout->addLayout(buttons.Row);
    KeepHintsUp(this);
}

void TCSFFrm::showEvent(QShowEvent* Event)
{
    // The rows are rebuilt before the base class handles the event, so changes left unsaved at an
    // earlier showing are dropped.
    FormShow();
    QDialog::showEvent(Event);
}

// All cells are text: code 5, shown, caption "Name" and column 2 become "1", "Name", "2", "5".
void TCSFFrm::AddRow(int Code, bool Shown, const QString& Caption, int Column)
{
    TreeGridModel* grid = SFFTV->grid();
    grid->addRow({}, grid->rowTotal(),
                 {Shown ? QStringLiteral("1") : QStringLiteral("0"), Caption, QString::number(Column), QString::number(Code)});
}

void TCSFFrm::FormShow()
{
    SFFTV->grid()->clear();
    const QList<TCSFField> stored = ReadSearchLayout(ExportID);
    // A stored layout replaces the defaults entirely; Captions and Codes are not consulted or
    // merged in.
    if (!stored.isEmpty()) {
        for (const TCSFField& field : stored)
            AddRow(field.Code, field.Shown, field.Caption, field.Column);
        return;
    }
    // The two lists run in parallel, and the shorter one sets the end.
    for (int k = 0; k < Captions.size() && k < Codes.size(); ++k) {
        // The column saved is the index in the full list, not the row number: if ECID is at 0 and
        // is left out, the first row still gets column 1.
        if (Codes.at(k) != ECID && Codes.at(k) != ECDT)
            AddRow(Codes.at(k), true, Captions.at(k), k);
    }
}

void TCSFFrm::OKBtnClick()
{
    TKWRegSaveSetting(kRoot, ExportLayoutKey(ExportID), QStringLiteral("EXEName"), QCoreApplication::applicationFilePath());
    const QString key = ExportLayoutFieldsKey(ExportID);
    TreeGridModel* grid = SFFTV->grid();
    // Numbers follow the grid's row order, so that is the order in which the fields are read back.
    for (int n = 1; n <= grid->rowCount(); ++n) {
        const TreeGridRow& row = grid->row(grid->index(n - 1, 0));
        TKWRegSaveSetting(kRoot, key, Numbered("FN", n), row.cell(1));
        TKWRegSaveSetting(kRoot, key, Numbered("FF", n), row.cell(kCodeCell));
        TKWRegSaveSetting(kRoot, key, Numbered("FV", n), row.cell(0));
        TKWRegSaveSetting(kRoot, key, Numbered("FO", n), row.cell(kColumnCell));
    }
    // Called only after every value is written, so a form that reads the layout again finds the
    // new one.
    if (BuildSearchForm)
        BuildSearchForm();
    accept();
}

}  // namespace viewer
