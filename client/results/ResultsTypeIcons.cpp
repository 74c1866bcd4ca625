#include "ResultsTypeIcons.h"

#include "MainContext.h"
#include "ResultsTree.h"

#include "SVIcons.h"
#include "SVIconsUI.h"
#include "SVTKWProfiles.h"
#include "SVTP.h"
#include "TreeGridView.h"

#include <QLabel>
#include <QTimer>

TResultsTypeIcons::TResultsTypeIcons(TMainContext& Context, QWidget* Owner)
    : QObject(Owner), DTIcons(new TSVIcons(Owner)), Context(Context)
{
    DTIcons->setObjectName(QStringLiteral("DTIcons"));
    // The list's reply is told before the cached pictures are read in, so the pictures are
    // taken once that is done.
    DTIcons->OnComplete = [this](const QString&, const QStringList&) {
        QTimer::singleShot(0, this, [this] {
            if (IconsArrived)
                IconsArrived();
        });
    };
}

QList<QPixmap> TResultsTypeIcons::Pictures() const
{
    return DTIcons->Icons();
}

void TResultsTypeIcons::Forget()
{
    AskedOnce = false;
    AskedTypes.clear();
}

int TResultsTypeIcons::PictureOf(const TreeGridRow& Row)
{
    bool isNumber = false;
    const qint64 type = SplitTypeCell(Row.cell(ResultsColumn::DocumentType)).value(0).toLongLong(&isNumber);
    const TreeGridModel* icons = DTIcons->Items();
    const QModelIndex icon = icons && isNumber ? icons->find(type) : QModelIndex();
    // A listed icon's picture may still be on its way; only an unlisted type asks again.
    if (icon.isValid() || DTIcons->Busy())
        return icon.isValid() ? icons->row(icon).imageIndex : -1;
    if (!AskedOnce) {
        AskedOnce = true;
        Ask();
    } else if (isNumber && type > 0 && !AskedTypes.contains(type)) {
        AskedTypes.insert(type);
        Ask();
    }
    return -1;
}

// Asked for from a paint, so it goes out once the paint is over.
void TResultsTypeIcons::Ask()
{
    if (AskPending)
        return;
    AskPending = true;
    QTimer::singleShot(0, this, [this] {
        AskPending = false;
        QLabel* label = Context.ActiveStatusLabel();
        Enumerate(false, label ? label->text() : QString());
    });
}

void TResultsTypeIcons::Synchronize()
{
    Enumerate(true, QStringLiteral("Idle..."));
}

void TResultsTypeIcons::Enumerate(bool EnabledOnly, const QString& IdleMsg)
{
    if (DTIcons->Busy())
        return;
    DTIcons->UI.Parent.StatusLabel = Context.ActiveStatusLabel();
    DTIcons->UI.Parent.PB = Context.ActiveStatusBar();
    DTIcons->UI.Parent.ActiveMsg = QStringLiteral("Synchronizing Document Type Icons - Waiting on Reply...");
    DTIcons->UI.Parent.IdleMsg = IdleMsg;
    DTIcons->Session = {CurrentProfile.Host, CurrentProfile.DB, CurrentProfile.Configuration};
    DTIcons->EnumIcons(&Context.TP(), EnabledOnly, false, false);
}
