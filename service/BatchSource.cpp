/*
 * Turns a tab's watched files into request chains: each batch file line, or a document whose own
 * name encodes its fields, is checked against a map and handed to RunBatchLine. The controls edit
 * stored settings, and QueueStarted copies their state into options_, from which the file handling
 * works. ProcessFile picks the reading mode, RunLines sends the lines and advances the marks, and
 * FinishFile writes the error output before it deletes the file. An empty return from these means
 * they went through; any other text says why the file stays. The server's replies and failures
 * come back through StoreReply and StoreFailure into the tab's Vars, which are reset before a
 * line's requests are sent.
 */
#include "BatchSource.h"

#include "DirFrm.h"
#include "IndexSources.h"
#include "LineMarks.h"
#include "ServiceUtils.h"
#include "SourceControls.h"
#include "SVTP.h"

#include "CommaText.h"
#include "Dialogs.h"
#include "SVTKWText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace service {

Q_DECLARE_LOGGING_CATEGORY(lcImport)

namespace {

// StoreFailure compares the server's status text with this as a whole, so a change of a single
// character here would turn such a failure into an ordinary error text.
const QString kSkipModifiedText = QStringLiteral("The server has reported an error - 'SkipModifiedRecs'");
// This caption and the next one label the controls and are also quoted in the warning of
// ClearExcludedOption, so that the message names the options exactly as they are shown.
const QString kMetadataOption = QStringLiteral("Monitor for Files with Metadata-Encoded Filenames instead of Batch Files");
const QString kSubfolderOption = QStringLiteral("Derive Map Name from Subfolder Name");

}  // namespace

// Rebuilds the line from its fields as quoted, comma-separated text and puts asterisks round the
// one to blame. FailingColumn counts the map's columns, but field 0 is the map name, so column k
// stands in field k + 1. For the fields M, a, b and FailingColumn 1 the third field, b, is marked;
// with -1 the map name is.
QString BatchErrorLine(const QStringList& Fields, int FailingColumn, bool SkipModifiedHit, const QString& ErrorText)
{
    QString line;
    for (qsizetype k = 0; k < Fields.size(); ++k) {
        const bool marked = FailingColumn < 0 ? k == 0 : k == FailingColumn + 1;
        if (k > 0)
            line += u',';
        line += marked ? u'*' + DoubleQuoted(Fields[k]) + u'*' : DoubleQuoted(Fields[k]);
    }
    // StoreFailure leaves the error text empty when it sets this flag, so the refusal is reported
    // by this note and not a second time in the server's words.
    if (SkipModifiedHit)
        line += QStringLiteral(" *Modification Prevented by 'Skip Modified Records'*");
    if (!ErrorText.isEmpty())
        line += QStringLiteral(" *") + ErrorText + u'*';
    return line;
}

