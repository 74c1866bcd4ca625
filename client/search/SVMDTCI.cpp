/*
 * Runs one entry window for both creating and modifying a record. PrepareForm makes the window at
 * first use and afterwards only refreshes it, then the caller sets RecordID, and ShowForm comes
 * last because the window picks its request from RecordID as it shows. Replies come back through
 * relays that look up this object's events when they fire, so an event set after the window opened
 * still counts.
 */
#include "SVMDTCI.h"

#include "SVMDTCIUI.h"
#include "SVRecordFamily.h"
#include "SVTP.h"

#include <QPushButton>
#include <QScrollArea>
#include <QWidget>

TSVMDTCI::TSVMDTCI(QObject* Owner)
    : QObject(Owner), UI(FamilyUIDefaults(qobject_cast<QWidget*>(Owner)))
{
}

TSVMDTCI::~TSVMDTCI() = default;

TSVMDTCIUIFrm& TSVMDTCI::PrepareForm(TSVAction Action, TSVTP* CallerTP, const QString& OKCaption)
{
    if (!form_)
        form_ = std::make_unique<TSVMDTCIUIFrm>();
    TSVMDTCIUIFrm& form = *form_;
    // The window names the record itself once it shows.
    form.setWindowTitle(UI.Caption.isEmpty() ? QStringLiteral("Master Document Type Record") : UI.Caption);
    form.MDTName = MDTName;
    form.Settings = UI.Settings;
    form.Position = UI.Position;
    form.TP->UI.Parent.OnCompleteMsg = UI.Parent.OnCompleteMsg;
    // The relays read the events as they are when the reply comes.
    form.OnComplete = [this](const QString& Text, const QStringList& Headers, int ID, TSVAction DoneAction) {
        if (OnComplete)
            OnComplete(Text, Headers, ID, DoneAction);
    };
    form.OnCancelled = [this](int ID, TSVAction DoneAction) {
        if (OnCancelled)
            OnCancelled(ID, DoneAction);
    };
    form.OnFailure = [this](const QString& Text, int Code, int ID, TSVAction DoneAction) {
        if (OnFailure)
            OnFailure(Text, Code, ID, DoneAction);
    };
    form.TP->Action = Action;
    form.TP->UI.Parent.IdleMsg = QStringLiteral("Idle...");
    form.ShowStatus(form.TP->UI.Parent.IdleMsg);
    if (CallerTP)
        CopyConnection(*CallerTP, *form.TP);
    form.SB->hide();
    // Stays off until BuildFields has the server's definition, so an entry cannot be sent before
    // its fields exist.
    form.OKBtn->setEnabled(false);
    form.OKBtn->setText(OKCaption);
    form.CancelBtn->setText(QStringLiteral("Cancel"));
    return form;
}

int TSVMDTCI::CreateMDTRecord(TSVTP* CallerTP, bool Show, bool Modal)
{
    // The window is kept between calls, so an ID left by an earlier modify has to go; otherwise
    // FormShow would ask for that record instead of a blank form.
    PrepareForm(TSVAction::ActionCreate, CallerTP, QStringLiteral("Create")).RecordID.clear();
    return ShowForm(Show, Modal);
}

int TSVMDTCI::ModifyMDTRecord(const QString& RecordID, TSVTP* CallerTP, bool Show, bool Modal)
{
    PrepareForm(TSVAction::ActionModify, CallerTP, QStringLiteral("Modify")).RecordID = RecordID;
    return ShowForm(Show, Modal);
}

int TSVMDTCI::ShowForm(bool Show, bool Modal)
{
    return Show ? form_->ShowForm(Modal) : 0;
}
