#pragma once

#include "MainReplies.h"

#include <QStringList>

class TCSsFrm;
class TMainContext;
class TMainSearch;

// Who opens the comment-sheets window to browse: File > "Comment Sheets" lists every sheet,
// "Comments Assigned to Me" searches for the user's comments not cleared, and "Go to..." lists
// the sheets of the chosen records itself.
enum class TCSsOpening { Menu, AssignedToMe, GoTo };

// The main window's comment-sheet commands: opening the comment-sheets window, and the results
// popup's "Comment Sheets" items, which link the chosen records to sheets picked in that window
// (198, 199 on TP), list the sheets that hold them, or make a sheet from the selected record (189,
// whose reply opens the window on it); and the records linked to a sheet the window asks for.
class TCommentSheetCommands {
public:
    TCommentSheetCommands(TMainContext& Context, TMainSearch& Search);

    void MenuFileCommentSheetsClick(TCSsOpening Sender);
    void CommentsAssignedToMeTBtnClick();
    void PUMCommentSheetsAddToClick();
    void PUMCommentSheetsRemoveFromClick();
    void PUMCommentSheetsGoToClick();
    void PUMCommentSheetsCreatefromRecordClick();

    TMainReplyEnd CreateCSReply(const TMainReply& Reply);

private:
    // The checked records shown in the results, else the selected record.
    QStringList SelectedRecords() const;
    // The window made ready for any of the commands; nullptr when the run has none.
    TCSsFrm* PrepareWindow();
    // Shows the prepared window as a picker; true when the user chose OK.
    bool PickSheets(TCSsFrm& Window);
    void SendLinks(const QString& ActiveText, TKWMethod Method, const QStringList& Sheets, const QStringList& Records);
    // The results list the records linked to the sheet (197), as the toolbar's Refresh lists them.
    void ListLinkedRecords(const QString& SheetID);

    TMainContext& Context;
    TMainSearch& Search;
};
