/*
 * Runs a two-page wizard over a working copy of the Ultra 2 field map. The first showing loads
 * map_ and opens the field page; Next stores the chosen fields in map_ and opens the lookup page,
 * whose pickers depend on those fields. Finish checks the pickers, copies the edited members into
 * the main window's first map, saves the table and closes the dialog. Until then the changes stay
 * in map_.
 */
#include "FieldFrm.h"

#include "MainFrm.h"
#include "MapLookups.h"
#include "ServiceLookups.h"
#include "SVLUS.h"
#include "SVTP.h"

#include <QCheckBox>
#include <QLoggingCategory>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace service {

Q_DECLARE_LOGGING_CATEGORY(lcImport)

namespace {

const QString kNext = QStringLiteral("&Next");
const QString kMDTLookup = QStringLiteral("MDT Lookup");
const QString kDocumentType = QStringLiteral("Document Type");

}  // namespace

TFieldFrm::TFieldFrm(TMainFrm& Main, QWidget* Parent)
    : TMapWizard(Main, QStringLiteral("FieldFrm"), QSize(509, 260), Parent)
{
    TS3 = new TFieldListPage(QStringLiteral("TS3"), QStringLiteral(" - Record Field Map"));
    TS3->Caption = [this](int Code) { return FieldCaption(Code); };
    // MDT Lookup cannot be taken off the selected list again, and the lookup page shows its picker
    // only while that code is among the fields.
    TS3->Required = [](int Code) { return Code == fcMDTLookup; };
    TS4 = BuildLookupPage();
    PC->addWidget(TS3);
    PC->addWidget(TS4);
    BackBtn->setVisible(false);
    // The pickers ask on the wizard's request component, whose replies need nothing more.
    for (TSVLUS* lookup : {TS4LUS1, TS4LUS3})
        lookup->TP = TP;
}

QWidget* TFieldFrm::BuildLookupPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("TS4"));
    TS4LUS1 = NewMapLookup(page, QStringLiteral("TS4LUS1"), kMDTLookup, TKWSVLUSStyle::LUSStyleUDF,
                           TKWUDFType::UDFType_MDT);
    TS4LUS3 = NewMapLookup(page, QStringLiteral("TS4LUS3"), kDocumentType, TKWSVLUSStyle::LUSStyleDocumentType,
                           TKWUDFType::UDFType_All);
    TS4Chk1 = new QCheckBox(QStringLiteral("Revision Control"), page);
    TS4Chk1->setObjectName(QStringLiteral("TS4Chk1"));
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(TS4LUS1);
    layout->addWidget(TS4LUS3);
    layout->addWidget(TS4Chk1);
    layout->addStretch();
    return page;
}

void TFieldFrm::showEvent(QShowEvent* Event)
{
    QDialog::showEvent(Event);
    // A dialog can get further show events, for instance after being hidden. Loading again would
    // replace map_ and lose what the user has changed so far.
    if (shown_)
        return;
    shown_ = true;
    TakeSession();
    map_ = main_.Ultra2FieldMap();
    ShowPage(TS3);
}

bool TFieldFrm::EditsMap() const
{
    return map_.ImportType == itCreateRecord && map_.FieldMapType == fmtUDF;
}

// Codes below zero are the fixed pseudo fields, whose wording can depend on the import type; other
// codes are looked up as IDs in the UDF grid.
QString TFieldFrm::FieldCaption(int Code) const
{
    return Code < 0 ? PseudoFieldCaption(Code, map_.ImportType) : FieldNameOrDeleted(main_.UDFsGrid(), Code);
}

void TFieldFrm::ShowPage(QWidget* Page)
{
    PC->setCurrentWidget(Page);
    if (Page == TS3)
        ShowFieldPage();
    else
        ShowLookupPage();
    ShowTitleOf(Page);
}

void TFieldFrm::ShowFieldPage()
{
    if (!EditsMap()) {
        TS3->Fill({}, {});
        return;
    }
    const QList<int> selected = FieldCodes(map_.RecFields);
    // The full choice may include fields already selected, since Fill leaves those out of the
    // available list.
    QList<int> offered = {fcMDTLookup, fcDocumentType};
    offered += UDFIDs(main_.UDFsGrid());
    TS3->Fill(offered, selected);
}

