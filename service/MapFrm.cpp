/*
 * Walks the user through creating, modifying or deleting a batch map. state_.Map is the working
 * copy: a page fills itself from it when shown, and its Next handler checks the input, writes it
 * back and picks the next page by import type and chosen fields. The Back path works out the same
 * route in reverse from that state, so a change to one route needs the matching change in the
 * other. The shared BatchMaps table changes and is saved at just two points: NameFinish for a
 * created or modified map, and TaskNext for a deletion.
 */
#include "MapFrm.h"

#include "CommaText.h"
#include "Dialogs.h"
#include "MainFrm.h"
#include "MapLookups.h"
#include "ServiceLookups.h"
#include "SVDropDownCombo.h"
#include "SVLUS.h"
#include "SVTP.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace service {

namespace {

const QString kNext = QStringLiteral("&Next");
const QString kFinish = QStringLiteral("&Finish");

// Indexed by import type minus one, like kImportTypeNames below, so a new type has to be added to
// both lists and to the order list between them.
const QStringList kImportTypeCaptions = {
    QStringLiteral("&Create Standard Record"), QStringLiteral("&Modify Standard Record"),
    QStringLiteral("C&reate MDT Record"),      QStringLiteral("M&odify MDT Record"),
    QStringLiteral("&Delete Standard Record"), QStringLiteral("D&elete MDT Record"),
    QStringLiteral("&Synchronize Student Document"), QStringLiteral("Import &CampusVue\u00AE Document"),
};
// The order the buttons stand on the page.
const QList<int> kImportTypeOrder = {1, 2, 5, 3, 4, 6, 7, 8};
// The button objects' names, by import type.
const QStringList kImportTypeNames = {QStringLiteral("TS2RB1"), QStringLiteral("TS2RB2"), QStringLiteral("TS2RB3"),
                                      QStringLiteral("TS2RB4"), QStringLiteral("TS2RB5"), QStringLiteral("TS2RB6"),
                                      QStringLiteral("TS2RB7"), QStringLiteral("TS2RB8")};

// Shifts MDT field IDs above kMDTFieldCodeBase so that they can share one list with record field
// IDs without being mistaken for them. FieldCaption subtracts the same base to get the ID back.
QList<int> Offset(const QList<int>& IDs, qint64 By)
{
    QList<int> codes;
    for (int id : IDs)
        codes.append(int(id + By));
    return codes;
}

// What the record field page offers for a type and whether the map already has fields, and the
// map an empty one starts with.
struct TFieldOffer {
    // Codes the user may pick from: plain field IDs, shifted MDT IDs and the negative pseudo field
    // codes.
    QList<int> Offered;
    // Used by ShowRecordFieldPage only while the map has no fields of its own.
    QList<int> Preset;
};

// In string mode both definition lists are replaced by an empty one, so pseudo fields alone are
// offered and fcString joins the preset.
TFieldOffer RecordFieldOffer(int ImportType, bool String, bool HasFields, const QList<int>& RecordFields,
                             const QList<int>& MDTFields)
{
    TFieldOffer offer;
    const QList<int> none;
    const QList<int>& records = String ? none : RecordFields;
    const QList<int>& mdts = String ? none : MDTFields;
    switch (ImportType) {
    case itCreateRecord:
        offer.Offered = {fcUsername, fcFilename, fcMDTLookup};
        offer.Offered += records;
        offer.Offered += Offset(mdts, kMDTFieldCodeBase);
        offer.Preset = {fcDocumentType};
        break;
    case itModifyRecord:
        offer.Offered = {fcUsername, fcFilename, fcMDTLookup, fcRecordLookup, fcDocumentType};
        // While the map is empty, Record ID already stands in the preset. Once the map's own
        // fields take the preset's place it may be absent from them, so it has to be offered. The
        // other HasFields tests below follow the same pattern.
        if (HasFields)
            offer.Offered.append(fcRecordID);
        offer.Offered += records;
        offer.Preset = {fcRecordID};
        break;
    // MDT IDs go in unshifted here and for the modify case: no record fields share these lists, so
    // there is nothing to confuse them with.
    case itCreateMDTRecord:
        offer.Offered = mdts;
        offer.Offered.append(fcRecordWorkflow);
        break;
    case itModifyMDTRecord:
        offer.Offered = {fcRecordWorkflow, fcRecordID};
        if (HasFields)
            offer.Offered.append(fcMDTLookup);
        offer.Offered += mdts;
        offer.Preset = {fcMDTLookup};
        break;
    case itSyncStudentDocument:
        offer.Offered = records;
        if (!String && HasFields)
            offer.Offered.append(fcDocumentType);
        offer.Preset = {fcRecordLookup, fcMDTLookup, fcDocumentType, fcFilename};
        break;
    case itCampusVueDocument:
    case itCampusVueRevision:
        offer.Offered = records;
        if (HasFields)
            offer.Offered.append(fcFilename);
        // A new document is identified by its lookup and document type, while a revision names an
        // existing record by Record ID, hence the two presets.
        offer.Preset = ImportType == itCampusVueDocument
                           ? QList<int>{fcCampusVueID, fcMDTLookup, fcDocumentType, fcFilename}
                           : QList<int>{fcCampusVueID, fcRecordID, fcFilename};
        break;
    // The delete types end here with an empty offer; ImportTypeNext sends them straight to the
    // name page.
    default:
        break;
    }
    if (String)
        offer.Preset.append(fcString);
    return offer;
}

}  // namespace

