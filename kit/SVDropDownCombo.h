#pragma once

#include <QComboBox>
#include <QLineEdit>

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

// An editable combo keeps the focus and hands typed keys to its line edit itself, past any event
// filter on the line edit; a filter that must see the keys typed into the box watches both (a key
// sent to the line edit directly still passes its own filter).
inline void WatchComboKeys(QComboBox& Combo, QObject& Watcher)
{
    Combo.installEventFilter(&Watcher);
    if (QLineEdit* edit = Combo.lineEdit())
        edit->installEventFilter(&Watcher);
}

// True when `Watched` is the combo or its line edit: where WatchComboKeys' filter sees the keys.
inline bool IsComboKeyTarget(const QComboBox* Combo, const QObject* Watched)
{
    return Combo != nullptr && Watched != nullptr && (Watched == Combo || Watched == Combo->lineEdit());
}
