/*
 * Builds and drives the records list: a query goes out on the request component TP, its reply
 * refills the grid, and the menu, keys and buttons act on the checked or focused rows. Replies are
 * told apart by the method TP still holds, and those not handled here go to the commands object.
 * NoteQuery copies a query before it is sent, so Refresh can repeat it after other commands have
 * overwritten TP. The duplicate and display-field settings of the last records reply steer
 * colours, menu and column getters. The component at the end owns the window and prepares it for
 * each showing.
 */
#include "SVMDTRecsUI.h"

#include "NewRecordReply.h"
#include "SVMDTCI.h"
#include "MDTSavedSearchesFrm.h"
#include "ResultsTree.h"
#include "SVMDTQuery.h"
#include "SVMDTRecs.h"
#include "SVMDTRecsCommands.h"

#include "CommaText.h"
#include "Dialogs.h"
#include "SVCC.h"
#include "SVExportCSV.h"
#include "SVFormats.h"
#include "SVTKWFiles.h"
#include "SVTKWProfiles.h"
#include "SVTKWRegistry.h"
#include "SVTKWText.h"
#include "SVTP.h"
#include "TreeGridView.h"

#include <QAction>
#include <QCloseEvent>
#include <QFile>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLoggingCategory>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcMDTRecs, "stavlin.client.mdtrecs")

namespace {

// These positions tie grid and replies together: field n of a record stands in column n + 1, so
// field 1, the first after the ID, is in column 2.
constexpr int kCheckColumn = 0;
constexpr int kIDColumn = 1;
constexpr int kFirstFieldColumn = 2;
// A fitted column shows a long value cut rather than pushing the others out of the window.
constexpr int kMostFittedColumnWidth = 300;
// Lines of a records reply after the records: the two display-field numbers and the seconds.
constexpr int kTrailingLines = 3;
// Pixels the mouse may move from where a record hint was raised before the hint is withdrawn.
constexpr int kHintMove = 10;

const QColor kFocusedRow(200, 255, 200);
const QColor kEvenRow(218, 234, 247);
const QColor kNotApplicable(235, 235, 235);
const QColor kMarkedText(Qt::black);
const QColor kUnmarkedText(Qt::blue);
const QColor kOtherDuplicate(Qt::red);

const QString kIdle = QStringLiteral("Idle...");

QAction* NamedAction(QMenu* Menu, const char* Name, const QString& Caption)
{
    QAction* action = Menu->addAction(Caption);
    action->setObjectName(QString::fromLatin1(Name));
    return action;
}

QPushButton* NamedButton(QWidget* Owner, const char* Name, const QString& Caption, int Width)
{
    auto* button = new QPushButton(Caption, Owner);
    button->setObjectName(QString::fromLatin1(Name));
    button->setFixedSize(Width, 25);
    return button;
}

// A record line's first field: the record ID, a comma and the marker digit.
struct TRecordKey {
    QString ID;
    QString Marker;
};

// "12,1" gives ID "12" and marker "1". Only one character after the comma is taken, and a field
// without a comma is all ID, with an empty marker.
TRecordKey ReadRecordKey(const QString& Field)
{
    const qsizetype comma = Field.indexOf(u',');
    if (comma < 0)
        return {Field, QString()};
    return {Field.left(comma), Field.mid(comma + 1, 1)};
}

}  // namespace

