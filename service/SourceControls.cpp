/*
 * Builds the controls that import sources share, moves their values to and from the tab's
 * settings, and sends the requests that find or create records and master records. The helpers
 * work on the TSourceTab they are given: its SyncRequest blocks until the server has answered, and
 * the IDs are then read from Tab.Vars, where StoreClientReply writes those of the methods it
 * knows. Request helpers that return a QString give the reason a file stays, with an empty string
 * meaning that work goes on. Settings are strings in the current user's registry, below the key
 * the tab names.
 */
#include "SourceControls.h"

#include "CommaText.h"
#include "ServiceSettings.h"
#include "SourceTab.h"
#include "SVLUS.h"
#include "SVTKWRegistry.h"
#include "SVTP.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QVBoxLayout>

namespace service {

TSVLUS* NewSourceLUS(TSourceTab& Tab, const QString& Name, const QString& Caption, TKWSVLUSStyle Style,
                     TKWUDFType FieldType)
{
    auto* lookup = new TSVLUS(&Tab);
    lookup->setObjectName(Name);
    lookup->SetCaption(Caption);
    lookup->SetStyle(Style);
    lookup->UDFType = FieldType;
    lookup->TP = Tab.TP;
    lookup->Required = true;
    lookup->AllowManualInput = false;
    // The handler holds the tab by reference, so the tab has to outlive the control. DirLEChange
    // asks the source again whether it is ready, so a text change can show or hide the Start
    // button and can even stop a started tab.
    lookup->OnTextChange = [&Tab](QObject*) { Tab.DirLEChange(); };
    return lookup;
}

QCheckBox* NewSourceChk(TSourceTab& Tab, const QString& Name, const QString& Caption, bool Checked)
{
    auto* box = new QCheckBox(Caption, &Tab);
    box->setObjectName(Name);
    box->setChecked(Checked);
    return box;
}

bool LUSSet(const TSVLUS* Lookup)
{
    return !Lookup->Text().isEmpty();
}

int LUSFieldID(const TSVLUS* Lookup)
{
    // With nothing selected value(0) gives an empty string, and toInt turns that, like text that
    // is no number, into 0.
    return Lookup->Value().value(0).toInt();
}

TSVLUS* AddSourceLUS(TSourceTab& Tab, TLookupPairs& Pairs, const QString& Part, const QString& Caption,
                     TKWSVLUSStyle Style, TKWUDFType FieldType, const QString& Setting)
{
    TSVLUS* lookup = NewSourceLUS(Tab, Tab.Description().Prefix + Part, Caption, Style, FieldType);
    // Pairs keeps just the pointer; the control was created with the tab as its parent.
    Pairs.append({lookup, {Setting + QStringLiteral("Name"), Setting + QStringLiteral("ID")}});
    return lookup;
}

namespace {

void LoadLookupPair(const TSourceTab& Tab, TSVLUS* Lookup, const TLookupPair& Pair)
{
    // Asked relative to the tab, so that a control still counts as visible while the tab itself is
    // not on screen.
    if (!Lookup->isVisibleTo(&Tab))
        return;
    // The old selection goes first, and the stored ID is taken only if a name came with it. An ID
    // without its name therefore leaves the control unset.
    Lookup->SetValue({});
    Lookup->SetText(ReadTabSetting(Tab, Pair.Name));
    if (!Lookup->Text().isEmpty())
        Lookup->SetValue({ReadTabSetting(Tab, Pair.ID)});
}

}  // namespace

void LoadLookupPairs(const TSourceTab& Tab, const TLookupPairs& Pairs)
{
    for (const auto& [lookup, pair] : Pairs)
        LoadLookupPair(Tab, lookup, pair);
}

void SaveLookupPairs(const TSourceTab& Tab, const TLookupPairs& Pairs)
{
    // Unlike loading, saving does not skip hidden controls: what they hold is written back, and an
    // empty selection is written as an empty ID.
    for (const auto& [lookup, pair] : Pairs) {
        WriteTabSetting(Tab, pair.Name, lookup->Text());
        WriteTabSetting(Tab, pair.ID, lookup->Value().value(0));
    }
}

QString ReadTabSetting(const TSourceTab& Tab, const QString& Name)
{
    return TKWRegGetValueString(platform::RegistryRoot::CurrentUser, Tab.SettingsKey(), Name);
}

void WriteTabSetting(const TSourceTab& Tab, const QString& Name, const QString& Value)
{
    TKWRegSetValueString(platform::RegistryRoot::CurrentUser, Tab.SettingsKey(), Name, Value);
}

int ItemIndexSetting(const TSourceTab& Tab, const QString& Name, int Count)
{
    bool isNumber = false;
    const int index = ReadTabSetting(Tab, Name).toInt(&isNumber);
    // With a Count of 3, "2" gives 2, while "3", "-1" and "x" all give 0.
    return isNumber && index >= 0 && index < Count ? index : 0;
}

void LoadFlag(const TSourceTab& Tab, QCheckBox* Box, const QString& Name)
{
    const QString value = ReadTabSetting(Tab, Name);
    if (!value.isEmpty())
        Box->setChecked(value == u"1");
}

void SaveFlag(const TSourceTab& Tab, const QCheckBox* Box, const QString& Name)
{
    WriteTabSetting(Tab, Name, Box->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
}

QString TakeDocumentType(TSourceTab& Tab, const QString& Name)
{
    // DTID is assigned before it is checked, so after a failure it holds "0" and no longer the
    // type of an earlier lookup.
    Tab.Vars.DTID = Tab.Context().DTIDByName(Name);
    if (Tab.Vars.DTID == u"0")
        return QStringLiteral("no document type is named ") + Name;
    return {};
}

bool LookUpMDTByUDF(TSourceTab& Tab, int FieldID, const QString& Value, const QStringList& ExtraHeaders,
                    const QString& Status)
{
    const QStringList headers{QStringLiteral("UDFID: ") + QString::number(FieldID),
                              QStringLiteral("UDFFormat: ") + QString::number(Tab.Context().MDTUDFFormatByID(FieldID)),
                              QStringLiteral("UDFValue: ") + Value};
    // True means that the request was answered, not that a record was found: StoreClientReply
    // turns an empty reply into MDTID "0", so MDTID needs a test of its own.
    return Tab.SyncRequest(TKWMethod::MethodGetMDTByUDF, QStringLiteral("GetMDTByUDF"), Status, {},
                           headers + ExtraHeaders);
}

QString MisfitValueText(const TServiceContext& Context, int FieldID, const QString& Value)
{
    const QString value = QStringLiteral("the value '") + Value + u'\'';
    const QString id = QString::number(FieldIDOfCode(FieldID));
    const QString name = Context.FieldNameByID(FieldID);
    if (name.isEmpty())
        return value + QStringLiteral(" is for field ") + id + QStringLiteral(", which is not defined");
    return value + QStringLiteral(" does not fit the field ") + name + QStringLiteral(" (") + id + u')';
}

QString CreateMDTRecord(TSourceTab& Tab, int FieldID, const QString& Value)
{
    // Two fixed parameters lead the list, and AddUDFValue is given it for the field's value. When
    // it refuses the value, nothing has been sent to the server yet.
    QStringList params{QString(), QStringLiteral("0")};
    if (!Tab.Context().AddUDFValue(params, FieldID, Value))
        return MisfitValueText(Tab.Context(), FieldID, Value);
    if (!Tab.SyncRequest(TKWMethod::MethodCreateMDTRecord, QStringLiteral("CreateMDTRecord"),
                         QStringLiteral("Creating MDT Record - Waiting on Reply..."), params))
        return QStringLiteral("the master record was not created: ") + Tab.Vars.ErrorText;
    // An accepted request is not enough, as the reply must also have yielded an ID. Without this
    // check a file could go on with no master record to be filed under.
    if (Tab.Vars.MDTID.isEmpty() || Tab.Vars.MDTID == u"0")
        return QStringLiteral("the server named no new master record");
    return {};
}

void LoadFlags(const TSourceTab& Tab, const TFlagSettings& Flags)
{
    for (const auto& [box, name] : Flags)
        LoadFlag(Tab, box, name);
}

void SaveFlags(const TSourceTab& Tab, const TFlagSettings& Flags)
{
    for (const auto& [box, name] : Flags)
        SaveFlag(Tab, box, name);
}

TRevisionControl NewRevisionControl(TSourceTab& Tab)
{
    // Plain pointers with Qt owners: the group belongs to the tab, the layout and the box to the
    // group. Copying the struct copies no controls.
    TRevisionControl control;
    control.Group = new QGroupBox(QStringLiteral("Revision Control"), &Tab);
    control.Group->setObjectName(Tab.Description().Prefix + QStringLiteral("RevisionControlGB"));
    control.Layout = new QVBoxLayout(control.Group);
    control.EnableChk = NewSourceChk(Tab, Tab.Description().Prefix + QStringLiteral("RevisionControlChk"),
                                     QStringLiteral("Enable"), false);
    // NewSourceChk made the box a child of the tab; as a child of the group it is shown, hidden
    // and enabled together with it.
    control.EnableChk->setParent(control.Group);
    control.Layout->addWidget(control.EnableChk);
    return control;
}

namespace {

// How much of a reply that names no record the journal shows.
constexpr qsizetype kRepliesShown = 40;

// The lookup's reply in RecordID: emptied when it names no record ("0" or nothing); the reason the
// file stays when it is no record ID at all, or "".
QString ReadFoundRecord(Hopperly_Vars& Vars, const QString& Lookup)
{
    if (Vars.RecordID.isEmpty() || Vars.RecordID == u"0") {
        Vars.RecordID.clear();
        return {};
    }
    bool isNumber = false;
    // The conversion runs first and sets isNumber, which && then reads. "1234" passes; "-5" and
    // "not found" go on to the message below.
    if (Vars.RecordID.toLongLong(&isNumber) > 0 && isNumber)
        return {};
    const QString reply = Vars.RecordID.left(kRepliesShown);
    // Emptied after the excerpt is copied, so that no later step can use the stray text as a
    // record ID.
    Vars.RecordID.clear();
    return QStringLiteral("the ") + Lookup + QStringLiteral(" was answered with no record ID: '") + reply + u'\'';
}

}  // namespace

QString LookUpRecordToRevise(TSourceTab& Tab, const QStringList& Params)
{
    // Cleared first, so that an ID left from an earlier step cannot pass for this lookup's answer.
    Tab.Vars.RecordID.clear();
    if (!Tab.SyncRequest(TKWMethod::MethodGetRecordByUDF, QStringLiteral("GetRecordByUDF"),
                         QStringLiteral("Performing Revision Control Record Lookup - Waiting on Reply..."), Params))
        return QStringLiteral("the revision lookup failed: ") + Tab.Vars.ErrorText;
    return ReadFoundRecord(Tab.Vars, QStringLiteral("revision lookup"));
}

QString LookUpRecordByDTAndMDT(TSourceTab& Tab, const QStringList& HeaderLines)
{
    Tab.Vars.RecordID.clear();
    if (!Tab.SyncRequest(TKWMethod::MethodGetRecordByDTAndMDT, QStringLiteral("GetRecordByDTAndMDT"),
                         QStringLiteral("Performing Record Lookup - Waiting on Reply..."), {}, HeaderLines))
        return QStringLiteral("the record lookup failed: ") + Tab.Vars.ErrorText;
    return ReadFoundRecord(Tab.Vars, QStringLiteral("record lookup"));
}

TRecordEntryList RecordUnder(const QString& DTID, const QString& MDTID)
{
    TRecordEntryList entry(TRecordEntryList::TPurpose::Create);
    entry.Set(TEntryPos::Target, DTID);
    entry.Set(TEntryPos::SecurityLevel, QStringLiteral("0"));
    entry.Set(TEntryPos::PhysicalLocation, QStringLiteral("0"));
    entry.Set(TEntryPos::ParentContainer, QStringLiteral("0"));
    // StartFile sets MDTID to "-1" before a master record is known, and that marker must not be
    // sent as an ID.
    entry.Set(TEntryPos::MDT, MDTID == u"-1" ? QStringLiteral("0") : MDTID);
    entry.Set(TEntryPos::RetentionSchedule, QStringLiteral("-1"));
    return entry;
}

void TMouseUpListWidget::mouseReleaseEvent(QMouseEvent* Event)
{
    // The base class goes first, so the callback sees the selection as the click has left it. An
    // unset callback is allowed.
    QListWidget::mouseReleaseEvent(Event);
    if (OnMouseUp)
        OnMouseUp();
}

bool ChooseDTsInto(TSourceTab& Tab, QListWidget& List)
{
    // No value means the list was cancelled, whereas an empty list is a real choice and empties
    // the box.
    const std::optional<QStringList> names = Tab.Context().ChooseDocumentTypes();
    if (!names)
        return false;
    List.clear();
    List.addItems(*names);
    return true;
}

// More document types than a server defines: a damaged count stops here.
constexpr int kMostListedDTs = 10000;

void LoadDTIDList(TSourceTab& Tab, QListWidget& List, const QString& SubKey)
{
    const QString key = Tab.SettingsKey() + u'\\' + SubKey;
    List.clear();
    // The callback tells StoredCount whether the value with a given number exists below the key.
    const int count = StoredCount(key, kMostListedDTs, [&key](int Number) {
        return platform::Registry::user().valueExists(platform::RegistryRoot::CurrentUser, key, QString::number(Number));
    });
    for (int i = 1; i <= count; ++i)
        List.addItem(Tab.Context().DTNameByID(
            TKWRegGetValueString(platform::RegistryRoot::CurrentUser, key, QString::number(i))));
}

void SaveDTIDList(TSourceTab& Tab, const QListWidget& List, const QString& SubKey)
{
    const QString key = Tab.SettingsKey() + u'\\' + SubKey;
    TKWRegSetValueString(platform::RegistryRoot::CurrentUser, key, QStringLiteral("Count"), QString::number(List.count()));
    // Row 0 is stored as value "1". Values above the new count are not removed: a list cut from
    // five items to three leaves "4" and "5" behind. IDs are stored in place of names, so loading
    // shows the name the context gives then.
    for (int i = 0; i < List.count(); ++i)
        TKWRegSetValueString(platform::RegistryRoot::CurrentUser, key, QString::number(i + 1),
                             Tab.Context().DTIDByName(List.item(i)->text()));
}

bool StoreClientReply(TSourceTab& Tab, TKWMethod Method, const QString& Reply)
{
    switch (Method) {
    case TKWMethod::MethodCreateRecord:
        // A reply with fewer than two items gives an empty ID, which CreateRecordAndUpload treats
        // as no new record.
        Tab.Vars.RecordID = ReadCommaText(Reply).value(1);
        return true;
    case TKWMethod::MethodCreateMDTRecord:
        // The second item is itself a comma text and is taken apart again: from 0,"88,Smith" the
        // outer pass gives 88,Smith and the inner one 88.
        Tab.Vars.MDTID = ReadCommaText(ReadCommaText(Reply).value(1)).value(0);
        return true;
    case TKWMethod::MethodGetMDTByUDF:
        Tab.Vars.MDTID = Reply.isEmpty() ? QStringLiteral("0") : Reply;
        return true;
    default:
        return false;
    }
}

}  // namespace service
