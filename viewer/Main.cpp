/*
 * Runs the main window over an export folder: a search form on the left, a check-list tree of
 * records on the right and a separate window for TIFF and JPEG pages. The constructor only builds
 * widgets; the first resize event loads the folder into Data, adds the tree's columns, fills the
 * tree and builds the form from it. A search turns the filled fields into row numbers of Data, and
 * the tree is refilled from those. Tree rows carry the record ID as their tag, by which viewing,
 * mailing and the row hint get back to the record. Clicks and keys that no signal covers arrive
 * through one event filter.
 */
#include "Main.h"

#include "CSF.h"
#include "Dialogs.h"
#include "ImageFrame.h"
#include "SVBool.h"
#include "SVDTP.h"
#include "SVDropDownCombo.h"
#include "SVInt.h"
#include "SVTKWFiles.h"
#include "SVTKWMail.h"
#include "SVTKWShellIcons.h"
#include "SVTKWHints.h"
#include "SVTKWShellOpen.h"
#include "SVTKWText.h"
#include "SVTxt.h"
#include "TreeGridView.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QLineEdit>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSplitter>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>
#include <utility>
#include <vector>

namespace viewer {
namespace {

// Parts the icon id from the name in a document-type value. A cell holding the mark alone is shown
// blank and is left out of the row hint.
constexpr QChar kEmptyMark = QChar(0x01);
// The check cell takes column 0 of the tree, so column k of Data is tree column k + 1. DTColumn
// and DocumentFilenameColumn are compared with tree columns directly and so already count it.
constexpr int kCheckColumn = 0;
// The hint goes once the mouse has moved this far from where it was built.
constexpr int kHintDistance = 10;

// The shell's small icons of the file types shown, shared by every results tree of the run as the
// kit's icon cache is; image 0 is the fixed blank image that cache expects.
QList<QIcon>& ShellIconIL()
{
    // Built on the first call and not at program start, because a QPixmap needs the application
    // object to exist.
    static QList<QIcon> images = [] {
        QPixmap blank(16, 16);
        blank.fill(Qt::transparent);
        return QList<QIcon>{QIcon(blank)};
    }();
    return images;
}

// "<icon id>", 0x01, "<name>": the name, or nothing without the mark.
QString DTName(const QString& Value)
{
    // Only the first mark counts: "12", 0x01, "Invoice" gives "Invoice".
    const qsizetype mark = Value.indexOf(kEmptyMark);
    return mark >= 0 ? Value.mid(mark + 1) : QString();
}

// The counterpart of DTName: the part before the first mark, to be looked up in Data.IconIDs, or
// nothing without the mark.
QString DTIconID(const QString& Value)
{
    const qsizetype mark = Value.indexOf(kEmptyMark);
    return mark >= 0 ? Value.left(mark) : QString();
}

// A value folded as a comparison without regard to case folds it, so folded values compare as
// their values do without regard to case.
void AppendFolded(QStringView Value, std::vector<char16_t>& Folded)
{
    // Folds one UTF-16 unit to one unit, so a folded text is as long as its value; PickListOf
    // relies on this when it reserves its buffer.
    for (const QChar ch : Value) {
        const char16_t code = ch.unicode();
        // Plain ASCII takes the short way, 'A' (65) becoming 'a' (97), and only the other
        // characters go through Qt's folding.
        Folded.push_back(code < 128 ? (code >= u'A' && code <= u'Z' ? char16_t(code + 32) : code)
                                    : ch.toCaseFolded().unicode());
    }
}

// A folded value's first 16 characters, packed so that comparing the words in turn compares the
// characters (a missing one packs as 0, below every character), with its length and row.
struct TPickKey {
    // Zeroed at the start, since PickKey ORs characters in and leaves the places of missing ones
    // untouched.
    std::array<quint64, 4> Head{};
    // The length of the whole folded value, not of the packed part: it shows whether there is text
    // beyond the head.
    quint32 Length = 0;
    quint32 Row = 0;
};

// Makes the sort key of one folded value; Row must be its index in the value list, as the
// comparison uses it to find the full text again.
TPickKey PickKey(QStringView Folded, qsizetype Row)
{
    TPickKey key;
    // Four characters go into a word, the first in the highest bits. Character 0 is shifted by 48
    // in Head[0], character 5 by 32 in Head[1], so comparing the numbers compares the characters
    // from left to right.
    const qsizetype packed = std::min<qsizetype>(Folded.size(), 16);
    for (qsizetype i = 0; i < packed; ++i)
        key.Head[std::size_t(i / 4)] |= quint64(Folded[i].unicode()) << (48 - 16 * (i % 4));
    key.Length = quint32(Folded.size());
    key.Row = quint32(Row);
    return key;
}

// Without regard to case, the first spelling kept, sorted. A column may hold a value a record, so
// each value is folded once and the values sorted by their heads, packed beside their rows (a
// comparison mostly stays within one array); only values alike in their first 16 characters and
// longer compare their folded texts. Among equal values the first row comes first and is kept.
QStringList PickListOf(const TExportValues& Values)
{
    // Folding keeps lengths, so the sum of the value lengths is exactly the room the folded texts
    // need in the one buffer they share.
    qsizetype length = 0;
    for (qsizetype row = 0; row < Values.size(); ++row)
        length += Values.at(row).size();
    std::vector<char16_t> folded;
    // Must stay ahead of the loop and must not be too small: if the buffer grew later, the views
    // already stored in texts would point into freed memory.
    folded.reserve(std::size_t(length));
    std::vector<QStringView> texts;
    texts.reserve(std::size_t(Values.size()));
    std::vector<TPickKey> keys;
    keys.reserve(std::size_t(Values.size()));
    for (qsizetype row = 0; row < Values.size(); ++row) {
        const std::size_t start = folded.size();
        AppendFolded(Values.at(row), folded);
        // The room was taken whole before, so the texts before stay where they are.
        texts.emplace_back(folded.data() + start, qsizetype(folded.size() - start));
        keys.push_back(PickKey(texts.back(), row));
    }
    // Negative: a before b; 0: the same value.
    const auto compareValues = [&texts](const TPickKey& a, const TPickKey& b) {
        // Arrays compare word by word from the first, which settles values that differ within
        // their first 16 characters.
        if (a.Head != b.Head)
            return a.Head < b.Head ? -1 : 1;
        // With equal heads and one value of at most 16 characters, the length alone decides: a
        // value of 16 characters comes before one of 20 that starts with it, and equal lengths
        // mean equal values.
        if (a.Length <= 16 || b.Length <= 16)
            return a.Length < b.Length ? -1 : a.Length > b.Length ? 1 : 0;
        // Both are longer than 16 here, so the rest has to be read; texts was filled in row order
        // and can be indexed by Row.
        return texts[a.Row].compare(texts[b.Row]);
    };
    // The row number breaks ties, since std::sort does not keep equal elements in order. With
    // "Smith" in row 3 and "SMITH" in row 7, row 3 leads its group.
    std::sort(keys.begin(), keys.end(), [&](const TPickKey& a, const TPickKey& b) {
        const int compared = compareValues(a, b);
        return compared != 0 ? compared < 0 : a.Row < b.Row;
    });
    QStringList sorted;
    for (std::size_t k = 0; k < keys.size(); ++k) {
        // Equal values stand side by side after the sort, so looking at the previous key is enough
        // to keep the first of each group. The list takes the original spelling from Values, not
        // the folded one.
        if (k == 0 || compareValues(keys[k - 1], keys[k]) != 0)
            sorted.append(Values.value(keys[k].Row));
    }
    return sorted;
}

// Column 1 sorts by the document type's name when its value has one.
TreeGridOrder DTOrder(int Column, bool Ascending)
{
    // The sign is applied to the comparison result, so one comparator serves both directions. Both
    // lambdas capture by value because the returned order is used after this call has ended.
    const int sign = Ascending ? 1 : -1;
    return {[Column](const TreeGridRow& Row) {
                const QString value = Row.cell(Column);
                // "12", 0x01, "Invoice" sorts as "INVOICE"; a value without the mark sorts by its
                // whole text. Upper-casing the key once lets the comparator use a plain
                // comparison.
                const qsizetype mark = value.indexOf(kEmptyMark);
                return TreeGridSortKey{(mark >= 0 ? value.mid(mark + 1) : value).toUpper()};
            },
            [sign](const TreeGridSortKey& a, const TreeGridSortKey& b) {
                const int compared = QString::compare(a.text, b.text);
                return sign * (compared < 0 ? -1 : compared > 0 ? 1 : 0);
            }};
}

// Counts the digits by dividing by ten; 0 has one digit. Meant for row numbers, which are not
// negative: a negative number would count as one digit.
int DecimalDigits(qint64 Number)
{
    int digits = 1;
    for (; Number >= 10; Number /= 10)
        ++digits;
    return digits;
}

// a before b as their decimal texts compare ("10" before "2"), without making the texts.
bool DecimalTextLess(int a, int b)
{
    // The shorter number is filled up with zeros to the length of the longer. For 10 and 2, 2
    // becomes 20 and 10 comes first; for 9 and 10, 9 becomes 90 and comes last.
    const int aDigits = DecimalDigits(a);
    const int bDigits = DecimalDigits(b);
    // Scaling needs 64 bits: 9 brought to ten digits is 9000000000, which no longer fits an int.
    qint64 aScaled = a;
    qint64 bScaled = b;
    for (int digit = aDigits; digit < bDigits; ++digit)
        aScaled *= 10;
    for (int digit = bDigits; digit < aDigits; ++digit)
        bScaled *= 10;
    // Equal after scaling means one text begins with the other: 1 and 10 both become 10, and the
    // one with fewer digits comes first, as "1" does before "10".
    return aScaled != bScaled ? aScaled < bScaled : aDigits < bDigits;
}

void Fail(QWidget* Parent, const QString& Text)
{
    platform::Dialogs::tell(platform::DialogIcon::Critical, Text, Parent);
}

}  // namespace

// Puts the widgets together without reading any record; the folder is only remembered, and loading
// waits for the first resize event.
TMainFrm::TMainFrm(const QString& ExportFolder, QWidget* Parent) : QMainWindow(Parent), Folder(ExportFolder)
{
    setObjectName(QStringLiteral("MainFrm"));
    ReadExeVersion();
    setWindowTitle(QGuiApplication::applicationDisplayName() + QStringLiteral(" Viewer ") + ExeVersionText());
    // The menu bar's height is added so that the area below it keeps its 546 pixels.
    resize(784, 546 + menuBar()->sizeHint().height());
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("MenuFile"));
    QAction* exit = file->addAction(QStringLiteral("E&xit"), this, &QWidget::close);
    exit->setObjectName(QStringLiteral("MenuFileExit"));

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* splitter = new QSplitter(Qt::Horizontal, central);
    splitter->setObjectName(QStringLiteral("Splitter"));
    // Panel and tree are made before they go into the splitter, which takes them over as its
    // children in this order: index 0 the panel, index 1 the tree.
    BuildSearchPanel();
    BuildTree();
    splitter->addWidget(SearchPanel);
    splitter->addWidget(FTV);
    // Only the tree takes part in stretching, so widening the window leaves the search panel's
    // width alone.
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({196, 784 - 196});
    layout->addWidget(splitter, 1);

