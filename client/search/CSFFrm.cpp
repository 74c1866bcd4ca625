/*
 * Runs a dialog that serves either as the designer of a stored search form or as the search form
 * itself, and turns its fields, or a saved search, into a record query. Showing it requests the
 * definition, and the reply builds the check list or the search controls, depending on which page
 * is visible. A search may take two requests: criteria marked as master document type ones are
 * looked up first, and the record IDs found go into the main query. User searches and alert runs
 * share this path and the lookup component, so ForAlert and the two lookup markers tell them apart
 * until the reply arrives.
 */
#include "CSFFrm.h"

#include "MainContext.h"
#include "SavedSearchQuery.h"
#include "SearchOptions.h"
#include "SearchQuery.h"

#include "CommaText.h"
#include "Dialogs.h"
#include "SVBool.h"
#include "SVDTP2.h"
#include "SVInt.h"
#include "SVLUS.h"
#include "SVSpinButton.h"
#include "SVStatusPanel.h"
#include "SVTKWCodes.h"
#include "SVTKWProfiles.h"
#include "SVTKWText.h"
#include "SVTP.h"
#include "SVTxt.h"
#include "SVUDFs.h"
#include "SVListUI.h"
#include "TreeGridView.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

QPointer<TCSFFrm> CSFFrm;

namespace {

const QColor kShadeColor(235, 235, 235);
// BuildSearch writes this property on each control it makes and isMDTCriterion reads it back; 1
// sends the field into the first lookup, 0 into the main query.
const char kTagProperty[] = "Tag";

QString mdtDisplayName()
{
    return CurrentProfile.MDTName.isEmpty() ? QStringLiteral("Master Document Type") : CurrentProfile.MDTName;
}

bool isMDTCriterion(const QWidget* Control)
{
    return Control->property(kTagProperty).toInt() == 1;
}

// The check column compares as numbers, the names as upper-cased text.
TreeGridOrder designOrder(int Column, int Direction)
{
    return Column == 0 ? TreeGridNumberOrder(0, Direction < 0) : TreeGridTextOrder(1, Direction < 0);
}

QPushButton* button(QWidget* Parent, const char* Name, const char* Caption)
{
    auto* result = new QPushButton(QString::fromUtf8(Caption), Parent);
    result->setObjectName(QLatin1String(Name));
    result->setFixedSize(78, 25);
    return result;
}

}  // namespace

// The order counts: BuildDesign appends the rows the stored definition lacks in this order, and
// the default form relies on -15 standing directly before -17.
const QList<int>& TCSFFrm::BuiltInFieldIDs()
{
    static const QList<int> ids = {-2,  -6,  -7,  -8,  -9,  -10, -14, -11, -12,
                                   -13, -15, -17, -18, -19, -20, -21, -22, -33};
    return ids;
}

// These IDs are negative like the built-in ones but behave like user-defined fields: the row has
// no check of its own, is stored as on and can be removed from the menu.
bool TCSFFrm::IsFixedField(int ID)
{
    return ID == -35 || ID == -34 || ID == -25 || ID == -24 || ID == -23;
}

