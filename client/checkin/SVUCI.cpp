/*
 * Creates a record and uploads its document and contents without showing a form. One request
 * component sends everything; its replies, failures and cancellations reach the TP handlers, which
 * pass them to the check-in chain, and the chain answers through the callbacks wired in the
 * constructor. CheckIn starts the chain and waits in a local event loop, with ErrMsg_ carrying the
 * result. GetDTUDFs is the separate path that returns at once: its reply must have filled
 * definition_ before SetFieldValue, Validate or a check-in can use the type's fields.
 */
#include "SVUCI.h"

#include "CommaText.h"
#include "SVFormats.h"
#include "SVTP.h"
#include "UploadCheck.h"

#include <QEventLoop>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcUCI, "stavlin.uci")

namespace {

const QString kIdle = QStringLiteral("Idle...");
// Limits for integer fields whose own bound is empty or unreadable. They are narrower than int:
// -2100000000 is a valid int but falls below the floor.
constexpr qint64 kRangeFloor = -2'000'000'000;
constexpr qint64 kRangeCeiling = 2'000'000'000;

qint64 RangeBound(const QString& Text, qint64 Default)
{
    bool ok = false;
    const qint64 value = Text.trimmed().toLongLong(&ok);
    return ok ? value : Default;
}

QString FailureText(const QString& StatusText, int StatusCode, int ID)
{
    return QString::number(StatusCode) + QStringLiteral(" (") + QString::number(ID) + QStringLiteral("):  ") +
           StatusText;
}

}  // namespace

TSVUCI::TSVUCI(QObject* Owner)
    : QObject(Owner)
    , tp_(new TSVTP(Owner ? Owner : this))
    , chain_(*tp_)
{
    setObjectName(QStringLiteral("UCI"));
    tp_->setObjectName(QStringLiteral("UCITP"));
    tp_->OnComplete = [this](const QString& Text, const QStringList& Headers, int ID) { TPComplete(Text, Headers, ID); };
    tp_->OnFailure = [this](const QString& Text, int Code, int ID) { TPFailure(Text, Code, ID); };
    tp_->OnCancelled = [this](int ID) { TPCancelled(ID); };

    // Runs ahead of each chain request. ServerMethod_ must follow the steps, because TPComplete
    // uses it to recognise the reply to a field request.
    chain_.BeforeRequest = [this](TCheckInChain::TStep Step) {
        switch (Step) {
        case TCheckInChain::TStep::Record:
            ServerMethod_ = TKWMethod::MethodCreateRecord;
            SetActiveText(QStringLiteral("Creating Record - Waiting on Reply..."));
            break;
        case TCheckInChain::TStep::Document:
            ServerMethod_ = TKWMethod::MethodCreateDocument;
            SetActiveText(QStringLiteral("Creating Document - Waiting on Reply..."));
            break;
        case TCheckInChain::TStep::Contents:
            ServerMethod_ = TKWMethod::MethodIndexDocumentContents;
            SetActiveText(QStringLiteral("Indexing Document Contents - Waiting on Reply..."));
            break;
        case TCheckInChain::TStep::None:
            break;
        }
    };
    // Returning false refuses the reply. On success the IDs become one comma text, such as 12,13
    // for two records, handed to both later steps.
    chain_.OnRecordReply = [this](const QString& Reply, QString& Error) {
        TCreateRecordReply reply;
        if (!ReadCreateRecordReply(Reply, reply, Error))
            return false;
        RecID_ = WriteCommaText(reply.RecordIDs);
        chain_.DocumentIDs = RecID_;
        chain_.ContentsIDs = RecID_;
        return true;
    };
    // Only the flag is set here, since the chain can end before CheckIn has a loop to quit;
    // CheckIn adds the quitting itself.
    chain_.OnFinished = [this] { done_ = true; };
    chain_.OnFailed = [this](TCheckInChain::TStep, const QString& Text, int Code, int ID) {
        // A reply the chain refused raised no failure event of the component: say so here.
        if (ErrMsg_.isEmpty())
            ErrMsg_ = FailureText(Text, Code, ID);
        done_ = true;
    };
}

TSVUCI::~TSVUCI() = default;

void TSVUCI::SetActiveText(const QString& Text)
{
    tp_->UI.Parent.ActiveMsg = Text;
}

// Shared by check-ins and field requests. Without a ConfigTP, the connection already in tp_ stays
// as it is.
void TSVUCI::Prepare(QProgressBar* ProgressBar, QLabel* StatusLabel, QLabel* StatusPanel)
{
    // The connection goes whole, SSL and the document server included: without them an HTTPS
    // profile would send the record and the password in the clear.
    if (ConfigTP)
        CopyCheckInConnection(*ConfigTP, *tp_, true);
    tp_->UI.Display = false;
    tp_->UI.Hourglass = true;
    tp_->UI.Settings.Persistent = false;
    tp_->UI.Parent.PB = ProgressBar;
    tp_->UI.Parent.StatusLabel = StatusLabel;
    tp_->UI.Parent.StatusPanel = StatusPanel;
    tp_->UI.Parent.IdleMsg = kIdle;
    if (ProgressBar) {
        ProgressBar->setRange(0, 100);
        ProgressBar->setValue(0);
    }
}

