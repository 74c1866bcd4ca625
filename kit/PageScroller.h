#pragma once

#include <QPointer>
#include <QWidget>

class QScrollArea;
class QToolButton;

// A strip holding one wide control (the main toolbar) at its full width: when the control is wider
// than the strip, two arrow buttons scroll it sideways, so no part of it is folded into an
// overflow menu. The strip follows the control's width as buttons come and go, keeping its
// position, and shows and hides with the control. Its height is the control's unless the owner
// fixes it (setFixedHeight).
class TPageScroller : public QWidget {
public:
    explicit TPageScroller(QWidget* Parent = nullptr);

    void SetControl(QWidget* Control);
    QWidget* Control() const { return control_; }

    // How far the control is scrolled, in pixels from its left edge.
    int Position() const;
    void SetPosition(int Position);
    // The largest position, 0 while the control fits.
    int Range() const;
    // Fits the control to the strip again; the strip does it by itself after the control's layout
    // changed, this does it at once.
    void Arrange();

    QToolButton* LeftArrow() const { return left_; }
    QToolButton* RightArrow() const { return right_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;

private:
    void Scroll(int Direction);
    void ShowArrowStates();

    QScrollArea* area_;
    QToolButton* left_;
    QToolButton* right_;
    QPointer<QWidget> control_;
    bool arrangePending_ = false;
};