// Builds the controls, gives them their first state and connects them last. The widgets have the
// tab or the group box as parent, so Qt deletes them with the tab. The handlers capture this
// source as a plain pointer, so it must live as long as the tab can still send signals.
void TBatchSource::BuildControls(TSourceTab& Tab, QVBoxLayout& Layout)
{
    // Set before anything else: FillMapList below already reads the map table through it, and so
    // do the handlers.
    tab_ = &Tab;
    auto* errorRow = new QHBoxLayout;
    BatchErrDirLbl = new QLabel(QStringLiteral("Errors:"), &Tab);
    BatchErrDirLE = NewFolderLE(Tab, QStringLiteral("BatchErrDirLE"));
    BatchErrDirLbl->setBuddy(BatchErrDirLE);
    BatchErrDirBtn = new QToolButton(&Tab);
    BatchErrDirBtn->setObjectName(QStringLiteral("BatchErrDirBtn"));
    BatchErrDirBtn->setText(QStringLiteral("..."));
    errorRow->addWidget(BatchErrDirLE, 1);
    errorRow->addWidget(BatchErrDirBtn);
    Tab.FolderRows->addRow(BatchErrDirLbl, errorRow);

    BatchMapNameFromSubfolderNameChk = new QCheckBox(kSubfolderOption, &Tab);
    BatchMapNameFromSubfolderNameChk->setObjectName(QStringLiteral("BatchMapNameFromSubfolderNameChk"));
    Layout.addWidget(BatchMapNameFromSubfolderNameChk);

    NoBatchFilesGB = new QGroupBox(kMetadataOption, &Tab);
    NoBatchFilesGB->setObjectName(QStringLiteral("NoBatchFilesGB"));
    auto* group = new QFormLayout(NoBatchFilesGB);
    NoBatchFiles_EnabledChk = new QCheckBox(QStringLiteral("Enabled"), NoBatchFilesGB);
    NoBatchFiles_EnabledChk->setObjectName(QStringLiteral("NoBatchFiles_EnabledChk"));
    NoBatchFiles_MapCB = new QComboBox(NoBatchFilesGB);
    NoBatchFiles_MapCB->setObjectName(QStringLiteral("NoBatchFiles_MapCB"));
    auto* mapLabel = new QLabel(QStringLiteral("Map (Create Standard Record):"), NoBatchFilesGB);
    mapLabel->setBuddy(NoBatchFiles_MapCB);
    NoBatchFiles_DelimiterCB = new QComboBox(NoBatchFilesGB);
    NoBatchFiles_DelimiterCB->setObjectName(QStringLiteral("NoBatchFiles_DelimiterCB"));
    // Each entry is a single character because QueueStarted takes just the first one of the chosen
    // text. The first entry is also what LoadSettings falls back to.
    NoBatchFiles_DelimiterCB->addItems({QStringLiteral("~"), QStringLiteral("_")});
    auto* delimiterLabel = new QLabel(QStringLiteral("Delimiter:"), NoBatchFilesGB);
    delimiterLabel->setBuddy(NoBatchFiles_DelimiterCB);
    NoBatchFiles_SuppressOFNChk = new QCheckBox(QStringLiteral("Suppress Original Filename"), NoBatchFilesGB);
    NoBatchFiles_SuppressOFNChk->setObjectName(QStringLiteral("NoBatchFiles_SuppressOFNChk"));
    group->addRow(NoBatchFiles_EnabledChk);
    group->addRow(mapLabel, NoBatchFiles_MapCB);
    group->addRow(delimiterLabel, NoBatchFiles_DelimiterCB);
    group->addRow(NoBatchFiles_SuppressOFNChk);
    Layout.addWidget(NoBatchFilesGB);

    BatchMapsBtn = new QPushButton(QStringLiteral("Maps"), &Tab);
    BatchMapsBtn->setObjectName(QStringLiteral("BatchMapsBtn"));
    Layout.addWidget(BatchMapsBtn, 0, Qt::AlignLeft);

    FillMapList();
    EnableMetadataControls();
    ShowBatchControls(false);

    QObject::connect(BatchErrDirBtn, &QToolButton::clicked, &Tab, [this] { BatchErrDirBtnClick(); });
    // textChanged also fires when code sets a different text, so a folder restored by LoadSettings
    // reaches DirLEChange too. The clicked and activated signals below report user actions only;
    // code that changes those controls must call the handler itself.
    QObject::connect(BatchErrDirLE, &QLineEdit::textChanged, &Tab, [this] { tab_->DirLEChange(); });
    QObject::connect(BatchMapNameFromSubfolderNameChk, &QCheckBox::clicked, &Tab,
                     [this] { BatchMapNameFromSubfolderNameChkClick(); });
    QObject::connect(NoBatchFiles_EnabledChk, &QCheckBox::clicked, &Tab, [this] { NoBatchFiles_EnabledChkClick(); });
    QObject::connect(NoBatchFiles_SuppressOFNChk, &QCheckBox::clicked, &Tab,
                     [this] { NoBatchFiles_SuppressOFNChkClick(); });
    QObject::connect(NoBatchFiles_MapCB, &QComboBox::activated, &Tab, [this] { NoBatchFiles_MapCBChange(); });
    QObject::connect(NoBatchFiles_DelimiterCB, &QComboBox::activated, &Tab,
                     [this] { NoBatchFiles_DelimiterCBChange(); });
    QObject::connect(BatchMapsBtn, &QPushButton::clicked, &Tab, [this] { BatchMapsBtnClick(); });
}

// Until the settings are restored after a login, only the option group shows.
void TBatchSource::ShowBatchControls(bool Show)
{
    BatchErrDirLbl->setVisible(Show);
    BatchErrDirLE->setVisible(Show);
    BatchErrDirBtn->setVisible(Show);
    BatchMapNameFromSubfolderNameChk->setVisible(Show);
    BatchMapsBtn->setVisible(Show);
}

// Hides the folder row, the subfolder option and the map button again; LoadSettings shows them
// once the settings are back.
void TBatchSource::ResetControls(TSourceTab&)
{
    ShowBatchControls(false);
}

