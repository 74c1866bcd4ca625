/*
 * Lets the user edit the settings of one saved search: the fields of the entry form, the run
 * options, the dynamic dates and the recipients of the e-mailed report. The constructor builds the
 * pages, and FormShow then asks the server for its field list; the reply leads to LoadFile, which
 * fills the controls from the settings file, builds the date page and enables OKBtn. Until that
 * point nothing can be saved. OK checks the dates, writes the settings file, then the lookup file,
 * and closes the window. Closing hands the window's own copy of the saved search to the Closed
 * callback, on Cancel as well.
 */
#include "FieldFilterFrm.h"

#include "SavedSearchQuery.h"
#include "SearchQuery.h"

#include "CommaText.h"
#include "Dialogs.h"
#include "SVList.h"
#include "SVPeople2.h"
#include "SVTKWText.h"
#include "SVTP.h"
#include "SVUDFs.h"
#include "TreeGridView.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QShortcut>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

const QColor kShadeColor(235, 235, 235);

// A row the field page lists for every saved search. The negative IDs keep these rows apart from
// user-defined fields, whose tags are positive, and the sign of the tag decides how a row is
// checked, saved and removed.
struct TBuiltInRow {
    int ID;
    const char* Caption;
};
const TBuiltInRow kFilterRows[] = {{-2, "Title"},
                                   {-3, "Security Level"},
                                   {-4, "Security Flags"},
                                   {-5, "Security Groups"},
                                   {-6, "Container"},
                                   {-11, "Document Filename"},
                                   {-12, "Document Contents"},
                                   {-13, "Physical Location"},
                                   {-17, "Master Document Type"},
                                   {-18, "Hold"},
                                   {-19, "Retention Schedule"}};

// The empty caption is the sign that a fixed query slot holds no date; BuildDynamicDates skips
// such slots, so a new date slot has to get a caption here before it can be offered.
QString dateSlotCaption(int Slot)
{
    switch (Slot) {
    case 1:
        return QStringLiteral("Record Created");
    case 2:
        return QStringLiteral("Record Modified");
    case 3:
        return QStringLiteral("Document Created");
    case 4:
        return QStringLiteral("Document Modified");
    case 5:
        return QStringLiteral("Document Deleted");
    case 17:
        return QStringLiteral("Destruction Due");
    case 18:
        return QStringLiteral("Destroyed");
    default:
        return {};
    }
}

QCheckBox* check(QWidget* Parent, const char* Name, const char* Caption)
{
    auto* box = new QCheckBox(QString::fromUtf8(Caption), Parent);
    box->setObjectName(QLatin1String(Name));
    return box;
}

// Both lists share one column layout: the check mark in column 0 and the name in column 1. The
// code that reads names asks for cell 1, and row tags are read through column 0.
TreeGridView* checkList(QWidget* Parent, const char* Name, const char* Caption)
{
    auto* tree = new TreeGridView(Parent);
    tree->setObjectName(QLatin1String(Name));
    tree->styleAsCheckList();
    tree->grid()->addColumn(QString(), true);
    tree->grid()->addColumn(QLatin1String(Caption));
    tree->grid()->setCheckColumn(0);
    // The check mark needs little room; the names take the rest.
    tree->setStoredColumnWidth(0, 24);
    tree->header()->setStretchLastSection(true);
    return tree;
}

// A date found in the query: where it stands, its caption and its stored value.
struct TFoundDate {
    QString Caption;
    QString Value;
    // Set when Value is the today marker instead of a date; the page then shows the current date
    // in its place.
    bool Today = false;
};

}  // namespace

