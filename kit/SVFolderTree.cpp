#include "SVFolderTree.h"

#include <QDir>
#include <QEvent>
#include <QFileSystemModel>
#include <QPointer>
#include <QTreeView>

namespace {

// Keeps one folder of one tree in view until the user takes over; a new folder for the same tree
// replaces it.
class TSVFolderFollower : public QObject {
public:
    TSVFolderFollower(QTreeView& Tree, QFileSystemModel& Model, const QString& Folder)
        : QObject(&Tree), tree_(&Tree), model_(&Model), folder_(QDir::cleanPath(Folder))
    {
        setObjectName(QStringLiteral("SVFolderFollower"));
        connect(&Model, &QFileSystemModel::directoryLoaded, this, [this](const QString& Path) {
            if (IsOnTheWay(Path))
                Scroll();
        });
        // The model sorts a listing after it has announced it, which moves the rows once more.
        connect(&Model, &QAbstractItemModel::layoutChanged, this, [this] { Scroll(); });
        connect(Tree.selectionModel(), &QItemSelectionModel::currentChanged, this,
                [this](const QModelIndex& Current) {
                    if (Current != Target())
                        Stop();
                });
        Tree.installEventFilter(this);
        Tree.viewport()->installEventFilter(this);
    }

    void Scroll()
    {
        if (const QModelIndex target = Target(); !stopped_ && tree_ && target.isValid())
            tree_->scrollTo(target, QAbstractItemView::PositionAtCenter);
    }

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        switch (Event->type()) {
        case QEvent::Show:
            if (Watched == tree_)
                Scroll();
            break;
        case QEvent::MouseButtonPress:
        case QEvent::KeyPress:
        case QEvent::Wheel:
            // The user moves in the tree now: it stays where they put it.
            Stop();
            break;
        default:
            break;
        }
        return false;
    }

private:
    void Stop()
    {
        stopped_ = true;
        deleteLater();
    }

    QModelIndex Target() const { return model_ ? model_->index(folder_) : QModelIndex(); }

    // The folder itself or one of the folders above it: its rows come before the folder's own.
    bool IsOnTheWay(const QString& Path) const
    {
        const QString loaded = QDir::cleanPath(Path);
        if (loaded == folder_ || loaded == QDir::rootPath())
            return true;
        return folder_.startsWith(loaded + u'/');
    }

    QPointer<QTreeView> tree_;
    QPointer<QFileSystemModel> model_;
    QString folder_;
    bool stopped_ = false;
};

}  // namespace

void ShowCurrentFolder(QTreeView& Tree, QFileSystemModel& Model, const QString& Folder)
{
    for (QObject* earlier : Tree.findChildren<QObject*>(QStringLiteral("SVFolderFollower"), Qt::FindDirectChildrenOnly))
        delete earlier;
    const QModelIndex index = Model.index(Folder);
    if (!index.isValid())
        return;
    Tree.setCurrentIndex(index);
    // Made after the current row moved: that move is the call's own, not the user's.
    auto* follower = new TSVFolderFollower(Tree, Model, Folder);
    follower->Scroll();
}