TSVMDTRecsUIFrm::TSVMDTRecsUIFrm()
    : TSVFamilyForm(MDTRecordsFamily(), QStringLiteral("SVMDTRecsUIFrm"), QSize(750, 450))
{
    setWindowTitle(QStringLiteral("Master Document Type Records"));
    // Closing this list must not end the application, even when it is the last window open.
    setAttribute(Qt::WA_QuitOnClose, false);
    SetMinimumWindowSize(QSize(750, 450));

    FTV = new TreeGridView(this);
    FTV->setObjectName(QStringLiteral("FTV"));
    FTV->styleAsCheckList();
    FTV->setShiftClickChecksRange(true);
    // Without tracking, mouse moves arrive only while a button is down, and the filter could not
    // withdraw the hint as the mouse wanders off.
    FTV->setMouseTracking(true);
    TreeGridModel* grid = FTV->grid();
    // Added first so that it becomes column 0, the number kCheckColumn stands for; the ID column
    // follows as number 1.
    grid->setCheckColumn(grid->addColumn(QString()));
    grid->setHeaderImage(kCheckColumn, FTV->images().at(0));
    FTV->setStoredColumnWidth(kCheckColumn, 24);
    grid->addColumn(QStringLiteral("ID"));
    FTV->setStoredColumnWidth(kIDColumn, 60);
    // Key presses arrive at the view and mouse events at its viewport, so the filter has to sit on
    // both.
    FTV->installEventFilter(this);
    FTV->viewport()->installEventFilter(this);
    SetupPainting();
    SetupSorting();

    SavedSearchesBtn = NamedButton(this, "SavedSearchesBtn", QStringLiteral("&Saved Searches"), 107);
    RefreshBtn = NamedButton(this, "RefreshBtn", QStringLiteral("R&efresh"), 91);
    RefreshBtn->setEnabled(false);
    ViewAllBtn = NamedButton(this, "ViewAllBtn", QStringLiteral("&View All"), 91);
    RefineSearchBtn = NamedButton(this, "RefineSearchBtn", QStringLiteral("&Refine Search"), 91);
    SelectAllBtn = NamedButton(this, "SelectAllBtn", QStringLiteral("&Select All"), 91);
    OKBtn = NamedButton(this, "OKBtn", QStringLiteral("OK"), 78);
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(1, 4, 0, 4);
    buttons->addWidget(SavedSearchesBtn);
    buttons->addStretch(1);
    for (QPushButton* button : {RefreshBtn, ViewAllBtn, RefineSearchBtn, SelectAllBtn, OKBtn})
        buttons->addWidget(button);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(FTV, 1);
    layout->addLayout(buttons);
    layout->addWidget(StatusPanel);
    StatusLbl->setText(kIdle);
    resize(734, 415);

    CC = new TSVCC(this);
    CC->setObjectName(QStringLiteral("CC"));
    CC->FTV = FTV;

    PUM = new QMenu(this);
    PUM->setObjectName(QStringLiteral("PUM"));
    PUMCreateRecord = NamedAction(PUM, "PUMCreateRecord", QStringLiteral("&Create Record"));
    PUMCreateRecord->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    PUMModifyRecord = NamedAction(PUM, "PUMModifyRecord", QStringLiteral("&Modify Record (Enter)"));
    PUMModifyRecord->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_M));
    PUMDeleteRecord = NamedAction(PUM, "PUMDeleteRecord", QStringLiteral("&Delete Record (Del)"));
    PUMConsolidateDuplicateRecords = NamedAction(PUM, "PUMConsolidateDuplicateRecords",
                                                 QStringLiteral("Consolidate X Duplicate Records into Record #Y"));
    PUM->addSeparator();
    PUMSourceDocuments = NamedAction(PUM, "PUMSourceDocuments", QStringLiteral("Source Documents"));
    PUMPrintBarcodes = NamedAction(PUM, "PUMPrintBarcodes", QStringLiteral("Print Barcodes"));
    PUMExecuteRecordWorkflow = NamedAction(PUM, "PUMExecuteRecordWorkflow", QStringLiteral("Execute Record Workflow"));
    PUMExporttoCSV = NamedAction(PUM, "PUMExporttoCSV", QStringLiteral("Export to CSV"));
    PUMMergetoRavelbook = PUM->addMenu(QStringLiteral("Merge to Ravelbook"));
    PUMMergetoRavelbook->setObjectName(QStringLiteral("PUMMergetoRavelbook"));
    PUMCopyJob = PUM->addMenu(QStringLiteral("Copy Job..."));
    PUMCopyJob->setObjectName(QStringLiteral("PUMCopyJob"));
    // Each submenu gets "Categories" as its first action before Commands is made, because Commands
    // connects whatever action stands first.
    NamedAction(PUMMergetoRavelbook, "PUMRavelbookCat", QStringLiteral("Categories"));
    PUMMergetoRavelbook->addSeparator();
    NamedAction(PUMCopyJob, "PUMRavelbookCat_CopyJob", QStringLiteral("Categories"));
    PUMCopyJob->addSeparator();
    PUM->addSeparator();
    PUMAssignNewGuest = NamedAction(PUM, "PUMAssignNewGuest", QStringLiteral("Assign New Guest"));
    PUMAssignExistingGuest = NamedAction(PUM, "PUMAssignExistingGuest", QStringLiteral("Assign Existing Guest"));
    PUM->addSeparator();
    PUMSelectAll = NamedAction(PUM, "PUMSelectAll", QStringLiteral("&Select All (Ctrl+A)"));
    PUMDeselectAll = NamedAction(PUM, "PUMDeselectAll", QStringLiteral("D&eselect All (Ctrl+E)"));
    PUMInvertSelection = NamedAction(PUM, "PUMInvertSelection", QStringLiteral("&Invert Selection (Ctrl+I)"));
    PUM->addSeparator();
    PUMCustomizeColumns = NamedAction(PUM, "PUMCustomizeColumns", QStringLiteral("C&ustomize Columns"));
    PUMClearResults = NamedAction(PUM, "PUMClearResults", QStringLiteral("C&lear Results"));
    // Record commands: they act on the chosen records through this window's request component.
    Commands = new TSVMDTRecsCommands(
        {PUMSourceDocuments, PUMPrintBarcodes, PUMExecuteRecordWorkflow, PUMAssignNewGuest, PUMAssignExistingGuest,
         PUMMergetoRavelbook, PUMCopyJob},
        {this, TP, FTV, [this] { return MDTName; }, [this] { return FocusedID(); }, [this] { return CheckedIDs(); },
         [this](const QString& ID) { return RowOfID(ID); }, [this] { close(); },
         [this](const QString& ActiveMsg, TKWMethod Method, const QString& MethodText, const QStringList& Headers,
                const QStringList& Params) { SendCommand(ActiveMsg, Method, MethodText, Headers, Params); }});
    // Brings the record commands' items to their state for an empty list at once, instead of
    // leaving the placeholder captions until the first popup.
    Commands->PUMPopup();

    ViewPUM = new QMenu(this);
    ViewPUM->setObjectName(QStringLiteral("ViewPUM"));
    ViewPUMAllRecords = NamedAction(ViewPUM, "ViewPUMAllRecords", QStringLiteral("View &All Records"));
    ViewPUMUnlinkedRecords = NamedAction(ViewPUM, "ViewPUMUnlinkedRecords", QStringLiteral("View &Unlinked Records"));
    ViewPUMDuplicateRecords = NamedAction(ViewPUM, "ViewPUMDuplicateRecords", QStringLiteral("View &Duplicate Records"));
    ViewPUM->addSeparator();
    ViewPUMUniqueUDF = NamedAction(ViewPUM, "ViewPUMUniqueUDF", QStringLiteral("View by Unique UDF"));

    // The items are brought up to date each time the menu is about to open, so they follow the
    // focus, the checks and the user's rights of that moment.
    connect(PUM, &QMenu::aboutToShow, this, &TSVMDTRecsUIFrm::PUMPopup);
    connect(PUMCreateRecord, &QAction::triggered, this, &TSVMDTRecsUIFrm::PUMCreateRecordClick);
    connect(PUMModifyRecord, &QAction::triggered, this, &TSVMDTRecsUIFrm::PUMModifyRecordClick);
    connect(PUMDeleteRecord, &QAction::triggered, this, &TSVMDTRecsUIFrm::PUMDeleteRecordClick);
    connect(PUMConsolidateDuplicateRecords, &QAction::triggered, this,
            &TSVMDTRecsUIFrm::PUMConsolidateDuplicateRecordsClick);
    connect(PUMExporttoCSV, &QAction::triggered, this, &TSVMDTRecsUIFrm::PUMExporttoCSVClick);
    connect(PUMSelectAll, &QAction::triggered, FTV, &TreeGridView::selectAllChecks);
    connect(PUMDeselectAll, &QAction::triggered, FTV, &TreeGridView::deselectAllChecks);
    connect(PUMInvertSelection, &QAction::triggered, FTV, &TreeGridView::invertChecks);
    connect(PUMCustomizeColumns, &QAction::triggered, this, &TSVMDTRecsUIFrm::PUMCustomizeColumnsClick);
    connect(PUMClearResults, &QAction::triggered, this, &TSVMDTRecsUIFrm::PUMClearResultsClick);
    connect(ViewPUMAllRecords, &QAction::triggered, this, &TSVMDTRecsUIFrm::ViewAllBtnClick);
    connect(ViewPUMUnlinkedRecords, &QAction::triggered, this, &TSVMDTRecsUIFrm::ViewPUMUnlinkedRecordsClick);
    connect(ViewPUMDuplicateRecords, &QAction::triggered, this, &TSVMDTRecsUIFrm::ViewPUMDulicateRecordsClick);
    connect(ViewPUMUniqueUDF, &QAction::triggered, this, &TSVMDTRecsUIFrm::ViewPUMUniqueUDFClick);

    connect(SavedSearchesBtn, &QPushButton::clicked, this, &TSVMDTRecsUIFrm::SavedSearchesBtnClick);
    connect(RefreshBtn, &QPushButton::clicked, this, &TSVMDTRecsUIFrm::RefreshBtnClick);
    connect(ViewAllBtn, &QPushButton::clicked, this, &TSVMDTRecsUIFrm::ViewAllBtnClick);
    // A left click on the button lists all records; a right click opens the menu with the other
    // views at the mouse.
    ViewAllBtn->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ViewAllBtn, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { ViewPUM->popup(ViewAllBtn->mapToGlobal(at)); });
    connect(RefineSearchBtn, &QPushButton::clicked, this, &TSVMDTRecsUIFrm::RefineSearchBtnClick);
    connect(SelectAllBtn, &QPushButton::clicked, FTV, &TreeGridView::selectAllChecks);
    connect(OKBtn, &QPushButton::clicked, this, &TSVMDTRecsUIFrm::OKBtnClick);
    connect(FTV, &TreeGridView::popupRequested, this, &TSVMDTRecsUIFrm::PopupAt);
    connect(FTV, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        if (!index.isValid())
            return;
        // Refreshes the items first, since the visibility of Modify is what tells whether the user
        // may modify the focused record.
        PUMPopup();
        if (PUMModifyRecord->isVisible())
            PUMModifyRecordClick();
    });
    connect(FTV->grid(), &TreeGridModel::checkCountsChanged, this, &TSVMDTRecsUIFrm::UpdateRefresh);
    connect(FTV->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
        // The duplicates' colours follow the focused row.
        if (DupesView)
            FTV->viewport()->update();
    });

    // These callbacks hold a pointer to the window, which is why the destructor aborts TP before
    // anything else.
    TP->OnComplete = [this](const QString& text, const QStringList& headers, int) { TPComplete(text, headers); };
    TP->OnFailure = [this](const QString& text, int code, int id) { TPFailure(text, code, id); };
    TP->OnCancelled = [this](int) { Commands->TPCancelled(); };
}

