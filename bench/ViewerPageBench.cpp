// The viewer's page from file to screen beside libtiff decoding the same page alone, in one run.
//
// Goal: a G4 page of A4 at 300 dpi (2480 x 3508) of typed text read from its file, shown in the image frame in
// Fit Width and painted as far as the window shows it takes at most 1.5 times as long as libtiff decoding that page into memory
// ("view_over_decode" <= 1.5). The time to page on to the next page of such a document is
// reported as "page_switch_ms" (a note, under 50 ms here). Where the view's time goes:
// "open_ms" is the file read into the page and laid out, "repaint_ms" a second paint of the view
// (the reduced page drawn again, without reducing it).

#include "ExportFolderWriter.h"
#include "ImageFrame.h"
#include "WidgetBenchmarkMain.h"

#include <QFile>
#include <QPixmap>
#include <QScrollArea>
#include <QTemporaryDir>

#include "InterleavedRounds.h"

#include <benchmark/benchmark.h>

#include <tiffio.h>

#include <chrono>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Decodes page 1 into memory with libtiff alone: the least any viewer has to do.
void decodeAlone(const QString& path)
{
    TIFF* tiff = TIFFOpen(QFile::encodeName(path).constData(), "r");
    uint32_t height = 0;
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
    std::vector<uint8_t> page(size_t(TIFFScanlineSize(tiff)) * height);
    for (uint32_t row = 0; row < height; ++row)
        TIFFReadScanline(tiff, page.data() + size_t(row) * size_t(TIFFScanlineSize(tiff)), row, 0);
    benchmark::DoNotOptimize(page.data());
    TIFFClose(tiff);
}

// What the screen shows: the scroll box's visible part of the page.
void paint(viewer::TImageFrameFrm& frame)
{
    QPixmap screen(frame.SBox->viewport()->size());
    frame.SBox->viewport()->render(&screen);
    benchmark::DoNotOptimize(screen.cacheKey());
}

void BM_G4PageToFitWidthView(benchmark::State& state)
{
    QTemporaryDir folder;
    const QString path = folder.filePath("a4.tif");
    const QImage letter = exportwriter::TextPage();
    if (!exportwriter::WriteG4TiffImages(path, {letter, letter}, 300)) {
        state.SkipWithError("the page could not be written");
        return;
    }
    viewer::TImageFrameFrm frame;
    frame.resize(800, 600);
    frame.TIFF = true;
    frame.show();

    double decodeSeconds = 0;
    double openSeconds = 0;
    double repaintSeconds = 0;
    double viewSeconds = 0;
    double switchSeconds = 0;
    for (auto _ : state) {
        Clock::time_point start = Clock::now();
        decodeAlone(path);
        decodeSeconds += secondsSince(start);

        start = Clock::now();
        frame.OpenDocument(path);
        const double open = secondsSince(start);
        paint(frame);
        const double view = secondsSince(start);
        openSeconds += open;
        viewSeconds += view;

        start = Clock::now();
        paint(frame);
        repaintSeconds += secondsSince(start);

        start = Clock::now();
        frame.NextPageClick();
        paint(frame);
        switchSeconds += secondsSince(start);
        state.SetIterationTime(view);
    }
    state.counters["decode_ms"] = 1000 * decodeSeconds / double(state.iterations());
    bench::ReportFirstTouch(state);
    state.counters["view_ms"] = 1000 * viewSeconds / double(state.iterations());
    state.counters["repaint_ms"] = 1000 * repaintSeconds / double(state.iterations());
    state.counters["open_ms"] = 1000 * openSeconds / double(state.iterations());
    state.counters["view_over_decode"] = viewSeconds / decodeSeconds;
    state.counters["page_switch_ms"] = 1000 * switchSeconds / double(state.iterations());
}
BENCHMARK(BM_G4PageToFitWidthView)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

int main(int argc, char** argv)
{
    return RunWidgetBenchmarks(argc, argv);
}
