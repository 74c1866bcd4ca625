/*
 * Gathers alerts into one pop-up and keeps it placed, blinking and snoozable until it is dismissed
 * or clicked. ShowNotification adds or renews an alert in four parallel lists; ShowTexts then
 * words the labels, FitAndPlace sizes and positions the window, and Announce shows it, plays the
 * sound and starts the blink. One position across the four lists means one alert, so they must be
 * changed together. Snooze hides the window and notes an end time, which both timers test through
 * EndSnoozeIfDue. A click clears everything through DismissClick before it hands the alerts to
 * OnOpenResults.
 */
#include "NotificationFrm.h"

#include "SVTKWText.h"
#include "Sound.h"

#include <QEvent>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QToolTip>

#include <algorithm>
#include <cmath>

// Turns null by itself when the window is destroyed, so a reader must test it first.
QPointer<TNotificationFrm> NotificationFrm;

namespace {

constexpr int kBlinkMs = 500;
constexpr int kLabelLeft = 37;
constexpr int kMargin = 35;
// Above this window width a description longer than the name is wrapped; it is also the least
// right edge the wrapped description gets.
constexpr int kWrapWidth = 300;
const QColor kBlinkColor(255, 128, 0);
const QString kSound = QStringLiteral("message-new-instant");
const QString kRightClick = QStringLiteral("Right-click to Dismiss or Snooze");

QString hintFor(const TKWAlert& Alert, const QString& Name)
{
    if (Alert.Index == kCommentsAlertIndex)
        return QStringLiteral("Click here to view My Open Comments\n") + kRightClick;
    return QStringLiteral("Click to view results of '") + Name + QStringLiteral("'\n") + kRightClick;
}

QLabel* label(QWidget* Parent, const char* Name, int Top, int PixelSize, bool Bold)
{
    auto* made = new QLabel(Parent);
    made->setObjectName(QLatin1String(Name));
    QFont font = made->font();
    font.setPixelSize(PixelSize);
    font.setBold(Bold);
    made->setFont(font);
    made->move(kLabelLeft, Top);
    made->setAttribute(Qt::WA_TranslucentBackground);
    return made;
}

}  // namespace

// The comments alert has a wording of its own and leaves Name out. With condition 1, 3 new of 10
// results give both numbers, while 3 new of 3 leave the total out because it would repeat the
// first number. For other conditions only the total is told.
QString NotificationText(const TKWAlert& Alert, const QString& Name)
{
    const QString quoted = QStringLiteral(" in ") + SingleQuoted(Name);
    if (Alert.Index == kCommentsAlertIndex)
        return QStringLiteral("%1 New Open Comment%2 (%3 Total)")
            .arg(Alert.NewCount)
            .arg(PluralSuffix(Alert.NewCount))
            .arg(Alert.ResultCount);
    if (Alert.Condition == 1) {
        QString text = QStringLiteral("%1 New Item%2").arg(Alert.NewCount).arg(PluralSuffix(Alert.NewCount)) + quoted;
        if (Alert.NewCount != Alert.ResultCount)
            text += QStringLiteral(" (%1 Total)").arg(Alert.ResultCount);
        return text;
    }
    return QStringLiteral("%1 Item%2").arg(Alert.ResultCount).arg(PluralSuffix(Alert.ResultCount)) + quoted;
}

const QList<std::pair<QString, int>>& TNotificationFrm::SnoozeItems()
{
    // Built on the first call and shared afterwards. An item's place here also numbers its menu
    // action: SnoozePUM0 is 5 minutes, SnoozePUM6 is 120.
    static const QList<std::pair<QString, int>> items{
        {QStringLiteral("Snooze for &5 Minutes"), 5},   {QStringLiteral("Snooze for &10 Minutes"), 10},
        {QStringLiteral("Snooze for 15 &Minutes"), 15}, {QStringLiteral("Snooze for &30 Minutes"), 30},
        {QStringLiteral("Snooze for &45 Minutes"), 45}, {QStringLiteral("Snooze for 1 &Hour"), 60},
        {QStringLiteral("Snooze for &2 Hours"), 120},
    };
    return items;
}

