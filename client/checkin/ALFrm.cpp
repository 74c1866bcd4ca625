#include "ALFrm.h"

#include "SVFormats.h"

namespace {

// Dates that do not convert compare equal to every other rather than counting as some date.
TreeGridOrder ConvertibleDateTimeOrder(int column, bool ascending)
{
    const int sign = ascending ? 1 : -1;
    return {[column](const TreeGridRow& row) {
                TreeGridSortKey key;
                key.convertible = TryStrToDateTime(row.cell(column), key.number);
                return key;
            },
            [sign](const TreeGridSortKey& a, const TreeGridSortKey& b) {
                if (!a.convertible || !b.convertible || a.number == b.number)
                    return 0;
                return a.number < b.number ? -sign : sign;
            }};
}

// The values before and after a change are not ordered: a click only flips the column's direction.
TreeGridOrder UnorderedColumn(int, bool)
{
    return {[](const TreeGridRow&) { return TreeGridSortKey{}; },
            [](const TreeGridSortKey&, const TreeGridSortKey&) { return 0; }};
}

}  // namespace

QPointer<TALFrm> ALFrm;

TALFrm::TALFrm(QWidget* Owner)
    : TRecordLogFrm(Owner, QStringLiteral("ALFrm"), QStringLiteral("Audit Log"), QSize(640, 400),
                    {{QStringLiteral("ID"), 60, TreeGridNumberOrder},
                     {QStringLiteral("Date"), 130, ConvertibleDateTimeOrder},
                     {QStringLiteral("Person"), 100, TextOrder},
                     {QStringLiteral("UDF"), 80, TreeGridNumberOrder},
                     {QStringLiteral("From"), 120, UnorderedColumn},
                     {QStringLiteral("To"), 120, UnorderedColumn}})
{
}

void TALFrm::GetAuditLog(const TSVTP& CallerTP)
{
    RequestRows(CallerTP, TKWMethod::MethodGetAuditLog, QStringLiteral("Get Audit Log"),
                QStringLiteral("Requesting Audit Log for Record #") + RecordID +
                    QStringLiteral(" - Waiting on Reply..."));
}
