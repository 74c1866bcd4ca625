/*
 * Logs a program fault, then either records it for a living catcher or fails an assertion.
 * Reporter and catcher share one list under a mutex, which exists only while a catcher lives.
 */
#include "ProgrammingFault.h"

#include <QMutex>
#include <QMutexLocker>

#include <optional>

namespace {

struct Caught {
    QMutex mutex;
    std::optional<QStringList> texts;  // none: no catcher lives
};

Caught& caught()
{
    // Made on first use, so a fault reported during static initialisation finds it ready.
    static Caught instance;
    return instance;
}

}  // namespace

void ReportProgrammingFault(QMessageLogger::CategoryFunction Category, const QString& Text)
{
    qCCritical(Category).noquote() << "Programming error:" << Text;
    {
        Caught& c = caught();
        QMutexLocker lock(&c.mutex);
        if (c.texts) {
            c.texts->append(Text);
            return;
        }
    }
    Q_ASSERT_X(false, Category().categoryName(), qPrintable(Text));
}

ProgrammingFaultCatcher::ProgrammingFaultCatcher()
{
    Caught& c = caught();
    QMutexLocker lock(&c.mutex);
    Q_ASSERT_X(!c.texts, "ProgrammingFaultCatcher", "one catcher at a time");
    // An empty list, unlike none, turns recording on.
    c.texts.emplace();
}

ProgrammingFaultCatcher::~ProgrammingFaultCatcher()
{
    Caught& c = caught();
    QMutexLocker lock(&c.mutex);
    c.texts.reset();
}

QStringList ProgrammingFaultCatcher::texts() const
{
    Caught& c = caught();
    QMutexLocker lock(&c.mutex);
    return c.texts.value_or(QStringList());
}