TNotificationFrm::TNotificationFrm(QWidget* Owner)
    : QWidget(Owner, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus)
{
    setObjectName(QStringLiteral("NotificationFrm"));
    setWindowTitle(QStringLiteral("Alert Notification"));
    // The pop-up must not take the focus from what the user is typing into: it shows without
    // being activated and is never given the keyboard, and its hints show all the same.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_AlwaysShowToolTips);
    // No mask cuts the window's shape: the colour meant to be see-through is painted by nothing
    // here (the panel takes the style's colour, the texts blink orange and white, and the picture
    // brings its own transparency), so the whole rectangle shows.
    resize(171, 78);
    AlertPanel = new QWidget(this);
    AlertPanel->setObjectName(QStringLiteral("AlertPanel"));
    AlertImg = new QLabel(AlertPanel);
    AlertImg->setObjectName(QStringLiteral("AlertImg"));
    AlertImg->setGeometry(0, 0, 32, 32);
    AlertImg->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
    AlertImg->setCursor(Qt::PointingHandCursor);
    AlertNameLbl = label(AlertPanel, "AlertNameLbl", 6, 16, true);
    AlertNameLbl->setAlignment(Qt::AlignCenter);
    AlertDescripLbl = label(AlertPanel, "AlertDescripLbl", 37, 15, false);

    PUM = new QMenu(this);
    PUM->setObjectName(QStringLiteral("PUM"));
    QAction* dismiss = PUM->addAction(QStringLiteral("&Dismiss"));
    dismiss->setObjectName(QStringLiteral("DismissPUM"));
    connect(dismiss, &QAction::triggered, this, [this] { DismissClick(); });
    PUM->addSeparator();
    int tag = 0;
    for (const auto& [caption, minutes] : SnoozeItems()) {
        QAction* item = PUM->addAction(caption);
        item->setObjectName(QStringLiteral("SnoozePUM%1").arg(tag++));
        // The capture copies the number under its own name, because a structured binding cannot be
        // captured plainly before C++20.
        connect(item, &QAction::triggered, this, [this, minutes = minutes] { Snooze(minutes); });
    }

    Timer = new QTimer(this);
    Timer->setInterval(kBlinkMs);
    connect(Timer, &QTimer::timeout, this, [this] { TimerTimer(); });
    SnoozeTimer = new QTimer(this);
    SnoozeTimer->setSingleShot(true);
    connect(SnoozeTimer, &QTimer::timeout, this, [this] { SnoozeTimerTimer(); });

    SetLabelColor(kBlinkColor);
    // Mouse events go to the child under the pointer first, so the children are watched as well as
    // the window; a left click on any of them then opens the results.
    for (QWidget* clickable : {static_cast<QWidget*>(this), AlertPanel, static_cast<QWidget*>(AlertImg),
                               static_cast<QWidget*>(AlertNameLbl), static_cast<QWidget*>(AlertDescripLbl)})
        clickable->installEventFilter(this);
}

void TNotificationFrm::ShowNotification(const TKWAlert& Alert, const QString& Name, bool MainCollapsed,
                                        const QRect& MainRect)
{
    // A new or renewed alert ends a running snooze, so the window comes back at once with the
    // alerts that were snoozed.
    snoozeUntil_ = NeverDateTime;
    SnoozeTimer->stop();
    const QString text = NotificationText(Alert, Name);
    // An alert already listed is overwritten at its own position: it keeps its place in the
    // tooltip and is not counted twice.
    if (const qsizetype at = alertIndexes_.indexOf(Alert.Index); at >= 0) {
        alertTexts_[at] = text;
        alertDescriptions_[at] = Alert.Description;
        alertHints_[at] = hintFor(Alert, Name);
    } else {
        alertIndexes_.append(Alert.Index);
        alertTexts_.append(text);
        alertDescriptions_.append(Alert.Description);
        alertHints_.append(hintFor(Alert, Name));
    }
    ShowTexts();
    FitAndPlace(MainCollapsed, MainRect);
    Announce();
}

