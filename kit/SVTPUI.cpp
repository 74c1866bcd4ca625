/*
 * Builds and drives a fixed-size transfer window with a cancel flag that another thread can poll.
 * The constructor draws the animation frames and creates the controls; ResetForTransfer then
 * prepares the window from the settings in UI, which must be filled first. From there SetConnected
 * and StopForClose switch the button and the animation between running and ended, while
 * ShowProgress turns byte counts and times into label texts. The cancel button and both ways of
 * closing meet in RequestCancel, and the flag stays set until ClearCancel.
 */
#include "SVTPUI.h"

#include "SVTKWPlacement.h"
#include "SVTKWRegistry.h"
#include "SVTKWText.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int kClientWidth = 374;
constexpr int kHeightWithStatistics = 267;
constexpr int kHeightWithoutStatistics = 131;
constexpr int kAnimationIntervalMs = 100;
constexpr int kFrameSize = 16;
// The window's size is fixed, and its texts fit it at this size of the desktop's font.
constexpr int kFontPointSize = 8;
// A TDateTime counts days, so a span in seconds is divided by this before it is added to one, and
// a difference is multiplied by the next constant to get milliseconds.
constexpr double kSecondsPerDay = 86'400.0;
constexpr double kMsecsPerDay = 86'400'000.0;

// This text is also the button's state: CancelBtnClick compares the button against it to tell a
// cancel from a close, so the two captions must stay different.
const QString kCancelText = QStringLiteral("&Cancel");
const QString kCloseText = QStringLiteral("&Close");
const QString kUnknown = QStringLiteral("[Unknown]");
const QString kNoDuration = QStringLiteral("0d:0h:0m:0s");
const QString kTimeMask = QStringLiteral("m/d/yy h:nn:ss");
const QString kDetailsValue = QStringLiteral("Details");
const QString kCloseOnCompleteValue = QStringLiteral("CloseOnComplete");

// A fixed dialog with a system menu and a minimise button, but neither help nor maximise.
constexpr Qt::WindowFlags kWindowFlags = Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                                         | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint;

QLabel* NamedLabel(const QString& Name, const QString& Text, QWidget* Parent)
{
    auto* label = new QLabel(Text, Parent);
    label->setObjectName(Name);
    return label;
}

// The statistics frame has a bold title; its labels keep the window's normal weight.
QLabel* StatisticsLabel(const QString& Name, const QString& Text, QWidget* Frame, const QFont& Normal)
{
    QLabel* label = NamedLabel(Name, Text, Frame);
    label->setFont(Normal);
    return label;
}

// A value that does not fit is cut off rather than widening its column out of the window.
QLabel* StatisticsValue(const QString& Name, const QString& Text, QWidget* Frame, const QFont& Normal)
{
    QLabel* label = StatisticsLabel(Name, Text, Frame, Normal);
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return label;
}

// A sheet of paper with an arrow that drops by a few pixels from one frame to the next.
QPixmap DrawTransferFrame(int Frame)
{
    QPixmap pixmap(kFrameSize, kFrameSize);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(QColor(64, 64, 64));
    painter.setBrush(Qt::white);
    painter.drawRect(1, 0, 9, 12);
    painter.drawLine(3, 3, 8, 3);
    painter.drawLine(3, 6, 8, 6);
    painter.drawLine(3, 9, 8, 9);
    // Frame 0 leaves the arrow in place and frame 1 moves it 4 pixels down, so its tip goes from y
    // 10 to y 14, still inside the 16-pixel square.
    const int drop = Frame * 4;
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 128, 0));
    painter.drawRect(12, 2 + drop, 2, 5);
    const QPoint head[] = {{10, 7 + drop}, {15, 7 + drop}, {12, 10 + drop}, {13, 10 + drop}};
    painter.drawPolygon(head, 4);
    return pixmap;
}

// The integer division cuts off what is left after rounding: a difference that comes out as
// 2999.9999 ms becomes 3000 and gives 3, while a true 2999 ms gives 2.
qint64 WholeSecondsBetween(TDateTime Start, TDateTime Now)
{
    // Through whole milliseconds, so that a difference of exactly n seconds is never n - 1.
    return qRound64((Now - Start) * kMsecsPerDay) / 1000;
}