void TBatchSource::EnableMetadataControls()
{
    const bool enabled = NoBatchFiles_EnabledChk->isChecked();
    NoBatchFiles_MapCB->setEnabled(enabled);
    NoBatchFiles_DelimiterCB->setEnabled(enabled);
    NoBatchFiles_SuppressOFNChk->setEnabled(enabled);
}

// Refills the list and selects the earlier map again by its name, since its position may have
// moved. Nothing is written to the settings here, so the stored map name survives even when the
// list does not offer it.
void TBatchSource::FillMapList()
{
    const QString chosen = NoBatchFiles_MapCB->currentText();
    NoBatchFiles_MapCB->clear();
    NoBatchFiles_MapCB->addItems(MetadataMapNames(tab_->Context().BatchMapTable()));
    // Qt selects the first entry when an empty list is filled. If the earlier map is gone,
    // findText gives -1, which clears that selection; otherwise another map would silently take
    // its place. With no map chosen, Ready refuses the metadata option.
    NoBatchFiles_MapCB->setCurrentIndex(NoBatchFiles_MapCB->findText(chosen, Qt::MatchExactly));
}

// Takes the options as they are when the queue starts. Lines and error output use this copy, so a
// click in the window while files are processed does not change the rules halfway through a file.
void TBatchSource::QueueStarted(TSourceTab&, qsizetype)
{
    options_.Metadata = NoBatchFiles_EnabledChk->isChecked();
    options_.MetadataMap = NoBatchFiles_MapCB->currentText();
    // front() needs a non-empty text. The list is filled when it is built and LoadSettings does
    // not let its index fall below 0, so an entry is selected.
    options_.Delimiter = NoBatchFiles_DelimiterCB->currentText().front();
    options_.SuppressOriginalFN = NoBatchFiles_SuppressOFNChk->isChecked();
    options_.MapFromSubfolder = BatchMapNameFromSubfolderNameChk->isChecked();
    options_.ErrorFolder = BatchErrDirLE->text();
}

// The error folder must exist in either mode. The metadata option needs a chosen map as well,
// because a document's name holds the field values but not the map.
bool TBatchSource::Ready(const TSourceTab&) const
{
    const QString errors = BatchErrDirLE->text();
    return IsFolder(errors)
           && (!NoBatchFiles_EnabledChk->isChecked() || !NoBatchFiles_MapCB->currentText().isEmpty());
}

// Reads the check box itself and not the copy in options_, so the scan can follow a click before
// the next queue starts. ProcessFile therefore checks the extension of what it is given.
bool TBatchSource::ScansEveryFile(const TSourceTab&) const
{
    return NoBatchFiles_EnabledChk->isChecked();
}

// True while a file that Keep put aside is still the same by its stamp. Once it is changed the
// stamps differ, and the file can be taken again.
bool TBatchSource::Waits(const TSourceTab&, const QString& Path) const
{
    const auto kept = kept_.constFind(Path);
    return kept != kept_.cend() && *kept == StampOf(Path);
}

// Restores the controls from the tab's settings. The tab's own folder must already be in DirLE,
// because it serves as the error folder when none is stored.
void TBatchSource::LoadSettings(TSourceTab& Tab)
{
    QString errors = ReadTabSetting(Tab, QStringLiteral("ErrDir"));
    const QString batchFolder = Tab.DirLE->text();
    if (errors.isEmpty() && IsFolder(batchFolder))
        errors = batchFolder;
    // A stored folder that no longer exists leaves the field empty instead of being replaced by
    // the batch folder. Ready then stays false until a folder is chosen.
    BatchErrDirLE->setText(IsFolder(errors) ? errors : QString());
    LoadFlag(Tab, BatchMapNameFromSubfolderNameChk, QStringLiteral("MapNameFromSubfolderName"));
    ShowBatchControls(true);
    LoadFlag(Tab, NoBatchFiles_EnabledChk, QStringLiteral("NoBatchFiles_Enabled"));
    const int map = NoBatchFiles_MapCB->findText(ReadTabSetting(Tab, QStringLiteral("NoBatchFiles_Map")), Qt::MatchExactly);
    // A stored map that is not in the list leaves the selection as FillMapList left it.
    if (map >= 0)
        NoBatchFiles_MapCB->setCurrentIndex(map);
    // findText gives -1 for a missing or unknown delimiter; raising that to 0 selects the first
    // entry, '~'.
    NoBatchFiles_DelimiterCB->setCurrentIndex(std::max(
        NoBatchFiles_DelimiterCB->findText(ReadTabSetting(Tab, QStringLiteral("NoBatchFiles_Delimiter")), Qt::MatchExactly),
        0));
    LoadFlag(Tab, NoBatchFiles_SuppressOFNChk, QStringLiteral("NoBatchFiles_SuppressOFN"));
    // Stored so by hand: the metadata option wins, as when it is checked last.
    if (NoBatchFiles_EnabledChk->isChecked() && BatchMapNameFromSubfolderNameChk->isChecked())
        NoBatchFiles_EnabledChkClick();
    EnableMetadataControls();
}

