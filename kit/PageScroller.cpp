/*
 * Shows a wide control through a scroll area whose own scroll bars are hidden; the horizontal one
 * still holds the position and the range. Arrow clicks and SetPosition move that bar, and its
 * signals refresh which arrows are enabled. A layout request from the control or a resize of the
 * strip leads to Arrange, which shows or hides the arrows and sizes the control.
 */
#include "PageScroller.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>

namespace {

constexpr int kArrowWidth = 16;
// One press of an arrow moves this far; held down, it repeats.
constexpr int kStep = 40;

QToolButton* arrow(QWidget* Parent, const char* Name, Qt::ArrowType Direction)
{
    auto* button = new QToolButton(Parent);
    button->setObjectName(QLatin1String(Name));
    button->setArrowType(Direction);
    button->setAutoRepeat(true);
    button->setFixedWidth(kArrowWidth);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    // Pressing an arrow leaves the keyboard focus where it was.
    button->setFocusPolicy(Qt::NoFocus);
    button->hide();
    return button;
}

}  // namespace

TPageScroller::TPageScroller(QWidget* Parent)
    : QWidget(Parent)
    , area_(new QScrollArea(this))
    , left_(arrow(this, "PSLeftBtn", Qt::LeftArrow))
    , right_(arrow(this, "PSRightBtn", Qt::RightArrow))
{
    area_->setObjectName(QStringLiteral("PSArea"));
    area_->setFrameShape(QFrame::NoFrame);
    area_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The area must not size the control: Arrange does.
    area_->setWidgetResizable(false);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(left_);
    layout->addWidget(area_, 1);
    layout->addWidget(right_);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(left_, &QToolButton::clicked, this, [this] { Scroll(-1); });
    connect(right_, &QToolButton::clicked, this, [this] { Scroll(1); });
    connect(area_->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { ShowArrowStates(); });
    connect(area_->horizontalScrollBar(), &QScrollBar::rangeChanged, this, [this] { ShowArrowStates(); });
}

void TPageScroller::SetControl(QWidget* Control)
{
    if (control_)
        control_->removeEventFilter(this);
    control_ = Control;
    // QScrollArea takes ownership of a new control and deletes the one it held.
    area_->setWidget(Control);
    if (!Control)
        return;
    Control->installEventFilter(this);
    Arrange();
}

int TPageScroller::Position() const
{
    return area_->horizontalScrollBar()->value();
}

void TPageScroller::SetPosition(int Position)
{
    area_->horizontalScrollBar()->setValue(Position);
}

int TPageScroller::Range() const
{
    return area_->horizontalScrollBar()->maximum();
}

void TPageScroller::Arrange()
{
    // Clearing this turns an Arrange still queued by eventFilter into a no-op.
    arrangePending_ = false;
    if (!control_)
        return;
    const int wanted = control_->sizeHint().width();
    // Measured against the whole strip, not the area, which the arrows themselves narrow. In a
    // strip of 300, a control wanting 500 gets arrows, leaving 268 to show it in; one wanting 200
    // gets none and is widened to 300.
    const bool arrows = wanted > width();
    left_->setVisible(arrows);
    right_->setVisible(arrows);
    const int room = width() - (arrows ? 2 * kArrowWidth : 0);
    // Filling the strip leaves the control's empty part under the pointer for its popup.
    control_->resize(qMax(wanted, room), height());
    updateGeometry();
    ShowArrowStates();
}

QSize TPageScroller::sizeHint() const
{
    const QSize control = control_ ? control_->sizeHint() : QSize();
    return {control.width(), control.height()};
}

QSize TPageScroller::minimumSizeHint() const
{
    // Room for both arrows and as much again of the control as one arrow takes, 48 pixels. A
    // minimum as wide as the control would keep the strip from ever becoming narrower than it.
    return {3 * kArrowWidth, control_ ? control_->minimumSizeHint().height() : 0};
}

bool TPageScroller::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched == control_) {
        switch (Event->type()) {
        case QEvent::LayoutRequest:
            // The control's own layout answers the event first; its new width counts after.
            if (!arrangePending_) {
                // Requests that come before the timer fires share one Arrange.
                arrangePending_ = true;
                QTimer::singleShot(0, this, [this] {
                    if (arrangePending_)
                        Arrange();
                });
            }
            break;
        // Sent even while the strip is hidden, when a plain Show event would not come, so showing
        // the control can bring the strip back.
        case QEvent::ShowToParent:
            show();
            break;
        case QEvent::HideToParent:
            hide();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(Watched, Event);
}

void TPageScroller::resizeEvent(QResizeEvent* Event)
{
    QWidget::resizeEvent(Event);
    Arrange();
}

void TPageScroller::Scroll(int Direction)
{
    // The bar keeps the value in range: a step left from 20 asks for -20 and stops at 0.
    SetPosition(Position() + Direction * kStep);
}

void TPageScroller::ShowArrowStates()
{
    const QScrollBar* bar = area_->horizontalScrollBar();
    left_->setEnabled(bar->value() > bar->minimum());
    right_->setEnabled(bar->value() < bar->maximum());
}
