// The bare program StartBench measures the client's start against, a program of its own linked with
// Qt's widgets alone, so that it loads no more shared libraries than a bare Qt window needs: a main
// window, then a dialog over it, as the client shows them, and the marker printed at the dialog's
// first paint.
// Usage: StartBare MARKER

#include "FirstPaint.h"

#include <QApplication>
#include <QDialog>
#include <QMainWindow>

#include <chrono>
#include <cstdio>
#include <utility>

namespace {

const auto kStarted = std::chrono::steady_clock::now();

class PaintMarkingDialog : public QDialog {
public:
    PaintMarkingDialog(QWidget* Parent, const char* Marker) : QDialog(Parent), marker_(Marker) {}

protected:
    void paintEvent(QPaintEvent* Event) override
    {
        QDialog::paintEvent(Event);
        if (std::exchange(painted_, true))
            return;
        bench::PrintMarker(marker_, std::chrono::duration<double>(std::chrono::steady_clock::now() - kStarted).count());
    }

private:
    const char* marker_;
    bool painted_ = false;
};

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s MARKER\n", argv[0]);
        return 2;
    }
    QApplication application(argc, argv);
    QMainWindow window;
    window.resize(800, 600);
    window.show();
    PaintMarkingDialog dialog(&window, argv[1]);
    dialog.show();
    return QApplication::exec();
}
