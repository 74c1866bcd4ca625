/*
 * Describes the KDX database family and offers its databases in a picker. EnumKDXDBs passes the
 * call to the base class, and NewForm supplies the window that the reply fills.
 */
#include "SVKDXDBs.h"

#include "SVKDXDBsUI.h"
#include "SVTP.h"

const TSVRecordFamily& KDXDBFamily()
{
    static const TSVRecordFamily family = [] {
        TSVRecordFamily f;
        f.X = QStringLiteral("KDXDB");
        f.DisplayName = QStringLiteral("KDX Database");
        f.PluralName = QStringLiteral("KDX Databases");
        f.MethodEnum = TKWMethod::MethodQuillby_EnumKDXDBs;
        return f;
    }();
    return family;
}

int TSVKDXDBs::EnumKDXDBs(TSVTP* CallerTP, bool Show, bool Modal)
{
    return Request(CallerTP, Show, Modal);
}

std::unique_ptr<TSVPickerUIFrm> TSVKDXDBs::NewForm() const
{
    return std::make_unique<TSVKDXDBsUIFrm>();
}