// Builds both pages once and leaves the search page showing. Whoever wants the designer must call
// ShowDesignPage before showing the window, because the show event requests the definition and the
// reply is read according to the visible page.
TCSFFrm::TCSFFrm(QWidget* Owner)
    : QDialog(Owner, Qt::Window | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("CSFFrm"));
    setWindowTitle(QStringLiteral("Custom Search Form"));
    // Qt leaves this window out when it decides whether the last window has closed, so an open
    // search form does not keep the application running.
    setAttribute(Qt::WA_QuitOnClose, false);
    resize(404, 514);
    auto* layout = new QVBoxLayout(this);

    PC = new QTabWidget(this);
    PC->setObjectName(QStringLiteral("PC"));
    TS1 = new QWidget(PC);
    TS1->setObjectName(QStringLiteral("TS1"));
    TS2 = new QWidget(PC);
    TS2->setObjectName(QStringLiteral("TS2"));
    PC->addTab(TS1, QStringLiteral("Design"));
    PC->addTab(TS2, QStringLiteral("Search"));
    layout->addWidget(PC, 1);

    auto* design = new QHBoxLayout(TS1);
    SFFTV = new TreeGridView(TS1);
    SFFTV->setObjectName(QStringLiteral("SFFTV"));
    SFFTV->styleAsCheckList();
    SFFTV->grid()->addColumn(QString(), true);
    SFFTV->grid()->addColumn(QStringLiteral("Field"));
    SFFTV->grid()->setCheckColumn(0);
    // Fixed and user-defined rows always belong to the form: no check of their own.
    auto toggleable = [](const TreeGridRow& Row) { return Row.tag <= 0 && !IsFixedField(int(Row.tag)); };
    SFFTV->setRowCheckable(toggleable);
    SFFTV->grid()->setCellStyle([toggleable](const TreeGridRow& Row, int Column, TreeGridCellStyle& Style) {
        if (toggleable(Row))
            return;
        if (Column == 0)
            Style.background = kShadeColor;
        else
            Style.bold = true;
    });
    SFFTV->setSortOrder(designOrder);
    // Remembered so that BuildDesign can sort the rows again the same way after it has refilled
    // the grid.
    connect(SFFTV, &TreeGridView::columnSorted, this, [this](int Column) { SortColumn = Column; });
    design->addWidget(SFFTV, 1);
    const TSVSpinButton spin = MakeSpinButton(SFFTV, TS1, QStringLiteral("SFSBtn"));
    SFSBtnUp = spin.UpBtn;
    SFSBtnDown = spin.DownBtn;
    design->addLayout(spin.Layout);

    auto* search = new QVBoxLayout(TS2);
    SB = new QScrollArea(TS2);
    SB->setObjectName(QStringLiteral("SB"));
    SB->setWidgetResizable(true);
    search->addWidget(SB);

    auto* buttons = new QHBoxLayout;
    SearchOptionsBtn = button(this, "SearchOptionsBtn", "&Options");
    OKBtn = button(this, "OKBtn", "&OK");
    OKBtn->setDefault(true);
    CancelBtn = button(this, "CancelBtn", "&Cancel");
    buttons->addWidget(SearchOptionsBtn);
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    layout->addLayout(buttons);
    // The request shows its panel while it runs; the panel, not the window.
    const TSVStatusPanel statusPanel = MakeStatusPanel(this);
    StatusLbl = statusPanel.Label;
    StatusPB = statusPanel.PB;
    layout->addWidget(statusPanel.Panel);

    TP = new TSVTP(this);
    TP->setObjectName(QStringLiteral("TP"));
    TP->UI.Settings.Persistent = true;
    TP->UI.Settings.RegKeyPath = QStringLiteral("Software\\Tolvaine\\%1\\CSFFrm\\TP")
                                     .arg(QGuiApplication::applicationDisplayName());
    TP->UI.Parent.StatusLabel = StatusLbl;
    TP->UI.Parent.PB = StatusPB;
    TP->UI.Parent.IdleMsg = QStringLiteral("Idle...");
    TP->OnComplete = [this](const QString& Text, const QStringList& Headers, int ID) { TPComplete(Text, Headers, ID); };
    TP->OnFailure = [this](const QString& Text, int Code, int ID) { TPFailure(Text, Code, ID); };
    // Another request on TP silences an alert's lookup: the alert run must not wait for it.
    connect(TP, &TSVTP::Superseded, this, [this](int SilencedMethod) {
        if (SilencedMethod == int(TKWMethod::MethodGetMDTRecords)) {
            userLookup_ = false;
            EndAlertLookup(true);
        }
    });
    UDFs = new TSVUDFs(this);
    UDFs->setObjectName(QStringLiteral("UDFs"));

    SFPUM = new QMenu(this);
    SFPUM->setObjectName(QStringLiteral("SFPUM"));
    connect(SFFTV, &TreeGridView::popupRequested, this, &TCSFFrm::SFPUMPopup);
    connect(OKBtn, &QPushButton::clicked, this, &TCSFFrm::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::close);
    connect(SearchOptionsBtn, &QPushButton::clicked, this, [this] {
        if (Context)
            Context->ShowSearchOptionsForm();
    });
    // The filter sits on the application because key events go to whichever child has the focus;
    // the destructor takes it off again.
    QApplication::instance()->installEventFilter(this);
    ShowSearchPage();
}

TCSFFrm::~TCSFFrm()
{
    QApplication::instance()->removeEventFilter(this);
}

// The visible tab is the form's mode: DesignMode reads the visibility of tab 0, and no separate
// flag is kept. Switching pages therefore also changes what OK does and how the next definition
// reply is used.
void TCSFFrm::ShowDesignPage()
{
    PC->setTabVisible(0, true);
    PC->setTabVisible(1, false);
    PC->setCurrentIndex(0);
    OKBtn->setText(QStringLiteral("&OK"));
    SearchOptionsBtn->hide();
}

void TCSFFrm::ShowSearchPage()
{
    PC->setTabVisible(0, false);
    PC->setTabVisible(1, true);
    PC->setCurrentIndex(1);
    OKBtn->setText(QStringLiteral("&Search"));
    SearchOptionsBtn->show();
}

bool TCSFFrm::DesignMode() const
{
    return PC->isTabVisible(0);
}

// Each show event requests the definition anew, so the form follows changes to the stored
// definition, and values typed into the earlier search controls are dropped.
void TCSFFrm::showEvent(QShowEvent* Event)
{
    QDialog::showEvent(Event);
    FormShow();
}

