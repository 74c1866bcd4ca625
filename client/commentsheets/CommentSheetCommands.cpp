/*
 * Turns the main window's comment-sheet commands into calls on the one shared comment-sheets
 * window and into requests on the main window's own connection. A command that links records reads
 * the chosen records first, prepares the window, runs it as a modal picker and then sends both
 * lists together. Browsing commands show the window modeless and leave the search to the window
 * itself. PrepareWindow comes before each showing, because the window keeps its caller, callback
 * and edit page from the last use.
 */
#include "CommentSheetCommands.h"

#include "CSsFrm.h"
#include "CommandRequest.h"
#include "CommandRoutes.h"
#include "MainContext.h"
#include "MainSearch.h"
#include "ResultsSelection.h"

#include "CommaText.h"
#include "SVLUS.h"
#include "SVTKWProfiles.h"
#include "SVTP.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcCommentSheetCommands, "stavlin.client.commentsheetcommands")

TCommentSheetCommands::TCommentSheetCommands(TMainContext& Context, TMainSearch& Search)
    : Context(Context)
    , Search(Search)
{
    // The routes and the reply handler below capture this object, so it must live for as long as
    // Context can still call them.
    TCommandRoutes& routes = Context.Commands();
    routes.Route(QStringLiteral("PUMCommentSheetsAddTo"), [this] { PUMCommentSheetsAddToClick(); });
    routes.Route(QStringLiteral("PUMCommentSheetsRemoveFrom"), [this] { PUMCommentSheetsRemoveFromClick(); });
    routes.Route(QStringLiteral("PUMCommentSheetsGoTo"), [this] { PUMCommentSheetsGoToClick(); });
    routes.Route(QStringLiteral("PUMCommentSheetsCreatefromRecord"),
                 [this] { PUMCommentSheetsCreatefromRecordClick(); });
    Context.RegisterReply(TKWMethod::MethodCreateCS, [this](const TMainReply& Reply) { return CreateCSReply(Reply); });
    // What the server answers to a change of links is not shown anywhere.
    for (const TKWMethod method : {TKWMethod::MethodAddRecsToCSs, TKWMethod::MethodRemoveRecsFromCSs})
        Context.RegisterReply(method, [](const TMainReply&) { return TMainReplyEnd::SharedEnd; });
}

// Shows the window before any search starts. GoTo matches neither branch, so the window opens
// without a search and the caller has to start its own.
void TCommentSheetCommands::MenuFileCommentSheetsClick(TCSsOpening Sender)
{
    TCSsFrm* window = PrepareWindow();
    if (!window)
        return;
    window->ShowAsBrowser();
    window->show();
    window->raise();
    window->activateWindow();
    if (Sender == TCSsOpening::AssignedToMe)
        window->ForCommentsNotClearedBtn->click();
    else if (Sender == TCSsOpening::Menu)
        window->EnumCSs();
}

void TCommentSheetCommands::CommentsAssignedToMeTBtnClick()
{
    MenuFileCommentSheetsClick(TCSsOpening::AssignedToMe);
}

void TCommentSheetCommands::PUMCommentSheetsAddToClick()
{
    // The records are read before the window is touched: with none chosen, PrepareWindow is not
    // called and a half-filled edit page stays as it is.
    const QStringList records = SelectedRecords();
    TCSsFrm* window = records.isEmpty() ? nullptr : PrepareWindow();
    if (!window)
        return;
    window->ShowAsPicker(true);
    if (!PickSheets(*window))
        return;
    SendLinks(QStringLiteral("Adding Records to Comment Sheets - Waiting On Reply..."), TKWMethod::MethodAddRecsToCSs,
              window->SelectedSheets(), records);
}

void TCommentSheetCommands::PUMCommentSheetsRemoveFromClick()
{
    const QStringList records = SelectedRecords();
    TCSsFrm* window = records.isEmpty() ? nullptr : PrepareWindow();
    if (!window)
        return;
    window->ShowAsPicker(false);
    // The search has to start before PickSheets, since exec() does not return until the user has
    // closed the picker.
    window->EnumCSsByRecords(records);
    if (!PickSheets(*window))
        return;
    SendLinks(QStringLiteral("Removing Records from Comment Sheets - Waiting On Reply..."),
              TKWMethod::MethodRemoveRecsFromCSs, window->SelectedSheets(), records);
}

