/*
 * Shows a folder tree beside the files of its current folder, selects all those files, and inserts
 * the selected ones in name order. A folder change runs through ShowFiles to SelectAllFiles, which
 * runs again when the file model has finished reading. InsertBtnClick takes the paths once and
 * hands them to InsertFiles, which sends each file through CheckInOne or, with the inherit option,
 * CopyOne. With one document type for all, the files share keptForm_, which lives for a single
 * run. The opener has to set Context before an insert, and Insert as well for the inherit option.
 */
#include "InsertDirectoryFrm.h"

#include "CheckInContext.h"
#include "CheckInFrm.h"
#include "Dialogs.h"
#include "PendingInsert.h"
#include "SVTKWRegistry.h"
#include "UploadCheck.h"
#include "SVFolderTree.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLoggingCategory>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcInsertDirectory, "stavlin.checkin.directory")

QPointer<TInsertDirectoryFrm> InsertDirectoryFrm;

namespace {

const QString kLastFolderValue = QStringLiteral("Folder");

QString SettingsKey()
{
    return QStringLiteral("Software\\Tolvaine\\%1\\Client\\InsertDirectory").arg(QGuiApplication::applicationDisplayName());
}

}  // namespace

TInsertDirectoryFrm::TInsertDirectoryFrm(QWidget* Owner)
    : QDialog(Owner)
    , dirs_(new QFileSystemModel(this))
    , files_(new QFileSystemModel(this))
{
    setObjectName(QStringLiteral("InsertDirectoryFrm"));
    setWindowTitle(QStringLiteral("Insert Documents from Directory"));
    // Closing this window does not count as closing the application's last one.
    setAttribute(Qt::WA_QuitOnClose, false);
    resize(784, 515);
    setMinimumWidth(524);

    dirs_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    dirs_->setRootPath(QDir::rootPath());
    files_->setFilter(QDir::Files);
    files_->setRootPath(QString());

    DirTree = new QTreeView(this);
    DirTree->setObjectName(QStringLiteral("DirTree"));
    DirTree->setModel(dirs_);
    // Column 0 holds the name; size, type and date are hidden.
    for (int detail = 1; detail < dirs_->columnCount(); ++detail)
        DirTree->hideColumn(detail);
    DirTree->setHeaderHidden(true);
    DirTree->setIndentation(19);
    // setModel creates the selection model, so this connection has to come after it, and another
    // setModel would leave it on the old one.
    connect(DirTree->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& Current) { ShowFiles(dirs_->filePath(Current)); });

    FileList = new QTreeView(this);
    FileList->setObjectName(QStringLiteral("FileList"));
    FileList->setModel(files_);
    FileList->setRootIsDecorated(false);
    FileList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    FileList->setSelectionBehavior(QAbstractItemView::SelectRows);
    FileList->setSortingEnabled(false);
    files_->sort(0);
    // The model reads folders in the background, so the rows may arrive after ShowFiles has made
    // its selection. A late signal for a folder the user has already left is ignored, and
    // comparing as QDir keeps a trailing slash from mattering.
    connect(files_, &QFileSystemModel::directoryLoaded, this, [this](const QString& Path) {
        if (QDir(Path) == QDir(folder_))
            SelectAllFiles();
    });
    connect(FileList->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { UpdateInsertBtn(); });

    FiltersGB = new QGroupBox(QStringLiteral("&Options"), this);
    FiltersGB->setObjectName(QStringLiteral("FiltersGB"));
    DocumentFilenamesAsTitleChk = new QCheckBox(QStringLiteral("Use Document &Filename as the Title"), FiltersGB);
    DocumentFilenamesAsTitleChk->setObjectName(QStringLiteral("DocumentFilenamesAsTitleChk"));
    SameDocumentTypeChk = new QCheckBox(QStringLiteral("Use same &Document Type for each Document"), FiltersGB);
    SameDocumentTypeChk->setObjectName(QStringLiteral("SameDocumentTypeChk"));
    SameMetadataChk = new QCheckBox(QStringLiteral("Use one &Entry Form for all Documents"), FiltersGB);
    SameMetadataChk->setObjectName(QStringLiteral("SameMetadataChk"));
    // Matches what ApplyOptionRules sets while the same-type option is off, since that runs only
    // on a toggle.
    SameMetadataChk->setEnabled(false);
    InheritMetadataChk = new QCheckBox(QStringLiteral("&Inherit Metadata of Record #0"), FiltersGB);
    InheritMetadataChk->setObjectName(QStringLiteral("InheritMetadataChk"));
    // Stays hidden until OfferInheritFrom gets a record; the number in the text is replaced then.
    InheritMetadataChk->setVisible(false);
    auto* options = new QVBoxLayout(FiltersGB);
    options->addWidget(DocumentFilenamesAsTitleChk);
    options->addWidget(SameDocumentTypeChk);
    auto* indented = new QHBoxLayout;
    indented->addSpacing(16);
    indented->addWidget(SameMetadataChk);
    options->addLayout(indented);
    options->addWidget(InheritMetadataChk);
    connect(SameDocumentTypeChk, &QCheckBox::toggled, this, [this] { ApplyOptionRules(); });
    connect(InheritMetadataChk, &QCheckBox::toggled, this, [this] { ApplyOptionRules(); });

    InsertBtn = new QPushButton(QStringLiteral("&Insert"), this);
    InsertBtn->setObjectName(QStringLiteral("InsertBtn"));
    InsertBtn->setEnabled(false);
    // Keeps the Enter key in the tree or the list from pressing Insert, as a dialog would do with
    // an auto-default button.
    InsertBtn->setAutoDefault(false);
    connect(InsertBtn, &QPushButton::clicked, this, [this] { InsertBtnClick(); });

    auto* left = new QVBoxLayout;
    left->addWidget(DirTree, 1);
    left->addWidget(FiltersGB);
    auto* right = new QVBoxLayout;
    right->addWidget(FileList, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(InsertBtn);
    right->addLayout(buttons);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 45);
    layout->addLayout(right, 55);

    // The tree gets a current folder now: one without would take its first row, the root, as
    // current once it has the focus, and the root's files would all be selected.
    SetFolder(StartFolder());
}

