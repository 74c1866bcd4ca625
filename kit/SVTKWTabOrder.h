#pragma once

#include <QList>

class QWidget;

// Controls made after a window's others (the fields of a form the server sends, the value editor
// of a chosen field) come last to Tab. This puts every control inside Parts that takes focus by
// Tab, part after part, right after First, where they stand.
void TKWFollowInTabOrder(QWidget* First, const QList<QWidget*>& Parts);
