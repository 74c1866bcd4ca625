/*
 * Lists the comments of one sheet and lets the user create, modify, clear and export them. The
 * window's requests leave through one request component, and TPComplete looks at that component's
 * current method to decide how a reply changes the list: a full list replaces the rows, while
 * other replies add or update a single row found by its comment ID. The edit page serves both
 * creating and modifying, told apart by the caption of its button, and counts as open while its
 * tab control is not hidden. Cells hold the server's raw text, which is converted only for display
 * and export. The helpers in commentwindows work solely on the widgets and components passed to
 * them.
 */
#include "CommentsFrm.h"

#include "CSsFrm.h"
#include "DocumentRetrieval.h"
#include "ExportAllData.h"
#include "OtherExports.h"

#include "AnsiCodePage.h"
#include "CommaText.h"
#include "Dialogs.h"
#include "SVLUS.h"
#include "SVStatusPanel.h"
#include "SVTKWMail.h"
#include "SVTKWShellOpen.h"
#include "SVTP.h"
#include "TreeGridView.h"

#include <QDir>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLoggingCategory>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QScrollBar>
#include <QShortcut>
#include <QTabWidget>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcComments, "stavlin.client.comments")

QPointer<TCommentsFrm> CommentsFrm;

namespace {

// Has two uses: a cell holding nothing but this character is shown blank, and in an assignee cell
// it separates the ID from the name.
const QChar kEmptyMark(0x01);
// Counted in QChar units, so a character outside the basic plane takes two.
constexpr int kMemoLength = 500;
constexpr int kFields = 10;  // the comment ID, then the nine columns after the check column

// Indexed by column number, so the order must follow the fields of a server row and there must be
// kFields entries. The blank one belongs to the check column.
const char* const kCaptions[] = {"",
                                 "Created On",
                                 "Created By",
                                 "Comment",
                                 "Follow-up Assignee",
                                 "Status",
                                 "Cleared By",
                                 "Cleared On",
                                 "Reference",
                                 "Notes for Next Period/Step"};

QString AppTitle()
{
    return QGuiApplication::applicationDisplayName();
}

// A cell as the list shows it and the exports write it.
QString ShownText(const QString& Cell, int Column)
{
    // The assignee column needs its own branch, because its cell holds an ID as well as the name
    // and only the name is for reading.
    if (Column == CommentColumn::Assignee)
        return AssigneeName(Cell);
    return Cell == kEmptyMark ? QString() : Cell;
}

QPlainTextEdit* AddMemo(QWidget* Page, QVBoxLayout* Column, const char* Name, const char* Caption, int Height)
{
    auto* label = new QLabel(QString::fromLatin1(Caption), Page);
    auto* memo = new QPlainTextEdit(Page);
    memo->setObjectName(QString::fromLatin1(Name));
    memo->setFixedHeight(Height);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo->setTabChangesFocus(true);
    label->setBuddy(memo);
    // The server keeps at most this many characters of each.
    QObject::connect(memo, &QPlainTextEdit::textChanged, memo, [memo] {
        const QString text = memo->toPlainText();
        // setPlainText fires textChanged again, but by then the text fits and the second run does
        // nothing. The cut is made at the end of the text, not where the user typed: one character
        // inserted into the middle of 500 makes 501, and the last one is dropped. The cursor has
        // to be moved because setPlainText puts it back at the start.
        if (text.size() > kMemoLength) {
            memo->setPlainText(text.left(kMemoLength));
            memo->moveCursor(QTextCursor::End);
        }
    });
    Column->addWidget(label);
    Column->addWidget(memo);
    return memo;
}

// The window leaves or rejoins the windows kept above all others. Changing the flag hides a
// window, so a shown one comes back where it was.
void KeepOnTop(QWidget* Window, bool OnTop)
{
    // Accepts null, so callers can pass a window that may not exist. Returning when the flag
    // already has the wanted value spares the window a needless hide and show.
    if (!Window || Window->windowFlags().testFlag(Qt::WindowStaysOnTopHint) == OnTop)
        return;
    // Both values are read before the flag changes, since afterwards the window is already hidden.
    const bool shown = Window->isVisible();
    const QRect frame = Window->geometry();
    Window->setWindowFlag(Qt::WindowStaysOnTopHint, OnTop);
    if (shown) {
        Window->show();
        Window->setGeometry(frame);
    }
}

}  // namespace

