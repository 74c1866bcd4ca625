#pragma once

#include "ImageControl.h"
#include "PageDocument.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QTransform>
#include <QWidget>

#include <memory>

class QAction;
class QButtonGroup;
class QComboBox;
class QMenu;
class QScrollArea;
class QToolButton;

namespace viewer {

class TAnnFrm;
class TAnnotationDrawing;

// The document window of the viewer: one TIFF or JPEG document page by page, in one of three
// display modes, turned in quarter turns and resampled to a chosen resolution.
//
// The page is kept as it was loaded (its own geometry and resolution); what the control shows is
// made from it (turned, resampled). The annotation tools burn into the page through BurnIntoPage
// and draw their preview through the control's overlay hook; a burned-in TIFF page is written
// back into the document when the user pages on with the navigation buttons.
class TImageFrameFrm : public QWidget {
    Q_OBJECT

public:
    explicit TImageFrameFrm(QWidget* Parent = nullptr);
    ~TImageFrameFrm() override;

    // Set by "View Document" before OpenDocument.
    QString DocumentPath;
    QString DocumentFileName;
    bool TIFF = false;

    void OpenDocument(const QString& Path);
    // The tool forms of the annotation, save and print windows, handed over at load.
    void SetToolForms(const QList<QWidget*>& Forms);
    const QList<QPointer<QWidget>>& ToolForms() const { return ToolForms_; }
    // The main window's load step: resolution "DPI".
    void ResetResolution();

    int PageCount() const { return Document.PageCount(); }
    // From 1; 0 before a document is open.
    int CurrentPage() const;
    // The displayed page has 16 or more bits per pixel.
    bool ColourFlag() const { return ColourFlag_; }
    // Hundredths of a degree: 0 none, -9000 left, 9000 right, 18000 down.
    int Rotation() const { return Rotation_; }
    int ZoomPercent() const { return Zoom_; }

    // The page as loaded, in its own geometry; annotations are burned into it.
    const TPage& Page() const { return Page_; }
    // What the control shows.
    const QImage& Bitmap() const { return Image->Bitmap(); }
    // Takes an annotated page (same size as Page()), shows it and marks it for the write-back.
    void BurnIntoPage(const QImage& Annotated);
    bool PageAnnotated() const { return PageAnnotated_; }

    // The shown bitmap with the resolution it is shown at (turned, resampled): what is saved and
    // printed.
    TPage DisplayedPage() const;
    // The save options for the page shown or the whole document, and the print options.
    void SavePopupMenuSaveCurrentPageClick();
    void SavePopupMenuSaveEntireDocumentAsClick();
    void PrintBtnClick();

    // Page commands, as the buttons and the image's menu run them.
    void FirstPageClick();
    void PreviousPageClick();
    void NextPageClick();
    void LastPageClick();

    // Annotation: the mode button switches between rubber-band zoom and drawing on the page with
    // the palette's tools (given with the tool forms).
    bool AnnotationMode() const { return AnnotationMode_; }
    void RubberbandAnnotateBtnClick();
    TAnnotationDrawing* Drawing() const { return Drawing_.get(); }
    // Maps the displayed bitmap onto the page as loaded: undoes the turn and the resampling.
    QTransform BitmapToPage() const;
    // The page as a colour page, annotations kept, for drawing on it.
    void RaiseColourDepth();
    // The page read again from the document, without its annotations.
    void ReloadPage();
    // Burns the open Text or Attach-a-Note memo into the page and frees it: before the page, the
    // document or the mode changes, and before the page is saved or printed.
    void BurnOpenMemo();
    QMenu* AnnotatePopupMenu = nullptr;

    TImageControl* Image = nullptr;
    QScrollArea* SBox = nullptr;
    QMenu* PopupMenu = nullptr;
    QMenu* SavePopupMenu = nullptr;
    QAction* CheckInMenuItem = nullptr;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;
    void showEvent(QShowEvent* Event) override;
    void hideEvent(QHideEvent* Event) override;

private:
    enum class DisplayMode { BestFit, FitWidth, Zoom };

    void BuildToolBar();
    void BuildPopupMenu();
    QToolButton* AddButton(const QString& Name, const QString& Caption, const QString& Hint, bool Checkable);

    void GoToPage(int Index);
    bool WriteBackPage();
    void LoadSelectedPage();
    void PageCBSelect(int Index);
    bool PageCBEnter();
    void UpdateNavigation();
    void ShowPage();
    void LayoutImage();

    void SetDisplayMode(DisplayMode Mode);
    bool ApplyZoomText(const QString& Text, bool Typed);
    void ZoomMenuClick(int Index);
    void ZoomArrowClick(bool Up);
    void CheckZoomEntry(int Index);
    void Rotate(int Target);
    void DPIChange();
    void BandZoom(const QRectF& Rect);
    void Fail(const QString& Text);
    void OpenSaveOptions(bool EntireDocument);

    TPageDocument Document;
    TPage Page_;
    bool ColourFlag_ = false;
    bool PageAnnotated_ = false;
    int Rotation_ = 0;
    int Zoom_ = 100;
    int ZoomMenuIndex = 4;
    double BitmapXResolution = kDefaultResolution;
    double BitmapYResolution = kDefaultResolution;
    bool Banded = false;
    DisplayMode Mode_ = DisplayMode::FitWidth;
    QList<QPointer<QWidget>> ToolForms_;
    bool AnnotationMode_ = false;
    QPointer<TAnnFrm> Palette;
    std::unique_ptr<TAnnotationDrawing> Drawing_;

    QWidget* ToolBar1 = nullptr;
    QWidget* ToolBar2 = nullptr;
    QToolButton* FirstPageBtn = nullptr;
    QToolButton* PreviousPageBtn = nullptr;
    QToolButton* NextPageBtn = nullptr;
    QToolButton* LastPageBtn = nullptr;
    QComboBox* PageCB = nullptr;
    QToolButton* BestFitBtn = nullptr;
    QToolButton* FitWidthBtn = nullptr;
    QToolButton* ZoomBtn = nullptr;
    QButtonGroup* ModeGroup = nullptr;
    QComboBox* ZoomCB = nullptr;
    QWidget* ZoomUD = nullptr;
    QComboBox* DPICB = nullptr;
    QToolButton* RotateLeftBtn = nullptr;
    QToolButton* RotateNoneBtn = nullptr;
    QToolButton* RotateRightBtn = nullptr;
    QToolButton* RotateDownBtn = nullptr;
    QButtonGroup* RotateGroup = nullptr;
    QToolButton* PrintBtn = nullptr;
    QToolButton* SaveBtn = nullptr;
    QToolButton* RubberbandAnnotateBtn = nullptr;

    QAction* PopupMenuFirstPage = nullptr;
    QAction* PopupMenuPreviousPage = nullptr;
    QAction* PopupMenuNextPage = nullptr;
    QAction* PopupMenuLastPage = nullptr;
    QAction* PopupMenuBestFit = nullptr;
    QAction* PopupMenuFitWidth = nullptr;
    QList<QAction*> PopupMenuZooms;
    QAction* PopupMenuRotateLeft = nullptr;
    QAction* PopupMenuNoRotation = nullptr;
    QAction* PopupMenuRotateRight = nullptr;
    QAction* PopupMenuRotateDown = nullptr;
};

// The preset zooms of the zoom box in percent, "10%" to "500%".
const QList<int>& ZoomPresets();

}  // namespace viewer