// Shift+Enter anywhere in the form clicks OK.
bool TCSFFrm::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Event->type() != QEvent::KeyPress || !isVisible())
        return false;
    auto* widget = qobject_cast<QWidget*>(Watched);
    // The application-wide filter sees the keys of every window; only those whose widget belongs
    // to this window count, so a dialog opened from the form keeps its own Shift+Enter.
    if (!widget || widget->window() != this)
        return false;
    const auto* key = static_cast<QKeyEvent*>(Event);
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && key->modifiers() == Qt::ShiftModifier) {
        OKBtn->click();
        // Returning true consumes the key, so the focused control does not act on it as well.
        return true;
    }
    return false;
}

// The form's own requests speak as this client; an alert's query goes out as the main window's do.
void TCSFFrm::CopyMainConnection(TSVTP& Target, bool WithUserAgent) const
{
    if (!Context)
        return;
    const TSVTP& main = Context->TP();
    if (WithUserAgent)
        CopyConnection(main, Target);
    else
        CopyConnectionKeepingUserAgent(main, Target);
    Target.Server.DocPort = main.Server.DocPort;
}

void TCSFFrm::FormShow()
{
    // The old controls go before the request, so the user cannot search with a form whose
    // definition is just being read again.
    if (!DesignMode())
        FreeSearchControls();
    MDTRecordIDs.clear();
    DefaultFormPending = false;
    CopyMainConnection(*TP, false);
    // The definition asks for nothing; parameters of the last request would go out with it.
    SendOnTP(TKWMethod::MethodGetCustomSF, QStringLiteral("Get Custom Search Form"),
             QStringLiteral("Requesting Custom Search Form - Waiting on Reply..."), {}, {});
}

// Replaces the method, texts, headers and parameters together, so nothing of the previous request
// goes out with this one. GetData must come last, and the connection must have been copied before.
// The request ID is not touched here; ExecuteSearch sets it for lookups.
void TCSFFrm::SendOnTP(TKWMethod Method, const QString& MethodText, const QString& ActiveMsg,
                       const QStringList& Headers, const QStringList& Params)
{
    TP->UI.Display = false;
    TP->UI.Parent.ActiveMsg = ActiveMsg;
    TP->Server.Method = Method;
    TP->Server.MethodText = MethodText;
    TP->Server.RequestHeaders = Headers;
    TP->PostParams = Params;
    TP->GetData();
}

void TCSFFrm::TPComplete(const QString& ResponseText, const QStringList&, int ID)
{
    // Replies are told apart by the method last set on the component, which SendOnTP sets with
    // each request.
    switch (TKWMethod(TP->Server.Method)) {
    case TKWMethod::MethodGetCustomSF: {
        const bool empty = ResponseText.isEmpty() || IsEmptyListReply(ResponseText);
        // With no stored definition, a user who came to search gets the default one: the form
        // switches to the design page, BuildDesign fills and stores it, and the reply to that
        // request leads on to UsingCSFClick. In design mode an empty reply just lists the built-in
        // fields unchecked.
        if (!DesignMode() && empty) {
            ShowDesignPage();
            DefaultFormPending = true;
        }
        const QList<QStringList> rows = ReadListReply(ResponseText).toLists();
        if (DesignMode())
            BuildDesign(rows);
        else
            BuildSearch(rows);
        return;
    }
    case TKWMethod::MethodCreateCustomSF:
        if (DefaultFormPending && UsingCSFClick) {
            // Cleared before the hook runs, so that a definition the hook asks for is not taken
            // for the default one and stored again.
            DefaultFormPending = false;
            UsingCSFClick();
        } else {
            close();
        }
        return;
    case TKWMethod::MethodGetMDTRecords:
        LookupReply(ResponseText, ID);
        return;
    default:
        return;
    }
}

void TCSFFrm::TPFailure(const QString& StatusText, int StatusCode, int ID)
{
    // Alerts are held back while this flag is set, so a failed lookup must release it just as a
    // reply does.
    if (TKWMethod(TP->Server.Method) == TKWMethod::MethodGetMDTRecords)
        userLookup_ = false;
    // An alert's failing lookup is the alert run's failure: the alerts window tells the user or
    // tries again later.
    if (ForAlert && TKWMethod(TP->Server.Method) == TKWMethod::MethodGetMDTRecords && AlertLookupFailed) {
        // Passing false only forgets the run; AlertLookupFailed reports it next, and
        // AlertSentNothing would report the same run a second time.
        EndAlertLookup(false);
        AlertLookupFailed(StatusText, StatusCode, ID);
        return;
    }
    ShowRequestFailure(this, StatusText, StatusCode, ID);
}