TSVMDTRecsUIFrm::~TSVMDTRecsUIFrm()
{
    TP->Abort();
    // The grid goes with the window's children, after this window is gone, and may still be asked
    // for its cells' styles then.
    FTV->grid()->setCellStyle({});
}

// ---- Showing and closing ----

void TSVMDTRecsUIFrm::FormShow()
{
    PlaceWindow();
    // A placement stored on a larger screen must not leave the window out of reach.
    if (const QScreen* screen = this->screen()) {
        const QRect area = screen->geometry();
        QPoint corner = frameGeometry().topLeft();
        if (corner.x() > area.width() - 200)
            corner.setX(0);
        if (corner.y() > area.height() - 200)
            corner.setY(0);
        move(corner);
    }
    RestoreColumns();
    // Connected at every showing, because PrepareForm may have handed over another entry component
    // since the last one.
    if (MDTCI) {
        MDTCI->OnComplete = [this](const QString& text, const QStringList& headers, int id, TSVAction action) {
            MDTRecordChanged(text, headers, id, action);
        };
    }
    // A list still filled from an earlier showing can be refreshed right away; an empty one waits
    // for a reply.
    RefreshBtn->setEnabled(FTV->grid()->rowCount() > 0);
    RebuildRavelbookMenus();
    // What the opener asked for opens over the list once it shows, not inside its showing.
    QTimer::singleShot(0, this, [this, create = CreateOnShow, savedSearches = SavedSearchesOnShow] {
        // Both flags were copied when the window was shown, so preparing it again before the timer
        // fires does not change what this showing opens.
        if (create)
            PUMCreateRecordClick();
        if (savedSearches)
            SavedSearchesBtn->click();
    });
}

// Puts back the field columns stored at the last close, so that their widths and order can be
// restored before a reply has named the columns.
void TSVMDTRecsUIFrm::RestoreColumns()
{
    const platform::RegistryRoot root = RegKeyRootToHKey(Settings.RegKeyRoot);
    bool ok = false;
    const int columns = TKWRegGetValueString(root, RegKeyPath, QStringLiteral("Cols")).trimmed().toInt(&ok);
    TreeGridModel* grid = FTV->grid();
    // Stored columns are added only while the grid has just its check and ID columns; a window
    // shown again keeps those it has. "Cols" serves only as a sign that columns were stored: its
    // number is checked but not used.
    if (ok && columns >= 0 && grid->columnCount() == kFirstFieldColumn) {
        // With the old configuration back in place, a first reply naming the same columns leaves
        // them and their widths untouched in ApplyColumnConfig.
        UDFColConfig = TKWRegGetValueString(root, RegKeyPath, QStringLiteral("UDFColConfig"));
        UDFFormats = ReadCommaText(TKWRegGetValueString(root, RegKeyPath, QStringLiteral("UDFFormats")));
        UDFNames = ReadCommaText(TKWRegGetValueString(root, RegKeyPath, QStringLiteral("UDFNames")));
        for (const QString& name : std::as_const(UDFNames))
            grid->addColumn(name);
    }
    // Comes after the columns have been added, since the stored state can only be applied to
    // columns that exist.
    FTV->setColumnStateKey(RegKeyPath, root);
    FTV->restoreColumns();
}

// The counterpart of RestoreColumns: both must use the same value names and the same key. The
// configuration text is stored along with the names and formats derived from it, so the next
// window can compare it with its first reply.
void TSVMDTRecsUIFrm::SaveColumns()
{
    const platform::RegistryRoot root = RegKeyRootToHKey(Settings.RegKeyRoot);
    const platform::Registry::Batch batch;
    TKWRegSaveSetting(root, RegKeyPath, QStringLiteral("UDFColConfig"), UDFColConfig);
    TKWRegSaveSetting(root, RegKeyPath, QStringLiteral("Cols"), QString::number(FTV->grid()->columnCount()));
    TKWRegSaveSetting(root, RegKeyPath, QStringLiteral("UDFFormats"), WriteCommaText(UDFFormats));
    TKWRegSaveSetting(root, RegKeyPath, QStringLiteral("UDFNames"), WriteCommaText(UDFNames));
    FTV->setColumnStateKey(RegKeyPath, root);
    FTV->saveColumns();
    if (RemembersPlacement())
        SavePlacement();
}

void TSVMDTRecsUIFrm::FormClose()
{
    // Without a settings path there is no place to save to.
    if (!RegKeyPath.isEmpty())
        SaveColumns();
}

void TSVMDTRecsUIFrm::done(int result)
{
    // OK, Cancel and closing the window all come through here, which makes it the one place that
    // saves the columns. The test keeps a call on a window already hidden from saving again.
    if (isVisible())
        FormClose();
    TSVFamilyForm::done(result);
}

void TSVMDTRecsUIFrm::reject()
{
    done(mrCancel);
}

void TSVMDTRecsUIFrm::closeEvent(QCloseEvent* event)
{
    // Closing from the title bar counts as Cancel and takes the same way out, so the columns are
    // saved too.
    event->accept();
    done(mrCancel);
}

void TSVMDTRecsUIFrm::OKBtnClick()
{
    // A window shown without a modal loop has no caller waiting for an answer, so it ends with 0.
    done(InModalLoop() ? mrOk : 0);
}

// ---- Replies ----

void TSVMDTRecsUIFrm::TPComplete(const QString& ResponseText, const QStringList& ResponseHeaders)
{
    switch (TP->Server.Method) {
    case TKWMethod::MethodGetMDTRecords:
    case TKWMethod::MethodGetMDTRecordsByDisplayUDF:
        RecordsReply(ResponseText, ResponseHeaders);
        break;
    case TKWMethod::MethodDeleteMDTRecord:
    case TKWMethod::MethodConsolidateMDTRecords:
        RemoveRowsReply(ResponseText);
        break;
    default:
        // The commands object answers whether the reply was one of its own; a reply nobody claims
        // is logged and otherwise ignored.
        if (!Commands->TPComplete(ResponseText, ResponseHeaders))
            qCInfo(lcMDTRecs) << "No handler for the reply of method" << int(TP->Server.Method);
        break;
    }
    // Runs after every reply, because the button's state depends on the method TP holds now.
    UpdateRefresh();
}