// Defined here because the header only declares TCheckInFrm, and deleting keptForm_ needs the
// complete type.
TInsertDirectoryFrm::~TInsertDirectoryFrm() = default;

void TInsertDirectoryFrm::OfferInheritFrom(const QString& RecordID)
{
    InheritMetadataChk->setText(QStringLiteral("&Inherit Metadata of Record #") + RecordID);
    // An empty ID hides the option.
    InheritMetadataChk->setVisible(!RecordID.isEmpty());
}

// One type for all and inheriting exclude each other: checking either disables the other. The
// single entry form is offered only together with one type for all.
void TInsertDirectoryFrm::ApplyOptionRules()
{
    SameMetadataChk->setEnabled(SameDocumentTypeChk->isChecked());
    InheritMetadataChk->setEnabled(!SameDocumentTypeChk->isChecked());
    SameDocumentTypeChk->setEnabled(!InheritMetadataChk->isChecked());
}

QString TInsertDirectoryFrm::StartFolder()
{
    const QString last = TKWRegGetValueString(platform::RegistryRoot::CurrentUser, SettingsKey(), kLastFolderValue);
    // The stored folder may be gone by now, so it is used only while it is still a folder.
    return !last.isEmpty() && QFileInfo(last).isDir() ? last : QDir::homePath();
}

void TInsertDirectoryFrm::KeepLastFolder()
{
    // A failed write is only logged; the insert goes on.
    if (!TKWRegSetValueString(platform::RegistryRoot::CurrentUser, SettingsKey(), kLastFolderValue, folder_))
        qCWarning(lcInsertDirectory) << "The folder" << folder_ << "could not be kept for the next insert";
}

void TInsertDirectoryFrm::SetFolder(const QString& Path)
{
    const QModelIndex folder = dirs_->index(Path);
    // A move of the tree's current folder shows its files.
    const bool moves = folder.isValid() && folder != DirTree->currentIndex();
    ShowCurrentFolder(*DirTree, *dirs_, Path);
    if (!moves)
        ShowFiles(Path);
}

