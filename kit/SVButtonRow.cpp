/*
 * Creates a dialog's two closing buttons, wires their clicks and returns them with their layout.
 */
#include "SVButtonRow.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>

TSVOKCancelRow MakeOKCancelRow(QDialog* Owner, std::function<void()> OnOK)
{
    auto* ok = new QPushButton(QStringLiteral("&OK"), Owner);
    ok->setObjectName(QStringLiteral("OKBtn"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("&Cancel"), Owner);
    cancel->setObjectName(QStringLiteral("CancelBtn"));
    // OK does not close the dialog by itself; that is left to OnOK, which is not called once the
    // dialog is gone.
    QObject::connect(ok, &QPushButton::clicked, Owner, std::move(OnOK));
    QObject::connect(cancel, &QPushButton::clicked, Owner, &QDialog::reject);

    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(cancel);
    return {row, ok, cancel};
}
