/*
 * Loads Ravelbooks from the server into a category tree and returns the one the user clicks.
 * ChooseRavelbookByCategory copies the caller's connection, starts the request and runs the window
 * modally; TPComplete turns the reply into rows, and a mouse release on a Ravelbook row stores its
 * tag in ChosenID and ends the dialog. Category rows are told apart by their image index, which
 * decides both what can be picked and what a double click expands. RebuildRavelbookItems stands
 * apart from the window and refills the two submenus from ready-made rows.
 */
#include "RavelbookCatFrm.h"

#include "CommaText.h"
#include "SVStatusPanel.h"
#include "SVTKWDecs.h"
#include "SVTP.h"
#include "TreeGridView.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLoggingCategory>
#include <QMenu>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcRavelbookCat, "stavlin.client.ravelbookcat")

QPointer<TRavelbookCatFrm> RavelbookCatFrm;

namespace {

constexpr int kNameColumn = 0;
const QString kIdle = QStringLiteral("Idle...");
// The reply of a server that has no Ravelbooks to offer.
const QString kNoRavelbooks = QStringLiteral("\x01");

QPixmap CategoryPicture()
{
    return QApplication::style()->standardIcon(QStyle::SP_DirIcon).pixmap(16, 16);
}

}  // namespace

TRavelbookCatFrm::TRavelbookCatFrm(QWidget* Owner)
    : QDialog(Owner, Qt::Window | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("RavelbookCatFrm"));
    setWindowTitle(QStringLiteral("Ravelbooks by Category"));
    setAttribute(Qt::WA_QuitOnClose, false);
    resize(484, 665);

    FTV = new TreeGridView(this);
    FTV->setObjectName(QStringLiteral("FTV"));
    FTV->grid()->addColumn(QString());
    // A list to pick from: no column is a check column.
    FTV->grid()->setCheckColumn(-1);
    // The picture's position must equal kRavelbookCategoryImage, which is 2; the two empty
    // pictures before it only hold the places.
    FTV->setImages({QPixmap(), QPixmap(), CategoryPicture()});
    FTV->setCellImage([](const TreeGridRow& row, int column) {
        return column == kNameColumn && row.imageIndex == kRavelbookCategoryImage ? kRavelbookCategoryImage : -1;
    });
    FTV->setUniformRowHeight(17);
    FTV->setRootIsDecorated(true);
    FTV->setItemsExpandable(true);
    // FTVDblClick does the expanding. With the tree's own handling left on, a double click would
    // toggle the row twice.
    FTV->setExpandsOnDoubleClick(false);
    FTV->header()->setStretchLastSection(true);
    // A scroll area's mouse events arrive at its viewport, so a filter on the tree itself would
    // not see the release.
    FTV->viewport()->installEventFilter(this);
    connect(FTV, &QAbstractItemView::doubleClicked, this, &TRavelbookCatFrm::FTVDblClick);

    const TSVStatusPanel status = MakeStatusPanel(this);
    StatusPanel = status.Panel;
    StatusLbl = status.Label;
    StatusPB = status.PB;
    StatusLbl->setText(kIdle);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(FTV, 1);
    layout->addWidget(StatusPanel);

    TP = new TSVTP(this);
    TP->setObjectName(QStringLiteral("TP"));
    TP->UI.Display = false;
    TP->UI.Hourglass = true;
    TP->UI.Parent.StatusLabel = StatusLbl;
    TP->UI.Parent.PB = StatusPB;
    TP->OnComplete = [this](const QString& text, const QStringList&, int) { TPComplete(text); };
    TP->OnFailure = [this](const QString& text, int code, int id) { TPFailure(text, code, id); };

    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

TRavelbookCatFrm::~TRavelbookCatFrm()
{
    // TP is a child object and is destroyed only after this body has run, while its callbacks use
    // the window, so its work is aborted first.
    TP->Abort();
}

void TRavelbookCatFrm::EnumRavelbooksByCategory(bool CopyJobs)
{
    // Cleared before the request, so closing the window without a pick cannot return the ID of an
    // earlier visit.
    ChosenID = 0;
    TP->Server.RequestHeaders = {QStringLiteral("CopyJobs: ") + (CopyJobs ? u'1' : u'0')};
    TP->UI.Parent.ActiveMsg = QStringLiteral("Requesting Ravelbooks by Category - Waiting on Reply...");
    TP->UI.Parent.IdleMsg = kIdle;
    TP->Server.Method = TKWMethod::MethodEnumRavelbooksByCategory;
    TP->Server.MethodText = QStringLiteral("Enum Ravelbooks By Category");
    TP->PostParams.clear();
    TP->GetData();
}