void TBatchSource::BatchErrDirBtnClick()
{
    const QString folder = tab_->Context().ChooseFolder(BatchErrDirLE->text());
    if (folder.isEmpty())
        return;
    BatchErrDirLE->setText(folder);
    WriteTabSetting(*tab_, QStringLiteral("ErrDir"), folder);
    // setText has called DirLEChange already if the text differed, but before the new folder was
    // stored; this call comes after that.
    tab_->DirLEChange();
}

// Lets the option just checked win over the other one: it warns, unchecks the other and runs that
// option's handler. That handler calls back into this method, but with its own box now unchecked,
// so the first test ends the recursion after one step.
void TBatchSource::ClearExcludedOption(const QCheckBox* Checked, const QString& CheckedOption, QCheckBox* Other,
                                       const QString& OtherOption, void (TBatchSource::*OtherClick)())
{
    if (!Checked->isChecked() || !Other->isChecked())
        return;
    platform::Dialogs::warnTopMost(u'\'' + OtherOption + QStringLiteral("' cannot be enabled when '") + CheckedOption
                                   + QStringLiteral("' is enabled"));
    // setChecked does not emit clicked, so the handler is called by hand; without it the other
    // option would stay stored as checked and its dependent controls would not follow.
    Other->setChecked(false);
    (this->*OtherClick)();
}

void TBatchSource::BatchMapNameFromSubfolderNameChkClick()
{
    // Runs before this option's own flag is saved: the other one is stored as off first, so the
    // settings do not hold both as on in between.
    ClearExcludedOption(BatchMapNameFromSubfolderNameChk, kSubfolderOption, NoBatchFiles_EnabledChk, kMetadataOption,
                        &TBatchSource::NoBatchFiles_EnabledChkClick);
    SaveFlag(*tab_, BatchMapNameFromSubfolderNameChk, QStringLiteral("MapNameFromSubfolderName"));
}

void TBatchSource::NoBatchFiles_EnabledChkClick()
{
    ClearExcludedOption(NoBatchFiles_EnabledChk, kMetadataOption, BatchMapNameFromSubfolderNameChk, kSubfolderOption,
                        &TBatchSource::BatchMapNameFromSubfolderNameChkClick);
    SaveFlag(*tab_, NoBatchFiles_EnabledChk, QStringLiteral("NoBatchFiles_Enabled"));
    EnableMetadataControls();
    // Ready and ScansEveryFile both depend on this option, so the tab has to look at its folders
    // again. The file name and delimiter handlers below need no such call, as neither choice
    // decides whether the tab is ready.
    tab_->DirLEChange();
}

void TBatchSource::NoBatchFiles_SuppressOFNChkClick()
{
    SaveFlag(*tab_, NoBatchFiles_SuppressOFNChk, QStringLiteral("NoBatchFiles_SuppressOFN"));
}

void TBatchSource::NoBatchFiles_MapCBChange()
{
    WriteTabSetting(*tab_, QStringLiteral("NoBatchFiles_Map"), NoBatchFiles_MapCB->currentText());
    tab_->DirLEChange();
}

void TBatchSource::NoBatchFiles_DelimiterCBChange()
{
    WriteTabSetting(*tab_, QStringLiteral("NoBatchFiles_Delimiter"), NoBatchFiles_DelimiterCB->currentText());
}

// A map deleted in the wizard is no longer offered; a tab that watched for it stops.
void TBatchSource::BatchMapsBtnClick()
{
    tab_->Context().ShowMapWizard();
    // Only after the wizard returns does the table hold the changes. The refill may clear the
    // selection, which is why DirLEChange follows it.
    FillMapList();
    tab_->DirLEChange();
}