QString DurationText(qint64 Seconds)
{
    const TKWSplitSeconds parts = SplitSeconds(Seconds);
    return QStringLiteral("%1d:%2h:%3m:%4s").arg(parts.Days, parts.Hours, parts.Minutes, parts.Seconds);
}

QString ByteCountText(qint64 Bytes)
{
    return FormatFloat(QStringLiteral("#,##0"), double(Bytes));
}

QString PercentText(int Percent)
{
    return QString::number(Percent) + u'%';
}

}  // namespace

TSVTPUIFrm::TSVTPUIFrm(QWidget* parent)
    : QDialog(parent, kWindowFlags)
{
    setObjectName(QStringLiteral("SVTPUIFrm"));
    setWindowTitle(QStringLiteral("Document Transfer"));
    // The font is set before the controls exist because CreateStatistics derives its normal and
    // bold fonts from font().
    QFont small = font();
    small.setPointSize(kFontPointSize);
    setFont(small);
    // CreateProgress puts IL[aniFrame_] on its label, so the frames must be drawn before
    // CreateControls runs.
    IL = {DrawTransferFrame(0), DrawTransferFrame(1)};
    CreateControls();
    setFixedSize(kClientWidth, kHeightWithoutStatistics);
}

TSVTPUIFrm::~TSVTPUIFrm() = default;

