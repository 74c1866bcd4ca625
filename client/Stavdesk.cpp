#include "Stavdesk.h"

#include <QApplication>

int RunStavdesk(int argc, char** argv)
{
    QApplication application(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("Tutorvale"));
    return QApplication::exec();
}