namespace commentwindows {

EditButtons AddEditButtons(QWidget* Page, QVBoxLayout* Column)
{
    // This caption is only a placeholder; the page's owner sets the real one when it opens the
    // page.
    auto* createModify = new QPushButton(QStringLiteral("Create/Modify"), Page);
    createModify->setObjectName(QStringLiteral("CreateModifyBtn"));
    createModify->setToolTip(QStringLiteral("(Shift-Enter)"));
    auto* cancel = new QPushButton(QStringLiteral("&Cancel"), Page);
    cancel->setObjectName(QStringLiteral("CancelBtn"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(createModify);
    buttons->addWidget(cancel);
    Column->addLayout(buttons);
    // Qt treats Return and the keypad's Enter as separate keys, hence two shortcuts. Their context
    // limits them to moments when the focus is inside Page, and because they click the button, a
    // disabled button ignores them too.
    for (const int key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto* shortcut = new QShortcut(QKeySequence(Qt::SHIFT | key), Page);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        QObject::connect(shortcut, &QShortcut::activated, createModify, &QPushButton::click);
    }
    return {createModify, cancel};
}

QAction* AddMenuItem(QMenu* Menu, const char* Name, const char* Caption, const std::function<void()>& Click)
{
    // Menu is also the connection's context object, so the click handler goes away together with
    // the menu.
    QAction* item = Menu->addAction(QString::fromLatin1(Caption), Menu, Click);
    item->setObjectName(QString::fromLatin1(Name));
    return item;
}

SelectionItems AddSelectionItems(QMenu* Menu, TreeGridView* List)
{
    // Braced initialization evaluates its elements from left to right, which fixes the order of
    // the items in the menu. The handlers keep the plain List pointer, so the list must exist
    // before this call and outlive the use of the menu.
    return {AddMenuItem(Menu, "PUMSelectAll", "&Select All", [List] { List->selectAllChecks(); }),
            AddMenuItem(Menu, "PUMDeselectAll", "D&eselect All", [List] { List->deselectAllChecks(); }),
            AddMenuItem(Menu, "PUMInvertSelection", "&Invert Selection", [List] { List->invertChecks(); })};
}

void ReportInPanel(TSVTP& TP, QLabel* Label, QProgressBar* PB)
{
    // These settings are made once for a component; the message that differs from request to
    // request is set in SendAs.
    TP.UI.Display = false;
    TP.UI.Hourglass = false;
    TP.UI.Parent.StatusLabel = Label;
    TP.UI.Parent.PB = PB;
    TP.UI.Parent.IdleMsg = QStringLiteral("Idle...");
}

void SendAs(const QPointer<TSVTP>& Caller, TSVTP& TP, const QString& ActiveMsg, TKWMethod Method,
            const QStringList& Params)
{
    // The connection is copied again for each request, so a change in the caller's session reaches
    // the next one sent.
    if (Caller)
        CopyConnection(*Caller, TP);
    else
        qCWarning(lcComments) << "A comment request without a session's request component:" << int(Method);
    TP.UI.Parent.ActiveMsg = ActiveMsg;
    // The method stays in the component after sending, and TPComplete reads it back to know which
    // reply it has been given.
    TP.Server.Method = Method;
    TP.PostParams = Params;
    TP.GetData();
}

}  // namespace commentwindows

QString AssigneeName(const QString& Cell)
{
    // An ID of 7, the mark and "Reviewers" gives "Reviewers". A cell without the mark has one part
    // and gives an empty name; a cell that is just the mark splits into two empty parts and gives
    // an empty name as well.
    const QStringList parts = Cell.split(kEmptyMark);
    return parts.size() < 2 ? QString() : parts.at(1);
}

// The order of construction matters: the tab control must exist before BuildEditPage adds its tab,
// the list before BuildMenu hands it to the selection items, and the status widgets before the
// request component is told to use them.
TCommentsFrm::TCommentsFrm(QWidget* Owner)
    : QDialog(Owner, Qt::Window | Qt::WindowStaysOnTopHint)
    , TP(new TSVTP(this))
{
    setObjectName(QStringLiteral("CommentsFrm"));
    setWindowTitle(QStringLiteral("Comments"));
    // Without this, Qt would count the window among those that keep the application running after
    // the others have closed.
    setAttribute(Qt::WA_QuitOnClose, false);
    resize(784, 465);

    PC = new QTabWidget(this);
    PC->setObjectName(QStringLiteral("PC"));
    PC->setFixedWidth(265);
    BuildEditPage();

    FTV = new TreeGridView(this);
    FTV->setObjectName(QStringLiteral("FTV"));
    FTV->addCheckColumn();
    TreeGridModel& grid = *FTV->grid();
    for (int column = CommentColumn::CreatedOn; column < kFields; ++column)
        grid.addColumn(QString::fromLatin1(kCaptions[column]));
    // Only the display is converted. The cell keeps the assignee's ID, which PUMModifyCommentClick
    // needs to fill the editor.
    grid.setDisplayText([](const TreeGridRow& Row, int Column) {
        return Column == CommentColumn::Check ? QString() : ShownText(Row.cell(Column), Column);
    });
    FTV->header()->setSectionsClickable(false);
    // The order the user drags the columns into is also the order in which they are exported.
    FTV->header()->setSectionsMovable(true);
    BuildMenu();
    connect(FTV, &TreeGridView::popupRequested, this, [this](const QPoint& At) {
        PUMPopup();
        PUM->popup(At);
    });
    connect(FTV, &QAbstractItemView::doubleClicked, this, [this] {
        // A double click does not open the menu, so the visibility of its items is brought up to
        // date here first. The Modify item's visibility then serves as the test of whether the
        // comment may be modified.
        PUMPopup();
        if (PUMModifyComment->isVisible())
            PUMModifyCommentClick();
    });
    // Moving to another comment keeps the columns scrolled where the user left them: the view
    // scrolls to the new current cell first, then they are put back.
    QScrollBar* across = FTV->horizontalScrollBar();
    // When actionTriggered fires, Qt has already moved the slider position but not yet the value,
    // so value() would still be the old one. Scrolling done by code does not fire this signal,
    // which leaves userScroll_ holding the user's own choice.
    connect(across, &QAbstractSlider::actionTriggered, this, [this, across] { userScroll_ = across->sliderPosition(); });
    // The connection belongs to the list's present selection model; giving the view another one
    // would lose it.
    connect(FTV->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this, across] { across->setValue(userScroll_); });

    const TSVStatusPanel status = MakeStatusPanel(this);
    StatusLbl = status.Label;
    StatusPB = status.PB;

    auto* body = new QHBoxLayout;
    body->addWidget(PC);
    body->addWidget(FTV, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body, 1);
    layout->addWidget(status.Panel);

    commentwindows::ReportInPanel(*TP, StatusLbl, StatusPB);
    TP->OnComplete = [this](const QString& Text, const QStringList&, int) { TPComplete(Text); };
    TP->OnFailure = [this](const QString& Text, int Code, int ID) { TPFailure(Text, Code, ID); };
    // The assignee lookup shares the window's request component instead of having one of its own.
    AssigneeLUS->TP = TP;
    // Hidden explicitly, since Editing() takes anything else to mean that the edit page is open.
    PC->hide();
}

void TCommentsFrm::BuildEditPage()
{
    EFTS = new QWidget;
    EFTS->setObjectName(QStringLiteral("EFTS"));
    auto* column = new QVBoxLayout(EFTS);
    CommentMemo = AddMemo(EFTS, column, "CommentMemo", "Comment:", 136);
    AssigneeLUS = new TSVLUS(EFTS);
    AssigneeLUS->setObjectName(QStringLiteral("AssigneeLUS"));
    AssigneeLUS->SetStyle(TKWSVLUSStyle::LUSStyleSecurityGroup);
    AssigneeLUS->SetCaptionAlign(TKWSVCaptionAlign::CATop);
    AssigneeLUS->SetCaption(QStringLiteral("Follow-up Assignee"));
    AssigneeLUS->SGAllowMultiSelect = true;
    column->addWidget(AssigneeLUS);
    ReferenceMemo = AddMemo(EFTS, column, "ReferenceMemo", "Reference:", 59);
    NotesMemo = AddMemo(EFTS, column, "NotesMemo", "Notes for Next Period/Step:", 59);
    const commentwindows::EditButtons buttons = commentwindows::AddEditButtons(EFTS, column);
    CreateModifyBtn = buttons.CreateModify;
    CancelBtn = buttons.Cancel;
    for (QPushButton* button : {CreateModifyBtn, CancelBtn})
        button->setFixedSize(78, 25);
    column->addStretch();
    // The page is made without a parent; addTab hands it to the tab control, which owns it from
    // then on. It is the only tab, so ShowEditor can address it as index 0.
    PC->addTab(EFTS, QStringLiteral("Create Comment"));
    connect(CreateModifyBtn, &QPushButton::clicked, this, &TCommentsFrm::CreateModifyBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &TCommentsFrm::CancelBtnClick);
}

void TCommentsFrm::BuildMenu()
{
    using commentwindows::AddMenuItem;
    PUM = new QMenu(this);
    PUM->setObjectName(QStringLiteral("PUM"));
    PUMClearComment = AddMenuItem(PUM, "PUMClearComment", "C&lear Comment", [this] { PUMClearCommentClick(); });
    PUM->addSeparator();
    PUMCreateComment = AddMenuItem(PUM, "PUMCreateComment", "&Create Comment", [this] { PUMCreateCommentClick(); });
    PUMModifyComment = AddMenuItem(PUM, "PUMModifyComment", "&Modify Comment", [this] { PUMModifyCommentClick(); });
    PUM->addSeparator();
    auto* exportMenu = new QMenu(QStringLiteral("E&xport Comment..."), PUM);
    // This is the submenu's own action, so hiding or renaming it affects the whole export submenu.
    PUMExportComment = exportMenu->menuAction();
    PUMExportComment->setObjectName(QStringLiteral("PUMExportComment"));
    PUMExportCommentToEmail = AddMenuItem(exportMenu, "PUMExportCommentToEmail", "...to E-mail",
                                          [this] { PUMExportCommentToEmailClick(); });
    PUMExportCommentToCSV =
        AddMenuItem(exportMenu, "PUMExportCommentToCSV", "...to CSV", [this] { PUMExportCommentToCSVClick(); });
    PUM->addAction(PUMExportComment);
    PUM->addSeparator();
    const commentwindows::SelectionItems selection = commentwindows::AddSelectionItems(PUM, FTV);
    PUMSelectAll = selection.SelectAll;
    PUMDeselectAll = selection.DeselectAll;
    PUMInvertSelection = selection.InvertSelection;
    // Refreshes the items whichever way the menu is opened, just before it appears.
    connect(PUM, &QMenu::aboutToShow, this, &TCommentsFrm::PUMPopup);
}

int TCommentsFrm::CheckedCount() const
{
    return FTV->grid()->checkCounts().rows;
}

bool TCommentsFrm::Editing() const
{
    // isHidden() rather than isVisible(): an open edit page still counts while the window around
    // it is not shown.
    return !PC->isHidden();
}

QModelIndex TCommentsFrm::FocusedComment() const
{
    const QModelIndex current = FTV->currentIndex();
    // The current cell may be in any column; moving to column 0 gives callers the same index for a
    // row wherever the user clicked.
    return current.isValid() ? current.siblingAtColumn(0) : QModelIndex();
}

void TCommentsFrm::PUMPopup()
{
    const QModelIndex focused = FocusedComment();
    const TreeGridModel& grid = *FTV->grid();
    // The status has to be exactly "Open"; any other text counts as not open, and the comment
    // cannot be cleared from the menu.
    const bool open = focused.isValid() && grid.cell(focused, CommentColumn::Status) == u"Open";
    const bool assigned = focused.isValid() && !AssigneeName(grid.cell(focused, CommentColumn::Assignee)).isEmpty();
    PUMClearComment->setVisible(open);
    // An open comment can be modified whether or not it has an assignee, but one that is no longer
    // open only if it has none. A closed comment assigned to "Reviewers" therefore offers neither
    // Clear nor Modify.
    PUMModifyComment->setVisible(focused.isValid() && (open || !assigned));
    if (focused.isValid()) {
        PUMClearComment->setText(QStringLiteral("&Clear this Comment"));
        PUMModifyComment->setText(QStringLiteral("&Modify this Comment"));
    }
    const int checked = CheckedCount();
    PUMExportComment->setVisible(focused.isValid() || checked > 0);
    // The caption announces what ExportRows will write: with nothing checked the whole sheet, with
    // one checked "Export 1 Comment...", with three "Export 3 Comments...".
    PUMExportComment->setText(checked == 0 ? QStringLiteral("E&xport Comment Sheet...")
                                           : QStringLiteral("E&xport %1 Comment%2...")
                                                 .arg(checked)
                                                 .arg(checked == 1 ? QString() : QStringLiteral("s")));
}

void TCommentsFrm::EnumComments()
{
    Send(QStringLiteral("Requesting Comments - Waiting on Reply..."), TKWMethod::MethodEnumComments, {CSID});
}

void TCommentsFrm::ShowEditor(const QString& Button, const QString& Tab)
{
    // The caption is more than a label: CreateModifyBtnClick compares it with "C&reate", ampersand
    // included, to choose the request. Changing the text in one place means changing it in the
    // other.
    CreateModifyBtn->setText(Button);
    PC->setTabText(0, Tab);
    PC->show();
    CommentMemo->setFocus();
}

void TCommentsFrm::PUMCreateCommentClick()
{
    for (QPlainTextEdit* memo : {CommentMemo, ReferenceMemo, NotesMemo})
        memo->clear();
    // A person chosen for an earlier comment must not be sent unseen with this one.
    AssigneeLUS->SetValue({});
    AssigneeLUS->SetText({});
    ShowEditor(QStringLiteral("C&reate"), QStringLiteral("Create Comment"));
}

void TCommentsFrm::PUMModifyCommentClick()
{
    const QModelIndex focused = FocusedComment();
    if (!focused.isValid())
        return;
    const TreeGridModel& grid = *FTV->grid();
    // CreateModifyBtnClick takes the comment's ID from the focused row at the time of sending, so
    // the focus must not move to another row while this one is in the editor. Cancelling or a
    // successful reply enables the list again.
    FTV->setEnabled(false);
    CommentMemo->setPlainText(grid.cell(focused, CommentColumn::Comment));
    // Cleared first, because a cell without an assignee skips the block below and would otherwise
    // leave the previous comment's assignee in place.
    AssigneeLUS->SetValue({});
    AssigneeLUS->SetText({});
    const QStringList assignee = grid.cell(focused, CommentColumn::Assignee).split(kEmptyMark);
    if (assignee.size() >= 2) {
        AssigneeLUS->SetValue({assignee.at(0)});
        AssigneeLUS->SetText(assignee.at(1));
    }
    ReferenceMemo->setPlainText(grid.cell(focused, CommentColumn::Reference));
    NotesMemo->setPlainText(grid.cell(focused, CommentColumn::Notes));
    ShowEditor(QStringLiteral("&Modify"), QStringLiteral("Modify Comment"));
}

void TCommentsFrm::CancelBtnClick()
{
    // Needed after a modification; after a creation the list was never disabled and the call
    // changes nothing.
    FTV->setEnabled(true);
    PC->hide();
}

void TCommentsFrm::CreateModifyBtnClick()
{
    // Spaces and line breaks alone count as empty. Trimming is for this test only; the text goes
    // out as typed.
    if (CommentMemo->toPlainText().trimmed().isEmpty()) {
        platform::Dialogs::tellTopMost(platform::DialogIcon::Warning,
                                       QStringLiteral("'Comment' is a mandatory field."), this);
        CommentMemo->setFocus();
        return;
    }
    // "0" stands in the request for no assignee.
    const QString assigneeID = AssigneeLUS->Value().value(0, QStringLiteral("0"));
    const QString assigneeText = QString(AssigneeLUS->Text()).remove(u'"');
    // Both requests carry these five values in this order. Only the first parameter differs: the
    // sheet's ID when creating, the comment's ID when modifying.
    const QStringList fields{CommentMemo->toPlainText(), assigneeID, assigneeText, ReferenceMemo->toPlainText(),
                             NotesMemo->toPlainText()};
    if (CreateModifyBtn->text() == u"C&reate") {
        Send(QStringLiteral("Creating Comment - Waiting on Reply..."), TKWMethod::MethodCreateComment,
             QStringList{CSID} + fields);
        return;
    }
    const QModelIndex focused = FocusedComment();
    if (!focused.isValid()) {
        qCWarning(lcComments) << "No comment focused to modify";
        return;
    }
    Send(QStringLiteral("Modifying Comment - Waiting on Reply..."), TKWMethod::MethodModifyComment,
         QStringList{QString::number(FTV->grid()->tag(focused))} + fields);
}

void TCommentsFrm::PUMClearCommentClick()
{
    const QModelIndex focused = FocusedComment();
    if (!focused.isValid())
        return;
    if (!platform::Dialogs::askYesNo(QStringLiteral("Are you sure you want to Clear this Comment?"), this, true))
        return;
    // The row's tag is the comment's ID, stored there by AddComment. The row itself does not
    // change until the reply arrives.
    Send(QStringLiteral("Clearing Comment - Waiting on Reply..."), TKWMethod::MethodClearComment,
         {QString::number(FTV->grid()->tag(focused))});
}

void TCommentsFrm::Send(const QString& ActiveMsg, TKWMethod Method, const QStringList& Params)
{
    commentwindows::SendAs(CallerTP, *TP, ActiveMsg, Method, Params);
}

void TCommentsFrm::AddComment(const QStringList& Fields)
{
    bool numeric = false;
    // The ID becomes the row's tag, by which later replies find the row, so a comment without a
    // usable one cannot be listed.
    const qint64 id = Fields.value(0).trimmed().toLongLong(&numeric);
    if (!numeric) {
        qCWarning(lcComments) << "A comment without a numeric ID left out:" << Fields.value(0);
        return;
    }
    // The unchecked "0" takes the place of the ID, so field n lands in column n. Missing fields
    // become blanks: an ID of 42 and three more fields give a row tagged 42 with "0", the three
    // values and six empty cells. Fields past the tenth are ignored.
    QStringList cells{QStringLiteral("0")};
    for (int field = 1; field < kFields; ++field)
        cells << Fields.value(field);
    FTV->grid()->addRow({}, id, cells);
}

void TCommentsFrm::TPComplete(const QString& ResponseText)
{
    TreeGridModel& grid = *FTV->grid();
    switch (TP->Server.Method) {
    case TKWMethod::MethodEnumComments:
        // Cleared before the test for an empty reply, so a sheet without comments does not keep
        // showing the rows of an earlier list.
        grid.clear();
        if (!IsEmptyListReply(ResponseText)) {
            grid.beginBatch();
            for (const ListReplyRow& row : ReadListReply(ResponseText))
                AddComment(row.toStringList());
            grid.endBatch();
        }
        break;
    case TKWMethod::MethodCreateComment:
        // The reply has the same layout as one row of the full list, so the new comment is added
        // without loading the list again.
        AddComment(ReadCommaText(ResponseText));
        PC->hide();
        break;
    case TKWMethod::MethodModifyComment: {
        const QStringList fields = ReadCommaText(ResponseText);
        // Done before the row is looked up, so the list becomes usable again even if the comment
        // is not in it.
        FTV->setEnabled(true);
        const QModelIndex row = grid.find(fields.value(0).trimmed().toLongLong());
        if (row.isValid()) {
            // This reply is shorter than a list row: the ID, then values for these five columns in
            // this order. Field 3, for example, goes to Status. The creation and clearing columns
            // are not part of it and keep their values.
            const int columns[] = {CommentColumn::Comment, CommentColumn::Assignee, CommentColumn::Status,
                                   CommentColumn::Reference, CommentColumn::Notes};
            for (int at = 0; at < 5; ++at)
                grid.setCell(row, columns[at], fields.value(at + 1));
        } else {
            qCWarning(lcComments) << "The modified comment is not listed:" << fields.value(0);
        }
        PC->hide();
        break;
    }
    case TKWMethod::MethodClearComment: {
        const QStringList fields = ReadCommaText(ResponseText);
        const QModelIndex row = grid.find(fields.value(0).trimmed().toLongLong());
        if (row.isValid()) {
            // The reply brings only the ID, who cleared the comment and when, so the status is set
            // here. No longer being "Open", the comment loses its Clear item the next time the
            // menu is prepared.
            grid.setCell(row, CommentColumn::Status, QStringLiteral("Closed"));
            grid.setCell(row, CommentColumn::ClearedBy, fields.value(1));
            grid.setCell(row, CommentColumn::ClearedOn, fields.value(2));
        } else {
            qCWarning(lcComments) << "The cleared comment is not listed:" << fields.value(0);
        }
        break;
    }
    default:
        qCWarning(lcComments) << "A reply to an unexpected request:" << int(TP->Server.Method);
        break;
    }
    // The flag is reset in the same step that reads it, so the editor opens once and not again
    // after later replies.
    if (std::exchange(CreateAfterLoading, false))
        PUMCreateCommentClick();
}

// The editor stays as it was, so the user can send again or cancel.
void TCommentsFrm::TPFailure(const QString& StatusText, int StatusCode, int ID)
{
    // If the flag stayed set after a failed load, the next successful reply would open the editor
    // unasked.
    CreateAfterLoading = false;
    ShowRequestFailure(this, StatusText, StatusCode, ID);
}

QList<int> TCommentsFrm::ExportedColumns() const
{
    const QHeaderView& header = *FTV->header();
    QList<int> columns;
    for (int visual = 1; visual < header.count(); ++visual) {
        // Goes from the position on screen to the column's own number. If the user has dragged
        // Status in front of Comment, the export has them in that order too; hidden columns are
        // left out. Captions and rows both take their columns from here, which keeps them aligned.
        const int column = header.logicalIndex(visual);
        if (column > CommentColumn::Check && !FTV->isColumnHidden(column))
            columns << column;
    }
    return columns;
}

QStringList TCommentsFrm::ExportCaptions() const
{
    QStringList captions;
    for (const int column : ExportedColumns())
        captions << QString::fromLatin1(kCaptions[column]);
    return captions;
}

QList<QStringList> TCommentsFrm::ExportRows() const
{
    const TreeGridModel& grid = *FTV->grid();
    const QList<int> columns = ExportedColumns();
    // With two of five comments checked, two rows are written; with none checked, all five.
    const bool checkedOnly = CheckedCount() > 0;
    QList<QStringList> rows;
    for (int at = 0; at < grid.rowCount(); ++at) {
        const QModelIndex row = grid.index(at, 0);
        if (checkedOnly && !grid.isChecked(row))
            continue;
        QStringList cells;
        // The same conversion as on screen, so no separator mark or assignee ID gets into a
        // report.
        for (const int column : columns)
            cells << ShownText(grid.cell(row, column), column);
        rows << cells;
    }
    return rows;
}

void TCommentsFrm::PUMExportCommentToEmailClick()
{
    const QString docs = DocsFolder();
    // The folder name is appended directly, so DocsFolder() has to end with a separator.
    const QString folder = docs + QStringLiteral("MailTo");
    const QString file = folder + QStringLiteral("/Comments.html");
    QSaveFile report(file);
    // Each step runs only if the ones before it succeeded. QSaveFile writes to a temporary file
    // and replaces the old report only in commit(), so a failure on the way leaves an earlier
    // report intact. The name is fixed, and each successful export replaces the last.
    if (docs.isEmpty() || !QDir().mkpath(folder) || !report.open(QIODevice::WriteOnly)
        || report.write(platform::ToAnsi(HtmlReport(AppTitle() + QStringLiteral(" Comments"), ExportCaptions(),
                                                    ExportRows())))
               < 0
        || !report.commit()) {
        platform::Dialogs::tellTopMost(platform::DialogIcon::Warning,
                                       QStringLiteral("The report '%1' could not be written.").arg(file), this);
        return;
    }
    // The mail program's window must not open beneath these two.
    const QList<QWidget*> onTop{CSsFrm.data(), this};
    // The comment-sheets window may be missing from the list as null, which KeepOnTop accepts.
    for (QWidget* window : onTop)
        KeepOnTop(window, false);
    HandOverMails(QStringLiteral("The comments could not be handed to the mail program."),
                  {{AppTitle() + QStringLiteral(" Comments"), {}, {file}, {QStringLiteral("Report.html")}, {}}}, this);
    // Runs whether or not the hand-over succeeded, so both windows return above the others either
    // way.
    for (QWidget* window : onTop)
        KeepOnTop(window, true);
}

void TCommentsFrm::PUMExportCommentToCSVClick()
{
    platform::FileDialogRequest request;
    request.kind = platform::FileDialogKind::SaveFile;
    request.title = QStringLiteral("Export Comments to CSV...");
    request.filter = QStringLiteral("CSV Document (*.csv)");
    request.defaultSuffix = QStringLiteral("csv");
    request.confirmOverwrite = true;
    request.parent = this;
    const QString target = platform::Dialogs::fileDialog(request).value(0);
    // An empty name means the user cancelled the dialog, and nothing is written.
    if (target.isEmpty())
        return;
    // The captions form the first line, in the same column order as the rows that follow.
    QStringList lines{WriteCommaText(ExportCaptions())};
    for (const QStringList& row : ExportRows())
        lines << WriteCommaText(row);
    // An empty result means success; otherwise it is the reason shown to the user, and the file is
    // not opened.
    if (const QString error = WriteAnsiLines(target, lines); !error.isEmpty()) {
        platform::Dialogs::tellTopMost(platform::DialogIcon::Warning,
                                       QStringLiteral("The file '%1' could not be written:  %2").arg(target, error),
                                       this);
        return;
    }
    ShellOpenFile(target);
}