void TSVTPUIFrm::CreateControls()
{
    DetailsChk = new QCheckBox(QStringLiteral("Display &Details"), this);
    DetailsChk->setObjectName(QStringLiteral("DetailsChk"));
    // Qt emits clicked for the user's clicks but not for setChecked, so loading the boxes from the
    // registry does not by itself run the two click methods.
    connect(DetailsChk, &QCheckBox::clicked, this, &TSVTPUIFrm::DetailsChkClick);

    CloseChk = new QCheckBox(QStringLiteral("C&lose This Window When Transfer Completes"), this);
    CloseChk->setObjectName(QStringLiteral("CloseChk"));
    connect(CloseChk, &QCheckBox::clicked, this, &TSVTPUIFrm::CloseChkClick);

    CancelBtn = new QPushButton(kCancelText, this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    // Enter in the window must not cancel a transfer behind the user's back.
    CancelBtn->setAutoDefault(false);
    connect(CancelBtn, &QPushButton::clicked, this, &TSVTPUIFrm::CancelBtnClick);

    AniTimer = new QTimer(this);
    AniTimer->setObjectName(QStringLiteral("AniTimer"));
    AniTimer->setInterval(kAnimationIntervalMs);
    connect(AniTimer, &QTimer::timeout, this, &TSVTPUIFrm::AniTimerTimer);

    auto* bottomRow = new QHBoxLayout;
    bottomRow->addWidget(CloseChk);
    bottomRow->addStretch(1);
    bottomRow->addWidget(CancelBtn);

    // The statistics take the height they are given, and without them the stretch does, so
    // everything below them keeps its distance from the bottom edge when the height changes.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 8);
    layout->setSpacing(4);
    layout->addWidget(DetailsChk);
    layout->addWidget(CreateStatistics(), 1);
    layout->addStretch(0);
    layout->addWidget(CreateProgress());
    layout->addLayout(bottomRow);
}

QWidget* TSVTPUIFrm::CreateStatistics()
{
    TransferStatisticsFrame = new QGroupBox(QStringLiteral("Transfer Statistics"), this);
    TransferStatisticsFrame->setObjectName(QStringLiteral("TransferStatisticsFrame"));
    // Four columns of texts share the fixed width, so the statistics use a condensed face.
    QFont normal = font();
    // Sets the weight explicitly, even if it is already normal: a font attribute left unset on a
    // label would be inherited from the frame, which is bold.
    normal.setBold(false);
    normal.setStretch(QFont::Condensed);
    QFont bold = font();
    bold.setBold(true);
    TransferStatisticsFrame->setFont(bold);
    // Hidden explicitly, so that showing the dialog does not show the frame along with its other
    // children.
    TransferStatisticsFrame->hide();

    QWidget* f = TransferStatisticsFrame;
    FilenameLbl = StatisticsValue(QStringLiteral("FilenameLbl"), kUnknown, f, normal);
    FilesizeLbl = StatisticsValue(QStringLiteral("FilesizeLbl"), kUnknown, f, normal);
    StartTimeLbl = StatisticsValue(QStringLiteral("StartTimeLbl"), kUnknown, f, normal);
    EstEndTimeLbl = StatisticsValue(QStringLiteral("EstEndTimeLbl"), kUnknown, f, normal);
    BytesCompletedLbl = StatisticsValue(QStringLiteral("BytesCompletedLbl"), QStringLiteral("0"), f, normal);
    PctCompletedLbl = StatisticsValue(QStringLiteral("PctCompletedLbl"), QStringLiteral("0%"), f, normal);
    ElapsedTimeLbl = StatisticsValue(QStringLiteral("ElapsedTimeLbl"), kNoDuration, f, normal);
    EstTimeRemainingLbl = StatisticsValue(QStringLiteral("EstTimeRemainingLbl"), kNoDuration, f, normal);
    BytesRemainingLbl = StatisticsValue(QStringLiteral("BytesRemainingLbl"), kUnknown, f, normal);
    PctRemainingLbl = StatisticsValue(QStringLiteral("PctRemainingLbl"), QStringLiteral("100%"), f, normal);
    RateLbl = StatisticsValue(QStringLiteral("RateLbl"), QStringLiteral("0 KB/S"), f, normal);

    struct Pair {
        const char* caption;
        const char* captionText;
        QLabel* value;
        int row;
        int column;
    };
    // Captions take columns 0 and 2, leaving 1 and 3 to the values. Rate, for example, has its
    // caption at row 5, column 2 and its value at row 5, column 3.
    const Pair pairs[] = {
        {"Label1", "Filename:", FilenameLbl, 0, 0},
        {"Label2", "Filesize:", FilesizeLbl, 1, 0},
        {"Label3", "Start Time:", StartTimeLbl, 2, 0},
        {"Label4", "Est. End Time:", EstEndTimeLbl, 3, 0},
        {"Label5", "Bytes Completed:", BytesCompletedLbl, 4, 0},
        {"Label6", "% Completed:", PctCompletedLbl, 5, 0},
        {"Label8", "Elapsed Time:", ElapsedTimeLbl, 0, 2},
        {"Label9", "Est. Time Remaining:", EstTimeRemainingLbl, 1, 2},
        {"Label10", "Bytes Remaining:", BytesRemainingLbl, 2, 2},
        {"Label11", "% Remaining:", PctRemainingLbl, 3, 2},
        {"Label7", "Rate:", RateLbl, 5, 2},
    };
    auto* grid = new QGridLayout(TransferStatisticsFrame);
    grid->setContentsMargins(6, 2, 6, 4);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(0);
    for (const Pair& pair : pairs) {
        QLabel* caption = StatisticsLabel(QString::fromLatin1(pair.caption), QString::fromLatin1(pair.captionText),
                                          TransferStatisticsFrame, normal);
        grid->addWidget(caption, pair.row, pair.column);
        grid->addWidget(pair.value, pair.row, pair.column + 1);
    }
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    return TransferStatisticsFrame;
}

QWidget* TSVTPUIFrm::CreateProgress()
{
    ProgressFrame = new QGroupBox(QStringLiteral("Progress"), this);
    ProgressFrame->setObjectName(QStringLiteral("ProgressFrame"));

    TransferTypeLbl = NamedLabel(QStringLiteral("TransferTypeLbl"), QStringLiteral("Download:"), ProgressFrame);
    TransferPB = new QProgressBar(ProgressFrame);
    TransferPB->setObjectName(QStringLiteral("TransferPB"));
    TransferPB->setRange(0, 100);
    TransferPB->setValue(0);
    TransferPB->setTextVisible(false);
    TransferPB->setFixedHeight(kFrameSize);
    AniImg = NamedLabel(QStringLiteral("AniImg"), QString(), ProgressFrame);
    AniImg->setFixedSize(kFrameSize, kFrameSize);
    AniImg->setPixmap(IL[aniFrame_]);

    StatusLbl = NamedLabel(QStringLiteral("StatusLbl"), QStringLiteral("Idle..."), ProgressFrame);
    StatusLbl->setAlignment(Qt::AlignCenter);
    QPalette blue = StatusLbl->palette();
    blue.setColor(QPalette::WindowText, Qt::blue);
    StatusLbl->setPalette(blue);

    auto* row = new QHBoxLayout;
    row->addWidget(TransferTypeLbl);
    row->addWidget(TransferPB, 1);
    row->addWidget(AniImg);
    auto* layout = new QVBoxLayout(ProgressFrame);
    layout->setContentsMargins(6, 2, 6, 2);
    layout->setSpacing(2);
    layout->addLayout(row);
    layout->addWidget(StatusLbl);
    return ProgressFrame;
}

bool TSVTPUIFrm::CloseOnComplete() const
{
    return CloseChk->isChecked();
}

void TSVTPUIFrm::SetTransferType(bool upload)
{
    TransferTypeLbl->setText(upload ? QStringLiteral("Upload:") : QStringLiteral("Download:"));
}

// Expects UI to hold the new request's settings. It leaves the cancel flag and the button's text
// alone: ClearCancel and SetConnected take care of those.
void TSVTPUIFrm::ResetForTransfer()
{
    if (!UI.Display)
        return;
    setWindowTitle(UI.Caption);
    TransferPB->setValue(0);
    AniTimer->start();
    PlaceForm();
    // Without persistent settings the boxes keep whatever the user last chose in this window.
    if (UI.Settings.Persistent)
        LoadCheckBoxes();
    // Called by hand because setChecked emits no click. It brings the frame and the height in line
    // with the box, places the window again at its final height, and writes the value back when
    // settings are persistent.
    DetailsChkClick();
}

void TSVTPUIFrm::PlaceForm()
{
    const TSVUIPosition& position = UI.Position;
    PositionForm(this, position.Parent, position.Style, position.Left, position.Top, position.StayOnTop);
}

void TSVTPUIFrm::LoadCheckBoxes()
{
    // The root is remembered here for SaveCheckBox, whereas the path is read from UI again at each
    // save.
    regKeyRoot_ = UI.Settings.RegKeyRoot;
    const platform::RegistryRoot root = RegKeyRootToHKey(regKeyRoot_);
    const QString& key = UI.Settings.RegKeyPath;
    CloseChk->setChecked(FlagToBoolDef(TKWRegGetValueString(root, key, kCloseOnCompleteValue), true));
    // Anything but a number other than 1 shows the statistics, a missing value included.
    bool isNumber = false;
    const int details = TKWRegGetValueString(root, key, kDetailsValue).toInt(&isNumber);
    // So "1" and a missing value tick the box, as does "abc", while "0" and "2" clear it.
    DetailsChk->setChecked(!isNumber || details == 1);
}

void TSVTPUIFrm::SaveCheckBox(const QString& Name, bool Checked)
{
    if (!UI.Settings.Persistent)
        return;
    TKWRegSaveSetting(RegKeyRootToHKey(regKeyRoot_), UI.Settings.RegKeyPath, Name, BoolToFlag(Checked));
}

void TSVTPUIFrm::DetailsChkClick()
{
    const bool details = DetailsChk->isChecked();
    TransferStatisticsFrame->setVisible(details);
    // setFixedSize pins both the minimum and the maximum, so the window goes to 267 or 131 pixels
    // at once and the user cannot drag it to another size.
    setFixedSize(kClientWidth, details ? kHeightWithStatistics : kHeightWithoutStatistics);
    if (UI.Display)
        PlaceForm();
    SaveCheckBox(kDetailsValue, details);
}

void TSVTPUIFrm::CloseChkClick()
{
    SaveCheckBox(kCloseOnCompleteValue, CloseChk->isChecked());
}

// The first click asks for a cancel and leaves the window open with the button reading "&Close";
// the next click then takes the other branch and closes it.
void TSVTPUIFrm::CancelBtnClick()
{
    if (CancelBtn->text() == kCancelText) {
        RequestCancel();
        CancelBtn->setText(kCloseText);
    } else {
        close();
    }
}

void TSVTPUIFrm::AniTimerTimer()
{
    aniFrame_ = 1 - aniFrame_;
    AniImg->setPixmap(IL[aniFrame_]);
}

void TSVTPUIFrm::RequestCancel()
{
    // Only raises the flag and waits for nothing; the store is atomic because the worker reads it
    // from its own thread.
    cancelFlag_.store(true);
}

void TSVTPUIFrm::closeEvent(QCloseEvent* event)
{
    // While the window is visible QDialog::closeEvent calls reject(), which raises the flag again;
    // a second store changes nothing.
    RequestCancel();
    QDialog::closeEvent(event);
}

void TSVTPUIFrm::reject()
{
    // Escape comes straight here without a close event, so the flag has to be set in this place
    // too.
    RequestCancel();
    QDialog::reject();
}

void TSVTPUIFrm::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    const bool activated = event->type() == QEvent::ActivationChange && isActiveWindow();
    // A state change also arrives when the window is being minimised; FormActivate tells the cases
    // apart with isMinimized().
    if (activated || event->type() == QEvent::WindowStateChange)
        FormActivate();
}

