#include "FileRenamerFrm.h"

#include <QLabel>
#include <QVBoxLayout>

namespace service {

TFileRenamerFrm::TFileRenamerFrm(QWidget* Parent) : QWidget(Parent, Qt::Window)
{
    setObjectName(QStringLiteral("FileRenamerFrm"));
    setWindowTitle(QStringLiteral("File Renamer"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("The File Renamer is not available in this version."), this));
}

}  // namespace service