// Files a reply under the variable that later steps of the line read, chosen by the request's
// method. Most replies are the value itself; two are comma text. Methods not listed leave the
// variables as they are.
void TBatchSource::StoreReply(TSourceTab& Tab, TKWMethod Method, const QString& Reply)
{
    Hopperly_Vars& vars = Tab.Vars;
    switch (Method) {
    case TKWMethod::MethodCreateRecord:
        // The record's ID is the second item. A shorter reply gives an empty ID, which also
        // replaces the one held before.
        vars.RecordID = ReadCommaText(Reply).value(1);
        break;
    case TKWMethod::MethodGetMDTByUDF:
    case TKWMethod::MethodCreateMDTRecord:
    case TKWMethod::MethodModifyMDTRecord:
        vars.MDTID = Reply;
        break;
    case TKWMethod::MethodGetLoginByUN:
        vars.Password = Reply;
        break;
    case TKWMethod::MethodGetClassificationPathByDT:
        vars.ClassPath = Reply;
        break;
    case TKWMethod::MethodGetRecordByUDF:
        vars.RecordID = Reply;
        break;
    // The reply carries three items: 1,55,77 sets SyncMethod to 1, RecordID to 55 and MDTID to 77.
    // A first item that is no number counts as 0, and missing items become empty.
    case TKWMethod::MethodSyncStudentDoc: {
        const QStringList items = ReadCommaText(Reply);
        vars.SyncMethod = items.value(0).toInt();
        vars.RecordID = items.value(1);
        vars.MDTID = items.value(2);
        break;
    }
    default:
        break;
    }
}

// Sorts a failed request into one of three cases. A refusal to modify is kept as a flag, since
// BatchErrorLine and LineFailure have their own words for it. An unavailable server leaves no
// text, because the line is tried again and not listed as failed. Anything else keeps the server's
// status text.
void TBatchSource::StoreFailure(TSourceTab& Tab, const QString& StatusText, int StatusCode)
{
    SkipModifiedHit = StatusText == kSkipModifiedText;
    Tab.Vars.ErrorText = SkipModifiedHit || Tab.Vars.ServerUnavailable ? QString() : StatusText;
    qCInfo(lcImport).noquote() << "Batch source: request" << int(Tab.TP->Server.Method) << "failed:" << StatusCode
                               << StatusText;
}

// Clears what the line before left in the tab, so that its IDs, lookup value or error cannot slip
// into this line's requests. Only a metadata document is passed on as the file to start; a batch
// line names its document in its fields.
void TBatchSource::ResetLineState(const QString& Path)
{
    tab_->StartFile(options_.Metadata ? Path : QString());
    Hopperly_Vars& vars = tab_->Vars;
    vars.DTID = QStringLiteral("0");
    vars.RecLookupValue.clear();
    vars.CVID.clear();
    vars.ErrorText.clear();
    vars.SyncMethod = 0;
    SkipModifiedHit = false;
    // Each line starts as the service's own user with no header lines left from the line before:
    // only the line's own user column changes whom it acts for.
    tab_->UseVarsLogin();
    tab_->TP->Server.RequestHeaders.clear();
}

QString TBatchSource::LineFailure(const TBatchLineResult& Result) const
{
    QString text = Result.Reason;
    if (SkipModifiedHit)
        text += QStringLiteral(": the modification was prevented by 'Skip Modified Records'");
    if (!tab_->Vars.ErrorText.isEmpty())
        text += QStringLiteral(": ") + tab_->Vars.ErrorText;
    return text;
}

