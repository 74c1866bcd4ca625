/*
 * Runs the record menu's commands: a click collects record IDs, asks the user for whatever else is
 * needed, and sends a request through the host's SendCommand. The reply arrives later on the same
 * request component, and TPComplete tells which command it belongs to by the method that component
 * still holds. Merging is a chain: its reply starts the downloads, whose replies and failures come
 * back through here as well. The window, grid and request component are borrowed through the host
 * and not owned.
 */
#include "SVMDTRecsCommands.h"

#include "MainReplies.h"
#include "ProcessMessages.h"
#include "RWFsFrm.h"
#include "RavelbookDownload.h"
#include "RavelbookCatFrm.h"

#include "CommaText.h"
#include "Dialogs.h"
#include "SVDTs.h"
#include "SVGuest.h"
#include "SVGuests.h"
#include "SVList.h"
#include "SVRecordFamily.h"
#include "SVTKWProfiles.h"
#include "SVTKWRegistry.h"
#include "SVTKWShellOpen.h"
#include "SVTKWText.h"
#include "SVTP.h"
#include "TreeGridView.h"
#include "WindowMessages.h"

#include <QAction>
#include <QCursor>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QMenu>

Q_LOGGING_CATEGORY(lcMDTRecsCommands, "stavlin.client.mdtrecs.commands")

namespace {

// Image index given to a row whose record has a guest. The records window draws rows with index 1
// bold and black, so this must stay equal to the number its cell style tests.
constexpr int kMarkedGuest = 1;

QString Title()
{
    return QGuiApplication::applicationDisplayName();
}

QString ClientKey()
{
    return QStringLiteral("Software\\Tolvaine\\") + Title();
}

// "... for 3 Selected Records" or "... for Record #12".
QString ForChosen(const QString& Lead, qint64 Count, const QString& ID)
{
    // Lead must end in a blank. The count follows that blank directly, while the single-record
    // form cuts it off because " Record #" brings its own.
    return Count > 0 ? Lead + QString::number(Count) + QStringLiteral(" Selected Record") + PluralSuffix(Count)
                     : Lead.chopped(1) + QStringLiteral(" Record #") + ID;
}

}  // namespace

// Host.Window is read for the parent before Host is moved into host_, and download_ takes its
// request component from host_. So host_ must stay declared ahead of download_ in the class.
TSVMDTRecsCommands::TSVMDTRecsCommands(const TMDTRecsCommandItems& Items, TMDTRecsCommandsHost Host)
    : QObject(Host.Window), items_(Items), host_(std::move(Host)), download_(*host_.TP)
{
    // A public function object, so a caller can put another way of choosing a printer in its
    // place.
    ChoosePrinter = [this](const QString& Title) { return ChooseDialogPrinter(Title, host_.Window); };
    connect(items_.SourceDocuments, &QAction::triggered, this, &TSVMDTRecsCommands::PUMSourceDocsClick);
    connect(items_.PrintBarcodes, &QAction::triggered, this, &TSVMDTRecsCommands::PUMPrintBarcodesClick);
    connect(items_.ExecuteRecordWorkflow, &QAction::triggered, this,
            &TSVMDTRecsCommands::PUMExecuteRecordWorkflowClick);
    connect(items_.AssignExistingGuest, &QAction::triggered, this, &TSVMDTRecsCommands::PUMAssignGuestClick);
    connect(items_.AssignNewGuest, &QAction::triggered, this, &TSVMDTRecsCommands::PUMAssignNewGuestClick);
    // The first action of each submenu is its "Categories" item. The window has to add it before
    // making this object, because value(0) of an empty list is null and would leave nothing to
    // connect.
    for (QMenu* menu : {items_.MergeToRavelbook, items_.CopyJob}) {
        const bool copyJobs = menu == items_.CopyJob;
        connect(menu->actions().value(0), &QAction::triggered, this,
                [this, copyJobs] { PUMRavelbookCatClick(copyJobs); });
    }
}

TSVMDTRecsCommands::~TSVMDTRecsCommands() = default;

QStringList TSVMDTRecsCommands::CommandSelection() const
{
    // Checks win over the focus: with records 5 and 7 checked and 9 focused, the result is 5 and
    // 7. The list is empty when nothing is checked or focused, and callers that send a request
    // test for that.
    if (host_.FTV->grid()->checkCounts().rows > 0)
        return host_.CheckedIDs();
    const QString focused = host_.FocusedID();
    return focused.isEmpty() ? QStringList() : QStringList{focused};
}