void TFieldFrm::ShowLookupPage()
{
    // The two tests are opposite. The MDT picker is needed when the file name carries a lookup
    // value, but a document type is picked here only when the file name does not supply one. With
    // MDT Lookup and Document Type both selected, just the MDT picker shows.
    const bool mdt = map_.RecFields.contains(QString::number(fcMDTLookup));
    const bool dt = !map_.RecFields.contains(QString::number(fcDocumentType));
    TS4LUS1->setVisible(mdt);
    TS4LUS3->setVisible(dt);
    ShowMapLookup(TS4LUS1, map_.MDTLookup_UDF, FieldNameOrDeleted(main_.MDTUDFsGrid(), map_.MDTLookup_UDF));
    ShowMapLookup(TS4LUS3, map_.DT, DocumentTypeNameOrDeleted(main_.DTsGrid(), map_.DT));
    TS4Chk1->setChecked(map_.RevisionControl);
    QStringList shown;
    if (mdt)
        shown << kMDTLookup;
    if (dt)
        shown << kDocumentType;
    shown << TS4Chk1->text();
    // The title names the controls now visible, so it is rebuilt at each showing, before ShowPage
    // calls ShowTitleOf.
    TS4->setProperty("Title", MapLookupTitle(shown));
    FocusFirstShown({TS4LUS1, TS4LUS3});
}

void TFieldFrm::NextBtnClick()
{
    if (PC->currentWidget() == TS3)
        FieldNext();
    else
        Finish();
}

void TFieldFrm::FieldNext()
{
    // A map of another kind can only come from the settings store; its lists stay empty, and
    // going on would store it with no fields at all.
    if (!EditsMap()) {
        qCWarning(lcImport).noquote() << "Ultra 2 field map: import type" << map_.ImportType << "and field map type"
                                      << map_.FieldMapType << "are not this wizard's to edit";
        return;
    }
    // This must come before ShowPage, because ShowLookupPage decides from RecFields which pickers
    // to show.
    map_.RecFields = TS3->SelectedCodes();
    NextBtn->setText(QStringLiteral("&Finish"));
    BackBtn->setVisible(true);
    ShowPage(TS4);
}

// ShowPage refills the lists from map_.RecFields, which FieldNext stored, so the chosen fields
// come back in their order.
void TFieldFrm::BackBtnClick()
{
    NextBtn->setText(kNext);
    BackBtn->setVisible(false);
    ShowPage(TS3);
}

void TFieldFrm::Finish()
{
    if (MapLookupMissing({{TS4LUS1, QStringLiteral("An MDT Lookup UDF must be assigned to the map.")},
                          {TS4LUS3, QStringLiteral("A Document Type must be assigned to the map.")}},
                         this))
        return;
    map_.MDTLookup_UDF = ChosenMapLookup(TS4LUS1);
    map_.DT = ChosenMapLookup(TS4LUS3);
    map_.RevisionControl = TS4Chk1->isChecked();
    map_.Deleted = false;
    // This is a reference to the window's own table, so the assignments below take effect there
    // before SaveMaps runs.
    Hopperly_Maps& maps = main_.Ultra2Maps;
    // An empty table first gets the whole working copy, so that maps[1] exists below; the table
    // counts from 1.
    if (maps.Count < 1)
        maps.Append(map_);
    // Only what this wizard edits changes; the rest of map 1 stays as it was.
    Hopperly_Map& first = maps[1];
    first.MDTLookup_UDF = map_.MDTLookup_UDF;
    first.RecFields = map_.RecFields;
    first.ImportType = map_.ImportType;
    first.FieldMapType = map_.FieldMapType;
    first.DT = map_.DT;
    first.RevisionControl = map_.RevisionControl;
    first.Deleted = false;
    SaveMaps(main_.SettingsKey(), TMapTable::Ultra2, maps);
    accept();
}

}  // namespace service
