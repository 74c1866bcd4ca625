/*
 * Carries out the hold, retention and destruction items of the results popup. A click method reads
 * the selected records, lets the user pick an entry or answer a question, and sends the record IDs
 * as one comma text. It leaves the grid alone: the cells change when the reply handler registered
 * for that method runs. The handlers look the rows up again by record ID, so a record that has
 * left the grid in the meantime is passed over.
 */
#include "RecordsManagementCommands.h"

#include "CommandRequest.h"
#include "CommandRoutes.h"
#include "MainComponents.h"
#include "MainContext.h"
#include "ResultsSelection.h"

#include "CommaText.h"
#include "Dialogs.h"
#include "SVEntryForm.h"
#include "SVHolds.h"
#include "SVList.h"
#include "SVRSs.h"
#include "SVRecordFamily.h"
#include "SVTP.h"
#include "TreeGridView.h"
#include "SVTKWText.h"

namespace {

// Begins with its own space and dash, so callers join it straight onto the end of a status text.
const QString kWaiting = QStringLiteral(" - Waiting On Reply...");

}  // namespace

// The lambdas capture this, so the object has to live as long as the routes and replies can be
// called.
TRecordsManagementCommands::TRecordsManagementCommands(TMainContext& Context)
    : Context(Context)
{
    TCommandRoutes& routes = Context.Commands();
    routes.Route(QStringLiteral("PUMRecordHoldsAddToHold"), [this] { PUMRecordHoldsAddToHoldClick(); });
    routes.Route(QStringLiteral("PUMRecordHoldsRemovefromHold"), [this] { PUMRecordHoldsRemovefromHoldClick(); });
    routes.Route(QStringLiteral("PUMApplyRetentionUsingDocumentTypesDefault"),
                 [this] { PUMApplyRetentionUsingDocumentTypesDefaultClick(); });
    routes.Route(QStringLiteral("PUMApplyRetentionUsingSelectedSchedule"),
                 [this] { PUMApplyRetentionUsingSelectedScheduleClick(); });
    routes.Route(QStringLiteral("PUMValidateDestruction"), [this] { PUMValidateDestructionClick(); });
    using M = TKWMethod;
    // Replies are keyed by method, not by menu item. Both retention items send MethodAssignRS, so
    // AssignRSReply serves the two of them.
    Context.RegisterReply(M::MethodAssignHold, [this](const TMainReply& Reply) { return AssignHoldReply(Reply); });
    Context.RegisterReply(M::MethodRemoveHold, [this](const TMainReply& Reply) { return RemoveHoldReply(Reply); });
    Context.RegisterReply(M::MethodAssignRS, [this](const TMainReply& Reply) { return AssignRSReply(Reply); });
    Context.RegisterReply(M::MethodValidateDestruction,
                          [this](const TMainReply& Reply) { return ValidateDestructionReply(Reply); });
}

TreeGridModel& TRecordsManagementCommands::Grid() const
{
    return *Context.ResultsTree().grid();
}

// The status label and bar are asked for at each send, so the text goes to the ones that are
// active at that moment.
void TRecordsManagementCommands::Send(const QString& ActiveText, TKWMethod Method, const QStringList& Params)
{
    SendCommand(Context, Context.ActiveStatusLabel(), Context.ActiveStatusBar(), ActiveText, Method, Params);
}

// Enum is passed in because holds and schedules open through different calls, while the handling
// of the answer is the same. A cancelled picker and a confirmed one without a chosen row both give
// nullopt, and the callers then send nothing.
std::optional<TRecordsManagementCommands::TPicked> TRecordsManagementCommands::Pick(TSVGridComponent& Picker,
                                                                                   const std::function<int()>& Enum)
{
    // Set before Enum runs, so the picker already has its own settings key, built from the owner's
    // name and the picker's, when it opens.
    Picker.UI.Settings.RegKeyPath = ApplicationKey(Context.Owner()->objectName(), Picker.objectName());
    if (Enum() != mrOk)
        return std::nullopt;
    const QList<TSVChosenRow> chosen = ChosenRows(Picker.Items(), false);
    if (chosen.isEmpty())
        return std::nullopt;
    // Just the first chosen row counts. Its tag becomes the ID as decimal text and its cell 1 the
    // name; a missing cell gives an empty name.
    return TPicked{QString::number(chosen.front().Tag), chosen.front().Cells.value(1)};
}

