// The guide's administration roads against the sample server program itself, read by the real
// windows: what a person trying the suite sees.

#include "SVPeople2.h"
#include "SVPeople2UI.h"
#include "SVUDFLUS.h"
#include "SVUDFLUSItemUI.h"
#include "SVUDFLUSUI.h"

#include "SVTKWProfiles.h"
#include "SVTP.h"
#include "TreeGridView.h"

#include "FakeServerProgram.h"
#include "ModalWindows.h"
#include "RecordEditorTest.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace Qt::StringLiterals;

constexpr int kWait = 20'000;  // ms; a guard against a hang, never a measure

class SampleServerRoadsTest : public RecordEditorTest {
protected:
    void SetUp() override
    {
        RecordEditorTest::SetUp();
        ASSERT_GT(program.port(), 0) << program.firstLine().constData();
        caller.Server.Port = program.port();
        caller.Login.DB = u"Tutorvale"_s;
        caller.Login.UN = u"admin"_s;
    }

    static QStringList Names(const TreeGridModel& Grid)
    {
        QStringList names;
        for (int row = 0; row < Grid.rowCount(); ++row)
            names << Grid.cell(Grid.index(row, 0), 1);
        return names;
    }

    FakeServerProgram program;
};

// Lookup Sets > "Term" > Create Lookup Item: the new item is a row of the list, with the ID the
// server gave it.
TEST_F(SampleServerRoadsTest, ALookupItemMadeIsARowOfItsSet)
{
    CurrentProfile.ModifyLookupSets = true;
    CurrentProfile.Configuration = true;
    auto* set = new TSVUDFLUS(owner.get());
    set->GetUDFLUS(u"102"_s, &caller, true, false);
    const TreeGridModel& items = *set->Form()->FTV->grid();
    const QStringList terms = {"Fall 2024", "Spring 2025", "Summer 2025", "Fall 2025"};
    ASSERT_TRUE(QTest::qWaitFor([&] { return Names(items) == terms; }, kWait)) << Names(items).join(u'|').toStdString();

    WhenReady(
        [] {
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (auto* dialog = qobject_cast<TSVUDFLUSItemUIFrm*>(widget); dialog && dialog->isVisible())
                    return true;
            return false;
        },
        [] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                if (auto* dialog = qobject_cast<TSVUDFLUSItemUIFrm*>(widget); dialog && dialog->isVisible()) {
                    QTest::keyClicks(dialog->NameTxt, u"Winter 2026"_s);
                    dialog->OKBtn->click();
                    return;
                }
            }
        });
    set->Form()->PUMCreateLookupItemClick();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Names(items) == terms + QStringList{"Winter 2026"}; }, kWait))
        << Names(items).join(u'|').toStdString();
    EXPECT_GT(items.tag(items.index(4, 0)), 0);
}

// People Chart: untick "Group by Organizational Unit" for the people alone; Export People writes
// them to the CSV file under the server's column names.
TEST_F(SampleServerRoadsTest, ThePeopleChartGroupsOrNotAndExportsThePeople)
{
    CurrentProfile.Role = 0;
    auto* people = new TSVPeople2(owner.get());
    int completions = 0;
    people->OnComplete = [&completions](const QString&, const QStringList&) { ++completions; };
    people->EnumPeople2(&caller, QString(), true, false);
    const TreeGridModel& grid = *people->Items()->grid();
    ASSERT_TRUE(QTest::qWaitFor([&] { return completions >= 1; }, kWait));
    EXPECT_EQ(Names(grid), (QStringList{"Registrar's Office", "Lee, Ann", "Okafor, Ben"}));

    people->Form()->GroupByOUsChk->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return completions >= 2; }, kWait));
    EXPECT_EQ(Names(grid), (QStringList{"Lee, Ann", "Okafor, Ben", "Ng, Carla"}));

    const QString path = filePath(u"people.csv"_s);
    dialogs.choosePaths({path});
    people->Form()->PUMExportPeople->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialogs.calls().size() == 2; }, kWait));
    EXPECT_EQ(readFile(path), QByteArray("\"Last Name\",\"First Name\",\"Organizational Unit\"\r\n"
                                         "\"Lee\",\"Ann\",\"\"\r\n\"Okafor\",\"Ben\",\"\"\r\n"
                                         "\"Ng\",\"Carla\",\"Registrar's Office\""));
    EXPECT_EQ(dialogs.messageTexts().last(), u"Export successfully generated at '"_s + path + u"'."_s);
}

}  // namespace
