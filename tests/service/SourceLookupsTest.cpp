// Every lookup control of every source tab picks through the tab's own request component once the
// service is logged in, against the sample server.

#include "ClientSourceFixture.h"

#include "ModalWindows.h"
#include "RecordPickers.h"
#include "SampleCheckInData.h"
#include "SVLUS.h"
#include "SVUDFs.h"
#include "TreeGridView.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

namespace {

// The confirming button of a picker: the record lists' "CloseBtn", the lookup-set items' "OKBtn".
QPushButton* ConfirmButton(QWidget* Window)
{
    for (const char* name : {"CloseBtn", "OKBtn"}) {
        auto* button = Window->findChild<QPushButton*>(QLatin1String(name));
        if (button && button->text() == u"&OK")
            return button;
    }
    return nullptr;
}

// The picker a lookup control opened: the modal list window, once its rows are there.
QWidget* LoadedPicker()
{
    QWidget* window = QApplication::activeModalWidget();
    QPushButton* confirm = window ? ConfirmButton(window) : nullptr;
    auto* grid = window ? window->findChild<TreeGridView*>(QStringLiteral("FTV")) : nullptr;
    return confirm && confirm->isEnabled() && grid && grid->grid()->rowCount() > 0 ? window : nullptr;
}

// Picks the picker's first row.
void PickFirstRow()
{
    WhenReady([] { return LoadedPicker() != nullptr; }, [] {
        QWidget* window = LoadedPicker();
        auto* grid = window->findChild<TreeGridView*>(QStringLiteral("FTV"));
        grid->setCurrentIndex(grid->grid()->index(0, 0));
        ConfirmButton(window)->click();
    });
}

// Enters the control, waits for the rows its drop-down asks for and chooses the first filled one.
void ChooseFromDropDown(TSVLUS* Lookup)
{
    QFocusEvent focus(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(Lookup->ComboBox, &focus);
    ASSERT_TRUE(QTest::qWaitFor([Lookup] { return !Lookup->Loading(); }, 20'000));
    const int row = Lookup->ComboBox->findText(QStringLiteral("Closed"));
    ASSERT_GE(row, 0) << Lookup->objectName().toStdString();
    Lookup->ComboBox->setCurrentIndex(row);
    Q_EMIT Lookup->ComboBox->activated(row);
}

}  // namespace

class SourceLookupsTest : public ClientSourceTest {
protected:
    void SetUp() override
    {
        ClientSourceTest::SetUp();
        // The sample server's status set, which FN LN's "Document Status" drops down.
        AddSampleCheckInReplies(server);
        RegisterRecordPickers();
        RegisterFieldPickers();
    }
};

TEST_F(SourceLookupsTest, EveryLookupOfEveryTabPicksAValueOnceLoggedIn)
{
    for (const service::TSourceDescription& description : service::SourceDescriptions())
        StoreTab(description.Prefix, {});
    LogIn();
    ASSERT_TRUE(window->SettingsLoaded);

    QStringList tabsWithLookups;
    for (service::TSourceTab* tab : window->Tabs()) {
        const QList<TSVLUS*> lookups = tab->findChildren<TSVLUS*>();
        if (!lookups.isEmpty())
            tabsWithLookups.append(tab->Description().Prefix);
        for (TSVLUS* lookup : lookups) {
            window->PC->setCurrentWidget(tab);
            ASSERT_TRUE(lookup->isVisibleTo(tab) && lookup->isEnabled()) << lookup->objectName().toStdString();
            // The status is chosen from its drop-down of the status set's items, as on the docs'
            // road; the others in their pickers.
            if (lookup->objectName() == u"FNLNDocStatusUDFLUS") {
                ChooseFromDropDown(lookup);
                EXPECT_EQ(lookup->Text(), QStringLiteral("Closed"));
                continue;
            }
            PickFirstRow();
            EXPECT_TRUE(lookup->Browse()) << lookup->objectName().toStdString();
            EXPECT_FALSE(lookup->Value().value(0).isEmpty()) << lookup->objectName().toStdString();
        }
    }
    EXPECT_EQ(tabsWithLookups, QStringList({"Lacerte", "eDocs", "eTransfer", "Upload", "Ultra", "ProSeries", "LT",
                                            "AP", "ISIR", "Axcess", "FNLN", "eTranscript"}));
}

// The road of the docs: the Upload tab's "Primary" picked by its button, then Start.
TEST_F(SourceLookupsTest, TheUploadTabStartsOncePrimaryIsPicked)
{
    StoreTab(QStringLiteral("Upload"), {});
    LogIn();
    service::TSourceTab* upload = window->Tab(QStringLiteral("Upload"));
    EXPECT_FALSE(upload->MonitorBtn->isVisibleTo(upload));
    auto* primary = upload->findChild<TSVLUS*>(QStringLiteral("UploadMDTUDF1LUS"));
    PickFirstRow();
    primary->Browse();
    EXPECT_FALSE(primary->Text().isEmpty());
    EXPECT_TRUE(upload->MonitorBtn->isVisibleTo(upload));
}
