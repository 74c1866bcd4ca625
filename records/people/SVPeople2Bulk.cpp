/*
 * Runs the people tree's commands for one or many persons: associations, security flags, hidden
 * classifications, layout dynafoldering, cloned settings and the CSV export. Except for the
 * export, a click first settles its targets from the checked rows or the focused one, so that no
 * picker or question opens for a command without targets. It then asks for whatever else it needs
 * and hands a filled TSVPeopleCommand to the form to send. Replies to the clone and export
 * requests return through handlers registered on the form.
 */
#include "SVPeople2Bulk.h"

#include "CommaText.h"
#include "SVDTs.h"
#include "SVExportCSV.h"
#include "SVList.h"
#include "SVPeople2.h"
#include "SVPeople2UI.h"
#include "SVSCs.h"
#include "SVTKWText.h"
#include "SVTP.h"
#include "TreeGridView.h"

#include <QAction>

namespace {

// Keeps the order and any duplicates of the list it is given.
QStringList IDTexts(const QList<qint64>& IDs)
{
    QStringList texts;
    for (qint64 id : IDs)
        texts.append(QString::number(id));
    return texts;
}

// The rows a picker hands back: checked rows, else its focused row.
QList<qint64> Tags(const QList<TSVChosenRow>& Rows)
{
    QList<qint64> tags;
    for (const TSVChosenRow& row : Rows)
        tags.append(row.Tag);
    return tags;
}

QString NotAPersonText(const QString& Name)
{
    return SingleQuoted(Name) + QStringLiteral(" is not a Person.");
}

}  // namespace

// Being a child of the form, this object is deleted with it at the latest, so the form_ reference
// does not outlive its target in normal use. Handlers are registered here for the export and the
// two clone methods; the other commands sent from this class register none here.
TSVPeople2Bulk::TSVPeople2Bulk(TSVPeople2UIFrm& Form) : QObject(&Form), form_(Form)
{
    ConnectItems();
    form_.SetReplyHandler(TKWMethod::MethodExportPeople,
                          [this](const QString& text, const QStringList& headers, int id) {
                              ExportReplied(text, headers, id);
                          });
    form_.SetReplyHandler(TKWMethod::MethodCloneSettings_SearchOptions,
                          [this](const QString&, const QStringList&, int) {
                              CloneReplied(QStringLiteral("Search Options successfully cloned"));
                          });
    form_.SetReplyHandler(TKWMethod::MethodCloneSettings_CustomSearchForm,
                          [this](const QString&, const QStringList&, int) {
                              CloneReplied(QStringLiteral("Custom Search Form successfully cloned"));
                          });
}

// The add and remove pairs, like set and clear, share one handler and differ in its flag. The
// numbers given to LayoutDynafolderingClick select its question and are also sent to the server,
// so they cannot be renumbered freely.
void TSVPeople2Bulk::ConnectItems()
{
    connect(form_.PUMAssociationsAdd, &QAction::triggered, this, [this] { AssociationsClick(true); });
    connect(form_.PUMAssociationsRemove, &QAction::triggered, this, [this] { AssociationsClick(false); });
    connect(form_.PUMSecurityFlagsAdd, &QAction::triggered, this, [this] { SecurityFlagsClick(true); });
    connect(form_.PUMSecurityFlagsRemove, &QAction::triggered, this, [this] { SecurityFlagsClick(false); });
    connect(form_.PUM_EFExclude_Set, &QAction::triggered, this, [this] { HiddenClassificationsClick(true); });
    connect(form_.PUM_EFExclude_Clear, &QAction::triggered, this, [this] { HiddenClassificationsClick(false); });
    connect(form_.PUMLO_DF_EnabledWithRootDFGrouping, &QAction::triggered, this,
            [this] { LayoutDynafolderingClick(0); });
    connect(form_.PUMLO_DF_EnabledWithoutRootDFGrouping, &QAction::triggered, this,
            [this] { LayoutDynafolderingClick(1); });
    connect(form_.PUMLO_DF_Disabled, &QAction::triggered, this, [this] { LayoutDynafolderingClick(2); });
    connect(form_.PUMCloneSettingsSearchOptions, &QAction::triggered, this,
            [this] { CloneSettingsClick(TKWMethod::MethodCloneSettings_SearchOptions); });
    connect(form_.PUMCloneSettingsCustomSearchForm, &QAction::triggered, this,
            [this] { CloneSettingsClick(TKWMethod::MethodCloneSettings_CustomSearchForm); });
    connect(form_.PUMExportPeople, &QAction::triggered, this, &TSVPeople2Bulk::ExportPeopleClick);
}

