/*
 * Shows comment sheets in a checkable tree, searches for them on the server, and creates,
 * modifies, deletes and opens them. Requests leave through Send on the window's TP, and TPComplete
 * chooses the reply's handler by TP->Server.Method, so that must still be the method of the
 * request being answered. Filters travel in TP->Server.RequestHeaders, which the senders set or
 * clear before Send. The tabs swap a search page for an edit page, and the same window serves as a
 * browser or as a picker with OK and Cancel. FirstSheet holds the ID of a sheet that the next
 * search reply should open.
 */
#include "CSsFrm.h"

#include "CommentsFrm.h"

#include "CommaText.h"
#include "Dialogs.h"
#include "NewRecordReply.h"
#include "SVLUS.h"
#include "SVStatusPanel.h"
#include "SVTKWProfiles.h"
#include "SVTKWText.h"
#include "SVTP.h"
#include "TreeGridView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcCommentSheets, "stavlin.client.commentsheets")

QPointer<TCSsFrm> CSsFrm;

namespace {

// A row stores its cells in this order, "0" for the check column and then the title; the sheet's
// ID is the row's tag and not a cell.
constexpr int kCheckColumn = 0;
constexpr int kTitleColumn = 1;

// The page owns the button as its parent; the layout only places it.
QPushButton* AddButton(QWidget* Page, QVBoxLayout* Column, const char* Name, const char* Caption)
{
    auto* button = new QPushButton(QString::fromLatin1(Caption), Page);
    button->setObjectName(QString::fromLatin1(Name));
    Column->addWidget(button);
    return button;
}

}  // namespace

// The order of building matters: BuildMenu hands FTV to the selection items, so the tree comes
// first, and the closing UpdateOKBtn touches both LinkedRecordsBtn from the search page and OKBtn,
// so it has to stay behind both. The lookup fields get TP here, after their pages were built.
TCSsFrm::TCSsFrm(QWidget* Owner)
    : QDialog(Owner, Qt::Window | Qt::WindowStaysOnTopHint)
    , TP(new TSVTP(this))
{
    setObjectName(QStringLiteral("CSsFrm"));
    setWindowTitle(QStringLiteral("Comment Sheets"));
    // Keeps this window from counting when Qt decides whether the last window has closed and the
    // application should quit.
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
    // The stored "0" of the check column is kept from view, and a title made of the single
    // character 0x01 is shown blank. Only the display changes; the cells keep their text.
    grid->setDisplayText([](const TreeGridRow& Row, int Column) {
        return Column == kCheckColumn || Row.cell(Column) == QChar(0x01) ? QString() : Row.cell(Column);
    });
    // Moving the focus and changing a check can each switch the buttons, so both signals lead to
    // UpdateOKBtn.
    connect(FTV->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { UpdateOKBtn(); });
    connect(grid, &TreeGridModel::checkCountsChanged, this, [this] { UpdateOKBtn(); });
    BuildMenu();
    // PUMPopup runs here and again on the menu's aboutToShow. That does no harm as long as it only
    // reads the tree and sets the items from it.
    connect(FTV, &TreeGridView::popupRequested, this, [this](const QPoint& At) {
        PUMPopup();
        PUM->popup(At);
    });
    connect(FTV, &QAbstractItemView::doubleClicked, this, [this] {
        if (FocusedSheet().isValid())
            PUMViewCommentsClick();
    });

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

    commentwindows::ReportInPanel(*TP, StatusLbl, StatusPB);
    // From here on replies and failures come back through these two callbacks; the functions that
    // send do not wait for an answer.
    TP->OnComplete = [this](const QString& Text, const QStringList&, int) { TPComplete(Text); };
    TP->OnFailure = [this](const QString& Text, int Code, int ID) { TPFailure(Text, Code, ID); };
    MDTLUS->TP = TP;
    ForCommentsNotClearedLUS->TP = TP;

    ShowAsBrowser();
    UpdateOKBtn();
}