// Given "12,x,15", rows 12 and 15 are looked up and x is dropped because it is no number. Change
// is called with valid rows only, so callbacks need no check of their own.
void TRecordsManagementCommands::ForEachRow(const QString& IDs, const std::function<void(const QModelIndex&)>& Change)
{
    TreeGridModel& grid = Grid();
    // The loop has no early exit, so this beginBatch is matched by the endBatch below. Keep it
    // that way when adding conditions.
    grid.beginBatch();
    for (const QString& id : ReadCommaText(IDs)) {
        bool isNumber = false;
        const qint64 tag = id.trimmed().toLongLong(&isNumber);
        // Text that is no number becomes an empty index, so one validity test covers both bad text
        // and a record that is not in the grid.
        if (const QModelIndex row = isNumber ? grid.find(tag) : QModelIndex(); row.isValid())
            Change(row);
    }
    grid.endBatch();
}

void TRecordsManagementCommands::PUMRecordHoldsAddToHoldClick()
{
    const TResultsSelection records(Context.ResultsTree(), TResultsRowKind::Record);
    // The picker belongs to the components, so without them there is nothing to choose from and
    // the click ends quietly, as it does with no records.
    if (records.Count() == 0 || !Context.Components())
        return;
    TSVHolds& holds = *Context.Components()->Holds;
    const std::optional<TPicked> hold = Pick(holds, [&] { return holds.EnumHolds(&Context.TP(), true, true); });
    if (!hold)
        return;
    const QString named = QStringLiteral(" to Hold '") + hold->Name + u'\'' + kWaiting;
    // Checked rows are announced by their count, a single row by its name. The parameters are the
    // same in both cases: IDs, hold ID, hold name.
    Send(records.Checked() ? QStringLiteral("Adding ") + RecordCount(records.Count()) + named
                           : QStringLiteral("Adding Record ") + Named(records) + named,
         TKWMethod::MethodAssignHold, {WriteCommaText(records.IDs()), hold->ID, hold->Name});
}

// Item 0 holds the record IDs and item 1 the text for the Hold cell. A reply without item 1 writes
// an empty cell.
TMainReplyEnd TRecordsManagementCommands::AssignHoldReply(const TMainReply& Reply)
{
    const QString hold = Reply.Items.value(1);
    ForEachRow(Reply.Items.value(0), [&](const QModelIndex& Row) { Grid().setCell(Row, ResultsColumn::Hold, hold); });
    return TMainReplyEnd::SharedEnd;
}

// The count is taken once and used for the question and the status text alike. Nothing is sent
// unless the user answers yes.
void TRecordsManagementCommands::PUMRecordHoldsRemovefromHoldClick()
{
    const TResultsSelection records(Context.ResultsTree(), TResultsRowKind::Record);
    const int n = records.Count();
    if (n == 0)
        return;
    const QString question = records.Checked()
        ? QStringLiteral("Remove Selected Record") + PluralSuffix(n) + QStringLiteral(" (") + SelectedItems(n) + QStringLiteral(") from Hold?")
        : QStringLiteral("Remove Record ") + Named(records) + QStringLiteral(" from Hold?");
    if (!platform::Dialogs::askYesNo(question, Context.Owner()))
        return;
    Send(records.Checked() ? QStringLiteral("Removing ") + RecordCount(n) + QStringLiteral(" from Hold") + kWaiting
                           : QStringLiteral("Removing Record ") + Named(records) + QStringLiteral(" from Hold") + kWaiting,
         TKWMethod::MethodRemoveHold, {WriteCommaText(records.IDs())});
}

// The reply needs just the IDs: an empty string in the Hold cell is how a released record is
// shown.
TMainReplyEnd TRecordsManagementCommands::RemoveHoldReply(const TMainReply& Reply)
{
    ForEachRow(Reply.Items.value(0), [&](const QModelIndex& Row) { Grid().setCell(Row, ResultsColumn::Hold, QString()); });
    return TMainReplyEnd::SharedEnd;
}

