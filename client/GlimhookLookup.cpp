/*
 * Looks up a copied or reported text on the server. WMGlimhookEdit and WMDrawClipboard store the
 * text in GlimhookText and show a popup built from GSQueries; the chosen item runs a records
 * query, an MDT lookup followed by a records query, or a document download. These requests share
 * the one GSTP, and GSTPComplete tells replies apart by the method last prepared, so each request
 * starts with PrepareRequest. A list reply with exactly one row leads on to its document. Settings
 * are kept per server and database of CurrentProfile, so another profile means reading them again.
 */
#include "GlimhookLookup.h"

#include "CommaText.h"
#include "Dialogs.h"
#include "GSConfigFrm.h"
#include "SVDTP2.h"
#include "SVFormats.h"
#include "SVInt.h"
#include "SVTKWFiles.h"
#include "SVTKWFolder.h"
#include "SVTKWProfiles.h"
#include "SVTKWRegistry.h"
#include "SVTKWText.h"
#include "SVTP.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>

Q_LOGGING_CATEGORY(lcGlimhookLookup, "stavlin.glimhook.lookup")

TKWGlimhookQueries GSQueries;

namespace {

using platform::RegistryRoot;

const QString kTutorvale = QStringLiteral("Tutorvale");
const QString kLineEnd = QStringLiteral("\r\n");
// A records query has this many fixed slots, empty when unused; ParseGlimhookValue appends the
// field's block after them, at index 21.
constexpr int kQuerySlots = 21;
constexpr int kContainerSlot = 9;
constexpr int kContainerFilterSlot = 10;
constexpr int kMDTRecordsSlot = 14;
// The fixed items of GSPUM: "&View Document", its separator, the separator before "&Cancel" and
// "&Cancel"; the query items go between the two separators.
constexpr int kFixedPopupItems = 4;
constexpr int kFirstQueryPosition = 2;
// Items of a list reply: the container, the field columns, the rows, the search time.
constexpr int kNoRowListReply = 3;
// Each row adds one item: container, columns, one row and the time make 4, and the row is then
// item 2.
constexpr int kOneRowListReply = 4;
constexpr int kRowIDField = 0;
constexpr int kRowFilenameField = 3;

// A positive whole number, as record IDs are; 0 for anything else.
int PositiveNumber(const QString& Text)
{
    return std::max(TextToIntDef(Text.trimmed(), 0), 0);
}

void Tell(const QString& Text)
{
    platform::Dialogs::tellTopMost(platform::DialogIcon::Information, Text);
}

// A lookup the user chose that sends nothing must say so, or the click seems lost.
void TellRefusal(const QString& QueryName, const QString& Refusal)
{
    platform::Dialogs::tellTopMost(platform::DialogIcon::Warning,
                                   QStringLiteral("The lookup \"%1\" was not run: %2").arg(QueryName, Refusal));
}

}  // namespace

QString GlimhookQueriesKey(const QString& Title)
{
    return QStringLiteral("Software\\Tolvaine\\%1\\Client\\Preferences\\GS\\%2\\%3")
        .arg(Title, CurrentProfile.Server, CurrentProfile.DB);
}

TKWGlimhookQueries ReadGlimhookQueries(const QString& Title)
{
    TKWGlimhookQueries queries;
    const QString key = GlimhookQueriesKey(Title);
    // The Tutorvale edition offers no "&Enabled": copies are never watched there, but a reported
    // field is still looked up.
    queries.Enabled = Title != kTutorvale && FlagToBoolDef(TKWRegGetUserString(key, QStringLiteral("Enabled")), false);
    // Subkeys count from 1: a Count of 2 reads Q1 and Q2. A missing or unreadable Count falls back
    // to 0 and gives an empty list.
    const int count = TextToIntDef(TKWRegGetUserString(key, QStringLiteral("Count")), 0);
    for (int n = 1; n <= count; ++n) {
        const QString query = key + QStringLiteral("\\Q") + QString::number(n);
        queries.Queries.append({TKWRegGetUserString(query, QStringLiteral("Name")),
                                TKWRegGetUserString(query, QStringLiteral("ID")),
                                TextToIntDef(TKWRegGetUserString(query, QStringLiteral("Format")), 0),
                                FlagToBoolDef(TKWRegGetUserString(query, QStringLiteral("IsMDT")), false)});
    }
    return queries;
}