// Goes from the general to the specific: parent container 0 before a container field's value, the
// definition's title before Title, so the specific one is set last.
QStringList TSVUCI::EntryParams(const QString& DTID) const
{
    TRecordEntryList list(TRecordEntryList::TPurpose::Create);
    list.Set(TEntryPos::Target, DTID);
    if (definitionRead_) {
        list.Set(TEntryPos::SecurityLevel, definition_.Head.SLID);
        QStringList flags, groups;
        for (const TEFIDName& entry : definition_.Head.SecurityFlags)
            flags.append(entry.ID);
        for (const TEFIDName& entry : definition_.Head.SecurityGroups)
            groups.append(entry.ID);
        list.SetIDs(TEntryPos::SecurityFlags, flags);
        list.SetSecurityGroupIDs(groups);
        list.Set(TEntryPos::PhysicalLocation, definition_.Head.PLID);
    }
    list.Set(TEntryPos::ParentContainer, QStringLiteral("0"));
    list.Set(TEntryPos::MDT, MDT);
    list.Set(TEntryPos::RetentionSchedule, RS);
    for (const TDTUDFField& field : definition_.Fields) {
        const QString value = field.Value.trimmed();
        if (field.Type == EFType::Container) {
            list.Set(TEntryPos::Container, value);
            list.Set(TEntryPos::ParentContainer, value);
            continue;
        }
        // There is no continue here: a title that is not empty also goes into the value list under
        // its own ID.
        if (field.Type == EFType::Title)
            list.Set(TEntryPos::Title, value);
        // A yes/no value goes like any other here: only when it is not empty.
        if (!value.isEmpty())
            list.AddValue(EFType::Text, field.IDText, value);
    }
    const QString title = Title.trimmed();
    if (!title.isEmpty()) {
        list.Set(TEntryPos::Title, title);
        list.AddValue(EFType::Title, QStringLiteral("-2"), title);
    }
    return list.PostParams(TRecordEntryList::TBlockOrder::AsAdded);
}

// RecID can be filled although the result is false: it is stored when the record's reply is read,
// and a later upload may still fail.
bool TSVUCI::CheckIn(const QString& DTID, QProgressBar* ProgressBar, QLabel* StatusLabel, QLabel* StatusPanel)
{
    // The wait below keeps delivering events, so a timer or click can call in again, and a second
    // run would overwrite the chain's settings and results.
    if (running_) {
        qCWarning(lcUCI) << "A check-in was asked for while one is running; refused";
        return false;
    }
    RecID_.clear();
    ErrMsg_ = FirstUploadRefusal({Filename, ContentFilename});
    if (!ErrMsg_.isEmpty()) {
        qCWarning(lcUCI).noquote() << "Check-in of document type" << DTID << "refused before its record:" << ErrMsg_;
        return false;
    }
    running_ = true;
    Prepare(ProgressBar, StatusLabel, StatusPanel);
    done_ = false;

    chain_.RecordMethod = TKWMethod::MethodCreateRecord;
    chain_.RecordParams = EntryParams(DTID);
    chain_.RecordHeaders.clear();
    chain_.FileName = Filename;
    chain_.ContentFilename = ContentFilename;
    chain_.ExtraDocumentHeaders.clear();
    chain_.DeleteAfterUpload = DeleteAfterUpload;
    chain_.DeleteFilename = DeleteFilename;
    chain_.DeleteFilenameStamp = DeleteFilenameStamp;
    chain_.SendToRecycleBin = SendToRecycleBin;
    chain_.Start();

    // Ends on every outcome of the chain: finished, failed or refused.
    QEventLoop loop;
    const auto quitWhenDone = [&] {
        if (done_)
            loop.quit();
    };
    // The replacements capture this call's locals by reference, so the originals must be back
    // before it returns. Each runs its original first, which sets done_.
    const auto saved = chain_.OnFinished;
    const auto savedFailed = chain_.OnFailed;
    chain_.OnFinished = [&] {
        saved();
        quitWhenDone();
    };
    chain_.OnFailed = [&](TCheckInChain::TStep Step, const QString& Text, int Code, int ID) {
        savedFailed(Step, Text, Code, ID);
        quitWhenDone();
    };
    // A chain that ended inside Start has no callback left to quit the loop, so waiting would
    // never end.
    if (!done_)
        loop.exec();
    chain_.OnFinished = saved;
    chain_.OnFailed = savedFailed;
    running_ = false;
    if (!ErrMsg_.isEmpty())
        qCWarning(lcUCI) << "Check-in of document type" << DTID << "failed:" << ErrMsg_;
    return ErrMsg_.isEmpty();
}

