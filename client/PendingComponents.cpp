/*
 * Supplies a placeholder window for the master document type editor: GetMDT builds a dialog with
 * only a Close button and shows it through ShowPending, modally or not.
 */
#include "PendingComponents.h"

#include "SVTP.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QVBoxLayout>

namespace {

// The window of a component still to come: its name and caption, and a Close button.
QDialog* PendingDialog(QWidget* Owner, const QString& Name)
{
    auto* dialog = new QDialog(Owner, Qt::Dialog);
    dialog->setObjectName(Name);
    dialog->setAttribute(Qt::WA_QuitOnClose, false);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, dialog);
    buttons->setObjectName(QStringLiteral("CloseBtn"));
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    auto* layout = new QVBoxLayout(dialog);
    layout->addStretch();
    layout->addWidget(buttons);
    dialog->resize(420, 300);
    return dialog;
}

int ShowPending(QDialog& Dialog, const QString& Caption, bool Modal)
{
    Dialog.setWindowTitle(Caption);
    // exec() blocks until the window closes and returns its result; otherwise the call returns 0
    // with the window still open.
    if (Modal)
        return Dialog.exec();
    Dialog.show();
    Dialog.raise();
    return 0;
}

}  // namespace

TSVMDT::TSVMDT(QWidget* Owner)
    : QObject(Owner), owner_(Owner)
{
}

int TSVMDT::GetMDT(TSVTP*, bool Show, bool Modal)
{
    // Built once, even when Show is false, and reused; the QPointer is null again if the dialog
    // has been destroyed.
    if (!form_)
        form_ = PendingDialog(owner_, QStringLiteral("SVMDTUIFrm"));
    return Show ? ShowPending(*form_, QStringLiteral("Master Document Type"), Modal) : 0;
}
