/*
 * Uploads files whose names hold a document type and a key, split by a delimiter. ProcessFile
 * hands each file to ProcessUpload, which splits the name, has FindMaster turn the key into a
 * master ID, creates the master if that is ticked, looks for the record, and then uploads to it or
 * creates one. The steps share Tab.Vars: StoreReply writes the IDs from the replies there and
 * later steps read them, so the order of the requests matters. A returned text is the reason the
 * file was left; an empty one means success.
 */
#include "UploadSource.h"

#include "CommaText.h"
#include "ServiceUtils.h"
#include "SVLUS.h"
#include "SVTKWFiles.h"
#include "SVTP.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QLoggingCategory>
#include <QRadioButton>
#include <QVBoxLayout>

#include <functional>

namespace service {

Q_LOGGING_CATEGORY(lcUpload, "stavlin.service.upload")

namespace {

// NowUTC counts in days; Waits uses this to turn a difference of two such times into seconds.
constexpr double kSecondsPerDay = 86400.0;
const QString kExclusions = QStringLiteral("DTExclusions");

QString Flag(const QCheckBox* Box)
{
    return Box->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
}

template <typename T>
T* Named(T* Widget, const char* Name)
{
    Widget->setObjectName(QLatin1String(Name));
    return Widget;
}

}  // namespace

// Splits at the first delimiter and drops what follows a second one. With "_" and the type second,
// "4711_INV_old.pdf" gives Key "4711" and DTName "INV". Without a delimiter the whole stem counts
// as the second part: it becomes DTName when the type comes second, while with the type first
// DTName stays empty and ProcessUpload refuses the file.
TUploadName ReadUploadName(const QString& FileName, const QString& Delimiter, bool DTIsFirstParam)
{
    TUploadName out;
    QString stem = ExtractFileNameNoExt(FileName);
    // The last extension is already off, so a dot found here belongs to an inner one: "a_b.tif" is
    // cut to "a_b" and the outer ".pdf" is put back for UploadName.
    const qsizetype innerDot = stem.lastIndexOf(u'.');
    if (innerDot >= 0) {
        stem = stem.left(innerDot);
        out.UploadName = stem + FileName.mid(FileName.lastIndexOf(u'.'));
    }
    const qsizetype first = stem.indexOf(Delimiter);
    const QString before = first < 0 ? QString() : stem.left(first);
    QString after = first < 0 ? stem : stem.mid(first + Delimiter.size());
    if (const qsizetype further = after.indexOf(Delimiter); further >= 0)
        after = after.left(further);
    out.DTName = DTIsFirstParam ? before : after;
    out.Key = DTIsFirstParam ? after : before;
    return out;
}

// Creates the widgets, connects them and leaves them hidden for ShowControls to reveal. It also
// fills pairs_ and flags_, which LoadSettings and SaveSettings walk, so it has to run before
// either of them.
void TUploadSource::BuildControls(TSourceTab& Tab, QVBoxLayout& Layout)
{
    auto* delimiterRow = new QHBoxLayout;
    UploadDelimiterLbl = Named(new QLabel(QStringLiteral("Delimiter:"), &Tab), "UploadDelimiterLbl");
    UploadDelimiterCB = Named(new QComboBox(&Tab), "UploadDelimiterCB");
    // SaveSettings stores the chosen index, not the character, so changing the order of these
    // items would change the meaning of settings already saved.
    UploadDelimiterCB->addItems({QStringLiteral("_"), QStringLiteral("~")});
    UploadDelimiterLbl->setBuddy(UploadDelimiterCB);
    delimiterRow->addWidget(UploadDelimiterLbl);
    delimiterRow->addWidget(UploadDelimiterCB);
    delimiterRow->addStretch(1);
    Layout.addLayout(delimiterRow);

    UploadDTIsFirstParamChk = NewSourceChk(Tab, QStringLiteral("UploadDTIsFirstParamChk"), QStringLiteral("DT is First Parameter"), false);
    UploadSuppressOriginalFilenameChk = NewSourceChk(Tab, QStringLiteral("UploadSuppressOriginalFilenameChk"),
                                                     QStringLiteral("Suppress Original Filename"), false);
    UploadCreateAsRevisionChk =
        NewSourceChk(Tab, QStringLiteral("UploadCreateAsRevisionChk"), QStringLiteral("Create as Revision"), false);
    UploadDocStatusMatchChk =
        NewSourceChk(Tab, QStringLiteral("UploadDocStatusMatchChk"), QStringLiteral("Doc Status Match"), false);
    // Ties each box to its settings key, and the order is also the order in the layout.
    // UploadCreateUponLookupFailureChk stands outside this table: it sits in the lookup group and
    // is loaded and saved by itself.
    flags_ = {{UploadDTIsFirstParamChk, QStringLiteral("DTIsFirstParam")},
              {UploadSuppressOriginalFilenameChk, QStringLiteral("SuppressOriginalFilename")},
              {UploadCreateAsRevisionChk, QStringLiteral("CreateAsRevision")},
              {UploadDocStatusMatchChk, QStringLiteral("DocStatusMatch")}};
    for (const auto& [box, setting] : flags_)
        Layout.addWidget(box);

    UploadGB = Named(new QGroupBox(QStringLiteral("Document Type Exclusions"), &Tab), "UploadGB");
    auto* list = new TMouseUpListWidget(UploadGB);
    UploadDTsLB = Named(static_cast<QListWidget*>(list), "UploadDTsLB");
    list->OnMouseUp = [this, &Tab] { UploadDTsLBMouseUp(Tab); };
    (new QVBoxLayout(UploadGB))->addWidget(UploadDTsLB);
    Layout.addWidget(UploadGB);

    UploadMDTLookupGB = Named(new QGroupBox(QStringLiteral("MDT Lookup"), &Tab), "UploadMDTLookupGB");
    auto* grid = new QGridLayout(UploadMDTLookupGB);
    UploadMDTLookupMode1RB = Named(new QRadioButton(QStringLiteral("By UDF"), UploadMDTLookupGB), "UploadMDTLookupMode1RB");
    UploadMDTLookupMode2RB = Named(new QRadioButton(QStringLiteral("By ID"), UploadMDTLookupGB), "UploadMDTLookupMode2RB");
    UploadMDTLookupMode1RB->setChecked(true);
    UploadMDTUDF1LUS = AddSourceLUS(Tab, pairs_, QStringLiteral("MDTUDF1LUS"), QStringLiteral("Primary"),
                                    TKWSVLUSStyle::LUSStyleUDF, TKWUDFType::UDFType_MDT, QStringLiteral("MDTUDF"));
    UploadMDTUDF2LUS = AddSourceLUS(Tab, pairs_, QStringLiteral("MDTUDF2LUS"), QStringLiteral("Secondary"),
                                    TKWSVLUSStyle::LUSStyleUDF, TKWUDFType::UDFType_MDT, QStringLiteral("MDTUDF2"));
    UploadCreateUponLookupFailureChk = NewSourceChk(Tab, QStringLiteral("UploadCreateUponLookupFailureChk"),
                                                    QStringLiteral("Create upon Lookup Failure"), false);
    UploadRWFLbl = Named(new QLabel(QStringLiteral("Record Workflow:"), UploadMDTLookupGB), "UploadRWFLbl");
    UploadRWFCB = Named(new TSVDropDownCombo(UploadMDTLookupGB), "UploadRWFCB");
    UploadRWFCB->setEnabled(false);
    UploadRWFLbl->setBuddy(UploadRWFCB);
    grid->addWidget(UploadMDTLookupMode1RB, 0, 0);
    grid->addWidget(UploadMDTLookupMode2RB, 0, 1);
    grid->addWidget(UploadMDTUDF1LUS, 1, 0, 1, 2);
    grid->addWidget(UploadMDTUDF2LUS, 2, 0, 1, 2);
    grid->addWidget(UploadCreateUponLookupFailureChk, 3, 0, 1, 2);
    grid->addWidget(UploadRWFLbl, 4, 0);
    grid->addWidget(UploadRWFCB, 4, 1);
    Layout.addWidget(UploadMDTLookupGB);

    UploadRWFTP = NewServiceTP(&Tab, QStringLiteral("UploadRWFTP"), Tab.StatusLbl, Tab.StatusPB);
    UploadRWFTP->OnComplete = [this, &Tab](const QString& Text, const QStringList&, int) { RWFComplete(Tab, Text); };
    // A failed listing is only logged. The drop-down and Tab.Vars.RWFIDs both keep what they held,
    // so they still match index by index.
    UploadRWFTP->OnFailure = [](const QString& Text, int Code, int) {
        qCWarning(lcUpload).noquote() << "the record workflows were not listed:" << Code << Text;
    };

    // A radio button sends clicked for the user's click but not for setChecked, so LoadSettings
    // has to enable or disable the two field boxes itself.
    QObject::connect(UploadMDTLookupMode1RB, &QRadioButton::clicked, &Tab, [this, &Tab] { UploadMDTLookupModeRBClick(Tab); });
    QObject::connect(UploadMDTLookupMode2RB, &QRadioButton::clicked, &Tab, [this, &Tab] { UploadMDTLookupModeRBClick(Tab); });
    QObject::connect(UploadCreateUponLookupFailureChk, &QCheckBox::toggled, &Tab,
                     [this] { UploadCreateUponLookupFailureChkClick(); });
    UploadRWFCB->OnDropDown = [this, &Tab] { UploadRWFCBDropDown(Tab); };
    // activated is sent for a user's choice, not for changes made by code, so refilling the box in
    // RWFComplete leaves Tab.Vars.RWFID as it was.
    QObject::connect(UploadRWFCB, &QComboBox::activated, &Tab, [this, &Tab](int Index) { UploadRWFCBSelect(Tab, Index); });
    ShowControls(Tab, false);
}

void TUploadSource::ShowControls(TSourceTab& Tab, bool Show)
{
    // The casts give the braced list a single element type, which the mixed widget classes would
    // not let the compiler deduce.
    for (QWidget* control : {static_cast<QWidget*>(UploadDelimiterLbl), static_cast<QWidget*>(UploadDelimiterCB),
                             static_cast<QWidget*>(UploadDTIsFirstParamChk),
                             static_cast<QWidget*>(UploadSuppressOriginalFilenameChk),
                             static_cast<QWidget*>(UploadCreateAsRevisionChk), static_cast<QWidget*>(UploadGB),
                             static_cast<QWidget*>(UploadMDTLookupGB)})
        control->setVisible(Show);
    // The box appears only when the session has a document status restriction, the value
    // ProcessUpload sends when the box is ticked.
    UploadDocStatusMatchChk->setVisible(Show && !Tab.Context().SessionDocStatusRestriction().isEmpty());
}

bool TUploadSource::ByUDF() const
{
    return UploadMDTLookupMode1RB->isChecked();
}

// A lookup by UDF needs at least the primary field. By ID the key itself serves as the master's
// ID, so no field has to be chosen.
bool TUploadSource::Ready(const TSourceTab&) const
{
    return LUSSet(UploadMDTUDF1LUS) || !ByUDF();
}

// With a poll interval of 60, a file left 0.0005 days ago (43.2 seconds) still waits, while one
// left 0.001 days ago (86.4 seconds) does not. A path without an entry does not wait.
bool TUploadSource::Waits(const TSourceTab& Tab, const QString& Path) const
{
    const auto at = abandonedAt_.constFind(Path);
    return at != abandonedAt_.cend() && (NowUTC() - *at) * kSecondsPerDay < Tab.Context().PollInterval();
}

void TUploadSource::UploadMDTLookupModeRBClick(TSourceTab& Tab)
{
    UploadMDTUDF1LUS->setEnabled(ByUDF());
    UploadMDTUDF2LUS->setEnabled(ByUDF());
    Tab.DirLEChange();
}

void TUploadSource::UploadCreateUponLookupFailureChkClick()
{
    UploadRWFCB->setEnabled(UploadCreateUponLookupFailureChk->isChecked());
}

// Asks for the workflow list anew at each drop-down, over the connection the tab uses at that
// moment. Parameters and headers are cleared first so that nothing from an earlier request goes
// along; the answer arrives later in RWFComplete.
void TUploadSource::UploadRWFCBDropDown(TSourceTab& Tab)
{
    CopyConnection(*Tab.TP, *UploadRWFTP);
    UploadRWFTP->Server.DocPort = Tab.TP->Server.DocPort;
    UploadRWFTP->Server.Method = TKWMethod::MethodEnumRWFs;
    UploadRWFTP->Server.MethodText = QStringLiteral("EnumRWFs");
    UploadRWFTP->PostParams.clear();
    UploadRWFTP->Server.RequestHeaders.clear();
    UploadRWFTP->GetData();
}

// Rebuilds the drop-down and Tab.Vars.RWFIDs in step, since UploadRWFCBSelect finds the ID by the
// item's index. Each row is itself a comma text of ID and name: the rows "12,Approval" and
// "15,Review" give the IDs 0, 12, 15 beside a blank item, Approval and Review. The blank first
// item with ID 0 lets the user choose no workflow.
void TUploadSource::RWFComplete(TSourceTab& Tab, const QString& Reply)
{
    const QString text = IsEmptyListReply(Reply) ? QString() : Reply;
    UploadRWFCB->clear();
    UploadRWFCB->addItem(QString());
    Tab.Vars.RWFIDs = {QStringLiteral("0")};
    for (const QString& row : ReadCommaText(text)) {
        const QStringList cells = ReadCommaText(row);
        Tab.Vars.RWFIDs.append(cells.value(0));
        UploadRWFCB->addItem(cells.value(1));
    }
}

void TUploadSource::UploadRWFCBSelect(TSourceTab& Tab, int Index)
{
    if (Index < 0) {
        Tab.Vars.RWFID = 0;
        Tab.Vars.RWFName.clear();
        return;
    }
    Tab.Vars.RWFID = Tab.Vars.RWFIDs.value(Index).toInt();
    Tab.Vars.RWFName = UploadRWFCB->itemText(Index);
}

void TUploadSource::UploadDTsLBMouseUp(TSourceTab& Tab)
{
    ChooseDTsInto(Tab, *UploadDTsLB);
}

// Keeps the ID from a reply where the next step looks for it. A missing master becomes "0", the
// value FindMaster and ProcessUpload test for, whereas a missing record is an empty RecordID. The
// reply to CreateRecord is a list whose second cell is the record's ID.
void TUploadSource::StoreReply(TSourceTab& Tab, TKWMethod Method, const QString& Reply)
{
    const QString text = IsEmptyListReply(Reply) ? QString() : Reply;
    switch (Method) {
    case TKWMethod::MethodCreateRecord:
        Tab.Vars.RecordID = ReadCommaText(text).value(1);
        break;
    case TKWMethod::MethodCreateMDTRecord:
    case TKWMethod::MethodGetMDTByUDF:
        Tab.Vars.MDTID = text.isEmpty() ? QStringLiteral("0") : text;
        break;
    case TKWMethod::MethodGetRecordByDTAndMDT:
        Tab.Vars.RecordID = text;
        break;
    default:
        break;
    }
}

void TUploadSource::LoadSettings(TSourceTab& Tab)
{
    LoadLookupPairs(Tab, pairs_);
    LoadFlags(Tab, flags_);
    LoadDTIDList(Tab, *UploadDTsLB, kExclusions);
    UploadDelimiterCB->setCurrentIndex(ItemIndexSetting(Tab, QStringLiteral("Delimiter"), UploadDelimiterCB->count()));
    (ReadTabSetting(Tab, QStringLiteral("UploadMDTLookupMode")).toInt() > 1 ? UploadMDTLookupMode2RB
                                                                             : UploadMDTLookupMode1RB)
        ->setChecked(true);
    // Repeats the work of the click handler, which setChecked does not start.
    UploadMDTUDF1LUS->setEnabled(ByUDF());
    UploadMDTUDF2LUS->setEnabled(ByUDF());
    LoadFlag(Tab, UploadCreateUponLookupFailureChk, QStringLiteral("CreateUponLookupFailure"));
    // Called directly because toggled is not sent when the loaded value equals the present one.
    UploadCreateUponLookupFailureChkClick();
    Tab.Vars.RWFID = ReadTabSetting(Tab, QStringLiteral("RWFID")).toInt();
    Tab.Vars.RWFName = ReadTabSetting(Tab, QStringLiteral("RWFName"));
    UploadRWFCB->clear();
    Tab.Vars.RWFIDs.clear();
    // Shows the saved workflow without asking the server. The box then holds this one item, and
    // RWFIDs gets the one matching ID, so index 0 is the saved workflow here and not the blank
    // item RWFComplete puts first.
    if (Tab.Vars.RWFID > 0) {
        UploadRWFCB->addItem(Tab.Vars.RWFName);
        Tab.Vars.RWFIDs = {QString::number(Tab.Vars.RWFID)};
        UploadRWFCB->setCurrentIndex(0);
    }
}

void TUploadSource::SaveSettings(TSourceTab& Tab)
{
    SaveLookupPairs(Tab, pairs_);
    SaveFlags(Tab, flags_);
    SaveDTIDList(Tab, *UploadDTsLB, kExclusions);
    WriteTabSetting(Tab, QStringLiteral("Delimiter"), QString::number(UploadDelimiterCB->currentIndex()));
    WriteTabSetting(Tab, QStringLiteral("UploadMDTLookupMode"), ByUDF() ? QStringLiteral("1") : QStringLiteral("2"));
    SaveFlag(Tab, UploadCreateUponLookupFailureChk, QStringLiteral("CreateUponLookupFailure"));
    WriteTabSetting(Tab, QStringLiteral("RWFID"), QString::number(Tab.Vars.RWFID));
    WriteTabSetting(Tab, QStringLiteral("RWFName"), Tab.Vars.RWFName);
}

// Records the outcome for Waits: success removes the path's entry, a failure stamps it with the
// present time. The path is copied beforehand, so the entry belongs to the file that was tried
// whatever happens to Tab.Vars on the way.
QString TUploadSource::ProcessFile(TSourceTab& Tab)
{
    const QString path = Tab.Vars.FilePath;
    const QString reason = ProcessUpload(Tab);
    if (reason.isEmpty())
        abandonedAt_.remove(path);
    else
        abandonedAt_.insert(path, NowUTC());
    return reason;
}

// Fills MDTID from the key; LookupFieldID is the field last looked up in (0 by ID).
QString TUploadSource::FindMaster(TSourceTab& Tab, const QString& Key, int& LookupFieldID)
{
    Hopperly_Vars& vars = Tab.Vars;
    LookupFieldID = 0;
    // By ID no request is made: the key is taken as the master's ID, and an empty key becomes "0",
    // meaning no master.
    if (!ByUDF()) {
        vars.MDTID = Key.isEmpty() ? QStringLiteral("0") : Key;
        return {};
    }
    LookupFieldID = LUSFieldID(UploadMDTUDF1LUS);
    if (!LookUpMDTByUDF(Tab, LookupFieldID, Key, {},
                        QStringLiteral("Performing Primary MDT Lookup - Waiting on Reply...")))
        return QStringLiteral("the primary master lookup failed: ") + vars.ErrorText;
    // The secondary field is tried only when the primary lookup worked and found nothing; a failed
    // request has already returned. LookupFieldID then names the secondary field, so a master
    // created afterwards gets the key in that field.
    if (vars.MDTID == u"0" && LUSSet(UploadMDTUDF2LUS)) {
        LookupFieldID = LUSFieldID(UploadMDTUDF2LUS);
        if (!LookUpMDTByUDF(Tab, LookupFieldID, Key, {},
                            QStringLiteral("Performing Secondary MDT Lookup - Waiting on Reply...")))
            return QStringLiteral("the secondary master lookup failed: ") + vars.ErrorText;
    }
    return {};
}

// Returns an empty text on success, else the reason the file stays. Checks that need no server
// come first, then the master, then the record below it.
QString TUploadSource::ProcessUpload(TSourceTab& Tab)
{
    Hopperly_Vars& vars = Tab.Vars;
    const QString fileName = QFileInfo(vars.FilePath).fileName();
    vars.Delimiter = UploadDelimiterCB->currentText();
    const TUploadName name = ReadUploadName(fileName, vars.Delimiter, UploadDTIsFirstParamChk->isChecked());
    vars.DTName = name.DTName;
    vars.DTID = name.DTName.isEmpty() ? QStringLiteral("0") : Tab.Context().DTIDByName(name.DTName);
    if (vars.DTID == u"0")
        return QStringLiteral("the name ") + fileName + QStringLiteral(" names no document type");
    // MatchFixedString compares the whole text without regard to case, so "inv" is excluded by an
    // entry "INV" but not by "INVOICE".
    const bool excluded = !UploadDTsLB->findItems(name.DTName, Qt::MatchFixedString).isEmpty();

    TFinalSteps steps{false,
                      {QStringLiteral("SuppressOriginalFN: ") + Flag(UploadSuppressOriginalFilenameChk)},
                      {QStringLiteral("CV_DS_HY: CV_DS_HY_Upload")},
                      name.UploadName};
    // isVisibleTo tells whether the box would show if the tab did, so the answer does not depend
    // on the tab being on screen. A tick left in a hidden box has no effect.
    if (UploadDocStatusMatchChk->isVisibleTo(&Tab) && UploadDocStatusMatchChk->isChecked())
        steps.UploadHeaders.append(QStringLiteral("CV_DocStatus_RestrictTo_Val: ")
                                   + Tab.Context().SessionDocStatusRestriction());
    // The master is still unknown here, so the entry starts with "0"; the real ID is set just
    // before a new record is created.
    TRecordEntryList entry = RecordUnder(vars.DTID, QStringLiteral("0"));
    // A record made already, whose upload failed, needs no lookups again.
    if (!vars.PendingRecordID.isEmpty())
        return Tab.CreateRecordAndUpload(entry, {}, steps);

    int lookupFieldID = 0;
    if (QString failure = FindMaster(Tab, name.Key, lookupFieldID); !failure.isEmpty())
        return failure;
    if (vars.MDTID == u"0") {
        if (!UploadCreateUponLookupFailureChk->isChecked())
            return QStringLiteral("no master record has the key ") + name.Key;
        // Two lines, the field's ID and its value: field 12 and key 4711 give "12" and "4711",
        // each ended by CR LF. Without a lookup field the first line is empty.
        const QString block = (lookupFieldID > 0 ? QString::number(lookupFieldID) : QString()) + QStringLiteral("\r\n")
                              + name.Key + QStringLiteral("\r\n");
        if (!Tab.SyncRequest(TKWMethod::MethodCreateMDTRecord, QStringLiteral("CreateMDTRecord"),
                             QStringLiteral("Creating MDT Record - Waiting on Reply..."),
                             {QString(), QString::number(vars.RWFID), block}, {QStringLiteral("ReturnID: 1")}))
            return QStringLiteral("the master record was not created: ") + vars.ErrorText;
    }
    QStringList lookupHeaders{QStringLiteral("DT: ") + vars.DTID, QStringLiteral("MDT: ") + vars.MDTID,
                              QStringLiteral("SuppressErr: 1"), QStringLiteral("NonElectronic: 1")};
    // For an excluded type the Revision header is left out altogether, which is not the same as
    // sending "Revision: 0".
    if (!excluded)
        lookupHeaders.append(QStringLiteral("Revision: ") + Flag(UploadCreateAsRevisionChk));
    if (QString failure = LookUpRecordByDTAndMDT(Tab, lookupHeaders); !failure.isEmpty())
        return failure;
    // MDTID can still be "0" at this point, as when the request to create the master got an empty
    // reply, which StoreReply turns into "0".
    if (excluded && vars.MDTID == u"0")
        return QStringLiteral("the excluded document type ") + name.DTName + QStringLiteral(" has no master record");
    if (!vars.RecordID.isEmpty())
        return Tab.UploadToRecord(steps);
    // Without this the new record would be created with the "0" the entry began with, not under
    // the master just found or made.
    entry.Set(TEntryPos::MDT, vars.MDTID);
    return Tab.CreateRecordAndUpload(entry, {}, steps);
}

}  // namespace service
