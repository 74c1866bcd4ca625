/*
 * Builds a single student row whose date is computed at each call.
 */
#include "SampleMDTSavedSearches.h"

#include <QDate>

QList<QStringList> SampleDailyEnrolment()
{
    return {{"1099", "Nova Daily", "S-1099", "Open", "0", QDate::currentDate().toString(QStringLiteral("M/d/yyyy")),
             "1"}};
}
