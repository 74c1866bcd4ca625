// Escape in the windows over a grid of server rows: it closes them wherever the focus is, the
// filter field a window starts in and its buttons as much as the grid.

#include "CommaText.h"
#include "SVGuests.h"
#include "SVPeople2.h"
#include "SVTP.h"

#include "FakeServer.h"
#include "ModalWindows.h"
#include "RecordEditorTest.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace Qt::StringLiterals;

const QList<QStringList> kPeople = {{"30", "Doe", "Jane", "", "0", "0"}, {"31", "Roe", "Rick", "", "0", "0"}};
const QList<QStringList> kGuests = {{"3", "Smith", "smith@north.example", "1", "1/2/2020 10:00 AM"}};

struct EscapeCase {
    const char* name;
    const char* window;
    const char* target;  // the control that has the key
};

void PrintTo(const EscapeCase& c, std::ostream* os)
{
    *os << c.name;
}

const EscapeCase kEscapes[] = {
    {"PeopleChartNameFilter", "SVPeople2UIFrm", "FilterNameLE"},
    {"PeopleChartGroupingBox", "SVPeople2UIFrm", "GroupByOUsChk"},
    {"GuestsNameFilter", "SVGuestsUIFrm", "FilterNameLE"},
    {"GuestsEMailFilter", "SVGuestsUIFrm", "FilterEMailLE"},
    {"GuestsCloseButton", "SVGuestsUIFrm", "CloseBtn"},
};

class GridWindowEscapeTest : public RecordEditorTest, public ::testing::WithParamInterface<EscapeCase> {
protected:
    void SetUp() override
    {
        RecordEditorTest::SetUp();
        server.reply(TKWMethod::MethodEnumPeople2, FakeReply::ok(WriteListReply(kPeople)));
        server.reply(TKWMethod::MethodEnumGuests, FakeReply::ok(WriteListReply(kGuests)));
    }

    // Opens the case's window modally over its loaded rows; its result.
    int OpenModally()
    {
        if (QLatin1StringView(GetParam().window) == "SVPeople2UIFrm")
            return (new TSVPeople2(owner.get()))->EnumPeople2(&caller, QString(), true, true);
        return (new TSVGuests(owner.get()))->EnumGuests(&caller, QString(), true, true);
    }
};

TEST_P(GridWindowEscapeTest, EscapeClosesTheWindowAsCancel)
{
    const EscapeCase& c = GetParam();
    bool closedByTheKey = false;
    WhenGridLoaded(QString::fromLatin1(c.window), [&](QWidget& window, TreeGridView&) {
        QWidget* target = window.findChild<QWidget*>(QString::fromLatin1(c.target));
        ASSERT_NE(target, nullptr);
        QTest::keyClick(target, Qt::Key_Escape);
        closedByTheKey = !window.isVisible();
    });
    EXPECT_EQ(OpenModally(), mrCancel);
    EXPECT_TRUE(closedByTheKey);
}

INSTANTIATE_TEST_SUITE_P(Windows, GridWindowEscapeTest, ::testing::ValuesIn(kEscapes),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