TMapFrm::TMapFrm(TMainFrm& Main, QWidget* Parent)
    : TMapWizard(Main, QStringLiteral("MapFrm"), QSize(501, 259), Parent)
{
    // The pages come first because the lines below use the controls they create: TS4LUS1 to
    // TS4LUS3 exist only after BuildLookupPage has run.
    TS1 = BuildTaskPage();
    TS2 = BuildImportTypePage();
    TS3 = BuildFieldPage(QStringLiteral("TS3"), true);
    TS4 = BuildLookupPage();
    TS5 = BuildFieldPage(QStringLiteral("TS5"), false);
    TS6 = BuildNamePage();
    for (QWidget* page : std::initializer_list<QWidget*>{TS1, TS2, TS3, TS4, TS5, TS6})
        PC->addWidget(page);
    // The lookups below get the same TP, so TPComplete has to check which method a reply belongs
    // to.
    TP->OnComplete = [this](const QString& Text, const QStringList&, int ID) { TPComplete(Text, ID); };
    for (TSVLUS* lookup : {TS4LUS1, TS4LUS2, TS4LUS3})
        lookup->TP = TP;
}

QWidget* TMapFrm::BuildTaskPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("TS1"));
    page->setProperty("Title", QStringLiteral(" - Task"));
    TS1RB1 = new QRadioButton(QStringLiteral("&Create Map"), page);
    TS1RB1->setObjectName(QStringLiteral("TS1RB1"));
    TS1RB1->setChecked(true);
    TS1RB2 = new QRadioButton(QStringLiteral("&Modify Map"), page);
    TS1RB2->setObjectName(QStringLiteral("TS1RB2"));
    TS1CB1 = new QComboBox(page);
    TS1CB1->setObjectName(QStringLiteral("TS1CB1"));
    TS1RB3 = new QRadioButton(QStringLiteral("&Delete Map"), page);
    TS1RB3->setObjectName(QStringLiteral("TS1RB3"));
    TS1CB2 = new QComboBox(page);
    TS1CB2->setObjectName(QStringLiteral("TS1CB2"));
    auto* layout = new QVBoxLayout(page);
    for (QWidget* control : std::initializer_list<QWidget*>{TS1RB1, TS1RB2, TS1CB1, TS1RB3, TS1CB2})
        layout->addWidget(control);
    layout->addStretch();
    // The clicked signal comes from the user and not from setChecked, so ShowTaskPage calls
    // TaskRadioClick itself to bring the combos and the button caption into line.
    for (QRadioButton* radio : {TS1RB1, TS1RB2, TS1RB3})
        connect(radio, &QRadioButton::clicked, this, &TMapFrm::TaskRadioClick);
    return page;
}

QWidget* TMapFrm::BuildImportTypePage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("TS2"));
    page->setProperty("Title", QStringLiteral(" - Import Type"));
    auto* layout = new QHBoxLayout(page);
    auto* types = new QVBoxLayout;
    auto* options = new QVBoxLayout;
    layout->addLayout(types);
    layout->addLayout(options);
    // The slots are made first because the buttons are created in page order but stored by type.
    // The third button on the page, for example, is type 5 and goes into slot 4.
    for (int i = 0; i < kImportTypeCaptions.size(); ++i)
        TS2RBs.append(nullptr);
    for (int type : kImportTypeOrder) {
        auto* radio = new QRadioButton(kImportTypeCaptions[type - 1], page);
        radio->setObjectName(kImportTypeNames[type - 1]);
        connect(radio, &QRadioButton::clicked, this, &TMapFrm::ImportTypeRadioClick);
        TS2RBs[type - 1] = radio;
        types->addWidget(radio);
    }
    types->addStretch();
    auto check = [&](const char* Name, const QString& Caption) {
        auto* box = new QCheckBox(Caption, page);
        box->setObjectName(QString::fromLatin1(Name));
        options->addWidget(box);
        return box;
    };
    TS2Chk1 = check("TS2Chk1", QStringLiteral("Use &String instead of UDF map"));
    TS2Chk2 = check("TS2Chk2", QStringLiteral("Create on Lookup Failure"));
    TS2Chk3 = check("TS2Chk3", QStringLiteral("Skip Modified Records"));
    TS2Chk4 = check("TS2Chk4", QStringLiteral("Revisions"));
    TS2Chk5 = check("TS2Chk5", QStringLiteral("Omit 'Date Received'"));
    TS2Chk6 = check("TS2Chk6", QStringLiteral("Doc Status Match"));
    options->addStretch();
    // A revision has no use for this option, so the box follows Revisions while the user clicks.
    // ShowImportTypePage sets the same state when the page is filled, since setChecked raises no
    // clicked signal.
    connect(TS2Chk4, &QCheckBox::clicked, this, [this] { TS2Chk5->setEnabled(!TS2Chk4->isChecked()); });
    return page;
}

