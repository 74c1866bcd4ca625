// The bare program FirstOpenBench measures the viewer's first open against, a program of its own
// linked with only what it uses, so that it loads no more shared libraries than its work needs:
// the export folder's files read, the lists deciphered, decoded and split into lines of cells,
// the icons decoded (bench/ExportReading.h), the records shown by a plain QTreeView over the
// least model that serves the split lines' cells, and the marker printed at its first paint.
// Usage: FirstOpenBare FOLDER MARKER

#include "ExportReading.h"
#include "FirstPaint.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QTreeView>

#include <algorithm>
#include <cstdio>
#include <utility>

namespace {

// The split lines' cells as they are, a row a line.
class LinesModel : public QAbstractTableModel {
public:
    explicit LinesModel(ListReply Lines) : lines_(std::move(Lines))
    {
        for (const ListReplyRow& line : lines_)
            columns_ = std::max(columns_, int(line.size()));
    }
    int rowCount(const QModelIndex& Parent = {}) const override { return Parent.isValid() ? 0 : int(lines_.size()); }
    int columnCount(const QModelIndex& Parent = {}) const override { return Parent.isValid() ? 0 : columns_; }
    QVariant data(const QModelIndex& Index, int Role) const override
    {
        if (Role != Qt::DisplayRole)
            return {};
        return lines_[Index.row()].value(Index.column()).toString();
    }

private:
    ListReply lines_;
    int columns_ = 0;
};

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s FOLDER MARKER\n", argv[0]);
        return 2;
    }
    QApplication application(argc, argv);
    LinesModel model(bench::ReadExportFiles(QString::fromLocal8Bit(argv[1])));
    QWidget window;
    window.resize(1000, 700);
    auto* view = new QTreeView(&window);
    view->setUniformRowHeights(true);
    view->setRootIsDecorated(false);
    view->resize(1000, 700);
    view->setModel(&model);
    bench::FirstPaintWithRows painted(*view, argv[2]);
    window.show();
    return QApplication::exec();
}