    auto* statusPanel = new QWidget(central);
    statusPanel->setObjectName(QStringLiteral("StatusPanel"));
    auto* status = new QVBoxLayout(statusPanel);
    status->setContentsMargins(4, 2, 4, 2);
    status->setSpacing(1);
    StatusLbl = new QLabel(QStringLiteral("Idle..."), statusPanel);
    StatusLbl->setObjectName(QStringLiteral("StatusLbl"));
    StatusPB = new QProgressBar(statusPanel);
    StatusPB->setObjectName(QStringLiteral("StatusPB"));
    StatusPB->setRange(0, 100);
    StatusPB->setValue(0);
    StatusPB->setTextVisible(false);
    StatusPB->setMaximumHeight(12);
    status->addWidget(StatusLbl);
    status->addWidget(StatusPB);
    layout->addWidget(statusPanel);
    setCentralWidget(central);

    ImageFrame = new TImageFrameFrm(central);
    // Has to follow BuildTree, because the selection entries are connected to the tree itself.
    BuildPopupMenu();

    // The tooltip palette and font are shared by the whole application, so these settings reach
    // the hints of the other windows too.
    QPalette hints = QToolTip::palette();
    hints.setColor(QPalette::ToolTipText, Qt::darkBlue);
    QToolTip::setPalette(hints);
    QFont hintFont = QToolTip::font();
    hintFont.setPointSize(12);
    QToolTip::setFont(hintFont);
    KeepHintsUp(this);
}