TFieldListPage* TMapFrm::BuildFieldPage(const QString& Prefix, bool RecordPage)
{
    auto* page = new TFieldListPage(
        Prefix, RecordPage ? QStringLiteral(" - Record Field Map") : QStringLiteral(" - File Rename Field Map"));
    // The callbacks read state_ when they are called, so one page object gives the right captions
    // and required fields for whatever import type is chosen later.
    page->Caption = [this, RecordPage](int Code) { return FieldCaption(Code, RecordPage); };
    if (RecordPage) {
        page->Required = [this](int Code) { return RequiredField(Code); };
        page->MarkMDTFields = true;
    }
    return page;
}

QWidget* TMapFrm::BuildLookupPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("TS4"));
    auto lookup = [&](const char* Name, const QString& Caption, TKWSVLUSStyle Style, TKWUDFType Type) {
        return NewMapLookup(page, QString::fromLatin1(Name), Caption, Style, Type);
    };
    TS4LUS1 = lookup("TS4LUS1", QStringLiteral("MDT Lookup"), TKWSVLUSStyle::LUSStyleUDF, TKWUDFType::UDFType_MDT);
    TS4LUS2 = lookup("TS4LUS2", QStringLiteral("Record Lookup"), TKWSVLUSStyle::LUSStyleUDF, TKWUDFType::UDFType_NonMDT);
    TS4LUS3 = lookup("TS4LUS3", QStringLiteral("Document Type"), TKWSVLUSStyle::LUSStyleDocumentType,
                     TKWUDFType::UDFType_All);
    auto* layout = new QVBoxLayout(page);
    for (TSVLUS* control : {TS4LUS1, TS4LUS2, TS4LUS3})
        layout->addWidget(control);
    layout->addStretch();
    return page;
}

QWidget* TMapFrm::BuildNamePage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("TS6"));
    page->setProperty("Title", QStringLiteral(" - Map Name"));
    auto* nameLbl = new QLabel(QStringLiteral("Map Name:"), page);
    TS6LUS1 = new QLineEdit(page);
    TS6LUS1->setObjectName(QStringLiteral("TS6LUS1"));
    nameLbl->setBuddy(TS6LUS1);
    RWFLbl = new QLabel(QStringLiteral("Record Workflow:"), page);
    RWFLbl->setObjectName(QStringLiteral("RWFLbl"));
    auto* workflows = new TSVDropDownCombo(page);
    // The workflows are requested when the list is opened, so the box stays empty until then.
    workflows->OnDropDown = [this] { RWFCBDropDown(); };
    RWFCB = workflows;
    RWFCB->setObjectName(QStringLiteral("RWFCB"));
    RWFLbl->setBuddy(RWFCB);
    auto* layout = new QVBoxLayout(page);
    for (QWidget* control : std::initializer_list<QWidget*>{nameLbl, TS6LUS1, RWFLbl, RWFCB})
        layout->addWidget(control);
    layout->addStretch();
    return page;
}

void TMapFrm::showEvent(QShowEvent* Event)
{
    QDialog::showEvent(Event);
    // A dialog can get a show event more than once. Only the first page with no task chosen counts
    // as a fresh start; anything else keeps the work in progress.
    if (PC->currentWidget() != TS1 || state_.Chosen != TMapWizardState::Task::None)
        return;
    TakeSession();
    state_ = {};
    const bool school = main_.SchoolEdition;
    // These two types are for the school edition. Their buttons are hidden rather than left out,
    // so TS2RBs keeps its indexing by type.
    TS2RBs[itSyncStudentDocument - 1]->setVisible(school);
    TS2RBs[itCampusVueDocument - 1]->setVisible(school);
    ShowPage(TS1);
}

