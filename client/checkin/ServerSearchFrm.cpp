/*
 * Provides the common frame of a server search window: a panel of search fields and buttons beside
 * a results grid, with a status line below. Fields are added through AddGroupLookup and
 * AddDateRange, and Send puts the search into request headers over the main window's current
 * connection. The reply arrives at TPComplete; ReadSearchReply splits it into rows and keeps the
 * search time. ShowFileIcons and ShowResultCount read the grid, so they belong after its rows are
 * filled, and the count also needs the time from ReadSearchReply.
 */
#include "ServerSearchFrm.h"

#include "CommaText.h"
#include "MainContext.h"
#include "ResultsTree.h"
#include "ResultsTypeIcons.h"
#include "SVCC.h"
#include "SVDTP2.h"
#include "SVFormats.h"
#include "SVLUS.h"
#include "SVStatusPanel.h"
#include "SVTKWPlacement.h"
#include "SVTKWShellIcons.h"
#include "SVTP.h"
#include "TreeGridView.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLoggingCategory>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QSplitter>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcServerSearch, "stavlin.client.serversearch")

namespace {

constexpr QSize kDefaultFrameSize(700, 450);

QPushButton* AddButton(QWidget* Parent, QBoxLayout* Layout, const QString& Caption, const char* Name)
{
    auto* button = new QPushButton(Caption, Parent);
    button->setObjectName(QLatin1String(Name));
    Layout->addWidget(button);
    return button;
}

// A date as the session writes dates, read back from what the user typed.
QString SessionDate(const QString& Text)
{
    // Text that is no date passes through trimmed but otherwise unchanged, and so does an empty
    // one.
    const std::optional<TDateTime> date = StrToDate(Text.trimmed());
    return date ? DateToStr(*date) : Text.trimmed();
}

}  // namespace

TServerSearchFrm::TServerSearchFrm(QWidget* Owner, const QString& Name, const QString& Caption,
                                   const std::vector<SearchColumn>& Columns)
    : QWidget(Owner, Qt::Window)
{
    // The name has to come first: SettingsKey is built from it, and the request component and the
    // grid take their keys from that below.
    setObjectName(Name);
    setWindowTitle(Caption);
    setWindowFlag(Qt::WindowStaysOnTopHint);
    // Qt leaves this window out when it decides whether the last window has closed, so it does not
    // keep the program running.
    setAttribute(Qt::WA_QuitOnClose, false);
    resize(kDefaultFrameSize);

    TP = new TSVTP(this);
    TP->setObjectName(QStringLiteral("TP"));
    TP->UI.Display = false;
    TP->UI.Parent.IdleMsg = QStringLiteral("Idle...");
    TP->UI.Settings.RegKeyPath = SettingsKey() + QStringLiteral("\\TP");
    TP->OnComplete = [this](const QString& text, const QStringList& headers, int) { TPComplete(text, headers); };
    TP->OnFailure = [this](const QString& text, int code, int id) { ShowRequestFailure(this, text, code, id); };

    Splitter = new QSplitter(Qt::Horizontal, this);
    Splitter->setObjectName(QStringLiteral("Splitter"));
    CreateSearchPanel();
    FTV = new TreeGridView(Splitter);
    FTV->setObjectName(QStringLiteral("FTV"));
    CreateServerRowsGrid(*FTV, Columns, true);
    FTV->setColumnStateKey(SettingsKey());
    Splitter->addWidget(SearchPanel);
    Splitter->addWidget(FTV);
    Splitter->setStretchFactor(1, 1);
    // The two widths add up to the default 700; any further width goes to the grid through its
    // stretch factor.
    Splitter->setSizes({180, 520});

    const TSVStatusPanel status = MakeStatusPanel(this);
    StatusLbl = status.Label;
    StatusPB = status.PB;
    TP->UI.Parent.StatusLabel = StatusLbl;
    TP->UI.Parent.PB = StatusPB;

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Splitter, 1);
    layout->addWidget(status.Panel);

    CreatePopup();
}