void TSVMDTRecsUIFrm::TPFailure(const QString& StatusText, int StatusCode, int ID)
{
    if (Commands->TPFailure(StatusText, StatusCode, ID))
        return;
    ShowFailureBox(StatusText, StatusCode, ID);
}

bool TSVMDTRecsUIFrm::ApplyColumnConfig(const QString& Config)
{
    // An unchanged configuration leaves the columns alone, and with them the widths the user has
    // set. The result tells the caller whether the columns are new and still need fitting.
    if (Config == UDFColConfig)
        return false;
    UDFColConfig = Config;
    TreeGridModel* grid = FTV->grid();
    // Only the field columns go; the check and ID columns stay. The formats and names are emptied
    // with them, because their index is the column number less 2 and has to keep matching.
    grid->removeColumnsFrom(kFirstFieldColumn);
    UDFFormats.clear();
    UDFNames.clear();
    const QFontMetrics metrics(FTV->header()->font());
    // Each entry is comma text within comma text: the format first, then the caption.
    for (const QString& entry : ReadCommaText(Config)) {
        const QStringList column = ReadCommaText(entry);
        UDFFormats.append(column.value(0));
        UDFNames.append(column.value(1));
        const int added = grid->addColumn(column.value(1));
        FTV->setColumnVisible(added, true);
        // A starting width that just holds the caption, with 8 pixels to spare.
        FTV->setStoredColumnWidth(added, metrics.horizontalAdvance(column.value(1)) + 8);
    }
    return true;
}

void TSVMDTRecsUIFrm::SetRowFields(const QModelIndex& Row, const QStringList& Fields, int FirstField)
{
    TreeGridModel* grid = FTV->grid();
    grid->setStateIndex(Row, -1);
    // Field 0 is the ID, which the row already shows, so callers start at 1: field 1 goes to
    // column 2, field 2 to column 3.
    for (int field = FirstField; field < Fields.size(); ++field)
        grid->setCell(Row, kIDColumn + field, Fields.at(field));
}

void TSVMDTRecsUIFrm::RecordsReply(const QString& ResponseText, const QStringList& ResponseHeaders)
{
    // Read whole before anything changes on the screen.
    const QStringList lines = ReadCommaText(ResponseText);
    // The first line names the columns and the last three close the reply: 10 lines hold 10 - 1 -
    // 3 = 6 records. Fewer than five lines give none, and qMax keeps a short reply from going
    // below zero.
    const int records = qMax(0, int(lines.size()) - 1 - kTrailingLines);
    QList<QStringList> rows;
    rows.reserve(records);
    for (int line = 1; line <= records; ++line)
        rows.append(ReadCommaText(lines.at(line)));
    // Without its three closing lines a reply names no display fields and no time.
    const bool closed = lines.size() >= 1 + kTrailingLines;
    // Counts from the end of the reply: 3 is the first display field, 2 the second, 1 the seconds.
    // A missing or unreadable number takes the fallback, 0 or -1, which the column getters turn
    // into column 1 (the ID) and column 0 (none).
    const auto number = [&](int fromEnd, int fallback) {
        return closed ? TextToIntDef(lines.at(lines.size() - fromEnd).trimmed(), fallback) : fallback;
    };
    const int display = number(3, 0);
    const int display2 = number(2, -1);
    bool secondsOK = false;
    const double seconds = closed ? lines.last().trimmed().toDouble(&secondsOK) : 0;

    FTV->setFocus();
    // Switched off before the grid changes, because the cell style reads DupeCol while this is
    // set, and that number still belongs to the former reply.
    DupesView = false;
    TreeGridModel* grid = FTV->grid();
    // The rows go before the columns may change, so no old record is shown under new captions.
    grid->clear();
    const bool newColumns = ApplyColumnConfig(lines.value(0));
    grid->beginBatch();
    for (const QStringList& fields : std::as_const(rows)) {
        const TRecordKey key = ReadRecordKey(fields.value(0));
        bool numeric = false;
        const qint64 tag = key.ID.trimmed().toLongLong(&numeric);
        // Cells in column order: "0" for the check column, the ID without its marker, then the
        // fields from column 2 on.
        QStringList cells{QStringLiteral("0"), key.ID};
        cells.append(fields.mid(1));
        // The ID becomes the row's tag only when it is a number not yet in use. If ID 12 comes
        // twice, the first row gets tag 12 and the second a new one, so a tag leads to one row; a
        // non-numeric ID gets a new tag as well.
        const QModelIndex row = numeric && !grid->find(tag).isValid() ? grid->addRow({}, tag, cells)
                                                                      : grid->addRowWithNewTag({}, cells);
        // The marker rides on the row's image index: the list draws no row images.
        grid->setImageIndex(row, key.Marker == u"1" ? 1 : 0);
    }
    grid->endBatch();
    // Columns the user has not sized yet show their values whole; later lists keep the widths.
    if (newColumns)
        FTV->fitColumnsToContents(kIDColumn, kMostFittedColumnWidth);

    // From here on the column getters go by the numbers of the reply instead of their starting
    // answer.
    Replied = true;
    Seconds = secondsOK ? seconds : 0;
    DisplayUDFNumber = display;
    DisplayUDF2Number = display2;
    // Turned on only now, with the rows and columns in place. The reply's own header decides it,
    // so repeating a duplicates query by Refresh brings the duplicates view back.
    DupesView = ResponseHeaderValue(ResponseHeaders, u"Dupes").trimmed() == u"1";
    bool dupeOK = false;
    const int dupeCol = ResponseHeaderValue(ResponseHeaders, u"DupeCol").trimmed().toInt(&dupeOK);
    DupeCol = dupeOK ? dupeCol : -1;
    ShowStatus(QString::number(records) + QStringLiteral(" Result") + PluralSuffix(records) + QStringLiteral(" Returned in ")
               + FormatFloat(QStringLiteral("#,##0.000"), Seconds) + u's');
}

void TSVMDTRecsUIFrm::RemoveRowsReply(const QString& ResponseText)
{
    TreeGridModel* grid = FTV->grid();
    for (const QString& line : ResponseText.split(QRegularExpression(QStringLiteral("\r?\n")), Qt::SkipEmptyParts)) {
        // The reply is read as one record ID per line. Each row is looked up afresh, since
        // removing one shifts the numbers of those below; IDs that are not listed are passed over.
        const QModelIndex row = RowOfID(line.trimmed());
        if (row.isValid())
            grid->removeRow(row);
    }
}

// Searches the text of the ID column and not the tags, because a row with a repeated or
// non-numeric ID carries a tag that is not its ID. The first match wins, and an empty ID finds
// nothing.
QModelIndex TSVMDTRecsUIFrm::RowOfID(const QString& ID) const
{
    if (ID.isEmpty())
        return {};
    const TreeGridModel* grid = FTV->grid();
    for (int row = 0; row < grid->rowCount(); ++row) {
        const QModelIndex index = grid->index(row, 0);
        if (grid->cell(index, kIDColumn) == ID)
            return index;
    }
    return {};
}

