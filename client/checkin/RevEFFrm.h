#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>

class QLineEdit;
class QPushButton;
class TMainContext;
class TSVDTP;
class TSVTP;

// The notes and reference date of one revision. The opener sets the revision, the notes and the
// date and shows it modally; OK sends the properties and closes at once, the reply lands in the
// revisions window's row when that window is open.
class TRevEFFrm : public QDialog {
    Q_OBJECT

public:
    explicit TRevEFFrm(QWidget* Owner = nullptr);

    QString RevisionID;
    // The request copies this component's connection; the main window's when none is set.
    QPointer<TSVTP> ConnectionTP;
    // The main window: its session and, when the revisions window is closed, its status outputs.
    // Set when the dialog is made.
    TMainContext* Context = nullptr;

    QLineEdit* NotesMemo;
    TSVDTP* RefDateDTP;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;

    void OKBtnClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void SendProperties();
    const TSVTP* ConnectionSource() const;
};

// The revision properties dialog of the run, created in the start order; nullptr before and after.
extern QPointer<TRevEFFrm> RevEFFrm;

// After a new revision arrived on the server: when the session asks for the properties of new
// revisions and RevID (the reply's header) names one above 0, the dialog of the run opens modally
// for it with empty notes and today's date.
void AskNewRevisionProperties(const QString& RevID);
