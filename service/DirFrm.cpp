#include "DirFrm.h"

#include "Dialogs.h"
#include "ServiceDecs.h"

namespace service {

QString TDirFrm::Choose(QWidget* Owner, const QString& Current)
{
    platform::FileDialogRequest request;
    request.kind = platform::FileDialogKind::Folder;
    request.title = kProductName + QStringLiteral(" - Directory");
    request.folder = Current;
    request.parent = Owner;
    return platform::Dialogs::fileDialog(request).value(0);
}

}  // namespace service
