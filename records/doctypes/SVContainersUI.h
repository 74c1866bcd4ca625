#pragma once

#include "SVPicker.h"

class QKeyEvent;

// Containers as nodes tagged with their IDs; a node with child containers carries a placeholder
// until it is first expanded, when its level is asked for.
class TSVContainersUIFrm : public TSVPickerUIFrm {
    Q_OBJECT

public:
    TSVContainersUIFrm();

protected:
    bool FillFromReply(const QString& ResponseText, int ID) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FTVExpanded(const QModelIndex& node);
    bool TreeKeyPress(QKeyEvent* event);
};