// A unit is never a target, not even one with nothing under it: the settings are a person's.
bool TSVPeople2Bulk::IsPerson(const QModelIndex& Row) const
{
    return form_.FTV->grid()->row(Row).imageIndex == kPeoplePersonKind;
}

// Units among the checked rows are passed over: two persons and a unit checked give two IDs. The
// focused row is used only if no shown row is checked.
std::optional<TSVPeopleTargets> TSVPeople2Bulk::PersonTargets() const
{
    const TreeGridModel* grid = form_.FTV->grid();
    TSVPeopleTargets targets;
    for (const QModelIndex& row : form_.FTV->shownRows()) {
        if (!grid->isChecked(row))
            continue;
        // Set before the kind is tested, so a checked unit alone does not fall back to the focused
        // person. It leaves the ID list empty and ends in the warning below.
        targets.Checked = true;
        if (IsPerson(row))
            targets.IDs.append(grid->tag(row));
    }
    if (!targets.Checked) {
        if (const QModelIndex focused = form_.FocusedRow(); focused.isValid() && IsPerson(focused))
            targets.IDs.append(grid->tag(focused));
    }
    if (targets.IDs.isEmpty()) {
        platform::Dialogs::tell(platform::DialogIcon::Warning, QStringLiteral("No Person is selected."), &form_);
        return std::nullopt;
    }
    return targets;
}

// Stricter than PersonTargets: a checked row that is not a person ends the command and is named in
// the message, so a mixed selection is refused whole instead of being cut down to its persons.
std::optional<TSVPeopleTargets> TSVPeople2Bulk::CheckedPersons() const
{
    const TreeGridModel* grid = form_.FTV->grid();
    TSVPeopleTargets targets;
    for (const QModelIndex& row : form_.FTV->shownRows()) {
        if (!grid->isChecked(row))
            continue;
        if (!IsPerson(row)) {
            platform::Dialogs::tell(platform::DialogIcon::Critical,
                                    NotAPersonText(grid->cell(row, kPeopleNameColumn)), &form_);
            return std::nullopt;
        }
        targets.Checked = true;
        targets.IDs.append(grid->tag(row));
    }
    if (!targets.Checked) {
        const QModelIndex focused = form_.FocusedRow();
        if (!focused.isValid())
            return std::nullopt;
        targets.IDs.append(grid->tag(focused));
    }
    return targets;
}

// Checked decides between a count and a name. With three rows checked the text ends in "3 Selected
// People"; with none checked it is One followed by the focused row's quoted name. The name is read
// from the grid at the time of the call, so unchecked targets need a focused row still in place.
QString TSVPeople2Bulk::ManyOrOne(const TSVPeopleTargets& Targets, const QString& Many, const QString& One) const
{
    if (Targets.Checked)
        return Many + QString::number(form_.ShownCheckedCount()) + QStringLiteral(" Selected People");
    return One + SingleQuoted(form_.FTV->grid()->cell(form_.FocusedRow(), kPeopleNameColumn));
}

// Gives the target wording without a leading verb, for use in the middle of a progress message.
QString TSVPeople2Bulk::Whom(const TSVPeopleTargets& Targets) const
{
    return ManyOrOne(Targets, QString(), QStringLiteral("Person "));
}

// Shared by the association and security flag commands, which differ only in method and wording.
void TSVPeople2Bulk::SendPicked(TKWMethod Method, const QString& MethodText, const QString& Doing,
                                const TSVPeopleTargets& Targets, const QList<qint64>& Picked)
{
    TSVPeopleCommand command;
    command.Method = Method;
    command.MethodText = MethodText;
    // The plural follows the number of picked items, not of persons: one flag for five persons
    // stays singular.
    command.ActiveMsg = Doing + PluralSuffix(Picked.size()) +
                        QStringLiteral(" - Waiting On Reply...");
    // The persons to change go first and the picked items second, each as a single parameter.
    // Persons 4 and 7 with item 12 give "4,7" and "12".
    command.PostParams = {IDTexts(Targets.IDs).join(u','), WriteCommaText(IDTexts(Picked))};
    form_.SendCommand(command);
}

