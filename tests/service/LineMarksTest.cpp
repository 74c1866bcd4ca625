// How far a file of lines is done, kept in the real settings store: a line done writes only what
// changed of its mark, and a mark dropped from the store meanwhile is written whole again, so the
// file still goes on where it stopped.

#include "LineMarks.h"

#include "Registry.h"
#include "ServiceUtils.h"
#include "StavlinTest.h"

using namespace service;

namespace {

const QString kTabKey = QStringLiteral("Software\\Tolvaine\\Hopperly Test\\DT");

}  // namespace

class LineMarksTest : public StavlinTest {
protected:
    // Where a fresh reading of the store sends the file on.
    int NextLineAfterRestart()
    {
        TEntryStore restarted;
        TLinesFile file(path, StampOf(path), ReadIndexFile(path));
        TLineMarks marks(restarted, kTabKey, file);
        return marks.Resume().NextLine;
    }

    const QString path = writeFile(QStringLiteral("types.csv"), "Type 1,2,0,no\nType 2,2,0,no\nType 3,2,0,no\n");
    TEntryStore store;
    TLinesFile file{path, StampOf(path), ReadIndexFile(path)};
    TLineMarks marks{store, kTabKey, file};
};

TEST_F(LineMarksTest, EachLineDoneIsWhereTheFileGoesOnAfterARestart)
{
    marks.Resume();
    for (int next = 1; next <= 3; ++next) {
        ASSERT_EQ(marks.LineDone(next, next == 2 ? QStringLiteral("Type 2,2,0,no") : QString()), QString());
        EXPECT_EQ(NextLineAfterRestart(), next);
    }
}

TEST_F(LineMarksTest, AMarkDroppedFromTheStoreWhileTheFileIsWorkedIsWrittenWholeAtTheNextLine)
{
    marks.Resume();
    ASSERT_EQ(marks.LineDone(1), QString());
    ASSERT_TRUE(platform::Registry::user().deleteKey(platform::RegistryRoot::CurrentUser, kTabKey));

    ASSERT_EQ(marks.LineDone(2), QString());
    EXPECT_EQ(NextLineAfterRestart(), 2) << "the file must not start again from its first line";
}
