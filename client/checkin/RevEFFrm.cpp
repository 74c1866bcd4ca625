/*
 * Edits the notes and reference date of one revision and sends them to the server without waiting
 * for the answer. The opener fills the public fields and runs the dialog; OK checks the date,
 * starts a request on a component made for that one change, and closes. The request copies its
 * connection from ConnectionTP or else from the main window, and its reply updates the row in the
 * revisions window if that is visible by then. AskNewRevisionProperties opens the same dialog with
 * blank notes and today's date.
 */
#include "RevEFFrm.h"

#include "MainContext.h"
#include "RevisionsFrm.h"
#include "SVButtonRow.h"
#include "SVDTP.h"
#include "SVFormats.h"
#include "SVTKWProfiles.h"
#include "SVTP.h"

#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcRevisionProperties, "stavlin.client.revisionproperties")

QPointer<TRevEFFrm> RevEFFrm;

namespace {

constexpr int kMaxNotes = 260;

}  // namespace

TRevEFFrm::TRevEFFrm(QWidget* Owner) : QDialog(Owner)
{
    setObjectName(QStringLiteral("RevEFFrm"));
    setWindowTitle(QStringLiteral("Revision Properties"));
    // Closing this dialog does not count when Qt decides whether the last window is gone and the
    // application should quit.
    setAttribute(Qt::WA_QuitOnClose, false);

    auto* notesLbl = new QLabel(QStringLiteral("&Notes:"), this);
    NotesMemo = new QLineEdit(this);
    NotesMemo->setObjectName(QStringLiteral("NotesMemo"));
    NotesMemo->setMaxLength(kMaxNotes);
    notesLbl->setBuddy(NotesMemo);

    RefDateDTP = new TSVDTP(this);
    RefDateDTP->setObjectName(QStringLiteral("RefDateDTP"));
    RefDateDTP->SetCaption(QStringLiteral("Reference Date"));

    const TSVOKCancelRow buttons = MakeOKCancelRow(this, [this] { OKBtnClick(); });
    OKBtn = buttons.OK;
    CancelBtn = buttons.Cancel;

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(notesLbl);
    layout->addWidget(NotesMemo);
    layout->addWidget(RefDateDTP);
    layout->addLayout(buttons.Row);
}

void TRevEFFrm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    NotesMemo->setFocus();
}

// A date that fails validation keeps the dialog open with the focus on it, and nothing is sent.
void TRevEFFrm::OKBtnClick()
{
    if (!RefDateDTP->Validate(false)) {
        RefDateDTP->SetFocus();
        return;
    }
    SendProperties();
    accept();
}

const TSVTP* TRevEFFrm::ConnectionSource() const
{
    // ConnectionTP is a QPointer, so it also turns null when its component is destroyed; the main
    // window's connection then takes over.
    if (ConnectionTP)
        return ConnectionTP;
    return Context ? &Context->TP() : nullptr;
}

void TRevEFFrm::SendProperties()
{
    const TSVTP* source = ConnectionSource();
    if (!source) {
        qCCritical(lcRevisionProperties) << "No connection to send the properties of revision" << RevisionID;
        return;
    }
    // A component of its own for each change: the dialog does not wait for the reply, and a
    // request on a shared component would silence whatever that one was doing.
    auto* tp = new TSVTP(this);
    CopyConnection(*source, *tp);
    tp->UI.Display = false;
    tp->UI.Hourglass = false;
    tp->UI.Parent.IdleMsg = QStringLiteral("Idle...");
    const bool inRevisionsWindow = RevisionsFrm && RevisionsFrm->isVisible();
    if (inRevisionsWindow) {
        tp->UI.Parent.StatusLabel = RevisionsFrm->StatusLbl;
        tp->UI.Parent.PB = RevisionsFrm->StatusPB;
        tp->UI.Parent.ActiveMsg = QStringLiteral("Modifying Revision Properties - Waiting on Reply...");
    } else {
        if (Context) {
            tp->UI.Parent.StatusLabel = Context->MainStatusLabel();
            tp->UI.Parent.PB = Context->MainStatusBar();
        }
        tp->UI.Parent.ActiveMsg = QStringLiteral("Creating Revision Properties - Waiting on Reply...");
    }
    const QString notes = NotesMemo->text().trimmed();
    const QString refDate = RefDateDTP->Text().trimmed();
    tp->Server.Method = TKWMethod::MethodModifyRevisionProperties;
    tp->Server.MethodText = QStringLiteral("Modify Revision Properties");
    tp->PostParams = {RevisionID, notes, refDate};
    // Notes and date are captured by value, because the dialog is reused and may already show
    // another revision when the reply comes. The reply text is the revision's ID; a text that is
    // not a number changes no row.
    tp->OnComplete = [tp, notes, refDate](const QString& text, const QStringList&, int) {
        // Deferred, because the component holds the function that is running here.
        tp->deleteLater();
        bool isNumber = false;
        const qint64 revisionID = text.trimmed().toLongLong(&isNumber);
        if (isNumber && RevisionsFrm && RevisionsFrm->isVisible())
            RevisionsFrm->ShowRevisionProperties(revisionID, notes, refDate);
    };
    tp->OnCancelled = [tp](int) { tp->deleteLater(); };
    tp->OnFailure = [this, tp](const QString& text, int code, int id) {
        tp->deleteLater();
        ShowRequestFailure(parentWidget(), text, code, id);
    };
    tp->GetData();
}

void AskNewRevisionProperties(const QString& RevID)
{
    // "12" opens the dialog for revision 12, while "", "0" and "abc" give no number above 0 and
    // end here silently.
    bool isNumber = false;
    const qint64 revision = RevID.trimmed().toLongLong(&isNumber);
    if (!isNumber || revision < 1 || !CurrentProfile.AskRevisionProperties)
        return;
    TRevEFFrm* properties = RevEFFrm;
    if (!properties) {
        qCWarning(lcRevisionProperties) << "No revision properties dialog for revision" << revision;
        return;
    }
    // The dialog keeps its fields from the last use, so all three are set before exec, which
    // blocks until it closes.
    properties->RevisionID = QString::number(revision);
    properties->NotesMemo->clear();
    properties->RefDateDTP->SetValue(Today());
    properties->exec();
}