// Writes Count first, then each query under its own subkey, and stops at the first setting that
// fails, returning false. Enabled is not written here; the tray item saves it by itself.
bool WriteGlimhookQueries(const QString& Title, const TKWGlimhookQueries& Queries)
{
    const QString key = GlimhookQueriesKey(Title);
    bool written = TKWRegSaveSetting(RegistryRoot::CurrentUser, key, QStringLiteral("Count"),
                                     QString::number(Queries.Queries.size()));
    for (int n = 1; written && n <= Queries.Queries.size(); ++n) {
        const TKWGlimhookQuery& query = Queries.Queries[n - 1];
        const QString sub = key + QStringLiteral("\\Q") + QString::number(n);
        written =
            TKWRegSaveSetting(RegistryRoot::CurrentUser, sub, QStringLiteral("Name"), query.Name)
            && TKWRegSaveSetting(RegistryRoot::CurrentUser, sub, QStringLiteral("ID"), query.ID)
            && TKWRegSaveSetting(RegistryRoot::CurrentUser, sub, QStringLiteral("Format"),
                                 QString::number(query.Format))
            && TKWRegSaveSetting(RegistryRoot::CurrentUser, sub, QStringLiteral("IsMDT"), BoolToFlag(query.IsMDT));
    }
    return written;
}

TGlimhookLookup::TGlimhookLookup(TSVTP& GSTP, TGlimhookWindow& Window, QObject* Parent)
    : QObject(Parent), GSTP(GSTP), Window(Window)
{
    // BuildPopup and PopupWhenUseful address the items of this menu by position, so a fixed item
    // added here means changing kFixedPopupItems and perhaps kFirstQueryPosition as well.
    GSPUM = new QMenu(Window.GlimhookOwner());
    GSPUM->setObjectName(QStringLiteral("GSPUM"));
    GSPUMViewDocument = GSPUM->addAction(QStringLiteral("&View Document"));
    GSPUMViewDocument->setObjectName(QStringLiteral("GSPUMViewDocument"));
    connect(GSPUMViewDocument, &QAction::triggered, this, &TGlimhookLookup::GSPUMViewDocumentClick);
    GSPUM->addSeparator();
    GSPUM->addSeparator();
    // "&Cancel" only closes the menu: no program can bring another's window to the top reliably,
    // and on X11 the popup never took the focus from it.
    GSPUMCancel = GSPUM->addAction(QStringLiteral("&Cancel"));
    GSPUMCancel->setObjectName(QStringLiteral("GSPUMCancel"));

    // GSTP reports back through these two callbacks, which use this object, so it has to live as
    // long as GSTP can still call them.
    GSTP.OnComplete = [this](const QString& Text, const QStringList& Headers, int ID) {
        GSTPComplete(Text, Headers, ID);
    };
    GSTP.OnFailure = [this](const QString& Text, int Code, int ID) { GSTPFailure(Text, Code, ID); };
}