void TSVMDTRecsUIFrm::MDTRecordChanged(const QString& ResponseText, const QStringList&, int ID, TSVAction Action)
{
    // Other actions of the entry component change nothing in the list.
    if (Action != TSVAction::ActionCreate && Action != TSVAction::ActionModify)
        return;
    const QStringList lines = ReadCommaText(ResponseText);
    // The reply has the column configuration in its first line and the one record in its second.
    const QStringList fields = ReadCommaText(lines.value(1));
    const QString id = fields.value(0);
    if (id.isEmpty()) {
        // A create that brings back no ID is told to the user; a modify without one ends silently.
        if (Action == TSVAction::ActionCreate)
            ShowNoNewRecord(this, ID);
        return;
    }
    // Done before any field is written, so the cells land in the columns this reply names.
    ApplyColumnConfig(lines.value(0));
    TreeGridModel* grid = FTV->grid();
    QModelIndex row = RowOfID(id);
    if (Action == TSVAction::ActionCreate) {
        // A created record already listed changes nothing.
        if (row.isValid())
            return;
        bool numeric = false;
        // The same rule for tags as in RecordsReply: the ID if it is numeric and free, otherwise a
        // new tag.
        const qint64 tag = id.toLongLong(&numeric);
        const QStringList cells{QStringLiteral("0"), id};
        row = numeric && !grid->find(tag).isValid() ? grid->addRow({}, tag, cells) : grid->addRowWithNewTag({}, cells);
        grid->setImageIndex(row, 0);
    }
    // A modified record that is not in the list is not added: its row is invalid here and the
    // reply is dropped.
    if (row.isValid())
        SetRowFields(row, fields, 1);
}

// ---- Requests ----

void TSVMDTRecsUIFrm::NoteQuery()
{
    // Has to run after TP is filled in and before the request is sent. The method, its text, the
    // parameters and the header lines are copied together, since Refresh needs all four to repeat
    // the query.
    LastQuery = {TP->Server.Method, TP->Server.MethodText, TP->PostParams, TP->Server.RequestHeaders};
}

void TSVMDTRecsUIFrm::SendCommand(const QString& ActiveMsg, TKWMethod Method, const QString& MethodText,
                                  const QStringList& Headers, const QStringList& Params)
{
    // Headers and parameters are replaced as a whole, so nothing of the previous request goes
    // along with this one.
    TP->UI.Display = false;
    TP->UI.Parent.ActiveMsg = ActiveMsg;
    TP->UI.Parent.IdleMsg = kIdle;
    TP->Server.Method = Method;
    TP->Server.MethodText = MethodText;
    TP->Server.RequestHeaders = Headers;
    TP->PostParams = Params;
    // Only a records query is kept. Were a delete or a consolidation noted as well, Refresh would
    // send it a second time.
    if (Method == TKWMethod::MethodGetMDTRecords)
        NoteQuery();
    TP->GetData();
}

void TSVMDTRecsUIFrm::SendView(const QString& ActiveMsg, const QStringList& Headers)
{
    // A view has no criteria, so its parameters are empty; a header line, or none for all records,
    // says which view is wanted. SavedSearchesBtnClick relies on this when it tells a view from a
    // search by criteria.
    SendCommand(ActiveMsg, TKWMethod::MethodGetMDTRecords, QStringLiteral("Get MDT Records"), Headers, {});
}

void TSVMDTRecsUIFrm::ViewAllBtnClick()
{
    SendView(QStringLiteral("Requesting all ") + MDTPluralName(MDTName) + QStringLiteral(" - Waiting on Reply..."), {});
}

void TSVMDTRecsUIFrm::ViewPUMUnlinkedRecordsClick()
{
    SendView(QStringLiteral("Requesting Unlinked ") + MDTPluralName(MDTName) + QStringLiteral(" - Waiting on Reply..."),
             {QStringLiteral("Unlinked: 1")});
}

void TSVMDTRecsUIFrm::ViewPUMDulicateRecordsClick()
{
    SendView(QStringLiteral("Requesting Duplicate ") + MDTPluralName(MDTName) + QStringLiteral(" - Waiting on Reply..."),
             {QStringLiteral("Dupes: 1")});
}

void TSVMDTRecsUIFrm::ViewPUMUniqueUDFClick()
{
    // The values come from a text file with one value per line, and all of them go out in a single
    // header line as comma text.
    platform::FileDialogRequest request;
    request.kind = platform::FileDialogKind::OpenFile;
    request.title = QStringLiteral("Please select a Document...");
    request.filter = QStringLiteral("Text Files (*.txt);;All Documents (*)");
    request.folder = GetSpecialFolderPath(TKWSpecialFolder::Desktop);
    request.parent = this;
    const QStringList paths = platform::Dialogs::fileDialog(request);
    if (paths.isEmpty())
        return;
    QFile file(paths.first());
    if (!file.open(QIODevice::ReadOnly)) {
        ShowInputWarning(QStringLiteral("The file \"") + paths.first() + QStringLiteral("\" could not be read."));
        return;
    }
    QStringDecoder decoder("windows-1252");
    const QString text = decoder.decode(file.readAll());
    QStringList values = text.split(QRegularExpression(QStringLiteral("\r?\n")));
    // A line break at the end of the file leaves one empty piece that is no value: "A", "B" and a
    // final break split into three pieces, of which two are sent. Empty lines further up are kept.
    if (!values.isEmpty() && values.last().isEmpty())
        values.removeLast();
    SendView(QStringLiteral("Requesting ") + MDTPluralName(MDTName)
                 + QStringLiteral(" by Unique UDF - Waiting on Reply..."),
             {QStringLiteral("UniqueUDFVal: ") + WriteCommaText(values)});
}

void TSVMDTRecsUIFrm::RefreshBtnClick()
{
    // No query has been noted yet, so there is nothing to repeat.
    if (LastQuery.Method == TKWMethod::MethodInvalid)
        return;
    TP->UI.Display = false;
    // TP may hold a delete or a guest command by now, so everything that makes up the query is put
    // back from the copy before sending.
    TP->Server.Method = LastQuery.Method;
    TP->Server.MethodText = LastQuery.MethodText;
    TP->Server.RequestHeaders = LastQuery.RequestHeaders;
    TP->PostParams = LastQuery.PostParams;
    TP->GetData();
}

void TSVMDTRecsUIFrm::UpdateRefresh()
{
    // While another window is active, such as an entry form in front, the button keeps the state
    // it had.
    if (isActiveWindow())
        RefreshBtn->setEnabled(TP->Server.Method == TKWMethod::MethodGetMDTRecords);
}

// ---- Commands ----

QString TSVMDTRecsUIFrm::FocusedID() const
{
    const QModelIndex current = FTV->currentIndex();
    // The focus may be in any column, so the row is addressed through its column 0. The result is
    // empty without a focused row, which callers take as "no record".
    return current.isValid() ? FTV->grid()->cell(current.siblingAtColumn(0), kIDColumn) : QString();
}

