/*
 * Shows one Ravelbook of a document type definition for editing and sends it to the server as a
 * create or a modify. The form is made once and reused, so each opening passes through FormShow,
 * which resets the controls and, unless EditedID is "0", requests the stored values. EditedID,
 * CatIDs, CatNames and StatusFieldID must therefore be set before it is shown. Loading and saving
 * share one TP, and its reply handler tells them apart by the method last set on it. A successful
 * save fills the Result fields and accepts the dialog; cancelling leaves ResultID at "0".
 */
#include "SVMDT_Ravelbook.h"

#include "CommaText.h"
#include "Dialogs.h"
#include "SVCheckList.h"
#include "SVButtonRow.h"
#include "SVDTs.h"
#include "SVMDT.h"
#include "SVList.h"
#include "SVLUS.h"
#include "SVRecordFamily.h"
#include "SVSpinButton.h"
#include "SVTKWText.h"
#include "SVRecordWire.h"
#include "SVTP.h"
#include "SVUDFLUS.h"
#include "TreeGridView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace SVCheckList;

namespace {

// The form belongs to its owner and is destroyed with it; the QPointer then turns null by itself,
// so the next EnsureRavelbookFrm makes a new form instead of returning a dangling one.
QPointer<TSVMDT_RavelbookFrm> TheRavelbookFrm;

// Upper limit, in characters, for the name, the description and the restriction value.
constexpr int kMaxText = 50;
// Cell index of the visible text in both lists; it must match the order of the cells AppendRow
// writes.
constexpr int kNameColumn = 1;

// Collects one column from top to bottom, one entry per row, so the result keeps the order of the
// list and is empty for an empty list.
QStringList ColumnTexts(const TreeGridView* List, int Column)
{
    QStringList texts;
    const TreeGridModel* grid = List->grid();
    for (int row = 0; row < grid->rowCount(); ++row)
        texts.append(grid->cell(grid->index(row, 0), Column));
    return texts;
}

}  // namespace

// Owner counts only when the form has to be made. While a form exists, a call with another owner
// returns that form, still parented to the first one.
TSVMDT_RavelbookFrm& EnsureRavelbookFrm(QWidget* Owner)
{
    if (!TheRavelbookFrm)
        TheRavelbookFrm = new TSVMDT_RavelbookFrm(Owner);
    return *TheRavelbookFrm;
}

// Never creates the form: null before the first EnsureRavelbookFrm and again after the owner has
// destroyed the form.
TSVMDT_RavelbookFrm* RavelbookFrm()
{
    return TheRavelbookFrm;
}