// Shows a page and refills it from state_.Map each time, so a page reached by Back shows what was
// last stored by a Next handler.
void TMapFrm::ShowPage(QWidget* Page)
{
    PC->setCurrentWidget(Page);
    BackBtn->setVisible(Page != TS1);
    if (Page == TS1)
        ShowTaskPage();
    else if (Page == TS2)
        ShowImportTypePage();
    else if (Page == TS3)
        ShowRecordFieldPage();
    else if (Page == TS4)
        ShowLookupPage();
    else if (Page == TS5)
        ShowRenamePage();
    else
        ShowNamePage();
    // This comes after the page has filled itself because ShowLookupPage rewrites its Title
    // property to match the lookups it shows.
    ShowTitleOf(Page);
}

void TMapFrm::SetNextCaption(const QString& Caption)
{
    NextBtn->setText(Caption);
}

void TMapFrm::NextBtnClick()
{
    QWidget* page = PC->currentWidget();
    if (page == TS1)
        TaskNext();
    else if (page == TS2)
        ImportTypeNext();
    else if (page == TS3)
        RecordFieldNext();
    else if (page == TS4)
        LookupNext();
    else if (page == TS5)
        RenameNext();
    else
        NameFinish();
}

void TMapFrm::BackBtnClick()
{
    // Any page that can be reached by Back is followed by another, so a Finish caption set on the
    // way forward is undone here. Nothing on the page being left is stored: edits made since the
    // last Next are dropped.
    SetNextCaption(kNext);
    QWidget* page = PC->currentWidget();
    const int type = state_.Map.ImportType;
    if (page == TS2) {
        ShowPage(TS1);
    } else if (page == TS3) {
        ShowPage(TS2);
    } else if (page == TS4) {
        ShowPage(TS3);
    } else if (page == TS5) {
        // The lookup page is stepped back to only if the map has a lookup field; otherwise
        // RecordFieldNext came here directly from the field page.
        ShowPage(MapHolds(fcMDTLookup) || MapHolds(fcRecordLookup) ? TS4 : TS3);
    } else if (page == TS6) {
        // Mirrors the three ways to the name page that skip the rename page. For example, an MDT
        // modify map with Record ID went from page 3 to page 6, while one with MDT Lookup passed
        // page 4.
        if (type == itCreateMDTRecord)
            ShowPage(TS3);
        else if (type == itModifyMDTRecord)
            ShowPage(MapHolds(fcRecordID) ? TS3 : TS4);
        else if (type == itDeleteRecord || type == itDeleteMDTRecord)
            ShowPage(TS2);
        else
            ShowPage(TS5);
    }
}

// Page 1: the task.

void TMapFrm::ShowTaskPage()
{
    // After a Back the lists stay as they were, which keeps the user's choice of map.
    if (state_.Chosen != TMapWizardState::Task::None)
        return;
    TS1CB1->clear();
    TS1CB2->clear();
    // Map numbers start at 1, which leaves 0 free to mean no map. Deleted maps keep their place in
    // the table and are only passed over here.
    for (int i = 1; i <= main_.BatchMaps.Count; ++i) {
        if (main_.BatchMaps[i].Deleted)
            continue;
        TS1CB1->addItem(main_.BatchMaps[i].Name);
        TS1CB2->addItem(main_.BatchMaps[i].Name);
    }
    // Preselects the last map in the table. With no maps this gives -1, which is no selection in a
    // combo box.
    TS1CB1->setCurrentIndex(TS1CB1->count() - 1);
    TS1CB2->setCurrentIndex(TS1CB2->count() - 1);
    const bool anyMap = TS1CB1->count() > 0;
    TS1RB2->setVisible(anyMap);
    TS1RB3->setVisible(anyMap);
    TaskRadioClick();
}

void TMapFrm::TaskRadioClick()
{
    TS1CB1->setVisible(TS1RB2->isChecked());
    TS1CB2->setVisible(TS1RB3->isChecked());
    SetNextCaption(TS1RB3->isChecked() ? kFinish : kNext);
    if (TS1RB2->isChecked())
        TS1CB1->setFocus();
    else if (TS1RB3->isChecked())
        TS1CB2->setFocus();
}

void TMapFrm::TaskNext()
{
    // Deletion ends the wizard on this page; the working copy in state_ plays no part in it.
    if (TS1RB3->isChecked()) {
        const QString name = TS1CB2->currentText();
        if (!platform::Dialogs::askYesNo(QStringLiteral("Are you sure you want to delete the map '") + name
                                             + QStringLiteral("'") + QStringLiteral("?"),
                                         this, true))
            return;
        const int number = MapIndexByName(main_.BatchMaps, name);
        if (number > 0) {
            // The entry is marked and not removed, so the numbers of the other maps stay the same.
            main_.BatchMaps[number].Deleted = true;
            SaveMaps(main_.SettingsKey(), TMapTable::Batch, main_.BatchMaps);
        }
        accept();
        return;
    }
    if (TS1RB2->isChecked()) {
        // Choosing Next again after a Back loads the stored map afresh and drops the edits made to
        // the earlier copy. BatchMaps itself is untouched until NameFinish, so closing the wizard
        // midway changes nothing.
        state_ = {};
        state_.Chosen = TMapWizardState::Task::Modify;
        state_.MapNumber = MapIndexByName(main_.BatchMaps, TS1CB1->currentText());
        if (state_.MapNumber > 0)
            state_.Map = main_.BatchMaps[state_.MapNumber];
    } else {
        state_.Chosen = TMapWizardState::Task::Create;
        state_.MapNumber = 0;
    }
    ShowPage(TS2);
}

