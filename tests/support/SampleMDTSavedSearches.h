#pragma once

#include <QList>
#include <QStringList>

// The student who enrols on every day she is asked about: "Nova Daily", enrolled today, as the
// sample server's further student (see ServeSampleMDTRecords). A saved search of the students
// enrolled today finds her on the day it is saved and, as it keeps "today" rather than that day's
// date, on every later day too.
QList<QStringList> SampleDailyEnrolment();
