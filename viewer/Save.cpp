/*
 * Lets the user choose how the displayed page or its whole document goes into a TIFF or JPEG file,
 * and writes that file. Prepare stores what to save, FormShow fits the controls to it when the
 * dialog is shown, and OKBtnClick asks for a path and hands it to SaveFile. The controls
 * themselves hold the choices: JPEG, Format, BitsPerPixel and QualityFactor read them at the
 * moment the writer is made. Prepare must therefore run before the dialog is shown.
 */
#include "Save.h"

#include "Dialogs.h"
#include "SVButtonRow.h"
#include "SVFormats.h"
#include "SVTKWFiles.h"

#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStandardPaths>
#include <QShowEvent>
#include <QVBoxLayout>

#include <algorithm>

Q_LOGGING_CATEGORY(lcSave, "stavlin.viewer.save")

namespace viewer {
namespace {

// The entry numbers are positions in the combo boxes the constructor fills; reordering the items
// there means changing them here.
constexpr int kTIFFEntry = 0;
constexpr int kJPEGEntry = 1;
// Runs parallel to the items of TIFColorDepthCB: entry 2, for example, is 8 bits.
constexpr int kTIFFDepths[] = {1, 4, 8, 24};
constexpr int kOneBitEntry = 0;
constexpr int kEightBitEntry = 2;
constexpr int kJPEGGreyEntry = 0;
constexpr int kJPEGColourEntry = 1;
// The scale runs from quality towards compression, so the lower number is the better picture.
constexpr int kBestQuality = 2;
constexpr int kSmallestFile = 255;

}  // namespace

QString QualityLabel(int Position)
{
    if (Position == kBestQuality)
        return QStringLiteral("0%");
    // At 28 this is 26 / 253 * 100 = 10.277, shown as 10.28%; at 255 it is 100. The cast comes
    // before the division, which in whole numbers would give 0 everywhere below the end.
    return FormatFloat(QStringLiteral("###.##%"),
                       double(Position - kBestQuality) / (kSmallestFile - kBestQuality) * 100.0);
}

TSaveFrm::TSaveFrm(QWidget* Owner) : QDialog(Owner)
{
    setObjectName(QStringLiteral("SaveFrm"));
    setWindowTitle(QStringLiteral("Image Save Options"));
    auto* layout = new QVBoxLayout(this);

    auto* formatRow = new QFormLayout;
    FormatCB = new QComboBox(this);
    FormatCB->setObjectName(QStringLiteral("FormatCB"));
    FormatCB->addItems({QStringLiteral("Tagged Image File Format (*.tif)"), QStringLiteral("JPEG - JFIF Compliant (*.jpg)")});
    formatRow->addRow(QStringLiteral("&Format:"), FormatCB);
    layout->addLayout(formatRow);

    TIFGroup = new QGroupBox(this);
    TIFGroup->setObjectName(QStringLiteral("TIFGroup"));
    auto* tiff = new QVBoxLayout(TIFGroup);
    auto* tiffDepth = new QFormLayout;
    TIFColorDepthCB = new QComboBox(TIFGroup);
    TIFColorDepthCB->setObjectName(QStringLiteral("TIFColorDepthCB"));
    TIFColorDepthCB->addItems({QStringLiteral("1 Bit Per Pixel (Black & White)"), QStringLiteral("4 Bits Per Pixel  (16 Colors)"),
                               QStringLiteral("8 Bits Per Pixel (256 Colors)"),
                               QStringLiteral("24 Bits Per Pixel (16,777,216 Colors)")});
    tiffDepth->addRow(QStringLiteral("&Color Depth:"), TIFColorDepthCB);
    tiff->addLayout(tiffDepth);
    // The three buttons share TIFGroup as parent, which is what makes Qt keep just one of them
    // checked.
    NoCompressionOB = new QRadioButton(QStringLiteral("&No Compression"), TIFGroup);
    NoCompressionOB->setObjectName(QStringLiteral("NoCompressionOB"));
    RLERB = new QRadioButton(QStringLiteral("&RLE Compression (Run-Length Encoding)"), TIFGroup);
    RLERB->setObjectName(QStringLiteral("RLERB"));
    G4RB = new QRadioButton(QStringLiteral("TIFF &G4 Compression (Group IV)"), TIFGroup);
    G4RB->setObjectName(QStringLiteral("G4RB"));
    for (QRadioButton* button : {NoCompressionOB, RLERB, G4RB})
        tiff->addWidget(button);
    layout->addWidget(TIFGroup);

    JPEGGroup = new QGroupBox(this);
    JPEGGroup->setObjectName(QStringLiteral("JPEGGroup"));
    auto* jpeg = new QVBoxLayout(JPEGGroup);
    auto* jpegDepth = new QFormLayout;
    JPEGColorDepthCB = new QComboBox(JPEGGroup);
    JPEGColorDepthCB->setObjectName(QStringLiteral("JPEGColorDepthCB"));
    JPEGColorDepthCB->addItems({QStringLiteral("8 Bits Per Pixel (256-Shade Grayscale)"),
                                QStringLiteral("24 Bits Per Pixel (16,777,216 Colors)")});
    jpegDepth->addRow(QStringLiteral("&Color Depth:"), JPEGColorDepthCB);
    jpeg->addLayout(jpegDepth);
    auto* quality = new QHBoxLayout;
    JPEGTBar = new QSlider(Qt::Horizontal, JPEGGroup);
    JPEGTBar->setObjectName(QStringLiteral("JPEGTBar"));
    JPEGTBar->setRange(kBestQuality, kSmallestFile);
    JPEGTBar->setPageStep(10);
    JPEGTBar->setTickInterval(11);
    JPEGTBar->setTickPosition(QSlider::TicksBelow);
    quality->addWidget(new QLabel(QStringLiteral("Quality <"), JPEGGroup));
    quality->addWidget(JPEGTBar, 1);
    quality->addWidget(new QLabel(QStringLiteral("> Size"), JPEGGroup));
    jpeg->addLayout(quality);
    JPEGLbl = new QLabel(JPEGGroup);
    JPEGLbl->setObjectName(QStringLiteral("JPEGLbl"));
    JPEGLbl->setAlignment(Qt::AlignCenter);
    jpeg->addWidget(JPEGLbl);
    layout->addWidget(JPEGGroup);
    layout->addStretch(1);

    const TSVOKCancelRow row = MakeOKCancelRow(this, [this] { OKBtnClick(); });
    OKBtn = row.OK;
    OKBtn->setText(QStringLiteral("&Save"));
    CancelBtn = row.Cancel;
    layout->addLayout(row.Row);

    connect(FormatCB, &QComboBox::currentIndexChanged, this, &TSaveFrm::FormatCBChange);
    // A radio button sends clicked for a user's click but not for setChecked, so code that checks
    // one of these must call the handler itself, as FormShow does.
    connect(G4RB, &QRadioButton::clicked, this, &TSaveFrm::G4RBClick);
    connect(RLERB, &QRadioButton::clicked, this, &TSaveFrm::RLERBClick);
    connect(NoCompressionOB, &QRadioButton::clicked, this, &TSaveFrm::NoCompressionOBClick);
    connect(JPEGTBar, &QSlider::valueChanged, this, &TSaveFrm::JPEGTBarChange);

    FormatCB->setCurrentIndex(kTIFFEntry);
    TIFColorDepthCB->setCurrentIndex(kOneBitEntry);
    RLERB->setChecked(true);
    JPEGColorDepthCB->setCurrentIndex(kJPEGColourEntry);
    JPEGTBar->setValue(28);
    JPEGTBarChange();
    // Filling the combo box had already selected entry 0, so setting kTIFFEntry above sent no
    // change signal. Without this call both groups would stay visible.
    FormatCBChange();
}

int TSaveFrm::Execute(TSaveMode Mode, const TSaveSource& Source)
{
    Prepare(Mode, Source);
    return exec();
}

void TSaveFrm::Prepare(TSaveMode Mode, const TSaveSource& Source)
{
    // The parameters hide the members of the same name, hence the explicit this. Source is kept as
    // the dialog's own copy.
    this->Mode = Mode;
    this->Source = Source;
}

void TSaveFrm::showEvent(QShowEvent* Event)
{
    QDialog::showEvent(Event);
    // A spontaneous show comes from the window system, as when a minimised window is restored;
    // resetting the controls then would throw away what the user has chosen.
    if (!Event->spontaneous())
        FormShow();
}

// Starts from the document's own format. For a TIFF it also picks depth and compression: one bit
// with Group 4 for a plain page, eight bits without Group 4 for an annotated one. For a JPEG the
// depth and quality stay as last left.
void TSaveFrm::FormShow()
{
    FormatCB->setEnabled(true);
    FormatCB->setCurrentIndex(Source.TIFF ? kTIFFEntry : kJPEGEntry);
    // Called directly because the index may not have changed, and then no signal comes.
    FormatCBChange();
    if (!JPEG()) {
        if (Source.PageAnnotated) {
            // Annotations bring colour that one bit would lose.
            TIFColorDepthCB->setCurrentIndex(kEightBitEntry);
            // Group 4 would hold the depth at one bit with its box locked, so RLE takes its place
            // and its handler unlocks the box. RLE or no compression, if already checked, stays.
            if (G4RB->isChecked()) {
                RLERB->setChecked(true);
                RLERBClick();
            }
        } else {
            TIFColorDepthCB->setCurrentIndex(kOneBitEntry);
            G4RB->setChecked(true);
            G4RBClick();
        }
    }
    FormatCB->setFocus();
}

// Shows the one group of options that belongs to the chosen format.
void TSaveFrm::FormatCBChange()
{
    TIFGroup->setVisible(!JPEG());
    JPEGGroup->setVisible(JPEG());
}

void TSaveFrm::EnableTIFFDepth(bool Enabled)
{
    TIFColorDepthCB->setEnabled(Enabled);
}

// Group 4 is a black-and-white code only.
void TSaveFrm::G4RBClick()
{
    TIFColorDepthCB->setCurrentIndex(kOneBitEntry);
    // The box stays locked while Group 4 is checked, so the depth cannot drift from the one bit it
    // needs; the other two buttons unlock it.
    EnableTIFFDepth(false);
}

void TSaveFrm::RLERBClick()
{
    EnableTIFFDepth(true);
}

void TSaveFrm::NoCompressionOBClick()
{
    EnableTIFFDepth(true);
}

void TSaveFrm::JPEGTBarChange()
{
    JPEGLbl->setText(QualityLabel(JPEGTBar->value()));
}

bool TSaveFrm::JPEG() const
{
    return FormatCB->currentIndex() == kJPEGEntry;
}

int TSaveFrm::BitsPerPixel() const
{
    if (JPEG())
        return JPEGColorDepthCB->currentIndex() == kJPEGGreyEntry ? 8 : 24;
    // A combo box without a selection reports -1; the clamp turns that into entry 0, one bit, and
    // keeps the index inside the table.
    return kTIFFDepths[std::clamp(TIFColorDepthCB->currentIndex(), 0, 3)];
}

TSaveFormat TSaveFrm::Format() const
{
    if (JPEG())
        return TSaveFormat::Jpeg;
    // No compression is what remains when neither of the other two buttons is checked.
    return G4RB->isChecked() ? TSaveFormat::TiffG4 : RLERB->isChecked() ? TSaveFormat::TiffRle : TSaveFormat::TiffNone;
}

int TSaveFrm::QualityFactor() const
{
    return JPEGTBar->value();
}

void TSaveFrm::OKBtnClick()
{
    // A JPEG file has room for one page: say so before anything is asked or written, while the
    // user can still choose TIFF.
    if (Mode == TSaveMode::EntireDocument && JPEG() && Source.PageCount > 1) {
        platform::Dialogs::tell(platform::DialogIcon::Information,
                                QStringLiteral("A JPEG file holds one page only, and this document has %1 pages.  "
                                               "Choose the TIFF format to save the entire document.")
                                    .arg(Source.PageCount),
                                this);
        return;
    }
    const QString extension = JPEG() ? QStringLiteral("jpg") : QStringLiteral("tif");
    // Only the last suffix is dropped: "plan.v2.tif" suggests "plan.v2", to which the chosen
    // format's extension is added.
    const QString documentName =
        QFileInfo(Source.DocumentFileName.isEmpty() ? Source.DocumentPath : Source.DocumentFileName).completeBaseName();
    platform::FileDialogRequest request;
    request.kind = platform::FileDialogKind::SaveFile;
    request.title = QGuiApplication::applicationDisplayName() + QStringLiteral(" - Save Image");
    request.folder = LastFolder.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) : LastFolder;
    request.fileName = documentName + u'.' + extension;
    request.filter = FormatCB->currentText();
    request.defaultSuffix = extension;
    request.confirmOverwrite = true;
    request.parent = this;
    const QStringList chosen = platform::Dialogs::fileDialog(request);
    if (chosen.isEmpty())
        return;
    LastFolder = QFileInfo(chosen.first()).absolutePath();
    // Hides the options before the writing starts. Execute still returns only after SaveFile is
    // done, because the dialog's loop ends once this handler has returned. An accepted result
    // means that a file was chosen; a failed write is reported by Fail.
    accept();
    SetScreenCursor(Qt::WaitCursor);
    SaveFile(chosen.first());
    SetScreenCursor(Qt::ArrowCursor);
}

