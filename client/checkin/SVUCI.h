#pragma once

#include "CheckInChain.h"
#include "SVEntryForm.h"
#include "SVTKWDecs.h"

#include <QObject>
#include <QPointer>
#include <QString>

class QLabel;
class QProgressBar;
class TSVTP;

// The check-in without a window: a record of a document type with the least parameter list, its
// document and its contents, as one blocking call that keeps the program's events running. A
// watched folder hands it the files whose instance uses no check-in form.
class TSVUCI : public QObject {
    Q_OBJECT
public:
    explicit TSVUCI(QObject* Owner = nullptr);
    ~TSVUCI() override;

    TSVTP* ConfigTP = nullptr;
    QString Filename;
    QString ContentFilename;
    QString Title;
    QString MDT;
    QString RS;
    bool DeleteAfterUpload = false;
    QString DeleteFilename;
    // When set, DeleteFilename goes only while it still has this stamp.
    TKWFileStamp DeleteFilenameStamp;
    bool SendToRecycleBin = false;
    TOnCompleteEvent OnComplete;
    TOnCancelledEvent OnCancelled;
    TOnFailureEvent OnFailure;

    const QString& RecID() const { return RecID_; }
    const QString& ErrMsg() const { return ErrMsg_; }
    TKWMethod ServerMethod() const { return ServerMethod_; }

    // Creates the record, uploads Filename and ContentFilename; true when nothing failed. A file
    // that cannot go fails it before the record is asked for (ErrMsg says why). The status
    // outputs may be null.
    bool CheckIn(const QString& DTID, QProgressBar* ProgressBar, QLabel* StatusLabel, QLabel* StatusPanel);
    // Asks for the document type's fields; returns at once, the reply fills them.
    void GetDTUDFs(const QString& DTID, const QString& DTName, QProgressBar* ProgressBar, QLabel* StatusLabel,
                   QLabel* StatusPanel);
    void SetFieldValue(const QString& ID, const QString& Value);
    bool Validate(bool RequireValues, QString& ErrMsg) const;

    // The component's own request component.
    TSVTP* TP() const { return tp_; }

private:
    void Prepare(QProgressBar* ProgressBar, QLabel* StatusLabel, QLabel* StatusPanel);
    QStringList EntryParams(const QString& DTID) const;
    void TPComplete(const QString& ResponseText, const QStringList& ResponseHeaders, int ID);
    void TPFailure(const QString& StatusText, int StatusCode, int ID);
    void TPCancelled(int ID);
    void SetActiveText(const QString& Text);

    TSVTP* tp_;
    TCheckInChain chain_;
    TDTUDFs definition_;
    bool definitionRead_ = false;
    QString RecID_;
    QString ErrMsg_;
    TKWMethod ServerMethod_ = TKWMethod::MethodInvalid;
    bool done_ = false;
    bool running_ = false;
};
