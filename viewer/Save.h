#pragma once

#include "PageDocument.h"

#include <QDialog>
#include <QString>

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSlider;

namespace viewer {

// What the image frame hands the save options at each opening.
struct TSaveSource {
    QString DocumentPath;
    // The record's document name, which the new file's name starts from.
    QString DocumentFileName;
    bool TIFF = false;
    bool PageAnnotated = false;
    // The page shown, from 0, of the document's PageCount, and its bitmap as shown (annotated,
    // turned, resampled).
    int PageIndex = 0;
    int PageCount = 0;
    TPage Displayed;
};

// The "Image Save Options" dialog: writes the displayed page, or every page of the displayed
// document, to a new TIFF or JPEG file, at a chosen depth and compression or quality. Created at
// program start; the choices stay from one opening to the next except those that showing resets.
class TSaveFrm : public QDialog {
    Q_OBJECT

public:
    enum class TSaveMode { CurrentPage, EntireDocument };

    explicit TSaveFrm(QWidget* Owner = nullptr);

    // Opens the dialog modally for the page or the document.
    int Execute(TSaveMode Mode, const TSaveSource& Source);
    // What Execute sets before showing; the tests drive the dialog from here without its loop.
    void Prepare(TSaveMode Mode, const TSaveSource& Source);

    void FormShow();
    void FormatCBChange();
    void G4RBClick();
    void RLERBClick();
    void NoCompressionOBClick();
    void JPEGTBarChange();
    // Asks for the file and writes it; a cancelled file dialog leaves the options open.
    void OKBtnClick();

    // The choices as the save takes them.
    bool JPEG() const;
    int BitsPerPixel() const;
    TSaveFormat Format() const;
    int QualityFactor() const;

    QComboBox* FormatCB;
    QGroupBox* TIFGroup;
    QComboBox* TIFColorDepthCB;
    QRadioButton* NoCompressionOB;
    QRadioButton* RLERB;
    QRadioButton* G4RB;
    QGroupBox* JPEGGroup;
    QComboBox* JPEGColorDepthCB;
    QSlider* JPEGTBar;
    QLabel* JPEGLbl;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;

protected:
    void showEvent(QShowEvent* Event) override;

private:
    void EnableTIFFDepth(bool Enabled);
    void SaveFile(const QString& Path);
    bool WritePages(TPageFileWriter& Writer, QString& Error) const;
    void Fail(const QString& Text);

    TSaveMode Mode = TSaveMode::CurrentPage;
    TSaveSource Source;
    // Where the last file went: the next save starts there.
    QString LastFolder;
};

// The slider's place as the label shows it: "0%" at 2, else the share of the way from 2 to 255
// with up to two decimals ("10.28%" at 28).
QString QualityLabel(int Position);

}  // namespace viewer