void TServerSearchFrm::CreateSearchPanel()
{
    SearchPanel = new QWidget(Splitter);
    SearchPanel->setObjectName(QStringLiteral("SearchPanel"));
    auto* panelLayout = new QVBoxLayout(SearchPanel);
    // A layout of its own keeps the fields above the buttons, although they are added after the
    // buttons exist.
    fieldsLayout_ = new QVBoxLayout;
    panelLayout->addLayout(fieldsLayout_);
    auto* buttons = new QVBoxLayout;
    SearchBtn = AddButton(SearchPanel, buttons, QStringLiteral("&Search"), "SearchBtn");
    RefreshBtn = AddButton(SearchPanel, buttons, QStringLiteral("&Refresh"), "RefreshBtn");
    ClearResultsBtn = AddButton(SearchPanel, buttons, QStringLiteral("&Clear Results"), "ClearResultsBtn");
    ClearSearchBtn = AddButton(SearchPanel, buttons, QStringLiteral("C&lear Search"), "ClearSearchBtn");
    SearchBtn->setDefault(true);
    panelLayout->addLayout(buttons);
    panelLayout->addStretch();
    connect(SearchBtn, &QPushButton::clicked, this, [this] { SearchBtnClick(); });
    connect(RefreshBtn, &QPushButton::clicked, this, [this] { SearchBtnClick(); });
    connect(ClearResultsBtn, &QPushButton::clicked, this, [this] { ClearResults(); });
    connect(ClearSearchBtn, &QPushButton::clicked, this, [this] { ClearSearchClick(); });
}

void TServerSearchFrm::CreatePopup()
{
    PUM = new QMenu(this);
    PUM->setObjectName(QStringLiteral("PUM"));
    PUMCustomizeColumns =
        PUM->addAction(QStringLiteral("C&ustomize Columns"), this, &TServerSearchFrm::CustomizeColumnsClick);
    PUMCustomizeColumns->setObjectName(QStringLiteral("PUMCustomizeColumns"));
    PUMClearResults = PUM->addAction(QStringLiteral("C&lear Results"), this, &TServerSearchFrm::ClearResults);
    PUMClearResults->setObjectName(QStringLiteral("PUMClearResults"));
    connect(PUM, &QMenu::aboutToShow, this, &TServerSearchFrm::UpdatePUM);
    connect(FTV, &TreeGridView::popupRequested, this, [this](const QPoint& where) {
        if (isActiveWindow())
            PUM->popup(where);
    });

    CC = new TSVCC(this);
    CC->setObjectName(QStringLiteral("CC"));
    CC->FTV = FTV;
    CC->UI.Settings.Persistent = true;
}

// Each object name has its own settings, so renaming a window makes it lose its stored placement
// and columns.
QString TServerSearchFrm::SettingsKey() const
{
    return QStringLiteral("Software\\Tolvaine\\") + QGuiApplication::applicationDisplayName() + u'\\' + objectName();
}

void TServerSearchFrm::CustomizeColumnsClick()
{
    CC->UI.Settings.RegKeyPath = SettingsKey() + QStringLiteral("\\CC");
    CC->Show(true);
}

// The order of calls sets both the position on the panel and the tab order; the first field placed
// gets the focus on show.
void TServerSearchFrm::PlaceField(TSVFieldControl* Field, const QString& Caption)
{
    Field->SetCaptionAlign(TKWSVCaptionAlign::CATop);
    Field->SetCaption(Caption);
    fieldsLayout_->addWidget(Field);
    if (lastField_)
        setTabOrder(lastField_, Field);
    firstField_ = firstField_ ? firstField_ : Field;
    lastField_ = Field;
}

TSVLUS* TServerSearchFrm::AddGroupLookup(const char* Name, const QString& Caption)
{
    auto* lookup = new TSVLUS(SearchPanel);
    lookup->setObjectName(QLatin1String(Name));
    lookup->SetStyle(TKWSVLUSStyle::LUSStyleSecurityGroup);
    lookup->SGAllowMultiSelect = true;
    lookup->TP = TP;
    PlaceField(lookup, Caption);
    return lookup;
}

TSVDTP2* TServerSearchFrm::AddDateRange(const char* Name, const QString& Caption)
{
    auto* range = new TSVDTP2(SearchPanel);
    range->setObjectName(QLatin1String(Name));
    // The range is given today's date first and then both texts are emptied, so the search starts
    // without a date limit typed in.
    range->SetValue(Today());
    range->SetText(QString());
    range->SetText2(QString());
    PlaceField(range, Caption);
    return range;
}

// Covers both days in full: with Name Created and the dates 1/2/2024 and 1/5/2024, in a session
// that writes them so, the header is Created: '1/2/2024 00:00:00' And '1/5/2024 23:59:59'. No
// value means the input was refused and nothing should be sent.
std::optional<QString> TServerSearchFrm::DateRangeHeader(TSVDTP2& Range, const QString& Name, bool RequireFrom)
{
    if (!Range.Validate(RequireFrom, false, false))
        return std::nullopt;
    return Name + QStringLiteral(": '") + SessionDate(Range.Text()) + QStringLiteral(" 00:00:00' And '") +
           SessionDate(Range.Text2()) + QStringLiteral(" 23:59:59'");
}