void TCSsFrm::BuildSearchPage()
{
    SearchTS = new QWidget;
    SearchTS->setObjectName(QStringLiteral("SearchTS"));
    auto* column = new QVBoxLayout(SearchTS);
    ByTitleTxt = new QLineEdit(SearchTS);
    ByTitleTxt->setObjectName(QStringLiteral("ByTitleTxt"));
    column->addWidget(ByTitleTxt);
    ByTitleBtn = AddButton(SearchTS, column, "ByTitleBtn", "Search by Title");
    ByTitleBtn->setEnabled(false);
    ForCommentsNotClearedLUS = new TSVLUS(SearchTS);
    ForCommentsNotClearedLUS->setObjectName(QStringLiteral("ForCommentsNotClearedLUS"));
    ForCommentsNotClearedLUS->SetStyle(TKWSVLUSStyle::LUSStyleSecurityGroup);
    ForCommentsNotClearedLUS->SetCaptionAlign(TKWSVCaptionAlign::CATop);
    ForCommentsNotClearedLUS->SetCaption(QStringLiteral("Follow-up Assignee"));
    ForCommentsNotClearedLUS->SGAllowMultiSelect = true;
    column->addWidget(ForCommentsNotClearedLUS);
    ForCommentsNotClearedBtn =
        AddButton(SearchTS, column, "ForCommentsNotClearedBtn", "Search for My Comments not Cleared");
    LinkedRecordsBtn = AddButton(SearchTS, column, "LinkedRecordsBtn", "Retrieve Linked Records");
    LinkedRecordsBtn->setEnabled(false);
    ForOpenCommentsBtn = AddButton(SearchTS, column, "ForOpenCommentsBtn", "Search for Open Comments");
    column->addStretch();
    AllCommentsBtn = AddButton(SearchTS, column, "AllCommentsBtn", "All Comments");
    PC->addTab(SearchTS, QStringLiteral("Search"));
    connect(ByTitleTxt, &QLineEdit::textChanged, this,
            [this](const QString& Text) { ByTitleBtn->setEnabled(!Text.trimmed().isEmpty()); });
    // Return in the field does not go through the button, so its enabled state is tested here; a
    // title of blanks alone sends nothing.
    connect(ByTitleTxt, &QLineEdit::returnPressed, this, [this] {
        if (ByTitleBtn->isEnabled())
            ByTitleBtnClick();
    });
    // An empty assignee stands for the current profile: ForCommentsNotClearedBtnClick then sends
    // CurrentProfile.PersonID, and the caption says "My". With a person chosen, that person's ID
    // is sent and the "My" goes.
    ForCommentsNotClearedLUS->OnValueChange = [this](QObject*) {
        ForCommentsNotClearedBtn->setText(ForCommentsNotClearedLUS->Value().isEmpty()
                                              ? QStringLiteral("Search for My Comments not Cleared")
                                              : QStringLiteral("Search for Comments not Cleared"));
    };
    connect(ByTitleBtn, &QPushButton::clicked, this, &TCSsFrm::ByTitleBtnClick);
    connect(ForCommentsNotClearedBtn, &QPushButton::clicked, this, &TCSsFrm::ForCommentsNotClearedBtnClick);
    connect(LinkedRecordsBtn, &QPushButton::clicked, this, &TCSsFrm::LinkedRecordsBtnClick);
    connect(ForOpenCommentsBtn, &QPushButton::clicked, this, &TCSsFrm::ForOpenCommentsBtnClick);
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
    auto* description = new QLabel(QStringLiteral("Description:"), EFTS);
    DescriptionTxt = new QLineEdit(EFTS);
    DescriptionTxt->setObjectName(QStringLiteral("DescriptionTxt"));
    DescriptionTxt->setMaxLength(50);
    description->setBuddy(DescriptionTxt);
    column->addWidget(description);
    column->addWidget(DescriptionTxt);
    column->addStretch();
    const commentwindows::EditButtons buttons = commentwindows::AddEditButtons(EFTS, column);
    CreateModifyBtn = buttons.CreateModify;
    CancelBtn = buttons.Cancel;
    // Adding the tab and hiding it at once keeps EFTS in the tab widget, so PC->indexOf(EFTS)
    // finds it when ShowEditPage needs it.
    PC->setTabVisible(PC->addTab(EFTS, QStringLiteral("Create Comment Sheet")), false);
    connect(CreateModifyBtn, &QPushButton::clicked, this, &TCSsFrm::CreateModifyBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &TCSsFrm::CancelBtnClick);
}

