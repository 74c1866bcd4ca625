#pragma once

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