// Fills the check list in two passes: first the stored rows in their stored order, then each
// built-in field not yet listed. In a definition row, column 0 is the ID, 1 the caption and 4 the
// on flag. While the default form is pending, it also stores the result at once.
void TCSFFrm::BuildDesign(const QList<QStringList>& Rows)
{
    TreeGridModel& grid = *SFFTV->grid();
    grid.clear();
    for (const QStringList& row : Rows) {
        bool ok = false;
        const int id = row.value(0).toInt(&ok);
        if (!ok) {
            qCWarning(lcSearch) << "a custom search form row without a field ID was left out:" << row.value(0);
            continue;
        }
        // User-defined and fixed fields show no check even when their flag is set;
        // DefinitionParams writes them as on whatever the cell holds.
        const bool checked = IsFlag(row.value(4)) && id < 1 && !IsFixedField(id);
        grid.addRow({}, id, {checked ? QStringLiteral("1") : QStringLiteral("0"), row.value(1)});
    }
    for (const int id : BuiltInFieldIDs()) {
        // The find keeps a field from being listed twice. Without the ViewMDT right, -17 is not
        // offered, though a stored row for it stays.
        if (grid.find(id).isValid() || (id == -17 && !CurrentProfile.ViewMDT))
            continue;
        // The default form consists of -15 and -17; the other added fields start unchecked.
        const bool checked = DefaultFormPending && (id == -15 || id == -17);
        grid.addRow({}, id, {checked ? QStringLiteral("1") : QStringLiteral("0"), BuiltInFieldCaption(id)});
    }
    if (SortColumn >= 0)
        grid.sort(designOrder(SortColumn, grid.sortDirection(SortColumn)));
    if (!DefaultFormPending)
        return;
    // The default definition is stored at once. Without the master-document-type right there is
    // no -17 row to move.
    const QModelIndex mdt = grid.find(-17);
    if (mdt.isValid()) {
        SFFTV->setCurrentIndex(mdt);
        // Moves -17 up one row. In the built-in order it follows -15, so the default form shows
        // -17 first, as the row order is what DefinitionParams stores.
        SFFTV->moveCurrentRow(-1);
    }
    // The design page is showing by now, so this stores the definition instead of starting a
    // search.
    OKBtnClick();
}

// Deleting the contents widget deletes the field controls inside it, since Qt deletes children
// with their parent. The lists hold plain pointers to those controls, so they must be emptied in
// the same step or FormFields would hand out dangling ones.
void TCSFFrm::FreeSearchControls()
{
    SB->hide();
    if (SBContents)
        delete SBContents;
    SBContents = nullptr;
    SBLayout = nullptr;
    TxtFields.clear();
    IntFields.clear();
    DateFields.clear();
    BoolFields.clear();
    LookupFields.clear();
    OtherLookups.clear();
    SB->show();
}

void TCSFFrm::BuildSearch(const QList<QStringList>& Rows)
{
    FreeSearchControls();
    // Inside the form, though not shown, before any field is made: a field reads its history
    // under its form's name, which is where its searches store it.
    SBContents = new QWidget(SB);
    SBContents->setObjectName(QStringLiteral("SBContents"));
    SBLayout = new QVBoxLayout(SBContents);
    SBLayout->setContentsMargins(15, 10, 15, 10);
    // Painting is held off until all fields are in place, so the form does not redraw for each
    // one.
    SBContents->setUpdatesEnabled(false);
    TSVFieldControl* first = nullptr;
    for (const QStringList& row : Rows) {
        // The definition also holds fields that are switched off; they get neither a control nor a
        // gap.
        if (!IsFlag(row.value(4)))
            continue;
        const int id = row.value(0).toInt();
        TSVFieldControl* control = AddSearchControl(id, row.value(1), row.value(2).toInt());
        if (!control) {
            // An unknown kind gets no control but keeps its place.
            SBLayout->addSpacing(40);
            continue;
        }
        // Built-in lookups, -17 among them, never count as first-lookup criteria whatever the row
        // says: FillFormQuery puts their values straight into the query's slots.
        const bool builtInLookup = qobject_cast<TSVLUS*>(control) && id < 0;
        control->setProperty(kTagProperty, IsFlag(row.value(3)) && !builtInLookup ? 1 : 0);
        if (!first)
            first = control;
    }
    SBLayout->addStretch();
    // QScrollArea needs the layout to be set before it is given the widget, and it takes ownership
    // of the widget here.
    SB->setWidget(SBContents);
    SBContents->setUpdatesEnabled(true);
    OKBtn->setEnabled(true);
    if (first)
        first->SetFocus();
}

// Tries the makers in turn, and the first one that knows the kind wins: plain fields, then the
// fixed fields as texts, then lookups. It returns null when none does, and the caller then leaves
// a gap.
TSVFieldControl* TCSFFrm::AddSearchControl(int ID, const QString& Caption, int Kind)
{
    TSVFieldControl* control = NewPlainSearchFormField(SBContents, FormFields(), Kind);
    // The fixed fields are texts.
    if (!control && IsFixedField(Kind))
        control = NewSearchFormField(SBContents, TxtFields, QStringLiteral("Txt"));
    if (!control)
        control = NewSearchLookup(ID, Kind);
    if (!control)
        return nullptr;
    // Kind -17 is captioned with the profile's name for it, or the built-in wording when that is
    // empty, rather than with the stored caption.
    SetUpSearchFormField(control, ID, Kind == -17 ? mdtDisplayName() : Caption);
    SBLayout->addWidget(control);
    return control;
}

