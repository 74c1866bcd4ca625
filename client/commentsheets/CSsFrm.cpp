#include "CSsFrm.h"

#include "CommaText.h"
#include "SVLUS.h"
#include "SVStatusPanel.h"
#include "SVTKWProfiles.h"
#include "SVTP.h"
#include "TreeGridView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcCommentSheets, "stavlin.client.commentsheets")

QPointer<TCSsFrm> CSsFrm;

namespace {

constexpr int kCheckColumn = 0;
constexpr int kTitleColumn = 1;

QPushButton* AddButton(QWidget* Page, QVBoxLayout* Column, const char* Name, const char* Caption)
{
    auto* button = new QPushButton(QString::fromLatin1(Caption), Page);
    button->setObjectName(QString::fromLatin1(Name));
    Column->addWidget(button);
    return button;
}

}  // namespace

TCSsFrm::TCSsFrm(QWidget* Owner)
    : QDialog(Owner, Qt::Window)
    , TP(new TSVTP(this))
{
    setObjectName(QStringLiteral("CSsFrm"));
    setWindowTitle(QStringLiteral("Comment Sheets"));
    setAttribute(Qt::WA_QuitOnClose, false);
    resize(784, 465);

    PC = new QTabWidget(this);
    PC->setObjectName(QStringLiteral("PC"));
    PC->setFixedWidth(265);
    BuildSearchPage();
    BuildEditPage();

    FTV = new TreeGridView(this);
    FTV->setObjectName(QStringLiteral("FTV"));
    FTV->addCheckColumn();
    TreeGridModel* grid = FTV->grid();
    grid->addColumn(QStringLiteral("Title"));
    FTV->setStoredColumnWidth(kTitleColumn, 400);
    connect(FTV->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { UpdateOKBtn(); });
    connect(grid, &TreeGridModel::checkCountsChanged, this, [this] { UpdateOKBtn(); });

    OKBtn = new QPushButton(QStringLiteral("&OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    MainCancelBtn = new QPushButton(QStringLiteral("&Cancel"), this);
    MainCancelBtn->setObjectName(QStringLiteral("MainCancelBtn"));
    connect(OKBtn, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(MainCancelBtn, &QPushButton::clicked, this, [this] { done(mrCancel); });

    const TSVStatusPanel status = MakeStatusPanel(this);
    StatusPanel = status.Panel;
    StatusLbl = status.Label;
    StatusPB = status.PB;

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(MainCancelBtn);
    auto* listColumn = new QVBoxLayout;
    listColumn->addWidget(FTV, 1);
    listColumn->addLayout(buttons);
    auto* body = new QHBoxLayout;
    body->addWidget(PC);
    body->addLayout(listColumn, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body, 1);
    layout->addWidget(StatusPanel);

    TP->UI.Display = false;
    TP->UI.Hourglass = false;
    TP->UI.Parent.StatusLabel = StatusLbl;
    TP->UI.Parent.PB = StatusPB;
    TP->UI.Parent.IdleMsg = QStringLiteral("Idle...");
    TP->OnComplete = [this](const QString& Text, const QStringList&, int) { TPComplete(Text); };
    TP->OnFailure = [this](const QString& Text, int Code, int ID) { TPFailure(Text, Code, ID); };
    MDTLUS->TP = TP;

    ShowAsBrowser();
    UpdateOKBtn();
}

void TCSsFrm::BuildSearchPage()
{
    SearchTS = new QWidget;
    SearchTS->setObjectName(QStringLiteral("SearchTS"));
    auto* column = new QVBoxLayout(SearchTS);
    ForCommentsNotClearedBtn =
        AddButton(SearchTS, column, "ForCommentsNotClearedBtn", "Search for My Comments not Cleared");
    column->addStretch();
    AllCommentsBtn = AddButton(SearchTS, column, "AllCommentsBtn", "All Comments");
    PC->addTab(SearchTS, QStringLiteral("Search"));
    connect(ForCommentsNotClearedBtn, &QPushButton::clicked, this, &TCSsFrm::ForCommentsNotClearedBtnClick);
    connect(AllCommentsBtn, &QPushButton::clicked, this, &TCSsFrm::EnumCSs);
}

// Its tab is hidden until a sheet is edited.
void TCSsFrm::BuildEditPage()
{
    EFTS = new QWidget;
    EFTS->setObjectName(QStringLiteral("EFTS"));
    auto* column = new QVBoxLayout(EFTS);
    MDTLUS = new TSVLUS(EFTS);
    MDTLUS->setObjectName(QStringLiteral("MDTLUS"));
    MDTLUS->SetStyle(TKWSVLUSStyle::LUSStyleMDT);
    MDTLUS->SetCaptionAlign(TKWSVCaptionAlign::CATop);
    MDTLUS->SetCaption(QStringLiteral("Master Document Type"));
    MDTLUS->AllowMDTMultiSelect = false;
    MDTLUS->SetMDTID(QStringLiteral("0"));
    column->addWidget(MDTLUS);
    column->addStretch();
    CancelBtn = AddButton(EFTS, column, "CancelBtn", "&Cancel");
    PC->setTabVisible(PC->addTab(EFTS, QStringLiteral("Create Comment Sheet")), false);
    connect(CancelBtn, &QPushButton::clicked, this, &TCSsFrm::CancelBtnClick);
}

bool TCSsFrm::EditPageShowing() const
{
    return PC->isTabVisible(PC->indexOf(EFTS));
}

void TCSsFrm::CancelBtnClick()
{
    FTV->setEnabled(true);
    PC->setTabVisible(PC->indexOf(SearchTS), true);
    PC->setTabVisible(PC->indexOf(EFTS), false);
    PC->setCurrentWidget(SearchTS);
}

int TCSsFrm::CheckedCount() const
{
    return FTV->grid()->checkCounts().rows;
}

QModelIndex TCSsFrm::FocusedSheet() const
{
    const QModelIndex current = FTV->currentIndex();
    return current.isValid() ? current.siblingAtColumn(0) : QModelIndex();
}

// A row whose check or title cell reads "0" is no sheet the user picked.
QStringList TCSsFrm::SelectedSheets() const
{
    const TreeGridModel& grid = *FTV->grid();
    QStringList ids;
    if (CheckedCount() > 0) {
        for (int row = 0; row < grid.rowCount(); ++row) {
            const QModelIndex index = grid.index(row, 0);
            if (grid.cell(index, kCheckColumn) != u"0" && grid.cell(index, kTitleColumn) != u"0")
                ids << QString::number(grid.tag(index));
        }
        return ids;
    }
    if (const QModelIndex focused = FocusedSheet(); focused.isValid())
        ids << QString::number(grid.tag(focused));
    return ids;
}

void TCSsFrm::ShowAsBrowser()
{
    PC->show();
    OKBtn->hide();
    MainCancelBtn->hide();
}

void TCSsFrm::ShowAsPicker(bool PageControl)
{
    PC->setVisible(PageControl);
    if (PageControl)
        PC->setCurrentWidget(SearchTS);
    OKBtn->show();
    MainCancelBtn->show();
    UpdateOKBtn();
}

void TCSsFrm::EnumCSs()
{
    Search(QStringLiteral("Enumerating Comment Sheets - Waiting on Reply..."), {}, {});
}

void TCSsFrm::EnumCSsByRecords(const QStringList& RecordIDs)
{
    Search(QStringLiteral("Searching Associated Comment Sheets - Waiting on Reply..."),
           {QStringLiteral("Filter: 4")}, RecordIDs);
}

void TCSsFrm::ForCommentsNotClearedBtnClick()
{
    Search(QStringLiteral("Searching Comment Sheets with Uncleared Comments - Waiting on Reply..."),
           {QStringLiteral("Filter: 2")}, {CurrentProfile.PersonID});
}

void TCSsFrm::Search(const QString& ActiveMsg, const QStringList& Headers, const QStringList& Params)
{
    if (CallerTP)
        CopyConnection(*CallerTP, *TP);
    else
        qCWarning(lcCommentSheets) << "Searching comment sheets without a session's request component";
    // The rows of an earlier search are no answer to this one.
    FTV->grid()->clear();
    UpdateOKBtn();
    TP->UI.Parent.ActiveMsg = ActiveMsg;
    TP->Server.Method = TKWMethod::MethodEnumCSs;
    TP->Server.RequestHeaders = Headers;
    TP->PostParams = Params;
    TP->GetData();
}

void TCSsFrm::TPComplete(const QString& ResponseText)
{
    ShowRows(ResponseText);
    const int waiting = FirstSheet;
    FirstSheet = 0;
    if (waiting == 0)
        return;
    const QModelIndex row = FTV->grid()->find(waiting);
    if (row.isValid())
        FTV->setCurrentIndex(row);
    else
        qCInfo(lcCommentSheets) << "The new comment sheet" << waiting << "is not among the sheets listed";
}

void TCSsFrm::ShowRows(const QString& ResponseText)
{
    TreeGridModel& grid = *FTV->grid();
    grid.clear();
    if (!IsEmptyListReply(ResponseText)) {
        const ListReply rows = ReadListReply(ResponseText);
        grid.beginBatch();
        for (const ListReplyRow& row : rows) {
            bool numeric = false;
            const qint64 id = row.value(0).trimmed().toLongLong(&numeric);
            if (!numeric) {
                qCWarning(lcCommentSheets) << "A comment sheet without a numeric ID left out:" << row.value(0);
                continue;
            }
            const QStringView title = row.value(1);
            grid.addRow({}, id, {QStringLiteral("0"), IsEmptyListReply(title) ? QString() : title.toString()});
        }
        grid.endBatch();
    }
    UpdateOKBtn();
}

// The user hears of a failed search; a sheet that waited to be shown is given up.
void TCSsFrm::TPFailure(const QString& StatusText, int StatusCode, int ID)
{
    FirstSheet = 0;
    ShowRequestFailure(this, StatusText, StatusCode, ID);
}

void TCSsFrm::UpdateOKBtn()
{
    OKBtn->setEnabled(FocusedSheet().isValid() || CheckedCount() > 0);
}