void TSVTPUIFrm::FormActivate()
{
    if (!isMinimized())
        setWindowTitle(UI.Caption);
}

void TSVTPUIFrm::SetConnected(bool connected)
{
    if (!isVisible())
        return;
    // A cancel outweighs the connection: if the worker connects after the user cancelled, the
    // button still reads "&Close".
    if (!connected || CancelRequested()) {
        StopForClose();
        return;
    }
    // Starting a running QTimer restarts its interval, so calls closer together than 100 ms would
    // hold the animation still.
    if (!AniTimer->isActive())
        AniTimer->start();
    CancelBtn->setText(kCancelText);
}

// Unlike SetConnected this also works on a hidden window, and it neither closes the window nor
// touches the cancel flag.
void TSVTPUIFrm::StopForClose()
{
    AniTimer->stop();
    CancelBtn->setText(kCloseText);
}

void TSVTPUIFrm::ShowProgress(const QString& FileName, qint64 Done, qint64 Total, int Percent, TDateTime Start,
                              TDateTime Now)
{
    if (!isVisible() || Total == 0)
        return;
    TransferPB->setValue(Percent);
    FilenameLbl->setText(QFileInfo(FileName).fileName());
    FilesizeLbl->setText(FormatByteSize(Total));
    BytesCompletedLbl->setText(ByteCountText(Done));

    const qint64 elapsed = WholeSecondsBetween(Start, Now);
    ElapsedTimeLbl->setText(DurationText(elapsed));
    // For 1,048,576 of 4,194,304 bytes after 4 seconds the rate is 262,144 bytes a second, shown
    // as 256.00 KB/S; the remaining 3,145,728 bytes then take 12 seconds. In the first second
    // elapsed is 0, so the rate is shown as unknown instead of dividing by zero.
    const double rate = elapsed != 0 ? double(Done) / double(elapsed) : 0.0;
    RateLbl->setText(elapsed != 0 ? FormatFloat(QStringLiteral("#,##0.00"), rate / 1024.0) + QStringLiteral(" KB/S")
                                  : kUnknown);
    // The rate is also 0 while nothing has been transferred; the remaining time is then 0 and the
    // estimated end equals Now. Fractions of a second are cut off.
    const qint64 remaining = rate != 0.0 ? qint64(double(Total - Done) / rate) : 0;
    EstTimeRemainingLbl->setText(DurationText(remaining));

    EstEndTimeLbl->setText(FormatDateTime(kTimeMask, Now + double(remaining) / kSecondsPerDay));
    StartTimeLbl->setText(FormatDateTime(kTimeMask, Start));
    BytesRemainingLbl->setText(ByteCountText(Total - Done));
    PctCompletedLbl->setText(PercentText(Percent));
    PctRemainingLbl->setText(PercentText(100 - Percent));
    // Comes last because the caption is built from the rate and percentage labels set above.
    if (isMinimized())
        ShowMinimizedCaption();
}

// With both styles chosen the title reads like "256.00 KB/S (25%)"; with neither, the title is
// left as it is.
void TSVTPUIFrm::ShowMinimizedCaption()
{
    QString caption;
    if (UI.MinimizedStyle.contains(TSVUIMinimizedStyle::UIMinimizedStyleRate))
        caption = RateLbl->text() + u' ';
    if (UI.MinimizedStyle.contains(TSVUIMinimizedStyle::UIMinimizedStyleProgress))
        caption += u'(' + PctCompletedLbl->text() + u')';
    if (!caption.isEmpty())
        setWindowTitle(caption);
}
