#pragma once

#include "IntervalFrm.h"
#include "Poller.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;

namespace service {

// The File Mover's settings: whether it runs, how often, and from which folder into which.
class TFileMoverFrm : public QDialog {
    Q_OBJECT

public:
    TFileMoverFrm(const TKWHopperly_FileMover& Settings, QWidget* Parent = nullptr);

    // What the dialog shows; read after OK.
    TKWHopperly_FileMover Settings() const;

    QCheckBox* EnabledChk = nullptr;
    QLineEdit* SrcDirLE = nullptr;
    QLineEdit* DestDirLE = nullptr;

private:
    void OKBtnClick();

    TIntervalFields interval_;
};

}  // namespace service
