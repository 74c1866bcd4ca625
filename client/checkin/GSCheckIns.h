#pragma once

#include "SVTKWFiles.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <deque>
#include <functional>

// One file of a watched folder on its way in: the watched file, its private copy and how the
// instance checks it in.
struct TGSCheckInJob {
    QString Original;
    QString Copy;
    int DTID = -1;
    bool TitleAsFilename = false;
    bool UseCheckInForm = true;
    // The original as it was copied: it is deleted after the upload only while it still has it.
    TKWFileStamp Stamp;
};

// The two roads of a watched file into the server, and the user's notices: the main window hands
// in its own, tests a recorder.
class TGSCheckInRoads {
public:
    virtual ~TGSCheckInRoads() = default;
    // The check-in form on top, modal; the upload deletes the original as the preferences say.
    virtual void CheckInWithForm(const TGSCheckInJob& Job) = 0;
    // The document type picker, shown again while a classification is chosen; -1 when cancelled.
    virtual int PickDocumentType() = 0;
    // The form-less check-in; false with Error when it failed.
    virtual bool CheckInWithoutForm(const TGSCheckInJob& Job, QString& Error) = 0;
    // A message in the notification area (and the log).
    virtual void Notify(const QString& Text) = 0;
    // Another road into the check-in form is open or waiting: a watched file waits for it.
    virtual bool Busy() const { return false; }
};

// The main window's handlers of the watched folders' reports. A reported file waits in one queue,
// worked in order, until it has stopped changing (the same size and modification time over the
// settle interval, and open for writing by nobody where a read lease can tell); then it is copied
// into a folder of its own under the copy folder, listed for cleanup and checked in. A file
// already waiting or in check-in is not queued twice; reports arriving during a check-in wait.
class TGSCheckIns : public QObject {
public:
    static constexpr qint64 kSettleMs = 2000;
    static constexpr qint64 kSameFileMs = 30000;

    // NowMs: a monotonic clock in milliseconds; tests hand in their own.
    explicit TGSCheckIns(TGSCheckInRoads& Roads, std::function<qint64()> NowMs = {}, QObject* Owner = nullptr);

    void GSsGSCreate(const QString& Filename, int DTID, bool TitleAsFilename, bool UseCheckInForm,
                     bool DeleteAfterUpload, int ID);
    void GSsGSModify(const QString& Filename, int DTID, bool TitleAsFilename, bool UseCheckInForm,
                     bool DeleteAfterUpload, int ID);
    // Checks in every waiting file that has settled, in order; the settle timer calls it too.
    void Work();

    // Whether the main window's filter lets the file through (not the 30 s rule).
    static bool Accepts(const QString& Filename);
    int Waiting() const { return static_cast<int>(queue_.size()); }

    QString LastGSFile;
    qint64 LastGSTime = 0;

private:
    struct Item {
        TGSCheckInJob Job;
        qint64 SeenAt = 0;
    };

    bool Queued(const QString& Filename) const;
    bool Settled(Item& It, qint64 Now) const;
    // False when the file changed while it was copied: it waits again.
    bool CheckIn(Item& It);
    bool CopyOriginal(Item& It);

    TGSCheckInRoads& roads_;
    std::function<qint64()> now_;
    std::deque<Item> queue_;
    QString running_;
    bool anyHandled_ = false;
    QTimer settle_;
};