// Builds the fixed frame of the panel. The fields themselves depend on the export's columns and
// come later, from BuildSearchForm, which also enables the two buttons.
void TMainFrm::BuildSearchPanel()
{
    SearchPanel = new QWidget(this);
    SearchPanel->setObjectName(QStringLiteral("SearchPanel"));
    SearchPanel->setMinimumWidth(196);
    auto* layout = new QVBoxLayout(SearchPanel);
    layout->setContentsMargins(0, 4, 0, 4);
    CustomizeSearchFormLbl = new QLabel(QStringLiteral("Customize Search Form"), SearchPanel);
    CustomizeSearchFormLbl->setObjectName(QStringLiteral("CustomizeSearchFormLbl"));
    CustomizeSearchFormLbl->setAlignment(Qt::AlignCenter);
    CustomizeSearchFormLbl->setStyleSheet(QStringLiteral("color: blue;"));
    CustomizeSearchFormLbl->setCursor(Qt::PointingHandCursor);
    // A QLabel has no click signal; eventFilter takes the mouse release on it as the click.
    CustomizeSearchFormLbl->installEventFilter(this);
    layout->addWidget(CustomizeSearchFormLbl);
    SBox = new QScrollArea(SearchPanel);
    SBox->setObjectName(QStringLiteral("SBox"));
    // The contents follow the width of the viewport, while their height comes from the minimum
    // that BuildSearchForm sets, beyond which the box scrolls.
    SBox->setWidgetResizable(true);
    SBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Not a stop of its own: Tab goes from field to field, and the box scrolls to the focused one.
    SBox->setFocusPolicy(Qt::NoFocus);
    SBoxContents = new QWidget(SBox);
    SBoxContents->setObjectName(QStringLiteral("SBoxContents"));
    // Watched for its resize events, on which eventFilter fits the fields to the new width.
    SBoxContents->installEventFilter(this);
    SBox->setWidget(SBoxContents);
    layout->addWidget(SBox, 1);
    auto* buttons = new QHBoxLayout;
    RefreshBtn = new QPushButton(QStringLiteral("&Refresh"), SearchPanel);
    RefreshBtn->setObjectName(QStringLiteral("RefreshBtn"));
    SearchBtn = new QPushButton(QStringLiteral("&Search"), SearchPanel);
    SearchBtn->setObjectName(QStringLiteral("SearchBtn"));
    SearchBtn->setDefault(true);
    SearchBtn->setAutoDefault(true);
    SearchBtn->setEnabled(false);
    RefreshBtn->setEnabled(false);
    connect(SearchBtn, &QPushButton::clicked, this, &TMainFrm::SearchBtnClick);
    // Refresh runs the same handler as Search, so it also applies the criteria in the form.
    connect(RefreshBtn, &QPushButton::clicked, this, &TMainFrm::SearchBtnClick);
    buttons->addWidget(RefreshBtn);
    buttons->addStretch(1);
    buttons->addWidget(SearchBtn);
    layout->addLayout(buttons);
}

// The tree's cell texts and this window's filter of its events read the window's members, and a
// window that is still shown lays its tree out once more while it closes: the tree goes first,
// unwatched.
TMainFrm::~TMainFrm()
{
    // The member is null before the deletion starts, so eventFilter, which tests FTV before
    // touching its viewport, cannot reach a tree that is half gone.
    TreeGridView* tree = std::exchange(FTV, nullptr);
    tree->viewport()->removeEventFilter(this);
    tree->removeEventFilter(this);
    delete tree;
}

// Sets up the tree before any record is loaded. The callbacks capture the window and read Data
// when they are called, so they work on whatever FormResize has loaded by then.
void TMainFrm::BuildTree()
{
    FTV = new TreeGridView(this);
    FTV->setObjectName(QStringLiteral("FTV"));
    FTV->styleAsCheckList();
    FTV->installEventFilter(this);
    FTV->viewport()->installEventFilter(this);
    // Without tracking, moves arrive only while a button is held, and the row hint would not go
    // when the mouse moves away.
    FTV->viewport()->setMouseTracking(true);
    TreeGridModel* grid = FTV->grid();
    grid->setCheckColumn(kCheckColumn);
    // Changes only what is painted. Sorting, the row hint and the file name lookup read the stored
    // cell, with its mark and without the leading blanks.
    grid->setDisplayText([this](const TreeGridRow& Row, int Column) -> QString {
        const QString value = Row.cell(Column);
        // The cell stores "0" or "1"; the text is hidden here and the state is shown by the image
        // instead.
        if (Column == kCheckColumn)
            return QStringLiteral(" ");
        if (Column == Data.DTColumn)
            return value.contains(kEmptyMark) ? QStringLiteral("       ") + DTName(value) : QString();
        if (Column == Data.DocumentFilenameColumn)
            return QStringLiteral("      ") + value;
        return value == kEmptyMark ? QString() : value;
    });
    // Works out the file icon; stateIndex, which the cell image callback reads, is set there.
    grid->setRowPreparation([this](TreeGridRow& Row) { PrepareRow(Row); });
    grid->setCellStyle([](const TreeGridRow&, int Column, TreeGridCellStyle& Style) {
        if (Column == kCheckColumn)
            Style.background = QColor(Qt::white);
    });
    // Returns a position in the list that UpdateImages builds, or -1 for no image, so the two must
    // agree on the order: check mark, document-type icons, file icons.
    FTV->setCellImage([this](const TreeGridRow& Row, int Column) {
        if (Column == kCheckColumn)
            return Row.cell(kCheckColumn) == u"1" ? 0 : -1;
        if (Column == Data.DTColumn) {
            // The position in IconIDs is used as the position in DTIL, so the two lists must run
            // in parallel. The 1 added skips the check mark.
            const qsizetype icon = Data.IconIDs.indexOf(DTIconID(Row.cell(Column)));
            return Row.cell(Column).contains(kEmptyMark) && icon >= 0 ? 1 + int(icon) : -1;
        }
        // With 3 document-type icons, file icon 2 is image 1 + 3 + 2 = 6. A negative stateIndex
        // means that no icon has been worked out.
        if (Column == Data.DocumentFilenameColumn && Row.stateIndex >= 0)
            return 1 + int(Data.DTIL.size()) + Row.stateIndex;
        return -1;
    });
    // A column sorts descending on its first click, then alternates.
    FTV->setSortOrder([](int Column, int Direction) {
        const bool ascending = Direction == 1;
        // The check cells are compared as numbers, which groups the checked rows together.
        if (Column == kCheckColumn)
            return TreeGridNumberOrder(Column, ascending);
        return Column == 1 ? DTOrder(Column, ascending) : TreeGridTextOrder(Column, ascending);
    });
    // The entries' texts and states depend on the current row and the checks, so they are brought
    // up to date just before the menu opens.
    connect(FTV, &TreeGridView::popupRequested, this, [this](const QPoint& At) {
        PUMPopup();
        PUM->popup(At);
    });
    // A double click asks the menu entry whether there is something to view, so the rule for it
    // stays in PUMPopup alone.
    connect(FTV, &QAbstractItemView::doubleClicked, this, [this] {
        PUMPopup();
        if (PUMViewDocument->isEnabled())
            PUMViewDocumentClick();
    });
}

