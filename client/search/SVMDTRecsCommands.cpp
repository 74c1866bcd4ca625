#include "SVMDTRecsCommands.h"

#include "ProcessMessages.h"
#include "RWFsFrm.h"
#include "RavelbookCatFrm.h"

#include "CommaText.h"
#include "Dialogs.h"
#include "SVDTs.h"
#include "SVGuest.h"
#include "SVGuests.h"
#include "SVList.h"
#include "SVRecordFamily.h"
#include "SVTKWFiles.h"
#include "SVTKWProfiles.h"
#include "SVTKWRegistry.h"
#include "SVTKWShellOpen.h"
#include "SVTKWText.h"
#include "SVTP.h"
#include "TreeGridView.h"
#include "WindowMessages.h"

#include <QAction>
#include <QCursor>
#include <QDir>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QMenu>
#include <QRegularExpression>

Q_LOGGING_CATEGORY(lcMDTRecsCommands, "stavlin.client.mdtrecs.commands")

namespace {

const QString kIdle = QStringLiteral("Idle...");
const QString kUnassignedMDT = QStringLiteral("[Unassigned MDT]");
constexpr int kMarkedGuest = 1;

QString Plural(qint64 Count)
{
    return PluralSuffix(Count, false, false, false);
}

QString Title()
{
    return QGuiApplication::applicationDisplayName();
}

QString ClientKey()
{
    return QStringLiteral("Software\\Tolvaine\\") + Title();
}

QString CopyJobsFolder()
{
    return QDir(GetSpecialFolderPath(TKWSpecialFolder::Documents)).filePath(Title() + QStringLiteral(" Copy Jobs"));
}

// "... for 3 Selected Records" or "... for Record #12".
QString ForChosen(const QString& Lead, qint64 Count, const QString& ID)
{
    return Count > 0 ? Lead + QString::number(Count) + QStringLiteral(" Selected Record") + Plural(Count)
                     : Lead.chopped(1) + QStringLiteral(" Record #") + ID;
}

}  // namespace

QString RavelbookDownloadFolder(bool CopyJob, const QString& FileName)
{
    if (CopyJob) {
        const QString name = PlainFileName(FileName);
        if (name.startsWith(u'_'))
            return QDir(CopyJobsFolder()).filePath(kUnassignedMDT);
        // The part names a folder of its own: never one that leads out of the copy jobs' folder.
        const QString part = PlainFileName(name.section(u'_', 0, 0));
        if (part.isEmpty())
            return QString();
        return QDir(CopyJobsFolder()).filePath(part);
    }
    const QString host = PlainFileName(CurrentProfile.Host);
    const QString database = PlainFileName(CurrentProfile.DB);
    if (host.isEmpty() || database.isEmpty())
        return QString();
    return QDir(GetSpecialFolderPath(TKWSpecialFolder::Documents))
        .filePath(Title() + QStringLiteral("/Ravelbook/") + host + u'/' + database);
}

TSVMDTRecsCommands::TSVMDTRecsCommands(const TMDTRecsCommandItems& Items, TMDTRecsCommandsHost Host)
    : QObject(Host.Window), items_(Items), host_(std::move(Host))
{
    ChoosePrinter = [this](const QString& Title) { return ChooseDialogPrinter(Title, host_.Window); };
    connect(items_.SourceDocuments, &QAction::triggered, this, &TSVMDTRecsCommands::PUMSourceDocsClick);
    connect(items_.PrintBarcodes, &QAction::triggered, this, &TSVMDTRecsCommands::PUMPrintBarcodesClick);
    connect(items_.ExecuteRecordWorkflow, &QAction::triggered, this,
            &TSVMDTRecsCommands::PUMExecuteRecordWorkflowClick);
    connect(items_.AssignExistingGuest, &QAction::triggered, this, &TSVMDTRecsCommands::PUMAssignGuestClick);
    connect(items_.AssignNewGuest, &QAction::triggered, this, &TSVMDTRecsCommands::PUMAssignNewGuestClick);
    for (QMenu* menu : {items_.MergeToRavelbook, items_.CopyJob}) {
        const bool copyJobs = menu == items_.CopyJob;
        connect(menu->actions().value(0), &QAction::triggered, this,
                [this, copyJobs] { PUMRavelbookCatClick(copyJobs); });
    }
}