// The list a lookup joins decides how FillFormQuery reads it: LookupFields are sent as field
// blocks, except -17, while OtherLookups fill fixed slots.
TSVLUS* TCSFFrm::NewSearchLookup(int ID, int Kind)
{
    auto lookup = [&](TKWSVLUSStyle Style, bool FieldLookup) {
        auto* lus = new TSVLUS(SBContents);
        lus->SetStyle(Style);
        lus->TP = TP;
        QList<TSVLUS*>& list = FieldLookup ? LookupFields : OtherLookups;
        list.append(lus);
        // Numbered by the list after appending, so the first in each list ends in 1: UDFLUS1 and
        // LUS1. The -17 lookup joins the field list and so shares the UDFLUS numbering.
        lus->setObjectName((FieldLookup ? QStringLiteral("UDFLUS") : QStringLiteral("LUS")) + QString::number(list.size()));
        return lus;
    };
    switch (Kind) {
    case 4: {
        TSVLUS* field = lookup(TKWSVLUSStyle::LUSStyleUDFLUS, true);
        field->SetID(ID);
        return field;
    }
    case -33:
        return lookup(TKWSVLUSStyle::LUSStyleDocumentType, false);
    case -22:
        return lookup(TKWSVLUSStyle::LUSStyleSecurityGroup, false);
    case -19:
        return lookup(TKWSVLUSStyle::LUSStyleRetentionSchedule, false);
    case -18:
        return lookup(TKWSVLUSStyle::LUSStyleHold, false);
    case -13:
        return lookup(TKWSVLUSStyle::LUSStylePhysicalLocation, false);
    case -6: {
        TSVLUS* container = lookup(TKWSVLUSStyle::LUSStyleContainer, false);
        container->AllowManualInput = true;
        return container;
    }
    case -17: {
        TSVLUS* mdt = lookup(TKWSVLUSStyle::LUSStyleMDT, true);
        mdt->MDTName = mdtDisplayName();
        mdt->AllowManualInput = true;
        mdt->MDTEnumOnFocus = false;
        mdt->setEnabled(CurrentProfile.ViewMDT);
        if (Context && Context->CRCMode())
            mdt->LoadMDTItemsReporting(*StatusLbl);
        return mdt;
    }
    default:
        return nullptr;
    }
}

// One entry per row, "on,ID", in the grid's current order, so moving or sorting rows changes the
// stored form. A user-defined field 12 gives "1,12", and an unchecked -15 gives "0,-15".
QStringList TCSFFrm::DefinitionParams() const
{
    QStringList params;
    const TreeGridModel& grid = *SFFTV->grid();
    for (int row = 0; row < grid.rowCount(); ++row) {
        const QModelIndex index = grid.index(row, 0);
        const qint64 id = grid.tag(index);
        const bool alwaysOn = id > 0 || IsFixedField(int(id));
        const QString on = alwaysOn ? QStringLiteral("1") : grid.cell(index, 0);
        params.append(on + u',' + QString::number(id));
    }
    return params;
}

void TCSFFrm::OKBtnClick()
{
    if (!DesignMode()) {
        ExecuteSearch(-1, false);
        return;
    }
    CopyMainConnection(*TP, false);
    SendOnTP(TKWMethod::MethodCreateCustomSF, QStringLiteral("Create Custom Search Form"),
             QStringLiteral("Creating Custom Search Form - Waiting on Reply..."), {}, DefinitionParams());
}

// The menu is rebuilt at each opening because the remove entry names the current row and appears
// only for user-defined and fixed fields; built-in fields are switched off by their check instead.
void TCSFFrm::SFPUMPopup(const QPoint& Position)
{
    SFPUM->clear();
    QAction* add = SFPUM->addAction(QStringLiteral("Add &User-Defined Field"));
    add->setObjectName(QStringLiteral("SFPUMAddUDF"));
    connect(add, &QAction::triggered, this, [this] { AddUserDefinedFieldClick(false); });
    QAction* addMDT = SFPUM->addAction(QStringLiteral("Add &MDT User-Defined Field"));
    addMDT->setObjectName(QStringLiteral("SFPUMAddMDTUDF"));
    connect(addMDT, &QAction::triggered, this, [this] { AddUserDefinedFieldClick(true); });
    const QModelIndex current = SFFTV->currentIndex();
    if (current.isValid()) {
        const qint64 id = SFFTV->grid()->tag(current.siblingAtColumn(0));
        if (id > 0 || IsFixedField(int(id))) {
            QAction* remove = SFPUM->addAction(QStringLiteral("&Remove User-Defined Field '")
                                               + SFFTV->grid()->cell(current, 1) + u'\'');
            remove->setObjectName(QStringLiteral("SFPUMRemoveUDF"));
            connect(remove, &QAction::triggered, this, &TCSFFrm::RemoveUserDefinedFieldClick);
        }
    }
    SFPUM->addSeparator();
    SFPUM->addAction(QStringLiteral("&Select All (Ctrl+A)"), SFFTV, &TreeGridView::selectAllChecks);
    SFPUM->addAction(QStringLiteral("D&eselect All (Ctrl+E)"), SFFTV, &TreeGridView::deselectAllChecks);
    SFPUM->addAction(QStringLiteral("&Invert Selection (Ctrl+I)"), SFFTV, &TreeGridView::invertChecks);
    SFPUM->popup(Position);
}

