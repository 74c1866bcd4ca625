#pragma once

#include <QLoggingCategory>
#include <QString>
#include <QStringList>

// A fault of the program itself, never of what the user did or a server sent: a picker nobody
// registered, a control given no request component. The user can do nothing about it, so it is
// not put to them: it is logged as critical through the unit's own category, and a debug build
// stops there as a failed assertion does, so that the fault is found before a release is made.
void ReportProgrammingFault(QMessageLogger::CategoryFunction Category, const QString& Text);

// Held by a test that drives such a fault on purpose: while it lives, each fault is recorded here
// (and still logged) instead of stopping a debug build, so the test runs alike in every build type.
// One at a time.
class ProgrammingFaultCatcher {
public:
    ProgrammingFaultCatcher();
    ~ProgrammingFaultCatcher();
    ProgrammingFaultCatcher(const ProgrammingFaultCatcher&) = delete;
    ProgrammingFaultCatcher& operator=(const ProgrammingFaultCatcher&) = delete;

    QStringList texts() const;
};
