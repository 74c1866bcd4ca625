#pragma once

#include <QPoint>

// Input as the X server's own devices give it (XTest), so every program and every recorder of
// the display sees it. Each step is done by the server when the call returns. Its connection also
// keeps the display from resetting itself, which an X server does whenever its last client leaves.
class FakeInput {
public:
    FakeInput() = default;
    FakeInput(const FakeInput&) = delete;
    FakeInput& operator=(const FakeInput&) = delete;
    ~FakeInput();

    // Connects to the display with XTest, unless connected; whether it is.
    bool open();

    void shift(bool Down);
    void moveTo(QPoint Point);
    void button(bool Down);

private:
    struct _XDisplay* display_ = nullptr;
};
