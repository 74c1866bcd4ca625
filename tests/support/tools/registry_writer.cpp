// Writes to CurrentUser\KEY of the settings store, so that tests can race processes against it or
// kill one in the middle of its work.
//
//   registry_writer KEY PREFIX COUNT
//     writes COUNT values named PREFIX0 .. PREFIX<COUNT-1>, each holding its own name, one write at
//     a time. Exits with 1 when any write fails.
//   registry_writer --hold KEY PREFIX COUNT
//     writes the same values in one batch, then prints "written" and keeps the batch open until a
//     line arrives on its input.
//   registry_writer --rounds KEY PREFIX COUNT
//     writes the values again and again, each round one batch setting all of them to the round's
//     number, until it is killed.
//
// Exits with 2 on bad arguments.

#include "Registry.h"

#include <QString>
#include <QStringList>

#include <cstdio>
#include <functional>

namespace {

using platform::Registry;
using platform::RegistryRoot;

int writeEach(const QString& key, const QString& prefix, int count, const std::function<QString(int)>& dataOf)
{
    int failures = 0;
    for (int i = 0; i < count; ++i) {
        if (!Registry::user().setValue(RegistryRoot::CurrentUser, key, prefix + QString::number(i), dataOf(i)))
            ++failures;
    }
    if (failures > 0)
        std::fprintf(stderr, "registry_writer: %d of %d writes failed\n", failures, count);
    return failures;
}

}  // namespace

int main(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    const QString mode = arguments.value(0).startsWith(u"--") ? arguments.takeFirst() : QString();
    bool countOk = false;
    const int count = arguments.size() == 3 ? arguments[2].toInt(&countOk) : 0;
    if (!countOk || count < 0 || !(mode.isEmpty() || mode == u"--hold" || mode == u"--rounds")) {
        std::fprintf(stderr, "usage: registry_writer [--hold | --rounds] KEY PREFIX COUNT\n");
        return 2;
    }
    const QString& key = arguments[0];
    const QString& prefix = arguments[1];
    const auto ownName = [&](int i) { return prefix + QString::number(i); };

    if (mode == u"--rounds") {
        for (qint64 round = 1;; ++round) {
            const Registry::Batch batch;
            writeEach(key, prefix, count, [round](int) { return QString::number(round); });
        }
    }
    if (mode == u"--hold") {
        const Registry::Batch batch;
        const int failures = writeEach(key, prefix, count, ownName);
        std::printf("written\n");
        std::fflush(stdout);
        char line[16];
        if (!std::fgets(line, sizeof line, stdin))
            return 1;
        return failures > 0 ? 1 : 0;
    }
    return writeEach(key, prefix, count, ownName) > 0 ? 1 : 0;
}