TSVMDTRecsCommands::~TSVMDTRecsCommands() = default;

QStringList TSVMDTRecsCommands::CommandSelection() const
{
    if (host_.FTV->grid()->checkCounts().rows > 0)
        return host_.CheckedIDs();
    const QString focused = host_.FocusedID();
    return focused.isEmpty() ? QStringList() : QStringList{focused};
}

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
    for (QMenu* menu : {items_.MergeToRavelbook, items_.CopyJob}) {
        const QList<QAction*> actions = menu->actions();
        for (qsizetype item = 2; item < actions.size(); ++item)
            delete actions.at(item);
    }
    for (const QString& line : Rows) {
        const QStringList ravelbook = ReadCommaText(line);
        QMenu* menu = ravelbook.value(2) == u"1" ? items_.CopyJob : items_.MergeToRavelbook;
        QAction* item = menu->addAction(QStringLiteral("...") + ravelbook.value(1));
        const qint64 id = ravelbook.value(0).trimmed().toLongLong();
        item->setData(id);
        connect(item, &QAction::triggered, this, [this, id] { PUMMergeToRavelbookSubmenuClick2(id); });
    }
}

// ---- Requests and replies ----

void TSVMDTRecsCommands::Send(const QString& ActiveMsg, TKWMethod Method, const QString& MethodText,
                              const QStringList& Headers, const QStringList& Params)
{
    TSVTP& tp = *host_.TP;
    tp.UI.Display = false;
    tp.UI.Hourglass = true;
    tp.UI.Parent.ActiveMsg = ActiveMsg;
    tp.UI.Parent.IdleMsg = kIdle;
    tp.Server.Method = Method;
    tp.Server.MethodText = MethodText;
    tp.Server.RequestHeaders = Headers;
    tp.PostParams = Params;
    tp.GetData();
}

bool TSVMDTRecsCommands::TPComplete(const QString& ResponseText, const QStringList& ResponseHeaders)
{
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
    if (host_.TP->Server.Method != TKWMethod::MethodDownloadRavelbook)
        return false;
    DocTPFailure(StatusText, StatusCode, ID);
    return true;
}

void TSVMDTRecsCommands::TPCancelled()
{
    if (host_.TP->Server.Method == TKWMethod::MethodDownloadRavelbook) {
        qCInfo(lcMDTRecsCommands) << "Ravelbook download cancelled at" << files_.value(fileIndex_);
        ForgetDownloads();
    }
}

// ---- Source documents ----