QList<TKWLUSPickedRow> TSVMDTRecsUIFrm::CheckedOrFocusedRecords(int Column) const
{
    QList<TKWLUSPickedRow> records;
    const TreeGridModel* grid = FTV->grid();
    // Unlike CommandSelection, this takes the focused row in addition to the checked ones: with 5
    // and 7 checked and 9 focused, all three are returned, in list order. Without a focused row
    // the index is invalid and matches none.
    const QModelIndex focused = FTV->currentIndex().siblingAtColumn(0);
    for (int row = 0; row < grid->rowCount(); ++row) {
        const QModelIndex index = grid->index(row, 0);
        if (index == focused || grid->isChecked(index))
            records.append({grid->cell(index, kIDColumn), grid->cell(index, Column)});
    }
    return records;
}

QStringList TSVMDTRecsUIFrm::CheckedIDs() const
{
    QStringList ids;
    const TreeGridModel* grid = FTV->grid();
    for (int row = 0; row < grid->rowCount(); ++row) {
        const QModelIndex index = grid->index(row, 0);
        if (grid->isChecked(index))
            ids.append(grid->cell(index, kIDColumn));
    }
    return ids;
}

// Does more than dress the menu: keys and double clicks call it first and then go by the
// visibility it sets, so the rights are checked here for them as well. It also collects the
// records that the Consolidate command will send.
void TSVMDTRecsUIFrm::PUMPopup()
{
    const QString id = FocusedID();
    const bool focused = !id.isEmpty();
    const int count = FTV->grid()->checkCounts().rows;
    const bool rows = FTV->grid()->rowCount() > 0;
    PUMCreateRecord->setVisible(CurrentProfile.CreateMDT);
    PUMModifyRecord->setVisible(CurrentProfile.ModifyMDT && focused);
    PUMModifyRecord->setText(QStringLiteral("&Modify Record #") + id + QStringLiteral(" (Enter)"));
    // Delete accepts checked rows without a focused one, while Modify works on the focused record
    // alone.
    PUMDeleteRecord->setVisible(CurrentProfile.DeleteMDT && (focused || count > 0));
    PUMDeleteRecord->setText(count > 0 ? QStringLiteral("&Delete ") + QString::number(count) + QStringLiteral(" Selected Record")
                                             + PluralSuffix(count) + QStringLiteral(" (Del)")
                                       : QStringLiteral("&Delete Record #") + id + QStringLiteral(" (Del)"));
    Commands->PUMPopup();
    PUMExporttoCSV->setVisible(rows);
    PUMClearResults->setEnabled(rows);

    // Needs a duplicates list, both rights, and a focused row to be the record that stays.
    const bool consolidate = DupesView && CurrentProfile.ModifyRecord && CurrentProfile.DeleteMDT && focused;
    PUMConsolidateDuplicateRecords->setVisible(consolidate);
    // Emptied before the early return, so duplicates collected for an earlier row or list cannot
    // be consolidated later.
    ConsolidationList.clear();
    if (!consolidate)
        return;
    const TreeGridModel* grid = FTV->grid();
    const QModelIndex current = FTV->currentIndex().siblingAtColumn(0);
    // Reply numbers count from the ID as 0: a DupeCol of 2 means grid column 3.
    const int column = DupeCol + 1;
    const QString value = grid->cell(current, column);
    for (int row = 0; row < grid->rowCount(); ++row) {
        const QModelIndex index = grid->index(row, 0);
        // Letter case is ignored, and the focused row is left out because it is the one that
        // remains. With 12 "Smith" focused, 15 "SMITH" and 18 "Jones", the list holds just 15.
        if (index.row() != current.row() && grid->cell(index, column).compare(value, Qt::CaseInsensitive) == 0)
            ConsolidationList.append(grid->cell(index, kIDColumn));
    }
    const qsizetype n = ConsolidationList.size();
    PUMConsolidateDuplicateRecords->setText(QStringLiteral("Consolidate ") + QString::number(n)
                                            + QStringLiteral(" Duplicate Record") + PluralSuffix(n)
                                            + QStringLiteral(" into Record #") + id);
}

void TSVMDTRecsUIFrm::PopupAt(const QPoint& GlobalPosition)
{
    PUM->popup(GlobalPosition);
}

void TSVMDTRecsUIFrm::PUMCreateRecordClick()
{
    if (MDTCI)
        MDTCI->CreateMDTRecord(TP, true, true);
    else
        qCWarning(lcMDTRecs) << "No record entry component to create a record with";
}

void TSVMDTRecsUIFrm::PUMModifyRecordClick()
{
    const QString id = FocusedID();
    // Both conditions are needed: the entry component is a guarded pointer that may have become
    // null, and without a focused row there is no ID to open.
    if (MDTCI && !id.isEmpty())
        MDTCI->ModifyMDTRecord(id, TP, true, true);
}

void TSVMDTRecsUIFrm::PUMDeleteRecordClick()
{
    const QStringList checked = CheckedIDs();
    const QString id = FocusedID();
    if (checked.isEmpty() && id.isEmpty())
        return;
    // Checked rows take precedence, and the focused record is used only when none is checked. The
    // question, the message and the parameters all follow this one count, so the user confirms
    // exactly what is sent.
    const qsizetype count = checked.size();
    const QString question = count > 0 ? QStringLiteral("Delete Selected Record") + PluralSuffix(count) + QStringLiteral(" (")
                                              + QString::number(count) + QStringLiteral(" Selected Item") + PluralSuffix(count)
                                              + QStringLiteral(")?")
                                        : QStringLiteral("Delete Record #") + id + u'?';
    if (!platform::Dialogs::askYesNo(question, this))
        return;
    // The rows stay listed for now; RemoveRowsReply takes out those the reply names.
    SendCommand(count > 0 ? QStringLiteral("Deleting ") + QString::number(count) + QStringLiteral(" Record") + PluralSuffix(count)
                                + QStringLiteral(" - Waiting On Reply...")
                          : QStringLiteral("Deleting Record #") + id + QStringLiteral(" - Waiting On Reply..."),
                TKWMethod::MethodDeleteMDTRecord, QStringLiteral("Delete MDT Record"), {},
                count > 0 ? checked : QStringList{id});
}

void TSVMDTRecsUIFrm::PUMConsolidateDuplicateRecordsClick()
{
    const QString id = FocusedID();
    const qsizetype n = ConsolidationList.size();
    // The list comes from the last PUMPopup and is empty when consolidating was not on offer or no
    // duplicate was found.
    if (id.isEmpty() || n == 0)
        return;
    QString question = QStringLiteral("Consolidate the following ") + QString::number(n)
                     + QStringLiteral(" Duplicate Record") + PluralSuffix(n) + QStringLiteral(" into Record #") + id
                     + QStringLiteral("?:\r\n\r\n");
    for (const QString& duplicate : std::as_const(ConsolidationList))
        question += duplicate + QStringLiteral("\r\n");
    if (!platform::Dialogs::askYesNo(question, this))
        return;
    // The record that stays goes in the header line, its duplicates go as the parameters; swapping
    // the two would change which records are lost.
    SendCommand(QStringLiteral("Consolidating ") + QString::number(n) + QStringLiteral(" Duplicate Record") + PluralSuffix(n)
                    + QStringLiteral(" into Record #") + id + QStringLiteral(" - Waiting On Reply..."),
                TKWMethod::MethodConsolidateMDTRecords, QStringLiteral("Consolidate MDT Records"),
                {QStringLiteral("RecID: ") + id}, ConsolidationList);
}

