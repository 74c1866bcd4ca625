/*
 * Files documents whose names carry a barcode. ProcessFile splits the name into two IDs and asks
 * the server for a matching record; StoreReplyHeaders and StoreReply put the answers into
 * Tab.Vars. Without a match a new record is created and the file uploaded to it. With one,
 * AddToRecord adds the file, stores it as a revision or replacement, or sets it aside, depending
 * on the chosen handling and document types. The methods return an empty text for success and a
 * message for failure.
 */
#include "BarcodeSource.h"

#include "CommaText.h"
#include "ServiceUtils.h"
#include "SVTKWFiles.h"
#include "SVTKWText.h"
#include "SVTP.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QListWidget>
#include <QLoggingCategory>
#include <QRadioButton>
#include <QVBoxLayout>

namespace service {

Q_LOGGING_CATEGORY(lcBarcode, "stavlin.service.barcode")

namespace {

// The settings key under which the designated types are both loaded and saved.
const QString kDTs = QStringLiteral("DTs");
const QString kIgnored = QStringLiteral(".Ignored");
// How many names a file to be set aside tries before it stays where it is.
constexpr int kIgnoredNames = 1000;

QRadioButton* NewRadioButton(QWidget* Parent, const char* Name, const QString& Caption, bool Checked = false)
{
    auto* button = new QRadioButton(Caption, Parent);
    button->setObjectName(QLatin1String(Name));
    button->setChecked(Checked);
    return button;
}

}  // namespace

// The first underscore splits the name: the stem "12_34Dupe2" gives MDTID "12" and DTID "34".
// Without an underscore MDTID stays empty and the type starts at the second character.
TBarcodeName ReadBarcodeName(const QString& FileName)
{
    const QString stem = ExtractFileNameNoExt(FileName);
    const qsizetype underscore = stem.indexOf(u'_');
    TBarcodeName name;
    name.MDTID = underscore < 0 ? QString() : stem.left(underscore);
    const QString rest = stem.mid(underscore < 0 ? 1 : underscore + 1);
    // Only the name's own "dupe" ends the type, in any letter case: a folder called "Dupes" must
    // not take the type from every file in it.
    const qsizetype dupe = rest.indexOf(QLatin1String("dupe"), 0, Qt::CaseInsensitive);
    name.DTID = dupe < 0 ? rest : rest.left(dupe);
    return name;
}

// For "a.pdf" it tries "a.pdf.Ignored", then "a.pdf (2).Ignored" and so on up to 1000. An empty
// result means that all of them are taken.
QString IgnoredName(const QString& Path)
{
    for (int n = 1; n <= kIgnoredNames; ++n) {
        const QString candidate =
            n == 1 ? Path + kIgnored : Path + QStringLiteral(" (") + QString::number(n) + u')' + kIgnored;
        // exists() follows links and is false for one whose target is gone, so such a link is
        // tested for separately.
        if (!QFileInfo::exists(candidate) && !QFileInfo(candidate).isSymLink())
            return candidate;
    }
    return {};
}

void TBarcodeSource::BuildControls(TSourceTab& Tab, QVBoxLayout& Layout)
{
    BCGB1 = new QGroupBox(QStringLiteral("Document Handling"), &Tab);
    BCGB1->setObjectName(QStringLiteral("BCGB1"));
    auto* handling = new QVBoxLayout(BCGB1);
    BCDHRB1 = NewRadioButton(BCGB1, "BCDHRB1", QStringLiteral("New Document"), true);
    BCDHRB2 = NewRadioButton(BCGB1, "BCDHRB2", QStringLiteral("Revision"));
    BCDHRB3 = NewRadioButton(BCGB1, "BCDHRB3", QStringLiteral("Replacement"));
    BCDHRB4 = NewRadioButton(BCGB1, "BCDHRB4", QStringLiteral("Ignore"));
    for (QRadioButton* button : HandlingButtons()) {
        handling->addWidget(button);
        // The tab is the connection's context, so the handler is disconnected when the tab is
        // destroyed.
        QObject::connect(button, &QRadioButton::clicked, &Tab, [this, &Tab] { BCDHRBClick(Tab); });
    }

    // The inner box gives its two buttons a parent of their own. Under BCGB1 directly they would
    // be exclusive with the four handling buttons.
    BCGB2 = new QGroupBox(QStringLiteral("Document Types"), BCGB1);
    BCGB2->setObjectName(QStringLiteral("BCGB2"));
    auto* types = new QVBoxLayout(BCGB2);
    BCDTRB1 = NewRadioButton(BCGB2, "BCDTRB1", QStringLiteral("All Document Types"), true);
    BCDTRB2 = NewRadioButton(BCGB2, "BCDTRB2", QStringLiteral("Designated Document Types"));
    auto* list = new TMouseUpListWidget(BCGB2);
    list->setObjectName(QStringLiteral("BCDTsLB"));
    list->OnMouseUp = [this, &Tab] { BCDTsLBMouseUp(Tab); };
    BCDTsLB = list;
    for (QRadioButton* button : {BCDTRB1, BCDTRB2}) {
        types->addWidget(button);
        QObject::connect(button, &QRadioButton::clicked, &Tab, [this, &Tab] { BCDTRBClick(Tab); });
    }
    types->addWidget(BCDTsLB);
    handling->addWidget(BCGB2);
    Layout.addWidget(BCGB1);

    BCDocStatusMatchChk = NewSourceChk(Tab, QStringLiteral("BCDocStatusMatchChk"), QStringLiteral("Doc Status Match"), false);
    Layout.addWidget(BCDocStatusMatchChk);
    EnableDocumentTypes();
    // The controls start hidden, until ShowControls is called with true.
    ShowControls(Tab, false);
}

void TBarcodeSource::ShowControls(TSourceTab& Tab, bool Show)
{
    BCGB1->setVisible(Show);
    // The status check box is of use only when the session has a restriction to send, so it stays
    // hidden without one.
    BCDocStatusMatchChk->setVisible(Show && !Tab.Context().SessionDocStatusRestriction().isEmpty());
}

// The order counts: LoadSettings turns a stored number into a position in this list.
QList<QRadioButton*> TBarcodeSource::HandlingButtons() const
{
    return {BCDHRB1, BCDHRB2, BCDHRB3, BCDHRB4};
}

// Falls back to New Document when none of the other three is checked.
TBCHandling TBarcodeSource::Handling() const
{
    if (BCDHRB2->isChecked())
        return TBCHandling::Revision;
    if (BCDHRB3->isChecked())
        return TBCHandling::Replacement;
    if (BCDHRB4->isChecked())
        return TBCHandling::Ignore;
    return TBCHandling::NewDocument;
}

// Designating types with an empty list would match nothing, so that combination is not ready.
bool TBarcodeSource::Ready(const TSourceTab&) const
{
    return BCDTRB1->isChecked() || BCDTsLB->count() > 0;
}

// "Designated Document Types" only makes sense with a handling other than "New Document", and the
// list only while it is designated.
void TBarcodeSource::EnableDocumentTypes()
{
    const bool newDocument = BCDHRB1->isChecked();
    BCDTRB2->setEnabled(!newDocument);
    BCDTsLB->setEnabled(!newDocument && BCDTRB2->isChecked());
}

void TBarcodeSource::BCDTRBClick(TSourceTab& Tab)
{
    EnableDocumentTypes();
    Tab.DirLEChange();
}

// New Document goes with all types only, so the choice is put back before the second button is
// disabled.
void TBarcodeSource::BCDHRBClick(TSourceTab& Tab)
{
    if (BCDHRB1->isChecked())
        BCDTRB1->setChecked(true);
    EnableDocumentTypes();
    Tab.DirLEChange();
}

void TBarcodeSource::BCDTsLBMouseUp(TSourceTab& Tab)
{
    ChooseDTsInto(Tab, *BCDTsLB);
    Tab.DirLEChange();
}

void TBarcodeSource::StoreReplyHeaders(TSourceTab& Tab, TKWMethod Method, const QStringList& Headers)
{
    // The flag decides in AddToRecord whether the record found gets the chosen handling; without
    // the header it is false.
    if (Method == TKWMethod::MethodGetRecordByDTAndMDT)
        Tab.Vars.Electronic = FlagToBoolDef(ResponseHeaderValue(Headers, u"Electronic"), false);
}

// A created record's ID is the second item of the comma text, while a lookup replies with the ID
// alone. An empty-list reply leaves RecordID empty, which ProcessFile takes as no match.
void TBarcodeSource::StoreReply(TSourceTab& Tab, TKWMethod Method, const QString& Reply)
{
    const QString text = IsEmptyListReply(Reply) ? QString() : Reply;
    if (Method == TKWMethod::MethodCreateRecord)
        Tab.Vars.RecordID = ReadCommaText(text).value(1);
    else if (Method == TKWMethod::MethodGetRecordByDTAndMDT)
        Tab.Vars.RecordID = text;
}

void TBarcodeSource::LoadSettings(TSourceTab& Tab)
{
    LoadDTIDList(Tab, *BCDTsLB, kDTs);
    // A stored number outside the choices leaves the buttons as they are.
    const int handling = ReadTabSetting(Tab, QStringLiteral("BCDHMode")).toInt();
    // A missing setting reads as 0 and selects the first button, as 1 does; 4 selects the last.
    // SaveSettings writes the TBCHandling number, so those numbers must keep matching the button
    // order.
    if (handling >= 0 && handling <= 4)
        HandlingButtons()[qMax(handling, 1) - 1]->setChecked(true);
    const int types = ReadTabSetting(Tab, QStringLiteral("BCDTMode")).toInt();
    if (types >= 0 && types <= 2)
        (types == 2 ? BCDTRB2 : BCDTRB1)->setChecked(true);
    LoadFlag(Tab, BCDocStatusMatchChk, QStringLiteral("DocStatusMatch"));
    // setChecked emits no clicked signal, so both handlers are called here. The second also puts a
    // stored New Document back to all types.
    BCDTRBClick(Tab);
    BCDHRBClick(Tab);
}

void TBarcodeSource::SaveSettings(TSourceTab& Tab)
{
    SaveDTIDList(Tab, *BCDTsLB, kDTs);
    WriteTabSetting(Tab, QStringLiteral("BCDHMode"), QString::number(static_cast<int>(Handling())));
    WriteTabSetting(Tab, QStringLiteral("BCDTMode"), BCDTRB2->isChecked() ? QStringLiteral("2") : QStringLiteral("1"));
    SaveFlag(Tab, BCDocStatusMatchChk, QStringLiteral("DocStatusMatch"));
}

// Tells whether a file of this type gets the chosen handling when its record already has a
// document. It reads Vars.DTID, so the name must have been split first.
bool TBarcodeSource::Handles(const TSourceTab& Tab) const
{
    if (Handling() == TBCHandling::NewDocument)
        return false;
    if (!BCDTRB2->isChecked())
        return true;
    const QString name = Tab.Context().DTNameByID(Tab.Vars.DTID);
    // An unknown type has no name; nor has a designated type deleted since it was chosen.
    return !name.isEmpty() && !BCDTsLB->findItems(name, Qt::MatchFixedString).isEmpty();
}

QStringList TBarcodeSource::DocStatusHeader(const TSourceTab& Tab) const
{
    // isVisibleTo asks whether the box would show if the tab did, so a tab in the background still
    // sends the header.
    if (!BCDocStatusMatchChk->isVisibleTo(&Tab) || !BCDocStatusMatchChk->isChecked())
        return {};
    return {QStringLiteral("CV_DocStatus_RestrictTo_Val: ") + Tab.Context().SessionDocStatusRestriction()};
}

QString TBarcodeSource::ProcessFile(TSourceTab& Tab)
{
    // Tab.Vars outlives a single file: a RecordID or Electronic flag left from the previous one
    // would send this file to the wrong record. PendingRecordID is kept, as the retry below
    // depends on it.
    Hopperly_Vars& vars = Tab.Vars;
    vars.UserName.clear();
    vars.Password.clear();
    vars.RecordID.clear();
    vars.Electronic = false;
    const TBarcodeName name = ReadBarcodeName(QFileInfo(vars.FilePath).fileName());
    vars.MDTID = name.MDTID;
    vars.DTID = name.DTID;

    TFinalSteps intoNewRecord;
    intoNewRecord.DocFollows = false;
    intoNewRecord.RecordHeaders = {QStringLiteral("BoldAndUnderline: 1")};
    intoNewRecord.LeadingUploadHeaders = {QStringLiteral("CV_DS_HY: CV_DS_HY_BC")};
    intoNewRecord.UploadHeaders = DocStatusHeader(Tab);
    // A record made already, whose upload failed, needs no lookup again.
    if (!vars.PendingRecordID.isEmpty())
        return Tab.CreateRecordAndUpload(RecordUnder(vars.DTID, vars.MDTID), {}, intoNewRecord);

    const bool handled = Handles(Tab);
    // The stem "12_34" asks for "DT: 34" and "MDT: 12". The Electronic line is added only for a
    // handled file.
    QStringList lookup{QStringLiteral("DT: ") + vars.DTID, QStringLiteral("MDT: ") + vars.MDTID,
                       QStringLiteral("NonElectronic: 1")};
    if (handled)
        lookup.append(QStringLiteral("Electronic: 1"));
    lookup += {QStringLiteral("Revision: 0"), QStringLiteral("SuppressErr: 1")};
    // A revision or replacement after a failed lookup would also land in the wrong record.
    if (QString failure = LookUpRecordByDTAndMDT(Tab, lookup); !failure.isEmpty())
        return failure;
    // RecordID was cleared above, so a value here belongs to this file's lookup.
    if (!vars.RecordID.isEmpty())
        return AddToRecord(Tab, handled);
    return Tab.CreateRecordAndUpload(RecordUnder(vars.DTID, vars.MDTID), {}, intoNewRecord);
}

// The chosen handling applies only if the file's type is covered and the record found is
// electronic; in other cases the file is uploaded to that record as it is.
QString TBarcodeSource::AddToRecord(TSourceTab& Tab, bool Handled)
{
    TFinalSteps steps;
    steps.UploadHeaders = QStringList{QStringLiteral("BoldAndUnderline: 1")} + DocStatusHeader(Tab);
    if (Handled && Tab.Vars.Electronic) {
        switch (Handling()) {
        case TBCHandling::Revision:
            steps.AsRevision = true;
            return Tab.UploadToRecord(steps);
        case TBCHandling::Replacement:
            return Tab.UploadDocument(TKWMethod::MethodModifyDocument, steps);
        case TBCHandling::Ignore:
            return SetAside(Tab);
        // Handles is false for New Document, so this case is here to complete the switch and would
        // end in the plain upload.
        case TBCHandling::NewDocument:
            break;
        }
    }
    return Tab.UploadToRecord(steps);
}

// Renames the file in its own folder and uploads nothing. On either failure the file keeps its
// name and the message says why.
QString TBarcodeSource::SetAside(TSourceTab& Tab)
{
    const QString path = Tab.Vars.FilePath;
    const QString target = IgnoredName(path);
    if (target.isEmpty())
        return QStringLiteral("record ") + Tab.Vars.RecordID
               + QStringLiteral(" already holds a document, and no free name is left to set the file aside");
    // A name that was free when IgnoredName looked may be taken by now, so the rename reports its
    // own failure.
    if (const QString failure = RenameWithoutReplacing(path, target); !failure.isEmpty())
        return QStringLiteral("record ") + Tab.Vars.RecordID
               + QStringLiteral(" already holds a document, and the file could not be set aside: ") + failure;
    qCInfo(lcBarcode).noquote() << "BC source: record" << Tab.Vars.RecordID << "already holds a document;" << path
                                << "was set aside as" << QFileInfo(target).fileName();
    // Recorded only after the rename has succeeded, with the new name and the reason.
    Tab.Vars.Outcome = SetAsideOutcome(QFileInfo(target).fileName(),
                                       QStringLiteral("record ") + Tab.Vars.RecordID + QStringLiteral(" already holds a document"));
    return {};
}

}  // namespace service
