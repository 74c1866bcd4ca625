#pragma once

#include "MainReplies.h"
#include "ResultsSelection.h"

#include <QString>
#include <QStringList>

#include <optional>

class QAction;
class TMainContext;
class TMainSearch;
class TreeGridModel;

// The record and container commands of the results popup and its drop menu: the check-in form for
// a new, changed or descending record, deleting records, the containers, a record copied with a
// file and no form, the document type, the master record, the security flag, the font and the
// history; and the main request component's replies that change the results rows for them.
class TRecordCommands {
public:
    TRecordCommands(TMainContext& Context, TMainSearch& Search);

    // How the check-in form opens for the selected record: plainly, offering the changed field to
    // the other selected records, or after a change of its document type.
    enum class TModifyMode { Record, UDF, DT };

    void PUMCreateRecordClick();
    void PUMModifyRecordClick(TModifyMode Mode);
    void PUMCreateContainerClick();
    void PUMModifyContainerClick();
    // Delete Record and Delete Container.
    void DeleteRows(TResultsRowKind Kind);
    void DragDropPUMCreateDescendantRecordClick();
    void DragDropPUMCreateDescendantRecordWithoutEntryFormClick();
    void PUMModifyDTClick();
    void PUMModifyMDTClick();
    void PUMModifySFClick(bool Apply);
    // Opening the font submenu: its four items show the selected row's flags.
    void PUMCustomizeFontClick();
    // Tag 1 to 4: bold, italics, underline, strikethrough; the item's own check has toggled.
    void PUMCustomizeFontStyleClick(int Tag);
    void PUMHistoryClick();

    // The main request component's replies.
    TMainReplyEnd CreateContainerReply(const TMainReply& Reply);
    TMainReplyEnd ModifyContainerReply(const TMainReply& Reply);
    TMainReplyEnd RemoveRows(const TMainReply& Reply, TResultsRowKind Kind);
    TMainReplyEnd ModifyRecordDTReply(const TMainReply& Reply);
    TMainReplyEnd ModifyRecordFontStyleReply(const TMainReply& Reply);
    TMainReplyEnd ModifyRecordMDTReply(const TMainReply& Reply);

private:
    void RegisterRoutes();
    void RegisterReplies();
    TreeGridModel& Grid() const;
    // The container row the popup was opened on, as its tag; 0 for none.
    qint64 TargetTag() const;
    void Send(const QString& ActiveText, TKWMethod Method, const QStringList& Params, const QStringList& Headers = {});
    void ContinueLoop(TModifyMode Mode);
    QString DescendantFile();
    std::optional<qint64> PickDocumentType();
    QAction* FontItem(int Tag) const;

    TMainContext& Context;
    TMainSearch& Search;
    // The mode a loop step opens the form in; the loop runs the item through the command routes.
    std::optional<TModifyMode> LoopMode;
};
