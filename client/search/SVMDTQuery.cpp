/*
 * Makes the search window at first use, then on each call hands it the name, records list,
 * connection and settings afresh before showing it.
 */
#include "SVMDTQuery.h"

#include "SVMDTQueryUI.h"
#include "SVRecordFamily.h"
#include "SVTP.h"

#include <QPushButton>
#include <QScrollArea>
#include <QWidget>

TSVMDTQuery::TSVMDTQuery(QObject* Owner)
    : QObject(Owner), UI(FamilyUIDefaults(qobject_cast<QWidget*>(Owner)))
{
}

TSVMDTQuery::~TSVMDTQuery() = default;

int TSVMDTQuery::Show(TSVTP* CallerTP, bool Modal)
{
    if (!form_)
        form_ = std::make_unique<TSVMDTQueryUIFrm>();
    TSVMDTQueryUIFrm& form = *form_;
    form.setWindowTitle(UI.Caption.isEmpty() ? MDTName + QStringLiteral(" Record Search") : UI.Caption);
    form.MDTName = MDTName;
    form.MDTRecs = MDTRecs;
    form.Query = this;
    form.ShowRecs = ShowRecs;
    // Fields and button stay out of reach until the window has built the search form from the
    // reply, which shows and enables them again.
    form.SB->hide();
    form.SearchBtn->setEnabled(false);
    form.Settings = UI.Settings;
    form.Position = UI.Position;
    form.TP->UI.Parent.IdleMsg = QStringLiteral("Idle...");
    form.ShowStatus(form.TP->UI.Parent.IdleMsg);
    if (CallerTP)
        CopyConnection(*CallerTP, *form.TP);
    return form.ShowForm(Modal);
}