// Page 2: the import type.

void TMapFrm::ShowImportTypePage()
{
    const Hopperly_Map& map = state_.Map;
    for (QRadioButton* radio : TS2RBs) {
        // Qt does not let the checked button of an exclusive group be unchecked by
        // setChecked(false), so exclusivity is lifted while the button is cleared.
        radio->setAutoExclusive(false);
        radio->setChecked(false);
        radio->setAutoExclusive(true);
    }
    // A revision has no button of its own: it is shown as the CampusVue document button with the
    // Revisions box ticked, and ImportTypeNext joins the two again.
    const int type = map.ImportType == itCampusVueRevision ? itCampusVueDocument : map.ImportType;
    // A type outside the buttons' range leaves all of them clear. CheckedImportType then gives 0
    // and Next does nothing until the user picks one.
    if (type >= 1 && type <= TS2RBs.size())
        TS2RBs[type - 1]->setChecked(true);
    TS2Chk1->setChecked(map.FieldMapType == fmtString);
    TS2Chk2->setEnabled(map.ImportType == itModifyMDTRecord);
    TS2Chk2->setChecked(map.ModifyMDT_CreateOnLUFail);
    TS2Chk3->setEnabled(map.ImportType == itModifyRecord);
    TS2Chk3->setChecked(map.ModifyRec_SkipModifiedRecs);
    TS2Chk4->setEnabled(type == itCampusVueDocument);
    TS2Chk4->setChecked(map.ImportType == itCampusVueRevision);
    TS2Chk5->setEnabled(map.ImportType == itCampusVueDocument);
    TS2Chk5->setChecked(map.Omit_DR);
    // Even when hidden, the box carries the map's value, so ImportTypeNext writes back the same
    // setting it was given.
    TS2Chk6->setVisible(!main_.DocStatusRestriction.isEmpty());
    TS2Chk6->setChecked(map.DocStatusMatch);
}

// Returns the type, counted from 1, or 0 when no button is checked.
int TMapFrm::CheckedImportType() const
{
    for (int i = 0; i < TS2RBs.size(); ++i) {
        if (TS2RBs[i]->isChecked())
            return i + 1;
    }
    return 0;
}

// Enables the options that belong to the clicked type and moves the focus to them. The last one
// enabled wins: for a CampusVue document without Revisions the focus goes to TS2Chk4 and ends on
// TS2Chk5.
void TMapFrm::ImportTypeRadioClick()
{
    const int type = CheckedImportType();
    auto enable = [](QCheckBox* Box, bool On) {
        Box->setEnabled(On);
        if (On)
            Box->setFocus();
    };
    enable(TS2Chk3, type == itModifyRecord);
    enable(TS2Chk2, type == itModifyMDTRecord);
    enable(TS2Chk4, type == itCampusVueDocument);
    enable(TS2Chk5, type == itCampusVueDocument && !TS2Chk4->isChecked());
}

void TMapFrm::ImportTypeNext()
{
    Hopperly_Map& map = state_.Map;
    int checked = CheckedImportType();
    if (checked == 0)
        return;
    if (checked == itCampusVueDocument && TS2Chk4->isChecked())
        checked = itCampusVueRevision;
    const int newFieldMapType = TS2Chk1->isChecked() ? fmtString : fmtUDF;
    const int button = CheckedImportType();
    // A stored revision counts as unchanged only if its button and the Revisions box are both
    // still on. For other types the button number is compared, but just for types that have a
    // field map; the delete types 5 and 6 and a map with no type yet are left out of the list.
    const bool typeChanged =
        map.ImportType == itCampusVueRevision
            ? button != itCampusVueDocument || !TS2Chk4->isChecked()
            : QList<int>{1, 2, 3, 4, 7, 8}.contains(map.ImportType) && button != map.ImportType;
    // A map whose field type is neither of the two has not been through this page with a choice,
    // so picking one is not a change.
    const bool mapTypeChanged = (map.FieldMapType == fmtString || map.FieldMapType == fmtUDF)
                                && map.FieldMapType != newFieldMapType;
    // The old field codes may not fit the new choice. Turning a type 1 map into type 2, for
    // example, empties the list, and page 3 then opens with the Record ID preset of type 2.
    if (typeChanged || mapTypeChanged)
        map.RecFields.clear();
    map.ImportType = checked;
    map.FieldMapType = newFieldMapType;
    map.ModifyMDT_CreateOnLUFail = TS2Chk2->isChecked();
    map.ModifyRec_SkipModifiedRecs = TS2Chk3->isChecked();
    map.Omit_DR = TS2Chk5->isChecked();
    map.DocStatusMatch = TS2Chk6->isChecked();
    if (checked == itDeleteRecord || checked == itDeleteMDTRecord) {
        SetNextCaption(kFinish);
        ShowPage(TS6);
    } else {
        ShowPage(TS3);
    }
}