void TSVMDTRecsCommands::PUMSourceDocsClick()
{
    const QString ids = WriteCommaText(CommandSelection());
    TKWRegSetValueString(platform::RegistryRoot::CurrentUser, ClientKey(), kSourceDocsMDTIDValue.toString(), ids);
    const QString client = TKWRegGetValueString(platform::RegistryRoot::CurrentUser,
                                                ClientKey() + QStringLiteral("\\ShellEx"), kClientHwndValue.toString());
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
    QStringList types;
    {
        TSVDTs picker(host_.Window);
        picker.setObjectName(QStringLiteral("BCDTs"));
        picker.UI.Settings.RegKeyPath = ApplicationKey(host_.Window->objectName(), picker.objectName());
        if (picker.EnumDTsByClassification(host_.TP, true, 0, true, true, false) != mrOk)
            return;
        for (const TSVDTChosenRow& row : ChosenDTRows(picker.Items(), TSVDTRowKind::DocumentType, true))
            types.append(QString::number(row.Tag));
    }
    if (types.isEmpty())
        return;
    Send(ForChosen(QStringLiteral("Requesting Barcode Data for "), count, selection.value(0))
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
    auto* chooser = new TRWFsFrm(host_.Window);
    RWFs = chooser;
    Send(QStringLiteral("Requesting Record Workflows - Waiting On Reply..."), TKWMethod::MethodEnumRWFs,
         QStringLiteral("Enum RWFs"), {}, {});
    const bool ok = chooser->exec() == QDialog::Accepted;
    const std::optional<qint64> workflow = chooser->FocusedWorkflowID();
    delete chooser;
    if (!ok || !workflow)
        return;
    Send(QStringLiteral("Executing Record Workflows - Waiting On Reply..."), TKWMethod::MethodExecuteRWF,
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
        if (focused.isValid())
            guestID = QString::number(guests.Items()->grid()->tag(focused.siblingAtColumn(0)));
    }
    if (guestID.isEmpty())
        return;
    Send(QStringLiteral("Assigning Guest to Record #") + id + QStringLiteral(" - Waiting On Reply..."),
         TKWMethod::MethodAddGuestMDTAssociation, QStringLiteral("Add Guest MDT Association"), {}, {guestID, id});
}

void TSVMDTRecsCommands::GuestAssociatedReply(const QString& ResponseText)
{
    MarkGuest(ResponseText.trimmed());
}

void TSVMDTRecsCommands::MarkGuest(const QString& ID)
{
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
    const QStringList selection = CommandSelection();
    if (selection.isEmpty())
        return;
    const qsizetype n = selection.size();
    Send(QStringLiteral("Requesting Ravelbind for ") + QString::number(n) + u' ' + host_.MDTName() + Plural(n)
             + QStringLiteral(" - Waiting On Reply..."),
         TKWMethod::MethodMergeToRavelbook, QStringLiteral("Merge To Ravelbook"),
         {QStringLiteral("ID: ") + QString::number(RavelbookID), QStringLiteral("MDTIDs: ") + WriteCommaText(selection)},
         {});
}

void TSVMDTRecsCommands::PUMRavelbookCatClick(bool CopyJobs)
{
    if (!RavelbookCatFrm) {
        qCWarning(lcMDTRecsCommands) << "The Ravelbooks by category window does not exist";
        return;
    }
    const qint64 chosen = ChooseRavelbookByCategory(*RavelbookCatFrm, *host_.TP, CopyJobs, QCursor::pos());
    if (chosen >= 1)
        PUMMergeToRavelbookSubmenuClick2(chosen);
}

void TSVMDTRecsCommands::MergeReply(const QString& ResponseText, const QStringList& ResponseHeaders)
{
    const bool copyJob = ResponseHeaderValue(ResponseHeaders, u"CopyJob_Enabled").trimmed() == u"1";
    if (copyJob) {
        const int path = ResponseHeaderValue(ResponseHeaders, u"CopyJob_Path").trimmed().toInt();
        if (path == 1 || path == 2) {
            const QString size = ResponseHeaderValue(ResponseHeaders, u"CopyJob_Size").trimmed();
            platform::Dialogs::tell(platform::DialogIcon::Information,
                                    size + QStringLiteral(" document") + Plural(size.toLongLong())
                                        + (path == 1 ? QStringLiteral(" successfully copied to Network Path ")
                                                     : QStringLiteral(" successfully copied to Server Path "))
                                        + u'\'' + ResponseHeaderValue(ResponseHeaders, u"CopyJob_PathDir") + u'\'',
                                    host_.Window);
            return;
        }
    }
    QStringList files;
    QStringList refused;
    for (const QString& line : ResponseText.split(QRegularExpression(QStringLiteral("\r?\n")), Qt::SkipEmptyParts)) {
        // The server names the files and their folders: a name that would lead out of the
        // download folder is never used.
        if (PlainFileName(line) == line && !RavelbookDownloadFolder(copyJob, line).isEmpty())
            files.append(line);
        else
            refused.append(line);
    }
    if (!refused.isEmpty()) {
        qCWarning(lcMDTRecsCommands) << "Ravelbook files not downloaded, their names are no plain file names:" << refused;
        platform::Dialogs::warnTopMost(QStringLiteral("These files cannot be saved under the names the server gave "
                                                      "them and were not downloaded:  ")
                                       + refused.join(QStringLiteral(", ")));
    }
    if (files.isEmpty()) {
        qCInfo(lcMDTRecsCommands) << "The merge named no file to download";
        return;
    }
    sessionID_ = ResponseHeaderValue(ResponseHeaders, u"SessionID");
    files_ = files;
    copyJob_ = copyJob;
    downloadFolder_ = RavelbookDownloadFolder(copyJob, files_.first());
    RequestFile(0);
}

void TSVMDTRecsCommands::RequestFile(int Index)
{
    fileIndex_ = Index;
    const QString name = files_.at(Index);
    if (copyJob_)
        downloadFolder_ = RavelbookDownloadFolder(true, name);
    if (!QDir().mkpath(downloadFolder_)) {
        platform::Dialogs::warnTopMost(QStringLiteral("The folder '") + downloadFolder_
                                       + QStringLiteral("' could not be created; nothing more is downloaded."));
        ForgetDownloads();
        return;
    }
    TSVTP& tp = *host_.TP;
    tp.UI.Display = true;
    tp.UI.Hourglass = false;
    tp.UI.Caption = Title() + (copyJob_ ? QStringLiteral(" Copy Job Document Download") : QStringLiteral(" Ravelbook Download"));
    tp.UI.Parent.ActiveMsg = (copyJob_ ? QStringLiteral("Downloading Copy Job Document '") : QStringLiteral("Downloading Ravelbook '"))
                           + name + QStringLiteral("' (") + QString::number(Index + 1) + QStringLiteral(" / ")
                           + QString::number(files_.size()) + QStringLiteral(")...");
    tp.UI.Parent.IdleMsg = kIdle;
    tp.Server.Method = TKWMethod::MethodDownloadRavelbook;
    tp.Server.MethodText = QStringLiteral("Download Ravelbook");
    tp.SaveAs.Filename = QDir(downloadFolder_).filePath(name);
    tp.SaveAs.ExecuteOnComplete = false;
    tp.SaveAs.DeleteOnCancel = true;
    tp.SaveAs.DeleteOnError = true;
    tp.Server.RequestHeaders = {QStringLiteral("SessionID: ") + sessionID_, QStringLiteral("Filename: ") + name,
                                QStringLiteral("CopyJob: ") + (copyJob_ ? u'1' : u'0')};
    tp.PostParams.clear();
    tp.GetFile();
}

void TSVMDTRecsCommands::DownloadReply(const QStringList& ResponseHeaders)
{
    if (files_.isEmpty())
        return;
    copyJob_ = ResponseHeaderValue(ResponseHeaders, u"CopyJob").trimmed() == u"1";
    if (fileIndex_ + 1 < files_.size()) {
        RequestFile(fileIndex_ + 1);
        return;
    }
    ShellOpenFolder(copyJob_ ? CopyJobsFolder() : downloadFolder_);
    ForgetDownloads();
}

void TSVMDTRecsCommands::DocTPFailure(const QString& StatusText, int StatusCode, int ID)
{
    ForgetDownloads();
    platform::MessageBoxRequest box;
    box.title = Title();
    box.text = QStringLiteral("An error occurred while attempting to download the requested document - ")
             + QString::number(StatusCode) + QStringLiteral(" (") + QString::number(ID) + QStringLiteral("):  ")
             + StatusText;
    box.icon = platform::DialogIcon::Warning;
    box.topMost = true;
    box.parent = host_.Window;
    platform::Dialogs::messageBox(box);
}

void TSVMDTRecsCommands::ForgetDownloads()
{
    files_.clear();
    sessionID_.clear();
    fileIndex_ = 0;
}