// The order of the last steps matters: CreateLists builds the tabs and lists, and LayOut places
// those together with the controls from CreateControls, so all of them must exist by then.
TSVMDT_RavelbookFrm::TSVMDT_RavelbookFrm(QWidget* Owner)
    : TSVFamilyForm(MDTFamily(), QStringLiteral("SVMDT_RavelbookFrm"), QSize(446, 755))
{
    // Owned by the editor that made it, rather than placed by a list as the family's windows are.
    setParent(Owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    Position.StayOnTop = false;
    setWindowTitle(QStringLiteral("Ravelbook - "));
    // Closing this dialog must not count as closing the application's last window, which could
    // otherwise end the program.
    setAttribute(Qt::WA_QuitOnClose, false);
    TP->UI.Display = false;
    TP->UI.Parent.IdleMsg = QStringLiteral("Idle...");
    // One handler serves the get, create and modify requests; TPComplete sorts the replies.
    TP->OnComplete = [this](const QString& Text, const QStringList&, int) { TPComplete(Text); };
    TP->OnFailure = [this](const QString& Text, int Code, int ID) { TPFailure(Text, Code, ID); };
    DTs = Named(new TSVDTs(this), "DTs");
    DSLUS = Named(new TSVUDFLUS(this), "DSLUS");
    CreateControls();
    CreateLists();
    LayOut();
    resize(446, 755);
}

TSVMDT_RavelbookFrm::~TSVMDT_RavelbookFrm() = default;

void TSVMDT_RavelbookFrm::CreateControls()
{
    NameTxt = Named(new QLineEdit(this), "NameTxt");
    NameTxt->setMaxLength(kMaxText);
    DescriptionTxt = Named(new QLineEdit(this), "DescriptionTxt");
    DescriptionTxt->setMaxLength(kMaxText);
    CatCB = Named(new QComboBox(this), "CatCB");

    // Every lookup made here sends its requests through the form's own TP, the same one that loads
    // and saves the Ravelbook.
    const auto lookup = [this](const char* name, const QString& caption, TKWSVLUSStyle style, TKWUDFType type) {
        TSVLUS* control = Named(new TSVLUS(this), name);
        control->SetCaption(caption);
        control->SetStyle(style);
        control->UDFType = type;
        control->TP = TP;
        return control;
    };
    FilenameUDFLUS = lookup("FilenameUDFLUS", QStringLiteral("Filename UDF"), TKWSVLUSStyle::LUSStyleUDF,
                            TKWUDFType::UDFType_All);
    GroupByUDFLUS = lookup("GroupByUDFLUS", QStringLiteral("Group By UDF"), TKWSVLUSStyle::LUSStyleUDF,
                           TKWUDFType::UDFType_NonMDT);
    RestrictToUDFLUS = lookup("RestrictToUDFLUS", QStringLiteral("Restrict To UDF"), TKWSVLUSStyle::LUSStyleUDF,
                              TKWUDFType::UDFType_NonMDT);
    // The value box makes sense only with a field to restrict to, so its visibility follows the
    // text of the lookup.
    RestrictToUDFLUS->OnTextChange = [this](QObject*) { ApplyRestrictVisibility(); };
    RestrictToUDFLbl = Named(new QLabel(QStringLiteral("...where Value ="), this), "RestrictToUDFLbl");
    RestrictToUDFTxt = Named(new QLineEdit(this), "RestrictToUDFTxt");
    RestrictToUDFTxt->setMaxLength(kMaxText);
    RestrictToUDFLbl->setBuddy(RestrictToUDFTxt);
    RestrictToUDFLbl->hide();
    RestrictToUDFTxt->hide();

    IncRevsChk = Named(new QCheckBox(QStringLiteral("Include Revisions"), this), "IncRevsChk");
    CopyJobEnabledChk = Named(new QCheckBox(QStringLiteral("Enabled"), this), "CopyJobEnabledChk");
    CopyJobPathCB = Named(new QComboBox(this), "CopyJobPathCB");
    // The position of an entry is the value exchanged with the server: 0 for My Documents, 1 for
    // Network, 2 for Server-Side. Reordering or inserting entries would change the meaning of
    // stored Ravelbooks.
    CopyJobPathCB->addItems({QStringLiteral("My Documents"), QStringLiteral("Network"), QStringLiteral("Server-Side")});
    CopyJobZipResultsChk = Named(new QCheckBox(QStringLiteral("Zip Results"), this), "CopyJobZipResultsChk");
    AutoInsertEnabledChk = Named(new QCheckBox(QStringLiteral("Enabled"), this), "AutoInsertEnabledChk");
    AutoInsertDTLUS = lookup("AutoInsertDTLUS", QStringLiteral("Document Type"), TKWSVLUSStyle::LUSStyleDocumentType,
                             TKWUDFType::UDFType_All);
    // Copying the results and inserting them as a document exclude each other.
    connect(CopyJobEnabledChk, &QCheckBox::toggled, this, [this](bool on) {
        // Unchecking the other box fires its own handler with false, which only updates the
        // enabled state there, so the two handlers cannot keep triggering each other.
        if (on)
            AutoInsertEnabledChk->setChecked(false);
        ApplyCopyJob();
    });
    connect(AutoInsertEnabledChk, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            CopyJobEnabledChk->setChecked(false);
        ApplyAutoInsert();
    });
}