// Page 3: the record field map.

void TMapFrm::ShowRecordFieldPage()
{
    const Hopperly_Map& map = state_.Map;
    const bool string = map.FieldMapType == fmtString;
    const TFieldOffer offer = RecordFieldOffer(map.ImportType, string, !map.RecFields.isEmpty(),
                                               UDFIDs(main_.UDFsGrid()), UDFIDs(main_.MDTUDFsGrid()));
    QList<int> selected = map.RecFields.isEmpty() ? offer.Preset : FieldCodes(map.RecFields);
    // Only this type mixes record fields with shifted MDT codes. The sort keeps the order within
    // both groups: base+5, 12, base+7 becomes 12, base+5, base+7.
    if (map.ImportType == itCreateRecord && !string) {
        // The map's MDT fields stand after its record and pseudo fields.
        QList<int> mdts;
        for (int code : selected) {
            if (code > kMDTFieldCodeBase)
                mdts.append(code);
        }
        selected.removeIf([](int code) { return code > kMDTFieldCodeBase; });
        selected += mdts;
    }
    TS3->Fill(offer.Offered, selected);
}

// Returns true when Next must be refused, which is the case with neither identifier and also with
// both: exactly one is allowed. The messages name 'Record ID' outright, so RequiredA has to be
// fcRecordID, as in both calls.
bool TMapFrm::IdentifiersMissing(int RequiredA, int RequiredB, const QString& CaptionB)
{
    const bool a = MapHolds(RequiredA);
    const bool b = MapHolds(RequiredB);
    if (!a && !b) {
        Tell(QStringLiteral("An Identifier Field is required.  Please assign either 'Record ID' or '") + CaptionB
             + QStringLiteral("'."));
        return true;
    }
    if (a && b) {
        Tell(QStringLiteral("Only one Identifier Field is permitted.  Please remove either 'Record ID' or '") + CaptionB
             + QStringLiteral("'."));
        return true;
    }
    return false;
}

void TMapFrm::RecordFieldNext()
{
    Hopperly_Map& map = state_.Map;
    // Stored before any check because MapHolds reads state_.Map and not the page. A refused Next
    // therefore still leaves the new selection in the working copy.
    map.RecFields = TS3->SelectedCodes();
    const bool lookups = MapHolds(fcMDTLookup) || MapHolds(fcRecordLookup);
    switch (map.ImportType) {
    case itCreateRecord:
        if (MapHolds(fcMDTLookup))
            return ShowPage(TS4);
        // The lookup page is skipped, so a lookup field chosen on an earlier pass is cleared here;
        // LookupNext would otherwise be the one to replace it.
        map.MDTLookup_UDF = 0;
        return ShowPage(TS5);
    case itModifyRecord:
        if (IdentifiersMissing(fcRecordID, fcRecordLookup, QStringLiteral("Record Lookup")))
            return;
        // Exactly one identifier is held at this point, so a missing Record Lookup means Record ID
        // is in use. That already names one record, which leaves a document type nothing to
        // restrict.
        if (MapHolds(fcDocumentType) && !MapHolds(fcRecordLookup)) {
            Tell(QStringLiteral("'Document Type Restriction' is dependent upon 'Record Lookup'.  Please replace 'Record "
                                "ID' with 'Record Lookup'."));
            return;
        }
        if (lookups)
            return ShowPage(TS4);
        map.MDTLookup_UDF = 0;
        return ShowPage(TS5);
    case itCreateMDTRecord:
        SetNextCaption(kFinish);
        return ShowPage(TS6);
    case itModifyMDTRecord:
        if (IdentifiersMissing(fcRecordID, fcMDTLookup, QStringLiteral("MDT Lookup")))
            return;
        // With Record ID as the identifier there is nothing to look up, and MDT modify maps have
        // no rename page, so the name comes next.
        if (MapHolds(fcMDTLookup))
            return ShowPage(TS4);
        map.MDTLookup_UDF = 0;
        SetNextCaption(kFinish);
        return ShowPage(TS6);
    case itSyncStudentDocument:
    case itCampusVueDocument:
        return ShowPage(TS4);
    case itCampusVueRevision:
        return ShowPage(TS5);
    default:
        return;
    }
}

