#include "ImageControl.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QRubberBand>

#include <algorithm>
#include <array>
#include <cstring>
#include <cmath>
#include <map>
#include <utility>
#include <vector>

namespace viewer {
namespace {

// A band smaller than this is a click, not a zoom.
constexpr int kSmallestBand = 4;

// Each byte value spread over the eight byte lanes of a word, its leftmost pixel in the lowest
// lane: adding the spread bytes of several rows counts the set pixels of each column in its lane.
constexpr auto kSpread = [] {
    std::array<quint64, 256> table{};
    for (int value = 0; value < 256; ++value) {
        for (int bit = 0; bit < 8; ++bit) {
            if (value & (0x80 >> bit))
                table[size_t(value)] |= quint64(1) << (8 * bit);
        }
    }
    return table;
}();

// A lane holds at most this many rows' counts, and the eight lanes of a word at most 255 in all,
// so one multiplication gives the running sums of a word's lanes without a carry between them.
constexpr int kRowsPerSum = 31;
constexpr quint64 kLaneOnes = 0x0101010101010101ULL;

// The most page pixels one screen pixel may take in to be reduced by rows (each total met has a
// table of its colours); a page made smaller still is scaled by Qt.
constexpr int kLargestTotal = 1 << 16;

// The colour of every count of set pixels out of Total: the page's two colours mixed by the
// share of set pixels, in 256ths.
std::vector<QRgb> MixedColours(QRgb Zero, QRgb One, int Total)
{
    std::vector<QRgb> colours(size_t(Total) + 1);
    for (int set = 0; set <= Total; ++set) {
        const int share = std::min(255, set * 255 / Total);
        const auto mix = [share](int a, int b) { return (a * (255 - share) + b * share) / 255; };
        colours[size_t(set)] = qRgb(mix(qRed(Zero), qRed(One)), mix(qGreen(Zero), qGreen(One)), mix(qBlue(Zero), qBlue(One)));
    }
    return colours;
}

// Averages a 1-bit rectangle into a smaller size: each target pixel mixes the two colours of the
// page by the share of its source pixels that are set.
//
// Most of a page is blank, so the work goes where pixels are set: the rows of a target row are
// added up as lane counts a byte at a time (a table look-up per byte of a word with a set bit),
// only the words that had one are split into their target columns, and only those columns are
// coloured over a row filled with the blank colour.
class BilevelReduction {
public:
    BilevelReduction(const QImage& Bitmap, const QRect& Source, const QSize& Size);
    // Makes rows FirstRow to EndRow of Reduced, which has the size given.
    void reduce(QImage& Reduced, int FirstRow, int EndRow);

private:
    void addRow(const uchar* Bits);
    void meet(int Word);
    void splitIntoColumns();
    std::pair<int, int> columnsOf(int Word) const;
    const QRgb* const* columnColours(int Rows);
    void colourRow(QRgb* Line, const QRgb* const* Colours);