void TMainFrm::BuildPopupMenu()
{
    PUM = new QMenu(this);
    PUM->setObjectName(QStringLiteral("PUM"));
    PUMViewDocument = PUM->addAction(QStringLiteral("&View Document"), this, &TMainFrm::PUMViewDocumentClick);
    PUMViewDocument->setObjectName(QStringLiteral("PUMViewDocument"));
    PUMEMail = PUM->addAction(QStringLiteral("&E-Mail Document"), this, &TMainFrm::PUMEMailClick);
    PUMEMail->setObjectName(QStringLiteral("PUMEMail"));
    PUM->addSeparator();
    // The three selection commands act on the tree's checks directly and need no handler in this
    // window.
    PUM->addAction(QStringLiteral("&Select All (Ctrl+A)"), FTV, &TreeGridView::selectAllChecks)
        ->setObjectName(QStringLiteral("PUMSelectAll"));
    PUM->addAction(QStringLiteral("D&eselect All (Ctrl+E)"), FTV, &TreeGridView::deselectAllChecks)
        ->setObjectName(QStringLiteral("PUMDeselectAll"));
    PUM->addAction(QStringLiteral("&Invert Selection (Ctrl+I)"), FTV, &TreeGridView::invertChecks)
        ->setObjectName(QStringLiteral("PUMInvertSelection"));
}

// Serves as the load step: Qt sends a resize event when the window is first shown, so the load
// starts with the window at its real size.
void TMainFrm::resizeEvent(QResizeEvent* Event)
{
    QMainWindow::resizeEvent(Event);
    if (Resized)
        return;
    // Set before the load, because the load can cause further resize events, which would otherwise
    // start it again.
    Resized = true;
    FormResize();
}

// The document window floats on its own; the program ends with the main window all the same.
void TMainFrm::closeEvent(QCloseEvent* Event)
{
    ImageFrame->close();
    QMainWindow::closeEvent(Event);
}

void TMainFrm::ShowProgress(int Done, int Total)
{
    // An empty total counts as 0 percent, which avoids the division by zero. Done counts from 0,
    // so the text below shows Done + 1.
    const int percent = Total > 0 ? int(std::nearbyint(100.0 * Done / Total)) : 0;
    // Showing every row would cost more than the loading; once a percent is enough to be seen.
    if (percent != ProgressPercent) {
        // Callers set the member to -1 before a run; as a percentage is never negative for a count
        // from 0, the first call of the run then gets through.
        ProgressPercent = percent;
        StatusLbl->setText(QStringLiteral("Loading Record #%1 / %2...").arg(Done + 1).arg(Total));
        StatusPB->setValue(percent);
        // Painted at once, because the loading loop does not return to the event loop, where an
        // ordinary update would wait.
        StatusLbl->repaint();
        StatusPB->repaint();
    }
}

// Runs once, and in this order: Data first, since the columns, the rows and the search form are
// all made from it; the problems last, so that their message appears over a finished window.
void TMainFrm::FormResize()
{
    ProgressPercent = -1;
    Data = LoadExportFolder(Folder, [this](int Done, int Total) { ShowProgress(Done, Total); });
    TreeGridModel* grid = FTV->grid();
    // The check column has to be the first one added, as kCheckColumn and the k + 1 below count on
    // it.
    grid->addColumn(QString(), true);
    FTV->header()->resizeSection(kCheckColumn, 20);
    for (int k = 0; k < Data.Captions.size(); ++k) {
        grid->addColumn(Data.Captions.at(k));
        // A width of 0 or less leaves the column at the header's default.
        if (const int width = ExportColumnWidth(Data.Codes.at(k)); width > 0)
            FTV->header()->resizeSection(k + 1, width);
    }
    // The numbers 0 to n - 1, which shows the records in file order.
    QList<int> all(Data.Rows.size());
    std::iota(all.begin(), all.end(), 0);
    FillTree(all);
    StatusPB->setValue(0);
    BuildSearchForm();
    ImageFrame->ResetResolution();
    ImageFrame->SetToolForms(ToolForms);
    // Without an identifier the layout would be kept under the program's own settings key.
    CustomizeSearchFormLbl->setEnabled(!Data.ExportID.isEmpty());
    Loaded_ = true;
    qCInfo(lcExport).noquote() << "showing" << Data.Rows.size() << "records of" << Data.Folder;
    ReportProblems();
}