void TSVMDT_RavelbookFrm::CreateLists()
{
    PC = Named(new QTabWidget(this), "PC");
    DTsTS = Named(new QWidget(PC), "DTsTS");
    DSTS = Named(new QWidget(PC), "DSTS");
    RavelbookFTV = Make(DTsTS, "RavelbookFTV", {{QStringLiteral("Document Type"), 370}, {QStringLiteral("ID"), 0}},
                        HeaderSort::Never);
    DSFTV = Make(DSTS, "DSFTV", {{QStringLiteral("Document Status"), 383}, {QStringLiteral("ID"), 0}},
                 HeaderSort::Never);
    // The ID is hidden from the user but stays in the row, because saving reads the document type
    // IDs back from this column.
    for (TreeGridView* list : {RavelbookFTV, DSFTV})
        list->setColumnVisible(kIDColumn, false);
    auto* dts = new QHBoxLayout(DTsTS);
    dts->addWidget(RavelbookFTV, 1);
    dts->addLayout(MakeSpinButton(RavelbookFTV, DTsTS, QStringLiteral("DTsSpin")).Layout);
    auto* statuses = new QHBoxLayout(DSTS);
    statuses->addWidget(DSFTV);
    PC->addTab(DTsTS, QStringLiteral("Include Document Types"));
    PC->addTab(DSTS, QStringLiteral("Exclude Document Statuses"));

    DTsPUM = Named(new QMenu(RavelbookFTV), "DTsPUM");
    PUMAddDT = AddItem(DTsPUM, "PUMAddDT", QStringLiteral("&Add Document Type (Ctrl+N)"), [this] { AddDTsClick(); });
    PUMRemoveDT = AddItem(DTsPUM, "PUMRemoveDT", QStringLiteral("&Remove Document Type (Del)"),
                          [this] { RemoveDTsClick(); });
    AddSelectionItems(DTsPUM, RavelbookFTV);
    OnPopup(RavelbookFTV, DTsPUM, [this] { PrepareDTsPUM(); });
    // The first callback is the removal and the second the addition; swapping them would make Del
    // add rows.
    OnKeys(RavelbookFTV, [this] { RemoveDTsClick(); }, [this] { AddDTsClick(); });

    DSPUM = Named(new QMenu(DSFTV), "DSPUM");
    PUMAddDS = AddItem(DSPUM, "PUMAddDS", QStringLiteral("&Add Document Status (Ctrl+N)"),
                       [this] { AddStatusesClick(); });
    PUMRemoveDS = AddItem(DSPUM, "PUMRemoveDS", QStringLiteral("&Remove Document Status (Del)"),
                          [this] { RemoveStatusesClick(); });
    AddSelectionItems(DSPUM, DSFTV);
    OnPopup(DSFTV, DSPUM, [this] { PrepareDSPUM(); });
    OnKeys(DSFTV, [this] { RemoveStatusesClick(); }, [this] { AddStatusesClick(); });
}

void TSVMDT_RavelbookFrm::LayOut()
{
    auto* layout = new QVBoxLayout(this);
    auto* names = new QFormLayout;
    // The buddy makes the caption's Alt shortcut move the focus to the control beside it.
    const auto label = [this](const char* name, const QString& caption, QWidget* buddy) {
        QLabel* text = Named(new QLabel(caption, this), name);
        text->setBuddy(buddy);
        return text;
    };
    names->addRow(label("NameLbl", QStringLiteral("&Name:"), NameTxt), NameTxt);
    names->addRow(label("DescriptionLbl", QStringLiteral("&Description:"), DescriptionTxt), DescriptionTxt);
    names->addRow(label("CatLbl", QStringLiteral("&Category:"), CatCB), CatCB);
    layout->addLayout(names);
    layout->addWidget(FilenameUDFLUS);
    layout->addWidget(GroupByUDFLUS);
    layout->addWidget(RestrictToUDFLUS);
    auto* restrict = new QHBoxLayout;
    restrict->addWidget(RestrictToUDFLbl);
    restrict->addWidget(RestrictToUDFTxt, 1);
    layout->addLayout(restrict);
    layout->addWidget(IncRevsChk);

    auto* copyJob = Named(new QGroupBox(QStringLiteral("Copy Job"), this), "CopyJobGB");
    auto* copyJobLayout = new QHBoxLayout(copyJob);
    copyJobLayout->addWidget(CopyJobEnabledChk);
    copyJobLayout->addWidget(label("CopyJobPathLbl", QStringLiteral("Path:"), CopyJobPathCB));
    copyJobLayout->addWidget(CopyJobPathCB, 1);
    copyJobLayout->addWidget(CopyJobZipResultsChk);
    layout->addWidget(copyJob);

    auto* autoInsert = Named(new QGroupBox(QStringLiteral("Auto-Insert"), this), "AutoInsertGB");
    auto* autoInsertLayout = new QHBoxLayout(autoInsert);
    autoInsertLayout->addWidget(AutoInsertEnabledChk);
    autoInsertLayout->addWidget(AutoInsertDTLUS, 1);
    layout->addWidget(autoInsert);

    layout->addWidget(PC, 1);
    // From here on the TP reports its state and progress in this window's own status row.
    TP->UI.Parent.StatusLabel = StatusLbl;
    TP->UI.Parent.PB = StatusPB;
    const TSVOKCancelRow buttons = MakeOKCancelRow(this, [this] { OKBtnClick(); });
    OKBtn = buttons.OK;
    CancelBtn = buttons.Cancel;
    layout->addLayout(buttons.Row);
    layout->addWidget(StatusPanel);
}