// Captions are rewritten even for items that end up hidden. The guest and Ravelbook items depend
// on a focused row, so checked rows alone do not show them.
void TSVMDTRecsCommands::PUMPopup()
{
    const QString id = host_.FocusedID();
    const bool focused = !id.isEmpty();
    const qint64 count = host_.FTV->grid()->checkCounts().rows;
    const bool chosen = focused || count > 0;
    items_.SourceDocuments->setVisible(chosen);
    items_.SourceDocuments->setText(ForChosen(QStringLiteral("Source Documents of "), count, id));
    items_.PrintBarcodes->setVisible(Title() == u"Tutorvale" && chosen);
    items_.PrintBarcodes->setText(ForChosen(QStringLiteral("&Print Barcodes for "), count, id));
    items_.ExecuteRecordWorkflow->setVisible(chosen);
    items_.ExecuteRecordWorkflow->setText(ForChosen(QStringLiteral("Execute Record Workflow for "), count, id));
    items_.AssignExistingGuest->setVisible(CurrentProfile.PortalManagement && focused);
    items_.AssignExistingGuest->setText(QStringLiteral("Assign Existing Guest to Record #") + id);
    items_.AssignNewGuest->setVisible(CurrentProfile.PortalManagement && focused);
    items_.AssignNewGuest->setText(QStringLiteral("Assign New Guest to Record #") + id);
    items_.MergeToRavelbook->menuAction()->setVisible(CurrentProfile.Ravelbind && focused);
    items_.CopyJob->menuAction()->setVisible(CurrentProfile.Ravelbind && focused);
}

void TSVMDTRecsCommands::RebuildRavelbookMenus(const QStringList& Rows)
{
    // Both menus share one handler: choosing a copy job sends the same merge request, with that
    // row's ID, as choosing a Ravelbook.
    RebuildRavelbookItems(*items_.MergeToRavelbook, *items_.CopyJob, Rows,
                          [this](qint64 ID) { PUMMergeToRavelbookSubmenuClick2(ID); });
}

// ---- Requests and replies ----

bool TSVMDTRecsCommands::TPComplete(const QString& ResponseText, const QStringList& ResponseHeaders)
{
    // The method is read from the request component, so it is the one last set there. False hands
    // the reply back to the window, which only logs it.
    switch (host_.TP->Server.Method) {
    case TKWMethod::MethodTutorvale_GetCoverSheetData:
        PrintCoverSheets(ReadCoverSheetData(ReadCommaText(ResponseText)), ChoosePrinter);
        return true;
    case TKWMethod::MethodEnumRWFs:
        // A chooser closed before the reply came has nothing to fill.
        if (RWFs)
            RWFs->ShowWorkflows(ResponseText);
        return true;
    case TKWMethod::MethodExecuteRWF:
        ExecuteWorkflowReply();
        return true;
    case TKWMethod::MethodAddGuestMDTAssociation:
        GuestAssociatedReply(ResponseText);
        return true;
    case TKWMethod::MethodMergeToRavelbook:
        MergeReply(ResponseText, ResponseHeaders);
        return true;
    case TKWMethod::MethodDownloadRavelbook:
        DownloadReply(ResponseHeaders);
        return true;
    default:
        return false;
    }
}

bool TSVMDTRecsCommands::TPFailure(const QString& StatusText, int StatusCode, int ID)
{
    // Downloads are singled out because a failed one must also end those still waiting.
    if (host_.TP->Server.Method != TKWMethod::MethodDownloadRavelbook)
        return false;
    DocTPFailure(StatusText, StatusCode, ID);
    return true;
}

void TSVMDTRecsCommands::TPCancelled()
{
    if (host_.TP->Server.Method == TKWMethod::MethodDownloadRavelbook) {
        qCInfo(lcMDTRecsCommands) << "Ravelbook download cancelled at" << download_.CurrentFile();
        download_.Stop();
    }
}

// ---- Source documents ----

void TSVMDTRecsCommands::PUMSourceDocsClick()
{
    // The IDs are stored in the registry before a main window is looked for, so they are there
    // even when none is found. A main window that is found also gets them in the message itself.
    const QString ids = WriteCommaText(CommandSelection());
    TKWRegSetValueString(platform::RegistryRoot::CurrentUser, ClientKey(), kSourceDocsMDTIDValue.toString(), ids);
    const QString client = TKWRegGetValueString(platform::RegistryRoot::CurrentUser,
                                                ClientKey() + QStringLiteral("\\ShellEx"), kClientHwndValue.toString());
    // An empty or "0" handle value means that no main window is published.
    if (client.isEmpty() || client == u"0") {
        qCWarning(lcMDTRecsCommands) << "No main window is published to show the source documents of" << ids;
    } else {
        platform::WindowMessage message{WM_SV_SOURCE_DOCS, 0, 0, {}};
        message.values.insert(kSourceDocsMDTIDValue.toString(), ids);
        platform::sendWindowMessage(client, message);
    }
    if (host_.CloseWindow)
        host_.CloseWindow();
}