// The same picker serves adding and removing, and Add matters only once the choice is made.
// Leaving the picker with anything but OK sends nothing.
void TSVPeople2Bulk::AssociationsClick(bool Add)
{
    const std::optional<TSVPeopleTargets> targets = PersonTargets();
    if (!targets)
        return;
    TSVPeople2 picker(nullptr);
    // Set before the picker opens, under a key made from both object names, so its settings are
    // tied to this window.
    picker.UI.Settings.RegKeyPath = ApplicationKey(form_.objectName(), picker.objectName());
    if (picker.EnumPeople2(form_.TP, QString(), true, true) != mrOk)
        return;
    QList<qint64> picked;
    // The rows are read while the local picker still exists. Their kind is not looked at, so
    // departments and organizations can be picked as well as persons.
    for (const TSVPeopleChosenRow& row : ChosenPeopleRows(picker.Items()))
        picked.append(row.Tag);
    if (Add)
        SendPicked(TKWMethod::MethodAddAssociation, QStringLiteral("Add Association"),
                   QStringLiteral("Adding Association"), *targets, picked);
    else
        SendPicked(TKWMethod::MethodRemoveAssociation, QStringLiteral("Remove Association"),
                   QStringLiteral("Removing Association"), *targets, picked);
}

// Follows the same course as AssociationsClick, with the list of security flags as its picker.
void TSVPeople2Bulk::SecurityFlagsClick(bool Add)
{
    const std::optional<TSVPeopleTargets> targets = PersonTargets();
    if (!targets)
        return;
    TSVSCs picker(nullptr);
    picker.UI.Settings.RegKeyPath = ApplicationKey(form_.objectName(), picker.objectName());
    if (picker.EnumSCs(form_.TP, QString(), true, true) != mrOk)
        return;
    const QList<qint64> picked = Tags(ChosenRows(picker.Items(), true));
    if (Add)
        SendPicked(TKWMethod::MethodAddSC, QStringLiteral("Add Security Flag"), QStringLiteral("Adding Security Flag"),
                   *targets, picked);
    else
        SendPicked(TKWMethod::MethodRemoveSC, QStringLiteral("Remove Security Flag"),
                   QStringLiteral("Removing Security Flag"), *targets, picked);
}

// A Set for which nothing was picked asks the Clear question and clears.
void TSVPeople2Bulk::HiddenClassificationsClick(bool Set)
{
    const std::optional<TSVPeopleTargets> targets = PersonTargets();
    if (!targets)
        return;
    QList<qint64> classifications;
    if (Set) {
        const auto picker = std::make_unique<TSVDTs>(&form_);
        picker->UI.Settings.RegKeyPath = ApplicationKey(form_.objectName(), picker->objectName());
        // Cancelling ends the command here. That keeps it apart from an OK with nothing chosen,
        // which goes on with an empty list and therefore clears.
        if (picker->EnumDTsByClassification(form_.TP, true, 0, true, true, true) != mrOk)
            return;
        for (const TSVDTChosenRow& row : ChosenDTRows(picker->Items(), TSVDTRowKind::Classification, true))
            classifications.append(row.Key.ID);
    }
    // The wording follows the list and not the menu item, so the question states what will really
    // be sent.
    const QString verb = classifications.isEmpty() ? QStringLiteral("Clear") : QStringLiteral("Set");
    const QString question = verb + QStringLiteral(" Hidden Classifications of ") +
                             ManyOrOne(*targets, QString(), QStringLiteral("Person ")) + u'?';
    if (!platform::Dialogs::askYesNo(question, &form_))
        return;
    TSVPeopleCommand command;
    command.Method = TKWMethod::MethodModifyPerson_EF_Exclude;
    command.MethodText = QStringLiteral("Modify Person EF_Exclude");
    command.ActiveMsg = QStringLiteral("Modifying Hidden Classifications of ") + Whom(*targets) +
                        QStringLiteral(" - Waiting On Reply...");
    // Each person is a parameter of its own here, unlike in SendPicked, where the IDs are joined
    // into one.
    command.PostParams = IDTexts(targets->IDs);
    // The classifications travel in a header, apart from the persons. IDs 3 and 9 give
    // "EF_Exclude: 3,9"; an empty list leaves no value after the colon.
    command.RequestHeaders = {QStringLiteral("EF_Exclude: ") + WriteCommaText(IDTexts(classifications))};
    form_.SendCommand(command);
}