void TGlimhookLookup::AttachTrayMenu(QMenu* SysTrayPUM, QMenu* SysTrayPUMGlimhook)
{
    SysTrayPUMGlimhookEnabled = SysTrayPUMGlimhook->addAction(QStringLiteral("&Enabled"));
    SysTrayPUMGlimhookEnabled->setObjectName(QStringLiteral("SysTrayPUMGlimhookEnabled"));
    SysTrayPUMGlimhookEnabled->setCheckable(true);
    connect(SysTrayPUMGlimhookEnabled, &QAction::triggered, this, &TGlimhookLookup::SysTrayPUMGlimhookEnabledClick);
    SysTrayPUMGlimhookConfigure = SysTrayPUMGlimhook->addAction(QStringLiteral("&Configure"));
    SysTrayPUMGlimhookConfigure->setObjectName(QStringLiteral("SysTrayPUMGlimhookConfigure"));
    connect(SysTrayPUMGlimhookConfigure, &QAction::triggered, this, &TGlimhookLookup::SysTrayPUMGlimhookConfigureClick);
    trayGlimhookMenu_ = SysTrayPUMGlimhook;
    connect(SysTrayPUM, &QMenu::aboutToShow, this, &TGlimhookLookup::SysTrayPUMPopup);
}

void TGlimhookLookup::SetQueries(const TKWGlimhookQueries& Queries)
{
    GSQueries = Queries;
    WatchClipboard(GSQueries.Enabled);
}

void TGlimhookLookup::WMGlimhookEdit(const platform::WindowMessage& Message)
{
    popupPosition_ = Window.GlimhookPopupPosition();
    // The text is cut but not trimmed, unlike the clipboard's below: outer blanks stay part of a
    // value that is sent as text, and only a value of nothing but blanks is dropped.
    GlimhookText = Message.values.value(kGlimhookTextValue.toString()).left(kGlimhookEditLength);
    if (GlimhookText.trimmed().isEmpty())
        return;
    BuildPopup();
    PopupWhenUseful();
}

void TGlimhookLookup::WMDrawClipboard()
{
    popupPosition_ = Window.GlimhookPopupPosition();
    // Trimmed before it is cut, so leading blanks do not use up the length. Clipboard content
    // without text gives an empty string and no popup.
    GlimhookText = QGuiApplication::clipboard()->text().trimmed().left(kGlimhookClipboardLength);
    if (GlimhookText.isEmpty())
        return;
    BuildPopup();
    PopupWhenUseful();
}

// The popup is built afresh for every value: the queries may have changed since the last one.
void TGlimhookLookup::BuildPopup()
{
    // Deleting a QAction also takes it out of its menu, so GSPUM is back to its four fixed items
    // before new ones go in; the positions used below rely on that.
    qDeleteAll(queryItems_);
    queryItems_.clear();
    const bool document = PositiveNumber(GlimhookText) > 0;
    GSPUMViewDocument->setVisible(document);
    GSPUM->actions().at(1)->setVisible(document);
    for (int n = 1; n <= GSQueries.Queries.size(); ++n) {
        auto* item = new QAction(GSQueries.Queries[n - 1].Name, GSPUM);
        item->setData(n);
        connect(item, &QAction::triggered, this, [this, n] { RunGlimhookSearch(n); });
        // Each item goes in ahead of the one added before it, so the queries A, B, C appear as C,
        // B, A.
        GSPUM->insertAction(GSPUM->actions().at(kFirstQueryPosition), item);
        queryItems_.append(item);
    }
}

void TGlimhookLookup::PopupWhenUseful()
{
    // More than 4 actions means at least one query item. With no queries the popup appears only
    // for a record number: "123" shows it, "abc" does not.
    if (GSPUMViewDocument->isVisible() || GSPUM->actions().size() > kFixedPopupItems)
        GSPUM->popup(popupPosition_);
}

void TGlimhookLookup::WatchClipboard(bool Watch)
{
    // The old connection is dropped in either case: connecting again without this would run
    // WMDrawClipboard twice for one copy.
    QObject::disconnect(clipboardWatch_);
    if (!Watch)
        return;
    // Emptied first, so what was copied before the lookup was enabled is not offered.
    QGuiApplication::clipboard()->clear();
    clipboardWatch_ =
        connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, &TGlimhookLookup::WMDrawClipboard);
}