void TSVUCI::GetDTUDFs(const QString& DTID, const QString& DTName, QProgressBar* ProgressBar, QLabel* StatusLabel,
                       QLabel* StatusPanel)
{
    Prepare(ProgressBar, StatusLabel, StatusPanel);
    ServerMethod_ = TKWMethod::MethodGetDTUDFs;
    SetActiveText(QStringLiteral("Requesting Entry Form for Document Type '") + DTName +
                  QStringLiteral("' - Waiting on Reply..."));
    tp_->Server.Method = TKWMethod::MethodGetDTUDFs;
    tp_->Server.RequestHeaders.clear();
    tp_->PostParams = {DTID};
    tp_->GetData();
}

// An unknown ID changes nothing, nor does any ID before a definition is read. The next definition
// replaces the values set here.
void TSVUCI::SetFieldValue(const QString& ID, const QString& Value)
{
    for (TDTUDFField& field : definition_.Fields) {
        if (field.IDText == ID) {
            field.Value = Value;
            return;
        }
    }
}

bool TSVUCI::Validate(bool RequireValues, QString& ErrMsg) const
{
    ErrMsg.clear();
    for (const TDTUDFField& field : definition_.Fields) {
        const QString& value = field.Value;
        if (field.Type == EFType::Integer && (!value.isEmpty() || RequireValues)) {
            bool ok = false;
            const qint64 number = value.trimmed().toLongLong(&ok);
            // Reading 64 bits lets 3000000000 parse and then fail against INT_MAX. The range check
            // after it is inclusive: with bounds 1 and 10, 10 passes and 11 fails.
            if (!ok || number < INT_MIN || number > INT_MAX) {
                ErrMsg = QStringLiteral("'") + value + QStringLiteral("' is not a valid integer.");
                return false;
            }
            if (number < RangeBound(field.Minimum, kRangeFloor) || number > RangeBound(field.Maximum, kRangeCeiling)) {
                ErrMsg = QStringLiteral("'") + value + QStringLiteral("' is not within the enforced range of ") +
                         field.Minimum + QStringLiteral(" - ") + field.Maximum + QStringLiteral(".");
                return false;
            }
        } else if (field.Type == EFType::Date && (!value.isEmpty() || RequireValues)) {
            if (!StrToDate(value.trimmed())) {
                ErrMsg = QStringLiteral("'") + value + QStringLiteral("' is not a valid date.");
                return false;
            }
        } else if (field.Type == EFType::YesNo && value != QLatin1String("0") && value != QLatin1String("1")) {
            // An empty value ends here too, whatever RequireValues says: a yes/no field needs an
            // explicit 0 or 1.
            ErrMsg = QStringLiteral("'") + value +
                     QStringLiteral("' is not a valid Boolean value.  Valid values are either '0' or '1'.");
            return false;
        }
    }
    return true;
}

void TSVUCI::TPComplete(const QString& ResponseText, const QStringList& ResponseHeaders, int ID)
{
    // The chain gets each reply first. Only one it does not take, with a field request as the
    // current method, is read as a definition.
    if (!chain_.Complete(ResponseText, ResponseHeaders, ID) && ServerMethod_ == TKWMethod::MethodGetDTUDFs) {
        QString error;
        TDTUDFs udfs;
        if (ReadDTUDFs(ResponseText, udfs, error)) {
            // A new definition also resets RS and MDT, so callers set their own after this reply.
            // An unreadable reply leaves the earlier definition in place.
            definition_ = udfs;
            definitionRead_ = true;
            RS = udfs.Head.RSID;
            MDT.clear();
        } else {
            qCWarning(lcUCI) << "The document type's fields could not be read:" << error;
        }
    }
    if (!OnComplete)
        return;
    // The component's listeners read its header lines without the blank after the colon.
    QStringList headers = ResponseHeaders;
    for (QString& line : headers)
        line.replace(QStringLiteral(": "), QStringLiteral(":"));
    OnComplete(ResponseText, headers, ID);
}

// ErrMsg_ must be set before the chain hears of the failure: its OnFailed callback fills only an
// empty message, then ends CheckIn's wait.
void TSVUCI::TPFailure(const QString& StatusText, int StatusCode, int ID)
{
    if (OnFailure)
        OnFailure(StatusText, StatusCode, ID);
    ErrMsg_ = FailureText(StatusText, StatusCode, ID);
    chain_.Failure(StatusText, StatusCode, ID);
}

// To the chain a cancellation is a failure with code 0; without that call CheckIn would go on
// waiting.
void TSVUCI::TPCancelled(int ID)
{
    if (OnCancelled)
        OnCancelled(ID);
    ErrMsg_ = QStringLiteral("The request was cancelled.");
    chain_.Failure(ErrMsg_, 0, ID);
}
