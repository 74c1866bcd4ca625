#pragma once

// The marker a whole-process benchmark's side prints when the moment a user waits for has come
// (bench/WholeProcess.h), for the benchmark programs and for the bare programs beside them, which
// link nothing of the benchmark library.

#include <QAbstractItemView>
#include <QEvent>
#include <QObject>

#include <chrono>
#include <cstdio>

namespace bench {

// The marker line a side prints, with the seconds it timed itself.
inline void PrintMarker(const char* Marker, double Seconds)
{
    std::fprintf(stderr, "%s %.6f\n", Marker, Seconds);
    std::fflush(stderr);
}

// Prints Marker with the seconds since Start once the view's first paint that shows rows is done,
// as the view paints it (into the window's backing store), then lets the program go on.
class FirstPaintWithRows : public QObject {
public:
    FirstPaintWithRows(QAbstractItemView& View, const char* Marker) : view_(View), marker_(Marker)
    {
        View.viewport()->installEventFilter(this);
    }
    void Start() { start_ = std::chrono::steady_clock::now(); }

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        if (done_ || Event->type() != QEvent::Paint || !view_.model() || view_.model()->rowCount() == 0)
            return false;
        done_ = true;
        Watched->event(Event);
        PrintMarker(marker_, std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count());
        return true;
    }

private:
    QAbstractItemView& view_;
    const char* marker_;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    bool done_ = false;
};

}  // namespace bench
