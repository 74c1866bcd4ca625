/*
 * Provides the common part of the windows that list a record's logged rows: grid, request
 * component, status line and column chooser. A derived class passes its name, caption, size and
 * columns to the constructor and calls RequestRows, whose reply comes back through OnComplete to
 * ShowRows. Placement is decided anew on showing, by the virtual PlaceOnShow; the session
 * placement methods are there for a class that wants its position kept. CreateServerRowsGrid
 * stands outside the class, so that other lists of server rows can use the same grid setup.
 */
#include "RecordLogFrm.h"

#include "CommaText.h"
#include "SVCC.h"
#include "SVFamilyForm.h"
#include "SVRecordFamily.h"
#include "SVTKWPlacement.h"
#include "SVTKWProfiles.h"
#include "SVTKWRegistry.h"
#include "SVTP.h"
#include "TreeGridView.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLoggingCategory>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcRecordLog, "stavlin.client.recordlog")

TRecordLogFrm::TRecordLogFrm(QWidget* Owner, const QString& Name, const QString& Caption, QSize DesignedSize,
                             const std::vector<LogColumn>& Columns)
    : QDialog(Owner), designedSize_(DesignedSize)
{
    // More than a label: the name becomes part of the registry keys for the placement and the
    // column settings, so changing it loses what was stored.
    setObjectName(Name);
    setWindowTitle(Caption);
    setWindowFlag(Qt::WindowStaysOnTopHint);
    // Closing this window does not end the program, even when no other window is open.
    setAttribute(Qt::WA_QuitOnClose, false);
    resize(DesignedSize);

    TP = new TSVTP(this);
    TP->setObjectName(QStringLiteral("TP"));
    TP->UI.Display = false;
    TP->UI.Parent.IdleMsg = QStringLiteral("Idle...");
    TP->OnComplete = [this](const QString& text, const QStringList&, int) { ShowRows(text); };
    TP->OnFailure = [this](const QString& text, int code, int id) { ShowRequestFailure(this, text, code, id); };

    FTV = new TreeGridView(this);
    FTV->setObjectName(QStringLiteral("FTV"));
    // The first click on a column shows its largest values first.
    CreateServerRowsGrid(*FTV, Columns, false);

    OKBtn = new QPushButton(QStringLiteral("&OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);

    auto* statusPanel = new QWidget(this);
    statusPanel->setObjectName(QStringLiteral("StatusPanel"));
    StatusLbl = new QLabel(QStringLiteral("Idle..."), statusPanel);
    StatusLbl->setObjectName(QStringLiteral("StatusLbl"));
    StatusPB = new QProgressBar(statusPanel);
    StatusPB->setObjectName(QStringLiteral("StatusPB"));
    StatusPB->setTextVisible(false);
    auto* statusLayout = new QVBoxLayout(statusPanel);
    statusLayout->setContentsMargins(2, 2, 2, 2);
    statusLayout->addWidget(StatusLbl);
    statusLayout->addWidget(StatusPB);
    // Linked only now, because the label and the bar did not exist when TP was made.
    TP->UI.Parent.StatusLabel = StatusLbl;
    TP->UI.Parent.PB = StatusPB;

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FTV, 1);
    layout->addLayout(buttons);
    layout->addWidget(statusPanel);

    // Needs FTV, whose popup signal it connects and which it hands to the column chooser.
    CreatePopup();
}

void CreateServerRowsGrid(TreeGridView& View, const std::vector<TServerRowsColumn>& Columns, bool AscendingFirst)
{
    View.setRootIsDecorated(false);
    View.setUniformRowHeights(true);
    View.setGridLines(true);
    View.showSelectionWithoutFocus();
    View.header()->setSectionsMovable(true);
    TreeGridModel* grid = View.grid();
    grid->setCheckColumn(-1);
    for (const TServerRowsColumn& column : Columns)
        View.setStoredColumnWidth(grid->addColumn(column.caption), column.width);
    // The view's direction is -1 after the first click on a column, then 1, -1, ...
    const int ascending = AscendingFirst ? -1 : 1;
    View.setSortOrder([Columns, ascending](int column, int direction) {
        // With AscendingFirst false, ascending is 1: the first click passes -1 and sorts
        // descending, the second passes 1 and sorts ascending. With true, ascending is -1 and the
        // two change places. The columns are captured by value because the sorter is used long
        // after the caller's list may be gone.
        return Columns.at(column).order(column, direction == ascending);
    });
}

void TRecordLogFrm::CreatePopup()
{
    PUM = new QMenu(this);
    PUM->setObjectName(QStringLiteral("PUM"));
    PUMCustomizeColumns = PUM->addAction(QStringLiteral("C&ustomize Columns"), this,
                                         &TRecordLogFrm::CustomizeColumnsClick);
    PUMCustomizeColumns->setObjectName(QStringLiteral("PUMCustomizeColumns"));
    connect(FTV, &TreeGridView::popupRequested, this, [this](const QPoint& where) {
        if (isActiveWindow())
            PUM->popup(where);
    });

    CC = Named(new TSVCC(this), "CC");
    CC->FTV = FTV;
    CC->UI.Settings.Persistent = true;
}

void TRecordLogFrm::CustomizeColumnsClick()
{
    // Built from both object names at the click, so that windows of different names do not share
    // column settings.
    CC->UI.Settings.RegKeyPath = ApplicationKey(objectName(), CC->objectName());
    CC->Show(true);
}

void TRecordLogFrm::RequestRows(const TSVTP& CallerTP, TKWMethod Method, const QString& MethodText,
                                const QString& ActiveMsg)
{
    TP->UI.Parent.ActiveMsg = ActiveMsg;
    // Copied for each request, so the window follows the caller's present connection, and before
    // Method and the other request fields, so that those set here are the ones that hold.
    CopyCallerConnection(CallerTP);
    TP->Server.Method = Method;
    TP->Server.MethodText = MethodText;
    // Nothing a request of another window or an earlier one left on the component goes along.
    TP->Server.RequestHeaders.clear();
    // The record number is the only parameter, so RecordID has to be set by now.
    TP->PostParams = {RecordID};
    TP->GetData();
}

void TRecordLogFrm::CopyCallerConnection(const TSVTP& CallerTP)
{
    // The log windows always speak as this client, whoever opened them.
    CopyConnectionKeepingUserAgent(CallerTP, *TP);
    TP->Server.DocPort = CallerTP.Server.DocPort;
}

void TRecordLogFrm::ShowRows(const QString& Reply)
{
    TreeGridModel* grid = FTV->grid();
    // Clearing and refilling form one batch, which has to be closed by endBatch below.
    grid->beginBatch();
    grid->clear();
    for (const ListReplyRow& row : ReadListReply(Reply)) {
        // The first field serves as the row's tag and is also kept as its first cell. A row the
        // grid refuses is logged and skipped, and the remaining rows are still added.
        if (!grid->addRow({}, row.value(0).toLongLong(), row.toStringList()).isValid())
            qCWarning(lcRecordLog) << objectName() << "dropped a row whose ID is not unique:" << row.value(0);
    }
    grid->endBatch();
}

TreeGridOrder TRecordLogFrm::TextOrder(int column, bool ascending)
{
    return TreeGridTextOrder(column, ascending);
}

void TRecordLogFrm::PlaceOnShow()
{
    PositionForm(this, parentWidget(), TSVUIPositionStyle::UIPSMiddleCenter, 0, 0, true);
}

void TRecordLogFrm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A spontaneous show comes from the window system, as when a minimised window is restored;
    // placing it then would undo the user's own move.
    if (!event->spontaneous())
        PlaceOnShow();
}

