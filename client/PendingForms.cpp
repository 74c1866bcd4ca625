#include "PendingForms.h"

#include "KWTrays.h"

#include <QListWidget>
#include <QVBoxLayout>

namespace {

QListWidget* AddList(QWidget* Form)
{
    auto* list = new QListWidget(Form);
    list->setObjectName(QStringLiteral("FTV"));
    (new QVBoxLayout(Form))->addWidget(list);
    Form->resize(420, 300);
    return list;
}

void ShowDocs(QListWidget* List, TKWTrays& Trays, int Index)
{
    List->clear();
    const TKWTray* shown = Trays.Tray(Index);
    if (!shown)
        return;
    for (const TKWTrayDoc& doc : shown->Docs) {
        if (!doc.Deleted)
            List->addItem(doc.Title + QStringLiteral("  (#") + doc.RecordID + QStringLiteral(", ") + doc.Filename + u')');
    }
}

}  // namespace

TPendingForm::TPendingForm(const QString& Name, const QString& Caption, QWidget* Owner)
    : QWidget(Owner, Qt::Window)
{
    setObjectName(Name);
    setWindowTitle(Caption);
    setAttribute(Qt::WA_QuitOnClose, false);
}

QPointer<TWorkTraysFrm> WorkTraysFrm;
TWorkTraysFrm::TWorkTraysFrm(QWidget* Owner)
    : TPendingForm(QStringLiteral("WorkTraysFrm"), QStringLiteral("Check-Out Drawers"), Owner)
    , FTV(AddList(this))
{
}

void TWorkTraysFrm::ShowDrawer(int Index)
{
    ShowDocs(FTV, CheckOutTrays, Index);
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

QPointer<TRavelbookCatFrm> RavelbookCatFrm;
TRavelbookCatFrm::TRavelbookCatFrm(QWidget* Owner)
    : TPendingForm(QStringLiteral("RavelbookCatFrm"), QStringLiteral("Ravelbooks by Category"), Owner)
{
}