// Lets the user pick a field and adds it as a row. The change stays in the grid until OK stores
// the definition.
void TCSFFrm::AddUserDefinedFieldClick(bool MDTFields)
{
    TreeGridModel& grid = *SFFTV->grid();
    // The user-defined fields already on the form are passed along as a comma text of their IDs.
    QStringList existing;
    for (int row = 0; row < grid.rowCount(); ++row) {
        const qint64 id = grid.tag(grid.index(row, 0));
        if (id > 0)
            existing.append(QString::number(id));
    }
    const TKWUDFType type = MDTFields ? TKWUDFType::UDFType_MDT : TKWUDFType::UDFType_NonMDT;
    if (UDFs->EnumUDFs(TP, WriteCommaText(existing), type, -1, true, true, MDTFields, 0, false) == mrCancel)
        return;
    const QList<TSVChosenRow> chosen = ChosenRows(UDFs->Form() ? UDFs->Form()->FTV : nullptr, false);
    if (chosen.isEmpty())
        return;
    // Only the first chosen row is taken. The "0" does not switch the field off, since
    // DefinitionParams writes positive IDs as on.
    grid.addRow({}, chosen.front().Tag, {QStringLiteral("0"), chosen.front().Cells.value(1)});
}

void TCSFFrm::RemoveUserDefinedFieldClick()
{
    const QModelIndex current = SFFTV->currentIndex();
    if (current.isValid())
        SFFTV->grid()->removeRow(current.siblingAtColumn(0));
}

// --- The record query -----------------------------------------------------------------------

std::optional<QStringList> TCSFFrm::LookupCriteria()
{
    return MDTFieldCriteria(FormFields(), [](const TSVFieldControl* Field) { return isMDTCriterion(Field); });
}

TSearchFormFields TCSFFrm::FormFields()
{
    return {TxtFields, IntFields, DateFields, BoolFields, LookupFields};
}

// Starts a search from the form when SavedSearch is negative, otherwise from that saved search.
// With lookup criteria it sends the lookup, and LookupReply sends the query later; without them
// the query goes out at once. True means only that a request went out, so an alert's later failure
// reaches its owner through the Alert hooks.
bool TCSFFrm::ExecuteSearch(int SavedSearch, bool Alert)
{
    // One component carries the user's lookups and the alerts': an alert waits for the user's
    // (it stays due and runs at a later tick) rather than silencing it.
    if (Alert && userLookup_) {
        qCInfo(lcSearch) << "the alert of saved search" << SavedSearch << "waits for the user's lookup";
        return false;
    }
    SavedSearchIndex = SavedSearch;
    // The index travels as the request's ID and comes back with the reply, where LookupReply hands
    // it to ExecuteQuery; -1 stands for the form.
    TP->ID = SavedSearch;
    ForAlert = Alert;
    QStringList criteria;
    if (SavedSearch < 0) {
        const std::optional<QStringList> collected = LookupCriteria();
        if (!collected)
            return false;
        criteria = *collected;
    } else if (const TKWTBSS* search = SavedSearchOf ? SavedSearchOf(SavedSearch) : nullptr) {
        criteria = search->MDTQuery;
    }
    // An alert keeps its criteria apart, so a run in the background does not overwrite those of
    // the user's current search.
    if (ForAlert)
        AlertMDTQueryIDs = criteria;
    else if (Query)
        Query->State.MDTQueryIDs = criteria;
    CopyMainConnection(*TP, false);
    if (criteria.isEmpty())
        return ExecuteQuery(SavedSearch);
    const TKWTBSS* search = SavedSearchOf && SavedSearch >= 0 ? SavedSearchOf(SavedSearch) : nullptr;
    // Only IDs are asked for, as LookupReply reads just the first column of each row.
    SendOnTP(TKWMethod::MethodGetMDTRecords, QStringLiteral("Get MDT Records"),
             ForAlert ? QStringLiteral("Executing ") + mdtDisplayName() + QStringLiteral(" Lookup for Alert '")
                            + (search ? search->Name : QString()) + QStringLiteral("' - Waiting on Reply...")
                      : QStringLiteral("Executing ") + mdtDisplayName() + QStringLiteral(" Query - Waiting on Reply..."),
             {QStringLiteral("OnlyReturnIDs: 1")}, criteria);
    // Marked only after sending. If this request silences an earlier lookup, the Superseded
    // handler clears both markers and must find the earlier run's, not this one's.
    if (ForAlert)
        alertLookup_ = SavedSearch;
    else
        userLookup_ = true;
    return true;
}

