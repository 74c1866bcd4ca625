/*
 * Exercises the table that maps menu item names to actions: RunCommand first asks PrepareFor
 * whether the item is visible and only then runs its action, while Invoke is also called directly.
 */
#include "CommandRoutes.h"

#include "LogCatcher.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

TEST(CommandRoutesTest, RunCommandRunsOnlyWhatThePreparationLeftVisible)
{
    TCommandRoutes commands;
    QStringList ran;
    QStringList prepared;
    commands.Route(QStringLiteral("PUMModifyRecord"), [&ran] { ran << "modify"; });
    // The action is routed already, but with no PrepareFor set the command is refused.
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
    // Preparation ran for the hidden attempt as well as for the visible one, though the action ran
    // once.
    EXPECT_EQ(prepared, (QStringList{"PUMModifyRecord", "PUMModifyRecord"}));
}

TEST(CommandRoutesTest, AnItemNoUnitCarriesOutIsLoggedAndRunsNothing)
{
    LogCatcher log("stavlin.commands");
    TCommandRoutes commands;
    commands.PrepareFor = [](const QString&) { return true; };
    EXPECT_FALSE(commands.Invoke(QStringLiteral("PUMPrintRecord")));
    EXPECT_FALSE(commands.RunCommand(QStringLiteral("PUMPrintRecord")));
    // Invoke and RunCommand each log one line.
    ASSERT_EQ(log.texts().size(), 2);
    EXPECT_TRUE(log.texts().first().contains("PUMPrintRecord"));
}

}  // namespace
