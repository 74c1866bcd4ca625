/*
 * Files each document under the master record of the student that its name points to, in three
 * kinds that share one class. BuildControls makes just the controls a kind uses, so the others
 * stay null, and most lookups go into pairs_, which the showing, readiness, loading and saving
 * code walks. ProcessFile sends each file down the path of its kind. Replies come in through
 * StoreReply and StoreReplyHeaders, which leave them in Tab.Vars for the next step to read. The
 * reason a step fails travels up as text, an empty one meaning that the step may go on.
 */
#include "StudentRecordSources.h"

#include "CommaText.h"
#include "ServiceUtils.h"
#include "SVLUS.h"
#include "SVTP.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QVBoxLayout>

#include <algorithm>

namespace service {

namespace {

// The server's lookup-set field of the document status; the "Document Status" control offers its
// items.
constexpr int kDocStatusSet = -1;

// Other_Control is Unicode's Cc category: tabs, line breaks, DEL and the C1 range count, while
// invisible format characters such as a zero-width joiner do not. An empty text holds none.
bool HasControlCharacter(QStringView Text)
{
    return std::any_of(Text.begin(), Text.end(), [](QChar C) { return C.category() == QChar::Other_Control; });
}

// A value that came from a file or folder name and goes to the server as a header value: a control
// character there would be dropped on the way (a line break) or is no part of a name anyone typed.
QString RefuseControlCharacters(const QString& What, const QString& Text)
{
    // What opens the sentence, so callers pass a phrase such as "the name John_Smith.pdf" and show
    // the result as it is.
    return HasControlCharacter(Text) ? What + QStringLiteral(" holds a control character") : QString();
}

// Folds both spellings of "no ID", empty and "0", into the empty string, so one isEmpty() test
// serves the callers. The comparison is textual: "0" with a blank beside it would pass as an ID,
// which is why trimmed header values matter here.
QString FieldID(const QString& ID)
{
    return ID.isEmpty() || ID == u"0" ? QString() : ID;
}

}  // namespace

// Exactly one of Value and Reason is filled on return, so a caller need test Reason alone.
TStudentName ReadStudentName(TStudentRecordKind Kind, const QString& Name)
{
    // completeBaseName cuts at the last dot only: "John_Smith.v2.pdf" leaves "John_Smith.v2", and
    // the student becomes "Smith.v2, John".
    QStringList items;
    SplitDelimited(QFileInfo(Name).completeBaseName(), u'_', items);
    for (QString& item : items)
        item = item.trimmed();
    TStudentName out;
    const QString what = QStringLiteral("the name ") + Name;
    // The count is tested first because the branches after it index items[0] and items[1]. Outside
    // FN LN the first item may be empty, as nothing is built from it.
    if (items.size() < 2)
        out.Reason = what + QStringLiteral(" holds no \"_\"");
    else if (Kind == TStudentRecordKind::FNLN && (items[0].isEmpty() || items[1].isEmpty()))
        out.Reason = what + QStringLiteral(" gives no first and last name");
    else if (Kind != TStudentRecordKind::FNLN && items[1].isEmpty())
        out.Reason = what + QStringLiteral(" gives no student value");
    if (!out.Reason.isEmpty())
        return out;
    out.Value = Kind == TStudentRecordKind::FNLN ? items[1] + QStringLiteral(", ") + items[0] : items[1];
    // Trimming has already taken tabs and line breaks off the ends of the items, so what is
    // refused here sits inside one. Value is emptied with it, to keep a refused text from being
    // used.
    out.Reason = RefuseControlCharacters(what, out.Value);
    if (!out.Reason.isEmpty())
        out.Value.clear();
    return out;
}

// The order of the AddSourceLUS calls is the order of pairs_, and so the order of the lookups on
// the tab. The method must run before the others, which rely on the pointers it sets.
void TStudentRecordSource::BuildControls(TSourceTab& Tab, QVBoxLayout& Layout)
{
    const TKWSVLUSStyle field = TKWSVLUSStyle::LUSStyleUDF;
    const TKWUDFType master = TKWUDFType::UDFType_MDT;
    const TKWUDFType record = TKWUDFType::UDFType_NonMDT;
    if (kind_ == TStudentRecordKind::eTranscript)
        DTLUS = AddSourceLUS(Tab, pairs_, QStringLiteral("DTLUS"), QStringLiteral("Document Type"),
                             TKWSVLUSStyle::LUSStyleDocumentType, TKWUDFType::UDFType_All, QStringLiteral("DT"));
    MDTUDFLUS = AddSourceLUS(Tab, pairs_, QStringLiteral("MDTUDFLUS"), QStringLiteral("MDT Lookup"), field, master,
                             QStringLiteral("MDTUDF"));
    if (kind_ == TStudentRecordKind::ISIR) {
        // The three ISIR lookups differ in name, caption and the field format they are limited to;
        // the rest is shared here.
        const auto limited = [&](const QString& Part, const QString& Caption, TKWUDFFormat Format) {
            TSVLUS* lookup = AddSourceLUS(Tab, pairs_, Part, Caption, field, record, Part);
            lookup->UDFFilterToFormat = static_cast<int>(Format);
            return lookup;
        };
        UDFLUS1 = limited(QStringLiteral("UDFLUS1"), QStringLiteral("LUS #1"), TKWUDFFormat::UDFFormatLookupSet);
        UDFLUS2 = limited(QStringLiteral("UDFLUS2"), QStringLiteral("LUS #2"), TKWUDFFormat::UDFFormatLookupSet);
        UDF1 = limited(QStringLiteral("UDF1"), QStringLiteral("UDF"), TKWUDFFormat::UDFFormatText);
    }
    for (const auto& [lookup, pair] : pairs_)
        Layout.addWidget(lookup);
    // This lookup stays out of pairs_, so each method that walks pairs_ has to deal with it
    // separately; a new such method must do the same.
    if (kind_ == TStudentRecordKind::FNLN) {
        DocStatusUDFLUS = NewSourceLUS(Tab, QStringLiteral("FNLNDocStatusUDFLUS"), QStringLiteral("Document Status"),
                                       TKWSVLUSStyle::LUSStyleUDFLUS);
        // Assigned rather than set: setting it fills the drop-down from the items already cached,
        // whose text change would run the readiness of a tab still being built. The items are
        // asked for when the drop-down is entered.
        DocStatusUDFLUS->ID = kDocStatusSet;
        Layout.addWidget(DocStatusUDFLUS);
    }
    // ReviseOrCreate reads RevisionControlChk without a null test, so a kind whose path ends there
    // must get the control here. ISIR creates its records directly and goes without.
    if (kind_ != TStudentRecordKind::ISIR) {
        const TRevisionControl revisions = NewRevisionControl(Tab);
        RevisionControlGB = revisions.Group;
        RevisionControlChk = revisions.EnableChk;
        Layout.addWidget(RevisionControlGB);
    }
    // Comes last, since it hides the controls through the pointers and pairs_ filled above.
    ShowControls(Tab, false);
}

void TStudentRecordSource::ShowControls(TSourceTab&, bool Show)
{
    for (const auto& [lookup, pair] : pairs_)
        lookup->setVisible(Show);
    if (DocStatusUDFLUS)
        DocStatusUDFLUS->setVisible(Show);
    if (RevisionControlGB)
        RevisionControlGB->setVisible(Show);
}

// Unchecked is the state in which ReviseOrCreate makes a new record without looking for an older
// one. The lookups keep their choices.
void TStudentRecordSource::ResetControls(TSourceTab&)
{
    if (RevisionControlChk)
        RevisionControlChk->setChecked(false);
}

// FN LN also waits for its "Document Status": without one no file could become a record, and a
// started tab would leave every file where it is.
bool TStudentRecordSource::Ready(const TSourceTab&) const
{
    // all_of would be true for an empty list, but pairs_ holds at least the "MDT Lookup" once the
    // controls are built.
    const bool lookupsSet = std::all_of(pairs_.cbegin(), pairs_.cend(), [](const auto& Pair) { return LUSSet(Pair.first); });
    return lookupsSet && (!DocStatusUDFLUS || LUSSet(DocStatusUDFLUS));
}

// StoreClientReply gets each reply first; only a method it does not take is handled below.
void TStudentRecordSource::StoreReply(TSourceTab& Tab, TKWMethod Method, const QString& Reply)
{
    Hopperly_Vars& vars = Tab.Vars;
    // ISIR turns an empty list into empty text, so that the emptiness tests further on see
    // "nothing". The other kinds keep the reply unchanged.
    const QString text = kind_ == TStudentRecordKind::ISIR && IsEmptyListReply(Reply) ? QString() : Reply;
    if (StoreClientReply(Tab, Method, text))
        return;
    if (Method == TKWMethod::MethodGetRecordByUDF) {
        vars.RecordID = text;
    } else if (Method == TKWMethod::MethodISIR_ParseDocumentFilename) {
        const QStringList items = ReadCommaText(text);
        if (items.isEmpty()) {
            vars.Succeeded = false;
            vars.ErrorText = QStringLiteral("the server could not read the name");
            return;
        }
        // The items go by position, and value() gives an empty string past the end. A reply of
        // 12,A,B,7 sets master record 12, "A" and "B" for the two lookup sets, type 7 and an empty
        // UDF value, which ProcessISIR accepts.
        vars.MDTID = items.value(0);
        vars.ISIRLUS1Value = items.value(1);
        vars.ISIRLUS2Value = items.value(2);
        vars.DTID = items.value(3);
        vars.ISIRUDFValue = items.value(4);
    }
}

// Only the FN LN lookup asks for these two headers. An eTranscript tab takes its document type
// before the same request, and writing DTID here would lose it.
void TStudentRecordSource::StoreReplyHeaders(TSourceTab& Tab, TKWMethod Method, const QStringList& Headers)
{
    if (kind_ != TStudentRecordKind::FNLN || Method != TKWMethod::MethodGetMDTByUDF)
        return;
    Tab.Vars.DTID = ResponseHeaderValue(Headers, u"DTID").trimmed();
    Tab.Vars.DocStatusUDFID = ResponseHeaderValue(Headers, u"DS_ID").trimmed();
}

void TStudentRecordSource::LoadSettings(TSourceTab& Tab)
{
    LoadLookupPairs(Tab, pairs_);
    // isVisibleTo tells whether the control would show if the tab did, so the text is loaded on a
    // tab that is not on screen too. A control still hidden by ShowControls is passed over.
    if (DocStatusUDFLUS) {
        // Only the shown text is kept: the items belong to the server's status set.
        if (DocStatusUDFLUS->isVisibleTo(&Tab))
            DocStatusUDFLUS->SetText(ReadTabSetting(Tab, QStringLiteral("DS")));
        DocStatusUDFLUS->ID = kDocStatusSet;
    }
    if (RevisionControlChk)
        LoadFlag(Tab, RevisionControlChk, QStringLiteral("RevisionControl"));
}

// The names "DS" and "RevisionControl" must match those in LoadSettings, or a saved choice is not
// found again.
void TStudentRecordSource::SaveSettings(TSourceTab& Tab)
{
    SaveLookupPairs(Tab, pairs_);
    if (DocStatusUDFLUS)
        WriteTabSetting(Tab, QStringLiteral("DS"), DocStatusUDFLUS->Text());
    if (RevisionControlChk)
        SaveFlag(Tab, RevisionControlChk, QStringLiteral("RevisionControl"));
}

// With a pending record the kind's own method is skipped, and with it the resetting of IDs and the
// lookups: the type and master record in Tab.Vars are used as they stand, with no field blocks.
QString TStudentRecordSource::ProcessFile(TSourceTab& Tab)
{
    Tab.UseVarsLogin();
    // A record made already, whose upload failed, only waits for its document.
    if (!Tab.Vars.PendingRecordID.isEmpty())
        return Tab.CreateRecordAndUpload(RecordUnder(Tab.Vars.DTID, Tab.Vars.MDTID), {});
    switch (kind_) {
    case TStudentRecordKind::FNLN:
        return ProcessFNLN(Tab);
    case TStudentRecordKind::eTranscript:
        return ProcessETranscript(Tab);
    case TStudentRecordKind::ISIR:
        return ProcessISIR(Tab);
    }
    // Reached only by a value outside the enumeration, since each case returns.
    return {};
}

// An empty result means the lookup did not fail, not that a student was found: ProcessETranscript
// still tests MDTID afterwards.
QString TStudentRecordSource::LookUpStudent(TSourceTab& Tab, const QString& Value, const QStringList& Extra)
{
    if (!LookUpMDTByUDF(Tab, LUSFieldID(MDTUDFLUS), Value, QStringList{QStringLiteral("FailOnDupe: 1")} + Extra))
        return QStringLiteral("the lookup of the student ") + Value + QStringLiteral(" failed: ") + Tab.Vars.ErrorText;
    return {};
}

// FieldBlocks go only into a new record; a revision is uploaded without them. An MDTID of "0"
// skips the revision lookup, which searches by master record and document type, and an empty
// RecordID after it leads on to a new record.
QString TStudentRecordSource::ReviseOrCreate(TSourceTab& Tab, const QStringList& FieldBlocks)
{
    Hopperly_Vars& vars = Tab.Vars;
    if (RevisionControlChk->isChecked() && vars.MDTID != u"0") {
        if (QString failure = LookUpRecordToRevise(Tab, {QString(), QString(), vars.MDTID, vars.DTID});
            !failure.isEmpty())
            return failure;
        if (!vars.RecordID.isEmpty())
            return Tab.UploadRevision();
    }
    return Tab.CreateRecordAndUpload(RecordUnder(vars.DTID, vars.MDTID), FieldBlocks);
}

QString TStudentRecordSource::ProcessFNLN(TSourceTab& Tab)
{
    Hopperly_Vars& vars = Tab.Vars;
    vars.DocStatusUDFID = QStringLiteral("-1");
    // "0" reads as "no type" in FieldID, so a type left by an earlier file cannot pass for this
    // one's.
    vars.DTID = QStringLiteral("0");
    const QFileInfo file(vars.FilePath);
    // Only the innermost folder counts: /in/TRN/John_Smith.pdf gives the code "TRN".
    vars.DTName = file.dir().dirName();
    const TStudentName name = ReadStudentName(kind_, file.fileName());
    if (!name.Reason.isEmpty())
        return name.Reason;
    // An empty folder name holds no control character and so brings no refusal; it enters by the
    // second condition and gets its own message.
    if (QString refused = RefuseControlCharacters(QStringLiteral("the folder name ") + vars.DTName, vars.DTName);
        !refused.isEmpty() || vars.DTName.isEmpty())
        return refused.isEmpty() ? QStringLiteral("the file's folder names no document type") : refused;
    const QString docStatus = DocStatusUDFLUS->Text();
    if (docStatus.isEmpty())
        return QStringLiteral("no \"Document Status\" is chosen");
    // For /in/TRN/John_Smith.pdf this looks up "Smith, John" with "DTAsCode: TRN".
    // StoreReplyHeaders puts the type's ID and the status field's ID into vars, where the tests
    // below read them.
    if (QString failure = LookUpStudent(Tab, name.Value,
                                        {QStringLiteral("DTAsCode: ") + vars.DTName, QStringLiteral("ReturnDocStatusID: 1")});
        !failure.isEmpty())
        return failure;
    // A reply without the type's or the status field's header names neither: the record is not asked for.
    if (FieldID(vars.DTID).isEmpty())
        return QStringLiteral("the server knows no document type of the code ") + vars.DTName;
    if (FieldID(vars.DocStatusUDFID).isEmpty())
        return QStringLiteral("the server named no document-status field");
    QStringList blocks;
    // An accepted value may still add no block, and the record would then be made without its
    // status; the second test stops that.
    if (!Tab.Context().AddUDFValue(blocks, vars.DocStatusUDFID.toInt(), docStatus) || blocks.isEmpty())
        return QStringLiteral("the document status ") + docStatus + QStringLiteral(" does not fit the field ")
               + vars.DocStatusUDFID;
    return ReviseOrCreate(Tab, blocks);
}

QString TStudentRecordSource::ProcessETranscript(TSourceTab& Tab)
{
    Hopperly_Vars& vars = Tab.Vars;
    if (QString failure = TakeDocumentType(Tab, DTLUS->Text()); !failure.isEmpty())
        return failure;
    const TStudentName name = ReadStudentName(kind_, QFileInfo(vars.FilePath).fileName());
    if (!name.Reason.isEmpty())
        return name.Reason;
    if (QString failure = LookUpStudent(Tab, name.Value, {}); !failure.isEmpty())
        return failure;
    // Stops before ReviseOrCreate, which would take "0" as a reason to skip the revision lookup
    // and go on to create a record.
    if (FieldID(vars.MDTID).isEmpty())
        return QStringLiteral("no student has the value ") + name.Value;
    return ReviseOrCreate(Tab, {});
}

QString TStudentRecordSource::ProcessISIR(TSourceTab& Tab)
{
    Hopperly_Vars& vars = Tab.Vars;
    // Cleared so that values read from an earlier file's name cannot end up in this record.
    vars.ISIRLUS1Value.clear();
    vars.ISIRLUS2Value.clear();
    vars.ISIRUDFValue.clear();
    const QString stem = QFileInfo(vars.FilePath).completeBaseName();
    const int mdtField = LUSFieldID(MDTUDFLUS);
    if (!Tab.SyncRequest(TKWMethod::MethodISIR_ParseDocumentFilename, QStringLiteral("ISIR_ParseDocumentFilename"),
                         QStringLiteral("Parsing ISIR Document Filename - Waiting on Reply..."), {stem},
                         {QStringLiteral("MDTLUID: ") + QString::number(mdtField),
                          QStringLiteral("MDTLUFmt: ") + QString::number(Tab.Context().MDTUDFFormatByID(mdtField)),
                          QStringLiteral("UDFLUS1ID: ") + QString::number(LUSFieldID(UDFLUS1)),
                          QStringLiteral("UDFLUS2ID: ") + QString::number(LUSFieldID(UDFLUS2))}))
        return QStringLiteral("the ISIR name ") + stem + QStringLiteral(" was not read: ") + vars.ErrorText;
    if (vars.MDTID.isEmpty() || FieldID(vars.DTID).isEmpty())
        return QStringLiteral("the server named no student record or document type for ") + stem;
    // An empty value would leave its field out of the record.
    const QList<std::pair<const TSVLUS*, QString>> values{
        {UDFLUS1, vars.ISIRLUS1Value}, {UDFLUS2, vars.ISIRLUS2Value}, {UDF1, vars.ISIRUDFValue}};
    QStringList blocks;
    for (const auto& [lookup, value] : values) {
        // Only the "UDF" value may be missing, and the record is then made without it. Both
        // lookup-set values are required.
        if (value.isEmpty() && lookup == UDF1)
            continue;
        if (value.isEmpty())
            return QStringLiteral("the server gave no value for ") + lookup->Caption() + QStringLiteral(" of ") + stem;
        if (!Tab.Context().AddUDFValue(blocks, LUSFieldID(lookup), value))
            return QStringLiteral("the value ") + value + QStringLiteral(" does not fit the field ") + lookup->Text();
    }
    return Tab.CreateRecordAndUpload(RecordUnder(vars.DTID, vars.MDTID), blocks);
}

}  // namespace service