// Ends the wait for an alert's lookup. The alert is named by alertLookup_ because the component's
// ID may already belong to the request that replaced it. The marker is cleared before the hook is
// called, so the hook can start another run and the same one is not reported twice.
void TCSFFrm::EndAlertLookup(bool Silenced)
{
    const int alert = std::exchange(alertLookup_, -1);
    if (Silenced && alert >= 0 && AlertSentNothing)
        AlertSentNothing(alert);
}

// Second half of a search with lookup criteria: the IDs found are kept in MDTRecordIDs and the
// query is sent. An empty result ends the search here, since a query without the IDs would ignore
// the criteria; the user gets a message, an alert its AlertLookupEmpty hook.
void TCSFFrm::LookupReply(const QString& ResponseText, int ID)
{
    // Both markers go first: the lookup is over whatever the reply holds, and a marker left set
    // would hold back later alerts or report a finished run.
    alertLookup_ = -1;
    userLookup_ = false;
    if (ResponseText.isEmpty() || IsEmptyListReply(ResponseText)) {
        if (ForAlert) {
            if (AlertLookupEmpty)
                AlertLookupEmpty(ResponseText, ID);
            return;
        }
        platform::Dialogs::tellTopMost(platform::DialogIcon::Information,
                                       QStringLiteral("The ") + mdtDisplayName()
                                           + QStringLiteral(" Lookup did not return any results.  The search has been aborted."),
                                       this);
        return;
    }
    MDTRecordIDs.clear();
    for (const ListReplyRow& row : ReadListReply(ResponseText))
        MDTRecordIDs.append(row.value(0).toString());
    // The alert run waits for this query; when none goes out, it must hear so.
    if (!ExecuteQuery(ID) && ForAlert && AlertSentNothing)
        AlertSentNothing(ID);
}

// Writes the form's values into the numbered slots and adds the field blocks behind them. Slots
// must already have its full set of fixed slots, as they are written by index, and MDTRecords must
// already hold the lookup's IDs, because the -17 choice is added to them.
bool TCSFFrm::FillFormQuery(QStringList& Slots)
{
    QStringList blocks;
    if (!PutFieldCriteria(FormFields(), Slots, blocks, [](const TSVFieldControl* Field) { return !isMDTCriterion(Field); }))
        return false;
    for (TSVLUS* lookup : std::as_const(OtherLookups)) {
        // The document type takes only the first chosen value; the other built-in lookups are
        // placed by PutBuiltInLookup.
        if (lookup->ID == -33)
            Slots[QuerySlot::DocumentType] = lookup->Value().value(0);
        else
            PutBuiltInLookup(*lookup, Slots);
    }
    for (TSVLUS* lookup : std::as_const(LookupFields)) {
        if (lookup->ID == -17) {
            if (lookup->Value().isEmpty())
                continue;
            const QString chosen = IDList(lookup->Value());
            QString& slot = Slots[QuerySlot::MDTRecords];
            // Records picked directly join those found by the lookup: "5,9" in the slot and "12"
            // chosen give "5,9,12". An empty slot takes the choice alone, without a leading comma.
            slot = slot.isEmpty() ? chosen : slot + u',' + chosen;
            continue;
        }
        // Marked fields are left out because their criteria have already gone into the first
        // lookup.
        if (!isMDTCriterion(lookup) && !lookup->Text().trimmed().isEmpty())
            blocks << FieldBlock(lookup->ID, kBlockLookup, lookup->Text());
    }
    Slots << blocks;
    return true;
}

// Chooses the component the query goes out on: the main search's for the user, the one AlertTP
// supplies for an alert, so that an alert does not take over the user's search. False means
// nothing was sent.
bool TCSFFrm::ExecuteQuery(int SavedSearch)
{
    if (!Context || !Query)
        return false;
    TSVTP* target = &Context->SearchTP();
    if (ForAlert) {
        target = AlertTP ? AlertTP() : nullptr;
        if (!target) {
            qCWarning(lcSearch) << "an alert run has no request component to go out on";
            return false;
        }
    }
    return SendQuery(*target, SavedSearch, SavedSearch < 0);
}

