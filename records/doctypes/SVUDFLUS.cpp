/*
 * Describes the lookup set family. Sets are user-defined fields, so listing, modifying and
 * deleting use the same methods as the UDF family; only getting and creating have methods of their
 * own. No list columns are described.
 */
#include "SVUDFLUS.h"

const TSVRecordFamily& UDFLUSFamily()
{
    static const TSVRecordFamily family{
        .X = QStringLiteral("UDFLUS"),
        .DisplayName = QStringLiteral("User-Defined Field Lookup Set"),
        .PluralName = QStringLiteral("User-Defined Field Lookup Sets"),
        .MethodEnum = TKWMethod::MethodEnumUDFs,
        .MethodGet = TKWMethod::MethodGetUDFLUS,
        .MethodCreate = TKWMethod::MethodCreateUDFLUS,
        .MethodModify = TKWMethod::MethodModifyUDF,
        .MethodDelete = TKWMethod::MethodDeleteUDF,
        .RecordClientSize = {784, 609},
        .RecordMinimumSize = {792, 636},
        .RecordFallbackSize = {800, 645},
        .Columns = {},
    };
    return family;
}

TSVUDFLUS::TSVUDFLUS(QWidget* Owner) : TSVRecordComponent(Owner) {}

