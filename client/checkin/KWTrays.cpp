#include "KWTrays.h"

#include "SVTKWFiles.h"

#include <QDir>

TKWTrays CheckOutTrays;
TKWTrays PDFTrays;

namespace {

QString DocumentsFolder()
{
    const QString folder = GetSpecialFolderPath(TKWSpecialFolder::Documents);
    return folder.isEmpty() ? QDir::homePath() + u'/' : QDir(folder).absolutePath() + u'/';
}

}  // namespace

TKWTray* TKWTrays::Tray(int Index)
{
    return Index >= 1 && Index <= Count() ? &Items[Index - 1] : nullptr;
}

bool TKWTrays::AnyInUse() const
{
    for (const TKWTray& tray : Items) {
        if (!tray.Deleted)
            return true;
    }
    return false;
}

void LoadDrawers()
{
    CheckOutTrays.Items = {TKWTray{QStringLiteral("My Documents"), DocumentsFolder(), false, {}}};
}