void TCSsFrm::BuildMenu()
{
    using commentwindows::AddMenuItem;
    PUM = new QMenu(this);
    PUM->setObjectName(QStringLiteral("PUM"));
    PUMViewComments = AddMenuItem(PUM, "PUMViewComments", "&View Comments", [this] { PUMViewCommentsClick(); });
    PUM->addSeparator();
    PUMCreateCommentSheet =
        AddMenuItem(PUM, "PUMCreateCommentSheet", "&Create Comment Sheet", [this] { PUMCreateCommentSheetClick(); });
    PUMModifyCommentSheet =
        AddMenuItem(PUM, "PUMModifyCommentSheet", "&Modify Comment Sheet", [this] { PUMModifyCommentSheetClick(); });
    PUM->addSeparator();
    PUMDeleteCommentSheet =
        AddMenuItem(PUM, "PUMDeleteCommentSheet", "&Delete Comment Sheet", [this] { PUMDeleteCommentSheetClick(); });
    PUM->addSeparator();
    const commentwindows::SelectionItems selection = commentwindows::AddSelectionItems(PUM, FTV);
    PUMSelectAll = selection.SelectAll;
    PUMDeselectAll = selection.DeselectAll;
    PUMInvertSelection = selection.InvertSelection;
    connect(PUM, &QMenu::aboutToShow, this, &TCSsFrm::PUMPopup);
}

// View and Modify speak of the focused sheet, while Delete prefers the checked ones. With three
// sheets checked and 'A' focused, View names 'A' and Delete speaks of 3 selected sheets. Delete
// also needs the profile's DeleteCommentSheets right, and both Modify and Delete disappear when
// the pages are hidden, as in a picker without them.
void TCSsFrm::PUMPopup()
{
    const bool focused = FocusedSheet().isValid();
    // isHidden tells whether PC itself was hidden, not whether its window is on screen, so the
    // answer also holds before the window is shown.
    const bool pageControl = !PC->isHidden();
    const QString title = FocusedTitle();
    const int checked = CheckedCount();
    PUMViewComments->setVisible(focused);
    PUMViewComments->setText(QStringLiteral("&View Comments of '") + title + u'\'');
    PUMModifyCommentSheet->setVisible(focused && pageControl);
    PUMModifyCommentSheet->setText(QStringLiteral("&Modify Comment Sheet '") + title + u'\'');
    PUMDeleteCommentSheet->setVisible(CurrentProfile.DeleteCommentSheets && (focused || checked > 0) && pageControl);
    PUMDeleteCommentSheet->setText(checked > 0
                                       ? QStringLiteral("&Delete %1 Selected Comment Sheet%2").arg(checked).arg(PluralSuffix(checked))
                                       : QStringLiteral("&Delete Comment Sheet '") + title + u'\'');
}

void TCSsFrm::showEvent(QShowEvent* Event)
{
    QDialog::showEvent(Event);
    // The title field takes the focus only when its page can be used; a picker without pages, or
    // an edit in progress, keeps its own focus.
    if (!PC->isHidden() && PC->currentWidget() == SearchTS)
        ByTitleTxt->setFocus();
}

// The visibility of the edit tab is itself the record of an edit in progress; no separate flag has
// to be kept in step with it.
bool TCSsFrm::EditPageShowing() const
{
    return PC->isTabVisible(PC->indexOf(EFTS));
}

// This is also the way back after success: SheetCreated and SheetModified end here. It unlocks the
// tree that PUMModifyCommentSheetClick locked, so leaving the edit page by another path would
// leave the tree disabled.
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

// The current cell may be in the title column, so callers get column 0 of its row, or an invalid
// index when nothing is current.
QModelIndex TCSsFrm::FocusedSheet() const
{
    const QModelIndex current = FTV->currentIndex();
    return current.isValid() ? current.siblingAtColumn(0) : QModelIndex();
}

QString TCSsFrm::FocusedTitle() const
{
    const QModelIndex focused = FocusedSheet();
    return focused.isValid() ? FTV->grid()->cell(focused, kTitleColumn) : QString();
}

