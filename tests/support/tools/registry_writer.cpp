// Writes COUNT values named PREFIX0 .. PREFIX<COUNT-1> under CurrentUser\KEY, each holding its own
// name, one write at a time, so that several copies started at once contend for the settings store.
// Exits with 1 when any write fails, 2 on bad arguments.

#include "Registry.h"

#include <QString>

#include <cstdio>

int main(int argc, char** argv)
{
    bool countOk = false;
    const int count = argc == 4 ? QString::fromLocal8Bit(argv[3]).toInt(&countOk) : 0;
    if (!countOk || count < 0) {
        std::fprintf(stderr, "usage: registry_writer KEY PREFIX COUNT\n");
        return 2;
    }
    const QString key = QString::fromLocal8Bit(argv[1]);
    const QString prefix = QString::fromLocal8Bit(argv[2]);
    int failures = 0;
    for (int i = 0; i < count; ++i) {
        const QString name = prefix + QString::number(i);
        if (!platform::Registry::user().setValue(platform::RegistryRoot::CurrentUser, key, name, name))
            ++failures;
    }
    if (failures > 0)
        std::fprintf(stderr, "registry_writer: %d of %d writes failed\n", failures, count);
    return failures > 0 ? 1 : 0;
}