// ---- Print barcodes ----

void TSVMDTRecsCommands::PUMPrintBarcodesClick()
{
    const QStringList selection = CommandSelection();
    if (selection.isEmpty())
        return;
    const qint64 count = host_.FTV->grid()->checkCounts().rows;
    // The picker lives in its own block, so it is destroyed before the request goes out; only the
    // chosen type tags are carried over.
    QStringList types;
    {
        TSVDTs picker(host_.Window);
        picker.setObjectName(QStringLiteral("BCDTs"));
        // The settings path is built from both object names, so the picker must be named before
        // this line.
        picker.UI.Settings.RegKeyPath = ApplicationKey(host_.Window->objectName(), picker.objectName());
        if (picker.EnumDTsByClassification(host_.TP, true, 0, true, true, false) != mrOk)
            return;
        for (const TSVDTChosenRow& row : ChosenDTRows(picker.Items(), TSVDTRowKind::DocumentType, true))
            types.append(QString::number(row.Tag));
    }
    if (types.isEmpty())
        return;
    // Record IDs travel in a header line and the document types as parameters. With no checked
    // rows count is 0 and the selection holds just the focused record, whose ID then appears in
    // the message.
    host_.SendCommand(ForChosen(QStringLiteral("Requesting Barcode Data for "), count, selection.value(0))
                          + QStringLiteral(" - Waiting on Reply..."),
                      TKWMethod::MethodTutorvale_GetCoverSheetData, QStringLiteral("Get Cover Sheet Data"),
                      {QStringLiteral("MDTID: ") + WriteCommaText(selection)}, types);
}

// ---- Record workflows ----

void TSVMDTRecsCommands::PUMExecuteRecordWorkflowClick()
{
    const QStringList selection = CommandSelection();
    if (selection.isEmpty())
        return;
    // The chooser has to exist before the request is sent: the reply arrives while exec() runs its
    // event loop, and TPComplete fills the chooser through RWFs.
    RWFs = new TRWFsFrm(host_.Window);
    host_.SendCommand(QStringLiteral("Requesting Record Workflows - Waiting On Reply..."), TKWMethod::MethodEnumRWFs,
                      QStringLiteral("Enum RWFs"), {}, {});
    const bool ok = RWFs->exec() == QDialog::Accepted;
    // The chooser goes with the records window when that closes meanwhile.
    if (!RWFs)
        return;
    // The choice is read before the chooser is deleted. Deleting it also clears RWFs, so a late
    // reply finds no chooser to fill.
    const std::optional<qint64> workflow = RWFs->FocusedWorkflowID();
    delete RWFs;
    if (!ok || !workflow)
        return;
    // Two parameters in this order: the workflow ID, then all record IDs as one comma text.
    host_.SendCommand(QStringLiteral("Executing Record Workflows - Waiting On Reply..."), TKWMethod::MethodExecuteRWF,
                      QStringLiteral("Execute RWF"), {}, {QString::number(*workflow), WriteCommaText(selection)});
}

void TSVMDTRecsCommands::ExecuteWorkflowReply()
{
    platform::Dialogs::tellTopMost(platform::DialogIcon::Information,
                                   QStringLiteral("Record Workflows executed successfully"), host_.Window);
}

// ---- Guests ----

void TSVMDTRecsCommands::PUMAssignGuestClick()
{
    const QString id = host_.FocusedID();
    if (id.isEmpty())
        return;
    QString guestID;
    {
        TSVGuests guests(host_.Window);
        guests.setObjectName(QStringLiteral("Guests"));
        guests.UI.Settings.RegKeyPath = ApplicationKey(host_.Window->objectName(), guests.objectName());
        guests.ParentMDTID = id;
        guests.MDTName = host_.MDTName();
        if (guests.EnumGuests(host_.TP, QString(), true, true) != mrOk)
            return;
        const QModelIndex focused = guests.Items()->currentIndex();
        // The guest's ID is the row's tag, not a cell text. If OK is pressed without a focused
        // guest, guestID stays empty and nothing is sent.
        if (focused.isValid())
            guestID = QString::number(guests.Items()->grid()->tag(focused.siblingAtColumn(0)));
    }
    if (guestID.isEmpty())
        return;
    host_.SendCommand(QStringLiteral("Assigning Guest to Record #") + id + QStringLiteral(" - Waiting On Reply..."),
                      TKWMethod::MethodAddGuestMDTAssociation, QStringLiteral("Add Guest MDT Association"), {},
                      {guestID, id});
}

