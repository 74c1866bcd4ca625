#pragma once

class QHBoxLayout;
class QLabel;
class QProgressBar;
class QWidget;

// The panel along the bottom of a window that a request component reports in: `StatusLbl`
// ("Idle...") over the progress bar `StatusPB`, 42 pixels high. However long the status text, it
// never widens the window.
struct TSVStatusPanel {
    QWidget* Panel;
    QLabel* Label;
    QProgressBar* PB;
};

TSVStatusPanel MakeStatusPanel(QWidget* Owner);

// A status label beside its progress bar, in one row: the label is as wide as its text, so the
// bar never cuts it, and is cut only where the row itself is narrower; the bar takes what is left.
// The row never widens its window.
QHBoxLayout* MakeStatusRow(QLabel* Label, QProgressBar* PB);
