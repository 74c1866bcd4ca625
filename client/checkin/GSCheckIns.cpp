/*
 * Takes reports of watched files, waits until a file has stopped changing, and passes a private
 * copy of it to one of the two check-in roads. GSsGSCreate filters a report and queues it; Work,
 * run after each queued report and by the settle timer, picks the settled files and runs CheckIn
 * on them one at a time. running_ names the file in check-in, so a call of Work from inside an
 * open form only refreshes the waiting files.
 */
#include "GSCheckIns.h"

#include "FileInUse.h"
#include "SVGS.h"
#include "SVTKWFiles.h"
#include "UploadCheck.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QTemporaryDir>

Q_DECLARE_LOGGING_CATEGORY(lcGlimsave)

namespace {

qint64 SteadyNowMs()
{
    // The first call starts the clock, so readings mean something only as differences.
    static QElapsedTimer clock = [] {
        QElapsedTimer timer;
        timer.start();
        return timer;
    }();
    return clock.elapsed();
}

}  // namespace

TGSCheckIns::TGSCheckIns(TGSCheckInRoads& Roads, std::function<qint64()> NowMs, QObject* Owner)
    : QObject(Owner)
    , roads_(Roads)
    , now_(NowMs ? std::move(NowMs) : std::function<qint64()>(SteadyNowMs))
{
    settle_.setSingleShot(true);
    // A little past the settle interval: a timer may fire early, and a file seen at its start
    // must have settled by then.
    settle_.setTimerType(Qt::PreciseTimer);
    // 2000 + 2000 / 8 gives 2250 ms.
    settle_.setInterval(static_cast<int>(kSettleMs + kSettleMs / 8));
    connect(&settle_, &QTimer::timeout, this, &TGSCheckIns::Work);
}

bool TGSCheckIns::Accepts(const QString& Filename)
{
    const QFileInfo info(Filename);
    const QString name = info.fileName();
    // The suffix is what follows the last dot: "README" has none and is refused here, while
    // ".profile" has one and is refused only by the dot test below.
    if (info.suffix().isEmpty() || info.suffix().toLower() == u"tmp" || name == u"Thumbs.db")
        return false;
    // A hidden file, or one whose attributes cannot be read.
    return !name.startsWith(u'.') && info.exists();
}

bool TGSCheckIns::Queued(const QString& Filename) const
{
    // Work takes the item out of the queue before its check-in, so the running file is compared
    // separately.
    if (running_ == Filename)
        return true;
    return std::any_of(queue_.begin(), queue_.end(), [&Filename](const Item& It) { return It.Job.Original == Filename; });
}

void TGSCheckIns::GSsGSCreate(const QString& Filename, int DTID, bool TitleAsFilename, bool UseCheckInForm,
                              bool /*DeleteAfterUpload*/, int /*ID*/)
{
    if (!Accepts(Filename) || Queued(Filename))
        return;
    const qint64 now = now_();
    // Only the last accepted file is remembered: a second report of A is dropped until 30000 ms
    // after the first, but in the order A, B, A the third passes if A is no longer queued. A
    // dropped report does not prolong the time.
    if (anyHandled_ && Filename == LastGSFile && now - LastGSTime < kSameFileMs)
        return;
    LastGSFile = Filename;
    LastGSTime = now;
    anyHandled_ = true;
    TGSCheckInJob job;
    job.Original = Filename;
    job.DTID = DTID;
    job.TitleAsFilename = TitleAsFilename;
    job.UseCheckInForm = UseCheckInForm;
    queue_.push_back({job});
    Work();
}

void TGSCheckIns::GSsGSModify(const QString& Filename, int DTID, bool TitleAsFilename, bool UseCheckInForm,
                              bool DeleteAfterUpload, int ID)
{
    GSsGSCreate(Filename, DTID, TitleAsFilename, UseCheckInForm, DeleteAfterUpload, ID);
}

