/*
 * Renames PDFs below a folder by search-and-replace pairs read from an index file in the same
 * tree. The Start click calls Run, which parses the index line by line and hands each usable pair
 * to ApplyPair; EndRun then puts the window back to idle. The work stays on the window's own
 * thread, so it pumps events between steps, and a Stop click arrives nested inside the running
 * Start click and leaves its request in state_. Lines that fail or match nothing go to an error
 * file, after which the index file is deleted.
 */
#include "FileRenamerFrm.h"

#include "CommaText.h"
#include "DirFrm.h"
#include "Poller.h"
#include "SVStatusPanel.h"
#include "SVTKWRegistry.h"
#include "ServiceDecs.h"
#include "ServiceUtils.h"
#include "SourceTab.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QProgressBar>
#include <QPushButton>
#include <QSaveFile>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>

namespace service {

Q_LOGGING_CATEGORY(lcRenamer, "stavlin.service.renamer")

namespace {

const QString kSrcPathValue = QStringLiteral("Src_Path");
const QString kStart = QStringLiteral("Start");
const QString kStop = QStringLiteral("Stop");

// Gives the files below Folder that ScanFolder finds for the Include extensions. Names it passed
// over are logged with their reason and do not end the run.
QStringList FilesBelow(const QString& Folder, const QStringList& Include)
{
    QStringList files;
    const QStringList exclude = BaseExcludeList();
    QList<TPassedOver> passedOver;
    ScanFolder(Folder, files, &Include, &exclude, &passedOver);
    for (const TPassedOver& name : passedOver)
        qCWarning(lcRenamer).noquote() << "Cannot rename or read" << name.Path + u':' << name.Reason;
    return files;
}

QString Quoted(const QString& Text)
{
    return u'"' + Text + u'"';
}

// A name taken from an index file stays a name: it may not climb out of or into another folder.
bool LeadsOutOfItsFolder(const QString& Replace)
{
    return Replace.contains(u'/') || Replace.contains(u'\\') || Replace.contains(QChar(0))
           || Replace.contains(QStringLiteral(".."));
}

// Handlers run inside this call, among them Stop clicks and path edits, so state_ may have changed
// when it returns.
void LetWindowMessagesRun()
{
    QCoreApplication::processEvents();
}

}  // namespace

std::optional<TRenamePair> ParseRenameLine(const QString& Line)
{
    if (Line.trimmed().isEmpty())
        return std::nullopt;
    QStringList fields;
    SplitCSVLine(Line, fields);
    TRenamePair pair;
    // A pair needs both a search and a replace text; a line with fewer fields is reported whole
    // instead of being guessed at.
    if (fields.size() < 2) {
        // A line that reads as no field at all ('"INV"x') is named as it stands: an empty refusal
        // would make it a pair.
        pair.Refusal = fields.isEmpty() ? Line : WriteCommaText(fields);
        return pair;
    }
    // Fields after the second are ignored: INV,Invoice,x gives the search text INV and the replace
    // text Invoice.
    pair.Search = fields[0];
    pair.Replace = fields[1];
    const QString line = Quoted(pair.Search) + u',' + Quoted(pair.Replace);
    if (pair.Search.isEmpty())
        pair.Refusal = line + QStringLiteral(" was not applied: an empty search text would rename every PDF");
    else if (LeadsOutOfItsFolder(pair.Replace))
        pair.Refusal = line + QStringLiteral(" was not applied: a replace text may not hold \"/\", \"\\\" or \"..\"");
    return pair;
}

TFileRenamerFrm::TFileRenamerFrm(TServiceContext& Context, QWidget* Parent)
    : QWidget(Parent, Qt::Dialog | Qt::WindowStaysOnTopHint), context_(Context)
{
    setObjectName(QStringLiteral("FileRenamerFrm"));
    setWindowTitle(QStringLiteral("File Renamer"));
    auto* layout = new QVBoxLayout(this);
    auto* pathRow = new QFormLayout;
    SrcDirLE = AddFolderRow(*this, *pathRow, "SrcDirLE", "Path:");
    SrcDirLE->setMinimumWidth(320);
    // The object name must match the one the folder row gives its button, because the pointer is
    // used unchecked on the next line.
    SrcDirBtn = findChild<QToolButton*>(QStringLiteral("SrcDirBtn"));
    SrcDirBtn->setIcon(QIcon::fromTheme(QStringLiteral("folder-open")));
    layout->addLayout(pathRow);
    StartBtn = new QPushButton(kStart, this);
    StartBtn->setObjectName(QStringLiteral("StartBtn"));
    StartBtn->setEnabled(false);
    layout->addWidget(StartBtn, 0, Qt::AlignRight);
    const TSVStatusPanel status = MakeStatusPanel(this);
    StatusLbl = status.Label;
    StatusPB = status.PB;
    layout->addWidget(status.Panel);

    // The stored path goes into state_ only; the edit stays empty until showEvent fills it, and
    // that also decides whether Start is enabled.
    state_.SrcPath = TKWRegGetValueString(platform::RegistryRoot::CurrentUser, KeyBelow(context_.SettingsKey()),
                                          kSrcPathValue);
    connect(SrcDirLE, &QLineEdit::textChanged, this, &TFileRenamerFrm::SrcDirLEChange);
    connect(StartBtn, &QPushButton::clicked, this, &TFileRenamerFrm::StartBtnClick);
}

QString TFileRenamerFrm::KeyBelow(const QString& SettingsKey)
{
    return SettingsKey + QStringLiteral("\\Utilities\\File Renamer");
}

void TFileRenamerFrm::showEvent(QShowEvent* Event)
{
    if (QWidget* owner = parentWidget()) {
        // QRect::bottom() is the last row inside the frame, so one more puts the window directly
        // below its owner: top 100 and height 200 give bottom 299 and a position of 300.
        const QRect frame = owner->frameGeometry();
        move(frame.left(), frame.bottom() + 1);
    }
    // setText emits textChanged only when the text differs, so showing the window again with the
    // same path would not reach SrcDirLEChange by itself.
    SrcDirLE->setText(state_.SrcPath);
    // The folder may have appeared or gone since the text last changed.
    SrcDirLEChange();
    QWidget::showEvent(Event);
}

void TFileRenamerFrm::SrcDirLEChange()
{
    state_.SrcPath = SrcDirLE->text();
    TKWRegSetValueString(platform::RegistryRoot::CurrentUser, KeyBelow(context_.SettingsKey()), kSrcPathValue,
                         state_.SrcPath);
    // A running run must stay stoppable, whatever the path shows meanwhile.
    StartBtn->setEnabled(state_.Running || IsFolder(state_.SrcPath));
}

void TFileRenamerFrm::StartBtnClick()
{
    // The caption tells the two clicks apart. A Stop click comes in while Run is still on the call
    // stack, so it only leaves a request; the outer Start click does the clean-up through EndRun.
    if (StartBtn->text() == kStop) {
        StartBtn->setText(kStart);
        state_.StopRequested = true;
        return;
    }
    StartBtn->setText(kStop);
    state_.Running = true;
    Run();
    EndRun();
}

bool TFileRenamerFrm::StopNow() const
{
    return state_.StopRequested || context_.StopRequested();
}

void TFileRenamerFrm::Run()
{
    // Only the first index file found is worked through in a run; any others wait for a later one.
    const QStringList indexFiles = FilesBelow(state_.SrcPath, IndexFileExtensions());
    if (indexFiles.isEmpty())
        return;
    QStringList pdfs = FilesBelow(state_.SrcPath, {QStringLiteral(".pdf")});
    if (pdfs.isEmpty())
        return;
    const QString indexPath = indexFiles.first();
    const TIndexLines index = ReadIndexFile(indexPath);
    if (!index.Failure.isEmpty())
        qCWarning(lcRenamer).noquote() << "Cannot read the index file" << indexPath << ":" << index.Failure;
    if (index.Count() == 0)
        return;
    // The product is taken in 64 bits and capped, as a progress bar counts in int: 50,000 lines
    // times 50,000 PDFs is 2,500,000,000, above INT_MAX.
    StatusPB->setRange(0, int(std::min<qint64>(qint64(index.Count()) * pdfs.size(), INT_MAX)));
    StatusPB->setValue(0);
    QStringList errors;
    QList<TRenamePair> unmatched;
    for (int i = 0; i < index.Count(); ++i) {
        LetWindowMessagesRun();
        // A stop leaves here before the error file is written and the index file deleted, so the
        // index file stays in the folder.
        if (StopNow())
            return;
        const std::optional<TRenamePair> pair = ParseRenameLine(index.Line(i));
        if (!pair)
            continue;
        if (!pair->Refusal.isEmpty()) {
            errors.append(pair->Refusal);
            continue;
        }
        bool matched = false;
        // ApplyPair updates the list, so pairs build on each other: with A,B followed by B,C a
        // file A.pdf ends as C.pdf.
        errors += ApplyPair(*pair, pdfs, matched);
        if (!matched)
            unmatched.append(*pair);
    }
    for (const TRenamePair& pair : unmatched)
        errors.append(Quoted(pair.Search) + u',' + Quoted(pair.Replace));
    if (!errors.isEmpty() && !WriteIndexErrorFile(IndexErrorPath(indexPath), errors)) {
        // Without its error file the index file is all that tells which pairs went wrong.
        qCWarning(lcRenamer) << "Cannot write" << IndexErrorPath(indexPath) << "; the index file" << indexPath
                             << "stays";
        return;
    }
    // Deleting the index file keeps the next run from applying the same pairs again.
    if (!QFile::remove(indexPath))
        qCWarning(lcRenamer) << "Cannot delete the index file" << indexPath;
}

QStringList TFileRenamerFrm::ApplyPair(const TRenamePair& Pair, QStringList& PDFs, bool& Matched)
{
    QStringList errors;
    for (QString& path : PDFs) {
        LetWindowMessagesRun();
        const QFileInfo file(path);
        const QString folder = file.path() + u'/';
        const QString name = file.completeBaseName();
        // The extension is cut from the path itself and so keeps its letter case: /in/INV 1.v2.PDF
        // splits into /in/, INV 1.v2 and .PDF. Only the middle part is searched and replaced.
        const QString extension = path.mid(folder.size() + name.size());
        StatusLbl->setText(QStringLiteral("Searching for '%1' & Replacing with '%2' in %3.pdf...")
                               .arg(Pair.Search, Pair.Replace, name));
        StatusPB->setValue(StatusPB->value() + 1);
        LetWindowMessagesRun();
        if (!name.contains(Pair.Search, Qt::CaseSensitive))
            continue;
        // Set before the rename is tried, so a pair whose rename fails is reported by that failure
        // and not a second time as unmatched.
        Matched = true;
        const QString renamed = folder + QString(name).replace(Pair.Search, Pair.Replace, Qt::CaseInsensitive)
                                + extension;
        const QString failure = RenameWithoutReplacing(path, renamed);
        if (failure.isEmpty()) {
            // path refers to the entry in PDFs, so this gives later pairs the new name. After a
            // failure the entry keeps the old name, which is still the one on disk.
            path = renamed;
        } else {
            qCWarning(lcRenamer).noquote() << failure;
            errors.append(failure);
        }
    }
    return errors;
}

void TFileRenamerFrm::EndRun()
{
    // Running must be cleared before SrcDirLEChange, which would otherwise keep the button enabled
    // even when the path is no folder.
    state_.Running = false;
    state_.StopRequested = false;
    StatusLbl->setText(kIdleText);
    StartBtn->setText(kStart);
    SrcDirLEChange();
}

}  // namespace service