// Everything is reset first because the controls still hold what the previous opening left. For a
// new Ravelbook that blank state is the starting point; for an existing one Loaded writes over it
// when the reply arrives.
void TSVMDT_RavelbookFrm::FormShow()
{
    CatCB->clear();
    CatCB->addItems(CatNames);
    // With no categories the index is -1, which RavelbookParams turns into category "0" with an
    // empty name.
    CatCB->setCurrentIndex(CatNames.isEmpty() ? -1 : 0);
    NameTxt->clear();
    DescriptionTxt->clear();
    for (TSVLUS* lookup : {FilenameUDFLUS, GroupByUDFLUS, RestrictToUDFLUS})
        lookup->Clear();
    RestrictToUDFTxt->clear();
    ApplyRestrictVisibility();
    IncRevsChk->setChecked(false);
    CopyJobEnabledChk->setChecked(false);
    CopyJobZipResultsChk->setChecked(false);
    CopyJobPathCB->setCurrentIndex(0);
    // Called explicitly because a check box that was already unchecked emits no toggled signal,
    // and the path and zip controls would then keep whatever enabled state they had.
    ApplyCopyJob();
    AutoInsertEnabledChk->setChecked(false);
    AutoInsertDTLUS->Clear();
    ApplyAutoInsert();
    Empty(RavelbookFTV);
    Empty(DSFTV);
    PC->setCurrentWidget(DTsTS);
    // Statuses can be excluded only if the definition has a status field. A StatusFieldID of "0",
    // " 0 " or blank hides the tab, and AddStatusesClick relies on that.
    PC->setTabVisible(PC->indexOf(DSTS), StatusFieldID.trimmed() != u"0" && !StatusFieldID.trimmed().isEmpty());
    NameTxt->setFocus();
    // "0" stands for a Ravelbook not yet created, so there is nothing to request.
    if (EditedID == u"0")
        return;
    TP->Server.Method = TKWMethod::MethodGetRavelbook;
    TP->Server.MethodText = QStringLiteral("Get Ravelbook");
    TP->Server.RequestHeaders = {QStringLiteral("ID: ") + EditedID};
    // The TP is reused, so lines left from an earlier save would otherwise go out with this
    // request.
    TP->PostParams.clear();
    TP->UI.Parent.ActiveMsg = QStringLiteral("Requesting Ravelbook - Waiting on Reply...");
    TP->GetData();
}

void TSVMDT_RavelbookFrm::ApplyRestrictVisibility()
{
    const bool show = !RestrictToUDFLUS->Text().isEmpty();
    RestrictToUDFLbl->setVisible(show);
    RestrictToUDFTxt->setVisible(show);
    // The focus moves only when the box changes from hidden to shown. Further text changes in the
    // lookup while the box is visible leave the focus where it is.
    if (show && !restrictShown_)
        RestrictToUDFTxt->setFocus();
    restrictShown_ = show;
}