void TNotificationFrm::DropAlert(int Index)
{
    const qsizetype at = alertIndexes_.indexOf(Index);
    if (at < 0)
        return;
    // The last alert goes through DismissClick, which also hides the window, stops both timers and
    // forgets a snooze.
    if (alertIndexes_.size() == 1) {
        DismissClick();
        return;
    }
    for (QStringList* list : {&alertTexts_, &alertDescriptions_, &alertHints_})
        list->removeAt(at);
    alertIndexes_.removeAt(at);
    ShowTexts();
    // Placed again with the main window's position from the last ShowNotification. Nothing is
    // announced here, so a snoozed pop-up stays hidden.
    FitAndPlace(mainCollapsed_, mainRect_);
}

// A single alert shows its own text, description and hint. From two on, the name label gives only
// the count, the description is emptied, and the alert texts move into the picture's tooltip, one
// per line.
void TNotificationFrm::ShowTexts()
{
    const qsizetype count = alertIndexes_.size();
    if (count == 1) {
        AlertImg->setToolTip(alertHints_.first());
        AlertNameLbl->setText(alertTexts_.first());
        AlertDescripLbl->setText(alertDescriptions_.first());
        return;
    }
    const QString notifications = QStringLiteral("%1 Notification%2").arg(count).arg(PluralSuffix(int(count)));
    AlertImg->setToolTip(kRightClick + QStringLiteral("\nClick here to view ") + notifications + QStringLiteral(":\n")
                         + alertTexts_.join(u'\n'));
    AlertNameLbl->setText(QStringLiteral("You have ") + notifications);
    AlertDescripLbl->setText(QString());
}

void TNotificationFrm::FitAndPlace(bool MainCollapsed, const QRect& MainRect)
{
    // Kept for DropAlert, which has to place the window again without being told where the main
    // window is.
    mainCollapsed_ = MainCollapsed;
    mainRect_ = MainRect;
    AlertNameLbl->adjustSize();
    // Measured without wrapping first, to learn the height of one line and the full length of the
    // text. A wrap left over from an earlier call would falsify both.
    AlertDescripLbl->setWordWrap(false);
    AlertDescripLbl->adjustSize();
    const int lineHeight = AlertDescripLbl->height();
    const int textWidth = AlertDescripLbl->fontMetrics().horizontalAdvance(AlertDescripLbl->text());
    const auto widthNeeded = [this] {
        // QRect::right() is the last pixel inside the rectangle, hence the 1 added before the
        // margin.
        return std::max(AlertNameLbl->geometry().right(), AlertDescripLbl->geometry().right()) + 1 + kMargin;
    };
    int width = widthNeeded();
    const int nameRight = AlertNameLbl->x() + AlertNameLbl->width();
    const int descripRight = AlertDescripLbl->x() + AlertDescripLbl->width();
    // Wrapping helps only when the description is what makes the window wide. It then ends at the
    // name's right edge or at kWrapWidth, whichever is further right.
    if (width > kWrapWidth && descripRight > nameRight) {
        AlertDescripLbl->setWordWrap(true);
        AlertDescripLbl->resize((nameRight > kWrapWidth ? nameRight : kWrapWidth) - AlertDescripLbl->x(), lineHeight);
        width = widthNeeded();
    }
    // With a text 600 pixels long and a name ending at 200, the wrapped label is 300 - 37 = 263
    // wide, so 600 / 263 rounds up to 3 lines. At 18 pixels a line the window becomes 3 * 18 + 37
    // + 35 = 126 high. The inner max keeps the divisor above zero, the outer one counts an empty
    // description as one line.
    const int lines = std::max(1, int(std::ceil(double(textWidth) / std::max(1, AlertDescripLbl->width()))));
    AlertDescripLbl->resize(AlertDescripLbl->width(), lines * lineHeight);
    const int height = lines * lineHeight + AlertDescripLbl->y() + kMargin;

    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, width, height);
    // The bottom right corner of the work area, worked out from x and width because right() would
    // fall one pixel short.
    QRect place(area.x() + area.width() - width, area.y() + area.height() - height, width, height);
    // Only a collapsed main window is avoided: the pop-up moves up until it ends where that window
    // begins, for example to top 774 for a height of 126 and a main window at 900.
    if (MainCollapsed && place.intersects(MainRect))
        place.moveTop(MainRect.top() - height);
    setGeometry(place);
    AlertPanel->setGeometry(rect());
}