void TGlimhookLookup::SysTrayPUMGlimhookEnabledClick()
{
    // GSQueries holds the state. Qt has already flipped the check mark by the time this runs; it
    // is set again below so that the two cannot drift apart.
    GSQueries.Enabled = !GSQueries.Enabled;
    SysTrayPUMGlimhookEnabled->setChecked(GSQueries.Enabled);
    TKWRegSaveSetting(RegistryRoot::CurrentUser, GlimhookQueriesKey(QGuiApplication::applicationDisplayName()),
                      QStringLiteral("Enabled"), BoolToFlag(GSQueries.Enabled));
    WatchClipboard(GSQueries.Enabled);
}

void TGlimhookLookup::SysTrayPUMGlimhookConfigureClick()
{
    if (!GSConfigFrm)
        return;
    GSConfigFrm->CallerTP = &Window.GlimhookConfigTP();
    GSConfigFrm->exec();
}

void TGlimhookLookup::SysTrayPUMPopup()
{
    if (trayGlimhookMenu_)
        trayGlimhookMenu_->menuAction()->setVisible(QGuiApplication::applicationDisplayName() != kTutorvale);
    SysTrayPUMGlimhookEnabled->setChecked(GSQueries.Enabled);
}

// Why the value goes to no query, a sentence that follows "was not run: "; "" when Sent holds
// it as the format reads it.
QString TGlimhookLookup::GlimhookValueRefusal(const QString& FieldID, const QString& Value, int Format,
                                               QString& Sent)
{
    // Text that is no number converts to 0 and is refused together with zero and negative IDs.
    if (FieldID.toLongLong() <= 0)
        return QStringLiteral("it names no field.");
    if (Value.trimmed().isEmpty())
        return QStringLiteral("there is no value to look up.");
    // A line break would end the field block early, or the header line the MDT lookup sends.
    if (Value.contains(u'\r') || Value.contains(u'\n'))
        return QStringLiteral("a value of several lines cannot be looked up.");
    switch (Format) {
        // The entry control serves as a hidden parser: its Validate decides, its ErrMsg becomes
        // the refusal, and Sent gets the number it read rather than the copied text. The date case
        // works the same way; each control lives only until its case ends.
        case static_cast<int>(TKWUDFFormat::UDFFormatInteger): {
            TSVInt control(Window.GlimhookOwner());
            control.hide();
            control.SetText(Value);
            if (!control.Validate(true))
                return control.ErrMsg();
            Sent = QString::number(control.Value());
            return {};
        }
        case static_cast<int>(TKWUDFFormat::UDFFormatDate): {
            // Dashes become slashes before the control reads the date. The one date fills both
            // ends of the range, and Sent carries the two ends separated by a blank.
            QString date = Value;
            date.replace(u'-', u'/');
            TSVDTP2 control(Window.GlimhookOwner());
            control.hide();
            control.SetText(date);
            control.SetText2(date);
            if (!control.Validate(true, true, true))
                return control.ErrMsg();
            Sent = DateToStr(control.Value()) + u' ' + DateToStr(control.Value2());
            return {};
        }
        case static_cast<int>(TKWUDFFormat::UDFFormatBoolean):
            Sent = YesNoToFlag(Value);
            if (Sent.isEmpty())
                return QStringLiteral("'%1' is not a valid yes or no value.").arg(Value);
            return {};
        case -1:
            return QStringLiteral("its field has no format that can be looked up.");
        default:
            Sent = Value;
            return {};
    }
}

bool TGlimhookLookup::ParseGlimhookValue(QStringList& List, const QString& FieldID, const QString& Value, int Format,
                                         QString* Refusal)
{
    QString sent;
    const QString refusal = GlimhookValueRefusal(FieldID, Value, Format, sent);
    if (!refusal.isEmpty()) {
        qCInfo(lcGlimhookLookup) << "A value is not looked up:" << refusal;
        if (Refusal)
            *Refusal = refusal;
        return false;
    }
    // One entry holds three lines, each ended by kLineEnd: the field ID, the format and the value.
    // It is added only on success, so a refused value leaves the caller's list as it was.
    List.append(FieldID + kLineEnd + QString::number(Format) + kLineEnd + sent + kLineEnd);
    return true;
}

