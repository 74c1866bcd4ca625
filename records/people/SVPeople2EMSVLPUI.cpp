/*
 * Builds a small modal form of start-up choices and turns its state into request parameters. The
 * constructor creates the boxes and the behaviour list, then arranges them above the button row;
 * Options reads the widgets directly each time it is called, so nothing is cached between them.
 * Callers run the dialog first and read Options once it is accepted.
 */
#include "SVPeople2EMSVLPUI.h"

#include "SVButtonRow.h"
#include "SVFamilyForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// The parameters are text, so a tick becomes a digit.
QString Flag(const QCheckBox* Box)
{
    return Box->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
}

}  // namespace

TSVPeople2EMSVLPUIFrm::TSVPeople2EMSVLPUIFrm(QWidget* Parent)
    : QDialog(Parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("SVPeople2EMSVLPUIFrm"));
    setWindowTitle(QStringLiteral("E-Mail Stavlin Login Profiles"));
    setFixedSize(397, 176);
    UseInternalImageViewerChk =
        Named(new QCheckBox(QStringLiteral("Use Internal Image &Viewer"), this), "UseInternalImageViewerChk");
    // The box stays in the form though never shown, since Options sends it by position. Unticked
    // by default and out of the user's reach, it yields "0".
    UseInternalImageViewerChk->setVisible(false);
    ContextMenuShellExtChk =
        Named(new QCheckBox(QStringLiteral("Enable Context Menu &Shell Extension"), this), "ContextMenuShellExtChk");
    // No file manager gets a check-in command from us; the file keeps the line, unticked.
    ContextMenuShellExtChk->setVisible(false);
    AutoLaunchChk = Named(new QCheckBox(QStringLiteral("Automatically &Launch Stavlin when you log in to the desktop"), this),
                          "AutoLaunchChk");
    AutoHideChk = Named(new QCheckBox(QStringLiteral("&Hide to System Tray when Launched"), this), "AutoHideChk");
    AutoLoginChk =
        Named(new QCheckBox(QStringLiteral("Automatically Login to last Profile used"), this), "AutoLoginChk");
    CloseBtnBehaviorLbl =
        Named(new QLabel(QStringLiteral("Titlebar Close Button Behavior:"), this), "CloseBtnBehaviorLbl");
    CloseBtnBehaviorCB = Named(new QComboBox(this), "CloseBtnBehaviorCB");
    // Options sends the item's index, not its text, so reordering these entries changes the
    // meaning of the value sent.
    CloseBtnBehaviorCB->addItems(
        {QStringLiteral("Exit Application"), QStringLiteral("Hide Application to System Tray")});
    CloseBtnBehaviorCB->setCurrentIndex(0);
    CloseBtnBehaviorLbl->setBuddy(CloseBtnBehaviorCB);
    // accept() ends exec() with Accepted, the result the caller tests before sending anything.
    const TSVOKCancelRow buttons = MakeOKCancelRow(this, [this] { accept(); });
    OKBtn = buttons.OK;
    CancelBtn = buttons.Cancel;

    auto* layout = new QVBoxLayout(this);
    for (QCheckBox* box : {UseInternalImageViewerChk, ContextMenuShellExtChk, AutoLaunchChk, AutoHideChk, AutoLoginChk})
        layout->addWidget(box);
    auto* behaviour = new QHBoxLayout;
    behaviour->addWidget(CloseBtnBehaviorLbl);
    behaviour->addWidget(CloseBtnBehaviorCB, 1);
    layout->addLayout(behaviour);
    layout->addLayout(buttons.Row);
}

QStringList TSVPeople2EMSVLPUIFrm::Options() const
{
    // The order is part of the request and the person ID comes right behind, at index 6. With only
    // the launch and hide boxes ticked and the second behaviour chosen, the list is "0", "0", "1",
    // "1", "0", "1".
    return {Flag(UseInternalImageViewerChk), Flag(ContextMenuShellExtChk), Flag(AutoLaunchChk), Flag(AutoHideChk),
            Flag(AutoLoginChk), QString::number(CloseBtnBehaviorCB->currentIndex())};
}