void TCommentSheetCommands::PUMCommentSheetsGoToClick()
{
    const QStringList records = SelectedRecords();
    if (records.isEmpty())
        return;
    MenuFileCommentSheetsClick(TCSsOpening::GoTo);
    // Tested again because the call above returns nothing when there is no window.
    if (CSsFrm)
        CSsFrm->EnumCSsByRecords(records);
}

void TCommentSheetCommands::PUMCommentSheetsCreatefromRecordClick()
{
    const TResultsSelection record(Context.ResultsTree(), TResultsRowKind::Record);
    if (record.ID().isEmpty()) {
        qCWarning(lcCommentSheetCommands) << "No record selected to make a comment sheet from";
        return;
    }
    // This request takes a single record, unlike the add and remove commands, which send a whole
    // list.
    SendCommand(Context, Context.ActiveStatusLabel(), Context.ActiveStatusBar(),
                QStringLiteral("Creating Comment Sheet - Waiting on Reply..."), TKWMethod::MethodCreateCS, {record.ID()});
}

// The comment-sheets window opens on the sheet just made, as the File menu opens it.
TMainReplyEnd TCommentSheetCommands::CreateCSReply(const TMainReply& Reply)
{
    // An empty reply gives an empty string here, which fails to convert just as text does. "42"
    // sets FirstSheet to 42, while "" or "abc" sets it to 0 and so also drops a sheet still
    // waiting from before.
    bool numeric = false;
    const int sheet = Reply.Items.value(0).trimmed().toInt(&numeric);
    if (!numeric)
        qCWarning(lcCommentSheetCommands) << "The new comment sheet's ID does not read:" << Reply.Text;
    if (CSsFrm)
        CSsFrm->FirstSheet = numeric ? sheet : 0;
    // FirstSheet must be set by now, because this call requests the list in which that sheet is to
    // be focused.
    MenuFileCommentSheetsClick(TCSsOpening::Menu);
    return TMainReplyEnd::SharedEnd;
}

QStringList TCommentSheetCommands::SelectedRecords() const
{
    const QStringList records = TResultsSelection(Context.ResultsTree(), TResultsRowKind::Record).IDs();
    if (records.isEmpty())
        qCWarning(lcCommentSheetCommands) << "No record checked or selected for the comment sheets";
    return records;
}

TCSsFrm* TCommentSheetCommands::PrepareWindow()
{
    if (!CSsFrm) {
        qCWarning(lcCommentSheetCommands) << "The run has no comment-sheets window";
        return nullptr;
    }
    TCSsFrm& window = *CSsFrm;
    window.CallerTP = &Context.TP();
    window.OnRetrieveLinkedRecords = [this](const QString& SheetID) { ListLinkedRecords(SheetID); };
    window.MDTLUS->MDTName = CurrentProfile.MDTName;
    window.MDTLUS->SetCaption(CurrentProfile.MDTName);
    // Leaving the edit page discards what was typed there, so every command starts from the search
    // page.
    if (window.EditPageShowing())
        window.CancelBtnClick();
    // Clears only the minimized bit, so a maximized window comes back maximized.
    if (window.isMinimized())
        window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
    return &window;
}

// A window shown to browse is shown again, modally.
bool TCommentSheetCommands::PickSheets(TCSsFrm& Window)
{
    // Qt applies a change of modality only when a window is shown, so a visible one has to be
    // hidden before exec().
    if (Window.isVisible())
        Window.hide();
    return Window.exec() == mrOk;
}

void TCommentSheetCommands::SendLinks(const QString& ActiveText, TKWMethod Method, const QStringList& Sheets,
                                      const QStringList& Records)
{
    // OK can be pressed with neither a checked nor a focused sheet; nothing is sent then.
    if (Sheets.isEmpty()) {
        qCWarning(lcCommentSheetCommands) << "No comment sheet chosen for" << Records;
        return;
    }
    // Two parameters go out however many items there are: the sheets as one comma list, then the
    // records as another.
    SendCommand(Context, Context.ActiveStatusLabel(), Context.ActiveStatusBar(), ActiveText, Method,
                {WriteCommaText(Sheets), WriteCommaText(Records)});
}

void TCommentSheetCommands::ListLinkedRecords(const QString& SheetID)
{
    // The sheet's ID must be in the query state before the search below runs.
    Search.Query.State.CommentSheetQueryID = SheetID;
    Search.SourceDocs.ShowResultsAndSearch();
}
