// Writes the import service's systemd units an installation ships, naming the installed program:
//   service_units PROGRAM FOLDER
// gives FOLDER/system/<service name>@.service (one instance per account) and
// FOLDER/user/<service name>.service. The text is the one INSTALL writes, so the two never drift.

#include "ServiceHost.h"

#include <QCoreApplication>
#include <QDir>
#include <QSaveFile>

#include <cstdio>

namespace {

bool WriteUnit(const QString& Path, const QString& Text)
{
    QDir().mkpath(QFileInfo(Path).absolutePath());
    QSaveFile file(Path);
    if (file.open(QIODevice::WriteOnly) && file.write(Text.toUtf8()) >= 0 && file.commit())
        return true;
    std::fprintf(stderr, "service_units: cannot write %s: %s\n", qPrintable(Path), qPrintable(file.errorString()));
    return false;
}

}  // namespace

int main(int argc, char** argv)
{
    const QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 3) {
        std::fprintf(stderr, "Usage: service_units PROGRAM FOLDER\n");
        return 2;
    }
    const QString program = arguments.at(1);
    const QDir folder(arguments.at(2));
    const service::TServiceNames names = service::ServiceNamesFor(program);
    service::TUnitPlace system;
    system.System = true;
    system.PerAccount = true;
    const service::TUnitPlace user;
    const bool written =
        WriteUnit(folder.filePath(QStringLiteral("system/") + service::TemplateUnitFileName(names)),
                  service::UnitText(names, program, system))
        && WriteUnit(folder.filePath(QStringLiteral("user/") + service::UnitFileName(names)),
                     service::UnitText(names, program, user));
    return written ? 0 : 1;
}
