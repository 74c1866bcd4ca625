/*
 * Turns a create reply's field into a checked record ID, or reports that it holds none.
 */
#include "NewRecordReply.h"

#include "SVTP.h"

std::optional<qint64> NewRecordID(QStringView Field)
{
    bool number = false;
    const qint64 id = Field.trimmed().toLongLong(&number);
    // "0" and "-5" parse as numbers but name no record.
    if (!number || id <= 0)
        return std::nullopt;
    return id;
}

QString NoNewRecordText()
{
    return QStringLiteral("The reply names no new record.");
}

void ShowNoNewRecord(QWidget* Owner, int ID)
{
    ShowRequestFailure(Owner, NoNewRecordText(), 200, ID);
}