void TMainFrm::ReportProblems()
{
    if (!Data.Problems.isEmpty())
        platform::Dialogs::tell(platform::DialogIcon::Warning, Data.Problems.join(u'\n'), this);
}

// Empties the form before it is rebuilt. The lists hold plain pointers to the fields, so they must
// be cleared together with them.
void TMainFrm::ClearSearchFields()
{
    // Only direct children are deleted here; whatever lies inside a field goes with it. The loop
    // runs over a list of its own, so deleting does not disturb it.
    for (QWidget* field : SBoxContents->findChildren<TSVFieldControl*>(Qt::FindDirectChildrenOnly))
        delete field;
    TxtFields.clear();
    IntFields.clear();
    DTPFields.clear();
    BoolFields.clear();
    SlotList.clear();
}

// Builds the form from the stored layout if there is one, otherwise with one entry for each column
// in export order. It may be called again, as the customizing window does, and starts from an
// empty form.
void TMainFrm::BuildSearchForm()
{
    StatusLbl->setText(QStringLiteral("Creating Search Form..."));
    ClearSearchFields();
    // Painting is held back until the fields are in place, so the form does not appear piece by
    // piece.
    SBoxContents->setUpdatesEnabled(false);
    int top = 10;
    // The three built-in columns get the ID -1, because SearchedRows finds their fields by object
    // name and takes their values from lists of their own. A code other than these three adds
    // nothing.
    const auto builtIn = [this, &top](int Code) {
        if (Code == ECRecordCreated)
            AddSearchField(top, QStringLiteral("Record Created"), -7, Data.Created, -1);
        else if (Code == ECDocumentFilename)
            AddSearchField(top, QStringLiteral("Document Filename"), -11, Data.FileNames, -1);
        else if (Code == ECTitle)
            AddSearchField(top, QStringLiteral("Title"), -2, Data.Titles, -1);
    };
    const QList<TCSFField> layout = ReadSearchLayout(Data.ExportID);
    if (!layout.isEmpty()) {
        for (const TCSFField& field : layout) {
            // A stored column this export does not have (the settings were edited) shows nothing.
            if (!field.Shown || field.Column < 0 || field.Column >= Data.Captions.size())
                continue;
            // Each entry shown gets a slot, built-in ones included, and a field's ID is the index
            // of its slot. If the third entry shown stands for column 7, SlotList[2] is 7 and the
            // ID is 2.
            SlotList.append(field.Column);
            if (field.Code == ECRecordCreated || field.Code == ECDocumentFilename || field.Code == ECTitle) {
                builtIn(field.Code);
                continue;
            }
            const qsizetype column = Data.Captions.indexOf(field.Caption);
            AddSearchField(top, field.Caption, field.Code, column >= 0 ? Data.ValueLists.at(column) : TExportValues(),
                           int(SlotList.size()) - 1);
        }
    } else {
        for (int k = 0; k < Data.Captions.size(); ++k) {
            // Without a stored layout, slot and column are the same number, so k serves as the ID.
            SlotList.append(k);
            const int code = Data.Codes.at(k);
            if (code >= 0)
                AddSearchField(top, Data.Captions.at(k), code, Data.ValueLists.at(k), k);
            else
                builtIn(code);
        }
    }
    // By now top has moved on by 40 pixels for each entry, so it is the height the whole form
    // needs.
    SBoxContents->setMinimumHeight(top);
    SBoxContents->setUpdatesEnabled(true);
    KeepHintsUp(SBoxContents);
    SearchBtn->setEnabled(true);
    RefreshBtn->setEnabled(true);
    StatusLbl->setText(QStringLiteral("Idle..."));
}

// Chooses the control by kind: 0, -11 and -2 give a text field, 1 a number, 2 and -7 a date, 3 a
// check box. Other kinds give no field, yet Top still moves on.
void TMainFrm::AddSearchField(int& Top, const QString& Caption, int Kind, const TExportValues& Values, int ID)
{
    TSVFieldControl* field = nullptr;
    if (Kind == 0 || Kind == -11 || Kind == -2) {
        auto* text = new TSVTxt(SBoxContents);
        TxtFields.append(text);
        // The built-in names are more than labels: SearchedRows looks the fields up by them, so
        // they must change in both places together.
        text->setObjectName(Kind == -11  ? QStringLiteral("TxtDocumentFilename")
                            : Kind == -2 ? QStringLiteral("TxtTitle")
                                         : QStringLiteral("Txt%1").arg(TxtFields.size()));
        // The lambda holds its own copy of the value list object, and the values are folded and
        // sorted only when it is called, not while the form is being built.
        text->SetPickList([Values] { return PickListOf(Values); });
        field = text;
    } else if (Kind == 1) {
        auto* number = new TSVInt(SBoxContents);
        IntFields.append(number);
        number->setObjectName(QStringLiteral("Int%1").arg(IntFields.size()));
        // An empty text means no criterion, so a new number field must start out empty or it would
        // narrow the first search.
        number->SetText(QString());
        number->SetPickList([Values] { return PickListOf(Values); });
        field = number;
    } else if (Kind == 2 || Kind == -7) {
        auto* date = new TSVDTP(SBoxContents);
        DTPFields.append(date);
        date->setObjectName(Kind == -7 ? QStringLiteral("DTPRecordCreated") : QStringLiteral("DTP%1").arg(DTPFields.size()));
        // Empty for the same reason: a date already filled in would count as a criterion.
        date->SetText(QString());
        field = date;
    } else if (Kind == 3) {
        auto* check = new TSVBool(SBoxContents);
        BoolFields.append(check);
        check->setObjectName(QStringLiteral("Bool%1").arg(BoolFields.size()));
        field = check;
    }
    if (field) {
        // Enter in a text or number field searches, as the window's default button would.
        for (QComboBox* input : field->findChildren<QComboBox*>()) {
            if (input->isEditable())
                WatchComboKeys(*input, *this);
        }
        field->ID = ID;
        field->SetCaption(Caption);
        field->SetCaptionAlign(TKWSVCaptionAlign::CATop);
        field->move(15, Top);
        // The 30 pixels leave a margin of 15 on both sides, as the field starts at 15. The lower
        // limit of 50 keeps a field usable in a narrow box; eventFilter applies the same rule on
        // resizing.
        field->resize(std::max(50, SBox->viewport()->width() - 30), field->height());
        field->show();
    }
    Top += 40;
}