void TGlimhookLookup::RunGlimhookSearch(int Index)
{
    // Item numbers count from 1, and the list may have become shorter since the popup was built.
    if (Index < 1 || Index > GSQueries.Queries.size())
        return;
    const TKWGlimhookQuery query = GSQueries.Queries[Index - 1];
    QString refusal;
    if (query.IsMDT) {
        // The block is built only to have the value checked and rewritten; the MDT request sends
        // its parts as headers, not as a parameter.
        QStringList block;
        if (!ParseGlimhookValue(block, query.ID, GlimhookText, query.Format, &refusal)) {
            TellRefusal(query.Name, refusal);
            return;
        }
        PrepareRequest(TKWMethod::MethodGetMDTByUDF, QStringLiteral("Get MDT by UDF"),
                       QStringLiteral("Executing MDT Lookup - Waiting on Reply..."));
        // Set after PrepareRequest, which clears the headers. Splitting the block at its line
        // breaks gives ID, format, value and an empty end, so index 2 is the value.
        GSTP.Server.RequestHeaders = {QStringLiteral("UDFID: ") + query.ID,
                                      QStringLiteral("UDFFormat: ") + QString::number(query.Format),
                                      QStringLiteral("UDFValue: ") + block.first().split(kLineEnd).value(2)};
        // The parameters of an earlier request may still be in the component and would go along.
        GSTP.PostParams.clear();
        GSTP.GetData();
        return;
    }
    QStringList queryParams = QueryParamsWithoutCriteria();
    if (!ParseGlimhookValue(queryParams, query.ID, GlimhookText, query.Format, &refusal)) {
        TellRefusal(query.Name, refusal);
        return;
    }
    SendRecordsList(queryParams, QStringLiteral("Executing Record Query - Waiting on Reply..."));
}

QStringList TGlimhookLookup::QueryParamsWithoutCriteria() const
{
    // The base of both records queries: empty slots except the two for the container.
    // RunGlimhookSearch adds a field block to it, while the MDT reply fills the slot for record
    // IDs.
    QStringList queryParams(kQuerySlots);
    queryParams[kContainerSlot] = QStringLiteral("0");
    queryParams[kContainerFilterSlot] = Window.ContainerFilterCode();
    return queryParams;
}

void TGlimhookLookup::PrepareRequest(TKWMethod Method, const QString& MethodText, const QString& Caption)
{
    // GSTP is reused, so what the last request left is overwritten here and its headers are
    // cleared; callers set their own headers and parameters afterwards.
    GSTP.Server.Method = Method;
    GSTP.Server.MethodText = MethodText;
    GSTP.Server.RequestHeaders.clear();
    GSTP.UI.Display = true;
    GSTP.UI.Hourglass = false;
    GSTP.UI.Caption = Caption;
}

void TGlimhookLookup::SendRecordsList(const QStringList& QueryParams, const QString& Caption)
{
    PrepareRequest(TKWMethod::MethodGetRecordsList, QStringLiteral("Get Records List"), Caption);
    GSTP.PostParams = QueryParams;
    Window.UseGlimhookQuery(QueryParams);
    GSTP.GetData();
}

void TGlimhookLookup::GSPUMViewDocumentClick()
{
    DownloadDocument(QString::number(PositiveNumber(GlimhookText)));
}

