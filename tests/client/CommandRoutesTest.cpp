#include "CommandRoutes.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

// Collects what the commands' category logs while it lives.
class CommandsLog {
public:
    CommandsLog() { previous = qInstallMessageHandler(&CommandsLog::Record); }
    ~CommandsLog() { qInstallMessageHandler(previous); }

    static inline QStringList lines;

private:
    static void Record(QtMsgType, const QMessageLogContext& Context, const QString& Text)
    {
        if (QLatin1String(Context.category) == QLatin1String("stavlin.commands"))
            lines << Text;
    }
    QtMessageHandler previous;
};

TEST(CommandRoutesTest, RunCommandRunsOnlyWhatThePreparationLeftVisible)
{
    TCommandRoutes commands;
    QStringList ran;
    QStringList prepared;
    commands.Route(QStringLiteral("PUMModifyRecord"), [&ran] { ran << "modify"; });
    EXPECT_FALSE(commands.RunCommand(QStringLiteral("PUMModifyRecord"))) << "nothing prepares the popup yet";

    bool visible = false;
    commands.PrepareFor = [&](const QString& Item) {
        prepared << Item;
        return visible;
    };
    EXPECT_FALSE(commands.RunCommand(QStringLiteral("PUMModifyRecord")));
    visible = true;
    EXPECT_TRUE(commands.RunCommand(QStringLiteral("PUMModifyRecord")));
    EXPECT_EQ(ran, QStringList{"modify"});
    EXPECT_EQ(prepared, (QStringList{"PUMModifyRecord", "PUMModifyRecord"}));
}

TEST(CommandRoutesTest, AnItemNoUnitCarriesOutIsLoggedAndRunsNothing)
{
    CommandsLog log;
    CommandsLog::lines.clear();
    TCommandRoutes commands;
    commands.PrepareFor = [](const QString&) { return true; };
    EXPECT_FALSE(commands.Invoke(QStringLiteral("PUMPrintRecord")));
    EXPECT_FALSE(commands.RunCommand(QStringLiteral("PUMPrintRecord")));
    ASSERT_EQ(CommandsLog::lines.size(), 2);
    EXPECT_TRUE(CommandsLog::lines.first().contains("PUMPrintRecord"));
}

}  // namespace