// Operation must be 0, 1 or 2, as it indexes both text arrays without a check: 0 includes the root
// grouping, 1 excludes it and 2 disables the layout dynafoldering.
void TSVPeople2Bulk::LayoutDynafolderingClick(int Operation)
{
    const std::optional<TSVPeopleTargets> targets = PersonTargets();
    if (!targets)
        return;
    static const QString kMany[] = {
        QStringLiteral("Include Root Dynafolder Grouping in Layout Dynafoldering of "),
        QStringLiteral("Exclude Root Dynafolder Grouping in Layout Dynafoldering of "),
        QStringLiteral("Disable Layout Dynafoldering of "),
    };
    static const QString kOne[] = {
        QStringLiteral("Include Root Dynafolder Grouping in Layout Dynafoldering for Person "),
        QStringLiteral("Exclude Root Dynafolder Grouping in Layout Dynafoldering for Person "),
        QStringLiteral("Disable Layout Dynafoldering for Person "),
    };
    // Operation 2 with three rows checked asks "Disable Layout Dynafoldering of 3 Selected
    // People?". The array entries end in a space because the count or name is appended directly.
    const QString question = ManyOrOne(*targets, kMany[Operation], kOne[Operation]) + u'?';
    if (!platform::Dialogs::askYesNo(question, &form_))
        return;
    TSVPeopleCommand command;
    command.Method = TKWMethod::MethodModifyPerson_LO_DF;
    command.MethodText = QStringLiteral("Modify Person LO_DF");
    command.ActiveMsg = QStringLiteral("Modifying Layout Dynafolder Setting of ") + Whom(*targets) +
                        QStringLiteral(" - Waiting On Reply...");
    command.PostParams = IDTexts(targets->IDs);
    // The number that chose the question is sent unchanged, so the order of the texts and the
    // server's operations must stay in step.
    command.RequestHeaders = {QStringLiteral("LO_DF_Op: ") + QString::number(Operation)};
    form_.SendCommand(command);
}

// The source of the settings is the signed-in user, whom the server knows from the login.
void TSVPeople2Bulk::CloneSettingsClick(TKWMethod Method)
{
    const std::optional<TSVPeopleTargets> targets = CheckedPersons();
    if (!targets)
        return;
    // Any method other than the search options is worded as the custom search form, so a third
    // kind of clone would need its own text here and its own reply handler in the constructor.
    const bool searchOptions = Method == TKWMethod::MethodCloneSettings_SearchOptions;
    const QString what = searchOptions ? QStringLiteral("Search Options") : QStringLiteral("Custom Search Form");
    TSVPeopleCommand command;
    command.Method = Method;
    command.MethodText = QStringLiteral("Clone Settings - ") + what;
    const QString cloning = QStringLiteral("Cloning ") + what + QStringLiteral(" to ");
    // Both forms take the same beginning, so a single target is shown by its quoted name without
    // the word Person before it.
    command.ActiveMsg = ManyOrOne(*targets, cloning, cloning) + QStringLiteral(" - Waiting On Reply...");
    command.PostParams = IDTexts(targets->IDs);
    form_.SendCommand(command);
}

// Shared by both clone handlers, which ignore the reply's content and supply only the finished
// text.
void TSVPeople2Bulk::CloneReplied(const QString& Done)
{
    platform::Dialogs::tell(platform::DialogIcon::Information, Done, &form_);
}

// Takes no targets: checked and focused rows are not consulted and no person IDs are put into the
// command.
void TSVPeople2Bulk::ExportPeopleClick()
{
    const QString path = ChooseCSVExportFile(&form_, QStringLiteral("Export People to CSV..."),
                                             QStringLiteral("CSV Document (*.csv)"), ExportFileName);
    if (path.isEmpty())
        return;
    // Kept in the object because the file is written only when the reply arrives, in
    // ExportReplied. The next export passes it to the file dialog again.
    ExportFileName = path;
    TSVPeopleCommand command;
    command.Method = TKWMethod::MethodExportPeople;
    command.ActiveMsg = QStringLiteral("Requesting People - Waiting On Reply...");
    form_.SendCommand(command);
}

// The record ID in field 0 is the server's own and stays out of the file. The file is replaced
// only when it is written whole; a reply without rows, empty or marked empty, leaves it as it was.
void TSVPeople2Bulk::ExportReplied(const QString& ResponseText, const QStringList& ResponseHeaders, int ID)
{
    const ListReply reply = ReadListReply(ResponseText);
    // Tested before the file is touched, so a reply without people ends in the form's message and
    // not in an empty file.
    if (reply.isEmpty()) {
        form_.ReportNoPeople(ID);
        return;
    }
    QList<QStringList> rows;
    rows.reserve(reply.size());
    // Copying starts at field 1: a row of 15, Ann and Sales is written as Ann and Sales.
    for (const ListReplyRow& row : reply)
        rows.append(row.toStringList(1));
    // A failed write ends here, so neither the success report nor the owner's notification follows
    // it.
    if (!WriteCSVExport(&form_, ExportFileName, rows))
        return;
    ReportCSVExport(&form_, ExportFileName);
    // The owner receives the reply as it came, with the record IDs that were left out of the file.
    form_.NotifyOwner(ResponseText, ResponseHeaders);
}