// Checks the line against its map before any request is sent, then hands it to RunBatchLine. A
// failure found here carries column -1, so the error line marks the map name.
TBatchLineResult TBatchSource::RunLine(const TLineWork& Work)
{
    const QStringList& fields = Work.Fields;
    const auto fail = [](const QString& Reason) { return TBatchLineResult{TBatchLineOutcome::Failed, -1, Reason}; };
    // Cleared here as well as in ResetLineState: the first two checks return before that runs, and
    // the error line would otherwise show the failure of the line before.
    tab_->Vars.ErrorText.clear();
    SkipModifiedHit = false;
    if (fields.size() < 2)
        return fail(QStringLiteral("the line has fewer than two fields"));
    const int number = MapIndexByName(tab_->Context().BatchMapTable(), fields[0]);
    // Index 0 means that no map has this name, so it must not be used to read the table.
    if (number == 0)
        return fail(QStringLiteral("no map is named '") + fields[0] + u'\'');
    // A copy: the map wizard may change the table while a request of this line waits.
    const Hopperly_Map map = tab_->Context().BatchMapTable()[number];
    ResetLineState(Work.Path);
    const bool deletes = map.ImportType == itDeleteRecord || map.ImportType == itDeleteMDTRecord;
    // The count must match exactly; a surplus field is refused like a missing one. A deleting map
    // takes its name and one value, so 2 fields. Any other takes its name and one value per
    // column: 3 columns need 4 fields.
    const qsizetype needed = deletes ? 2 : map.RecFields.size() + 1;
    if (fields.size() != needed)
        return fail(QStringLiteral("the map '") + map.Name + QStringLiteral("' needs %1 fields, the line has %2")
                                                                 .arg(needed)
                                                                 .arg(fields.size()));
    TBatchLineOptions options;
    options.Metadata = options_.Metadata;
    options.SuppressOriginalFN = options_.SuppressOriginalFN;
    options.BatchFolder = tab_->Vars.WatchedFolders.value(0, tab_->DirLE->text());
    options.FileFolder = QFileInfo(Work.Path).absolutePath();
    options.Line = Work.Line;
    options.LineCount = Work.LineCount;
    options.Made = Work.Made;
    options.KeepMade = Work.KeepMade;
    return RunBatchLine(*tab_, map, fields, options);
}

// Handles the one file the tab has taken. An empty result means the file is finished, even if
// lines failed or the whole file was set aside; Vars.Outcome tells that. Any other text is the
// reason it stays in the folder.
QString TBatchSource::ProcessFile(TSourceTab& Tab)
{
    const QString path = Tab.Vars.FilePath;
    documentFailure_.clear();
    const bool metadata = options_.Metadata;
    // A document queued while the tab watched for metadata-encoded names, read as a batch file,
    // would be listed as failed lines and deleted.
    if (!metadata && !IndexFileExtensions().contains(u'.' + QFileInfo(path).suffix(), Qt::CaseInsensitive))
        return QStringLiteral("it is no batch file; the tab no longer watches for metadata-encoded names");
    // A document named in its own name is one line: its upload decides, and nothing is to mark.
    TLinesFile document(path, Tab.Vars.FileStamp, {});
    // The reference is bound either to the local object or to the one held by files_. The marks
    // are built on it, so both must stay in place until FinishFile is through.
    TLinesFile& file = metadata ? document : files_.Read(path, Tab.Vars.FileStamp);
    if (!metadata) {
        // A file that is too large is left where it is, whereas one without lines is moved to the
        // error output by FailFile.
        if (file.Lines().TooLarge)
            return Keep(path, QStringLiteral("the batch file cannot be read: ") + file.Lines().Failure);
        if (file.Lines().Count() == 0)
            return FailFile(path, QStringLiteral("the batch file is empty or cannot be read"));
    }
    QString subfolderMap;
    if (!metadata && options_.MapFromSubfolder) {
        // The innermost folder between the batch folder and the file.
        const std::optional<QStringList> folders =
            FolderNamesBetween(Tab.Vars.WatchedFolders.value(0, Tab.DirLE->text()), path);
        // With the batch folder /in, the file /in/A/B/x.csv gives the map name B. A file directly
        // in /in has no folder in between and fails as a whole, since none of its lines could find
        // a map.
        subfolderMap = folders && !folders->isEmpty() ? folders->last() : QString();
        if (subfolderMap.isEmpty())
            return FailFile(path, QStringLiteral("the batch file lies in no subfolder that names its map"));
    }
    TLineMarks marks(Tab.Context().EntryStore(), Tab.SettingsKey(), file);
    // Resume gives the line to go on at, the records made for it and the failures so far. Held is
    // asked afterwards and before any request, so a file whose marks are not usable sends nothing.
    TLineMark mark = metadata ? TLineMark{} : marks.Resume();
    if (!marks.Held().isEmpty())
        return marks.Held();
    // A file whose lines were done but that could not be deleted runs only the lines appended since.
    if (const QString stop = RunLines(path, marks, mark, subfolderMap); !stop.isEmpty())
        return stop;
    return FinishFile(path, marks, mark, metadata ? 1 : LinesToDo(file.Lines()));
}