void TServerSearchFrm::Send(TKWMethod Method, const QString& MethodText, const QString& ActiveMsg,
                            const QStringList& Headers)
{
    if (!Context) {
        qCWarning(lcServerSearch) << objectName() << "cannot ask without the main window's connection";
        return;
    }
    // The window speaks as this client over the session the main window holds now, so a changed
    // password or a new login is always the one used.
    CopyConnectionKeepingUserAgent(Context->TP(), *TP);
    TP->UI.Parent.ActiveMsg = ActiveMsg;
    TP->UI.Parent.IdleMsg = QStringLiteral("Idle...");
    TP->Server.Method = Method;
    TP->Server.MethodText = MethodText;
    // The search travels in the headers alone, so parameters from an earlier request must not
    // remain.
    TP->PostParams.clear();
    TP->Server.RequestHeaders = Headers;
    TP->GetData();
}

// The reply is comma text whose last item is the search time and whose other items are rows, each
// comma text again. Three items give two rows; a single item is only a time, and an empty reply
// gives no rows and an empty time.
QList<QStringList> TServerSearchFrm::ReadSearchReply(const QString& Reply)
{
    const QStringList items = ReadCommaText(Reply);
    LastSearchTime = items.isEmpty() ? QString() : items.last();
    QList<QStringList> rows;
    for (qsizetype item = 0; item + 1 < items.size(); ++item)
        rows.append(ReadCommaText(items.at(item)));
    return rows;
}

void TServerSearchFrm::ShowResultCount()
{
    double seconds = 0;
    // A time that cannot be read is only logged; the row count is still shown.
    if (!TryStrToFloat(LastSearchTime.trimmed(), seconds))
        qCWarning(lcServerSearch) << objectName() << "got a search time that is no number:" << LastSearchTime;
    StatusLbl->setText(ResultsStatusText(FTV->grid()->rowCount(), seconds));
}

// Icons are looked up once per row and kept under the row's tag, not its position, so they stay
// with their rows when the order changes. Tags must therefore be unique.
void TServerSearchFrm::ShowFileIcons(int FileColumn, bool CheckList)
{
    fileIcons_.clear();
    if (!Context)
        return;
    QList<QIcon>& icons = Context->ShellIconList();
    const TreeGridModel* grid = FTV->grid();
    for (int row = 0; row < grid->rowCount(); ++row) {
        const QModelIndex index = grid->index(row, 0);
        fileIcons_.insert(grid->tag(index), ShellIconIndex(grid->cell(index, FileColumn), icons, false, false));
    }
    // No type column: the list's images end with the shell icons.
    int typeIconsAt = 0;
    FTV->setImages(TypeColumnImages(icons, nullptr, typeIconsAt));
    // In a check list, column 0 shows image 0 for a cell of 1 and no image otherwise, before the
    // file column is considered.
    FTV->setCellImage([this, FileColumn, CheckList](const TreeGridRow& row, int column) {
        if (CheckList && column == 0)
            return row.cell(0) == u"1" ? 0 : -1;
        return column == FileColumn ? fileIcons_.value(row.tag, -1) : -1;
    });
}

// Empties the grid only; the status text and LastSearchTime stay until the next search.
void TServerSearchFrm::ClearResults()
{
    FTV->grid()->clear();
}

void TServerSearchFrm::UpdatePUM()
{
    PUMClearResults->setEnabled(FTV->grid()->rowCount() > 0);
}

void TServerSearchFrm::showEvent(QShowEvent* Event)
{
    QWidget::showEvent(Event);
    // Spontaneous events come from the window system, as when a minimized window is restored; the
    // focus then stays where the user left it.
    if (Event->spontaneous())
        return;
    if (!placed_) {
        placed_ = true;
        FTV->restoreColumns();
        // With no stored placement to restore, the window is centred instead.
        if (!RestoreFormPlacement(this, platform::RegistryRoot::CurrentUser, SettingsKey(), kDefaultFrameSize))
            PositionForm(this, nullptr, TSVUIPositionStyle::UIPSMiddleCenter, 0, 0, true);
    }
    if (firstField_)
        firstField_->SetFocus();
}

void TServerSearchFrm::closeEvent(QCloseEvent* Event)
{
    SaveFormPlacement(this, platform::RegistryRoot::CurrentUser, SettingsKey());
    FTV->saveColumns();
    QWidget::closeEvent(Event);
}

void TServerSearchFrm::keyPressEvent(QKeyEvent* Event)
{
    // A plain QWidget does not close on Escape as a dialog does. Going through close() makes
    // closeEvent save the placement and columns.
    if (Event->key() == Qt::Key_Escape && Event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(Event);
}