void TInsertDirectoryFrm::ShowFiles(const QString& Path)
{
    // Set before the model starts reading, since the directoryLoaded handler compares with it.
    folder_ = Path;
    FileList->setRootIndex(files_->setRootPath(Path));
    // Covers a folder the model has already read; for others the selection is made again once they
    // are loaded.
    SelectAllFiles();
}

// The folder's files, never a folder, and nothing outside the folder shown.
void TInsertDirectoryFrm::SelectAllFiles()
{
    const QModelIndex folder = FileList->rootIndex();
    QItemSelection files;
    // An invalid index stands for the model's top level, so its rows must not be taken; the empty
    // selection then just clears the list.
    if (folder.isValid()) {
        for (int row = 0; row < files_->rowCount(folder); ++row) {
            const QModelIndex entry = files_->index(row, 0, folder);
            if (!files_->isDir(entry))
                files.select(entry, entry);
        }
    }
    // The ranges cover column 0 only. The Rows flag widens them to whole rows, which selectedRows
    // needs to report them.
    FileList->selectionModel()->select(files, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // Called directly because selectionChanged stays silent when the selection is the same as
    // before, for example empty both times.
    UpdateInsertBtn();
}

void TInsertDirectoryFrm::UpdateInsertBtn()
{
    InsertBtn->setEnabled(!FileList->selectionModel()->selectedRows().isEmpty());
}

QStringList TInsertDirectoryFrm::SelectedPaths() const
{
    QStringList paths;
    // selectedRows gives no dependable order, hence the sort below. Names are compared character
    // by character without regard to case, so "A.pdf" comes before "b.pdf", and "10.pdf" before
    // "2.pdf".
    for (const QModelIndex& row : FileList->selectionModel()->selectedRows())
        paths.append(files_->filePath(row));
    // The list shows its files by name; its model sorts late, after it has read the folder.
    std::sort(paths.begin(), paths.end(), [](const QString& a, const QString& b) {
        return QString::compare(QFileInfo(a).fileName(), QFileInfo(b).fileName(), Qt::CaseInsensitive) < 0;
    });
    return paths;
}

TInsertDirectoryFrm::TCheckInEnd TInsertDirectoryFrm::CheckInOne(const QString& Path, int Handled)
{
    const bool sameType = SameDocumentTypeChk->isChecked();
    std::unique_ptr<TCheckInFrm> single;
    // With one type for all, the first handled file makes the form and the later ones reuse it: of
    // three files, 0 creates it and 1 and 2 find it. Otherwise each file gets its own form, which
    // goes when this method returns.
    if (Handled == 0 || !sameType || !keptForm_) {
        auto form = std::make_unique<TCheckInFrm>(*Context, this);
        if (sameType)
            keptForm_ = std::move(form);
        else
            single = std::move(form);
    }
    TCheckInFrm& form = sameType ? *keptForm_ : *single;
    // Set for each file, since a reused form still holds the values of the one before.
    form.TargetNode = Context->TargetNode();
    form.CallerTP = Context->SessionTP();
    form.FileName = Path;
    // Only the last suffix is cut off: "report.v2.pdf" gives "report.v2".
    if (DocumentFilenamesAsTitleChk->isChecked())
        form.DefaultTitle = QFileInfo(Path).completeBaseName();
    form.KeepOpen = sameType;
    // The user fills in the entry for the first handled file; those after it submit by themselves
    // with the kept values.
    form.AutoSubmit = SameMetadataChk->isChecked() && Handled > 0;
    form.KeepValues = SameMetadataChk->isChecked();
    // Otherwise a reused form would still carry the previous file's record.
    form.RecordID.clear();
    // The files in the folder stay where they are, whatever the preferences say.
    form.DeleteAfterUpload = false;
    // Comes after the fields are set, so the hook sees them and can change them.
    if (BeforeCheckIn)
        BeforeCheckIn(form);
    const bool finished = form.exec() == QDialog::Accepted;
    // Asked before the dialog's result, because a form closed early may already have made a
    // record.
    if (form.RecordIDs.isEmpty())
        return TCheckInEnd::NoRecord;
    return finished ? TCheckInEnd::Inserted : TCheckInEnd::RecordOnly;
}

bool TInsertDirectoryFrm::CopyOne(const QString& Path)
{
    // The focused row is looked up again for each file; it is the record that gets copied. A row
    // without a parent, tag 0, passes "0" as the parent's ID.
    const qint64 focused = Context->FocusedTag();
    const qint64 parent = Context->ParentTag(focused);
    const QString title = DocumentFilenamesAsTitleChk->isChecked() ? QFileInfo(Path).completeBaseName() : QString();
    Insert->CopyRecord(Context->ResultsCell(focused, ResultsColumn::ID), Context->ResultsCell(focused, ResultsColumn::Title),
                       title, parent != 0 ? Context->ResultsCell(parent, ResultsColumn::ID) : QStringLiteral("0"), Path,
                       false, Context->SendToRecycleBin());
    // Waits here so that the next file's copy starts only after this one has settled; InsertFiles
    // counts the answer as success or failure.
    return Insert->WaitUntilSettled();
}

void TInsertDirectoryFrm::InsertBtnClick()
{
    // Insert is needed only for copying a record, so a window without it can still use the forms.
    if (!Context || (InheritMetadataChk->isChecked() && !Insert)) {
        qCWarning(lcInsertDirectory) << "The insert window was opened without the main window's services";
        return;
    }
    KeepLastFolder();
    // The paths are a copy taken before the first form opens, so a later change of the selection
    // does not affect the run.
    InsertFiles(SelectedPaths());
    // Reached however InsertFiles ended, so the next run starts with a new form.
    keptForm_.reset();
}

// Why a file cannot be inserted, asked before its check-in form opens: a record made for a file
// that cannot go would stay without its document. "" when it can be.
QString TInsertDirectoryFrm::InsertRefusal(const QString& Path)
{
    // Also true for a file that has gone since it was listed.
    if (!QFileInfo(Path).isFile())
        return QStringLiteral("'") + Path + QStringLiteral("' is not a file and cannot be inserted as a document.");
    return CheckUploadFile(Path).Message;
}

void TInsertDirectoryFrm::InsertFiles(const QStringList& Paths)
{
    // handled counts the files that got as far as a form or a copy, inserted those that succeeded.
    // Of five files with one refused and one failed, handled ends at 4 and the summary reads "3 /
    // 5 Documents".
    int handled = 0;
    int inserted = 0;
    for (const QString& path : Paths) {
        const QString refusal = InsertRefusal(path);
        if (!refusal.isEmpty()) {
            platform::MessageBoxRequest box;
            box.title = QGuiApplication::applicationDisplayName();
            box.text = refusal;
            box.icon = platform::DialogIcon::Warning;
            box.buttons = platform::DialogButton::Ok | platform::DialogButton::Cancel;
            box.parent = this;
            // Cancel ends the run at once without a summary; Ok skips just this file. A skipped
            // file leaves handled as it is, so the next one can still be the first to fill in the
            // form.
            if (platform::Dialogs::messageBox(box) == platform::Answer::Cancel)
                return;
            continue;
        }
        bool succeeded = false;
        if (InheritMetadataChk->isChecked()) {
            succeeded = CopyOne(path);
        } else {
            const TCheckInEnd end = CheckInOne(path, handled);
            // One type for all: a file that got no record ends the insert, and the summary says
            // how far it came.
            if (end == TCheckInEnd::NoRecord && SameDocumentTypeChk->isChecked()) {
                // Without one type for all, a file that got no record is passed over and the next
                // one gets its form.
                qCInfo(lcInsertDirectory) << "The insert stopped after" << handled << "of" << Paths.size() << "files";
                break;
            }
            succeeded = end == TCheckInEnd::Inserted;
        }
        ++handled;
        // Only files whose record was made and whose upload went through are counted.
        if (succeeded)
            ++inserted;
    }
    // The total includes refused files and those not reached. Only exactly one success gives the
    // singular: "1 / 5 Document", but "0 / 5 Documents".
    platform::Dialogs::tell(platform::DialogIcon::Information,
                            QString::number(inserted) + QStringLiteral(" / ") + QString::number(Paths.size()) +
                                QStringLiteral(" Document") + (inserted == 1 ? QString() : QStringLiteral("s")) +
                                QStringLiteral(" successfully inserted."),
                            this);
}