// The document goes to a folder of its record in the private working folder, under the name the
// server gives it, and is opened there.
void TGlimhookLookup::DownloadDocument(const QString& RecordID)
{
    const QString temp = GetTempDir();
    // GetTempDir's result is joined as it is, so it has to end in a separator. Record 42 gets
    // "Docs/42/" under it, which keeps equal file names of two records apart.
    const QString folder = temp + QStringLiteral("Docs/") + RecordID + u'/';
    const QString reason =
        temp.isEmpty() ? QStringLiteral("the private temporary folder is missing") : MakeFolder(folder);
    if (!reason.isEmpty()) {
        platform::Dialogs::warnTopMost(
            QStringLiteral("The document of record %1 cannot be saved on this computer: %2.").arg(RecordID, reason));
        return;
    }
    const QString title = QGuiApplication::applicationDisplayName();
    PrepareRequest(TKWMethod::MethodGetDocument, QStringLiteral("Get Document"),
                   QStringLiteral("%1 Document Download (#%2)").arg(title, RecordID));
    GSTP.ID = RecordID.toInt();
    // "Temp" is only the name during the download; the response header "Filename" supplies the
    // final one. The flags below ask for the file to be removed after a cancelled or failed
    // download.
    GSTP.SaveAs.Filename = folder + QStringLiteral("Temp");
    GSTP.SaveAs.RenameFromResponseHeader = QStringLiteral("Filename");
    GSTP.SaveAs.ExecuteOnComplete = true;
    GSTP.SaveAs.DeleteOnCancel = true;
    GSTP.SaveAs.DeleteOnError = true;
    GSTP.PostParams = {RecordID};
    GSTP.GetFile();
}

void TGlimhookLookup::GSTPComplete(const QString& ResponseText, const QStringList&, int)
{
    switch (GSTP.Server.Method) {
        case TKWMethod::MethodGetRecordsList: {
            // Done for every row count, so the window receives the reply even when only a message
            // or a document follows.
            Window.ShowListResults(ResponseText);
            const QStringList items = ReadCommaText(ResponseText);
            if (items.size() == kNoRowListReply)
                Tell(QStringLiteral("The Glimhook returned no qualifying Records"));
            else if (items.size() == kOneRowListReply)
                OpenOnlyRecord(ReadCommaText(items[2]));
            else if (items.size() > kOneRowListReply)
                Window.BringGlimhookResultsForward();
            return;
        }
        case TKWMethod::MethodGetMDTByUDF: {
            // "0" is the reply for no match and must not be passed on as a record ID.
            if (ResponseText == u"0") {
                Tell(QStringLiteral("The Glimhook returned no qualifying MDT Records"));
                return;
            }
            QStringList queryParams = QueryParamsWithoutCriteria();
            // The reply "7,9" fills the slot with 7 and 9, each ended by a line break. The records
            // query sent next comes back through the first case above.
            for (const QString& recordID : ReadCommaText(ResponseText))
                queryParams[kMDTRecordsSlot] += recordID + kLineEnd;
            SendRecordsList(queryParams, QStringLiteral("Executing Record Query by MDT - Waiting on Reply..."));
            return;
        }
        default:
            // The document download: the request component opened the file.
            return;
    }
}

// One match: its document opens without the main window coming forward.
void TGlimhookLookup::OpenOnlyRecord(const QStringList& Row)
{
    // value() gives an empty string for a field the row does not have, so a short row ends in this
    // message too.
    if (Row.value(kRowFilenameField).isEmpty()) {
        Tell(QStringLiteral("There is no associated Document for the returned Record"));
        return;
    }
    const int recordID = PositiveNumber(Row.value(kRowIDField));
    if (recordID == 0) {
        qCWarning(lcGlimhookLookup) << "The list reply's row carries no record ID";
        return;
    }
    DownloadDocument(QString::number(recordID));
}

void TGlimhookLookup::GSTPFailure(const QString& StatusText, int StatusCode, int ID)
{
    Window.ForgetLayoutReloadAndSourceDocs();
    ShowRequestFailure(Window.GlimhookOwner(), StatusText, StatusCode, ID);
}
