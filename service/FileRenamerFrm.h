#pragma once

#include <QWidget>

namespace service {

// The File Renamer's window. Its renaming is still to come; the window exists so that the
// Utilities menu opens it.
class TFileRenamerFrm : public QWidget {
    Q_OBJECT

public:
    explicit TFileRenamerFrm(QWidget* Parent = nullptr);
};

}  // namespace service