void TRavelbookCatFrm::TPComplete(const QString& ResponseText)
{
    TreeGridModel* grid = FTV->grid();
    // Emptied before the reply is looked at, so a reply without Ravelbooks leaves an empty tree
    // and not the rows of the last request.
    grid->clear();
    if (ResponseText == kNoRavelbooks || TP->Server.Method != TKWMethod::MethodEnumRavelbooksByCategory)
        return;
    grid->beginBatch();
    for (const QString& line : ReadCommaText(ResponseText)) {
        const QStringList fields = ReadCommaText(line);
        bool numeric = false;
        const qint64 id = fields.value(0).trimmed().toLongLong(&numeric);
        if (!numeric) {
            qCWarning(lcRavelbookCat) << "A Ravelbook line without a number was left out:" << line;
            continue;
        }
        // A negative ID marks a category. The line -7 becomes a row with tag 7 + 1000000 =
        // 1000007, and a Ravelbook whose third field is 7 looks for that same tag to find its
        // parent.
        if (id < 0) {
            const QModelIndex category =
                grid->addRow({}, -id + kRavelbookCategoryTagBase, {QStringLiteral("     ") + fields.value(1)});
            grid->setImageIndex(category, kRavelbookCategoryImage);
            continue;
        }
        // Categories come before their Ravelbooks; one whose category is missing stays choosable.
        const QModelIndex category = grid->find(fields.value(2).trimmed().toLongLong() + kRavelbookCategoryTagBase);
        grid->addRow(category, id, {fields.value(1)});
    }
    grid->endBatch();
}

void TRavelbookCatFrm::TPFailure(const QString& StatusText, int StatusCode, int ID)
{
    // Rows from an earlier request must not stay choosable after a failed one.
    FTV->grid()->clear();
    ShowRequestFailure(this, StatusText, StatusCode, ID);
}

bool TRavelbookCatFrm::eventFilter(QObject* Watched, QEvent* Event)
{
    // After the tree has taken the release, so the row under the pointer is the focused one.
    if (Watched == FTV->viewport() && Event->type() == QEvent::MouseButtonRelease)
        QMetaObject::invokeMethod(this, &TRavelbookCatFrm::FTVMouseUp, Qt::QueuedConnection);
    return QDialog::eventFilter(Watched, Event);
}

void TRavelbookCatFrm::FTVMouseUp()
{
    const QModelIndex focused = FTV->currentIndex().siblingAtColumn(0);
    // The queued call can arrive after the window has closed, for instance from the second release
    // of a double click, and must not change the choice then. Rows with an image index are
    // categories, and clicking one leaves the window open.
    if (!isVisible() || !focused.isValid() || FTV->grid()->row(focused).imageIndex != -1)
        return;
    ChosenID = FTV->grid()->tag(focused);
    done(QDialog::Accepted);
}

// Toggles category rows only; on a Ravelbook row a double click does nothing here.
void TRavelbookCatFrm::FTVDblClick()
{
    const QModelIndex focused = FTV->currentIndex().siblingAtColumn(0);
    if (focused.isValid() && FTV->grid()->row(focused).imageIndex == kRavelbookCategoryImage)
        FTV->setExpanded(focused, !FTV->isExpanded(focused));
}

qint64 ChooseRavelbookByCategory(TRavelbookCatFrm& Window, const TSVTP& CallerTP, bool CopyJobs, const QPoint& TopLeft)
{
    // The caller's connection is the session's as it is now, a changed password included.
    CopyConnection(CallerTP, *Window.TP);
    // Resets ChosenID as well, so it has to come before exec(), which returns only when the window
    // has been closed.
    Window.EnumRavelbooksByCategory(CopyJobs);
    Window.move(TopLeft);
    Window.exec();
    return Window.ChosenID > 0 ? Window.ChosenID : 0;
}

void RebuildRavelbookItems(QMenu& Merge, QMenu& CopyJob, const QStringList& Rows,
                           const std::function<void(qint64 RavelbookID)>& Click)
{
    // "Categories" and the separator under it stay.
    constexpr qsizetype designItems = 2;
    for (QMenu* menu : {&Merge, &CopyJob}) {
        // actions() returns a list of its own, so deleting an action, which also takes it out of
        // the menu, does not disturb the loop.
        const QList<QAction*> actions = menu->actions();
        for (qsizetype item = designItems; item < actions.size(); ++item)
            delete actions.at(item);
    }
    for (const QString& line : Rows) {
        const QStringList ravelbook = ReadCommaText(line);
        // The row 5,Contracts,1 becomes "...Contracts" in CopyJob and calls Click(5). A row
        // without a third field goes to Merge.
        QMenu& menu = ravelbook.value(2).trimmed() == u"1" ? CopyJob : Merge;
        QAction* item = menu.addAction(QStringLiteral("...") + ravelbook.value(1));
        const qint64 id = ravelbook.value(0).trimmed().toLongLong();
        item->setData(id);
        // The connection holds its own copies of Click and the ID, so the rows and the caller's
        // function need not outlive this call. It ends with the item or its menu.
        QObject::connect(item, &QAction::triggered, &menu, [Click, id] { Click(id); });
    }
}
