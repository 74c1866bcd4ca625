/*
 * Supplies the record windows' base with the fixed names, request methods and sizes of this record
 * type, and builds the plural that the list window's messages use.
 */
#include "SVMDTRecs.h"

const TSVRecordFamily& MDTRecordsFamily()
{
    static const TSVRecordFamily family{
        .X = QStringLiteral("MDTRecs"),
        .DisplayName = QStringLiteral("Master Document Type Record"),
        .PluralName = QStringLiteral("Master Document Type Records"),
        .MethodEnum = TKWMethod::MethodGetMDTRecords,
        .MethodDelete = TKWMethod::MethodDeleteMDTRecord,
        .RecordClientSize = QSize(409, 419),
        .ListClientSize = QSize(734, 415),
        .ListFallbackSize = QSize(750, 450),
        .Columns = {},
    };
    return family;
}

QString MDTPluralName(const QString& MDTName)
{
    // The test is case-sensitive; an empty name gives "s".
    if (MDTName.endsWith(u'y'))
        return MDTName.chopped(1) + QStringLiteral("ies");
    return MDTName + u's';
}