// Runs the lines from Mark.NextLine on. A failed line does not stop the file: it is collected in
// Mark and the next one runs. A stop request, an unavailable server or a mark that cannot be kept
// ends the loop with a reason, and the file stays.
QString TBatchSource::RunLines(const QString& Path, TLineMarks& Marks, TLineMark& Mark, const QString& SubfolderMap)
{
    TSourceTab& tab = *tab_;
    const bool metadata = options_.Metadata;
    const TIndexLines& lines = Marks.Lines();
    const int count = metadata ? 1 : lines.Count();
    for (int i = Mark.NextLine; i < count; ++i) {
        // The lines before are kept as done: the next start goes on at this one.
        if (tab.Context().StopRequested())
            return StoppedAtLine(i);
        QStringList fields;
        QString line;
        if (metadata) {
            // completeBaseName drops only the last extension. With '~', 1001~Invoice.pdf gives
            // 1001 and Invoice; the chosen map is then put in front, so the fields have the same
            // layout as a batch line.
            SplitDelimited(QFileInfo(Path).completeBaseName(), options_.Delimiter, fields);
            fields.prepend(options_.MetadataMap);
        } else {
            // A blank line names nothing to do; it is neither a request nor a failure.
            if (lines.IsBlank(i))
                continue;
            line = lines.Line(i);
            SplitCSVLine(line, fields);
        }
        // In this mode the line itself does not name its map. The folder's name takes field 0,
        // where RunLine looks for it.
        if (!SubfolderMap.isEmpty())
            fields.prepend(SubfolderMap);
        TLineWork work{fields, i, count, Path, {}, {}};
        if (metadata) {
            // The document is the file the tab took: what it made is kept as the tab keeps the
            // records made for the other sources' files, and its accepted upload the tab settles.
            work.Made.Record = tab.Vars.PendingRecordID;
            work.KeepMade = [&tab](const TLineRecords& Made) {
                if (!Made.Record.isEmpty() && !Made.Uploaded)
                    tab.KeepPendingUpload(false);
                return QString();
            };
        } else {
            work.Made = i == Mark.NextLine ? Mark.Records : TLineRecords{};
            work.KeepMade = [&Marks, i](const TLineRecords& Made) { return Marks.KeepRecords(i, Made); };
        }
        const TBatchLineResult result = RunLine(work);
        // A request broken off at the stop: whether the server did it is not known.
        if (tab.AbortedForStop())
            return StoppedAtLine(i);
        QString errorLine;
        switch (result.Outcome) {
        case TBatchLineOutcome::Done:
            break;
        case TBatchLineOutcome::Skipped:
            qCInfo(lcImport).noquote() << "Batch source: line" << i << "of" << Path << "skipped:" << result.Reason;
            // For a metadata document this becomes the reason given with its error copy. In a
            // batch file a skipped line counts as done and adds no error line.
            documentFailure_ = result.Reason;
            break;
        case TBatchLineOutcome::Failed:
            // If no field could be split off, the raw line is listed, so that the failure still
            // shows what it was about.
            errorLine = BatchErrorLine(fields.isEmpty() ? QStringList{line} : fields, result.FailingColumn,
                                       SkipModifiedHit, tab.Vars.ErrorText);
            Mark.FailedLines.append(errorLine);
            documentFailure_ = LineFailure(result);
            qCWarning(lcImport).noquote() << "Batch source: line" << i << "of" << Path << "failed:" << documentFailure_;
            break;
        case TBatchLineOutcome::ServerUnavailable:
            // Returns without LineDone: the line is neither done nor failed and is run again once
            // the server answers.
            tab.Vars.ServerUnavailable = true;
            return ServerUnavailableAtLine(i);
        case TBatchLineOutcome::Held:
            return result.Reason;
        }
        if (metadata)
            continue;
        // Line i is finished, so the mark goes to i + 1, together with its error text if it
        // failed. If that cannot be kept the file stops here; going on would let a restart send
        // finished lines again.
        if (const QString held = Marks.LineDone(i + 1, errorLine); !held.isEmpty())
            return held;
    }
    return {};
}