    const QImage& bitmap;
    const QRect source;
    const QSize size;
    const int width;
    const int firstByte;
    const int bytes;
    // Per source byte, the target columns its pixels fall into (consecutive, from firstColumn)
    // and where each ends, as the shift of its last lane: the ends of byte b are
    // partEnd[partStart[b]] on. The lanes of pixels outside the rectangle (in its first and last
    // byte) are masked off by inside.
    std::vector<int> firstColumn;
    std::vector<int> partStart;
    std::vector<quint8> partEnd;
    std::vector<quint64> inside;
    // Source pixels per target column.
    std::vector<int> area;
    // The colours of each total met (a handful: a target pixel takes in one of two numbers of
    // columns and one of two numbers of rows), and per number of rows each column's colours.
    QRgb zero;
    QRgb one;
    QRgb blank;
    std::map<int, std::vector<QRgb>> coloursByTotal;
    std::map<int, std::vector<const QRgb*>> columnColoursByRows;
    // The lane counts of each byte, the set pixels of each column, and the words with set pixels
    // since the row was last coloured.
    std::vector<quint64> counts;
    std::vector<int> ones;
    std::vector<char> wordMet;
    std::vector<int> wordsMet;
};

BilevelReduction::BilevelReduction(const QImage& Bitmap, const QRect& Source, const QSize& Size)
    : bitmap(Bitmap), source(Source), size(Size), width(Size.width()), firstByte(Source.left() / 8),
      bytes(Source.right() / 8 - Source.left() / 8 + 1), firstColumn(size_t(bytes), -1),
      partStart(size_t(bytes) + 1, 0), inside(size_t(bytes), 0), area(size_t(width), 0), zero(Bitmap.color(0)),
      one(Bitmap.color(1)), blank(qRgb(qRed(zero), qGreen(zero), qBlue(zero))), counts(size_t(bytes), 0),
      ones(size_t(width), 0), wordMet(size_t((bytes + 7) / 8), 0)
{
    partEnd.reserve(size_t(bytes) * 4);
    wordsMet.reserve(wordMet.size());
    for (int x = Source.left(); x <= Source.right(); ++x) {
        const int column = std::min(width - 1, int(qint64(x - Source.left()) * width / Source.width()));
        const size_t byte = size_t(x / 8 - firstByte);
        ++area[size_t(column)];
        if (firstColumn[byte] < 0) {
            firstColumn[byte] = column;
            partStart[byte] = int(partEnd.size());
        }
        if (int(partEnd.size()) - partStart[byte] <= column - firstColumn[byte])
            partEnd.push_back(0);
        partEnd.back() = quint8(8 * (x % 8));
        inside[byte] |= quint64(0xFF) << (8 * (x % 8));
    }
    partStart[size_t(bytes)] = int(partEnd.size());
}

void BilevelReduction::reduce(QImage& Reduced, int FirstRow, int EndRow)
{
    int sourceRow = source.top() + int(qint64(FirstRow) * source.height() / size.height());
    for (int y = FirstRow; y < EndRow; ++y) {
        const int rowEnd = source.top() + int(qint64(y + 1) * source.height() / size.height());
        const int rows = std::max(1, rowEnd - sourceRow);
        for (int summed = 0; sourceRow < rowEnd; ++sourceRow) {
            addRow(bitmap.constScanLine(sourceRow) + firstByte);
            if (++summed == kRowsPerSum) {
                splitIntoColumns();
                summed = 0;
            }
        }
        splitIntoColumns();
        colourRow(reinterpret_cast<QRgb*>(Reduced.scanLine(y)), columnColours(rows));
    }
}

void BilevelReduction::meet(int Word)
{
    if (!wordMet[size_t(Word)]) {
        wordMet[size_t(Word)] = 1;
        wordsMet.push_back(Word);
    }
}

void BilevelReduction::addRow(const uchar* Bits)
{
    quint64* count = counts.data();
    int word = 0;
    for (; (word + 1) * 8 <= bytes; ++word) {
        // A copy of its own, so that adding to the counts cannot change what is read.
        uchar eight[8];
        std::memcpy(eight, Bits + word * 8, sizeof eight);
        quint64 any;
        std::memcpy(&any, eight, sizeof any);
        if (any == 0)
            continue;
        meet(word);
        for (int k = 0; k < 8; ++k)
            count[word * 8 + k] += kSpread[eight[k]];
    }
    // The last bytes, fewer than a word.
    for (int at = word * 8; at < bytes; ++at) {
        if (Bits[at]) {
            meet(word);
            count[at] += kSpread[Bits[at]];
        }
    }
}

// Multiplying a byte's lane counts by kLaneOnes leaves in each lane the sum of the lanes up to
// it: a column's count is the difference of those sums at its end and at the end before it.
void BilevelReduction::splitIntoColumns()
{
    for (int word : wordsMet) {
        for (int byte = word * 8; byte < std::min(bytes, word * 8 + 8); ++byte) {
            const quint64 count = counts[size_t(byte)];
            if (count == 0)
                continue;
            counts[size_t(byte)] = 0;
            const quint64 upTo = (count & inside[size_t(byte)]) * kLaneOnes;
            int* column = &ones[size_t(firstColumn[size_t(byte)])];
            int before = 0;
            for (int part = partStart[size_t(byte)]; part < partStart[size_t(byte) + 1]; ++part, ++column) {
                const int sum = int((upTo >> partEnd[size_t(part)]) & 0xFF);
                *column += sum - before;
                before = sum;
            }
        }
    }
}

// A word's pixels fall into one run of columns.
std::pair<int, int> BilevelReduction::columnsOf(int Word) const
{
    const size_t last = size_t(std::min(bytes, Word * 8 + 8)) - 1;
    return {firstColumn[size_t(Word) * 8], firstColumn[last] + partStart[last + 1] - partStart[last]};
}

const QRgb* const* BilevelReduction::columnColours(int Rows)
{
    std::vector<const QRgb*>& columns = columnColoursByRows[Rows];
    if (columns.empty()) {
        columns.resize(size_t(width));
        for (int x = 0; x < width; ++x) {
            const int total = std::max(1, area[size_t(x)] * Rows);
            std::vector<QRgb>& colours = coloursByTotal[total];
            if (colours.empty())
                colours = MixedColours(zero, one, total);
            columns[size_t(x)] = colours.data();
        }
    }
    return columns.data();
}

// Only the columns of words with set pixels can be other than blank. They are written whether set
// or not (a count of 0 is the blank colour: a branch on it would be mispredicted all along a line
// of text), and the counts are cleared only once every run is written, as neighbouring words can
// share a column.
void BilevelReduction::colourRow(QRgb* Line, const QRgb* const* Colours)
{
    std::fill_n(Line, width, blank);
    for (int word : wordsMet) {
        const auto [begin, end] = columnsOf(word);
        for (int column = begin; column < end; ++column)
            Line[column] = Colours[column][ones[size_t(column)]];
    }
    for (int word : wordsMet) {
        const auto [begin, end] = columnsOf(word);
        std::fill(ones.begin() + begin, ones.begin() + end, 0);
        wordMet[size_t(word)] = 0;
    }
    wordsMet.clear();
}

}  // namespace

bool IsReducedByRows(const QImage& Bitmap, const QRect& Source, const QSize& Size)
{
    if (Bitmap.format() != QImage::Format_Mono || Bitmap.colorCount() != 2 || Size.isEmpty() ||
        Size.width() > Source.width() || Size.height() > Source.height())
        return false;
    // The most source pixels one screen pixel can take in.
    const qint64 total = qint64(Source.width() / Size.width() + 1) * (Source.height() / Size.height() + 1);
    return total < kLargestTotal;
}

void ReduceRowsForScreen(const QImage& Bitmap, const QRect& Source, QImage& Reduced, int FirstRow, int EndRow)
{
    if (!Source.isEmpty() && !Reduced.isNull() && FirstRow < EndRow)
        BilevelReduction(Bitmap, Source, Reduced.size()).reduce(Reduced, FirstRow, EndRow);
}

QImage ReduceForScreen(const QImage& Bitmap, const QRect& Source, const QSize& Size)
{
    if (Size.isEmpty() || Source.isEmpty())
        return {};
    if (!IsReducedByRows(Bitmap, Source, Size))
        return Bitmap.copy(Source).scaled(Size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QImage reduced(Size, QImage::Format_RGB32);
    BilevelReduction(Bitmap, Source, Size).reduce(reduced, 0, Size.height());
    return reduced;
}

TImageControl::TImageControl(QWidget* Parent) : QWidget(Parent)
{
    setObjectName(QStringLiteral("Image"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::CrossCursor);
}

void TImageControl::SetBitmap(const QImage& Bitmap)
{
    // The reduced copy stays: it is made again for the new bitmap (its key differs) in the memory
    // it has, which a page of the same size reuses without the cost of fresh pages.
    Bitmap_ = Bitmap;
    update();
}

void TImageControl::SetMode(TPaintMode Mode)
{
    Mode_ = Mode;
    update();
}

void TImageControl::ZoomToRect(const QRectF& Rect)
{
    Band_ = Rect.intersected(QRectF(Bitmap_.rect()));
    Mode_ = TPaintMode::Band;
    update();
}

QRectF TImageControl::SourceRect() const
{
    if (Mode_ == TPaintMode::Band && !Band_.isEmpty())
        return Band_;
    return QRectF(Bitmap_.rect());
}

QRectF TImageControl::TargetRect() const
{
    const QRectF source = SourceRect();
    if (source.isEmpty() || width() <= 0 || height() <= 0)
        return {};
    if (Mode_ == TPaintMode::FitWidth || Mode_ == TPaintMode::Zoom)
        return QRectF(rect());
    // Fitted whole, proportions kept, centred.
    const double factor = std::min(width() / source.width(), height() / source.height());
    const QSizeF size(source.width() * factor, source.height() * factor);
    return QRectF(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size);
}

double TImageControl::Scale() const
{
    const QRectF target = TargetRect();
    return target.width() > 0 ? SourceRect().width() / target.width() : 1.0;
}

int TImageControl::EffectiveZoom() const
{
    return int(std::nearbyint(100.0 / Scale()));
}

QPointF TImageControl::BitmapPoint(const QPointF& Point) const
{
    const QRectF source = SourceRect();
    const QRectF target = TargetRect();
    if (target.isEmpty())
        return {};
    return {source.left() + (Point.x() - target.left()) * source.width() / target.width(),
            source.top() + (Point.y() - target.top()) * source.height() / target.height()};
}

QPointF TImageControl::ControlPoint(const QPointF& Point) const
{
    const QRectF source = SourceRect();
    const QRectF target = TargetRect();
    if (source.isEmpty())
        return {};
    return {target.left() + (Point.x() - source.left()) * target.width() / source.width(),
            target.top() + (Point.y() - source.top()) * target.height() / source.height()};
}

// A 1-bit page is reduced in bands of rows as they are first painted: the screen shows a part of a
// page across its width, and paging on should not wait for the rest.
const QImage& TImageControl::ReducedBitmap(const QSize& Size, int FirstRow, int EndRow)
{
    constexpr int kBandRows = 16;
    const QRectF source = SourceRect();
    const QRect sourceRect = source.toAlignedRect();
    if (Reduced.isNull() || ReducedSize != Size || ReducedSource != source || ReducedKey != Bitmap_.cacheKey()) {
        ReducedSize = Size;
        ReducedSource = source;
        ReducedKey = Bitmap_.cacheKey();
        ReducedBands.clear();
        if (!IsReducedByRows(Bitmap_, sourceRect, Size)) {
            Reduced = ReduceForScreen(Bitmap_, sourceRect, Size);
            return Reduced;
        }
        // The next page of a document is usually reduced to the same size: its memory is reused.
        if (Reduced.size() != Size || Reduced.format() != QImage::Format_RGB32)
            Reduced = QImage(Size, QImage::Format_RGB32);
        ReducedBands.assign(size_t((Size.height() + kBandRows - 1) / kBandRows), false);
    }
    // Each run of bands not yet made is made in one go: the set-up is per call.
    const int endBand = std::min(int(ReducedBands.size()), (EndRow + kBandRows - 1) / kBandRows);
    for (int band = std::max(0, FirstRow / kBandRows); band < endBand;) {
        if (ReducedBands[size_t(band)]) {
            ++band;
            continue;
        }
        int runEnd = band;
        for (; runEnd < endBand && !ReducedBands[size_t(runEnd)]; ++runEnd)
            ReducedBands[size_t(runEnd)] = true;
        ReduceRowsForScreen(Bitmap_, sourceRect, Reduced, band * kBandRows, std::min(Size.height(), runEnd * kBandRows));
        band = runEnd;
    }
    return Reduced;
}

void TImageControl::paintEvent(QPaintEvent* Event)
{
    QPainter painter(this);
    const QRectF target = TargetRect();
    if (Bitmap_.isNull() || target.isEmpty()) {
        painter.fillRect(Event->rect(), Qt::black);
        return;
    }
    const QRectF source = SourceRect();
    if (target.width() <= source.width() && target.height() <= source.height()) {
        // Reduced: one averaged copy per size, made where it is first painted. Only what the page
        // leaves uncovered is blacked out: a whole screen filled first would be written twice.
        const QPoint origin = target.topLeft().toPoint();
        const QRect rows = Event->rect().intersected(target.toAlignedRect()).translated(-origin);
        const QImage& reduced = ReducedBitmap(target.size().toSize(), rows.top(), rows.bottom() + 1);
        const QRect shown = rows.intersected(reduced.rect());
        painter.drawImage(shown.topLeft() + origin, reduced, shown);
        for (const QRect& uncovered : QRegion(Event->rect()).subtracted(shown.translated(origin)))
            painter.fillRect(uncovered, Qt::black);
    } else {
        // Enlarged: only the exposed part, pixels kept square and sharp.
        painter.fillRect(Event->rect(), Qt::black);
        const QRectF exposed = QRectF(Event->rect()).intersected(target);
        const QRectF from(BitmapPoint(exposed.topLeft()), BitmapPoint(exposed.bottomRight()));
        painter.drawImage(exposed, Bitmap_, from);
    }
    if (OnPaintOverlay) {
        painter.save();
        painter.translate(target.topLeft());
        painter.scale(target.width() / source.width(), target.height() / source.height());
        painter.translate(-source.topLeft());
        OnPaintOverlay(painter);
        painter.restore();
    }
}

void TImageControl::mousePressEvent(QMouseEvent* Event)
{
    if (!RubberBandOn || Event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(Event);
        return;
    }
    if (!RubberBand)
        RubberBand = new QRubberBand(QRubberBand::Rectangle, this);
    BandOrigin = Event->position().toPoint();
    RubberBand->setGeometry(QRect(BandOrigin, QSize()));
    RubberBand->show();
}

void TImageControl::mouseMoveEvent(QMouseEvent* Event)
{
    if (RubberBand && RubberBand->isVisible())
        RubberBand->setGeometry(QRect(BandOrigin, Event->position().toPoint()).normalized());
    QWidget::mouseMoveEvent(Event);
}

void TImageControl::mouseReleaseEvent(QMouseEvent* Event)
{
    if (!RubberBand || !RubberBand->isVisible() || Event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(Event);
        return;
    }
    RubberBand->hide();
    const QRect band = QRect(BandOrigin, Event->position().toPoint()).normalized();
    if (band.width() < kSmallestBand || band.height() < kSmallestBand || !OnRubberBand)
        return;
    OnRubberBand(QRectF(BitmapPoint(band.topLeft()), BitmapPoint(band.bottomRight())).normalized());
}

}  // namespace viewer