// Hands the column captions, codes and the export's identifier to the customizing window, with a
// callback by which it can have the form rebuilt while it is still open.
void TMainFrm::CustomizeSearchFormLblClick()
{
    if (!CSFFrm || Data.ExportID.isEmpty())
        return;
    CSFFrm->Captions = Data.Captions;
    CSFFrm->Codes = Data.Codes;
    CSFFrm->ExportID = Data.ExportID;
    CSFFrm->BuildSearchForm = [this] { BuildSearchForm(); };
    CSFFrm->exec();
}

// The rows every filled criterion keeps, in the text order of their numbers once any criterion
// filtered ("10" before "2"), else every row in file order.
QList<int> TMainFrm::SearchedRows(bool& Filtered) const
{
    const int rows = int(Data.Rows.size());
    // One flag for each row of Data, written by the first criterion and narrowed by those after
    // it.
    std::vector<char> kept(size_t(rows), 0);
    Filtered = false;
    // The first criterion sets the flags, later ones are joined to them by "and". If the title
    // fits rows 1 and 3 and the file name rows 3 and 4, only row 3 stays. A value must equal the
    // criterion as a whole; a part of it is not enough.
    const auto narrow = [&](const TExportValues& Values, const QString& Criterion) {
        for (int row = 0; row < rows; ++row) {
            const bool equal = Values.at(row) == Criterion;
            kept[size_t(row)] = Filtered ? kept[size_t(row)] && equal : equal;
        }
        Filtered = true;
    };
    // Reads a built-in field by its name, without surrounding blanks. A field that is not on the
    // form gives an empty text and so sets no criterion.
    const auto trimmedText = [this](const char* Name) {
        const auto* field = SBoxContents->findChild<TSVFieldControl*>(QString::fromLatin1(Name));
        if (const auto* text = qobject_cast<const TSVTxt*>(field))
            return text->Text().trimmed();
        if (const auto* date = qobject_cast<const TSVDTP*>(field))
            return date->Text().trimmed();
        return QString();
    };
    if (const QString title = trimmedText("TxtTitle"); !title.isEmpty())
        narrow(Data.Titles, title);
    if (const QString name = trimmedText("TxtDocumentFilename"); !name.isEmpty())
        narrow(Data.FileNames, name);
    if (const QString created = trimmedText("DTPRecordCreated"); !created.isEmpty())
        narrow(Data.Created, created);
    // Leads from a field's ID through its slot to the values of its column; an ID or slot out of
    // range gives an empty list.
    const auto column = [this](const TSVFieldControl* Field) {
        const int slot = Field->ID >= 0 && Field->ID < SlotList.size() ? SlotList.at(Field->ID) : -1;
        return slot >= 0 && slot < Data.ValueLists.size() ? Data.ValueLists.at(slot) : TExportValues();
    };
    for (const TSVTxt* field : TxtFields) {
        // Built-in text fields are in this list too, but their ID of -1 keeps them from being
        // applied a second time.
        if (field->ID >= 0 && !field->Text().isEmpty())
            narrow(column(field), field->Text());
    }
    for (const TSVInt* field : IntFields) {
        if (!field->Text().isEmpty())
            narrow(column(field), field->Text());
    }
    for (const TSVDTP* field : DTPFields) {
        if (field->ID >= 0 && !field->Text().isEmpty())
            narrow(column(field), field->Text());
    }
    // A check box has no empty state, so it takes part in every search: checked keeps the rows
    // with "1", unchecked those with "0". A form with a check box therefore never returns the
    // unfiltered list.
    for (const TSVBool* field : BoolFields)
        narrow(column(field), field->Checked() ? QStringLiteral("1") : QStringLiteral("0"));

    QList<int> result;
    for (int row = 0; row < rows; ++row) {
        if (!Filtered || kept[size_t(row)])
            result.append(row);
    }
    if (Filtered)
        std::sort(result.begin(), result.end(), DecimalTextLess);
    return result;
}

// The tree is cleared first, so criteria that no record meets leave it empty. With no criterion
// set, all records come back.
void TMainFrm::SearchBtnClick()
{
    FTV->grid()->clear();
    bool filtered = false;
    const QList<int> rows = SearchedRows(filtered);
    if (filtered && rows.isEmpty())
        return;
    FillTree(rows);
    StatusLbl->setText(QStringLiteral("Idle..."));
    StatusPB->setValue(0);
}

// The tree is filled under one reset, each row's cells views into the records' text.
void TMainFrm::FillTree(const QList<int>& RowNumbers)
{
    TreeGridModel* grid = FTV->grid();
    ProgressPercent = -1;
    grid->reserve(int(RowNumbers.size()));
    // Rows are added inside a batch, so the view need not follow each single one; beginBatch and
    // endBatch must stay paired.
    grid->beginBatch();
    for (int k = 0; k < RowNumbers.size(); ++k) {
        ShowProgress(k, int(RowNumbers.size()));
        AddTreeRow(RowNumbers.at(k));
    }
    grid->endBatch();
    // Makes the next run show its first step, even if it begins at the percentage this one ended
    // with.
    ProgressPercent = -1;
    UpdateImages();
}

void TMainFrm::AddTreeRow(int Row)
{
    // The record ID's place is the check cell's; every row reads the records through one layout,
    // so a row costs no list of views of its own.
    static const TreeGridCellLayout kRecordRow({TreeGridCellLayout::text(u"0")}, 1);
    // The record ID becomes the row's tag, since the row number is not kept in the tree. The cells
    // refer to Data.Rows, so the records must not be replaced while rows are in the tree.
    FTV->grid()->addRow({}, Data.RecordIDs.at(Row), TreeGridCells(Data.Rows.Records(), kRecordRow, Data.Rows.at(Row)));
}