// Sends two parameters, where the click for a chosen schedule sends three with the schedule's name
// last.
void TRecordsManagementCommands::PUMApplyRetentionUsingDocumentTypesDefaultClick()
{
    const TResultsSelection records(Context.ResultsTree(), TResultsRowKind::Record);
    const int n = records.Count();
    if (n == 0)
        return;
    const QString question = records.Checked()
        ? QStringLiteral("Apply Retention Schedule") + PluralSuffix(n) + QStringLiteral(" (") + SelectedItems(n) +
              QStringLiteral(") using the Document Type default") + PluralSuffix(n) + u'?'
        : QStringLiteral("Apply Retention Schedule to ") + Named(records) + QStringLiteral(" using the Document Type default?");
    if (!platform::Dialogs::askYesNo(question, Context.Owner()))
        return;
    const QString running = records.Checked()
        ? QStringLiteral("Applying Document Type Retention Schedule Default") + PluralSuffix(n) + QStringLiteral(" to ") + RecordCount(n) + kWaiting
        : QStringLiteral("Applying Document Type Retention Schedule Default to Record ") + Named(records) + kWaiting;
    // Schedule "0": each record takes its own document type's default.
    Send(running, TKWMethod::MethodAssignRS, {WriteCommaText(records.IDs()), QStringLiteral("0")});
}

// Asks no yes or no question: confirming the picker is the user's consent.
void TRecordsManagementCommands::PUMApplyRetentionUsingSelectedScheduleClick()
{
    const TResultsSelection records(Context.ResultsTree(), TResultsRowKind::Record);
    if (records.Count() == 0 || !Context.Components())
        return;
    TSVRSs& schedules = *Context.Components()->RSs;
    const std::optional<TPicked> schedule =
        Pick(schedules, [&] { return schedules.EnumRSs(&Context.TP(), true, true); });
    if (!schedule)
        return;
    const QString named = QStringLiteral("Applying Retention Schedule '") + schedule->Name + QStringLiteral("' to ");
    Send(records.Checked() ? named + RecordCount(records.Count()) + kWaiting
                           : named + QStringLiteral("Record ") + Named(records) + kWaiting,
         TKWMethod::MethodAssignRS, {WriteCommaText(records.IDs()), schedule->ID, schedule->Name});
}

// Every item is one record's [ID, schedule name, destruction due].
TMainReplyEnd TRecordsManagementCommands::AssignRSReply(const TMainReply& Reply)
{
    // ForEachRow does not fit here, because it applies one change to a list of IDs while these
    // values differ from record to record. The item "42,Tax7" finds the row tagged 42, writes Tax7
    // as its schedule and, having no third field, empties its destruction due cell.
    TreeGridModel& grid = Grid();
    grid.beginBatch();
    for (const QString& item : Reply.Items) {
        const QStringList fields = ReadCommaText(item);
        bool isNumber = false;
        const qint64 tag = fields.value(0).trimmed().toLongLong(&isNumber);
        const QModelIndex row = isNumber ? grid.find(tag) : QModelIndex();
        // Skips the one item and stays in the loop, so the batch is still closed.
        if (!row.isValid())
            continue;
        grid.setCell(row, ResultsColumn::RetentionSchedule, fields.value(1));
        grid.setCell(row, ResultsColumn::DestructionDue, fields.value(2));
    }
    grid.endBatch();
    return TMainReplyEnd::SharedEnd;
}

void TRecordsManagementCommands::PUMValidateDestructionClick()
{
    const TResultsSelection records(Context.ResultsTree(), TResultsRowKind::Record);
    const int n = records.Count();
    if (n == 0)
        return;
    const QString question = records.Checked()
        ? QStringLiteral("Validate the Destruction of Selected Record") + PluralSuffix(n) + QStringLiteral(" (") + SelectedItems(n) + QStringLiteral(")?")
        : QStringLiteral("Validate the Destruction of Record ") + Named(records) + u'?';
    if (!platform::Dialogs::askYesNo(question, Context.Owner()))
        return;
    Send(records.Checked() ? QStringLiteral("Validating Destruction of ") + RecordCount(n) + kWaiting
                           : QStringLiteral("Validating Destruction of Record ") + Named(records) + kWaiting,
         TKWMethod::MethodValidateDestruction, {WriteCommaText(records.IDs())});
}

// The texts in items 1 and 2 are the same for all the rows named in item 0. The due cell is
// emptied in the same step, so a row does not show a destruction as both due and done.
TMainReplyEnd TRecordsManagementCommands::ValidateDestructionReply(const TMainReply& Reply)
{
    const QString destroyed = Reply.Items.value(1);
    const QString by = Reply.Items.value(2);
    ForEachRow(Reply.Items.value(0), [&](const QModelIndex& Row) {
        Grid().setCell(Row, ResultsColumn::DestructionDue, QString());
        Grid().setCell(Row, ResultsColumn::Destroyed, destroyed);
        Grid().setCell(Row, ResultsColumn::DestroyedBy, by);
    });
    return TMainReplyEnd::SharedEnd;
}
