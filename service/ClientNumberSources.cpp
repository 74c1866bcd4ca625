/*
 * Takes a client number and field values from a file's name, finds or creates the client's master
 * record, and uploads the file as a new record or as a revision of an existing one.
 * ReadClientNumberName is pure parsing and runs first, so a name that does not fit costs no
 * request. ProcessFile then goes in a fixed order, as each step uses what the earlier ones left in
 * Tab.Vars: document type, client, alias name, record to revise. The controls differ by kind, and
 * pairs_ and flags_ list them for showing, loading and saving. Members that a kind does not build
 * stay null.
 */
#include "ClientNumberSources.h"

#include "CommaText.h"
#include "SVLUS.h"
#include "SVTKWFiles.h"
#include "SVTP.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QVBoxLayout>

namespace service {

namespace {

// Cuts at the last dot alone: "a.b.pdf" gives "a.b", and a name without a dot comes back whole.
QString WithoutLastExtension(const QString& Name)
{
    const qsizetype dot = Name.lastIndexOf(u'.');
    return dot < 0 ? Name : Name.left(dot);
}

// The text up to and including its last digit, its final character never counting as that digit.
QString UpToLastDigit(const QString& Text)
{
    // Starting at the second-to-last character leaves the final one to serve as the alpha code:
    // "1234A" and "12345" both give "1234". A text of one character or none skips the loop and
    // gives "".
    for (qsizetype i = Text.size() - 2; i >= 0; --i) {
        if (Text[i].isDigit())
            return Text.left(i + 1);
    }
    return {};
}

// Text from Start (from 0) up to the character before At; "" when At is not after Start.
QString Between(const QString& Text, qsizetype Start, qsizetype At)
{
    // A failed indexOf passes -1 as At, which this test also turns into "", so callers need no
    // check of their own.
    return At > Start ? Text.mid(Start, At - Start) : QString();
}

// "23I_1234A.pdf" gives UDF1 "23", UDF2 "I", client number "1234", alpha code "A" and the key
// "23I_1234A".
void ReadEDocs(const QString& Name, TClientNumberName& Out)
{
    Out.UDF1 = Name.left(2);
    const qsizetype underscore = Name.indexOf(u'_');
    Out.UDF2 = Between(Name, 2, underscore);
    QString client = underscore < 0 ? QString() : WithoutLastExtension(Name.mid(underscore + 1));
    const qsizetype k1 = client.indexOf(QLatin1String("K1_"), 0, Qt::CaseInsensitive);
    Out.K1 = k1 >= 0;
    // The digit in "K1_" would otherwise count as the client number's last one. "1234K1_Smith"
    // becomes "1234_Smith" and gives "1234"; the underscore put back also keeps the number's last
    // digit from being the final character when nothing follows.
    if (Out.K1)
        client.replace(k1, 3, QStringLiteral("_"));
    Out.ClientNumber = UpToLastDigit(client);
    // The client number starts right after the underscore, so the sum is the position just behind
    // it: in "23I_1234A.pdf" 2 + 1 + 1 + 4 = 8, the "A". A K1 name gets no alpha code, and its key
    // ends with the client number.
    if (!Out.K1)
        Out.AlphaCode = Name.mid(Out.UDF1.size() + Out.UDF2.size() + 1 + Out.ClientNumber.size(), 1);
    Out.AlphaKey = Out.UDF1 + Out.UDF2 + u'_' + Out.ClientNumber + Out.AlphaCode;
}

void ReadProSeries(const QString& Name, TClientNumberName& Out)
{
    const qsizetype underscore = Name.indexOf(u'_');
    // Leaves all fields empty, which ReadClientNumberName then reports as a missing UDF #1 value.
    if (underscore < 0)
        return;
    // "1234_23I.pdf" gives the client number "1234", UDF1 "23" and UDF2 "I". AlphaCode and
    // AlphaKey stay empty, so ProcessFile must not send a key for this kind.
    Out.ClientNumber = Name.left(underscore);
    Out.UDF1 = Name.mid(underscore + 1, 2);
    Out.UDF2 = Name.mid(underscore + 3, 1);
}

void ReadLT(const QString& Name, TClientNumberName& Out)
{
    const QString base = WithoutLastExtension(Name);
    Out.UDF1 = base.left(2);
    Out.UDF2 = base.mid(2, 1);
    Out.AlphaCode = base.mid(3, 1);
    // "23IS for 1234.pdf" and "23IS1234.pdf" both give the client number "1234" and the key
    // "23IS". The number is not trimmed, so blanks around it are part of what is looked up.
    const qsizetype forAt = base.indexOf(QLatin1String(" for "));
    Out.ClientNumber = forAt < 0 ? base.mid(4) : base.mid(forAt + 5);
    Out.AlphaKey = Out.UDF1 + Out.UDF2 + Out.AlphaCode;
}

void ReadUltra(const QString& Name, bool ParenthesisFormat, TClientNumberName& Out)
{
    Out.UDF1 = Name.left(2);
    Out.UDF2 = Name.mid(2, 1);
    if (ParenthesisFormat) {
        // "13I 1234 (S).pdf" has " (" at 8, so positions 4 to 7 give "1234". The key becomes "13I
        // 1234 (S", without the closing parenthesis.
        Out.ClientNumber = Between(Name, 4, Name.indexOf(QLatin1String(" (")));
        const qsizetype open = Name.indexOf(u'(');
        Out.AlphaCode = open < 0 ? QString() : Name.mid(open + 1, 1);
        Out.AlphaKey = Out.UDF1 + Out.UDF2 + u' ' + Out.ClientNumber + QStringLiteral(" (") + Out.AlphaCode;
        return;
    }
    Out.AlphaCode = Name.mid(3, 1);
    // The first dash ends the client number: "13IS 1234-2013.pdf" gives "1234", the year "2013"
    // and the key "13IS". The year is the next four characters, whether or not they are digits.
    const qsizetype dash = Name.indexOf(u'-');
    Out.ClientNumber = Between(Name, 5, dash);
    Out.Year = dash < 0 ? QString() : Name.mid(dash + 1, 4);
    Out.AlphaKey = Out.UDF1 + Out.UDF2 + Out.AlphaCode;
}

void ReadAxcess(const QString& Name, TClientNumberName& Out)
{
    Out.Alias = Name.left(8);
    // The search starts behind the alias, so a blank within the first eight characters does not
    // end the number. "ABCDEFGH1234 S.pdf" gives the alias "ABCDEFGH", the number "1234" and the
    // key "ABCDEFGH1234 S".
    const qsizetype blank = Name.indexOf(u' ', 8);
    Out.ClientNumber = Between(Name, 8, blank);
    Out.AlphaCode = blank < 0 ? QString() : Name.mid(blank + 1, 1);
    Out.AlphaKey = Out.Alias + Out.ClientNumber + u' ' + Out.AlphaCode;
}

QString Missing(const char* What, const QString& Name)
{
    return QStringLiteral("the name ") + Name + QStringLiteral(" gives no ") + QLatin1String(What);
}

}  // namespace

// The first check that fails sets Reason and the later ones leave it alone. Callers must test
// Reason before using the fields, since they may be partly filled even when it is set.
TClientNumberName ReadClientNumberName(TClientNumberKind Kind, const QString& Name, bool ParenthesisFormat,
                                       bool WithYear)
{
    TClientNumberName out;
    switch (Kind) {
    case TClientNumberKind::eDocs:
        ReadEDocs(Name, out);
        break;
    case TClientNumberKind::ProSeries:
        ReadProSeries(Name, out);
        break;
    case TClientNumberKind::LT:
        ReadLT(Name, out);
        break;
    case TClientNumberKind::Ultra:
        if (ParenthesisFormat && !Name.startsWith(u'0') && !Name.startsWith(u'1')) {
            out.Reason = QStringLiteral("the name ") + Name + QStringLiteral(" does not begin with 0 or 1");
            return out;
        }
        ReadUltra(Name, ParenthesisFormat, out);
        break;
    case TClientNumberKind::Axcess:
        ReadAxcess(Name, out);
        break;
    }
    if (Kind != TClientNumberKind::Axcess) {
        out.Alias = out.UDF1 + out.UDF2;
        // Parenthesis names need no check of the two values: a name too short to fill both has no
        // text from its fifth character on, so the client number check below refuses it.
        const bool bothRequired = !(Kind == TClientNumberKind::Ultra && ParenthesisFormat);
        if (bothRequired && out.UDF1.isEmpty())
            out.Reason = Missing("UDF #1 value", Name);
        else if (bothRequired && out.UDF2.isEmpty())
            out.Reason = Missing("UDF #2 value", Name);
    }
    if (out.Reason.isEmpty() && out.ClientNumber.isEmpty())
        out.Reason = Missing("client number", Name);
    if (out.Reason.isEmpty() && Kind == TClientNumberKind::Ultra && !ParenthesisFormat && WithYear
        && out.Year.isEmpty())
        out.Reason = Missing("year", Name);
    return out;
}

TSVLUS* TClientNumberSource::AddLookup(TSourceTab& Tab, const QString& Part, const QString& Caption,
                                       TKWSVLUSStyle Style, TKWUDFType FieldType, const QString& Setting)
{
    return AddSourceLUS(Tab, pairs_, Part, Caption, Style, FieldType, Setting);
}

// Being in flags_ is what makes a box take part in resetting, loading, saving and showing, so a
// new option needs no further code there.
QCheckBox* TClientNumberSource::AddFlag(TSourceTab& Tab, const QString& Part, const QString& Caption,
                                        const QString& Setting)
{
    QCheckBox* box = NewSourceChk(Tab, Tab.Description().Prefix + Part, Caption, false);
    flags_.append({box, Setting});
    return box;
}

void TClientNumberSource::BuildControls(TSourceTab& Tab, QVBoxLayout& Layout)
{
    const auto field = [&](const QString& Part, const QString& Caption, TKWUDFType Type, const QString& Setting) {
        return AddLookup(Tab, Part, Caption, TKWSVLUSStyle::LUSStyleUDF, Type, Setting);
    };
    const TKWUDFType record = TKWUDFType::UDFType_NonMDT;
    const TKWUDFType master = TKWUDFType::UDFType_MDT;
    DTLUS = AddLookup(Tab, QStringLiteral("DTLUS"), QStringLiteral("DT"), TKWSVLUSStyle::LUSStyleDocumentType,
                      TKWUDFType::UDFType_All, QStringLiteral("DT"));
    switch (kind_) {
    case TClientNumberKind::Ultra:
        MDTUDFLUS = field(QStringLiteral("MDTUDFLUS"), QStringLiteral("Client #"), master, QStringLiteral("MDTUDF"));
        YearLUS = field(QStringLiteral("YearLUS"), QStringLiteral("Year"), record, QStringLiteral("Year"));
        UDF1LUS = field(QStringLiteral("UDF1LUS"), QStringLiteral("UDF #1"), record, QStringLiteral("UDF1"));
        UDF2LUS = field(QStringLiteral("UDF2LUS"), QStringLiteral("UDF #2"), record, QStringLiteral("UDF2"));
        LUSLUS = field(QStringLiteral("LUSLUS"), QStringLiteral("LUS"), record, QStringLiteral("LUS"));
        ParenthesisFormatChk =
            AddFlag(Tab, QStringLiteral("ParenthesisFormatChk"), QStringLiteral("Parenthesis Format"),
                    QStringLiteral("ParenthesisFormat"));
        break;
    case TClientNumberKind::Axcess:
        MDTUDFLUS = field(QStringLiteral("MDTUDFLUS"), QStringLiteral("MDT Lookup"), master, QStringLiteral("MDTUDF"));
        LUSLUS = field(QStringLiteral("EngagementCodeLUS"), QStringLiteral("Engagement Code"), record,
                       QStringLiteral("EngagementCode"));
        break;
    default:
        MDTUDFLUS = field(QStringLiteral("MDTUDFLUS"), QStringLiteral("MDT Lookup"), master, QStringLiteral("MDTUDF"));
        MDTUDFLUS2 = field(QStringLiteral("MDTUDFLUS2"), QStringLiteral("MDT Lookup 2"), master, {});
        // AddLookup has just appended this lookup with an empty setting, and its two setting names
        // are put in afterwards. Nothing may be added to pairs_ between these two lines, or the
        // names land on another lookup.
        pairs_.last().second = {QStringLiteral("MDTUDFName2"), QStringLiteral("MDTUDFID2")};
        // For these kinds YearLUS holds the UDF #1 field, and "Year" is merely the name it is
        // saved under.
        YearLUS = field(QStringLiteral("YearLUS"), QStringLiteral("UDF #1"), record, QStringLiteral("Year"));
        CodeLUS = field(QStringLiteral("CodeLUS"), QStringLiteral("UDF #2"), record, QStringLiteral("Code"));
        LUSLUS = field(QStringLiteral("LUSLUS"), QStringLiteral("LUS"), record, QStringLiteral("LUS"));
        AssignFNToTitleChk = AddFlag(Tab, QStringLiteral("AssignFNToTitleChk"), QStringLiteral("Assign Filename to Title"),
                                     QStringLiteral("AssignFNToTitle"));
        DisregardDashesDuringMDTLookupChk =
            AddFlag(Tab, QStringLiteral("DisregardDashesDuringMDTLookupChk"),
                    QStringLiteral("Disregard Dashes during MDT Lookup"), QStringLiteral("DisregardDashesDuringMDTLookup"));
        DisregardDashesDuringMDTLookupChk->setChecked(true);
        break;
    }
    for (const auto& [lookup, pair] : pairs_)
        Layout.addWidget(lookup);
    // Runs before the revision boxes join flags_, so that they are not also laid out directly on
    // the tab.
    for (const auto& [box, setting] : flags_)
        Layout.addWidget(box);
    if (kind_ != TClientNumberKind::Axcess) {
        const TRevisionControl revisions = NewRevisionControl(Tab);
        RevisionControlGB = revisions.Group;
        RevisionControlChk = revisions.EnableChk;
        flags_.append({RevisionControlChk, QStringLiteral("RevisionControl")});
        AlphaCodeChk = AddFlag(Tab, QStringLiteral("AlphaCodeChk"),
                               QStringLiteral("Revert to Create Record if Alpha Code mismatch"), QStringLiteral("AlphaCode"));
        // ShowControls tells the boxes inside the group by their parent, so this one must be a
        // child of the group.
        AlphaCodeChk->setParent(RevisionControlGB);
        AlphaCodeChk->setEnabled(false);
        revisions.Layout->addWidget(AlphaCodeChk);
        Layout.addWidget(RevisionControlGB);
        // toggled also fires when loading or resetting changes the box, so the alpha code box is
        // kept in step without a click.
        QObject::connect(RevisionControlChk, &QCheckBox::toggled, AlphaCodeChk, &QWidget::setEnabled);
    }
    if (ParenthesisFormatChk) {
        // A click, not every change: File/Login's reset of the box must not show the controls.
        QObject::connect(ParenthesisFormatChk, &QCheckBox::clicked, &Tab, [&Tab] { Tab.DirLEChange(); });
    }
    ShowControls(Tab, false);
}

// False for Axcess, which has no YearLUS, and for Ultra in parenthesis format, whose names carry
// no year. With the other kinds it is true whenever YearLUS exists.
bool TClientNumberSource::YearShown() const
{
    return YearLUS && !(ParenthesisFormatChk && ParenthesisFormatChk->isChecked());
}

void TClientNumberSource::ShowControls(TSourceTab& Tab, bool Show)
{
    (void)Tab;
    for (const auto& [lookup, pair] : pairs_)
        lookup->setVisible(Show && (lookup != YearLUS || kind_ != TClientNumberKind::Ultra || YearShown()));
    for (const auto& [box, setting] : flags_) {
        if (box->parentWidget() != RevisionControlGB)
            box->setVisible(Show);
    }
    if (RevisionControlGB) {
        // The search for a record to revise goes by the LUS field, so the group appears once that
        // field is chosen. This is more than display: Revises reads the group's visibility to
        // decide whether revisions are on.
        RevisionControlGB->setVisible(Show && LUSSet(LUSLUS));
        // Set without regard to Show, because a hidden group hides its children anyway. ProSeries
        // names have no alpha code to compare.
        AlphaCodeChk->setVisible(kind_ != TClientNumberKind::ProSeries);
    }
}

void TClientNumberSource::ResetControls(TSourceTab&)
{
    // Clears all boxes but the dashes one, whose default is on, as BuildControls sets it. In kinds
    // without that box the pointer is null and matches none.
    for (const auto& [box, setting] : flags_)
        box->setChecked(box == DisregardDashesDuringMDTLookupChk);
}

bool TClientNumberSource::Ready(const TSourceTab&) const
{
    // MDTUDFLUS2 is not asked for in any kind, and LUSLUS for Axcess alone, where each file is
    // looked up by it.
    if (!LUSSet(DTLUS) || !LUSSet(MDTUDFLUS))
        return false;
    switch (kind_) {
    case TClientNumberKind::Axcess:
        return LUSSet(LUSLUS);
    case TClientNumberKind::Ultra:
        return LUSSet(UDF1LUS) && LUSSet(UDF2LUS) && (LUSSet(YearLUS) || !YearShown());
    default:
        return LUSSet(YearLUS) && LUSSet(CodeLUS);
    }
}

void TClientNumberSource::StoreReply(TSourceTab& Tab, TKWMethod Method, const QString& Reply)
{
    Hopperly_Vars& vars = Tab.Vars;
    if (StoreClientReply(Tab, Method, Reply))
        return;
    switch (Method) {
    case TKWMethod::MethodGetRecordByUDF:
        vars.RecordID = Reply;
        break;
    case TKWMethod::MethodLUIAliasToName:
        // ProcessFile tests LUIName for being empty, so a reply that is an empty list has to
        // become "" here.
        vars.LUIName = IsEmptyListReply(Reply) ? QString() : Reply;
        break;
    default:
        break;
    }
}

void TClientNumberSource::LoadSettings(TSourceTab& Tab)
{
    LoadLookupPairs(Tab, pairs_);
    LoadFlags(Tab, flags_);
}

void TClientNumberSource::SaveSettings(TSourceTab& Tab)
{
    SaveLookupPairs(Tab, pairs_);
    SaveFlags(Tab, flags_);
}

// Fills MDTID: the client's master record, a new one, or "0" where a record may go without.
QString TClientNumberSource::FindClient(TSourceTab& Tab, const TClientNumberName& Name)
{
    Hopperly_Vars& vars = Tab.Vars;
    // The header goes out with an explicit 1 or 0 where the box exists; Ultra and Axcess send
    // none. Both lookups below use the same one.
    const QStringList ignoreDashes =
        DisregardDashesDuringMDTLookupChk
            ? QStringList{QStringLiteral("Hopperly_IgnoreDashes: ")
                          + (DisregardDashesDuringMDTLookupChk->isChecked() ? u'1' : u'0')}
            : QStringList();
    // Follows the field searched last, so that a new master gets its number there: in the second
    // field when that one is set, else in the first.
    TSVLUS* lookupField = MDTUDFLUS;
    if (!LookUpMDTByUDF(Tab, LUSFieldID(MDTUDFLUS), Name.ClientNumber, ignoreDashes))
        return QStringLiteral("the client lookup failed: ") + vars.ErrorText;
    if (vars.MDTID == u"0" && MDTUDFLUS2 && LUSSet(MDTUDFLUS2)) {
        lookupField = MDTUDFLUS2;
        if (!LookUpMDTByUDF(Tab, LUSFieldID(MDTUDFLUS2), Name.ClientNumber, ignoreDashes))
            return QStringLiteral("the second client lookup failed: ") + vars.ErrorText;
    }
    if (vars.MDTID != u"0")
        return {};
    // No lookup found the client. Axcess refuses the file, Ultra goes on with MDTID "0" and files
    // the record without a master, and the others create one.
    switch (kind_) {
    case TClientNumberKind::Axcess:
        return QStringLiteral("no client has the number ") + Name.ClientNumber;
    case TClientNumberKind::Ultra:
        return {};
    default:
        return CreateMDTRecord(Tab, LUSFieldID(lookupField), Name.ClientNumber);
    }
}

bool TClientNumberSource::Revises(const TSourceTab& Tab, const TClientNumberName& Name) const
{
    if (kind_ == TClientNumberKind::Axcess)
        return true;
    // isVisibleTo asks whether the group would show if the tab did, so the answer holds while
    // another tab is in front. Revision control left checked in a hidden group does not count.
    if (!RevisionControlGB->isVisibleTo(&Tab) || !RevisionControlChk->isChecked())
        return false;
    // An eDocs name with "K1_" goes to a new record even with revision control on.
    return !(kind_ == TClientNumberKind::eDocs && Name.K1);
}

QString TClientNumberSource::FieldBlocks(TSourceTab& Tab, const TClientNumberName& Name, QStringList& Blocks) const
{
    QList<std::pair<const TSVLUS*, QString>> values;
    if (kind_ == TClientNumberKind::Axcess) {
        values.append({LUSLUS, Tab.Vars.LUIName});
    } else {
        if (kind_ == TClientNumberKind::Ultra && YearShown())
            values.append({YearLUS, Name.Year});
        values.append({FirstFieldLUS(), Name.UDF1});
        values.append({SecondFieldLUS(), Name.UDF2});
        // LUIName is empty when no LUS field is chosen, as ProcessFile clears it and skips the
        // alias lookup; the field is then left out.
        if (!Tab.Vars.LUIName.isEmpty())
            values.append({LUSLUS, Tab.Vars.LUIName});
    }
    for (const auto& [lookup, value] : values) {
        // Stops at the first value refused. Blocks may already hold earlier ones, so the caller
        // must drop it on failure.
        if (!Tab.Context().AddUDFValue(Blocks, LUSFieldID(lookup), value))
            return QStringLiteral("the value ") + value + QStringLiteral(" does not fit the field ") + lookup->Text();
    }
    return {};
}

QString TClientNumberSource::ProcessFile(TSourceTab& Tab)
{
    Hopperly_Vars& vars = Tab.Vars;
    const TClientNumberName name = ReadClientNumberName(
        kind_, QFileInfo(vars.FilePath).fileName(), ParenthesisFormatChk && ParenthesisFormatChk->isChecked(), YearShown());
    if (!name.Reason.isEmpty())
        return name.Reason;
    if (QString failure = TakeDocumentType(Tab, DTLUS->Text()); !failure.isEmpty())
        return failure;
    Tab.UseVarsLogin();
    // Without a LUS field no lookup refills this, and the name found for the previous file would
    // end up in this record.
    vars.LUIName.clear();
    // A record made already, whose upload failed, needs no lookups again.
    const bool pending = !vars.PendingRecordID.isEmpty();
    if (!pending) {
        // Has to come before the revision lookup, which searches under the master ID found or
        // created here.
        if (QString failure = FindClient(Tab, name); !failure.isEmpty())
            return failure;
        if (LUSSet(LUSLUS)) {
            if (!Tab.SyncRequest(TKWMethod::MethodLUIAliasToName, QStringLiteral("LUIAliasToName"),
                                 QStringLiteral("Performing LUI Alias to Name Lookup - Waiting on Reply..."),
                                 {QString::number(LUSFieldID(LUSLUS)), name.Alias}))
                return QStringLiteral("the alias lookup failed: ") + vars.ErrorText;
            if (vars.LUIName.isEmpty())
                return QStringLiteral("no lookup-set item has the alias ") + name.Alias;
        }
        if (Revises(Tab, name)) {
            // An MDTID of "-1" is sent as "0" in this search alone; vars.MDTID itself is unchanged
            // for the new record below.
            QStringList params{QString::number(LUSFieldID(LUSLUS)), vars.LUIName,
                               vars.MDTID == u"-1" ? QStringLiteral("0") : vars.MDTID, vars.DTID};
            // AlphaCodeChk is null for Axcess, so the kind must be tested first. Elsewhere the key
            // goes along when the box is both enabled and checked, as a check mark can remain
            // after revision control is switched off.
            if (kind_ == TClientNumberKind::Axcess || (AlphaCodeChk->isEnabled() && AlphaCodeChk->isChecked()
                                                        && kind_ != TClientNumberKind::ProSeries))
                params.append(name.AlphaKey);
            if (QString failure = LookUpRecordToRevise(Tab, params); !failure.isEmpty())
                return failure;
            // An empty RecordID means there is nothing to revise, and the file goes on to become a
            // new record.
            if (!vars.RecordID.isEmpty())
                return Tab.UploadRevision();
        }
    }
    QStringList blocks;
    // For a pending record the alias lookup was skipped and LUIName is empty, so the field values
    // are not rebuilt and blocks stays empty.
    if (!pending) {
        if (QString failure = FieldBlocks(Tab, name, blocks); !failure.isEmpty())
            return failure;
    }
    QString title;
    // Axcess titles its records with the file name without asking. Ultra has no such box, so its
    // title is set empty, as it is for the others with the box cleared.
    if (kind_ == TClientNumberKind::Axcess || (AssignFNToTitleChk && AssignFNToTitleChk->isChecked()))
        title = ExtractFileNameNoExt(vars.FilePath);
    TRecordEntryList entry = RecordUnder(vars.DTID, vars.MDTID);
    entry.Set(TEntryPos::Title, title);
    return Tab.CreateRecordAndUpload(entry, blocks);
}

}  // namespace service