// A row's file icon is worked out when the row is first shown or asked for: of a large export only
// the first screen's rows are, at its opening.
void TMainFrm::PrepareRow(TreeGridRow& Row)
{
    // A row without a file name keeps its stateIndex and gets no file icon from here.
    const QStringView fileName = Row.cellView(Data.DocumentFilenameColumn);
    if (fileName.isEmpty())
        return;
    // Index may add an icon to the shared list; comparing the size before and after shows whether
    // it did.
    const qsizetype known = ShellIconIL().size();
    Row.stateIndex = FileTypeIcons.Index(fileName, ShellIconIL());
    // The row may be in the middle of a paint, which must not find its images changed under it:
    // the view takes the new icon right after, and the row, beyond the images it has, shows none
    // until then.
    if (ShellIconIL().size() != known)
        QMetaObject::invokeMethod(this, [this] { UpdateImages(); }, Qt::QueuedConnection);
}

// The tree's image list: the check mark, the document-type icons, then the file icons.
void TMainFrm::UpdateImages()
{
    // The number of file icons is compared with that of the last call, so the pixmaps are made
    // again only when it has changed.
    if (ShellImagesShown == ShellIconIL().size())
        return;
    ShellImagesShown = int(ShellIconIL().size());
    // The check mark is taken over from the list the view already has and must stay at position 0,
    // or the cell image callback would show the wrong picture for checked rows.
    QList<QPixmap> images{FTV->images().value(0)};
    for (const QIcon& icon : std::as_const(Data.DTIL))
        images.append(icon.pixmap(16, 16));
    for (const QIcon& icon : std::as_const(ShellIconIL()))
        images.append(icon.pixmap(16, 16));
    FTV->setImages(images);
}

int TMainFrm::CheckedCount() const
{
    return FTV->grid()->checkCounts().rows;
}

// Goes by the current row, not by the checks. It is empty without a current row or when the export
// has no file name column.
QString TMainFrm::SelectedFileName() const
{
    const QModelIndex current = FTV->currentIndex();
    if (!current.isValid() || Data.DocumentFilenameColumn < 0)
        return {};
    return FTV->grid()->cell(current, Data.DocumentFilenameColumn);
}

// Sets the texts and states of the two document entries. Double click, keyboard and menu all read
// the result, so this has to run before the enabled state is tested.
void TMainFrm::PUMPopup()
{
    const QString fileName = SelectedFileName();
    const bool viewable = !fileName.isEmpty();
    PUMViewDocument->setEnabled(viewable);
    PUMViewDocument->setText(viewable ? QStringLiteral("&View Document '%1'").arg(fileName)
                                      : QStringLiteral("&View Document"));
    const int checked = CheckedCount();
    // From two checked rows on, the checked ones are mailed. With one or none it is the current
    // row that counts, even if another row is checked.
    if (checked >= 2 && Data.DocumentFilenameColumn > 0) {
        PUMEMail->setText(QStringLiteral("&E-Mail %1 Selected Document%2").arg(checked).arg(PluralSuffix(checked, false, false, false)));
        PUMEMail->setEnabled(true);
    } else if (viewable) {
        PUMEMail->setText(QStringLiteral("&E-Mail Document '%1'").arg(fileName));
        PUMEMail->setEnabled(true);
    } else {
        PUMEMail->setText(QStringLiteral("&E-Mail Document"));
        PUMEMail->setEnabled(false);
    }
}

// Tells the user the reason for a refusal and returns true; an empty refusal means the document
// may be used and shows nothing.
bool TMainFrm::DocumentRefused(qint64 RecordID, const QString& Path)
{
    const QString refusal = Data.DocumentRefusal(RecordID, Path);
    if (!refusal.isEmpty())
        Fail(this, refusal);
    return !refusal.isEmpty();
}

void TMainFrm::PUMViewDocumentClick()
{
    const qint64 recordID = FTV->grid()->tag(FTV->currentIndex());
    const QString fileName = SelectedFileName();
    const QString path = Data.DocumentPath(recordID, fileName);
    // An empty path ends the command without a message, while a refusal has already been reported
    // by the call.
    if (path.isEmpty() || DocumentRefused(recordID, path))
        return;
    // Lower-cased, so "SCAN.TIF" opens in the document window. Only .tif and .jpg do; .tiff and
    // .jpeg, like other types, go to the program the system has for them.
    const QString extension = QStringLiteral(".") + QFileInfo(PlainFileName(fileName)).suffix().toLower();
    if (extension != u".tif" && extension != u".jpg") {
        ShellOpenFile(path);
        return;
    }
    // Makes the frame a window of its own while this window stays its parent and owner.
    ImageFrame->setParent(this, Qt::Window);
    ImageFrame->setWindowTitle(fileName);
    ImageFrame->resize(800, 600);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        ImageFrame->move((screen->geometry().width() - 800) / 2, (screen->geometry().height() - 600) / 2);
    ImageFrame->CheckInMenuItem->setVisible(false);
    ImageFrame->DocumentPath = path;
    ImageFrame->DocumentFileName = fileName;
    ImageFrame->TIFF = extension == u".tif";
    ImageFrame->OpenDocument(path);
}

