#pragma once

#include <QComboBox>

#include <functional>

// A drop-down list that asks for its items each time it drops down (record workflows, ...).
class TSVDropDownCombo : public QComboBox {
public:
    using QComboBox::QComboBox;
    std::function<void()> OnDropDown;

    void showPopup() override
    {
        if (OnDropDown)
            OnDropDown();
        QComboBox::showPopup();
    }
};