bool TGSCheckIns::Settled(Item& It, qint64 Now) const
{
    const TKWFileStamp stamp = FileStampOf(It.Job.Original);
    if (!stamp.IsSet())
        return false;
    // Any change restarts the wait: a file first seen at 0 and found changed at 1500 settles at
    // 3500 at the earliest.
    if (stamp != It.Job.Stamp) {
        It.Job.Stamp = stamp;
        It.SeenAt = Now;
        return false;
    }
    if (Now - It.SeenAt < kSettleMs)
        return false;
    // Asked only after a quiet interval; a file still in use waits another full one.
    if (platform::fileInUse(It.Job.Original)) {
        It.SeenAt = Now;
        return false;
    }
    return true;
}

void TGSCheckIns::Work()
{
    if (!running_.isEmpty() || roads_.Busy()) {
        // The settle interval goes on during a check-in; taking waits for its end.
        for (auto& item : queue_)
            Settled(item, now_());
        // During a check-in the outer Work starts the timer at its end; when only the roads are
        // busy, it has to be started here.
        if (running_.isEmpty() && !queue_.empty())
            settle_.start();
        return;
    }
    for (auto it = queue_.begin(); it != queue_.end();) {
        if (!QFileInfo::exists(it->Job.Original)) {
            qCInfo(lcGlimsave) << "A watched file went before it was checked in:" << it->Job.Original;
            it = queue_.erase(it);
            continue;
        }
        if (!Settled(*it, now_())) {
            ++it;
            continue;
        }
        // Taken out before CheckIn, because a report arriving while a form is open appends to the
        // deque and invalidates its iterators.
        Item item = std::move(*it);
        queue_.erase(it);
        running_ = item.Job.Original;
        const bool done = CheckIn(item);
        running_.clear();
        if (!done)
            queue_.push_front(std::move(item));
        // The queue may have grown during the check-in: start again from its head.
        it = done ? queue_.begin() : std::next(queue_.begin());
    }
    if (!queue_.empty())
        settle_.start();
}

bool TGSCheckIns::CopyOriginal(Item& It)
{
    const QString copies = GSCopyFolder();
    if (copies.isEmpty() || !QDir().mkpath(copies)) {
        roads_.Notify(QStringLiteral("The file '%1' cannot be checked in: no private temporary folder.").arg(It.Job.Original));
        return false;
    }
    QTemporaryDir eventFolder(copies + QStringLiteral("/XXXXXX"));
    // The copy must outlive this method, since the roads are handed its path afterwards.
    eventFolder.setAutoRemove(false);
    const QString copy = eventFolder.filePath(QFileInfo(It.Job.Original).fileName());
    // The copy counts only when the original did not change while it was made.
    const bool ok = eventFolder.isValid() && QFile::copy(It.Job.Original, copy)
                    && FileStampOf(It.Job.Original) == It.Job.Stamp && FileStampOf(copy).Size == It.Job.Stamp.Size;
    if (!ok) {
        QFile::remove(copy);
        QDir().rmdir(eventFolder.path());
        // With its stamp cleared, the file counts as changed at the next look and waits a full
        // interval.
        It.Job.Stamp = {};
        return false;
    }
    It.Job.Copy = copy;
    AppendGSCleanup(copy);
    qCInfo(lcGlimsave) << "Checking in" << It.Job.Original << "from its copy" << copy;
    return true;
}

// True means the file is finished with, even when it was refused, cancelled or failed; false puts
// it back at the head of the queue.
bool TGSCheckIns::CheckIn(Item& It)
{
    // Told before a form or a document type is asked for; a later change of the file reports it again.
    if (const TUploadCheck check = CheckUploadFile(It.Job.Original); !check) {
        roads_.Notify(QStringLiteral("'%1' was not checked in: %2  The file stays in its folder.")
                          .arg(It.Job.Original, check.Message));
        return true;
    }
    if (!CopyOriginal(It))
        return false;
    TGSCheckInJob job = It.Job;
    if (job.UseCheckInForm) {
        roads_.CheckInWithForm(job);
        return true;
    }
    if (job.DTID == -1) {
        job.DTID = roads_.PickDocumentType();
        if (job.DTID == -1) {
            qCInfo(lcGlimsave) << "No document type chosen; not checked in:" << job.Original;
            return true;
        }
    }
    QString error;
    if (!roads_.CheckInWithoutForm(job, error))
        roads_.Notify(QStringLiteral("'%1' was not checked in: %2  The file stays in its folder.").arg(job.Original, error));
    return true;
}
