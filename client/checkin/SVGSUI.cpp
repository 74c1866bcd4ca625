/*
 * Lets the user edit one watched folder's settings in a dialog, and lets the instance make, fill
 * and run that dialog. An instance asks for its editor through CreateGS, ModifyGS or Show;
 * EnsureForm makes it on first use, and Prepare copies the instance's values into the controls
 * before it is shown. OK checks the name and folder, copies the controls back into the instance
 * and stores them, so a cancelled edit stores nothing. The editor works on its instance through a
 * reference and must not outlive it.
 */
#include "SVGSUI.h"

#include "Dialogs.h"
#include "SVButtonRow.h"
#include "SVGS.h"
#include "SVGSs.h"
#include "SVLUS.h"
#include "SVTKWDecs.h"
#include "SVTKWPlacement.h"
#include "SVTP.h"
#include "SVTxt.h"
#include "SVFolderTree.h"

#include <QCheckBox>
#include <QFileSystemModel>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

// Builds the controls only; Prepare gives them the instance's values. TP is made in the
// initializer list because DTLUS is handed that pointer below, and AssignTP later fills the same
// object.
TSVGSUIFrm::TSVGSUIFrm(TSVGS& Instance, QWidget* Owner)
    : QDialog(Owner)
    , TP(new TSVTP(this))
    , instance_(Instance)
{
    setObjectName(QStringLiteral("SVGSUIFrm"));
    setWindowTitle(QStringLiteral("Glimsave"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowMinimizeButtonHint
                   | Qt::WindowCloseButtonHint);
    resize(427, 505);
    setMinimumSize(435, 532);

    NameTxt = new TSVTxt(this);
    NameTxt->setObjectName(QStringLiteral("NameTxt"));
    NameTxt->ID = 1;
    NameTxt->SetAccessKeyCaption(QStringLiteral("&Name"));
    NameTxt->SetSizingCaption(QStringLiteral("Document Type"));

    DirLbl = new QLabel(QStringLiteral("&Directory:"), this);
    DirLbl->setObjectName(QStringLiteral("DirLbl"));
    dirs_ = new QFileSystemModel(this);
    dirs_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    // The model lists nothing until it has a root path.
    dirs_->setRootPath(QStringLiteral("/"));
    DirSTV = new QTreeView(this);
    DirSTV->setObjectName(QStringLiteral("DirSTV"));
    DirSTV->setModel(dirs_);
    for (int column = 1; column < dirs_->columnCount(); ++column)
        DirSTV->hideColumn(column);
    DirSTV->header()->hide();
    DirSTV->setMinimumSize(415, 322);
    DirLbl->setBuddy(DirSTV);

    DTLUS = new TSVLUS(this);
    DTLUS->setObjectName(QStringLiteral("DTLUS"));
    DTLUS->SetStyle(TKWSVLUSStyle::LUSStyleDocumentType);
    DTLUS->SetCaption(QStringLiteral("Document Type"));
    DTLUS->TP = TP;

    TitleAsFilenameChk = new QCheckBox(QStringLiteral("Assign Document &Filename to Title"), this);
    TitleAsFilenameChk->setObjectName(QStringLiteral("TitleAsFilenameChk"));
    UseCheckInFormChk = new QCheckBox(QStringLiteral("Use &Check-In Form"), this);
    UseCheckInFormChk->setObjectName(QStringLiteral("UseCheckInFormChk"));
    UseCheckInFormChk->setChecked(true);
    DeleteAfterUploadChk = new QCheckBox(QStringLiteral("&Delete Local Copy of Document After Upload"), this);
    DeleteAfterUploadChk->setObjectName(QStringLiteral("DeleteAfterUploadChk"));
    // Hidden, yet it carries the setting: Prepare checks it from the instance and OKBtnClick reads
    // it back, so an edit keeps the value.
    DeleteAfterUploadChk->hide();

    const TSVOKCancelRow buttons = MakeOKCancelRow(this, [this] { OKBtnClick(); });
    OKBtn = buttons.OK;
    CancelBtn = buttons.Cancel;
    CancelResult = mrCancel;

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(NameTxt);
    layout->addWidget(DirLbl);
    layout->addWidget(DirSTV, 1);
    layout->addWidget(DTLUS);
    layout->addWidget(TitleAsFilenameChk);
    layout->addWidget(UseCheckInFormChk);
    layout->addWidget(DeleteAfterUploadChk);
    layout->addLayout(buttons.Row);
}

TSVGSUIFrm::~TSVGSUIFrm() = default;

void TSVGSUIFrm::Prepare()
{
    const TSVSimpleUI& ui = instance_.UI;
    setWindowTitle(ui.Caption.isEmpty() ? QStringLiteral("Glimsave") : ui.Caption);
    // Qt hides a visible window when one of its flags changes, so this belongs before exec or
    // show.
    setWindowFlag(Qt::WindowStaysOnTopHint, ui.Position.StayOnTop);
    OKBtn->setText(Mode == ModifyMode ? QStringLiteral("Modify") : QStringLiteral("Create"));
    // A stored instance shows its stored values; a new one starts from the instance's own.
    if (instance_.IsStored())
        instance_.LoadFromRegistry();
    NameTxt->SetText(instance_.InstanceName);
    SelectDir(instance_.Dir);
    if (!instance_.DTName.isEmpty()) {
        // The first entry is the number OKBtnClick reads back as DTID.
        DTLUS->SetValue({QString::number(instance_.DTID), instance_.DTName});
        DTLUS->SetText(instance_.DTName);
    }
    TitleAsFilenameChk->setChecked(instance_.TitleAsFilename);
    UseCheckInFormChk->setChecked(instance_.UseCheckInForm);
    DeleteAfterUploadChk->setChecked(instance_.DeleteAfterUpload);
}

// Both settings must be on for a key. An empty result means the placement is neither restored nor
// saved; showEvent and done both test for it.
QString TSVGSUIFrm::PlacementKey() const
{
    const TSVUISettings& settings = instance_.UI.Settings;
    return settings.Persistent && settings.ImplicitOverrideUI ? settings.RegKeyPath : QString();
}

QString TSVGSUIFrm::SelectedDir() const
{
    const QModelIndex current = DirSTV->currentIndex();
    return current.isValid() ? dirs_->filePath(current) : QString();
}

void TSVGSUIFrm::SelectDir(const QString& Dir)
{
    if (Dir.isEmpty() || !QFileInfo(Dir).isDir())
        return;
    ShowCurrentFolder(*DirSTV, *dirs_, Dir);
}

void TSVGSUIFrm::showEvent(QShowEvent* Event)
{
    QDialog::showEvent(Event);
    const TSVUIPosition& position = instance_.UI.Position;
    // The configured position is the fallback, used without a key or when no placement could be
    // restored.
    if (PlacementKey().isEmpty()
        || !RestoreFormPlacement(this, platform::RegistryRoot::CurrentUser, PlacementKey(), QSize(435, 532)))
        PositionForm(this, position.Parent, position.Style, position.Left, position.Top, position.StayOnTop);
    const QString title = QGuiApplication::applicationDisplayName();
    // A hidden box keeps its check, so OKBtnClick still stores the instance's value.
    UseCheckInFormChk->setVisible(title != u"Quillby" && title != u"Brackenfold");
    NameTxt->LoadHistory();
    NameTxt->SetFocus();
}

// QDialog sends Escape and the window's close button here, so both end with CancelResult.
void TSVGSUIFrm::reject()
{
    done(CancelResult);
}

// accept and reject both end here. With CancelResult at mrIgnore even OK returns mrIgnore, so the
// result no longer tells the two apart.
void TSVGSUIFrm::done(int Result)
{
    if (CancelResult == mrIgnore)
        Result = mrIgnore;
    // Saved before QDialog::done hides the window, and after a cancelled edit too.
    if (!PlacementKey().isEmpty())
        SaveFormPlacement(this, platform::RegistryRoot::CurrentUser, PlacementKey());
    QDialog::done(Result);
}

void TSVGSUIFrm::Refuse(const QString& Text, QWidget* Focus)
{
    platform::MessageBoxRequest box;
    box.title = QGuiApplication::applicationDisplayName();
    box.text = Text;
    box.icon = platform::DialogIcon::Warning;
    box.topMost = true;
    box.parent = this;
    platform::Dialogs::messageBox(box);
    if (Focus)
        Focus->setFocus();
}

// Each check comes before the first assignment, so a refusal leaves the instance as it was and the
// editor open. The name is trimmed only for the test: " Mail " keeps its spaces.
void TSVGSUIFrm::OKBtnClick()
{
    if (NameTxt->Text().trimmed().isEmpty()) {
        Refuse(QStringLiteral("Please assign a name to this Glimsave instance."), NameTxt);
        return;
    }
    const QString dir = SelectedDir();
    const QString refusal = GSFolderRefusal(dir);
    if (!refusal.isEmpty()) {
        Refuse(refusal, DirSTV);
        return;
    }
    NameTxt->SaveHistory();
    instance_.InstanceName = NameTxt->Text();
    instance_.Dir = dir;
    const bool hasType = !DTLUS->Text().isEmpty();
    bool number = false;
    const int dtid = DTLUS->Value().value(0).toInt(&number);
    // No text gives -1 and an empty name, a value of "17" gives 17, and text whose value is not a
    // number gives 0.
    instance_.DTID = hasType ? (number ? dtid : 0) : -1;
    instance_.DTName = hasType ? DTLUS->Text() : QString();
    instance_.TitleAsFilename = TitleAsFilenameChk->isChecked();
    instance_.UseCheckInForm = UseCheckInFormChk->isChecked();
    instance_.DeleteAfterUpload = DeleteAfterUploadChk->isChecked();
    // Must precede accept: CreateInstance reads the new values back from the registry once the
    // editor has returned.
    instance_.SaveToRegistry();
    accept();
}

// The members of the watched folder that make and drive its editor live beside the editor, so the
// description needs only its declaration.

TSVGS::~TSVGS()
{
    // The watcher is joined first. The editor may belong to another parent, so it is deleted here;
    // if that parent has already deleted it, the QPointer is null and the delete does nothing.
    StopWatching();
    delete form_;
}

int TSVGS::CreateGS(TSVTP* CallerTP, bool Show)
{
    return PrepareEditor(TSVGSUIFrm::CreateMode, CallerTP, Show);
}

int TSVGS::ModifyGS(TSVTP* CallerTP, bool Show)
{
    return PrepareEditor(TSVGSUIFrm::ModifyMode, CallerTP, Show);
}

// Mode must be set before Prepare, which picks the OK button's text by it.
int TSVGS::PrepareEditor(int Mode, TSVTP* CallerTP, bool Show)
{
    TSVGSUIFrm& editor = EnsureForm();
    editor.Mode = Mode;
    AssignTP(CallerTP);
    editor.Prepare();
    return Show ? editor.exec() : 0;
}

// Mode and connection stay as the last call left them; only the values are taken afresh.
int TSVGS::Show(bool Modal)
{
    TSVGSUIFrm& editor = EnsureForm();
    editor.Prepare();
    if (Modal)
        return editor.exec();
    editor.show();
    return 0;
}

// Copies the connection into the editor's own TP, the object DTLUS points to. A null caller leaves
// the connection as it was, but the editor is made either way.
void TSVGS::AssignTP(TSVTP* CallerTP)
{
    TSVGSUIFrm& editor = EnsureForm();
    if (CallerTP)
        CopyConnection(*CallerTP, *editor.TP);
}

// form_ turns null when Qt deletes the editor along with its parent, and the next call then makes
// a new one. The parent widget is read only at that moment; a later UI.Position.Parent affects
// just the positioning in showEvent.
TSVGSUIFrm& TSVGS::EnsureForm()
{
    if (!form_)
        form_ = new TSVGSUIFrm(*this, UI.Position.Parent);
    return *form_;
}