void TSVMDTRecsCommands::GuestAssociatedReply(const QString& ResponseText)
{
    // The reply is taken as the ID of the record, not of the guest. It is trimmed because RowOfID
    // compares the text exactly.
    MarkGuest(ResponseText.trimmed());
}

void TSVMDTRecsCommands::MarkGuest(const QString& ID)
{
    // The record may have left the list since the request went out; then there is nothing to mark.
    const QModelIndex row = host_.RowOfID(ID);
    if (!row.isValid())
        return;
    host_.FTV->grid()->setImageIndex(row, kMarkedGuest);
    host_.FTV->viewport()->update();
}

void TSVMDTRecsCommands::PUMAssignNewGuestClick()
{
    const QString id = host_.FocusedID();
    if (id.isEmpty())
        return;
    // Made at the first use and kept for later ones; the window owns it. The settings below are
    // written at every use, so the current record type name is picked up.
    if (!guest_) {
        guest_ = new TSVGuest(host_.Window);
        guest_->setObjectName(QStringLiteral("Guest"));
        guest_->OnComplete = [this](const QString&, const QStringList&, int, TSVAction Action) {
            NewGuestComplete(int(Action));
        };
    }
    guest_->UI.Position.StayOnTop = true;
    guest_->UI.Caption = QStringLiteral("Create Guest");
    guest_->UI.Parent.ActiveMsg = QStringLiteral("Creating Guest - Waiting On Reply...");
    guest_->UI.Parent.IdleMsg.clear();
    guest_->UI.Settings.RegKeyPath = ApplicationKey(host_.Window->objectName(), guest_->objectName());
    guest_->MDTName = host_.MDTName();
    guest_->CreateGuest(id, host_.TP, true, true);
}

void TSVMDTRecsCommands::NewGuestComplete(int Action)
{
    if (Action == int(TSVAction::ActionCreate))
        MarkGuest(host_.FocusedID());
}

// ---- Ravelbooks ----

void TSVMDTRecsCommands::PUMMergeToRavelbookSubmenuClick2(qint64 RavelbookID)
{
    // Reached from the submenu items and from the category window alike, so the selection is read
    // here, at the moment of sending.
    const QStringList selection = CommandSelection();
    if (selection.isEmpty())
        return;
    const qsizetype n = selection.size();
    host_.SendCommand(QStringLiteral("Requesting Ravelbind for ") + QString::number(n) + u' ' + host_.MDTName()
                          + PluralSuffix(n) + QStringLiteral(" - Waiting On Reply..."),
                      TKWMethod::MethodMergeToRavelbook, QStringLiteral("Merge To Ravelbook"),
                      {QStringLiteral("ID: ") + QString::number(RavelbookID),
                       QStringLiteral("MDTIDs: ") + WriteCommaText(selection)},
                      {});
}

void TSVMDTRecsCommands::PUMRavelbookCatClick(bool CopyJobs)
{
    if (!RavelbookCatFrm) {
        qCWarning(lcMDTRecsCommands) << "The Ravelbooks by category window does not exist";
        return;
    }
    const qint64 chosen = ChooseRavelbookByCategory(*RavelbookCatFrm, *host_.TP, CopyJobs, QCursor::pos());
    // Anything below 1 counts as no choice.
    if (chosen >= 1)
        PUMMergeToRavelbookSubmenuClick2(chosen);
}

void TSVMDTRecsCommands::MergeReply(const QString& ResponseText, const QStringList& ResponseHeaders)
{
    const TRavelbookMerge merge = ReadRavelbookMerge(ResponseText, ResponseHeaders);
    // True means that the merge ends with what the user was told; only otherwise do its downloads
    // start.
    if (TellRavelbookMerge(merge, host_.Window))
        return;
    download_.Start(merge);
}

void TSVMDTRecsCommands::DownloadReply(const QStringList& ResponseHeaders)
{
    // Without a folder in the answer there is nothing to open.
    if (const std::optional<QString> folder = download_.Downloaded(ResponseHeaders))
        ShellOpenFolder(*folder);
}

void TSVMDTRecsCommands::DocTPFailure(const QString& StatusText, int StatusCode, int ID)
{
    // The downloads are ended before the user is told, so none carries on behind the message.
    download_.Stop();
    ShowDownloadFailure(host_.Window, StatusText, StatusCode, ID);
}