void TSaveFrm::SaveFile(const QString& Path)
{
    TPageFileWriter writer(Path, Format(), BitsPerPixel(), QualityFactor());
    QString error;
    // Commit runs only when every page was added; whichever step fails leaves its reason in error
    // for the message.
    if (!WritePages(writer, error) || !writer.Commit(error)) {
        Fail(QStringLiteral("'%1' could not be saved.  %2").arg(Path, error));
        return;
    }
    qCInfo(lcSave).noquote() << "saved" << (Mode == TSaveMode::CurrentPage ? "the page" : "the document") << "as"
                             << Path;
}

// The whole document takes every page as stored (no turn, no resampling), except an annotated
// page shown, which goes as shown.
bool TSaveFrm::WritePages(TPageFileWriter& Writer, QString& Error) const
{
    const TPage& shown = Source.Displayed;
    // The current page needs no file access: its bitmap and resolution came with Source.
    if (Mode == TSaveMode::CurrentPage)
        return Writer.AddPage(shown.Image, shown.XResolution, shown.YResolution, Error);
    // Opens the document afresh from its path and takes one page at a time, so this loop holds a
    // single loaded page however long the document is. The first failure ends it.
    TPageDocument document;
    if (!document.Open(Source.DocumentPath, Source.TIFF, Error))
        return false;
    for (int index = 0; index < document.PageCount(); ++index) {
        // With page index 2 annotated in a document of five, 0, 1, 3 and 4 come from the file and
        // 2 from the display, keeping its place in the order.
        if (Source.PageAnnotated && index == Source.PageIndex) {
            if (!Writer.AddPage(shown.Image, shown.XResolution, shown.YResolution, Error))
                return false;
            continue;
        }
        TPage page;
        if (!document.LoadPage(index, page, Error) || !Writer.AddPage(page.Image, page.XResolution, page.YResolution, Error))
            return false;
    }
    return true;
}

void TSaveFrm::Fail(const QString& Text)
{
    // The message belongs to the parent window because accept has already hidden this dialog.
    platform::Dialogs::tell(platform::DialogIcon::Critical, Text, parentWidget());
}

}  // namespace viewer
