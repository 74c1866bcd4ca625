/*
 * Carries one line of a batch file through its chain of server requests and reports how it ended.
 * The line's fields become values in the tab's shared Vars and value blocks in blocks_; then, as
 * the import type asks, come the master record, the record, the document upload and the rename.
 * Each request goes through Send, and later steps read its answer from the same Vars, so the order
 * of the steps matters. A step that returns false ends the chain with its outcome in result_. IDs
 * made on the way are handed to Options.KeepMade, and come back in Options.Made when the line runs
 * again, so that finished steps are not repeated.
 */
#include "BatchLineRequests.h"

#include "ServiceUtils.h"
#include "SourceControls.h"
#include "SourceTab.h"
#include "SVEntryForm.h"
#include "SVTP.h"
#include "UploadCheck.h"

#include "CommaText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <limits>

namespace service {

namespace {

const QString kReturnID = QStringLiteral("ReturnID: 1");

QString Flag(bool On)
{
    return On ? QStringLiteral("1") : QStringLiteral("0");
}

// Tells a usable ID from the other texts an ID variable may hold: "1042" passes, while "", "0",
// "-1", "12a" and a number too large for 64 bits do not.
bool PositiveID(const QString& Text)
{
    bool number = false;
    const qint64 id = Text.toLongLong(&number);
    return number && id >= 1;
}

// What became of one request.
enum class TSent { Ok, Failed, Unavailable };

// The chain of one line. Each step returns whether the line goes on; a step that ends it leaves
// the outcome in result_.
class TBatchLine {
public:
    // Holds references, not copies, so the tab, map, fields and options must outlive the object.
    // The chain reads FilePath, DTID, MDTID and RecordID from Vars without clearing them first, so
    // Vars has to be prepared for this line beforehand.
    TBatchLine(TSourceTab& Tab, const Hopperly_Map& Map, const QStringList& Fields, const TBatchLineOptions& Options)
        : tab_(Tab), vars_(Tab.Vars), map_(Map), fields_(Fields), options_(Options),
          type_(Map.ImportType)
    {
    }

    TBatchLineResult Run();

private:
    bool Delete();
    bool Columns();
    bool Column(int Code, const QString& Value);
    bool MDTLookupColumn(const QString& Value);
    bool StringColumn(const QString& Value);
    bool FilenameColumn(const QString& Value);
    // Whether the document in FilePath may be uploaded; otherwise the line fails.
    bool DocumentGoes();
    bool SyncStudentDocument();
    bool MDTRecord();
    // 110 or 112 with "ReturnID: 1" after the previous request's header lines.
    bool SendMDTRecord(bool Create, const QStringList& Params);
    bool RecordSteps();
    bool MDTStep();
    bool RecordLookup();
    bool CreateOrModifyRecord();
    bool Upload();
    bool Rename();
    // Keeps what the line made so far before it goes on.
    bool KeepMade();
    // Keeps that the line's document went up into RecordID, before its rename.
    bool KeepUploaded();
    bool KeepRecords(const TLineRecords& Made);
    bool CreatesRecord() const { return type_ == itCreateRecord || type_ == itCampusVueDocument; }

    TSent Send(TKWMethod Method, const QString& MethodText, const QString& Action, const QStringList& Params,
               const QStringList& Headers);
    // Goes on after a request that succeeded; otherwise ends the line as failed (or for later).
    bool Require(TSent Sent, const QString& What);
    bool Fail(const QString& Reason);
    bool End(TBatchLineOutcome Outcome, const QString& Reason);
    QString Progress(const QString& Action) const;
    QString LineDT() const;
    QString WorkflowParam() const;
    QString LookupBlock() const;
    // The header lines the line's previous request went out with: the few requests that add to
    // them rather than start afresh.
    QStringList PreviousHeaders() const { return tab_.TP->Server.RequestHeaders; }
    bool RecordType() const;
    // The value blocks of the columns whose codes Wanted accepts, in column order.
    QStringList ColumnBlocksOf(bool (*Wanted)(qint64 Code)) const;
    // Those, then the blocks no column owns (the record lookup value a student document adds).
    QStringList BlocksOf(bool (*Wanted)(qint64 Code)) const;

