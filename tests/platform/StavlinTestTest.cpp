/*
 * Checks the StavlinTest fixture that other tests build on: standard locations and the temporary
 * folder must lie under the test's own root, and message boxes must be answered by the fixture's
 * dialogs object.
 */
#include "Dialogs.h"
#include "StavlinTest.h"

#include <QStandardPaths>

namespace {

class Fixture : public StavlinTest {};

TEST_F(Fixture, SettingsFilesAndTempFolderLandInTheTestsOwnFolder)
{
    const QString root = files().absolutePath() + QStringLiteral("/..");
    // Resolves the ".." and any links, since the checks below compare plain path prefixes.
    const QString canonicalRoot = QDir(root).canonicalPath();
    for (auto location : {QStandardPaths::GenericConfigLocation, QStandardPaths::GenericDataLocation,
                          QStandardPaths::GenericCacheLocation}) {
        EXPECT_TRUE(QStandardPaths::writableLocation(location).startsWith(canonicalRoot)) << int(location);
    }
    EXPECT_TRUE(QDir::tempPath().startsWith(canonicalRoot));
}

TEST_F(Fixture, UnscriptedBoxesGiveTheirDefaultAnswerAndAreRecorded)
{
    platform::MessageBoxRequest question;
    question.title = QStringLiteral("Tutorvale");
    question.text = QStringLiteral("Delete it?");
    question.buttons = platform::DialogButton::Yes | platform::DialogButton::No;
    question.defaultAnswer = platform::Answer::No;
    EXPECT_EQ(platform::Dialogs::messageBox(question), platform::Answer::No);

    // A scripted answer wins over defaultAnswer, which is still No; both boxes are recorded, so
    // the text is listed twice.
    dialogs.answer(platform::Answer::Yes);
    EXPECT_EQ(platform::Dialogs::messageBox(question), platform::Answer::Yes);
    EXPECT_EQ(dialogs.messageTexts(), QStringList({QStringLiteral("Delete it?"), QStringLiteral("Delete it?")}));
}

}  // namespace