QString TRecordLogFrm::SessionPlacementKey() const
{
    // Taken from CurrentProfile at each call, so a different server, database or user leads to a
    // different key.
    return QStringLiteral("Software\\Tolvaine\\") + QGuiApplication::applicationDisplayName() +
           QStringLiteral("\\Client\\") + CurrentProfile.Server + QLatin1Char('\\') + CurrentProfile.DB +
           QLatin1Char('\\') + CurrentProfile.UN + QLatin1Char('\\') + objectName() + QStringLiteral("\\Win");
}

bool TRecordLogFrm::RestoreSessionPlacement()
{
    const platform::RegistryRoot root = platform::RegistryRoot::CurrentUser;
    const QString key = SessionPlacementKey();
    // On false the window has not been given a kept placement, and the caller has to place it
    // itself.
    if (!RestoreFormPlacement(this, root, key, DesignedSize()))
        return false;
    // Anything but a number in "WS" restores the window maximised.
    bool isNumber = false;
    // The number itself is not used, only whether there is one: "0" and "1" both leave the window
    // as restored, "abc" maximises it.
    TKWRegGetValueString(root, key, QStringLiteral("WS")).trimmed().toInt(&isNumber);
    // Set after the placement, so that the window has its kept size to go back to when it leaves
    // the maximised state.
    if (!isNumber)
        setWindowState(Qt::WindowMaximized);
    return true;
}

void TRecordLogFrm::SaveSessionPlacement()
{
    // Root and key have to stay the same as in RestoreSessionPlacement, or the saved placement is
    // not found again.
    SaveFormPlacement(this, platform::RegistryRoot::CurrentUser, SessionPlacementKey());
}
