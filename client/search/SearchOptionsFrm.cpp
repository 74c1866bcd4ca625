/*
 * Builds the search options dialog in code and keeps its controls consistent with one another. The
 * constructor creates the controls, and the click handlers then grey out whatever the chosen mode,
 * grouping or sort order does not use. Options come in through ShowOptions and go out through
 * ReadOptions, with the controls themselves as the store between the two. OK and Esc both end in
 * OKBtnClick, which checks the choices, has them saved and then closes the window. The handlers
 * are connected to clicks, so code that sets the buttons itself has to run ModeClick afterwards.
 */
#include "SearchOptionsFrm.h"

#include "SearchOptions.h"

#include "Dialogs.h"
#include "SVLUS.h"
#include "SVTP.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

// Turns null by itself when the form is destroyed, so code using it has to allow for null.
QPointer<TSearchOptionsFrm> SearchOptionsFrm;

namespace {

// The position in this list, counted from 0, is what ShowOptions takes and ReadOptions returns as
// SortStockFieldIndex: "Record ID" is 0 and "Hold" is 15. Inserting or reordering entries would
// give index values already kept elsewhere another meaning.
const char* const kStockSortFields[] = {
    "Record ID",          "Document Type",     "Filename",          "Original Filename",
    "Title",              "Record Created",    "Record Modified",   "Document Created",
    "Document Modified",  "Document Deleted",  "Retention Schedule", "Destruction Due",
    "Destroyed",          "Destroyed By",      "Physical Location", "Hold"};

// The parent decides more than ownership: radio buttons sharing a parent exclude one another, so
// it also picks the group the button belongs to.
QRadioButton* radio(QWidget* parent, const char* name, const char* caption)
{
    auto* button = new QRadioButton(QString::fromUtf8(caption), parent);
    button->setObjectName(QLatin1String(name));
    return button;
}

QCheckBox* check(QWidget* parent, const char* name, const char* caption)
{
    auto* box = new QCheckBox(QString::fromUtf8(caption), parent);
    box->setObjectName(QLatin1String(name));
    return box;
}

// The grouping and the sort lookup both get their settings here, so a change applies to both. The
// lookup starts disabled; the click handlers enable it once its radio button is the chosen one.
TSVLUS* fieldLookup(QWidget* owner, const char* name)
{
    auto* lookup = new TSVLUS(owner);
    lookup->setObjectName(QLatin1String(name));
    lookup->ID = 0;
    lookup->SetCaptionAlign(TKWSVCaptionAlign::CALeft);
    lookup->SetStyle(TKWSVLUSStyle::LUSStyleUDF);
    lookup->AllowManualInput = false;
    lookup->Required = false;
    lookup->UDFFilterToFormat = -1;
    lookup->UDFType = TKWUDFType::UDFType_All;
    lookup->AllowMDTMultiSelect = true;
    lookup->MDTUseSF = true;
    lookup->KDXFields = true;
    lookup->SetMDTDisplayBtn(true);
    lookup->MDTSetBtnDefault = true;
    lookup->SetUDFLUSDisplayBtn(true);
    lookup->UDFLUSSetBtnDefault = true;
    lookup->UDFLUSEnumOnFocus = true;
    lookup->MDTEnumOnFocus = false;
    lookup->MDTEnumOnDropdown = true;
    lookup->SetMDTID(QStringLiteral("0"));
    lookup->setEnabled(false);
    return lookup;
}

// An empty id becomes an empty list, not a list holding one empty string, so the lookup then has
// no value at all. The name is set separately, because Validate goes by the text and not by the
// id.
void showField(TSVLUS* lookup, const QString& id, const QString& name)
{
    lookup->SetValue(id.isEmpty() ? QStringList() : QStringList{id});
    lookup->SetText(name);
}

QString firstValue(const TSVLUS* lookup)
{
    // value(0) gives an empty string when nothing is chosen, where at(0) would need an entry to
    // exist.
    return lookup->Value().value(0);
}

}  // namespace