// Settles a file whose lines have all run, in a fixed order: error output first, then the delete,
// then the marks. A step that fails returns before the next, so the file is not deleted while its
// failures are unwritten.
QString TBatchSource::FinishFile(const QString& Path, TLineMarks& Marks, const TLineMark& Mark, int LineCount)
{
    const bool metadata = options_.Metadata;
    const QFileInfo file(Path);
    // The tab keeps a document the server took that could not be deleted, and tries its delete again.
    const bool uploaded = !tab_->UploadedRecord(Path, StampOf(Path)).isEmpty();
    // A document that was not imported is kept as its error copy whatever the reason; one that
    // was uploaded is gone, or left to the tab.
    if (metadata && file.exists() && !uploaded) {
        const QString reason = QStringLiteral("the document was not imported")
                               + (documentFailure_.isEmpty() ? QString() : QStringLiteral(": ") + documentFailure_);
        const QString target = WriteErrorOutput(Path, file.fileName(), {}, true);
        if (target.isEmpty())
            return Keep(Path, reason + QStringLiteral(", and it could not be copied to the error folder"));
        tab_->Vars.Outcome = SetAsideOutcome(target, reason);
    } else if (!Mark.FailedLines.isEmpty()) {
        QStringList errorFiles = Mark.ErrorFiles;
        // The first ListedLines failures are already in an error file of an earlier run. With 5
        // failed and 3 listed, only the last 2 are written now, while the outcome counts all 5 and
        // names both files.
        if (Mark.FailedLines.size() > Mark.ListedLines) {
            const QString errorFile = WriteErrorOutput(Path, metadata ? file.fileName() : file.completeBaseName(),
                                                       Mark.FailedLines.mid(Mark.ListedLines), false);
            if (errorFile.isEmpty())
                return Keep(Path, QStringLiteral("the error file could not be written"));
            // Written twice, the failed lines would be listed twice, in two error files.
            if (const QString held = metadata ? QString() : Marks.ErrorFileWritten(errorFile); !held.isEmpty())
                return held;
            errorFiles.append(errorFile);
        }
        tab_->Vars.Outcome =
            LinesFailedOutcome(int(Mark.FailedLines.size()), LineCount, errorFiles.join(QStringLiteral(", ")));
    }
    if (file.exists() && !uploaded && !QFile::remove(Path))
        return Keep(Path, QStringLiteral("the batch file could not be deleted"));
    // Forgotten only once the file is gone. If the delete failed, the marks are what keeps a later
    // run from sending the finished lines again.
    Marks.Forget();
    files_.Drop();
    return {};
}

// Sets aside a file of which no line can be run: a copy goes to the error output, then the
// original is deleted. The copy must succeed first, as it is what remains of the file. If either
// step fails, the file is kept.
QString TBatchSource::FailFile(const QString& Path, const QString& Reason)
{
    qCWarning(lcImport).noquote() << "Batch source:" << Path << "failed as a whole:" << Reason;
    const QString target = WriteErrorOutput(Path, QFileInfo(Path).completeBaseName(), {}, true);
    if (target.isEmpty())
        return Keep(Path, Reason + QStringLiteral(", and it could not be copied to the error folder"));
    if (!QFile::remove(Path))
        return Keep(Path, Reason + QStringLiteral(", and it could not be deleted"));
    tab_->Vars.Outcome = SetAsideOutcome(target, Reason);
    return {};
}

// Remembers the file by its present stamp, so that Waits holds it back and it is not tried again
// on every scan. Returns the reason in the form the callers pass on.
QString TBatchSource::Keep(const QString& Path, const QString& Reason)
{
    kept_.insert(Path, StampOf(Path));
    return Reason + QStringLiteral("; it stays until it changes or the service starts again");
}

// Writes a copy of the file, or with CopyFile false the given lines, to the first folder that
// accepts it, and returns the path written. Empty means that no folder worked, and the callers
// then keep the file.
QString TBatchSource::WriteErrorOutput(const QString& Path, const QString& Stem, const QStringList& Lines, bool CopyFile)
{
    const QString& errorFolder = options_.ErrorFolder;
    QStringList folders;
    // The folder was checked when the tab became ready but may have gone since, so it is tested
    // again. The file's own folder is the second choice.
    if (IsFolder(errorFolder))
        folders.append(errorFolder);
    // The error lines are all that is left of the failed lines once the batch file goes.
    folders.append(QFileInfo(Path).absolutePath());
    for (const QString& folder : folders) {
        const QString target = FreeErrorPath(folder, Stem);
        const bool written = CopyFile ? CopyCheckedFile(Path, tab_->Vars.FileStamp, target)
                                      : WriteIndexErrorFile(target, Lines);
        if (written) {
            if (folder != errorFolder)
                qCWarning(lcImport).noquote() << "Batch source: the error folder" << errorFolder
                                              << "could not be written; the errors of" << Path << "are in" << target;
            return target;
        }
    }
    qCWarning(lcImport).noquote() << "Batch source: no error file could be written for" << Path;
    // As a last resort the failed lines go to the log, so that their content is on record even
    // without an error file.
    for (const QString& line : Lines)
        qCWarning(lcImport).noquote() << "Batch source: failed line of" << Path << ":" << line;
    return {};
}

}  // namespace service
