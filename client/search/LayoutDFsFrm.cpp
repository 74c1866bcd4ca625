/*
 * Modal editor for the ordered grouping levels of one layout. Loading and storing share the
 * request component TP: FormShow and OKBtnClick set its method, headers and parameters before
 * GetData, and TPComplete reads the method back to tell which reply has come. Between the two, the
 * grid is the working copy, each row holding a level ID as its tag and the level's name in column
 * 1. LevelIDs turns the rows back into the list that is sent.
 */
#include "LayoutDFsFrm.h"

#include "CommaText.h"
#include "Dialogs.h"
#include "SVList.h"
#include "SVListUI.h"
#include "SVSpinButton.h"
#include "SVStatusPanel.h"
#include "SVTP.h"
#include "SVUDFs.h"
#include "TreeGridView.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

// A QPointer becomes null by itself when the window is deleted, so test it before use.
QPointer<TLayoutDFsFrm> LayoutDFsFrm;

namespace {

// Names the levels that are added by a fixed negative ID instead of being picked as user-defined
// fields. An ID outside these cases gives an empty string, and so a row without a name.
QString builtInLevelName(int ID)
{
    switch (ID) {
    case -33:
        return QStringLiteral("Document Type");
    case -7:
        return QStringLiteral("Record Created");
    case -9:
        return QStringLiteral("Document Created");
    default:
        return {};
    }
}

}  // namespace