// A row whose check or title cell reads "0" is no sheet the user picked.
QStringList TCSsFrm::SelectedSheets() const
{
    const TreeGridModel& grid = *FTV->grid();
    QStringList ids;
    // Checked rows outrank the focused one: with two sheets checked and a third focused, the third
    // is not returned. The focused sheet counts only when nothing is checked, and with neither the
    // list is empty.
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

// The pages stay only when asked for, with the search page in front. OK sends nothing itself; it
// ends the dialog with mrOk, and Cancel with mrCancel. UpdateOKBtn at the end makes OK match
// whatever is focused or checked already.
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

void TCSsFrm::ByTitleBtnClick()
{
    Search(QStringLiteral("Searching Comment Sheets by Title - Waiting on Reply..."), {QStringLiteral("Filter: 1")},
           {ByTitleTxt->text()});
}

void TCSsFrm::ForCommentsNotClearedBtnClick()
{
    Search(QStringLiteral("Searching Comment Sheets with Uncleared Comments - Waiting on Reply..."),
           {QStringLiteral("Filter: 2")}, {ForCommentsNotClearedLUS->Value().value(0, CurrentProfile.PersonID)});
}

void TCSsFrm::ForOpenCommentsBtnClick()
{
    Search(QStringLiteral("Searching Comment Sheets with Open Comments - Waiting on Reply..."),
           {QStringLiteral("Filter: 3")}, {});
}

// The filter header decides what Params hold: a title for 1, a person's ID for 2, nothing for 3,
// record IDs for 4. EnumCSs sends neither header nor parameters. The headers are replaced on every
// search, so the filter of one search does not carry over to the next.
void TCSsFrm::Search(const QString& ActiveMsg, const QStringList& Headers, const QStringList& Params)
{
    // The rows of an earlier search are no answer to this one.
    FTV->grid()->clear();
    // Emptying the tree takes its focus and checks away, so the buttons have to follow now and not
    // when the reply arrives.
    UpdateOKBtn();
    TP->Server.RequestHeaders = Headers;
    Send(ActiveMsg, TKWMethod::MethodEnumCSs, Params);
}

// The single way out for this window's requests, so that CallerTP goes along with each of them.
void TCSsFrm::Send(const QString& ActiveMsg, TKWMethod Method, const QStringList& Params)
{
    commentwindows::SendAs(CallerTP, *TP, ActiveMsg, Method, Params);
}

// Creating and modifying share this page, and the button's caption is what tells them apart later:
// CreateModifyBtnClick compares it with "C&reate". A changed caption must be changed in both
// places, or a new sheet would be taken for a modification.
void TCSsFrm::ShowEditPage(const QString& Button, const QString& Tab)
{
    PC->setTabVisible(PC->indexOf(SearchTS), false);
    MDTLUS->SetValue({});
    MDTLUS->SetText({});
    DescriptionTxt->clear();
    CreateModifyBtn->setText(Button);
    const int page = PC->indexOf(EFTS);
    PC->setTabText(page, Tab);
    PC->setTabVisible(page, true);
    PC->setCurrentWidget(EFTS);
    DescriptionTxt->setFocus();
}

void TCSsFrm::PUMCreateCommentSheetClick()
{
    ShowEditPage(QStringLiteral("C&reate"), QStringLiteral("Create Comment Sheet"));
}

// The sheet's master-document-type record and description are entered anew.
void TCSsFrm::PUMModifyCommentSheetClick()
{
    if (!FocusedSheet().isValid())
        return;
    // The sheet's ID is read from the focused row only when the button is clicked, so the user
    // must not move the focus meanwhile. CancelBtnClick enables the tree again.
    FTV->setEnabled(false);
    ShowEditPage(QStringLiteral("&Modify"), QStringLiteral("Modify Comment Sheet"));
}

// The edits carry no filter of an earlier search.
void TCSsFrm::CreateModifyBtnClick()
{
    // Blanks alone count as no description, but the text is trimmed only for this test and is sent
    // as typed.
    if (DescriptionTxt->text().trimmed().isEmpty()) {
        platform::Dialogs::tellTopMost(platform::DialogIcon::Warning,
                                       QStringLiteral("'Description' is a mandatory field."), this);
        DescriptionTxt->setFocus();
        return;
    }
    // With no master document type chosen the first field is "0". Creating with "Draft" typed
    // sends "0", an empty text and "Draft"; modifying sheet 12 sends "12" in front of those same
    // three.
    const QStringList fields{MDTLUS->Value().value(0, QStringLiteral("0")), MDTLUS->Text(), DescriptionTxt->text()};
    TP->Server.RequestHeaders.clear();
    if (CreateModifyBtn->text() == u"C&reate") {
        Send(QStringLiteral("Creating Comment Sheet - Waiting on Reply..."), TKWMethod::MethodCreateCS, fields);
        return;
    }
    const QModelIndex focused = FocusedSheet();
    if (!focused.isValid()) {
        qCWarning(lcCommentSheets) << "No comment sheet focused to modify";
        return;
    }
    Send(QStringLiteral("Modifying Comment Sheet - Waiting on Reply..."), TKWMethod::MethodModifyCS,
         QStringList{QString::number(FTV->grid()->tag(focused))} + fields);
}

void TCSsFrm::PUMDeleteCommentSheetClick()
{
    // Count, title and IDs are all taken before the question is asked, so the request names the
    // sheets as they stood at that moment, even if the tree changes while the dialog is open.
    const int checked = CheckedCount();
    const QString title = FocusedTitle();
    const QStringList sheets = SelectedSheets();
    if (sheets.isEmpty())
        return;
    const QString question = checked > 0
        ? QStringLiteral("Delete %1 Selected Comment Sheet%2?").arg(checked).arg(PluralSuffix(checked))
        : QStringLiteral("Delete Comment Sheet '") + title + QStringLiteral("'?");
    if (!platform::Dialogs::askYesNo(question, this))
        return;
    TP->Server.RequestHeaders.clear();
    Send(checked > 0 ? QStringLiteral("Deleting %1 Comment Sheet%2 - Waiting On Reply...").arg(checked).arg(PluralSuffix(checked))
                     : QStringLiteral("Deleting Comment Sheet '") + title + QStringLiteral("' - Waiting On Reply..."),
         TKWMethod::MethodDeleteCS, sheets);
}

void TCSsFrm::PUMViewCommentsClick()
{
    const QModelIndex focused = FocusedSheet();
    if (!focused.isValid())
        return;
    // CommentsFrm is a guarded pointer that reads null once its window is gone, so it is tested on
    // each use.
    if (!CommentsFrm) {
        qCWarning(lcCommentSheets) << "The run has no comments window";
        return;
    }
    TCommentsFrm& comments = *CommentsFrm;
    comments.setWindowTitle(QStringLiteral("Comments - ") + FocusedTitle());
    // One comments window serves whichever sheet is opened, so the sheet's ID and CallerTP are put
    // in place before EnumComments is called.
    comments.CSID = QString::number(FTV->grid()->tag(focused));
    comments.CallerTP = CallerTP;
    comments.CancelBtnClick();
    comments.EnumComments();
    // Only the minimized flag is taken out, so a window that was maximized before comes back
    // maximized.
    if (comments.isMinimized())
        comments.setWindowState(comments.windowState() & ~Qt::WindowMinimized);
    comments.show();
    comments.raise();
}

void TCSsFrm::LinkedRecordsBtnClick()
{
    const QModelIndex focused = FocusedSheet();
    if (!focused.isValid())
        return;
    if (OnRetrieveLinkedRecords)
        OnRetrieveLinkedRecords(QString::number(FTV->grid()->tag(focused)));
    else
        qCWarning(lcCommentSheets) << "No main window to list the linked records in";
    // The comments open and this window closes whether or not a main window took the sheet's ID.
    PUMViewCommentsClick();
    close();
}

void TCSsFrm::TPComplete(const QString& ResponseText)
{
    switch (TP->Server.Method) {
    case TKWMethod::MethodEnumCSs:
        // The rows have to be in the tree first, because OpenWaitingSheet looks for its sheet
        // among them.
        ShowRows(ResponseText);
        OpenWaitingSheet();
        break;
    case TKWMethod::MethodCreateCS:
        SheetCreated(ResponseText);
        break;
    case TKWMethod::MethodModifyCS:
        SheetModified(ResponseText);
        break;
    case TKWMethod::MethodDeleteCS:
        SheetsDeleted(ResponseText);
        break;
    default:
        qCWarning(lcCommentSheets) << "A reply to an unexpected request:" << int(TP->Server.Method);
        break;
    }
}

// A sheet made for a record opens with the comment editor; a search that found one sheet opens it.
void TCSsFrm::OpenWaitingSheet()
{
    // The ID is taken and reset in one step, so it serves one reply only; 0 means no sheet is
    // waiting. With 12 waiting and sheets 7 and 12 listed, 12 is focused and opened. With 0, a
    // single listed sheet is opened, and two or more are left for the user to choose from.
    const int waiting = std::exchange(FirstSheet, 0);
    if (waiting == 0) {
        if (FTV->grid()->rowCount() == 1) {
            FTV->setCurrentIndex(FTV->grid()->index(0, 0));
            PUMViewCommentsClick();
        }
        return;
    }
    const QModelIndex row = FTV->grid()->find(waiting);
    if (!row.isValid()) {
        qCInfo(lcCommentSheets) << "The new comment sheet" << waiting << "is not among the sheets listed";
        return;
    }
    FTV->setCurrentIndex(row);
    // Has to be set before PUMViewCommentsClick, which starts loading the comments.
    if (CommentsFrm)
        CommentsFrm->CreateAfterLoading = true;
    PUMViewCommentsClick();
}

void TCSsFrm::SheetCreated(const QString& ResponseText)
{
    const QStringList fields = ReadCommaText(ResponseText);
    const std::optional<qint64> id = NewRecordID(fields.value(0));
    // The sheet's page stays with what the user typed.
    if (!id) {
        ShowNoNewRecord(this, TP->ID);
        return;
    }
    // The row comes from the reply alone, without a new search: a reply of 12 and "Draft" adds an
    // unchecked row tagged 12 with that title.
    FTV->grid()->addRow({}, *id, {QStringLiteral("0"), fields.value(1)});
    CancelBtnClick();
}

void TCSsFrm::SheetModified(const QString& ResponseText)
{
    const QStringList fields = ReadCommaText(ResponseText);
    // The title shown afterwards is the one in the reply, not the one typed. A first field that is
    // no number is looked up as 0.
    const QModelIndex row = FTV->grid()->find(fields.value(0).trimmed().toLongLong());
    if (row.isValid())
        FTV->grid()->setCell(row, kTitleColumn, fields.value(1));
    else
        qCWarning(lcCommentSheets) << "The modified comment sheet is not listed:" << fields.value(0);
    CancelBtnClick();
}

void TCSsFrm::SheetsDeleted(const QString& ResponseText)
{
    TreeGridModel& grid = *FTV->grid();
    // The reply, not the request, says which sheets are gone, so a sheet the server does not list
    // stays in the tree. Every ID is looked up afresh because removing a row shifts the ones below
    // it.
    for (const QString& id : ReadCommaText(ResponseText)) {
        if (const QModelIndex row = grid.find(id.trimmed().toLongLong()); row.isValid())
            grid.removeRow(row);
    }
    UpdateOKBtn();
}

void TCSsFrm::ShowRows(const QString& ResponseText)
{
    TreeGridModel& grid = *FTV->grid();
    grid.clear();
    if (!IsEmptyListReply(ResponseText)) {
        const ListReply rows = ReadListReply(ResponseText);
        // beginBatch and endBatch must stay paired; a row that cannot be used is skipped with
        // continue, never by leaving the function.
        grid.beginBatch();
        for (const ListReplyRow& row : rows) {
            bool numeric = false;
            const qint64 id = row.value(0).trimmed().toLongLong(&numeric);
            if (!numeric) {
                qCWarning(lcCommentSheets) << "A comment sheet without a numeric ID left out:" << row.value(0);
                continue;
            }
            // A title that reads as the empty-list reply is stored as an empty string, so that
            // marker does not appear as a title.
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
    // Left set, the ID would be taken up by the reply to a later search, which would then look for
    // this sheet instead of opening a single match.
    FirstSheet = 0;
    ShowRequestFailure(this, StatusText, StatusCode, ID);
}

// OK follows the same rule as SelectedSheets, a check or a focused row. LinkedRecordsBtn needs the
// focused row, since its handler ignores checks.
void TCSsFrm::UpdateOKBtn()
{
    OKBtn->setEnabled(FocusedSheet().isValid() || CheckedCount() > 0);
    LinkedRecordsBtn->setEnabled(FocusedSheet().isValid());
}
