#pragma once

#include "ProcessMessages.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>

class QWidget;
class TCheckInContext;
class TCheckInFrm;

// The document of a command that has no dropped file: the user picks it; "" when cancelled.
QString AskForDocument(QWidget* Owner);

// The roads into the check-in form, one function per road. One form at a time: a hand-off that
// arrives while a form is open waits, and the waiting ones follow in the order they came.
class TCheckInOpenings {
public:
    explicit TCheckInOpenings(TCheckInContext& Context);
    ~TCheckInOpenings();

    // A new record, under the container row TargetTag when it is one.
    void CreateRecord(qint64 TargetTag);
    // The metadata of a record; "Change UDF" and "Modify Document Type" open it in their modes.
    // Closed runs after the form has closed (a loop over records opens the next one there).
    void ModifyRecord(const QString& RecordID, const QString& RecordTitle, bool ModifyUDFMode = false,
                      bool ModifyDTMode = false, std::function<void()> Closed = {});
    // A document from a file as a new record (without a file the user picks one); the "Create Document" command deletes the file after
    // its upload as the preferences say, the "as Status Match" ones restrict it to the session's
    // document status.
    void InsertDocumentFromFile(qint64 TargetTag, const QString& FileName, bool DeleteAfterUpload,
                                bool RestrictToDocStatus);
    // A record descending from AncestorRecordID, with the dropped file or one the user picks.
    void CreateDescendantRecord(qint64 TargetTag, const QString& FileName, const QString& AncestorRecordID);
    // A file handed over by the file manager's menu (1026) or `stavdesk --checkin FILE`.
    void ShellCheckIn(const TCheckInHandOn& File);
    // Files handed over by the office add-in (1031): one kept form for all of them.
    void OfficeCheckIn(const QList<TCheckInHandOn>& Files);
    // A file dropped on no row (0) or on a container row of the results tree, from another program
    // or from the Check-In tab's folder tree; the results tree reads the drop.
    void DroppedFileCheckIn(const QString& FileName, qint64 TargetTag);
    // A file used in place (a drop, the clipboard's file) as a new record, under the container row
    // TargetTag when it is one; the upload deletes it as the preferences say.
    void FileCheckIn(const QString& FileName, qint64 TargetTag);

    // Called with every form just before it shows: a test's hook, and where the window hands
    // its placement.
    std::function<void(TCheckInFrm& Form)> BeforeShow;
    // Whether a hand-off is open or waiting.
    bool Busy() const { return running_ || !waiting_.isEmpty(); }
    // A form another road opens now (a watched folder's), counted as this queue's open form: the
    // hand-offs arriving while it is open wait for it. Called only while not Busy().
    void ShowNow(const std::function<void()>& Form);

private:
    void Enqueue(std::function<void()> Job);
    void RunNext();
    std::unique_ptr<TCheckInFrm> NewForm();
    int Show(TCheckInFrm& Form);
    // A form for a file, the user asked for one when none is given.
    void OpenWithFile(qint64 TargetTag, const QString& FileName, std::function<void(TCheckInFrm&)> Setup);

    TCheckInContext& context_;
    QList<std::function<void()>> waiting_;
    bool running_ = false;
    // Ends the deferred starts when the openings go.
    QObject* guard_;
};
