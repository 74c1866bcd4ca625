#pragma once

#include "SVFormats.h"
#include "SVTKWDecs.h"

#include <QDialog>
#include <QPixmap>

#include <array>
#include <atomic>

class QCheckBox;
class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

// "Document Transfer": the small window a request component shows while its request runs. Each
// component owns at most one and reuses it for all its requests; the worker fills it through
// calls on the main thread, and reads the cancel flag between blocks.
class TSVTPUIFrm : public QDialog {
    Q_OBJECT

public:
    explicit TSVTPUIFrm(QWidget* parent = nullptr);
    ~TSVTPUIFrm() override;

    // The request component's settings, copied into the window at the start of each request.
    TSVUI UI;

    // Set by the Cancel button and by every attempt to close the window; cleared by the request
    // component when a request starts. Read by the worker from its own thread.
    bool CancelRequested() const { return cancelFlag_.load(); }
    void ClearCancel() { cancelFlag_.store(false); }

    // Whether "C&lose This Window When Transfer Completes" is ticked.
    bool CloseOnComplete() const;

    // "Download:" or "Upload:".
    void SetTransferType(bool upload);

    // Prepares the window for a new transfer: caption, progress, placement, the two check boxes
    // from the registry. Does nothing unless UI.Display is set.
    void ResetForTransfer();

    // One progress update of the running attempt. Statistics change only while the window is
    // visible and Total is not 0; Now is the time of the update. FileName may be a full path: the
    // window shows its file-name part.
    void ShowProgress(const QString& FileName, qint64 Done, qint64 Total, int Percent, TDateTime Start,
                      TDateTime Now);

    // While connected the animation runs and the button reads "&Cancel"; once disconnected, or
    // when the worker was told to stop, the animation stops and the button reads "&Close".
    // SetConnected leaves a hidden window alone, and keeps "&Close" once the user has cancelled.
    void SetConnected(bool connected);
    void StopForClose();

protected:
    // Closing, by the title bar, Escape or the program, always cancels and only hides the window.
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    // Activation and restoring give the caption back; while minimised it shows the rate.
    void changeEvent(QEvent* event) override;

private:
    void CreateControls();
    QWidget* CreateStatistics();
    QWidget* CreateProgress();
    void DetailsChkClick();
    void CloseChkClick();
    void CancelBtnClick();
    void AniTimerTimer();
    void FormActivate();
    void RequestCancel();
    void PlaceForm();
    void LoadCheckBoxes();
    void SaveCheckBox(const QString& Name, bool Checked);
    void ShowMinimizedCaption();

    std::atomic<bool> cancelFlag_{false};
    // The root the two check boxes are kept under, taken when the window is prepared.
    TSVUISettingsRegKeyRoot regKeyRoot_ = TSVUISettingsRegKeyRoot::UIRKR_HKEY_CURRENT_USER;
    // The two animation frames, drawn when the window is created, and the one shown.
    std::array<QPixmap, 2> IL;
    int aniFrame_ = 0;
    // Widgets named as the controls they stand for; see the .cpp for the layout.
    QCheckBox* DetailsChk = nullptr;
    QGroupBox* TransferStatisticsFrame = nullptr;
    QLabel* FilenameLbl = nullptr;
    QLabel* FilesizeLbl = nullptr;
    QLabel* StartTimeLbl = nullptr;
    QLabel* EstEndTimeLbl = nullptr;
    QLabel* BytesCompletedLbl = nullptr;
    QLabel* PctCompletedLbl = nullptr;
    QLabel* ElapsedTimeLbl = nullptr;
    QLabel* EstTimeRemainingLbl = nullptr;
    QLabel* BytesRemainingLbl = nullptr;
    QLabel* PctRemainingLbl = nullptr;
    QLabel* RateLbl = nullptr;
    QGroupBox* ProgressFrame = nullptr;
    QLabel* TransferTypeLbl = nullptr;
    QProgressBar* TransferPB = nullptr;
    QLabel* AniImg = nullptr;
    QLabel* StatusLbl = nullptr;
    QCheckBox* CloseChk = nullptr;
    QPushButton* CancelBtn = nullptr;
    QTimer* AniTimer = nullptr;
};