void TSVMDT_RavelbookFrm::ApplyCopyJob()
{
    CopyJobPathCB->setEnabled(CopyJobEnabledChk->isChecked());
    CopyJobZipResultsChk->setEnabled(CopyJobEnabledChk->isChecked());
}

void TSVMDT_RavelbookFrm::ApplyAutoInsert()
{
    AutoInsertDTLUS->setEnabled(AutoInsertEnabledChk->isChecked());
}

QString TSVMDT_RavelbookFrm::RegistryPath(const QObject& Component) const
{
    return ApplicationKey(objectName(), Component.objectName());
}

// The row's tag is assigned by the grid and says nothing about the item, so the ID travels in a
// cell of its own. Document type 42 named "Invoice" becomes the cells "0", "Invoice", "42".
void TSVMDT_RavelbookFrm::AppendRow(TreeGridView* List, const QString& ID, const QString& Text)
{
    List->grid()->addRowWithNewTag({}, {QStringLiteral("0"), Text, ID});
}

// Lists --------------------------------------------------------------------------------------------

void TSVMDT_RavelbookFrm::AddDTsClick()
{
    DTs->UI.Settings.RegKeyPath = RegistryPath(*DTs);
    // Leaving the picker without OK keeps the list as it was.
    if (DTs->EnumDTs(TP, true, true, true) != mrOk)
        return;
    RavelbookFTV->grid()->beginBatch();
    // In the picker the tag of a row is the document type's ID, and it is turned into text for the
    // ID cell.
    for (const TSVDTChosenRow& row : ChosenDTRows(DTs->Items(), TSVDTRowKind::DocumentType, true))
        AppendRow(RavelbookFTV, QString::number(row.Tag), row.Cells.value(kNameColumn));
    RavelbookFTV->grid()->endBatch();
}

void TSVMDT_RavelbookFrm::AddStatusesClick()
{
    // The command can be called while the tab is hidden; there is then no status field whose
    // values could be offered.
    if (!PC->isTabVisible(PC->indexOf(DSTS)))
        return;
    DSLUS->ID = StatusFieldID.toInt();
    DSLUS->UI.Settings.RegKeyPath = RegistryPath(*DSLUS);
    // The result alone is not enough, since Items may still be null and is read below.
    if (DSLUS->GetUDFLUSItems(StatusFieldID, TP, true, true, QStringLiteral("0")) != mrOk || !DSLUS->Items())
        return;
    DSFTV->grid()->beginBatch();
    for (const TSVChosenRow& row : ChosenRows(DSLUS->Items(), true))
        AppendRow(DSFTV, QString::number(row.Tag), row.Cells.value(kNameColumn));
    DSFTV->grid()->endBatch();
}

void TSVMDT_RavelbookFrm::RemoveDTsClick()
{
    // The target tags are gathered before the first row goes, so removing rows does not disturb
    // the selection being evaluated.
    RemoveTagged(RavelbookFTV, TargetTags(RavelbookFTV, Walk::LastToFirst));
}

void TSVMDT_RavelbookFrm::RemoveStatusesClick()
{
    RemoveTagged(DSFTV, TargetTags(DSFTV, Walk::LastToFirst));
}

void TSVMDT_RavelbookFrm::PrepareDTsPUM()
{
    SetRemoveCaption(PUMRemoveDT, RavelbookFTV, kNameColumn,
                     TSVCheckList::AddAndRemove(QStringLiteral("Document Type")).Caption);
}

void TSVMDT_RavelbookFrm::PrepareDSPUM()
{
    // The parts of the caption are spelled out here because "Status" takes "es" in the plural.
    SetRemoveCaption(PUMRemoveDS, DSFTV, kNameColumn,
                     {QStringLiteral("&Remove "), QStringLiteral(" Selected Document Status"), QStringLiteral("es"),
                      {}, QStringLiteral("&Remove Document Status")});
}

// Saving -------------------------------------------------------------------------------------------

