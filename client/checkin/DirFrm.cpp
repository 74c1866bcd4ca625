/*
 * A modal folder picker over a lazily loaded file system tree. The constructor builds the tree and
 * starts with OK disabled; each change of the current row then decides whether OK is available.
 * The caller reads the path from the tree's current row, which outlives the closing of the dialog.
 */
#include "DirFrm.h"

#include "SVButtonRow.h"

#include <QDir>
#include <QFileSystemModel>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

QPointer<TDirFrm> DirFrm;

TDirFrm::TDirFrm(QWidget* Owner)
    : QDialog(Owner)
    , folders_(new QFileSystemModel(this))
{
    setObjectName(QStringLiteral("DirFrm"));
    setWindowTitle(QGuiApplication::applicationDisplayName() + QStringLiteral(" - Directory"));
    setAttribute(Qt::WA_QuitOnClose, false);
    resize(396, 299);
    folders_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    folders_->setRootPath(QDir::rootPath());

    Tree = new QTreeView(this);
    Tree->setObjectName(QStringLiteral("Tree"));
    // The model must be set before the connection below, because setting it gives the view a new
    // selection model.
    Tree->setModel(folders_);
    // Column 0, the name, stays visible.
    for (int detail = 1; detail < folders_->columnCount(); ++detail)
        Tree->hideColumn(detail);
    Tree->setHeaderHidden(true);
    Tree->setIndentation(19);
    connect(Tree->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { SelectionChange(); });

    const TSVOKCancelRow buttons = MakeOKCancelRow(this, [this] { accept(); });
    OKBtn = buttons.OK;
    CancelBtn = buttons.Cancel;
    OKBtn->setEnabled(false);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 4, 4);
    layout->addWidget(Tree, 1);
    layout->addLayout(buttons.Row);
    Tree->setFocus();
}

QString TDirFrm::SelectedPath() const
{
    return folders_->filePath(Tree->currentIndex());
}

// The root of the tree (the file system's root) is no folder to pick.
void TDirFrm::SelectionChange()
{
    const QModelIndex current = Tree->currentIndex();
    // A top-level row has no valid parent: "/" leaves OK disabled, "/home" enables it.
    OKBtn->setEnabled(current.isValid() && current.parent().isValid());
}
