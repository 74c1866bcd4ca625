/*
 * Reads a client value from a file's name or folder, finds the client's master record by it, then
 * creates a record under that master and uploads the file. BuildControls makes the lookups its
 * kind needs and keeps them in pairs_, which showing, readiness, loading and saving then walk.
 * ProcessFile branches on kind_, and each branch fills Tab.Vars with the document type and master
 * ID before it builds the record entry from them. A non-empty text returned by a step is the
 * reason it failed and ends the file's run.
 */
#include "ClientLookupSources.h"

#include "CommaText.h"
#include "SVLUS.h"
#include "SVTKWFiles.h"
#include "SVTP.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QLabel>
#include <QVBoxLayout>

namespace service {

namespace {

// A missing underscore and one at the very start both give "", and callers take either as a name
// that does not fit.
QString BeforeUnderscore(const QString& Text)
{
    const qsizetype underscore = Text.indexOf(u'_');
    return underscore < 0 ? QString() : Text.left(underscore);
}

}  // namespace

QString LacerteClientID(const QString& Name)
{
    // "2023 Return for 1042_Smith.pdf" has " for " at 11, so the text from 16 on is cut at its
    // underscore to "1042". Trimming comes before the cut, so a blank just before the underscore
    // stays in the ID.
    const qsizetype forAt = Name.indexOf(QLatin1String(" for "));
    return BeforeUnderscore((forAt < 0 ? Name.mid(4) : Name.mid(forAt + 5)).trimmed());
}

TAPName ReadAPName(const QString& Name)
{
    TAPName out;
    out.UDF1 = BeforeUnderscore(Name);
    // The 4 skips the underscore and the three-character code: "2023_INV0042_a.pdf" gives "2023",
    // then reads from position 8 and gives "0042". Without a second underscore UDF2 stays empty,
    // which ProcessAP refuses.
    if (!out.UDF1.isEmpty())
        out.UDF2 = BeforeUnderscore(Name.mid(out.UDF1.size() + 4));
    return out;
}

TETransferName ReadETransferName(const QString& Name)
{
    const QString base = ExtractFileNameNoExt(Name);
    TETransferName out;
    out.Value = base.mid(3);
    // "ABC2023.pdf" gives the key "ABC" and the value "2023"; "AB.pdf" gives the key "AB" and no
    // value.
    out.Key = out.Value.isEmpty() ? base : base.left(3);
    return out;
}

void TClientLookupSource::BuildControls(TSourceTab& Tab, QVBoxLayout& Layout)
{
    const TKWSVLUSStyle field = TKWSVLUSStyle::LUSStyleUDF;
    const TKWSVLUSStyle type = TKWSVLUSStyle::LUSStyleDocumentType;
    const TKWUDFType master = TKWUDFType::UDFType_MDT;
    const TKWUDFType record = TKWUDFType::UDFType_NonMDT;
    const TKWUDFType any = TKWUDFType::UDFType_All;
    switch (kind_) {
    case TClientLookupKind::Lacerte:
        DTLUS = AddSourceLUS(Tab, pairs_, QStringLiteral("DTLUS"), QStringLiteral("Tax Return"), type, any, QStringLiteral("DT"));
        MDTUDFLUS = AddSourceLUS(Tab, pairs_, QStringLiteral("MDTUDFLUS"), QStringLiteral("Client ID"), field, master,
                              QStringLiteral("MDTUDF"));
        break;
    case TClientLookupKind::AP:
        DTLUS = AddSourceLUS(Tab, pairs_, QStringLiteral("DTLUS"), QStringLiteral("DT"), type, any, QStringLiteral("DT"));
        MDTUDFLUS = AddSourceLUS(Tab, pairs_, QStringLiteral("MDTUDFLUS"), QStringLiteral("MDT Lookup"), field, master,
                              QStringLiteral("MDTUDF"));
        UDFLUS1 = AddSourceLUS(Tab, pairs_, QStringLiteral("UDFLUS1"), QStringLiteral("UDF #1"), field, record,
                            QStringLiteral("UDFLUS1"));
        UDFLUS2 = AddSourceLUS(Tab, pairs_, QStringLiteral("UDFLUS2"), QStringLiteral("UDF #2"), field, record,
                            QStringLiteral("UDFLUS2"));
        break;
    case TClientLookupKind::eTransfer:
        MDTUDFLUS = AddSourceLUS(Tab, pairs_, QStringLiteral("MDTUDFLUS"), QStringLiteral("MDT Lookup"), field, master,
                              QStringLiteral("MDTUDF"));
        // Saved under "Year" although its caption is "UDF"; the setting's name has to stay for
        // saved choices to be found again. DTLUS and UDFLUS2 remain null for this kind.
        UDFLUS1 = AddSourceLUS(Tab, pairs_, QStringLiteral("UDFLUS"), QStringLiteral("UDF"), field, record, QStringLiteral("Year"));
        break;
    }
    for (const auto& [lookup, pair] : pairs_)
        Layout.addWidget(lookup);
    if (kind_ == TClientLookupKind::Lacerte) {
        LacerteTMLbl = new QLabel(
            QStringLiteral("\u2122 [Year] Lacerte is a registered trademark of Intuit, Inc.  All rights reserved.")
                .replace(QStringLiteral("[Year]"), QString::number(QDate::currentDate().year())),
            &Tab);
        LacerteTMLbl->setObjectName(QStringLiteral("LacerteTMLbl"));
        QFont small = LacerteTMLbl->font();
        small.setPointSizeF(small.pointSizeF() * 0.8);
        LacerteTMLbl->setFont(small);
        // The line belongs to the tab only where it is the Lacerte tab, not the "MDT" one.
        LacerteTMLbl->setVisible(Tab.Description().Caption == u"&Lacerte");
        Layout.addWidget(LacerteTMLbl);
    }
    ShowControls(Tab, false);
}

// The trademark label is not in pairs_, so it keeps the visibility BuildControls gave it.
void TClientLookupSource::ShowControls(TSourceTab&, bool Show)
{
    for (const auto& [lookup, pair] : pairs_)
        lookup->setVisible(Show);
}

bool TClientLookupSource::Ready(const TSourceTab&) const
{
    for (const auto& [lookup, pair] : pairs_) {
        // eTransfer starts without its "UDF"; its files then stay, each saying why.
        if (lookup != (kind_ == TClientLookupKind::eTransfer ? UDFLUS1 : nullptr) && !LUSSet(lookup))
            return false;
    }
    return true;
}

void TClientLookupSource::StoreReply(TSourceTab& Tab, TKWMethod Method, const QString& Reply)
{
    // An empty-list reply is stored as an empty text for eTransfer; the other kinds store the
    // reply as it came.
    const QString text = kind_ == TClientLookupKind::eTransfer && IsEmptyListReply(Reply) ? QString() : Reply;
    StoreClientReply(Tab, Method, text);
}

void TClientLookupSource::LoadSettings(TSourceTab& Tab)
{
    LoadLookupPairs(Tab, pairs_);
}

void TClientLookupSource::SaveSettings(TSourceTab& Tab)
{
    SaveLookupPairs(Tab, pairs_);
}

// An empty return says that the request went through, not that a client was found: callers that
// need one must still test vars.MDTID for "0".
QString TClientLookupSource::LookUpClient(TSourceTab& Tab, const QString& Value)
{
    if (!LookUpMDTByUDF(Tab, LUSFieldID(MDTUDFLUS), Value))
        return QStringLiteral("the client lookup failed: ") + Tab.Vars.ErrorText;
    return {};
}

QString TClientLookupSource::ProcessFile(TSourceTab& Tab)
{
    switch (kind_) {
    case TClientLookupKind::Lacerte:
        return ProcessLacerte(Tab);
    case TClientLookupKind::AP:
        return ProcessAP(Tab);
    case TClientLookupKind::eTransfer:
        return ProcessETransfer(Tab);
    }
    return {};
}

QString TClientLookupSource::ProcessLacerte(TSourceTab& Tab)
{
    Hopperly_Vars& vars = Tab.Vars;
    if (QString failure = TakeDocumentType(Tab, DTLUS->Text()); !failure.isEmpty())
        return failure;
    const QString name = QFileInfo(vars.FilePath).fileName();
    const QString clientID = LacerteClientID(name);
    if (clientID.isEmpty())
        return QStringLiteral("the name ") + name + QStringLiteral(" gives no client ID");
    // With a record pending from an earlier try, the client is neither looked up nor created
    // again.
    if (vars.PendingRecordID.isEmpty()) {
        if (QString failure = LookUpClient(Tab, clientID); !failure.isEmpty())
            return failure;
        // "0" means that no master has this ID, so one is made with the ID in the field that was
        // just searched. The next file of the same client can then find it.
        if (vars.MDTID == u"0") {
            if (QString failure = CreateMDTRecord(Tab, LUSFieldID(MDTUDFLUS), clientID); !failure.isEmpty())
                return failure;
        }
    }
    Tab.UseVarsLogin();
    TRecordEntryList entry = RecordUnder(vars.DTID, vars.MDTID);
    entry.Set(TEntryPos::Title, ExtractFileNameNoExt(vars.FilePath));
    return Tab.CreateRecordAndUpload(entry, {});
}

QString TClientLookupSource::ProcessAP(TSourceTab& Tab)
{
    Hopperly_Vars& vars = Tab.Vars;
    if (QString failure = TakeDocumentType(Tab, DTLUS->Text()); !failure.isEmpty())
        return failure;
    const QFileInfo file(vars.FilePath);
    const TAPName name = ReadAPName(file.fileName());
    if (name.UDF1.isEmpty() || name.UDF2.isEmpty())
        return QStringLiteral("the name ") + file.fileName() + QStringLiteral(" gives no UDF #1 and UDF #2 values");
    // The client is named by the folder directly holding the file: "Acme/2023_INV0042_a.pdf" looks
    // up "Acme".
    const QString client = file.dir().dirName();
    if (client.isEmpty())
        return QStringLiteral("the file's folder names no client");
    // The field values are built before any client lookup, so a value that does not fit ends the
    // file without that request.
    QStringList blocks;
    if (!Tab.Context().AddUDFValue(blocks, LUSFieldID(UDFLUS1), name.UDF1)
        || !Tab.Context().AddUDFValue(blocks, LUSFieldID(UDFLUS2), name.UDF2))
        return QStringLiteral("the values ") + name.UDF1 + QStringLiteral(" and ") + name.UDF2
               + QStringLiteral(" do not fit their fields");
    Tab.UseVarsLogin();
    if (vars.PendingRecordID.isEmpty()) {
        if (QString failure = LookUpClient(Tab, client); !failure.isEmpty())
            return failure;
        // Unlike Lacerte, a client that is not found ends the file here; no master is created from
        // a folder name.
        if (vars.MDTID == u"0")
            return QStringLiteral("no client is named ") + client;
    }
    return Tab.CreateRecordAndUpload(RecordUnder(vars.DTID, vars.MDTID), blocks);
}

QString TClientLookupSource::ProcessETransfer(TSourceTab& Tab)
{
    Hopperly_Vars& vars = Tab.Vars;
    const QFileInfo file(vars.FilePath);
    // Not checked: the server refuses an unknown type, sent as "0".
    vars.DTID = Tab.Context().DTIDByName(file.dir().dirName());
    const TETransferName name = ReadETransferName(file.fileName());
    const int fieldID = LUSFieldID(UDFLUS1);
    // Ready lets eTransfer start without this field, so the check has to be made for each file.
    if (fieldID < 1)
        return QStringLiteral("no field is chosen for \"UDF\"");
    QStringList blocks;
    if (!Tab.Context().AddUDFValue(blocks, fieldID, name.Value))
        return QStringLiteral("the value ") + name.Value + QStringLiteral(" does not fit the field ") + UDFLUS1->Text();
    // No test for "0" follows the lookup, so the record entry takes vars.MDTID as the reply left
    // it.
    if (vars.PendingRecordID.isEmpty()) {
        if (QString failure = LookUpClient(Tab, name.Key); !failure.isEmpty())
            return failure;
    }
    TRecordEntryList entry = RecordUnder(vars.DTID, vars.MDTID);
    // The key serves three times: as the value the client is looked up by, as the record's
    // security groups and in the upload's ChangeSG header.
    entry.Set(TEntryPos::SecurityGroups, name.Key);
    TFinalSteps steps;
    steps.DocFollows = false;
    steps.UploadHeaders = {QStringLiteral("ChangeSG: ") + name.Key};
    return Tab.CreateRecordAndUpload(entry, blocks, steps);
}

}  // namespace service
