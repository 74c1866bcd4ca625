/*
 * Finds the picture for a document type while a list paints, and requests the icon list when a
 * type is missing from it. A lookup passes through ShouldAsk, which yields the picture's index and
 * decides whether to ask; Ask puts the request off, and Enumerate hands it to DTIcons unless a
 * list is already running. TypeColumnImages places the pictures behind the shell icons, so an
 * index from a lookup needs TypeIconsAt added before it is used there.
 */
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

// Clears only the record of what was asked; loaded pictures and a request already pending stay.
void TResultsTypeIcons::Forget()
{
    AskedOnce = false;
    AskedTypes.clear();
}

int TResultsTypeIcons::PictureOf(const TreeGridRow& Row)
{
    int picture = -1;
    // The label is read when the delayed request runs, so the idle message restores the text that
    // stood there just before the waiting message.
    if (ShouldAsk(SplitTypeCell(Row.cell(ResultsColumn::DocumentType)).value(0), picture))
        Ask([this] {
            QLabel* label = Context.ActiveStatusLabel();
            return ResultsRequest(false, label ? label->text() : QString());
        });
    return picture;
}

int TResultsTypeIcons::PictureOfType(const QString& TypeID, const TTypeIconsRequest& Request)
{
    int picture = -1;
    if (ShouldAsk(TypeID, picture))
        Ask([Request] { return Request; });
    return picture;
}

bool TResultsTypeIcons::ShouldAsk(const QString& TypeID, int& Picture)
{
    bool isNumber = false;
    const qint64 type = TypeID.toLongLong(&isNumber);
    const TreeGridModel* icons = DTIcons->Items();
    const QModelIndex icon = icons && isNumber ? icons->find(type) : QModelIndex();
    Picture = icon.isValid() ? icons->row(icon).imageIndex : -1;
    // A listed icon's picture may still be on its way; only an unlisted type asks again.
    if (icon.isValid() || DTIcons->Busy())
        return false;
    // The first miss asks whatever the ID is and does not record the type. If type 7 stays
    // unlisted, its first miss sets AskedOnce, a later one enters 7 in AskedTypes, and after that
    // it stays quiet until Forget.
    if (!AskedOnce) {
        AskedOnce = true;
        return true;
    }
    if (isNumber && type > 0 && !AskedTypes.contains(type)) {
        AskedTypes.insert(type);
        return true;
    }
    return false;
}

// Asked for from a paint, so it goes out once the paint is over.
void TResultsTypeIcons::Ask(std::function<TTypeIconsRequest()> Request)
{
    // A request names no type, so one pending request serves all rows missed in the same paint;
    // the first caller's Request is the one used.
    if (AskPending)
        return;
    AskPending = true;
    QTimer::singleShot(0, this, [this, Request = std::move(Request)] {
        AskPending = false;
        Enumerate(Request());
    });
}

void TResultsTypeIcons::Synchronize()
{
    Enumerate(ResultsRequest(true, QStringLiteral("Idle...")));
}

TTypeIconsRequest TResultsTypeIcons::ResultsRequest(bool EnabledOnly, const QString& IdleMsg) const
{
    return {&Context.TP(), Context.ActiveStatusLabel(), Context.ActiveStatusBar(), IdleMsg, EnabledOnly};
}

void TResultsTypeIcons::Enumerate(const TTypeIconsRequest& Request)
{
    // Checked again here because a list may have started while the request waited, and Synchronize
    // comes without passing ShouldAsk.
    if (DTIcons->Busy() || !Request.Session)
        return;
    DTIcons->UI.Parent.StatusLabel = Request.StatusLabel;
    DTIcons->UI.Parent.PB = Request.StatusBar;
    DTIcons->UI.Parent.ActiveMsg = QStringLiteral("Synchronizing Document Type Icons - Waiting on Reply...");
    DTIcons->UI.Parent.IdleMsg = Request.IdleMsg;
    DTIcons->Session = {CurrentProfile.Host, CurrentProfile.DB, CurrentProfile.Configuration};
    DTIcons->EnumIcons(Request.Session, Request.EnabledOnly, false, false);
}

QList<QPixmap> TypeColumnImages(const QList<QIcon>& ShellIcons, const TResultsTypeIcons* Icons, int& TypeIconsAt)
{
    // The check mark takes the place of shell icon 0, so the other shell icons keep their own
    // indexes. With 5 shell icons, TypeIconsAt is 5 and type picture 2 lands at 7.
    QList<QPixmap> images{TreeGridCheckMark()};
    for (qsizetype index = 1; index < ShellIcons.size(); ++index)
        images.append(ShellIcons.at(index).pixmap(16, 16));
    TypeIconsAt = int(images.size());
    if (Icons) {
        for (const QPixmap& picture : Icons->Pictures())
            images.append(picture.scaled(16, 16, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }
    return images;
}