    TSourceTab& tab_;
    // The tab's own variables, not a copy: requests sent through tab_ and the steps here work on
    // the same values.
    Hopperly_Vars& vars_;
    const Hopperly_Map& map_;
    const QStringList& fields_;
    const TBatchLineOptions& options_;
    // Starts as the map's import type but may change on the way: SyncStudentDocument turns it into
    // a create or a modify, and MDTRecord turns a modify without an ID into a create. Later steps
    // must test this and not map_.ImportType.
    int type_;
    TBatchLineResult result_;
    // The map column being handled; -1 before and after the columns.
    int column_ = -1;
    // Field values in the form the requests take them, in the order they were added. columnBlocks_
    // and ownerlessFrom_ hold positions in this list, so it may grow at its end but must not be
    // reordered or shortened.
    QStringList blocks_;
    // The blocks each column added: [first, end) into blocks_.
    QList<std::pair<qsizetype, qsizetype>> columnBlocks_;
    // Where the blocks no column owns begin in blocks_; -1 for none.
    qsizetype ownerlessFrom_ = -1;
    QStringList workflows_;
    // Kept even when the lookup finds nothing, since a master record made afterwards gets this
    // value through LookupBlock.
    QString mdtLookupValue_;
    // Whether the record's title is taken from the document's file name; a student document turns
    // this off and sends an empty title.
    bool useOriginalName_ = true;
};

// Runs the steps in a fixed order. SyncStudentDocument has to come before the RecordType test,
// because it may change type_ into one of the types that test accepts. A return after a failed
// step needs no further work, as the step has filled result_ already.
TBatchLineResult TBatchLine::Run()
{
    // The document went up on an earlier run, so the rename alone is left. The columns are not
    // read again, because the file they name may be gone by now.
    if (options_.Made.Uploaded) {
        vars_.RecordID = options_.Made.Record;
        Rename();
        return result_;
    }
    // A path already set before the columns are read is checked here; one named by a column is
    // checked in FilenameColumn. Either way the check precedes the requests that make records.
    if (!vars_.FilePath.isEmpty() && !DocumentGoes())
        return result_;
    // A delete takes its ID straight from the line and reads no mapped columns.
    const bool deletes = type_ == itDeleteRecord || type_ == itDeleteMDTRecord;
    if (deletes ? !Delete() : !Columns())
        return result_;
    // A master record made before is changed rather than made again.
    if (!options_.Made.MasterRecord.isEmpty())
        vars_.MDTID = options_.Made.MasterRecord;
    if (type_ == itSyncStudentDocument && !SyncStudentDocument())
        return result_;
    if ((type_ == itCreateMDTRecord || type_ == itModifyMDTRecord) && !MDTRecord())
        return result_;
    if (RecordType() && !RecordSteps())
        return result_;
    if (!vars_.FilePath.isEmpty() && !Upload())
        return result_;
    // With a document, the rename waits until the upload has been recorded; if that is refused,
    // the line ends as Held and is not renamed. Rename's return value is not needed, since a
    // failure is already in result_.
    if (!map_.DocRenameFields.isEmpty() && (vars_.FilePath.isEmpty() || KeepUploaded()))
        Rename();
    return result_;
}

bool TBatchLine::RecordType() const
{
    return type_ == itCreateRecord || type_ == itModifyRecord || type_ == itCampusVueDocument
           || type_ == itCampusVueRevision;
}

// The line's place in its file follows in parentheses, as an index line's does: where the action
// names a record, its number does.
QString TBatchLine::Progress(const QString& Action) const
{
    return Action + QStringLiteral(" (") + QString::number(options_.Line) + u'/' + QString::number(options_.LineCount)
           + u')' + kWaitingOnReply;
}

// The document type a column named, or the map's own when DTID is empty or "0": with DTID "17" and
// a map type of 5 the result is "17", with DTID "0" it is "5".
QString TBatchLine::LineDT() const
{
    return vars_.DTID != u"0" && !vars_.DTID.isEmpty() ? vars_.DTID : QString::number(map_.DT);
}

// The workflows named by the line take the place of the map's single one; several go out as one
// comma text.
QString TBatchLine::WorkflowParam() const
{
    return workflows_.isEmpty() ? QString::number(map_.RWFID) : WriteCommaText(workflows_);
}

// The master lookup field and its value as one block: field 12 with the value "A7" gives "12", a
// line break, "A7" and a line break.
QString TBatchLine::LookupBlock() const
{
    return QString::number(map_.MDTLookup_UDF) + QStringLiteral("\r\n") + mdtLookupValue_ + QStringLiteral("\r\n");
}

// Sends one request and sorts its result. ServerUnavailable is tested before the return value, so
// that an outage does not count as a failure of the line itself.
TSent TBatchLine::Send(TKWMethod Method, const QString& MethodText, const QString& Action, const QStringList& Params,
                       const QStringList& Headers)
{
    const bool succeeded = tab_.SyncRequest(Method, MethodText, Progress(Action), Params, Headers);
    if (vars_.ServerUnavailable)
        return TSent::Unavailable;
    return succeeded ? TSent::Ok : TSent::Failed;
}

// What names the step in the reason text: "the upload" gives "the upload: the server is
// unavailable", while "the delete" gives "the delete failed".
bool TBatchLine::Require(TSent Sent, const QString& What)
{
    if (Sent == TSent::Unavailable)
        return End(TBatchLineOutcome::ServerUnavailable, What + QStringLiteral(": the server is unavailable"));
    if (Sent == TSent::Failed)
        return Fail(What + QStringLiteral(" failed"));
    return true;
}

// Returns false so that a step can write "condition || Fail(reason)". The result carries column_,
// which names the column at fault while the columns are read and is -1 in the later steps.
bool TBatchLine::Fail(const QString& Reason)
{
    result_ = {TBatchLineOutcome::Failed, column_, Reason};
    return false;
}

// Ends the line with an outcome that is not blamed on a column, hence -1 even when called while
// one is being read, as the skip in MDTLookupColumn does.
bool TBatchLine::End(TBatchLineOutcome Outcome, const QString& Reason)
{
    result_ = {Outcome, -1, Reason};
    return false;
}

// The ID is the field at index 1, the same field the first mapped column would read. A line too
// short for it gives an empty ID, as value() returns an empty string past the end.
bool TBatchLine::Delete()
{
    tab_.UseVarsLogin();
    const bool record = type_ == itDeleteRecord;
    return Require(Send(record ? TKWMethod::MethodDeleteRecord : TKWMethod::MethodDeleteMDTRecord,
                        record ? QStringLiteral("DeleteRecord") : QStringLiteral("DeleteMDTRecord"),
                        (record ? QStringLiteral("Deleting Record #") : QStringLiteral("Deleting MDT Record #"))
                            + fields_.value(1),
                        {fields_.value(1)}, {}),
                   QStringLiteral("the delete"));
}

// Handles the map's columns in order and notes which blocks each one added. Column p of the map
// reads field p + 1, so field 0 belongs to no column; a field missing from a short line reads as
// empty.
bool TBatchLine::Columns()
{
    columnBlocks_.reserve(map_.RecFields.size());
    for (column_ = 0; column_ < map_.RecFields.size(); ++column_) {
        bool number = false;
        const qint64 code = map_.RecFields[column_].toLongLong(&number);
        const qsizetype before = blocks_.size();
        // The code is capped before it is narrowed to int, as a large one could otherwise wrap
        // round to a different code: 4294967297 would become 1, but is passed on as 2147483647.
        const bool goOn = number ? Column(int(std::min<qint64>(code, std::numeric_limits<int>::max())),
                                          fields_.value(column_ + 1).trimmed())
                                 : Fail(QStringLiteral("the map names no field code '") + map_.RecFields[column_] + u'\'');
        // Appended for each column, even one that added nothing, so that index p here matches
        // RecFields[p]. With 2 blocks present and 3 added, the range is 2 to 5, the end not
        // included.
        columnBlocks_.append({before, blocks_.size()});
        if (!goOn)
            return false;
    }
    // Past the columns, a failure must not be blamed on the last one.
    column_ = -1;
    return true;
}

// Special codes set a variable or send a request at once; other codes are taken as field numbers.
// As columns run in map order, a lookup or login request goes out before the columns after it are
// read.
bool TBatchLine::Column(int Code, const QString& Value)
{
    switch (Code) {
    case fcCampusVueID:
        vars_.CVID = Value;
        return !Value.isEmpty() || Fail(QStringLiteral("no CampusVue ID"));
    case fcRecordLookup:
        vars_.RecLookupValue = Value;
        return !Value.isEmpty() || Fail(QStringLiteral("no record lookup value"));
    case fcRecordWorkflow:
        // One workflow unless the value is written as comma text with quotes; nothing for none.
        workflows_ = Value.isEmpty() ? QStringList() : Value.contains(u'"') ? ReadCommaText(Value) : QStringList{Value};
        return true;
    case fcDocumentType:
        vars_.DTID = tab_.Context().DTIDByName(Value);
        return vars_.DTID != u"0" || Fail(QStringLiteral("no document type '") + Value + u'\'');
    case fcMDTLookup:
        return MDTLookupColumn(Value);
    case fcRecordID:
        // For these two types the column names the record to change; for the others it names the
        // master record. type_ is still the map's import type here, so a student document takes
        // the second way.
        if (type_ == itModifyRecord || type_ == itCampusVueRevision)
            vars_.RecordID = Value;
        else
            vars_.MDTID = Value;
        return PositiveID(Value) || Fail(QStringLiteral("'") + Value + QStringLiteral("' is no record ID"));
    case fcUsername:
        vars_.UserName = Value;
        return Require(Send(TKWMethod::MethodGetLoginByUN, QStringLiteral("GetLoginByUN"),
                            QStringLiteral("Determining Login for User '") + Value + u'\'', {},
                            {QStringLiteral("UN: ") + Value}),
                       QStringLiteral("the login of user '") + Value + u'\'');
    case fcFilename:
        return FilenameColumn(Value);
    case fcString:
        return StringColumn(Value);
    default:
        break;
    }
    // Relies on the numeric order of the import types: both ranges include their end values. For a
    // type outside them a plain field column is passed over without an error.
    const bool fieldTypes = (type_ >= itCreateRecord && type_ <= itModifyMDTRecord)
                            || (type_ >= itSyncStudentDocument && type_ <= itCampusVueRevision);
    if (!fieldTypes)
        return true;
    return tab_.Context().AddUDFValue(blocks_, Code, Value) || Fail(MisfitValueText(tab_.Context(), Code, Value));
}

// Looks up the master record by the map's lookup field and expects its ID in vars_.MDTID. An
// outage ends the line for later; a failed request and a reply without a positive ID both count as
// not found, and the import type then decides whether the line is skipped, goes on or fails.
bool TBatchLine::MDTLookupColumn(const QString& Value)
{
    mdtLookupValue_ = Value;
    const bool succeeded =
        LookUpMDTByUDF(tab_, map_.MDTLookup_UDF, Value, {}, Progress(QStringLiteral("Performing MDT Lookup")));
    const TSent sent = vars_.ServerUnavailable ? TSent::Unavailable : succeeded ? TSent::Ok : TSent::Failed;
    if (sent == TSent::Unavailable)
        return Require(sent, QStringLiteral("the MDT lookup"));
    const bool found = sent == TSent::Ok && PositiveID(vars_.MDTID);
    // A record to be changed through its own lookup cannot be looked for without its master
    // record, so the line is skipped and not failed.
    if (type_ == itModifyRecord && map_.RecLookup_UDF != 0 && !found)
        return End(TBatchLineOutcome::Skipped, QStringLiteral("no MDT record for '") + Value + u'\'');
    if (found)
        return true;
    // Without a match these types make the MDT record themselves.
    if (type_ == itCreateRecord || type_ == itCampusVueDocument
        || (type_ == itModifyMDTRecord && map_.ModifyMDT_CreateOnLUFail))
        return true;
    return Fail(QStringLiteral("no MDT record for '") + Value + u'\'');
}

// Reads a column of name=value pairs and adds a block for each pair. Names are looked up among the
// record fields or the master record fields, as the type decides; for other types the pairs are
// checked for a name and otherwise ignored.
bool TBatchLine::StringColumn(const QString& Value)
{
    QStringList pairs;
    SplitCSVLine(Value, pairs);
    if (pairs.isEmpty())
        return Fail(QStringLiteral("no name=value pairs"));
    const bool recordFields = type_ == itCreateRecord || type_ == itModifyRecord
                              || (type_ >= itSyncStudentDocument && type_ <= itCampusVueRevision);
    const bool mdtFields = type_ == itCreateMDTRecord || type_ == itModifyMDTRecord;
    for (const QString& pair : pairs) {
        // Split at the first equals sign, so a value may hold more of them: "Note=a=b" gives the
        // field "Note" and the value "a=b". A pair with no sign, or with nothing before it, has no
        // name and fails.
        const qsizetype equals = pair.indexOf(u'=');
        const QString name = equals < 0 ? QString() : pair.left(equals).trimmed();
        if (name.isEmpty())
            return Fail(QStringLiteral("the pair '") + pair + QStringLiteral("' names no field"));
        QString value = pair.mid(equals + 1);
        // An empty value is sent as one blank: "Note=" gives the field "Note" and the value " ".
        if (value.isEmpty())
            value = QStringLiteral(" ");
        if (!recordFields && !mdtFields)
            continue;
        const int id = recordFields ? tab_.Context().UDFIDByName(name) : tab_.Context().MDTUDFIDByName(name);
        if (id == 0)
            return Fail(QStringLiteral("no field is named '") + name + u'\'');
        if (!tab_.Context().AddUDFValue(blocks_, id, value))
            return Fail(MisfitValueText(tab_.Context(), id, value));
    }
    return true;
}

// A relative name is taken from the file folder, and cleanPath resolves ".." in the text:
// "../x.pdf" in "/in/b1" becomes "/in/x.pdf". The check against the batch folder therefore has to
// work on the finished path.
bool TBatchLine::FilenameColumn(const QString& Value)
{
    if (Value.isEmpty())
        return Fail(QStringLiteral("no document named"));
    vars_.FilePath = QDir::isAbsolutePath(Value) ? QDir::cleanPath(Value)
                                                 : QDir::cleanPath(QDir(options_.FileFolder).filePath(Value));
    return DocumentGoes();
}

// Checked before the line's first record: a file the server took already would be a second
// record's document.
bool TBatchLine::DocumentGoes()
{
    // Goes first because it also fills FileStamp, which UploadedRecord needs below to look for
    // this very file.
    if (const QString refusal = DocumentRefusal(vars_.FilePath, options_.BatchFolder, vars_.FileStamp); !refusal.isEmpty())
        return Fail(refusal);
    const QString record = tab_.UploadedRecord(vars_.FilePath, vars_.FileStamp);
    return record.isEmpty()
           || Fail(QStringLiteral("the document '%1' was imported into record %2 already and could not be deleted; "
                                  "it is not sent again")
                       .arg(vars_.FilePath, record));
}

// Asks the server whether the student document means changing a record or making one, and sets
// type_ by the answer, so that RecordSteps then runs as for an ordinary create or modify.
bool TBatchLine::SyncStudentDocument()
{
    const TSent sent = Send(TKWMethod::MethodSyncStudentDoc, QStringLiteral("SyncStudentDoc"),
                            QStringLiteral("Determining Student Document"),
                            {QString::number(map_.RecLookup_UDF), vars_.RecLookupValue,
                             QString::number(map_.MDTLookup_UDF), mdtLookupValue_, LineDT()},
                            PreviousHeaders());
    if (!Require(sent, QStringLiteral("the student document")))
        return false;
    if (vars_.SyncMethod == int(TKWMethod::MethodModifyRecord))
        type_ = itModifyRecord;
    else if (vars_.SyncMethod == int(TKWMethod::MethodCreateRecord))
        type_ = itCreateRecord;
    // Marked before the lookup value is added, so that its block counts as ownerless. BlocksOf can
    // then include it in a create, where blocks are otherwise picked by column code.
    ownerlessFrom_ = blocks_.size();
    if (!tab_.Context().AddUDFValue(blocks_, map_.RecLookup_UDF, vars_.RecLookupValue))
        return Fail(QStringLiteral("the record lookup: ")
                    + MisfitValueText(tab_.Context(), map_.RecLookup_UDF, vars_.RecLookupValue));
    // Emptied so that RecordSteps does not send a record lookup: the request above has taken its
    // place, and the value now travels as a field block.
    vars_.RecLookupValue.clear();
    useOriginalName_ = false;
    return true;
}

// Makes or changes a master record as the line's main purpose, with all its blocks. Sent after the
// columns, so the ID, workflows and blocks they supply are ready.
bool TBatchLine::MDTRecord()
{
    tab_.UseVarsLogin();
    // A modify that has no usable ID becomes a create. The lookup value is added so that the new
    // master record carries the value it was looked up by.
    if (type_ == itModifyMDTRecord && !PositiveID(vars_.MDTID)) {
        type_ = itCreateMDTRecord;
        blocks_.append(LookupBlock());
    }
    const bool create = type_ == itCreateMDTRecord;
    return SendMDTRecord(create, QStringList{create ? QString() : vars_.MDTID, WorkflowParam()} + blocks_);
}

// Params starts with the master record's ID, empty for a create, then the workflow and the blocks;
// the ID also goes into the progress text.
bool TBatchLine::SendMDTRecord(bool Create, const QStringList& Params)
{
    return Require(Send(Create ? TKWMethod::MethodCreateMDTRecord : TKWMethod::MethodModifyMDTRecord,
                        Create ? QStringLiteral("CreateMDTRecord") : QStringLiteral("ModifyMDTRecord"),
                        Create ? QStringLiteral("Creating MDT Record")
                               : QStringLiteral("Modifying MDT Record #") + Params.value(0),
                        Params, PreviousHeaders() + QStringList{kReturnID}),
                   Create ? QStringLiteral("creating the MDT record") : QStringLiteral("modifying the MDT record"));
}

// Takes the line through the master record, the record lookup and the record itself. Each ID made
// is kept before the next request: if master record 50 is made and the run stops there, the next
// run gets 50 in Made, skips MDTStep and makes the record under 50.
bool TBatchLine::RecordSteps()
{
    tab_.UseVarsLogin();
    // The record was made on an earlier run, so the master step and the lookup are skipped too;
    // Upload then checks whether the document still has to go.
    if (CreatesRecord() && !options_.Made.Record.isEmpty()) {
        vars_.RecordID = options_.Made.Record;
        return true;
    }
    // A master record kept from before was made, or changed, in full then.
    const bool masterStep = type_ == itCreateRecord || (type_ == itCampusVueDocument && !PositiveID(vars_.MDTID));
    if (masterStep && options_.Made.MasterRecord.isEmpty() && (!MDTStep() || !KeepMade()))
        return false;
    if (!vars_.RecLookupValue.isEmpty() && !RecordLookup())
        return false;
    return CreateOrModifyRecord() && (!CreatesRecord() || KeepMade());
}

// A record or master record made and then lost to a stop or a kill before the line was done
// would be made a second time when the line runs again.
bool TBatchLine::KeepMade()
{
    const TLineRecords made{PositiveID(vars_.MDTID) ? vars_.MDTID : QString(),
                            CreatesRecord() && PositiveID(vars_.RecordID) ? vars_.RecordID : QString()};
    if (!KeepRecords(made))
        return false;
    // The document is known as the very file the record was made for: a line run again after its
    // reply was lost deletes it as the server's only while it is that file.
    if (!made.Record.isEmpty() && !vars_.FilePath.isEmpty())
        tab_.KeepPendingUpload(false);
    return true;
}

// Run again whole, a line broken off in its rename would find its document gone and fail, though
// its record and document are in.
bool TBatchLine::KeepUploaded()
{
    return KeepRecords({QString(), vars_.RecordID, true});
}

// Without a KeepMade callback nothing is kept and the line goes on. With one, an empty text means
// the IDs were kept; any other text is the reason the line stops as Held.
bool TBatchLine::KeepRecords(const TLineRecords& Made)
{
    if (!options_.KeepMade)
        return true;
    const QString refusal = options_.KeepMade(Made);
    return refusal.isEmpty() || End(TBatchLineOutcome::Held, refusal);
}

QStringList TBatchLine::ColumnBlocksOf(bool (*Wanted)(qint64 Code)) const
{
    QStringList blocks;
    for (qsizetype p = 0; p < columnBlocks_.size(); ++p) {
        if (Wanted(map_.RecFields[p].toLongLong()))
            blocks += blocks_.mid(columnBlocks_[p].first, columnBlocks_[p].second - columnBlocks_[p].first);
    }
    return blocks;
}

QStringList TBatchLine::BlocksOf(bool (*Wanted)(qint64 Code)) const
{
    return ColumnBlocksOf(Wanted) + (ownerlessFrom_ >= 0 ? blocks_.mid(ownerlessFrom_) : QStringList());
}

// Together with RecordFieldCode this divides a new record's columns between two requests: codes
// above the base go with the master record, codes from 0 up to and including the base with the
// record.
bool MDTFieldCode(qint64 Code)
{
    return Code > kMDTFieldCodeBase;
}

// A record field's column, or the String column whose pairs name record fields.
bool RecordFieldCode(qint64 Code)
{
    return (Code >= 0 && Code <= kMDTFieldCodeBase) || Code == fcString;
}

// Changes the master record when its ID is known and makes it otherwise. Field blocks are added
// just for itCreateRecord; for the other type that comes here, CreateOrModifyRecord sends all the
// blocks with the record.
bool TBatchLine::MDTStep()
{
    const bool modify = PositiveID(vars_.MDTID);
    QStringList params{modify ? vars_.MDTID : QString(), WorkflowParam(), LookupBlock()};
    if (type_ == itCreateRecord)
        params += ColumnBlocksOf(MDTFieldCode);
    return SendMDTRecord(!modify, params);
}

// Looks for the record by field value, within the master record and document type the line has so
// far. It therefore runs after the master step; finding none skips the line, and does not fail it.
bool TBatchLine::RecordLookup()
{
    const TSent sent = Send(TKWMethod::MethodGetRecordByUDF, QStringLiteral("GetRecordByUDF"),
                            QStringLiteral("Performing Record Lookup"),
                            {QString::number(map_.RecLookup_UDF), vars_.RecLookupValue, vars_.MDTID, LineDT()}, {});
    if (!Require(sent, QStringLiteral("the record lookup")))
        return false;
    if (!PositiveID(vars_.RecordID))
        return End(TBatchLineOutcome::Skipped, QStringLiteral("no record for '") + vars_.RecLookupValue + u'\'');
    return true;
}

// Builds the one request that makes or changes the record. Target is the document type for a
// create, but the record's ID for a modify. A create must leave a positive RecordID behind, as the
// upload and rename need it.
bool TBatchLine::CreateOrModifyRecord()
{
    const bool create = type_ == itCreateRecord || type_ == itCampusVueDocument;
    const bool modifyStandard = type_ == itModifyRecord;
    // A modify of a standard record leaves the security and location as they are.
    const QString unchanged(kEmptyListReply);
    TRecordEntryList entry(create ? TRecordEntryList::TPurpose::Create : TRecordEntryList::TPurpose::Modify);
    entry.Set(TEntryPos::Target, create ? LineDT() : vars_.RecordID);
    entry.Set(TEntryPos::SecurityLevel, modifyStandard ? unchanged : QStringLiteral("0"));
    entry.Set(TEntryPos::SecurityFlags, modifyStandard ? unchanged : QString());
    entry.Set(TEntryPos::SecurityGroups, modifyStandard ? unchanged : QString());
    // The title is the file name without its last extension: "scan.v2.pdf" gives "scan.v2".
    entry.Set(TEntryPos::Title, useOriginalName_ && !vars_.FilePath.isEmpty()
                                    ? QFileInfo(vars_.FilePath).completeBaseName()
                                    : QString());
    entry.Set(TEntryPos::PhysicalLocation, modifyStandard ? unchanged : QStringLiteral("0"));
    entry.Set(TEntryPos::ParentContainer, QStringLiteral("0"));
    // An MDTID of "-1" goes out as "0" when a standard record is made; in other cases the ID is
    // sent as it stands.
    entry.Set(TEntryPos::MDT, type_ == itCreateRecord && vars_.MDTID == u"-1" ? QStringLiteral("0") : vars_.MDTID);
    // For itCreateRecord the master field blocks are left out here, since MDTStep sends them with
    // the master record; the other types send every block.
    const QStringList blocks = type_ == itCreateRecord ? BlocksOf(RecordFieldCode) : blocks_;

    QStringList headers;
    if (modifyStandard)
        headers.append(QStringLiteral("SkipModifiedRecs: ") + Flag(map_.ModifyRec_SkipModifiedRecs));
    headers.append(DocFollowsHeader(!vars_.FilePath.isEmpty()));
    headers.append(DefaultValuesHeader());
    if (type_ == itCampusVueDocument)
        headers.append(QStringLiteral("CVID: ") + vars_.CVID);
    if (type_ == itCampusVueRevision)
        headers.append(QStringLiteral("CV_DS_HY: CV_DS_HY_CVDoc_Rev"));
    const TSent sent = Send(create ? TKWMethod::MethodCreateRecord : TKWMethod::MethodModifyRecord,
                            create ? QStringLiteral("CreateRecord") : QStringLiteral("ModifyRecord"),
                            create ? QStringLiteral("Creating Record")
                                   : QStringLiteral("Modifying Record #") + vars_.RecordID,
                            entry.PostParams(TRecordEntryList::TBlockOrder::AsAdded) + blocks, headers);
    if (!Require(sent, create ? QStringLiteral("creating the record") : QStringLiteral("modifying the record")))
        return false;
    return !create || PositiveID(vars_.RecordID) || Fail(QStringLiteral("the server named no new record"));
}

// Sends the document into vars_.RecordID: as a new document for the types that make a record, as a
// revision for the others.
bool TBatchLine::Upload()
{
    // The record made on an earlier run may hold the document already, its reply lost.
    if (CreatesRecord() && !options_.Made.Record.isEmpty()) {
        const TSourceTab::TKeptRecordCheck kept = tab_.CheckKeptRecord();
        if (vars_.ServerUnavailable)
            return Require(TSent::Unavailable, QStringLiteral("the check of record ") + vars_.RecordID);
        // The batch file, not its document, is what the list under the tabs names.
        vars_.Outcome.clear();
        // Nothing is left to send: an empty reason means the line goes on as if the upload had
        // just succeeded, any other reason fails it.
        if (!kept.Upload)
            return kept.Reason.isEmpty() || Fail(kept.Reason);
    }
    const bool document = type_ == itCreateRecord || type_ == itCampusVueDocument;
    TFinalSteps steps;
    if (options_.Metadata)
        steps.LeadingUploadHeaders.append(QStringLiteral("SuppressOriginalFN: ") + Flag(options_.SuppressOriginalFN));
    steps.LeadingUploadHeaders.append(type_ == itCampusVueDocument   ? QStringLiteral("CV_DS_HY: CV_DS_HY_CVDoc")
                                      : type_ == itCampusVueRevision ? QStringLiteral("CV_DS_HY: CV_DS_HY_CVDoc_Rev")
                                                                     : QStringLiteral("CV_DS_HY: CV_DS_HY_Batch"));
    if (type_ == itCampusVueDocument) {
        steps.UploadHeaders.append(QStringLiteral("CVID: ") + vars_.CVID);
        steps.UploadHeaders.append(QStringLiteral("Omit_DR: ") + Flag(map_.Omit_DR));
    }
    // The restriction is sent when the map asks for the status match and the session has a
    // restriction to give.
    const QString restriction = tab_.Context().SessionDocStatusRestriction();
    if (map_.DocStatusMatch && !restriction.isEmpty())
        steps.UploadHeaders.append(QStringLiteral("CV_DocStatus_RestrictTo_Val: ") + restriction);
    const QString status = Progress((document ? QStringLiteral("Creating Document '") : QStringLiteral("Creating Revision '"))
                                    + vars_.FilePath + QStringLiteral("' for Record #") + vars_.RecordID);
    const QString failure =
        tab_.UploadDocument(document ? TKWMethod::MethodCreateDocument : TKWMethod::MethodCreateRevision, steps, status);
    // Tested before the failure text, so that an outage ends the line as ServerUnavailable and not
    // as Failed.
    if (vars_.ServerUnavailable)
        return Require(TSent::Unavailable, QStringLiteral("the upload"));
    return failure.isEmpty() || Fail(failure);
}

// Has the server rename the document of vars_.RecordID by the map's rename fields. When these
// include the classification, its path is fetched first, because the rename request sends
// vars_.ClassPath along.
bool TBatchLine::Rename()
{
    const QString id = QStringLiteral("ID: ") + vars_.RecordID;
    if (map_.DocRenameFields.contains(QString::number(fcClassificationInheritance))) {
        const TSent sent = Send(TKWMethod::MethodGetClassificationPathByDT, QStringLiteral("GetClassificationPathByDT"),
                                QStringLiteral("Determining Classification Path for Record #") + vars_.RecordID, {},
                                {id});
        if (!Require(sent, QStringLiteral("the classification path")))
            return false;
    }
    return Require(Send(TKWMethod::MethodRenameDocument, QStringLiteral("RenameDocument"),
                        QStringLiteral("Renaming Document for Record #") + vars_.RecordID, {},
                        {id, QStringLiteral("RenameAs: ") + WriteCommaText(map_.DocRenameFields),
                         QStringLiteral("ClassPath: ") + vars_.ClassPath}),
                   QStringLiteral("renaming the document"));
}

}  // namespace

// Gives the reason a document may not be uploaded, or an empty string when it may. Stamp is filled
// by the folder check and must be set when that returns Inside, since it is read right after.
QString DocumentRefusal(const QString& Path, const QString& BatchFolder, std::optional<TFileStamp>& Stamp)
{
    // A null character is shown as "?" so that the message stays readable; the checks below use
    // the path as given.
    const QString document = QStringLiteral("the document '") + QString(Path).replace(QChar(u'\0'), u'?') + u'\'';
    // The system would read the name only up to the null character: another file.
    if (HoldsNullCharacter(Path))
        return document + QStringLiteral(" has a name holding a null character");
    switch (CheckFileInFolder(Path, BatchFolder, Stamp)) {
    case TFileCheck::Missing:
        return document + QStringLiteral(" does not exist");
    case TFileCheck::Outside:
        return document + QStringLiteral(" lies outside the batch folder");
    case TFileCheck::Inside:
        break;
    }
    // The device and inode found by the folder check are passed on, tying the content check to the
    // file that was located and not just to its path.
    const TUploadCheck check = CheckUploadFile(Path, platform::FileIdentity{Stamp->Device, Stamp->Inode});
    switch (check.Fault) {
    case TUploadCheck::TFault::Empty:
        return document + QStringLiteral(" is empty");
    case TUploadCheck::TFault::Unreadable:
        return document + QStringLiteral(" cannot be read: ") + check.Reason;
    case TUploadCheck::TFault::None:
        break;
    }
    return {};
}

// The object lives just for this call, so the references it holds stay valid throughout. IDs and
// other values the line obtained remain in Tab.Vars afterwards.
TBatchLineResult RunBatchLine(TSourceTab& Tab, const Hopperly_Map& Map, const QStringList& Fields,
                              const TBatchLineOptions& Options)
{
    return TBatchLine(Tab, Map, Fields, Options).Run();
}

}  // namespace service
