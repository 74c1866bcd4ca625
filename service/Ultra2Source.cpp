/*
 * Imports files whose names are split at "_" into parts, with a field map telling what each part
 * is: the document type, the value that finds the master record, or a field's value. ProcessFile
 * takes the map, has ReadParts apply it, then uploads to a record found by the file's name or
 * creates a new one. Replies reach it through StoreReply and Tab.Vars. BuildControls must come
 * first, as the other control methods use FieldsBtn untested.
 */
#include "Ultra2Source.h"

#include "ImportMaps.h"
#include "ServiceUtils.h"
#include "SourceControls.h"
#include "SVTKWFiles.h"
#include "SVTP.h"

#include "CommaText.h"

#include <QFileInfo>
#include <QPushButton>
#include <QBoxLayout>

namespace service {

namespace {

// What completes the sentence and is read as Latin-1.
QString FieldMapUnfinished(const char* What)
{
    return QStringLiteral("the Ultra 2 field map names no ") + QLatin1String(What)
           + QStringLiteral(": finish its \"Fields\" wizard");
}

}  // namespace

// The folder is dropped before the split, so a "_" in it adds no part: /in/new_files/A_B.pdf gives
// "A" and "B".
QStringList Ultra2NameParts(const QString& Path)
{
    QStringList parts;
    SplitDelimited(ExtractFileNameNoExt(QFileInfo(Path).fileName()), u'_', parts);
    return parts;
}

// The button belongs to the tab but gets no place in a layout until LoadSettings. With the tab as
// the connection's context, the lambda cannot run after the tab its reference names is gone.
void TUltra2Source::BuildControls(TSourceTab& Tab, QVBoxLayout&)
{
    FieldsBtn = new QPushButton(QStringLiteral("Fields"), &Tab);
    FieldsBtn->setObjectName(Tab.Description().Prefix + QStringLiteral("FieldsBtn"));
    FieldsBtn->setVisible(false);
    QObject::connect(FieldsBtn, &QPushButton::clicked, &Tab, [&Tab] { Tab.Context().ShowUltra2FieldFrm(); });
}

void TUltra2Source::ResetControls(TSourceTab&)
{
    FieldsBtn->setVisible(false);
}

// An unfinished field map does not hold the tab back; it shows file by file, as a reason from
// ProcessFile.
bool TUltra2Source::Ready(const TSourceTab&) const
{
    return true;
}

// The indexOf test keeps a second loading from inserting the button again.
void TUltra2Source::LoadSettings(TSourceTab& Tab)
{
    // Bottom left, before the status: the status row is made after the source's controls.
    if (auto* row = qobject_cast<QBoxLayout*>(Tab.StatusPanel->layout()); row && row->indexOf(FieldsBtn) < 0)
        row->insertWidget(0, FieldsBtn);
    FieldsBtn->setVisible(true);
}

void TUltra2Source::QueueStarted(TSourceTab&, qsizetype Total)
{
    // ProcessFile counts up before the number is shown, so the first of twelve files reads "1/12".
    fileNumber_ = 0;
    total_ = Total;
}

void TUltra2Source::StoreReply(TSourceTab& Tab, TKWMethod Method, const QString& Reply)
{
    if (StoreClientReply(Tab, Method, Reply))
        return;
    // No record of that name: an empty reply, or the empty list.
    if (Method == TKWMethod::MethodGetRecordByOriginalFilename)
        Tab.Vars.RecordID = Reply.isEmpty() || IsEmptyListReply(Reply) ? QStringLiteral("0") : Reply;
}

// Both tests on the map and the value come before the request, so neither case costs a round trip.
QString TUltra2Source::LookUpMDT(TSourceTab& Tab, const Hopperly_Map& Map, const QString& Value)
{
    if (Map.MDTLookup_UDF < 1)
        return FieldMapUnfinished("MDT Lookup field");
    // An empty value would find whichever master record has that field empty.
    if (Value.trimmed().isEmpty())
        return QStringLiteral("the name gives an empty MDT Lookup value");
    const QString status = QStringLiteral("Performing MDT Lookup for Record ") + QString::number(fileNumber_) + u'/'
                           + QString::number(total_) + QStringLiteral(" - Waiting on Reply...");
    if (!LookUpMDTByUDF(Tab, Map.MDTLookup_UDF, Value, {}, status))
        return QStringLiteral("the MDT lookup failed: ") + Tab.Vars.ErrorText;
    // toInt gives 0 for empty or non-numeric text, so such a reply also counts as no record found.
    if (Tab.Vars.MDTID.toInt() < 1)
        return QStringLiteral("no master record has ") + Value + QStringLiteral(" in field ")
               + QString::number(Map.MDTLookup_UDF);
    return {};
}

// Each part as its code in the field map says; parts beyond the map are ignored.
QString TUltra2Source::ReadParts(TSourceTab& Tab, const Hopperly_Map& Map, const QStringList& Parts,
                                 QStringList& Blocks)
{
    Hopperly_Vars& vars = Tab.Vars;
    // Parts[i] stays in range only because ProcessFile has refused names with fewer parts than the
    // map. With three map entries and five parts, the last two go unread.
    for (qsizetype i = 0; i < Map.RecFields.size(); ++i) {
        const int code = Map.RecFields[i].toInt();
        const QString& part = Parts[i];
        if (code == fcDocumentType) {
            // Replaces the map's default type that ProcessFile put in DTID.
            vars.DTID = Tab.Context().DTIDByName(part);
            if (vars.DTID == u"0")
                return QStringLiteral("no document type is named ") + part;
        } else if (code == fcMDTLookup) {
            if (QString failure = LookUpMDT(Tab, Map, part); !failure.isEmpty())
                return failure;
        } else if (!Tab.Context().AddUDFValue(Blocks, code, part)) {
            return MisfitValueText(Tab.Context(), code, part);
        }
    }
    return {};
}

QString TUltra2Source::ProcessFile(TSourceTab& Tab)
{
    Hopperly_Vars& vars = Tab.Vars;
    ++fileNumber_;
    // A copy held for the whole file: a change to the map applies from the next file on.
    const Hopperly_Map map = Tab.Context().Ultra2FieldMap();
    vars.RecordID = QStringLiteral("0");
    vars.DTID = QString::number(map.DT);
    vars.ErrorText.clear();
    const QStringList parts = Ultra2NameParts(vars.FilePath);
    if (parts.size() < map.RecFields.size())
        return QStringLiteral("the name has %1 parts where the field map reads %2")
            .arg(parts.size())
            .arg(map.RecFields.size());
    Tab.UseVarsLogin();
    TFinalSteps steps;
    steps.AsRevision = map.RevisionControl;
    steps.StatusNamesFile = true;
    QStringList blocks;
    // A record made already, whose upload failed, needs no lookups again.
    if (vars.PendingRecordID.isEmpty()) {
        if (QString failure = ReadParts(Tab, map, parts, blocks); !failure.isEmpty())
            return failure;
        // Searches by the full file name, extension included. A record found takes the document as
        // it is, and the blocks are not passed on.
        if (map.RevisionControl) {
            if (!Tab.SyncRequest(TKWMethod::MethodGetRecordByOriginalFilename,
                                 QStringLiteral("GetRecordByOriginalFilename"),
                                 QStringLiteral("Performing Revision Control Record Lookup - Waiting on Reply..."),
                                 {QFileInfo(vars.FilePath).fileName()}))
                return QStringLiteral("the revision lookup failed: ") + vars.ErrorText;
            if (vars.RecordID != u"0")
                return Tab.UploadToRecord(steps);
        }
        // Asked only now, since an upload to a found record needs no type, and a part of the name
        // may have supplied one.
        if (vars.DTID == u"0")
            return FieldMapUnfinished("document type");
    }
    return Tab.CreateRecordAndUpload(RecordUnder(vars.DTID, vars.MDTID), blocks, steps);
}

}  // namespace service