void TSVMDTRecsUIFrm::PUMExporttoCSVClick()
{
    const QString path = ChooseCSVExportFile(this, MDTName + QStringLiteral(" - Export to CSV"),
                                             QStringLiteral("CSV (Comma Delimited) (*.csv)"), QString());
    if (path.isEmpty())
        return;
    QList<QStringList> rows;
    const TreeGridModel* grid = FTV->grid();
    // All listed rows are written, checked or not, from the ID column on; the check column is left
    // out.
    for (int row = 0; row < grid->rowCount(); ++row) {
        const QModelIndex index = grid->index(row, 0);
        QStringList cells;
        for (int column = kIDColumn; column < grid->columnCount(); ++column)
            cells.append(grid->cell(index, column));
        rows.append(cells);
    }
    WriteCSVExport(this, path, rows);
}

void TSVMDTRecsUIFrm::PUMCustomizeColumnsClick()
{
    CC->UI.Settings.RegKeyPath = QStringLiteral("Software\\Tolvaine\\") + QGuiApplication::applicationDisplayName()
                               + u'\\' + objectName() + u'\\' + CC->objectName();
    CC->Show(true);
}

void TSVMDTRecsUIFrm::PUMClearResultsClick()
{
    // Only the rows go. The columns stay, and so does the noted query, so it can still be
    // repeated.
    FTV->grid()->clear();
}

void TSVMDTRecsUIFrm::RefineSearchBtnClick()
{
    // Query is a guarded pointer, so the button does nothing once the search component is gone.
    if (Query)
        Query->Show(TP, true);
}

// ---- Saved searches ----

void TSVMDTRecsUIFrm::SavedSearchesBtnClick()
{
    // Only a query by criteria is kept: a view's header lines (unlinked, duplicates, unique
    // values) and the words of a display-value query are not stored, so such a saved search
    // would list other records than these.
    const bool criteriaQuery = LastQuery.Method == TKWMethod::MethodGetMDTRecords && LastQuery.RequestHeaders.isEmpty();
    TMDTSavedSearchesFrm window(*TP, criteriaQuery ? LastQuery.PostParams : QStringList(),
                                criteriaQuery && FTV->grid()->rowCount() > 0, this);
    // Called when the saved searches window has TP ready. The query is noted first, so a saved
    // search can be refreshed like one just entered.
    window.SendQuery = [this] {
        NoteQuery();
        TP->GetData();
    };
    window.exec();
}

void TSVMDTRecsUIFrm::RebuildRavelbookMenus()
{
    Commands->RebuildRavelbookMenus(RavelbookRows);
}

// ---- The list's keys, mouse and looks ----

bool TSVMDTRecsUIFrm::eventFilter(QObject* watched, QEvent* event)
{
    // Returning true stops the key here. Keys that FTVKeyDown leaves alone go on to the list,
    // which needs them for moving about and checking.
    if (watched == FTV && event->type() == QEvent::KeyPress) {
        bool handled = false;
        FTVKeyDown(static_cast<QKeyEvent*>(event), handled);
        return handled;
    }
    if (watched == FTV->viewport()) {
        if (event->type() == QEvent::MouseButtonRelease)
            FTVMouseUp(static_cast<QMouseEvent*>(event)->position().toPoint());
        else if (event->type() == QEvent::Leave)
            FTV->setToolTip(QString());
        else if (event->type() == QEvent::MouseMove && !FTV->toolTip().isEmpty()) {
            // Measured from the point where the hint was raised: from (100, 50) a move to (109,
            // 59) keeps it, while (110, 50) withdraws it.
            const QPoint moved = static_cast<QMouseEvent*>(event)->position().toPoint() - hintOrigin_;
            if (qAbs(moved.x()) >= kHintMove || qAbs(moved.y()) >= kHintMove) {
                FTV->setToolTip(QString());
                QToolTip::hideText();
            }
        }
    }
    return TSVFamilyForm::eventFilter(watched, event);
}

void TSVMDTRecsUIFrm::FTVKeyDown(QKeyEvent* event, bool& handled)
{
    // The Enter key of the number pad carries a keypad modifier, which would otherwise make the
    // exact comparisons with Shift or no modifier fail.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const auto run = [this](QAction* item, void (TSVMDTRecsUIFrm::*command)()) {
        // Brings rights and focus up to date before the item's visibility is trusted; a hidden
        // item means that its command may not run.
        PUMPopup();
        if (item->isVisible())
            (this->*command)();
    };
    handled = true;
    // Without a focused row Enter is not taken and passes on. Shift+Enter presses OK; Enter with
    // other modifiers, or none, modifies the record.
    if (enter && FTV->currentIndex().isValid()) {
        if (modifiers == Qt::ShiftModifier)
            OKBtn->click();
        else
            run(PUMModifyRecord, &TSVMDTRecsUIFrm::PUMModifyRecordClick);
    } else if (event->key() == Qt::Key_Escape) {
        done(mrCancel);
    } else if (event->key() == Qt::Key_Delete && modifiers == Qt::NoModifier) {
        run(PUMDeleteRecord, &TSVMDTRecsUIFrm::PUMDeleteRecordClick);
    } else if (event->key() == Qt::Key_M && modifiers == Qt::ControlModifier) {
        run(PUMModifyRecord, &TSVMDTRecsUIFrm::PUMModifyRecordClick);
    } else if (event->key() == Qt::Key_N && modifiers == Qt::ControlModifier) {
        run(PUMCreateRecord, &TSVMDTRecsUIFrm::PUMCreateRecordClick);
    } else {
        handled = false;
    }
}

void TSVMDTRecsUIFrm::FTVMouseUp(const QPoint& Position)
{
    const QModelIndex index = FTV->indexAt(Position);
    if (!index.isValid())
        return;
    const TreeGridModel* grid = FTV->grid();
    const QModelIndex row = index.siblingAtColumn(0);
    QString hint = QStringLiteral("Record #") + grid->cell(row, kIDColumn);
    const QHeaderView* header = FTV->header();
    // Goes through the header by position, so the hint lists the fields in the order the user has
    // arranged, starting after the first two positions. logicalIndex turns each position back into
    // the grid's column number.
    for (int position = 2; position < header->count(); ++position) {
        const int column = header->logicalIndex(position);
        const QString value = grid->cell(row, column);
        // Empty and not-applicable fields are left out, so the hint holds only lines that say
        // something.
        if (!value.isEmpty() && !IsNotApplicable(value))
            hint += QStringLiteral("\r\n") + grid->columnCaption(column) + QStringLiteral(":  ") + value;
    }
    // Remembered so that eventFilter can tell how far the mouse has gone from here.
    hintOrigin_ = Position;
    FTV->setToolTip(hint);
}