// Page 4: the lookup fields and the document type.

void TMapFrm::ShowLookupPage()
{
    const Hopperly_Map& map = state_.Map;
    const bool mdt = MapHolds(fcMDTLookup);
    const bool rec = MapHolds(fcRecordLookup);
    // A student document map either takes its document type from a field or needs one fixed type
    // for the whole map, which is asked for here.
    const bool dt = map.ImportType == itSyncStudentDocument && !MapHolds(fcDocumentType);
    TS4LUS1->setVisible(mdt);
    TS4LUS2->setVisible(rec);
    TS4LUS3->setVisible(dt);
    ShowMapLookup(TS4LUS1, map.MDTLookup_UDF, FieldNameOrDeleted(main_.MDTUDFsGrid(), map.MDTLookup_UDF));
    ShowMapLookup(TS4LUS2, map.RecLookup_UDF, FieldNameOrDeleted(main_.UDFsGrid(), map.RecLookup_UDF));
    ShowMapLookup(TS4LUS3, map.DT, DocumentTypeNameOrDeleted(main_.DTsGrid(), map.DT));
    QStringList shown;
    if (mdt)
        shown << QStringLiteral("MDT Lookup");
    if (rec)
        shown << QStringLiteral("Rec Lookup");
    if (dt)
        shown << QStringLiteral("Document Type");
    TS4->setProperty("Title", MapLookupTitle(shown));
    FocusFirstShown({TS4LUS1, TS4LUS2, TS4LUS3});
}

void TMapFrm::LookupNext()
{
    if (MapLookupMissing({{TS4LUS1, QStringLiteral("An MDT Lookup UDF must be assigned to the map.")},
                          {TS4LUS2, QStringLiteral("A Record Lookup UDF must be assigned to the map.")},
                          {TS4LUS3, QStringLiteral("A Document Type must be assigned to the map.")}},
                         this))
        return;
    Hopperly_Map& map = state_.Map;
    map.MDTLookup_UDF = ChosenMapLookup(TS4LUS1);
    map.RecLookup_UDF = ChosenMapLookup(TS4LUS2);
    map.DT = ChosenMapLookup(TS4LUS3);
    // MDT modify maps skip the rename page, just as they do in RecordFieldNext when Record ID is
    // used.
    if (map.ImportType == itModifyMDTRecord) {
        SetNextCaption(kFinish);
        ShowPage(TS6);
    } else {
        ShowPage(TS5);
    }
}

// Page 5: the file rename field map.

void TMapFrm::ShowRenamePage()
{
    QList<int> offered = {fcDocumentType, fcClassificationInheritance};
    offered += UDFIDs(main_.UDFsGrid());
    // MDT IDs are offered here without the shift used on page 3. FieldCaption allows for this by
    // trying the record fields first and then the MDT fields.
    offered += UDFIDs(main_.MDTUDFsGrid());
    TS5->Fill(offered, FieldCodes(state_.Map.DocRenameFields));
}

void TMapFrm::RenameNext()
{
    // There is no check: a map may have no rename fields at all.
    state_.Map.DocRenameFields = TS5->SelectedCodes();
    SetNextCaption(QStringLiteral("Finish"));
    ShowPage(TS6);
}

// Page 6: the name, and Finish.

void TMapFrm::ShowNamePage()
{
    TS6LUS1->setText(state_.Map.Name);
    TS6LUS1->setFocus();
    // A record workflow applies to MDT records alone; NameFinish stores 0 for maps whose box is
    // hidden here.
    const bool workflow = state_.Map.ImportType == itCreateMDTRecord || state_.Map.ImportType == itModifyMDTRecord;
    RWFLbl->setVisible(workflow);
    RWFCB->setVisible(workflow);
}

void TMapFrm::NameFinish()
{
    const QString name = TS6LUS1->text().trimmed();
    if (name.isEmpty()) {
        Tell(QStringLiteral("A name must be assigned to the map."));
        return;
    }
    const int existing = MapIndexByName(main_.BatchMaps, name);
    // A map being modified may keep its own name, since the match is then its own number. For a
    // new map MapNumber is 0, so any match is refused.
    if (existing > 0 && existing != state_.MapNumber) {
        Tell(QStringLiteral("A map with the name '") + name + QStringLiteral("'")
             + QStringLiteral(" already exists.  Map names must be unique."));
        return;
    }
    Hopperly_Map& map = state_.Map;
    map.Name = name;
    const int item = RWFCB->currentIndex();
    // Rows of the box and entries of rwfIDs_ share an index. Row 0 is the blank one with ID 0, and
    // the bounds check covers a box with no selection, where the index is -1.
    map.RWFID = !RWFCB->isHidden() && item >= 0 && item < rwfIDs_.size() ? rwfIDs_[item] : 0;
    map.Deleted = false;
    map.RevisionControl = false;
    // A modified map goes back to its own slot and keeps its number. If TaskNext found no map by
    // the chosen name, MapNumber is 0 and the map is added as a new one.
    if (state_.Chosen == TMapWizardState::Task::Modify && state_.MapNumber > 0)
        main_.BatchMaps[state_.MapNumber] = map;
    else
        main_.BatchMaps.Append(map);
    SaveMaps(main_.SettingsKey(), TMapTable::Batch, main_.BatchMaps);
    accept();
}