// Builds the parameters from the form or from the stored search, then the headers, and sends them.
// Each false return comes before a request goes out. What describes the user's current search in
// the shared state is written only when ForAlert is off.
bool TCSFFrm::SendQuery(TSVTP& Target, int SavedSearch, bool FromForm)
{
    TSearchState& state = Query->State;
    const TKWSearchOptions options = Context->SearchOptions();
    const TKWTBSS* search = FromForm || !SavedSearchOf ? nullptr : SavedSearchOf(SavedSearch);
    QStringList params;
    if (FromForm) {
        state.ListOnly = false;
        std::optional<QStringList> slots = Query->NewTabSlots(options);
        if (!slots)
            return false;
        params = *slots;
        // Must precede FillFormQuery, which appends the records chosen in the -17 field to this
        // slot.
        params[QuerySlot::MDTRecords] = WriteCommaText(MDTRecordIDs);
        if (!FillFormQuery(params))
            return false;
    } else {
        // The saved search may no longer be found by the time a lookup's reply arrives.
        if (!search)
            return false;
        QString error;
        const std::optional<QStringList> stored = SavedSearchParams(*search, Today(), error);
        if (!stored) {
            platform::Dialogs::tellTopMost(platform::DialogIcon::Warning, error, this);
            return false;
        }
        params = *stored;
        if (!ForAlert) {
            // Copied before the padding and the settings of this run are put in, so it stays as
            // stored apart from the expanded container. It may still be short here, hence the size
            // check.
            QStringList last = params;
            if (last.size() > QuerySlot::ExpandedContainer)
                last[QuerySlot::ExpandedContainer] = QStringLiteral("0");
            *state.LastQueryParams = last;
        }
        // A stored search may have fewer slots than are addressed below; padding makes the writes
        // by index valid. Longer lists, with field blocks behind the fixed slots, are left whole.
        while (params.size() < kQuerySlots)
            params.append(QString());
        params[QuerySlot::ExpandedContainer] = QStringLiteral("0");
        params[QuerySlot::ContainerFilter] = ContainerFilterCode(options);
        if (!ForAlert) {
            state.LayoutDynaFolderLevelIndex = 0;
            // Grouping applies only in dynafolder mode and not for a plain list; a refusal ends
            // the run before anything is sent.
            if (!Query->PutDynaFolderGrouping(params, options.Mode == TKWSearchMode::Dynafolder && !state.ListOnly,
                                              options))
                return false;
        }
        params[QuerySlot::MDTRecords] = WriteCommaText(MDTRecordIDs);
    }
    // A form search starts without the filters and report settings that a saved search may have
    // left in the shared state.
    if (!ForAlert && FromForm) {
        state.SavedSearchFieldFilter.clear();
        state.SelectDynafolderContents = false;
        state.ModifySelectedRecords = false;
        state.EmailReport = false;
        state.EmailReportRecipients.clear();
        state.EmailReportAddresses.clear();
        state.MissingDocsOnly = false;
    }
    QStringList headers;
    if (ForAlert) {
        CopyMainConnection(Target, true);
        ReportOn(Target, Target.UI.Parent.StatusLabel, Target.UI.Parent.PB,
                 QStringLiteral("Executing Alert '") + (search ? search->Name : QString())
                     + QStringLiteral("' - Waiting on Reply..."));
        // The alert's component gets the index as its ID too, so its reply or failure can be
        // matched to the alert.
        Target.ID = SavedSearch;
        // The alert's known result IDs go along in ACResultsChanged, and the two filters come from
        // the alert's own flags, not from those of the user's search.
        headers = {QStringLiteral("Alert: 1"),
                   QStringLiteral("ACResultsChanged: ") + (search ? WriteCommaText(search->Alert.ResultIDs) : QString()),
                   QStringLiteral("MyDocs: ") + FlagText(state.AlertMyDocsOnly),
                   QStringLiteral("MissingDocs: ") + FlagText(state.AlertMissingDocsOnly)};
    } else {
        Query->PrepareSearchTP(QStringLiteral("Executing Query - Waiting on Reply..."));
        state.CommentSheetQueryID.clear();
        // The flag holds for one run: reading it clears it, so the next saved search goes out
        // without this header.
        if (!FromForm && std::exchange(AlertResultsSearch, false))
            headers << QStringLiteral("AlertResultsSearch:  1");
        if (!FromForm)
            headers << QStringLiteral("MyDocs: ") + FlagText(state.MyDocsOnly)
                    << QStringLiteral("MissingDocs: ") + FlagText(state.MissingDocsOnly)
                    << QStringLiteral("EMailReportRecips: ") + state.EmailReportRecipients;
    }
    // Alerts ask for the record list whatever search mode the user has set, as does a user run in
    // list-only state.
    const TKWMethod method =
        ForAlert || state.ListOnly ? TKWMethod::MethodGetRecordsList : SearchMethod(options);
    // A form search is handed to SendTabSearch, which gets the parameters, method and headers; the
    // code below serves saved searches and alerts.
    if (FromForm && !ForAlert) {
        Query->SendTabSearch(params, method, headers);
        return true;
    }
    if (!ForAlert) {
        // A saved search's run keeps LastQueryParams as stored; the expansions read the request's
        // parameters.
        *state.QueryParams = params;
        // A separate copy, so later changes to QueryParams do not reach the parameters kept for
        // the dynafolders.
        state.DynaFolderQueryParams = std::make_shared<QStringList>(params);
        Query->ClearDynaSubfolderPath();
    }
    Target.Server.Method = method;
    Target.Server.MethodText = QStringLiteral("Search");
    Target.Server.RequestHeaders = headers;
    Target.PostParams = params;
    Target.GetData();
    return true;
}
