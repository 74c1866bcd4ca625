#pragma once

#include <QPoint>

// Input as the X server's own devices give it (XTest), so every program and every recorder of
// the display sees it. Each step is done by the server when the call returns.
class FakeInput {
public:
    FakeInput();
    FakeInput(const FakeInput&) = delete;
    FakeInput& operator=(const FakeInput&) = delete;
    ~FakeInput();

    bool ok() const { return display_ != nullptr; }

    void shift(bool Down);
    void moveTo(QPoint Point);
    void button(bool Down);

private:
    struct _XDisplay* display_ = nullptr;
};