void TSVMDT_RavelbookFrm::Warn(const QString& Text, QWidget* Focus)
{
    platform::Dialogs::tell(platform::DialogIcon::Warning, Text, this);
    // Focus may be null, and the message then leaves the focus alone.
    if (Focus)
        Focus->setFocus();
}

// Builds the 17 values by position, and this order is not that of the reply Loaded reads: the
// category name and the auto-insert type's name are sent as extra items, so the copy path is at
// index 10 here but 9 there. Document types go out as IDs, statuses as their names.
QStringList TSVMDT_RavelbookFrm::RavelbookParams() const
{
    // A Ravelbook whose category is not among the definition's keeps no category rather than
    // another one's.
    const int category = CatCB->currentIndex();
    // CatIDs and CatNames run in parallel. The upper bound guards against a selected name without
    // a matching ID, the lower one against no selection.
    const bool hasCategory = category >= 0 && category < CatIDs.size();
    // Text left in the value box after the lookup was cleared is not sent.
    const bool restricted = LookupPairID(RestrictToUDFLUS) != u"0";
    return {
        NameTxt->text().trimmed(),
        DescriptionTxt->text().trimmed(),
        hasCategory ? CatIDs.at(category) : QStringLiteral("0"),
        hasCategory ? CatCB->currentText() : QString(),
        LookupPairID(FilenameUDFLUS),
        LookupPairID(GroupByUDFLUS),
        LookupPairID(RestrictToUDFLUS),
        restricted ? RestrictToUDFTxt->text() : QString(),
        BoolToFlag(IncRevsChk->isChecked()),
        BoolToFlag(CopyJobEnabledChk->isChecked()),
        QString::number(CopyJobPathCB->currentIndex()),
        BoolToFlag(CopyJobZipResultsChk->isChecked()),
        BoolToFlag(AutoInsertEnabledChk->isChecked()),
        LookupPairID(AutoInsertDTLUS),
        AutoInsertDTLUS->Text(),
        WriteCommaText(ColumnTexts(RavelbookFTV, kIDColumn)),
        WriteCommaText(ColumnTexts(DSFTV, kNameColumn)),
    };
}

// The checks run from top to bottom and stop at the first failure, putting the focus on the
// control concerned. Nothing on the TP is touched until all have passed, and the dialog stays open
// until Saved accepts it.
void TSVMDT_RavelbookFrm::OKBtnClick()
{
    if (NameTxt->text().trimmed().isEmpty())
        return Warn(QStringLiteral("Please assign a 'Name'"), NameTxt);
    if (DescriptionTxt->text().trimmed().isEmpty())
        return Warn(QStringLiteral("Please assign a 'Description'"), DescriptionTxt);
    // isHidden reflects what ApplyRestrictVisibility last set, so a value is demanded just when
    // the lookup holds text.
    if (!RestrictToUDFTxt->isHidden() && RestrictToUDFTxt->text().trimmed().isEmpty())
        return Warn(QStringLiteral("If 'Restrict To UDF' is assigned, an associated Value must also be assigned"),
                    RestrictToUDFTxt);
    if (RavelbookFTV->grid()->rowCount() == 0) {
        // The list may sit behind the statuses tab, where it could not take the focus.
        PC->setCurrentWidget(DTsTS);
        return Warn(QStringLiteral("At least 1 Document Type must be assigned"), RavelbookFTV);
    }
    // "0" is the ID of a lookup with nothing chosen.
    if (AutoInsertEnabledChk->isChecked() && LookupPairID(AutoInsertDTLUS) == u"0")
        return Warn(QStringLiteral("Please assign a 'Document Type'"), AutoInsertDTLUS);
    const bool modify = EditedID != u"0";
    TP->Server.RequestHeaders.clear();
    TP->PostParams.clear();
    TP->Server.Method = modify ? TKWMethod::MethodModifyRavelbook : TKWMethod::MethodCreateRavelbook;
    TP->Server.MethodText = modify ? QStringLiteral("Modify Ravelbook") : QStringLiteral("Create Ravelbook");
    if (modify)
        TP->Server.RequestHeaders = {QStringLiteral("ID: ") + EditedID};
    TP->PostParams = RavelbookParams();
    TP->UI.Parent.ActiveMsg = modify ? QStringLiteral("Modifying Ravelbook - Waiting on Reply...")
                                     : QStringLiteral("Creating Ravelbook - Waiting on Reply...");
    // Cleared before sending, so a failed request does not leave the ID and name of an earlier
    // save behind.
    ResultID.clear();
    ResultName.clear();
    TP->GetData();
}