// The window works on a copy of the saved search, so the caller's object stays as it is until
// Closed passes the result on. SavedSearchName is not a parameter and must be set before FormShow,
// which builds file names from it. Search is made from SearchCopy, so the class has to declare
// SearchCopy first.
TFieldFilterFrm::TFieldFilterFrm(const TKWTBSS& SavedSearch, const QString& SavedSearchFolder, const TSVTP& MainTP,
                                 const QStringList& LookupList, bool MyDocsOnly, bool MissingDocsOnly, QWidget* Owner)
    : QDialog(Owner, Qt::Dialog | Qt::WindowStaysOnTopHint)
    , SearchCopy(std::make_unique<TKWTBSS>(SavedSearch))
    , Search(*SearchCopy)
    , Folder(SavedSearchFolder)
    , MDTQueryIDs(LookupList)
{
    setObjectName(QStringLiteral("FieldFilterFrm"));
    setWindowTitle(QStringLiteral("Saved Search Settings"));
    // The window deletes itself once closed, so it has to live on the heap and its creator must
    // not use the pointer after that.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(344, 561);
    auto* layout = new QVBoxLayout(this);
    PC = new QTabWidget(this);
    PC->setObjectName(QStringLiteral("PC"));
    layout->addWidget(PC, 1);

    auto* filters = new QWidget(PC);
    filters->setObjectName(QStringLiteral("TS1"));
    filters->setToolTip(QStringLiteral("Display only these fields on the Entry Form during modification of a record "
                                       "returned by this Saved Search"));
    EFFTV = checkList(filters, "EFFTV", "Field");
    (new QVBoxLayout(filters))->addWidget(EFFTV);
    // Built-in rows take a check; field rows are on the filter by being listed.
    EFFTV->setRowCheckable([](const TreeGridRow& Row) { return Row.tag <= 0; });
    EFFTV->grid()->setCellStyle([](const TreeGridRow& Row, int Column, TreeGridCellStyle& Style) {
        if (Row.tag > 0 && Column == 0)
            Style.background = kShadeColor;
    });
    PC->addTab(filters, QStringLiteral("&Field Filters"));

    auto* options = new QWidget(PC);
    options->setObjectName(QStringLiteral("TS2"));
    auto* optionsLayout = new QVBoxLayout(options);
    SaveLayoutChk = check(options, "SaveLayoutChk", "&Save Layout");
    ListOnlyChk = check(options, "ListOnlyChk", "Results &List Mode");
    EmailReportChk = check(options, "EmailReportChk", "E-mail Report of Results");
    MissingDocsChk = check(options, "MissingDocsChk", "Filter to Missing Docs");
    MyDocsChk = check(options, "MyDocsChk", "Filter to &My Docs");
    SelectDyanfolderContentsChk = check(options, "SelectDyanfolderContentsChk", "Select &Dyanfolder Contents");
    ModifySelectedRecordsChk = check(options, "ModifySelectedRecordsChk", "M&odify Selected Records");
    RerunMDTQueryChk = check(options, "RerunMDTQueryChk", "Rerun MDT Query");
    for (QCheckBox* box : {SaveLayoutChk, ListOnlyChk, EmailReportChk, MissingDocsChk, MyDocsChk,
                           SelectDyanfolderContentsChk, ModifySelectedRecordsChk, RerunMDTQueryChk})
        optionsLayout->addWidget(box);
    EmailReportChk->setContentsMargins(20, 0, 0, 0);
    optionsLayout->addStretch();
    // The report option goes with list mode: it starts disabled, like the unchecked ListOnlyChk,
    // and follows each change of that box, including the one LoadFile makes.
    EmailReportChk->setEnabled(false);
    connect(ListOnlyChk, &QCheckBox::toggled, EmailReportChk, &QWidget::setEnabled);
    PC->addTab(options, QStringLiteral("&Options"));

    // This page stays empty until BuildDynamicDates gives it its contents, since the dates are
    // known only after the settings have been loaded.
    DynDatesSB = new QScrollArea(PC);
    DynDatesSB->setObjectName(QStringLiteral("TS3"));
    DynDatesSB->setWidgetResizable(true);
    DynDatesSB->setToolTip(QStringLiteral("Define relative dates for any date formatted field used in this Saved Search"));
    PC->addTab(DynDatesSB, QStringLiteral("Dynamic &Dates"));

    auto* recipients = new QWidget(PC);
    recipients->setObjectName(QStringLiteral("TS4"));
    recipients->setToolTip(QStringLiteral("Assign People whose e-mail addresses are added to the recipients when "
                                          "e-mailing a report of the results returned by this Saved Search"));
    ERRFTV = checkList(recipients, "ERRFTV", "Name");
    (new QVBoxLayout(recipients))->addWidget(ERRFTV);
    PC->addTab(recipients, QStringLiteral("E-mail Report &Recipients"));

    auto* buttons = new QHBoxLayout;
    OKBtn = new QPushButton(QStringLiteral("&OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    // LoadFile enables the button. Saving sooner would replace the stored settings with the values
    // the controls start with.
    OKBtn->setEnabled(false);
    CancelBtn = new QPushButton(QStringLiteral("&Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    layout->addLayout(buttons);
    auto* statusPanel = new QWidget(this);
    auto* status = new QHBoxLayout(statusPanel);
    status->setContentsMargins(0, 0, 0, 0);
    StatusLbl = new QLabel(QStringLiteral("Idle..."), statusPanel);
    StatusLbl->setObjectName(QStringLiteral("StatusLbl"));
    StatusPB = new QProgressBar(statusPanel);
    status->addWidget(StatusLbl, 1);
    status->addWidget(StatusPB);
    layout->addWidget(statusPanel);

    TP = new TSVTP(this);
    TP->setObjectName(QStringLiteral("TP"));
    // The window has its own request component with the main window's connection, so its requests
    // and their progress, shown in the status line below, stay apart from those of the main
    // window.
    CopyConnection(MainTP, *TP);
    TP->UI.Display = false;
    TP->UI.Parent.StatusLabel = StatusLbl;
    TP->UI.Parent.PB = StatusPB;
    UDFs = new TSVUDFs(this);
    UDFs->setObjectName(QStringLiteral("UDFs"));
    People = new TSVPeople2(this);
    People->setObjectName(QStringLiteral("People"));

    auto* fieldsMenu = new QMenu(this);
    // The menu is filled again at each opening because its entries depend on the current row and
    // on whether loading is over. Adding waits for OKBtn, since LoadFile appends the fields of the
    // file without looking for rows already there.
    connect(EFFTV, &TreeGridView::popupRequested, this, [this, fieldsMenu](const QPoint& At) {
        fieldsMenu->clear();
        fieldsMenu->addAction(QStringLiteral("&Add User-Defined Field (Ctrl+N)"), this,
                              &TFieldFilterFrm::AddUserDefinedFieldClick)
            ->setEnabled(OKBtn->isEnabled());
        const QModelIndex current = EFFTV->currentIndex();
        if (current.isValid() && EFFTV->grid()->tag(current.siblingAtColumn(0)) > 0)
            fieldsMenu->addAction(QStringLiteral("&Remove User-Defined Field '") + EFFTV->grid()->cell(current, 1)
                                      + QStringLiteral("' (Del)"),
                                  this, &TFieldFilterFrm::RemoveUserDefinedFieldClick);
        fieldsMenu->addAction(QStringLiteral("&Select All (Ctrl+A)"), EFFTV, &TreeGridView::selectAllChecks);
        fieldsMenu->addAction(QStringLiteral("D&eselect All (Ctrl+E)"), EFFTV, &TreeGridView::deselectAllChecks);
        fieldsMenu->addAction(QStringLiteral("&Invert Selection (Ctrl+I)"), EFFTV, &TreeGridView::invertChecks);
        fieldsMenu->popup(At);
    });
    auto* recipientsMenu = new QMenu(this);
    connect(ERRFTV, &TreeGridView::popupRequested, this, [this, recipientsMenu](const QPoint& At) {
        recipientsMenu->clear();
        recipientsMenu->addAction(QStringLiteral("&Add Recipient (Ctrl+N)"), this, &TFieldFilterFrm::AddRecipientClick);
        // This follows the choice RemoveRecipientClick makes: checked rows come first, and the
        // current row counts only when none is checked. Three checked rows give "Remove 3 Selected
        // Recipients", one gives "Remove 1 Selected Recipient".
        const int checked = ERRFTV->grid()->checkCounts().rows;
        if (checked > 0)
            recipientsMenu->addAction(
                QStringLiteral("&Remove %1 Selected Recipient%2 (Del)").arg(checked).arg(checked == 1 ? "" : "s"), this,
                &TFieldFilterFrm::RemoveRecipientClick);
        else if (ERRFTV->currentIndex().isValid())
            recipientsMenu->addAction(QStringLiteral("&Remove Recipient '") + ERRFTV->grid()->cell(ERRFTV->currentIndex(), 1)
                                          + QStringLiteral("' (Del)"),
                                      this, &TFieldFilterFrm::RemoveRecipientClick);
        recipientsMenu->addAction(QStringLiteral("&Select All (Ctrl+A)"), ERRFTV, &TreeGridView::selectAllChecks);
        recipientsMenu->addAction(QStringLiteral("D&eselect All (Ctrl+E)"), ERRFTV, &TreeGridView::deselectAllChecks);
        recipientsMenu->addAction(QStringLiteral("&Invert Selection (Ctrl+I)"), ERRFTV, &TreeGridView::invertChecks);
        recipientsMenu->popup(At);
    });
    // The keys the two popups name, while their tree has the focus.
    const auto key = [](TreeGridView* Tree, QKeySequence Keys, auto Command) {
        auto* shortcut = new QShortcut(Keys, Tree);
        // Both trees use the same keys. Limiting each shortcut to its own focused tree keeps them
        // from becoming ambiguous, and leaves Del to the edit fields of the date page.
        shortcut->setContext(Qt::WidgetShortcut);
        connect(shortcut, &QShortcut::activated, Tree, Command);
    };
    key(EFFTV, QKeySequence(Qt::CTRL | Qt::Key_N), [this] {
        if (OKBtn->isEnabled())
            AddUserDefinedFieldClick();
    });
    key(EFFTV, QKeySequence(Qt::Key_Delete), [this] { RemoveUserDefinedFieldClick(); });
    key(ERRFTV, QKeySequence(Qt::CTRL | Qt::Key_N), [this] { AddRecipientClick(); });
    key(ERRFTV, QKeySequence(Qt::Key_Delete), [this] { RemoveRecipientClick(); });
    connect(OKBtn, &QPushButton::clicked, this, &TFieldFilterFrm::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::close);
    // The built-in rows must be in place before LoadFile runs, because it looks them up by ID to
    // check them and does not add missing ones.
    for (const TBuiltInRow& row : kFilterRows)
        EFFTV->grid()->addRow({}, row.ID, {QStringLiteral("0"), QLatin1String(row.Caption)});
    // These are starting values from the caller; LoadFile replaces them when the settings file has
    // the matching line.
    MyDocsChk->setChecked(MyDocsOnly);
    MissingDocsChk->setChecked(MissingDocsOnly);
}

// Sets the lookup option from the files on disk, then asks for the list of all user-defined
// fields. The rest of the loading happens in the reply, because the settings file holds bare IDs
// and the names come from the server.
void TFieldFilterFrm::FormShow()
{
    const QString base = Folder + SavedSearchName;
    // The ".nomdtss" file alone switches the rerun off, so the box is checked when neither lookup
    // file exists.
    RerunMDTQueryChk->setChecked(!QFile::exists(base + QStringLiteral(".nomdtss")));
    // The option is offered when either lookup file exists or the caller passed a lookup list.
    // SaveLookupFile relies on the same flag and touches no file when the option was hidden.
    lookupOffered_ = QFile::exists(base + QStringLiteral(".mdtss")) || QFile::exists(base + QStringLiteral(".nomdtss"))
                     || !MDTQueryIDs.isEmpty();
    RerunMDTQueryChk->setVisible(lookupOffered_);
    UDFs->OnComplete = [this](const QString&, const QStringList&) {
        QList<QPair<qint64, QString>> fields;
        if (const TreeGridView* items = UDFs->Items()) {
            const TreeGridModel& grid = *items->grid();
            for (int row = 0; row < grid.rowCount(); ++row) {
                const QModelIndex index = grid.index(row, 0);
                fields.append({grid.tag(index), grid.cell(index, 1)});
            }
        }
        LoadFile(fields);
    };
    // After a failure OKBtn stays disabled: without the field names the user-defined fields of the
    // file could not be listed, and saving would lose them.
    UDFs->OnFailure = [this](const QString& StatusText, int StatusCode) {
        platform::Dialogs::tellTopMost(platform::DialogIcon::Warning,
                                       QString::number(StatusCode) + QStringLiteral(":  ") + StatusText, this);
    };
    UDFs->EnumUDFs(TP, QString(), TKWUDFType::UDFType_All, -1, false, false, false, 0, false);
}

// Fills the window from the settings file; with no readable file the starting values stay. The
// trees come before BuildDynamicDates, which takes its field captions from EFFTV, and OKBtn comes
// last, when the window holds everything a save writes.
void TFieldFilterFrm::LoadFile(const QList<QPair<qint64, QString>>& Fields)
{
    const std::optional<TFieldFilterFile> file = ReadFieldFilterFile(Folder, SavedSearchName);
    if (file) {
        const auto set = [&file](QCheckBox* Box, int Line, bool Value) {
            if (file->HasLine(Line))
                Box->setChecked(Value);
        };
        set(MyDocsChk, 0, file->MyDocs);
        set(ListOnlyChk, 1, file->ListOnly);
        set(SaveLayoutChk, 2, file->Layout != QLatin1String("-1"));
        set(SelectDyanfolderContentsChk, 3, file->SelectDynafolderContents);
        set(ModifySelectedRecordsChk, 4, file->ModifySelectedRecords);
        set(MissingDocsChk, 5, file->MissingDocs);
        set(EmailReportChk, 6, file->EmailReport);
        for (const auto& [id, name] : file->Recipients)
            ERRFTV->grid()->addRow({}, id.toLongLong(), {QStringLiteral("0"), name});
        TreeGridModel& grid = *EFFTV->grid();
        for (const QString& line : file->FieldIDs) {
            // A blank or unreadable line converts to 0, which is neither a built-in row nor a
            // valid field, so it is passed over.
            const qint64 id = line.trimmed().toLongLong();
            if (id < 0) {
                if (const QModelIndex row = grid.find(id); row.isValid())
                    grid.setChecked(row, true);
                continue;
            }
            // A field the server no longer has is dropped, so the next save leaves it out.
            for (const auto& [fieldID, name] : Fields) {
                if (fieldID == id && id > 0) {
                    grid.addRow({}, id, {QStringLiteral("0"), name});
                    break;
                }
            }
        }
        // The four lists run in parallel, one entry a date, and are taken over together. For a
        // lower version BuildDynamicDates makes them anew from the query.
        if (file->HasLine(11)) {
            Search.DateRangeKinds = file->DateComparisons;
            Search.DateSlots = file->DatePositions;
            Search.DateOffsets = file->DateDays;
            Search.DateDirections = file->DateModes;
        }
    }
    BuildDynamicDates(file && file->HasLine(11));
    OKBtn->setEnabled(true);
}

// Finds the dates in the stored query and builds one group of controls for each entry of
// Search.DateSlots. FromFile tells that the four date lists came from the settings file; otherwise
// they are created here, one static entry for each date found. DynDates ends up with the same
// length and order as DateSlots, which SaveDynamicDates depends on.
void TFieldFilterFrm::BuildDynamicDates(bool FromFile)
{
    // The criteria are joined again before parsing because one item can span several lines: a
    // field block keeps its line breaks as separators and is split at them below.
    QString text = Search.Criteria.join(QStringLiteral("\r\n"));
    const QStringList params = ReadCommaText(text);
    QHash<QString, QString> fieldNames;
    for (int row = 0; row < EFFTV->grid()->rowCount(); ++row) {
        const QModelIndex index = EFFTV->grid()->index(row, 0);
        fieldNames.insert(QString::number(EFFTV->grid()->tag(index)), EFFTV->grid()->cell(index, 1));
    }
    QHash<QString, TFoundDate> found;
    QStringList order;
    // Positions below kQuerySlots are fixed slots with one value each, and those from there on are
    // field blocks of several lines. Position 0 is not looked at.
    for (int position = 1; position < params.size(); ++position) {
        const QString& value = params.at(position);
        TFoundDate date;
        if (position < kQuerySlots) {
            date.Caption = dateSlotCaption(position);
            if (date.Caption.isEmpty() || value.isEmpty())
                continue;
            date.Value = value.section(u' ', 0, 0);
        } else {
            const QStringList lines = value.split(QStringLiteral("\r\n"));
            if (lines.size() < 3 || lines.at(1) != QLatin1String(kBlockDateRange))
                continue;
            // For a block with the lines "57", kBlockDateRange and "3/4/2021 0", the caption is
            // the name of field 57 and the value "3/4/2021". A field with no row in the tree is
            // shown as "Field 57".
            date.Caption = fieldNames.value(lines.at(0), QStringLiteral("Field ") + lines.at(0));
            date.Value = lines.at(2).section(u' ', 0, 0);
        }
        date.Today = date.Value == QString(kTodayMarker);
        // The key is the position as text, the form in which DateSlots stores it, so the loops
        // below can look entries up directly.
        found.insert(QString::number(position), date);
        order << QString::number(position);
    }
    // Stored lists are left alone, so the positions in the file decide which groups appear. New
    // lists start with mode "0", the static value.
    if (!FromFile) {
        Search.DateSlots = order;
        Search.DateDirections = QStringList(order.size(), QStringLiteral("0"));
        Search.DateOffsets = QStringList(order.size(), QStringLiteral("0"));
        Search.DateRangeKinds = QStringList(order.size(), QStringLiteral("0"));
    }
    // A date stored as the today marker starts dynamic: its own entry, "=" today.
    for (int n = 0; n < Search.DateSlots.size(); ++n) {
        if (found.value(Search.DateSlots.at(n)).Today && Search.DateDirections.value(n) == QLatin1String("0")) {
            while (Search.DateDirections.size() <= n)
                Search.DateDirections << QStringLiteral("0");
            while (Search.DateRangeKinds.size() <= n)
                Search.DateRangeKinds << QStringLiteral("0");
            // Mode "1" counts days before today and comparison "1" is the index of "=" in the box,
            // so with an offset of "0" the entry reads "= 0 days before current date".
            Search.DateDirections[n] = QStringLiteral("1");
            Search.DateRangeKinds[n] = QStringLiteral("1");
        }
    }
    // The list is emptied first because its pointers belong to the previous page, which the scroll
    // area deletes when setWidget replaces it.
    DynDates.clear();
    auto* contents = new QWidget;
    auto* layout = new QVBoxLayout(contents);
    for (int n = 0; n < Search.DateSlots.size(); ++n) {
        const TFoundDate date = found.value(Search.DateSlots.at(n));
        const QString mode = Search.DateDirections.value(n, QStringLiteral("0"));
        const QString comparison = Search.DateRangeKinds.value(n, QStringLiteral("0"));
        const QString days = Search.DateOffsets.value(n, QStringLiteral("0"));
        auto* group = new QGroupBox(date.Caption, contents);
        group->setObjectName(QStringLiteral("DynDateGB_%1").arg(n));
        auto* grid = new QGridLayout(group);
        TDynDate controls;
        controls.Position = Search.DateSlots.at(n);
        const QString shown = date.Today ? DateToStr(Today()) : date.Value;
        controls.Static = new QRadioButton(QStringLiteral("Static value of '") + shown + u'\'', group);
        controls.Static->setObjectName(QStringLiteral("DynDateRB1_%1").arg(n));
        grid->addWidget(controls.Static, 0, 0, 1, 4);
        // Builds one of the two "Dynamically" lines of a group. Mode is the mode this line stands
        // for, while the lower-case mode is the one stored for the date.
        const auto row = [&](int Row, const char* Prefix, const QString& Label, QRadioButton*& Radio, QComboBox*& Box,
                             QLineEdit*& Edit, const QString& Mode, const char* Default) {
            Radio = new QRadioButton(QStringLiteral("Dynamically"), group);
            Radio->setObjectName(QStringLiteral("DynDateRB%1_%2").arg(QLatin1String(Prefix)).arg(n));
            Box = new QComboBox(group);
            Box->setObjectName(QStringLiteral("DynDateCB%1_%2").arg(QLatin1String(Prefix)).arg(n));
            Box->addItems({QStringLiteral("<="), QStringLiteral("="), QStringLiteral(">=")});
            Edit = new QLineEdit(group);
            Edit->setObjectName(QStringLiteral("DynDateTxt%1_%2").arg(QLatin1String(Prefix)).arg(n));
            const bool chosen = mode == Mode;
            // The stored comparison goes to the chosen line, held within the three entries of the
            // box; the other line gets its default. With mode "1", comparison "2" and days "7",
            // the first line shows ">=" and 7, and the second "<=" and 0.
            Box->setCurrentIndex(chosen ? qBound(0, comparison.toInt(), 2) : Box->findText(QLatin1String(Default)));
            Edit->setText(chosen ? days : QStringLiteral("0"));
            Radio->setChecked(chosen);
            auto* label = new QLabel(Label, group);
            label->setObjectName(QStringLiteral("DynDateLbl%1_%2").arg(QLatin1String(Prefix)).arg(n));
            grid->addWidget(Radio, Row, 0);
            grid->addWidget(Box, Row, 1);
            grid->addWidget(Edit, Row, 2);
            grid->addWidget(label, Row, 3);
        };
        row(1, "2", QStringLiteral("days before current date"), controls.Before, controls.BeforeComparison,
            controls.BeforeDays, QStringLiteral("1"), ">=");
        row(2, "3", QStringLiteral("days after current date"), controls.After, controls.AfterComparison,
            controls.AfterDays, QStringLiteral("2"), "<=");
        // Any mode other than "1" or "2", including a missing one, falls back to the static value,
        // so one of the three buttons is checked in each group.
        if (mode != QLatin1String("1") && mode != QLatin1String("2"))
            controls.Static->setChecked(true);
        // The clicked signal comes from the user and not from setChecked, so the first state needs
        // the direct call below. That call follows the append because it finds the controls by
        // index.
        for (QRadioButton* radio : {controls.Static, controls.Before, controls.After})
            connect(radio, &QRadioButton::clicked, this, [this, n] { ApplyDynDateEnabling(n); });
        layout->addWidget(group);
        DynDates.append(controls);
        ApplyDynDateEnabling(n);
    }
    layout->addStretch();
    // The scroll area takes ownership of the page here; until now it had no parent.
    DynDatesSB->setWidget(contents);
}

// Leaves just the inputs of the checked line editable, or none for a static date. Index is the
// place in DynDates, not the position in the query.
void TFieldFilterFrm::ApplyDynDateEnabling(int Index)
{
    const TDynDate& date = DynDates.at(Index);
    date.BeforeComparison->setEnabled(date.Before->isChecked());
    date.BeforeDays->setEnabled(date.Before->isChecked());
    date.AfterComparison->setEnabled(date.After->isChecked());
    date.AfterDays->setEnabled(date.After->isChecked());
}

// Turns the date controls back into the parallel lists of Search, in the order of DateSlots, which
// stays unchanged. The results are gathered in local lists and stored after the last date has
// passed, so a bad entry leaves Search as it was. It returns false after telling the user and
// putting the focus on the bad input.
bool TFieldFilterFrm::SaveDynamicDates()
{
    QStringList comparisons, days, modes;
    for (const TDynDate& date : std::as_const(DynDates)) {
        // A static date still gets an entry in each list; leaving it out would shift the later
        // dates against DateSlots.
        if (date.Static->isChecked()) {
            comparisons << QStringLiteral("-1");
            days << QStringLiteral("0");
            modes << QStringLiteral("0");
            continue;
        }
        const bool before = date.Before->isChecked();
        QLineEdit* edit = before ? date.BeforeDays : date.AfterDays;
        bool ok = false;
        const int count = edit->text().trimmed().toInt(&ok);
        // Zero is accepted and means the current date itself; text, an empty field, a negative
        // number or one too large for an int is refused.
        if (!ok || count < 0) {
            platform::Dialogs::tellTopMost(platform::DialogIcon::Warning,
                                           u'\'' + edit->text() + QStringLiteral("' is not a valid positive integer"), this);
            PC->setCurrentWidget(DynDatesSB);
            edit->setFocus();
            return false;
        }
        // The box index is what gets stored. The first line with ">=" and 7 gives comparison "2",
        // days "7" and mode "1", the values BuildDynamicDates reads back.
        comparisons << QString::number((before ? date.BeforeComparison : date.AfterComparison)->currentIndex());
        days << QString::number(count);
        modes << (before ? QStringLiteral("1") : QStringLiteral("2"));
    }
    Search.DateRangeKinds = comparisons;
    Search.DateOffsets = days;
    Search.DateDirections = modes;
    return true;
}

// Saves everything and closes. The dates are checked before any file is touched, and a failed
// write leaves the window open with the user's input.
void TFieldFilterFrm::OKBtnClick()
{
    if (!OKBtn->isEnabled() || !SaveDynamicDates())
        return;
    TFieldFilterFile file;
    file.MyDocs = MyDocsChk->isChecked();
    file.ListOnly = ListOnlyChk->isChecked();
    // The layout is asked for at the moment of saving, so it is the one in use now and not the one
    // the file held. With the box unchecked or no callback set, "-1" is stored, which LoadFile
    // shows as unchecked.
    file.Layout = SaveLayoutChk->isChecked() && CurrentLayoutID ? CurrentLayoutID() : QStringLiteral("-1");
    file.SelectDynafolderContents = SelectDyanfolderContentsChk->isChecked();
    file.ModifySelectedRecords = ModifySelectedRecordsChk->isChecked();
    file.MissingDocs = MissingDocsChk->isChecked();
    file.EmailReport = EmailReportChk->isChecked();
    file.DateComparisons = Search.DateRangeKinds;
    file.DatePositions = Search.DateSlots;
    file.DateDays = Search.DateOffsets;
    file.DateModes = Search.DateDirections;
    const TreeGridModel& recipients = *ERRFTV->grid();
    // Every listed recipient is saved, checked or not; the checks in this tree merely choose rows
    // for removal.
    for (int row = 0; row < recipients.rowCount(); ++row) {
        const QModelIndex index = recipients.index(row, 0);
        file.Recipients.append({QString::number(recipients.tag(index)), recipients.cell(index, 1)});
    }
    const TreeGridModel& fields = *EFFTV->grid();
    for (int row = 0; row < fields.rowCount(); ++row) {
        const QModelIndex index = fields.index(row, 0);
        // A user-defined field counts by being listed, a built-in one by its check. With "Title"
        // checked and field 57 listed, the lines are "-2" and "57".
        if (fields.tag(index) > 0 || fields.isChecked(index))
            file.FieldIDs << QString::number(fields.tag(index));
    }
    if (const QString failure = WriteFieldFilterFile(Folder, SavedSearchName, file); !failure.isEmpty()) {
        platform::Dialogs::warnTopMost(failure);
        return;
    }
    SaveLookupFile();
    close();
}

// Records the rerun choice in the extension of the lookup file: ".mdtss" for on, ".nomdtss" for
// off. The list inside is kept in both states, so switching back later restores it.
void TFieldFilterFrm::SaveLookupFile()
{
    if (!lookupOffered_)
        return;
    const QString base = Folder + SavedSearchName;
    const QString on = base + QStringLiteral(".mdtss");
    const QString off = base + QStringLiteral(".nomdtss");
    const QString wanted = RerunMDTQueryChk->isChecked() ? on : off;
    const QString other = RerunMDTQueryChk->isChecked() ? off : on;
    if (QFile::exists(other)) {
        // QFile::rename does not replace an existing file, so one under the wanted name has to go
        // first.
        QFile::remove(wanted);
        QFile::rename(other, wanted);
        return;
    }
    if (QFile::exists(wanted))
        return;
    // With neither file there yet, the list the caller passed is written, even when the rerun is
    // off.
    QFile file(wanted);
    if (file.open(QIODevice::WriteOnly))
        file.write(WriteCommaText(MDTQueryIDs).toLatin1());
}

void TFieldFilterFrm::closeEvent(QCloseEvent* Event)
{
    // The lookup list in memory follows the file as it now stands.
    QFile lookup(Folder + SavedSearchName + QStringLiteral(".mdtss"));
    // With the rerun off there is no ".mdtss" file, so the list in memory becomes empty. Latin-1
    // matches the encoding SaveLookupFile writes.
    Search.MDTQuery = lookup.open(QIODevice::ReadOnly) ? ReadCommaText(QString::fromLatin1(lookup.readAll())) : QStringList();
    // This runs however the window was closed. Search lives in the window, which is deleted soon
    // after, so a receiver that needs it longer has to keep a copy.
    if (Closed)
        Closed(Search);
    QDialog::closeEvent(Event);
}

void TFieldFilterFrm::AddUserDefinedFieldClick()
{
    QStringList existing;
    for (int row = 0; row < EFFTV->grid()->rowCount(); ++row)
        existing << QString::number(EFFTV->grid()->tag(EFFTV->grid()->index(row, 0)));
    // A picker of its own: the reply to the window's field list loads the settings file into the
    // window, which would undo what the user changed since.
    TSVUDFs picker(this);
    // The IDs already in the tree go along with the request. Cancelling leaves the tree as it is.
    if (picker.EnumUDFs(TP, WriteCommaText(existing), TKWUDFType::UDFType_All, -1, true, true, false, 0, false) == mrCancel)
        return;
    // Being listed is enough to put a field on the filter, so the new rows start unchecked; the
    // file changes when OK is clicked.
    for (const TSVChosenRow& chosen : ChosenRows(picker.Items(), true))
        EFFTV->grid()->addRow({}, chosen.Tag, {QStringLiteral("0"), chosen.Cells.value(1)});
}

// Only a user-defined field's row can be removed; a built-in one is unchecked instead.
void TFieldFilterFrm::RemoveUserDefinedFieldClick()
{
    const QModelIndex current = EFFTV->currentIndex();
    // The current cell can be in either column, so the tag is read through column 0 of its row.
    if (current.isValid() && EFFTV->grid()->tag(current.siblingAtColumn(0)) > 0)
        EFFTV->grid()->removeRow(current.siblingAtColumn(0));
}

void TFieldFilterFrm::AddRecipientClick()
{
    QStringList existing;
    for (int row = 0; row < ERRFTV->grid()->rowCount(); ++row)
        existing << QString::number(ERRFTV->grid()->tag(ERRFTV->grid()->index(row, 0)));
    if (People->EnumPeople2(TP, WriteCommaText(existing), true, true) == mrCancel)
        return;
    for (const TSVPeopleChosenRow& chosen : ChosenPeopleRows(People->Items())) {
        // The picker can return other kinds of entries than persons. They are skipped, because the
        // settings file stores recipients as person IDs.
        if (chosen.Kind == TKWPeopleType::PTPerson)
            ERRFTV->grid()->addRow({}, chosen.Tag, {QStringLiteral("0"), chosen.Name});
    }
}

// Removes the checked recipients or, with none checked, the current one. With neither, nothing
// happens.
void TFieldFilterFrm::RemoveRecipientClick()
{
    TreeGridModel& grid = *ERRFTV->grid();
    if (grid.checkCounts().rows == 0) {
        if (ERRFTV->currentIndex().isValid())
            grid.removeRow(ERRFTV->currentIndex().siblingAtColumn(0));
        return;
    }
    // Going from the last row up keeps the remaining indexes valid. With rows 1 and 2 checked,
    // removing row 1 first would move row 2 into its place, and the loop would step over it.
    for (int row = grid.rowCount() - 1; row >= 0; --row) {
        if (grid.isChecked(grid.index(row, 0)))
            grid.removeRow(grid.index(row, 0));
    }
}