void TSVMDTRecsUIFrm::SetupPainting()
{
    TreeGridModel* grid = FTV->grid();
    // Changes only what is drawn: the check column's "0" and the not-applicable value show as
    // blank, while the cells keep their text for the styles and tests that read it.
    grid->setDisplayText([](const TreeGridRow& row, int column) {
        const QString cell = row.cell(column);
        return column == kCheckColumn || IsNotApplicable(cell) ? QString() : cell;
    });
    grid->setCellStyle([this](const TreeGridRow& row, int column, TreeGridCellStyle& style) {
        if (column == kCheckColumn) {
            style.background = Qt::white;
            return;
        }
        const QModelIndex current = FTV->currentIndex();
        // Rows are compared by tag because the style function is given the row's data and not its
        // index. This works only as long as no two rows share a tag.
        const bool focused = current.isValid() && FTV->grid()->tag(current.siblingAtColumn(0)) == row.tag;
        // The order decides which background wins: not applicable, then the focused row, then the
        // stripe. The stripe falls on every second row: row index 1 gives (1 + 1) % 2 == 0.
        if (IsNotApplicable(row.cell(column)))
            style.background = kNotApplicable;
        else if (focused)
            style.background = kFocusedRow;
        else if (const QModelIndex index = FTV->grid()->find(row.tag); index.isValid() && (index.row() + 1) % 2 == 0)
            style.background = kEvenRow;
        // The image index carries the marker set by RecordsReply and by the guest commands.
        const bool marked = row.imageIndex == 1;
        style.bold = marked;
        style.foreground = marked ? kMarkedText : kUnmarkedText;
        // In a duplicates list, rows whose value differs from the focused row's turn red, so those
        // that belong together stand out. This comes after the marker's colour and replaces it;
        // the bold type stays.
        if (DupesView && current.isValid()) {
            const int dupeColumn = DupeCol + 1;
            if (row.cell(dupeColumn) != FTV->grid()->cell(current.siblingAtColumn(0), dupeColumn))
                style.foreground = kOtherDuplicate;
        }
    });
}

void TSVMDTRecsUIFrm::SetupSorting()
{
    FTV->setSortOrder([this](int column, int direction) {
        // The view passes -1 for ascending; any other direction sorts descending.
        const bool ascending = direction == -1;
        if (column == kCheckColumn || column == kIDColumn)
            return TreeGridNumberOrder(column, ascending);
        // Formats are counted from the first field column, so column 2 looks up entry 0. A column
        // without an entry yields an empty format and is sorted as text.
        if (UDFFormats.value(column - kFirstFieldColumn).trimmed() == u"2")
            return TreeGridDateOrder(column, ascending);
        return TreeGridTextOrder(column, ascending);
    });
}

// The records component's members, which make, hold and drive this window: its description
// (SVMDTRecs) names the window only by a declaration.

TSVMDTRecs::TSVMDTRecs(QObject* Owner)
    : QObject(Owner), UI(FamilyUIDefaults(qobject_cast<QWidget*>(Owner))),
      form_(std::make_unique<TSVMDTRecsUIFrm>())
{
    // Shortcuts to objects that belong to the window; form_ is made in the initializer list, so
    // they exist by now.
    TP = form_->TP;
    Items = form_->FTV;
}

TSVMDTRecs::~TSVMDTRecs()
{
    // Runs while form_ still exists: members are destroyed only after this body, so no request is
    // under way when the window goes.
    TP->Abort();
}

int TSVMDTRecs::GetDisplayUDFCol() const
{
    // A display field number of 3 means column 4, and 0 means column 1, the ID. Column 1 is also
    // the answer before the first reply.
    return form_->Replied ? form_->DisplayUDFNumber + 1 : 1;
}

int TSVMDTRecs::GetDisplayUDF2Col() const
{
    // The same step of one: a reply that names no second field leaves -1 here, which becomes
    // column 0.
    return form_->Replied ? form_->DisplayUDF2Number + 1 : 1;
}

void TSVMDTRecs::PrepareForm(TSVMDTQuery* Query, bool CreateOnShow, bool SavedSearchesOnShow)
{
    // Copies the component's settings into the window for every showing. A name, path or Ravelbook
    // list set on the component afterwards reaches the window only at the next one.
    TSVMDTRecsUIFrm& form = *form_;
    form.Prepare(UI, MDTName + QStringLiteral(" Records"), QStringLiteral("Executing ") + MDTName
                                                                + QStringLiteral(" Query - Waiting on Reply..."));
    form.TP->UI.Parent.IdleMsg = QStringLiteral("Idle...");
    // The list is placed as its settings say, then stays below the windows it opens (the entry
    // form, the save dialog of an export): never on top.
    form.Position.StayOnTop = false;
    form.MDTName = MDTName;
    form.MDTCI = MDTCI;
    form.RavelbookRows = Ravelbooks;
    form.RegKeyPath = UI.Settings.RegKeyPath;
    form.Query = Query;
    form.CreateOnShow = CreateOnShow;
    form.SavedSearchesOnShow = SavedSearchesOnShow;
}

int TSVMDTRecs::Show(TSVMDTQuery* Query, bool Modal, bool CreateOnShow, bool SavedSearchesOnShow)
{
    // Must come before the window is shown, because FormShow reads the settings path, the entry
    // component and the two opening flags.
    PrepareForm(Query, CreateOnShow, SavedSearchesOnShow);
    return form_->ShowForm(Modal);
}

int TSVMDTRecs::GetRecordsByDisplayUDF(TSVMDTQuery* Query, const QString& Value, bool Modal)
{
    PrepareForm(Query, false, false);
    TSVMDTRecsUIFrm& form = *form_;
    form.ShowStatus(form.TP->UI.Parent.IdleMsg);
    // TP is public and may have been pointed at another request component. Its connection is then
    // copied over, while the request itself goes out on the window's own, whose callbacks bring
    // the reply to the list.
    if (TP != form.TP)
        CopyConnection(*TP, *form.TP);
    form.TP->UI.Parent.ActiveMsg = QStringLiteral("Executing ") + MDTName + QStringLiteral(" Query - Waiting on Reply...");
    form.TP->UI.Parent.IdleMsg = QStringLiteral("Idle...");
    form.TP->UI.Display = false;
    form.TP->Server.Method = TKWMethod::MethodGetMDTRecordsByDisplayUDF;
    form.TP->Server.MethodText = QStringLiteral("Get MDT Records By Display UDF");
    // The server matches word by word: punctuation inside a name separates words as blanks do.
    QString words = Value;
    // "Smith,John_A." becomes the three words "Smith", "John" and "A". Empty parts are dropped, so
    // neighbouring separators add no blank words, and an empty Value sends none.
    words.replace(QRegularExpression(QStringLiteral("[,._]")), QStringLiteral(" "));
    form.TP->PostParams = words.split(u' ', Qt::SkipEmptyParts);
    // Noted and sent before the window is shown, since a modal ShowForm returns only after the
    // window has closed.
    form.NoteQuery();
    form.TP->GetData();
    return form.ShowForm(Modal);
}

void TSVMDTRecs::SendQuery()
{
    // The caller has to fill TP completely first; the query is noted as it stands and then sent.
    form_->NoteQuery();
    TP->GetData();
}
