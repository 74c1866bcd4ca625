#pragma once

#include <QComboBox>
#include <QStringList>

// The texts of a combo box's items, in their order.
inline QStringList ComboItems(const QComboBox* Combo)
{
    QStringList items;
    for (int index = 0; index < Combo->count(); ++index)
        items << Combo->itemText(index);
    return items;
}