// Shared by new alerts and the end of a snooze. Starting the timer also resumes a blink that
// AlertImgMouseEnter stopped.
void TNotificationFrm::Announce()
{
    show();
    raise();
    platform::PlayEventSound(kSound);
    Timer->start();
}

// Snooze leaves this timer running, so a tick can also find that the snooze is over. While the
// window stays hidden the colours are left alone.
void TNotificationFrm::TimerTimer()
{
    EndSnoozeIfDue();
    if (!isVisible())
        return;
    blinkOn_ = !blinkOn_;
    SetLabelColor(blinkOn_ ? QColor(Qt::white) : kBlinkColor);
}

// The end time counts in days, so the difference times 86,400,000 gives milliseconds. With less
// than a second left it still waits a full second, which keeps the timer from firing in rapid
// succession.
void TNotificationFrm::SnoozeTimerTimer()
{
    EndSnoozeIfDue();
    // The clock may run behind the timer: wait for what is left.
    if (snoozeUntil_ != NeverDateTime)
        SnoozeTimer->start(std::max<qint64>(1000, qint64((snoozeUntil_ - CurrentTime()) * 86'400'000.0)));
}

void TNotificationFrm::EndSnoozeIfDue()
{
    if (snoozeUntil_ == NeverDateTime || CurrentTime() < snoozeUntil_)
        return;
    // Forgotten before the window is announced, so the other timer's next test finds no snooze and
    // does not announce it a second time.
    snoozeUntil_ = NeverDateTime;
    SnoozeTimer->stop();
    Announce();
}

void TNotificationFrm::Snooze(int Minutes)
{
    // A day has 1440 minutes: 30 minutes add 1/48 of a day to the clock time and set the timer to
    // 1,800,000 ms. The noted time decides when the snooze ends; the timer only prompts the test.
    snoozeUntil_ = CurrentTime() + Minutes / 1440.0;
    hide();
    SnoozeTimer->start(Minutes * 60'000);
}

// Besides closing the window this empties the four lists, so the next ShowNotification starts
// again with a single alert.
void TNotificationFrm::DismissClick()
{
    hide();
    Timer->stop();
    SnoozeTimer->stop();
    alertIndexes_.clear();
    for (QStringList* list : {&alertTexts_, &alertDescriptions_, &alertHints_})
        list->clear();
    snoozeUntil_ = NeverDateTime;
}

void TNotificationFrm::AlertNameLblClick()
{
    // Copied because DismissClick empties the list. The callback runs last, when the pop-up's
    // state is already cleared, so an alert announced from within it is not wiped.
    const QList<int> shown = alertIndexes_;
    DismissClick();
    if (OnOpenResults && !shown.isEmpty())
        OnOpenResults(shown);
}

// The hint shows at the mouse whether or not the application is active, and the focus stays
// where the user left it.
void TNotificationFrm::AlertImgMouseEnter()
{
    // The blink stays stopped after the mouse leaves, until the next Announce. The colour is set
    // because the timer may have stopped on white.
    Timer->stop();
    SetLabelColor(kBlinkColor);
    QToolTip::showText(QCursor::pos(), AlertImg->toolTip(), AlertImg);
}

void TNotificationFrm::SetLabelColor(const QColor& Color)
{
    for (QLabel* text : {AlertNameLbl, AlertDescripLbl}) {
        QPalette palette = text->palette();
        palette.setColor(QPalette::WindowText, Color);
        text->setPalette(palette);
    }
}

bool TNotificationFrm::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched == AlertImg && Event->type() == QEvent::Enter) {
        AlertImgMouseEnter();
    } else if (Event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(Event);
        if (mouse->button() == Qt::RightButton && Watched == AlertImg) {
            // popup() returns at once, unlike exec(), so the event filter does not wait for the
            // user's choice.
            PUM->popup(mouse->globalPosition().toPoint());
            return true;
        }
        if (mouse->button() == Qt::LeftButton) {
            AlertNameLblClick();
            // Taking the release keeps it from passing on to the panel and the window, whose
            // filters would handle the same click again.
            return true;
        }
    }
    return QWidget::eventFilter(Watched, Event);
}