TSearchOptionsFrm::TSearchOptionsFrm(QWidget* Owner)
    // The window closes only through OK (Enter and Esc press it): it has no close item.
    : QDialog(Owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("SearchOptionsFrm"));
    setWindowTitle(QStringLiteral("Search Options"));
    // Closing this window must not count as closing the application's last one, which could end
    // the program.
    setAttribute(Qt::WA_QuitOnClose, false);
    auto* layout = new QVBoxLayout(this);

    DynaFolderModeRB = radio(this, "DynaFolderModeRB", "&Dynafolder Grouping by...");
    DynaFolderModeRB->setChecked(true);
    layout->addWidget(DynaFolderModeRB);
    auto* grouping = new QGridLayout;
    grouping->setContentsMargins(20, 0, 0, 0);
    DTRB = radio(this, "DTRB", "Document &Type");
    DTRB->setChecked(true);
    UDFRB = radio(this, "UDFRB", "UD&F:");
    UDFLUS = fieldLookup(this, "UDFLUS");
    // The grouping buttons are a group of their own beside the mode buttons.
    auto* groupingButtons = new QWidget(this);
    // Radio buttons are exclusive among siblings. Under this widget a click on DTRB or UDFRB
    // clears just the other of the two, and a click on a mode button leaves both as they were.
    auto* groupingLayout = new QHBoxLayout(groupingButtons);
    groupingLayout->setContentsMargins(0, 0, 0, 0);
    groupingLayout->addWidget(DTRB);
    groupingLayout->addWidget(UDFRB);
    DTRB->setParent(groupingButtons);
    UDFRB->setParent(groupingButtons);
    grouping->addWidget(groupingButtons, 0, 0);
    grouping->addWidget(UDFLUS, 0, 1);
    layout->addLayout(grouping);

    SortResultsByGB = new QGroupBox(QStringLiteral("Sort Results by..."), this);
    SortResultsByGB->setObjectName(QStringLiteral("SortResultsByGB"));
    auto* sort = new QGridLayout(SortResultsByGB);
    SortResultsByStockFieldRB = radio(SortResultsByGB, "SortResultsByStockFieldRB", "Stock Field:");
    SortResultsByStockFieldRB->setChecked(true);
    SortResultsByStockFieldCB = new QComboBox(SortResultsByGB);
    SortResultsByStockFieldCB->setObjectName(QStringLiteral("SortResultsByStockFieldCB"));
    for (const char* field : kStockSortFields)
        SortResultsByStockFieldCB->addItem(QLatin1String(field));
    // Index 4 is "Title", counting from 0 in kStockSortFields.
    SortResultsByStockFieldCB->setCurrentIndex(4);
    SortResultsByUDFRB = radio(SortResultsByGB, "SortResultsByUDFRB", "UD&F:");
    SortResultsByUDFLUS = fieldLookup(this, "SortResultsByUDFLUS");
    // As a child of the group box, the lookup is greyed together with the box when ModeClick
    // disables it.
    SortResultsByUDFLUS->setParent(SortResultsByGB);
    SortResultsDateFieldsInDescendingOrderChk =
        check(SortResultsByGB, "SortResultsDateFieldsInDescendingOrderChk", "Date Fields in Descending Order");
    SortResultsDateFieldsInDescendingOrderChk->setChecked(true);
    sort->addWidget(SortResultsByStockFieldRB, 0, 0);
    sort->addWidget(SortResultsByStockFieldCB, 0, 1);
    sort->addWidget(SortResultsByUDFRB, 1, 0);
    sort->addWidget(SortResultsByUDFLUS, 1, 1);
    sort->addWidget(SortResultsDateFieldsInDescendingOrderChk, 2, 0, 1, 2);
    layout->addWidget(SortResultsByGB);

    ListModeRB = radio(this, "ListModeRB", "&List (Only Records are returned)");
    SimpleModeRB = radio(this, "SimpleModeRB", "&Simple (Results are returned only in their Immediate Container)");
    CompleteModeRB = radio(this, "CompleteModeRB", "&Complete (Results are returned within their Directory Structure)");
    layout->addWidget(ListModeRB);
    layout->addWidget(SimpleModeRB);
    layout->addWidget(CompleteModeRB);
    // Hidden buttons still take part in the mode group: ShowOptions can check them and ReadOptions
    // reports them. With a stored Simple or Complete mode, no visible mode button is checked.
    SimpleModeRB->hide();
    CompleteModeRB->hide();

    // Hidden, but the searches still read the boxes and the settings keep them.
    FiltersGB = new QGroupBox(QStringLiteral("&Filters"), this);
    FiltersGB->setObjectName(QStringLiteral("FiltersGB"));
    auto* filters = new QVBoxLayout(FiltersGB);
    EmptyContainersFilterChk =
        check(FiltersGB, "EmptyContainersFilterChk", "&Empty Containers (Are not displayed in the results)");
    UnqualifiedContainersFilterChk = check(FiltersGB, "UnqualifiedContainersFilterChk",
                                           "&Containers having Unqualified Records based on search criteria");
    EnforceQueryLogic = check(FiltersGB, "EnforceQueryLogic", "&Unqualified Records within Containers");
    filters->addWidget(EmptyContainersFilterChk);
    filters->addWidget(UnqualifiedContainersFilterChk);
    filters->addWidget(EnforceQueryLogic);
    layout->addWidget(FiltersGB);
    FiltersGB->hide();

    OKBtn = new QPushButton(QStringLiteral("&OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    layout->addLayout(buttons);

    // clicked is sent for the user's clicks but not for setChecked, so loading options does not
    // run the handlers halfway through.
    for (QRadioButton* mode : {DynaFolderModeRB, ListModeRB, SimpleModeRB, CompleteModeRB})
        connect(mode, &QRadioButton::clicked, this, &TSearchOptionsFrm::ModeClick);
    connect(DTRB, &QRadioButton::clicked, this, &TSearchOptionsFrm::GroupingClick);
    connect(UDFRB, &QRadioButton::clicked, this, &TSearchOptionsFrm::GroupingClick);
    connect(SortResultsByStockFieldRB, &QRadioButton::clicked, this, &TSearchOptionsFrm::SortClick);
    connect(SortResultsByUDFRB, &QRadioButton::clicked, this, &TSearchOptionsFrm::SortClick);
    connect(OKBtn, &QPushButton::clicked, this, &TSearchOptionsFrm::OKBtnClick);
    // Brings the enabled states in line with the starting choices. It touches controls from all
    // over the form, so it has to come after they are all created.
    ModeClick();
}

void TSearchOptionsFrm::SetRequestComponent(TSVTP* TP)
{
    UDFLUS->TP = TP;
    SortResultsByUDFLUS->TP = TP;
}

// Derives every dependent enabled state from the mode buttons, so it can be run at any time and
// repeatedly. Disabling a control keeps its choice, which comes back into use when the mode does.
void TSearchOptionsFrm::ModeClick()
{
    const bool dynafolder = DynaFolderModeRB->isChecked();
    if (!dynafolder) {
        // Empty containers can be filtered in Complete mode alone, the other two filters in Simple
        // mode as well. Simple thus gives off, on, on, and List turns all three off.
        EmptyContainersFilterChk->setEnabled(CompleteModeRB->isChecked());
        UnqualifiedContainersFilterChk->setEnabled(!ListModeRB->isChecked());
        EnforceQueryLogic->setEnabled(!ListModeRB->isChecked());
        DTRB->setEnabled(false);
        UDFRB->setEnabled(false);
        UDFLUS->setEnabled(false);
        // Disabling the box greys everything in it, so the sort controls need no handling of their
        // own here.
        SortResultsByGB->setEnabled(false);
        return;
    }
    EmptyContainersFilterChk->setEnabled(false);
    UnqualifiedContainersFilterChk->setEnabled(false);
    EnforceQueryLogic->setEnabled(false);
    DTRB->setEnabled(true);
    UDFRB->setEnabled(true);
    UDFLUS->setEnabled(UDFRB->isChecked());
    SortResultsByGB->setEnabled(true);
    // Enabling the box is not enough: of the two sort editors, just the one whose radio button is
    // checked may be usable.
    SortResultsByStockFieldCB->setEnabled(SortResultsByStockFieldRB->isChecked());
    SortResultsByUDFLUS->setEnabled(SortResultsByUDFRB->isChecked());
    // The constructor and ShowOptions also come through here, possibly before the window is shown,
    // and then the focus is left alone.
    if (isVisible())
        (DTRB->isChecked() ? DTRB : UDFRB)->setFocus();
}

void TSearchOptionsFrm::GroupingClick()
{
    // The lookup needs both conditions: UDFRB can stay checked while another mode is chosen, and
    // the lookup has to remain greyed then.
    UDFLUS->setEnabled(UDFRB->isChecked() && DynaFolderModeRB->isChecked());
    if (UDFRB->isChecked() && isVisible())
        UDFLUS->SetFocus();
}

void TSearchOptionsFrm::SortClick()
{
    // The two sort buttons exclude each other, so testing one is enough to set both editors.
    const bool byStock = SortResultsByStockFieldRB->isChecked();
    SortResultsByStockFieldCB->setEnabled(byStock);
    SortResultsByUDFLUS->setEnabled(!byStock);
    if (!isVisible())
        return;
    if (byStock)
        SortResultsByStockFieldCB->setFocus();
    else
        SortResultsByUDFLUS->SetFocus();
}

// Loads stored options into the controls. The order of the settings does not matter, since no
// handler runs until the ModeClick at the end brings the enabled states up to date.
void TSearchOptionsFrm::ShowOptions(const TKWSearchOptions& Options)
{
    switch (Options.Mode) {
    case TKWSearchMode::Dynafolder:
        DynaFolderModeRB->setChecked(true);
        break;
    case TKWSearchMode::Complete:
        CompleteModeRB->setChecked(true);
        break;
    case TKWSearchMode::Simple:
        SimpleModeRB->setChecked(true);
        break;
    case TKWSearchMode::List:
        ListModeRB->setChecked(true);
        break;
    case TKWSearchMode::Unchanged:
        break;
    }
    if (Options.Grouping == TKWDynaFolderGrouping::DocumentType)
        DTRB->setChecked(true);
    // The grouping field is shown just for field grouping; with any other grouping the lookup
    // keeps what it held.
    if (Options.Grouping == TKWDynaFolderGrouping::UserDefinedField) {
        UDFRB->setChecked(true);
        showField(UDFLUS, Options.GroupingFieldID, Options.GroupingFieldName);
    }
    if (Options.SortBy == TKWSortResultsBy::StockField)
        SortResultsByStockFieldRB->setChecked(true);
    if (Options.SortBy == TKWSortResultsBy::UserDefinedField)
        SortResultsByUDFRB->setChecked(true);
    // An index outside the list, such as -1 or 16 for the 16 entries, leaves the current selection
    // in place.
    if (Options.SortStockFieldIndex >= 0 && Options.SortStockFieldIndex < SortResultsByStockFieldCB->count())
        SortResultsByStockFieldCB->setCurrentIndex(Options.SortStockFieldIndex);
    // Unlike the grouping field, the sort field is set whatever the sort order is, so options
    // without one empty the lookup.
    showField(SortResultsByUDFLUS, Options.SortFieldID, Options.SortFieldName);
    SortResultsDateFieldsInDescendingOrderChk->setChecked(Options.DateFieldsDescending);
    EmptyContainersFilterChk->setChecked(Options.EmptyContainersFilter);
    UnqualifiedContainersFilterChk->setChecked(Options.UnqualifiedContainersFilter);
    EnforceQueryLogic->setChecked(Options.EnforceQueryLogic);
    // setChecked has not run the click handlers, so without this call the enabled states would
    // still belong to the previous options.
    ModeClick();
}

// Reads each control whether it is enabled, greyed or hidden. A caller therefore has to look at
// Mode, Grouping and SortBy before using the field values that go with them. With no button of a
// group checked, that part is reported as Unchanged.
void TSearchOptionsFrm::ReadOptions(TKWSearchOptions& Options) const
{
    Options.Mode = DynaFolderModeRB->isChecked() ? TKWSearchMode::Dynafolder
                   : CompleteModeRB->isChecked() ? TKWSearchMode::Complete
                   : SimpleModeRB->isChecked()   ? TKWSearchMode::Simple
                   : ListModeRB->isChecked()     ? TKWSearchMode::List
                                                 : TKWSearchMode::Unchanged;
    Options.Grouping = UDFRB->isChecked() ? TKWDynaFolderGrouping::UserDefinedField
                       : DTRB->isChecked() ? TKWDynaFolderGrouping::DocumentType
                                           : TKWDynaFolderGrouping::Unchanged;
    // Filled in under document type grouping too, where it can hold a field chosen earlier.
    Options.GroupingFieldID = firstValue(UDFLUS);
    Options.GroupingFieldName = UDFLUS->Text();
    Options.GroupingFieldFormat = UDFLUS->UDFFormat;
    Options.SortBy = SortResultsByUDFRB->isChecked()          ? TKWSortResultsBy::UserDefinedField
                     : SortResultsByStockFieldRB->isChecked() ? TKWSortResultsBy::StockField
                                                              : TKWSortResultsBy::Unchanged;
    Options.SortStockFieldIndex = SortResultsByStockFieldCB->currentIndex();
    Options.SortFieldID = firstValue(SortResultsByUDFLUS);
    Options.SortFieldName = SortResultsByUDFLUS->Text();
    Options.DateFieldsDescending = SortResultsDateFieldsInDescendingOrderChk->isChecked();
    Options.EmptyContainersFilter = EmptyContainersFilterChk->isChecked();
    Options.UnqualifiedContainersFilter = UnqualifiedContainersFilterChk->isChecked();
    Options.EnforceQueryLogic = EnforceQueryLogic->isChecked();
}

// Returns false after telling the user about the first missing field and putting the focus on its
// lookup. The grouping field is checked before the sort field, so if both are missing the second
// is reported on the next attempt.
bool TSearchOptionsFrm::Validate()
{
    // The other modes use neither the grouping nor the sort order, so a field missing there must
    // not keep the window open.
    if (!DynaFolderModeRB->isChecked())
        return true;
    if (UDFRB->isChecked() && UDFLUS->Text().isEmpty()) {
        platform::Dialogs::tellTopMost(
            platform::DialogIcon::Warning,
            QStringLiteral(
                "'DynaFolder' Mode has been selected, but no corresponding User-Defined Field has been specified."),
            this);
        UDFLUS->SetFocus();
        return false;
    }
    if (SortResultsByUDFRB->isChecked() && SortResultsByUDFLUS->Text().isEmpty()) {
        platform::Dialogs::tellTopMost(platform::DialogIcon::Warning,
                                       QStringLiteral("'DynaFolder' Mode and 'Sort Results by UDF' have been "
                                                      "selected, but no corresponding User-Defined Field has been "
                                                      "specified."),
                                       this);
        SortResultsByUDFLUS->SetFocus();
        return false;
    }
    return true;
}

// Saving comes before closing, and a failed check stops both, so the window stays open for the
// user to complete the choice.
void TSearchOptionsFrm::OKBtnClick()
{
    if (!Validate())
        return;
    // Unset until the owner assigns it; calling an empty std::function would throw.
    if (SaveSearchOptionsToServer)
        SaveSearchOptionsToServer();
    // Lets closeEvent accept a close that arrives while the dialog is being dismissed.
    closing_ = true;
    accept();
    hide();
    // Back to refusing, so that a later showing of the same form again cannot be closed past
    // OKBtnClick.
    closing_ = false;
}

// QDialog calls this for Esc. Going through OKBtnClick means there is no cancelling: the choices
// are checked and saved just as with OK.
void TSearchOptionsFrm::reject()
{
    OKBtnClick();
}

// A close request from outside, such as Alt+F4, is ignored unless OKBtnClick is closing the
// window; otherwise the choices could vanish from view unchecked and unsaved.
void TSearchOptionsFrm::closeEvent(QCloseEvent* Event)
{
    if (closing_) {
        QDialog::closeEvent(Event);
        return;
    }
    Event->ignore();
}