void TSVMDT_RavelbookFrm::reject()
{
    // The request is aborted before the results are set, because a save completing later would
    // overwrite them and accept the dialog.
    TP->Abort();
    ResultID = QStringLiteral("0");
    ResultName.clear();
    TSVFamilyForm::reject();
}

// Replies ------------------------------------------------------------------------------------------

void TSVMDT_RavelbookFrm::TPComplete(const QString& ResponseText)
{
    // Server.Method still holds the method of the request being answered. Create and modify
    // replies have the same layout, so both go to Saved.
    if (TP->Server.Method == TKWMethod::MethodGetRavelbook)
        Loaded(ResponseText);
    else
        Saved(ResponseText);
}

void TSVMDT_RavelbookFrm::TPFailure(const QString& StatusText, int StatusCode, int ID)
{
    ShowRequestFailure(this, StatusText, StatusCode, ID);
}

// Reads the reply by position. value() yields an empty string past the end, so a short reply
// leaves the remaining items empty instead of failing.
void TSVMDT_RavelbookFrm::Loaded(const QString& ResponseText)
{
    const QStringList items = ReadCommaText(ResponseText);
    NameTxt->setText(items.value(0));
    DescriptionTxt->setText(items.value(1));
    // An unknown category gives -1, which deselects the first category FormShow had chosen, and a
    // later save then sends "0".
    CatCB->setCurrentIndex(int(CatIDs.indexOf(items.value(2).trimmed())));
    LoadLookupPair(FilenameUDFLUS, items.value(3));
    LoadLookupPair(GroupByUDFLUS, items.value(4));
    LoadLookupPair(RestrictToUDFLUS, items.value(5));
    ApplyRestrictVisibility();
    RestrictToUDFTxt->setText(items.value(6));
    IncRevsChk->setChecked(IsFlag(items.value(7).trimmed()));
    CopyJobEnabledChk->setChecked(IsFlag(items.value(8).trimmed()));
    bool ok = false;
    const int path = items.value(9).trimmed().toInt(&ok);
    // Only an index the combo box has is accepted: "2" selects Server-Side, while "3", "-1" or
    // text that is no number falls back to My Documents.
    CopyJobPathCB->setCurrentIndex(ok && path >= 0 && path < CopyJobPathCB->count() ? path : 0);
    CopyJobZipResultsChk->setChecked(IsFlag(items.value(10).trimmed()));
    // If the reply sets both flags, this one wins, since checking it unchecks the copy job through
    // the toggled handler.
    AutoInsertEnabledChk->setChecked(IsFlag(items.value(11).trimmed()));
    LoadLookupPair(AutoInsertDTLUS, items.value(12));
    ApplyCopyJob();
    ApplyAutoInsert();
    // Item 13 fills the document types and item 14 the statuses, each row being [ID, text]. Rows
    // are appended, so this depends on FormShow having emptied both lists.
    for (const auto& [list, position] : {std::pair{RavelbookFTV, 13}, std::pair{DSFTV, 14}}) {
        list->grid()->beginBatch();
        for (const QStringList& row : ReadListRows(items.value(position)))
            AppendRow(list, row.value(0), row.value(1));
        list->grid()->endBatch();
    }
}

// The results come from the reply rather than from the boxes, so the caller sees what the server
// returned. They are set before accept, which ends the dialog and lets the caller read them.
void TSVMDT_RavelbookFrm::Saved(const QString& ResponseText)
{
    const QStringList items = ReadCommaText(ResponseText);
    ResultID = items.value(0).trimmed();
    ResultName = items.value(1);
    ResultDescription = items.value(2);
    ResultCategory = items.value(3);
    accept();
}