void TMainFrm::PUMEMailClick()
{
    // Each way out of this method has to set the arrow again, or the wait cursor would stay.
    SetScreenCursor(Qt::WaitCursor);
    QStringList paths;
    QStringList names;
    bool cancelled = false;
    TreeGridModel* grid = FTV->grid();
    // The same limit as in PUMPopup, so what is mailed agrees with what the menu entry says.
    if (CheckedCount() < 2) {
        const qint64 recordID = grid->tag(FTV->currentIndex());
        const QString fileName = SelectedFileName();
        const QString path = Data.DocumentPath(recordID, fileName);
        if (path.isEmpty() || DocumentRefused(recordID, path)) {
            SetScreenCursor(Qt::ArrowCursor);
            return;
        }
        if (!QFileInfo(path).isFile()) {
            SetScreenCursor(Qt::ArrowCursor);
            Fail(this, QStringLiteral("'%1' could not be located for attaching.").arg(path));
            return;
        }
        paths.append(path);
        names.append(fileName);
    } else {
        for (int row = 0; row < grid->rowCount() && !cancelled; ++row) {
            const QModelIndex index = grid->index(row, 0);
            const QString fileName = Data.DocumentFilenameColumn > 0 ? grid->cell(index, Data.DocumentFilenameColumn) : QString();
            // Rows that are not checked, or have no file name, are passed over without a message.
            if (!grid->isChecked(index) || fileName.isEmpty())
                continue;
            const QString path = Data.DocumentPath(grid->tag(index), fileName);
            const QString refusal = Data.DocumentRefusal(grid->tag(index), path);
            // Only a document that is not refused and exists as a file is attached. Path and name
            // are added together, which keeps the two lists in step.
            if (refusal.isEmpty() && QFileInfo(path).isFile()) {
                paths.append(path);
                names.append(fileName);
                continue;
            }
            platform::MessageBoxRequest missing;
            missing.title = QGuiApplication::applicationDisplayName();
            missing.text = refusal.isEmpty() ? QStringLiteral("'%1' could not be located for attaching.").arg(path) : refusal;
            missing.buttons = platform::DialogButton::Ok | platform::DialogButton::Cancel;
            missing.icon = platform::DialogIcon::Warning;
            missing.parent = this;
            // OK leaves this document out and goes on with the next; Cancel ends the loop.
            cancelled = platform::Dialogs::messageBox(missing) == platform::Answer::Cancel;
        }
    }
    // Cancelling drops the whole mail, including the documents already collected.
    if (cancelled) {
        SetScreenCursor(Qt::ArrowCursor);
        return;
    }
    SetScreenCursor(Qt::ArrowCursor);
    // Reached with no paths when all the checked documents were missing, refused or nameless.
    if (paths.isEmpty())
        Fail(this, QStringLiteral("None of the selected documents could be located for attaching."));
    else
        HandOverMails(QStringLiteral("The documents could not be handed to the mail program."),
                      {{QGuiApplication::applicationDisplayName() + QStringLiteral(" Documents"), {}, paths, names, {}}},
                      this);
}

// Lists the row's filled cells one to a line under the record number. It starts at column 1 to
// leave out the check cell.
QString TMainFrm::RowHint(int Row) const
{
    const TreeGridModel* grid = FTV->grid();
    const QModelIndex index = grid->index(Row, 0);
    QString hint = QStringLiteral("Record #%1").arg(grid->tag(index));
    for (int column = 1; column < grid->columnCount(); ++column) {
        const QString value = grid->cell(index, column);
        if (!value.isEmpty() && value != kEmptyMark)
            hint += u'\n' + grid->columnCaption(column) + QStringLiteral(":  ") + value;
    }
    return hint;
}

// Position is in the viewport's coordinates. A click below the last row finds no index and shows
// nothing.
void TMainFrm::ShowRowHint(const QPoint& Position)
{
    const QModelIndex index = FTV->indexAt(Position);
    if (!index.isValid())
        return;
    const QString hint = RowHint(index.row());
    FTV->setToolTip(hint);
    // The starting point from which eventFilter measures how far the mouse has moved.
    HintOrigin = Position;
    HintShown = true;
    QToolTip::showText(FTV->viewport()->mapToGlobal(Position), hint, FTV, {}, kHintPause);
}

void TMainFrm::ClearRowHint()
{
    // Without this test, each time the mouse left the tree it would also hide a tooltip that
    // belongs to something else.
    if (!HintShown)
        return;
    HintShown = false;
    // The text is taken off the tree as well, otherwise Qt would show it again when the mouse
    // rests there.
    FTV->setToolTip(QString());
    QToolTip::hideText();
}

// One filter for the label, the form and the tree. Returning true keeps an event from its
// receiver, which is done only for the label's click and the keys acted on here; the rest goes on
// to the base class.
bool TMainFrm::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched == CustomizeSearchFormLbl && Event->type() == QEvent::MouseButtonRelease &&
        CustomizeSearchFormLbl->isEnabled()) {
        CustomizeSearchFormLblClick();
        return true;
    }
    if (Watched == SBoxContents && Event->type() == QEvent::Resize) {
        for (TSVFieldControl* field : SBoxContents->findChildren<TSVFieldControl*>(Qt::FindDirectChildrenOnly))
            field->resize(std::max(50, SBoxContents->width() - 30), field->height());
    }
    // Catches Enter in the form's fields, whose combo boxes AddSearchField has put under watch,
    // and starts the search.
    if (Event->type() == QEvent::KeyPress && Watched->parent() && SBoxContents->isAncestorOf(qobject_cast<QWidget*>(Watched))) {
        const int key = static_cast<QKeyEvent*>(Event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            SearchBtn->click();
            return true;
        }
    }
    if (Watched == FTV && Event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(Event);
        // Brings the menu's state up to date for the current row, so that the test below does not
        // rely on an earlier one.
        PUMPopup();
        const bool enter = (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && key->modifiers() == Qt::NoModifier;
        const bool controlV = key->key() == Qt::Key_V && key->modifiers() == Qt::ControlModifier;
        if (enter || controlV) {
            if (PUMViewDocument->isEnabled())
                PUMViewDocumentClick();
            // The key counts as handled even when there is nothing to view, so the tree does not
            // act on it.
            return true;
        }
    }
    // FTV is tested first, because events also arrive while there is no tree, as in the
    // destructor.
    if (FTV && Watched == FTV->viewport()) {
        if (Event->type() == QEvent::MouseButtonRelease)
            ShowRowHint(static_cast<QMouseEvent*>(Event)->position().toPoint());
        else if (Event->type() == QEvent::MouseMove && HintShown) {
            const QPoint moved = static_cast<QMouseEvent*>(Event)->position().toPoint() - HintOrigin;
            // Either direction is enough: a move by 12 and 3 clears the hint, one by 9 and 9 does
            // not.
            if (std::abs(moved.x()) >= kHintDistance || std::abs(moved.y()) >= kHintDistance)
                ClearRowHint();
        } else if (Event->type() == QEvent::Leave)
            ClearRowHint();
    }
    return QMainWindow::eventFilter(Watched, Event);
}

}  // namespace viewer