TLayoutDFsFrm::TLayoutDFsFrm(QWidget* Owner)
    : QDialog(Owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("LayoutDFsFrm"));
    setWindowTitle(QStringLiteral("Layout Dynasubfolders"));
    setAttribute(Qt::WA_QuitOnClose, false);
    resize(399, 413);
    auto* layout = new QVBoxLayout(this);
    auto* list = new QHBoxLayout;
    DFsFTV = new TreeGridView(this);
    DFsFTV->setObjectName(QStringLiteral("DFsFTV"));
    DFsFTV->styleAsCheckList();
    DFsFTV->grid()->addColumn(QString(), true);
    DFsFTV->grid()->addColumn(QStringLiteral("Name"));
    // Column 0 holds the check mark, which is why the rows added below start their cells with "0"
    // (unchecked) and carry the name second.
    DFsFTV->grid()->setCheckColumn(0);
    list->addWidget(DFsFTV, 1);
    const TSVSpinButton spin = MakeSpinButton(DFsFTV, this, QStringLiteral("Spin"));
    SpinUp = spin.UpBtn;
    SpinDown = spin.DownBtn;
    list->addLayout(spin.Layout);
    layout->addLayout(list, 1);
    BypassSODFGroupingChk = new QCheckBox(QStringLiteral("Bypass Search Options - '&Dynafolder Grouping'"), this);
    BypassSODFGroupingChk->setObjectName(QStringLiteral("BypassSODFGroupingChk"));
    layout->addWidget(BypassSODFGroupingChk);
    auto* buttons = new QHBoxLayout;
    OKBtn = new QPushButton(QStringLiteral("Modify"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setFixedSize(74, 25);
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    CancelBtn->setFixedSize(74, 25);
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    layout->addLayout(buttons);
    // The request shows its panel while it runs; the panel, not the window.
    const TSVStatusPanel statusPanel = MakeStatusPanel(this);
    StatusLbl = statusPanel.Label;
    StatusPB = statusPanel.PB;
    layout->addWidget(statusPanel.Panel);

    // The status label and progress bar must exist by now, because the request component is handed
    // both pointers here.
    TP = new TSVTP(this);
    TP->setObjectName(QStringLiteral("TP"));
    TP->UI.Display = false;
    TP->UI.Parent.StatusLabel = StatusLbl;
    TP->UI.Parent.PB = StatusPB;
    TP->UI.Parent.IdleMsg = QStringLiteral("Idle...");
    TP->OnComplete = [this](const QString& Text, const QStringList& Headers, int ID) { TPComplete(Text, Headers, ID); };
    TP->OnFailure = [this](const QString& Text, int Code, int ID) { TPFailure(Text, Code, ID); };
    UDFs = new TSVUDFs(this);
    UDFs->setObjectName(QStringLiteral("UDFs"));
    DFsPUM = new QMenu(this);
    DFsPUM->setObjectName(QStringLiteral("DFsPUM"));

    connect(DFsFTV, &TreeGridView::popupRequested, this, &TLayoutDFsFrm::DFsPUMPopup);
    connect(OKBtn, &QPushButton::clicked, this, &TLayoutDFsFrm::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &TLayoutDFsFrm::CancelBtnClick);
    // Connected to clicked, which setChecked does not emit: filling the box from a reply, or
    // unticking it in ApplyBypassRule, does not run the rule again.
    connect(BypassSODFGroupingChk, &QCheckBox::clicked, this, &TLayoutDFsFrm::ApplyBypassRule);
}

// The connection and LayoutID have to be in place before FormShow, which sends the load request
// with them ahead of exec().
int TLayoutDFsFrm::ShowForLayout(const TSVTP& MainTP, const QString& Layout, const QString& Caption,
                                 std::function<void(const QStringList&, bool)> Stored)
{
    CopyConnection(MainTP, *TP);
    LayoutID = Layout;
    Stored_ = std::move(Stored);
    setWindowTitle(Caption);
    FormShow();
    return exec();
}

// Resets what an earlier use of the window left behind. saved_ goes back to false so that closing
// aborts again, and the request headers are cleared because OKBtnClick leaves its bypass header on
// the same component.
void TLayoutDFsFrm::FormShow()
{
    saved_ = false;
    OKBtn->setText(QStringLiteral("Modify"));
    CancelBtn->setText(QStringLiteral("Cancel"));
    TP->Server.Method = TKWMethod::MethodGetLayoutDynasubfolders;
    TP->Server.MethodText = QStringLiteral("Get Layout Dynasubfolders");
    TP->Server.RequestHeaders.clear();
    TP->UI.Parent.ActiveMsg = QStringLiteral("Requesting Layout Dynasubfolders - Waiting On Reply...");
    TP->PostParams = {LayoutID};
    TP->GetData();
}

// Row order is level order: rows tagged 12 and then -33 give "12", "-33".
QStringList TLayoutDFsFrm::LevelIDs() const
{
    QStringList ids;
    const TreeGridModel& grid = *DFsFTV->grid();
    for (int row = 0; row < grid.rowCount(); ++row)
        ids.append(QString::number(grid.tag(grid.index(row, 0))));
    return ids;
}

// saved_ turns true when the request is sent, not when its reply arrives, so closeEvent leaves a
// running store alone. The button stays disabled until TPComplete or TPFailure enables it, which
// keeps a second click from sending another store meanwhile.
void TLayoutDFsFrm::OKBtnClick()
{
    saved_ = true;
    CancelBtn->setText(QStringLiteral("Close"));
    OKBtn->setEnabled(false);
    TP->Server.Method = TKWMethod::MethodModifyLayoutDynasubfolders;
    TP->Server.MethodText = QStringLiteral("Modify Layout Dynasubfolder");
    TP->Server.RequestHeaders = {QStringLiteral("BypassSODFGrouping: ")
                                 + (BypassSODFGroupingChk->isChecked() ? QStringLiteral("1") : QStringLiteral("0"))};
    TP->UI.Parent.ActiveMsg = QStringLiteral("Modifying Layout Dynasubfolders - Waiting On Reply...");
    // Two parameters: the layout, then the whole level list packed into one comma-text string. An
    // empty grid sends an empty list.
    TP->PostParams = {LayoutID, WriteCommaText(LevelIDs())};
    TP->GetData();
}

void TLayoutDFsFrm::CancelBtnClick()
{
    close();
}

// Before anything is stored, closing abandons the request; afterwards the window only hides and
// a store still under way is applied when its reply comes.
void TLayoutDFsFrm::closeEvent(QCloseEvent* Event)
{
    if (!saved_)
        TP->Abort();
    // Ends exec() with a code that depends on saved_. The base closeEvent is not called, as its
    // reject() would give the same result in both cases.
    done(saved_ ? mrIgnore : mrCancel);
    Event->accept();
}

// Escape is turned into close() so that closeEvent decides about aborting and the result. Delete
// is taken only when RemoveCaption finds something to remove; otherwise the key goes on to
// QDialog.
void TLayoutDFsFrm::keyPressEvent(QKeyEvent* Event)
{
    if (Event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    if (Event->key() == Qt::Key_Delete && !RemoveCaption().isEmpty()) {
        RemoveFieldClick();
        return;
    }
    QDialog::keyPressEvent(Event);
}

// Handles the replies of both requests. A load fills the grid and the check box and keeps the
// window open; a store passes its result to the caller and closes the window.
void TLayoutDFsFrm::TPComplete(const QString& ResponseText, const QStringList& ResponseHeaders, int)
{
    OKBtn->setEnabled(true);
    const bool bypass = ResponseHeaderValue(ResponseHeaders, u"BypassSODFGrouping").trimmed() == QLatin1String("1");
    const bool empty = ResponseText.isEmpty() || IsEmptyListReply(ResponseText);
    if (TKWMethod(TP->Server.Method) == TKWMethod::MethodGetLayoutDynasubfolders) {
        TreeGridModel& grid = *DFsFTV->grid();
        grid.clear();
        // A layout without levels starts unbypassed rather than with the last layout's choice.
        BypassSODFGroupingChk->setChecked(false);
        if (empty)
            return;
        grid.beginBatch();
        // The reply is comma text nested in comma text: the outer items are rows, and each row
        // splits again into ID and name. A row "12,Region" becomes tag 12 with the cells "0" and
        // "Region". A row whose first part is not a number is logged and skipped, and the rest
        // still load.
        for (const QString& text : ReadCommaText(ResponseText)) {
            const QStringList row = ReadCommaText(text);
            bool ok = false;
            const qint64 id = row.value(0).toLongLong(&ok);
            if (!ok || !grid.addRow({}, id, {QStringLiteral("0"), row.value(1)}).isValid())
                qCWarning(lcRequest) << "a dynasubfolder level was left out:" << row.value(0);
        }
        grid.endBatch();
        BypassSODFGroupingChk->setChecked(bypass);
        return;
    }
    // The caller gets the levels and the flag from the reply, not from the grid, and an empty
    // reply is passed on as an empty list.
    const QStringList levels = empty ? QStringList() : ReadCommaText(ResponseText);
    if (Stored_)
        Stored_(levels, bypass);
    // If the user closed the window while the store was running, exec() has already returned and
    // only the callback above is due.
    if (isVisible())
        done(mrOk);
}

// The window stays open with its rows unchanged, so the user can press the button again.
void TLayoutDFsFrm::TPFailure(const QString& StatusText, int StatusCode, int ID)
{
    OKBtn->setEnabled(true);
    ShowRequestFailure(this, StatusText, StatusCode, ID);
}

// Keeps the rule that bypassing needs at least one level. It runs when the box is clicked and
// after a removal: with the box ticked and a single row, removing that row brings the count to 0,
// so the user is warned and the box unticked.
void TLayoutDFsFrm::ApplyBypassRule()
{
    if (!BypassSODFGroupingChk->isChecked() || DFsFTV->grid()->rowCount() > 0)
        return;
    platform::Dialogs::tell(platform::DialogIcon::Warning,
                            QStringLiteral("Bypassing the Search Options - 'Dynafolder Grouping' requires the "
                                           "assignment of at least one Layout Dynasubfolder field"),
                            this);
    BypassSODFGroupingChk->setChecked(false);
}

void TLayoutDFsFrm::AddFieldsClick(bool MDTFields)
{
    const TKWUDFType type = MDTFields ? TKWUDFType::UDFType_MDT : TKWUDFType::UDFType_NonMDT;
    if (UDFs->EnumUDFs(TP, WriteCommaText(LevelIDs()), type, -1, true, true, false, LayoutID.toInt(), false) == mrCancel)
        return;
    // A chosen field gets the same row shape as a loaded level, its tag as the ID and its column 1
    // as the name, so LevelIDs need not tell them apart.
    for (const TSVChosenRow& chosen : ChosenRows(UDFs->Form() ? UDFs->Form()->FTV : nullptr, true))
        DFsFTV->grid()->addRow({}, chosen.Tag, {QStringLiteral("0"), chosen.Cells.value(1)});
}

void TLayoutDFsFrm::AddBuiltInRow(int ID)
{
    DFsFTV->grid()->addRow({}, ID, {QStringLiteral("0"), builtInLevelName(ID)});
}

// Checked rows take precedence over the current one: three checked rows give "&Remove 3 Selected
// Fields (Del)", while with none checked the current row is named. An empty result means there is
// nothing to remove, and both the Delete key and the popup menu rely on that.
QString TLayoutDFsFrm::RemoveCaption() const
{
    const int checked = DFsFTV->grid()->checkCounts().rows;
    if (checked > 0)
        return QStringLiteral("&Remove %1 Selected Field%2 (Del)").arg(checked).arg(checked == 1 ? "" : "s");
    const QModelIndex current = DFsFTV->currentIndex();
    if (!current.isValid())
        return {};
    return QStringLiteral("&Remove Field '") + DFsFTV->grid()->cell(current, 1) + QStringLiteral("' (Del)");
}

void TLayoutDFsFrm::RemoveFieldClick()
{
    TreeGridModel& grid = *DFsFTV->grid();
    if (grid.checkCounts().rows > 0) {
        // Runs from the bottom up because removing a row moves those below it. Going down with
        // rows 1 and 2 checked, removing row 1 would turn row 2 into row 1 and the loop would step
        // over it.
        for (int row = grid.rowCount() - 1; row >= 0; --row) {
            if (grid.isChecked(grid.index(row, 0)))
                grid.removeRow(grid.index(row, 0));
        }
    } else if (DFsFTV->currentIndex().isValid()) {
        grid.removeRow(DFsFTV->currentIndex().siblingAtColumn(0));
    }
    // The removal may have emptied the list, which the bypass does not allow.
    ApplyBypassRule();
}

// The menu is rebuilt at each opening because the Remove entry's caption, and whether it appears
// at all, depends on the checks and the current row at that moment.
void TLayoutDFsFrm::DFsPUMPopup(const QPoint& Position)
{
    DFsPUM->clear();
    DFsPUM->addAction(QStringLiteral("Add &Non-MDT User-Defined Field"), this, [this] { AddFieldsClick(false); });
    DFsPUM->addAction(QStringLiteral("Add &MDT User-Defined Field"), this, [this] { AddFieldsClick(true); });
    DFsPUM->addAction(QStringLiteral("Add &Document Type Field"), this, [this] { AddBuiltInRow(-33); });
    DFsPUM->addAction(QStringLiteral("Add &Record Created Field"), this, [this] { AddBuiltInRow(-7); });
    DFsPUM->addAction(QStringLiteral("Add D&ocument Created Field"), this, [this] { AddBuiltInRow(-9); });
    const QString remove = RemoveCaption();
    if (!remove.isEmpty())
        DFsPUM->addAction(remove, this, &TLayoutDFsFrm::RemoveFieldClick);
    DFsPUM->addSeparator();
    DFsPUM->addAction(QStringLiteral("&Select All (Ctrl+A)"), DFsFTV, &TreeGridView::selectAllChecks);
    DFsPUM->addAction(QStringLiteral("D&eselect All (Ctrl+E)"), DFsFTV, &TreeGridView::deselectAllChecks);
    DFsPUM->addAction(QStringLiteral("&Invert Selection (Ctrl+I)"), DFsFTV, &TreeGridView::invertChecks);
    DFsPUM->popup(Position);
}