// The record workflow list.

void TMapFrm::RWFCBDropDown()
{
    TP->Server.Method = TKWMethod::MethodEnumRWFs;
    TP->Server.MethodText = QStringLiteral("EnumRWFs");
    // The request object is shared with the lookups, so parameters and headers are emptied before
    // sending to keep those of an earlier request out of this one.
    TP->PostParams.clear();
    TP->Server.RequestHeaders.clear();
    TP->GetData();
}

void TMapFrm::TPComplete(const QString& ResponseText, int ID)
{
    (void)ID;
    // Replies to other methods are passed over, and an empty list leaves the box as it is.
    if (TP->Server.Method != TKWMethod::MethodEnumRWFs || IsEmptyListReply(ResponseText))
        return;
    RWFCB->clear();
    rwfIDs_.clear();
    // The blank row lets the user choose no workflow. Both lists must grow together, because
    // NameFinish uses the row number as the index into rwfIDs_.
    RWFCB->addItem(QString());
    rwfIDs_.append(0);
    // The reply is a list whose items are lists themselves, with the ID first and the name second.
    // A row of 12,Approval adds the item Approval and the ID 12. A missing name becomes an empty
    // item, and an ID that is not a number becomes 0.
    for (const QString& row : ReadCommaText(ResponseText)) {
        const QStringList cells = ReadCommaText(row);
        RWFCB->addItem(cells.value(1));
        rwfIDs_.append(cells.value(0).toInt());
    }
}

// The field lists.

QString TMapFrm::FieldCaption(int Code, bool RecordPage) const
{
    // Negative codes are pseudo fields. Type 0 is passed for the rename page so that their
    // captions there do not depend on the import type.
    if (Code < 0)
        return PseudoFieldCaption(Code, RecordPage ? state_.Map.ImportType : 0);
    QString name;
    // Tested before the import type because a shifted code can only be an MDT field, whatever map
    // it stands in.
    if (Code > kMDTFieldCodeBase)
        name = UDFNameByID(main_.MDTUDFsGrid(), int(Code - kMDTFieldCodeBase));
    else if (state_.Map.ImportType == itCreateMDTRecord || state_.Map.ImportType == itModifyMDTRecord)
        name = UDFNameByID(RecordPage ? main_.MDTUDFsGrid() : main_.UDFsGrid(), Code);
    else
        name = UDFNameByID(main_.UDFsGrid(), Code);
    // Rename codes carry no mark of their list. If a record field and an MDT field had the same
    // ID, the record field's name would be shown.
    if (name.isEmpty() && !RecordPage)
        name = UDFNameByID(main_.MDTUDFsGrid(), Code);
    // A map can outlive a field it refers to; the code stays in the map and is shown with this
    // text.
    return name.isEmpty() ? QStringLiteral("[UDF Deleted]") : name;
}

bool TMapFrm::RequiredField(int Code) const
{
    const int type = state_.Map.ImportType;
    if (Code == fcString)
        return true;
    // Modify maps use the document type as an optional restriction, and student document maps can
    // have it fixed on page 4 instead, so neither type requires the field.
    if (Code == fcDocumentType && type != itModifyRecord && type != itSyncStudentDocument)
        return true;
    if (type == itSyncStudentDocument)
        return Code != fcDocumentType;
    // The pseudo fields of both CampusVue types are required, with one exception: the file name
    // may be left out of a document map but not out of a revision map.
    if (type == itCampusVueDocument || type == itCampusVueRevision)
        return Code < 0 && !(type == itCampusVueDocument && Code == fcFilename);
    return false;
}

// RecFields keeps the codes as text, so the code is converted and compared as a whole entry. On
// page 3 this sees a new selection only after RecordFieldNext has stored it.
bool TMapFrm::MapHolds(int Code) const
{
    return state_.Map.RecFields.contains(QString::number(Code));
}

void TMapFrm::Tell(const QString& Text)
{
    platform::Dialogs::tellTopMost(platform::DialogIcon::Information, Text, this);
}

}  // namespace service
