/*
 * Builds top-level windows that have just a name and a caption; with Qt::WA_QuitOnClose off, none
 * of them keeps the program running once other windows close.
 */
#include "PendingForms.h"

TPendingForm::TPendingForm(const QString& Name, const QString& Caption, QWidget* Owner)
    : QWidget(Owner, Qt::Window)
{
    setObjectName(Name);
    setWindowTitle(Caption);
    setAttribute(Qt::WA_QuitOnClose, false);
}

QPointer<TP2PFrm> P2PFrm;
TP2PFrm::TP2PFrm(QWidget* Owner)
    : TPendingForm(QStringLiteral("P2PFrm"), QStringLiteral("Publish to Portal"), Owner)
{
}

QPointer<TP2WFrm> P2WFrm;
TP2WFrm::TP2WFrm(QWidget* Owner)
    : TPendingForm(QStringLiteral("P2WFrm"), QStringLiteral("Publish to Web"), Owner)
{
}

