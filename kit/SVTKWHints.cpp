/*
 * Gives a widget and its whole tree one hint duration.
 */
#include "SVTKWHints.h"

void KeepHintsUp(QWidget* Root)
{
    Root->setToolTipDuration(kHintPause);
    for (QWidget* control : Root->findChildren<QWidget*>())
        control->setToolTipDuration(kHintPause);
}
