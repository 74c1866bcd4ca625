/*
 * Runs the dialog that picks an export's folder and, for an export of all data, its title. A move
 * in the tree goes through STVChange, which copies the path into the folder field and decides
 * whether the accept button is enabled; typing a title leads to the same check. The size estimate
 * is a request on the dialog's own TP, with IDs from the DocumentIDs callback, and its answer
 * returns through TPComplete or TPFailure. ByTree has to be set before the dialog is shown,
 * because showEvent calls FormShow, which arranges the controls for that mode.
 */
#include "ExportFrm.h"

#include "SVFormats.h"
#include "SVStatusPanel.h"
#include "SearchQuery.h"
#include "SVTKWText.h"
#include "SVTP.h"

#include "Dialogs.h"
#include "SVFolderTree.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

QPointer<TExportFrm> ExportFrm;

// The exact count follows the default locale's grouping: 1234567 ends the text with " (1,234,567
// Bytes)" under English settings.
QString EstimateText(qint64 Bytes)
{
    return FormatByteSize(Bytes) + QStringLiteral(" (") + QLocale().toString(Bytes) + QStringLiteral(" Bytes)");
}

TExportFrm::TExportFrm(QWidget* Owner)
    : QDialog(Owner)
    , STV(new QTreeView(this))
    , FolderTxt(new QLineEdit(this))
    , TitleTxt(new QLineEdit(this))
    , EstimateRequiredDiskSpaceBtn(new QPushButton(QStringLiteral("Estimate Required Disk &Space"), this))
    , EstimateRequiredDiskSpaceLbl(new QLabel(this))
    , GenerateBtn(new QPushButton(QStringLiteral("&Generate"), this))
    , CancelBtn(new QPushButton(QStringLiteral("&Cancel"), this))
    , TP(new TSVTP(this))
    , folders_(new QFileSystemModel(this))
{
    setObjectName(QStringLiteral("ExportFrm"));
    setWindowTitle(QStringLiteral("Export"));
    STV->setObjectName(QStringLiteral("STV"));
    FolderTxt->setObjectName(QStringLiteral("FolderTxt"));
    FolderTxt->setReadOnly(true);
    TitleTxt->setObjectName(QStringLiteral("TitleTxt"));
    EstimateRequiredDiskSpaceBtn->setObjectName(QStringLiteral("EstimateRequiredDiskSpaceBtn"));
    EstimateRequiredDiskSpaceLbl->setObjectName(QStringLiteral("EstimateRequiredDiskSpaceLbl"));
    GenerateBtn->setObjectName(QStringLiteral("GenerateBtn"));
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    const TSVStatusPanel status = MakeStatusPanel(this);
    StatusPanel = status.Panel;
    StatusLbl = status.Label;
    StatusPB = status.PB;
    TP->setObjectName(QStringLiteral("TP"));

    // The file system from its root, folders only; the home folder stands where the desktop did.
    folders_->setFilter(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Drives);
    folders_->setRootPath(QDir::rootPath());
    STV->setModel(folders_);
    // Column 0 holds the folder's name; the model's other columns are hidden so the tree reads as
    // a plain list of folders.
    for (int column = 1; column < folders_->columnCount(); ++column)
        STV->hideColumn(column);
    STV->header()->hide();
    STV->setMinimumSize(349, 327);
    // This runs before currentChanged is connected, so the constructor ends with its own STVChange
    // call to bring the folder field and the button in line.
    SelectFolder(QDir::homePath());
    // setModel gives the view a new selection model, so this connection has to come after it; a
    // later setModel would leave STVChange unconnected.
    connect(STV->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { STVChange(); });
    connect(TitleTxt, &QLineEdit::textChanged, this, [this] { TitleTxtChange(); });
    connect(EstimateRequiredDiskSpaceBtn, &QPushButton::clicked, this,
            [this] { EstimateRequiredDiskSpaceBtnClick(); });
    // Both buttons only end the dialog with a result. Nothing is written to the chosen folder from
    // here.
    connect(GenerateBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    GenerateBtn->setDefault(true);

    auto* folder = new QLabel(QStringLiteral("Folder:"), this);
    folder->setObjectName(QStringLiteral("FolderLbl"));
    folder->setBuddy(FolderTxt);
    auto* title = new QLabel(QStringLiteral("Title:"), this);
    title->setObjectName(QStringLiteral("TitleLbl"));
    title->setBuddy(TitleTxt);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(EstimateRequiredDiskSpaceBtn);
    buttons->addStretch(1);
    buttons->addWidget(GenerateBtn);
    buttons->addWidget(CancelBtn);
    // The buttons fill the row already: beside them the estimate would widen the window when it
    // arrives. On a line of its own it wraps within the window's width.
    EstimateRequiredDiskSpaceLbl->setWordWrap(true);
    auto* layout = new QGridLayout(this);
    layout->addWidget(STV, 0, 0, 1, 2);
    layout->addWidget(folder, 1, 0);
    layout->addWidget(FolderTxt, 1, 1);
    layout->addWidget(title, 2, 0);
    layout->addWidget(TitleTxt, 2, 1);
    layout->addLayout(buttons, 3, 0, 1, 2);
    layout->addWidget(EstimateRequiredDiskSpaceLbl, 4, 0, 1, 2);
    layout->addWidget(StatusPanel, 5, 0, 1, 2);
    layout->setRowStretch(0, 1);

    TP->UI.Display = false;
    // Only the reply's text is used; the list and the number that come with it are dropped.
    TP->OnComplete = [this](const QString& Text, const QStringList&, int) { TPComplete(Text); };
    TP->OnFailure = [this](const QString& Text, int Code, int ID) { TPFailure(Text, Code, ID); };
    STVChange();
}

QString TExportFrm::SelectedFolder() const
{
    return FolderTxt->text();
}

void TExportFrm::SelectFolder(const QString& Folder)
{
    ShowCurrentFolder(*STV, *folders_, Folder);
}

// FormShow goes first, so the captions and the visible controls already fit the mode when the base
// class handles the event.
void TExportFrm::showEvent(QShowEvent* Event)
{
    FormShow();
    QDialog::showEvent(Event);
}

// Each show for all data writes a newly stamped title and clears the last estimate, while the
// folder stays whatever the tree has as current.
void TExportFrm::FormShow()
{
    if (ByTree) {
        setWindowTitle(QStringLiteral("Export Documents by Tree"));
        GenerateBtn->setText(QStringLiteral("&Export"));
        STV->setMinimumHeight(390);
    } else {
        setWindowTitle(QStringLiteral("Export All Data"));
        // A title is one folder name, so the date's and the time's separators leave it.
        QString stamp = DateTimeToStr(Now());
        // A time of 10:05:30 becomes 100530, and slashes in the date become dashes, so the title
        // cannot split into several folders.
        stamp.replace(u'/', u'-').remove(u':');
        TitleTxt->setText(QGuiApplication::applicationDisplayName() + QStringLiteral(" [") + stamp + u']');
        EstimateRequiredDiskSpaceLbl->clear();
        GenerateBtn->setText(QStringLiteral("&Generate"));
        STV->setMinimumHeight(327);
    }
    StatusPanel->setVisible(!ByTree);
    for (QWidget* control : {static_cast<QWidget*>(TitleTxt), static_cast<QWidget*>(EstimateRequiredDiskSpaceBtn),
                             static_cast<QWidget*>(EstimateRequiredDiskSpaceLbl)})
        control->setVisible(!ByTree);
    // The caption is a local of the constructor, not a member, so it is found by its object name;
    // the name here and there must stay the same.
    if (QLabel* title = findChild<QLabel*>(QStringLiteral("TitleLbl")))
        title->setVisible(!ByTree);
    // The button's rule depends on ByTree, and setText signals no change when the text is the
    // same, so the state is worked out again here.
    STVChange();
}

// The folder field is filled first and then read back through SelectedFolder, so the button is
// judged by the very path the user sees. Without a current item the path is "" and the button is
// disabled.
void TExportFrm::STVChange()
{
    const QModelIndex current = STV->currentIndex();
    FolderTxt->setText(current.isValid() ? folders_->filePath(current) : QString());
    const QString folder = SelectedFolder();
    // The disk is asked again, since a folder listed in the tree may be gone by now. A title of
    // blanks alone counts as none, but ByTree needs no title.
    GenerateBtn->setEnabled(!folder.isEmpty() && QFileInfo(folder).isDir() &&
                            (ByTree || !TitleTxt->text().trimmed().isEmpty()));
}

void TExportFrm::TitleTxtChange()
{
    STVChange();
}

void TExportFrm::EstimateRequiredDiskSpaceBtnClick()
{
    // The connection is copied at each click, so the estimate uses the one the main component has
    // at that moment.
    if (MainTP)
        CopyConnection(*MainTP, *TP);
    ReportOn(*TP, StatusLbl, StatusPB, QStringLiteral("Estimating Required Disk Space - Waiting on Reply..."));
    TP->Server.Method = TKWMethod::MethodGetDocumentFileSize;
    TP->Server.MethodText = QStringLiteral("Get Document File Size");
    TP->Server.RequestHeaders.clear();
    TP->PostParams = DocumentIDs ? DocumentIDs() : QStringList();
    TP->GetData();
}

// Blanks and line ends around the number are accepted. Any other text is shown to the user and
// leaves the label as it was.
void TExportFrm::TPComplete(const QString& ResponseText)
{
    bool isNumber = false;
    const qint64 documents = ResponseText.trimmed().toLongLong(&isNumber);
    if (!isNumber) {
        platform::Dialogs::tellTopMost(platform::DialogIcon::Warning,
                                       QStringLiteral("The server's answer, '%1', is no size.").arg(ResponseText),
                                       this);
        return;
    }
    // An answer of 1000000 with a viewer of 500000 bytes shows 1500000; without a CopiedSize
    // callback the documents count alone.
    EstimateRequiredDiskSpaceLbl->setText(EstimateText(documents + (CopiedSize ? CopiedSize() : 0)));
}

void TExportFrm::TPFailure(const QString& StatusText, int StatusCode, int ID)
{
    ShowRequestFailure(this, StatusText, StatusCode, ID);
}
