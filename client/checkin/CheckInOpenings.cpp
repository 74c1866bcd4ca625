/*
 * Queues the ways of opening the check-in form so that one modal form runs at a time. Each public
 * entry wraps its settings in a job and hands it to Enqueue; the event loop later calls RunNext,
 * which passes the oldest job to ShowNow. The job builds a form, fills its fields and runs it
 * through Show. While it runs, running_ holds back later jobs, and its end schedules the next.
 */
#include "CheckInOpenings.h"

#include "CheckInContext.h"
#include "CheckInFrm.h"
#include "Dialogs.h"
#include "SVTKWProfiles.h"

#include <QLoggingCategory>
#include <QTimer>

Q_LOGGING_CATEGORY(lcCheckInOpenings, "stavlin.checkin.openings")

TCheckInOpenings::TCheckInOpenings(TCheckInContext& Context)
    : context_(Context)
    , guard_(new QObject)
{
}

TCheckInOpenings::~TCheckInOpenings()
{
    // Deleting the context object cancels the zero timers still pending, whose lambdas would
    // otherwise call RunNext on a destroyed object.
    delete guard_;
}

std::unique_ptr<TCheckInFrm> TCheckInOpenings::NewForm()
{
    auto form = std::make_unique<TCheckInFrm>(context_, context_.OwnerWindow());
    form->CallerTP = context_.SessionTP();
    return form;
}

int TCheckInOpenings::Show(TCheckInFrm& Form)
{
    // Runs on every showing, so a form kept for several files passes through the hook once per
    // file.
    if (BeforeShow)
        BeforeShow(Form);
    Form.raise();
    return Form.exec();
}

// A hand-off arrives inside its sender's handler (a message socket, a drop): the modal form opens
// from the event loop afterwards, so that handler has ended and nothing it owns goes away under it.
void TCheckInOpenings::Enqueue(std::function<void()> Job)
{
    waiting_.append(std::move(Job));
    // While a job runs no timer is needed, because ShowNow schedules the next one when the job
    // returns.
    if (!running_)
        QTimer::singleShot(0, guard_, [this] { RunNext(); });
}

void TCheckInOpenings::RunNext()
{
    // Two jobs queued before the event loop turns start two timers. The first opens a form, and
    // the second fires inside that form's modal loop and must do nothing.
    if (running_ || waiting_.isEmpty())
        return;
    // The job leaves the list before it runs, so jobs appended meanwhile cannot disturb it.
    ShowNow(waiting_.takeFirst());
}

void TCheckInOpenings::ShowNow(const std::function<void()>& Form)
{
    running_ = true;
    Form();
    running_ = false;
    if (!waiting_.isEmpty())
        QTimer::singleShot(0, guard_, [this] { RunNext(); });
}

QString AskForDocument(QWidget* Owner)
{
    platform::FileDialogRequest ask;
    ask.kind = platform::FileDialogKind::OpenFile;
    ask.title = QStringLiteral("Please select a Document...");
    ask.filter = QStringLiteral("All Documents (*.*)");
    ask.parent = Owner;
    return platform::Dialogs::fileDialog(ask).value(0);
}

void TCheckInOpenings::CreateRecord(qint64 TargetTag)
{
    Enqueue([this, TargetTag] {
        auto form = NewForm();
        form->TargetNode = TargetTag;
        Show(*form);
    });
}

void TCheckInOpenings::ModifyRecord(const QString& RecordID, const QString& RecordTitle, bool ModifyUDFMode,
                                    bool ModifyDTMode, std::function<void()> Closed)
{
    // The reference parameters are captured as copies, since the job runs after the caller has
    // returned.
    Enqueue([=, this] {
        auto form = NewForm();
        form->RecordID = RecordID;
        form->RecordTitle = RecordTitle;
        form->ModifyUDFMode = ModifyUDFMode;
        form->ModifyDTMode = ModifyDTMode;
        Show(*form);
        // The form is destroyed before Closed runs. running_ is still true there, so a record
        // opened from Closed is queued and starts once this job returns.
        form.reset();
        if (Closed)
            Closed();
    });
}

void TCheckInOpenings::OpenWithFile(qint64 TargetTag, const QString& FileName,
                                    std::function<void(TCheckInFrm&)> Setup)
{
    Enqueue([=, this] {
        // The file dialog is part of the job, so hand-offs arriving while it is open wait too;
        // cancelling it ends the job without a form.
        const QString file = FileName.isEmpty() ? AskForDocument(context_.OwnerWindow()) : FileName;
        if (file.isEmpty())
            return;
        auto form = NewForm();
        form->TargetNode = TargetTag;
        form->FileName = file;
        Setup(*form);
        Show(*form);
    });
}

void TCheckInOpenings::InsertDocumentFromFile(qint64 TargetTag, const QString& FileName, bool DeleteAfterUpload,
                                              bool RestrictToDocStatus)
{
    OpenWithFile(TargetTag, FileName, [=](TCheckInFrm& Form) {
        Form.DeleteAfterUpload = DeleteAfterUpload;
        Form.RestrictToDocStatus = RestrictToDocStatus;
    });
}

void TCheckInOpenings::CreateDescendantRecord(qint64 TargetTag, const QString& FileName,
                                              const QString& AncestorRecordID)
{
    OpenWithFile(TargetTag, FileName, [=](TCheckInFrm& Form) { Form.AncestorRecID = AncestorRecordID; });
}

void TCheckInOpenings::ShellCheckIn(const TCheckInHandOn& File)
{
    Enqueue([this, File] {
        auto form = NewForm();
        form->setWindowFlag(Qt::WindowStaysOnTopHint, true);
        form->DTID = QStringLiteral("0");
        form->FileName = File.FileName;
        form->DefaultTitle = File.DefaultTitle;
        Show(*form);
    });
}

void TCheckInOpenings::OfficeCheckIn(const QList<TCheckInHandOn>& Files)
{
    Enqueue([this, Files] {
        auto form = NewForm();
        form->setWindowFlag(Qt::WindowStaysOnTopHint, true);
        form->DeleteAfterUpload = true;
        for (const TCheckInHandOn& file : Files) {
            // The same form serves each file, so what differs per file is set again before each
            // showing.
            form->RecordID.clear();
            form->FileName = file.FileName;
            form->DefaultTitle = file.DefaultTitle;
            form->KeepOpen = true;
            form->KeepValues = true;
            form->AutoSubmit = file.AutoSubmit;
            // With three files, a second form closed without acceptance means the third is not
            // shown.
            if (Show(*form) != QDialog::Accepted)
                break;
        }
    });
}

void TCheckInOpenings::DroppedFileCheckIn(const QString& FileName, qint64 TargetTag)
{
    // The right is checked at the drop, before anything is queued.
    if (!CurrentProfile.CreateDocument) {
        qCInfo(lcCheckInOpenings) << "A dropped file is not checked in without the right to create documents";
        return;
    }
    FileCheckIn(FileName, TargetTag);
}

void TCheckInOpenings::FileCheckIn(const QString& FileName, qint64 TargetTag)
{
    Enqueue([this, FileName, TargetTag] {
        auto form = NewForm();
        form->FileName = FileName;
        form->TargetNode = TargetTag;
        // The preferences are read when the job runs, so a change made while it waited counts.
        form->DeleteAfterUpload = context_.DeleteLocalCopyOnUpload();
        form->SendToRecycleBin = context_.SendToRecycleBin();
        Show(*form);
    });
}
