// A failing request of the custom search form, the layout dynasubfolders window or the server
// folder picker shows the suite's failure box and leaves the window working: it stays open, its
// status comes back to idle, and it sends the same request again.

#include "CSFFrm.h"
#include "LayoutDFsFrm.h"
#include "RemoteDirFrm.h"
#include "SearchFixture.h"

#include "CaseName.h"
#include "SampleCheckInData.h"
#include "SVTKWProfiles.h"
#include "SVTxt.h"

#include <QLabel>
#include <QPushButton>

namespace {

using namespace searchtest;

// The reason phrase of the refused reply, "HTTP/1.1 499 Refused", comes back in quotes at the end
// of the box's text, so this string and that status line must change together.
const QString kRefused = QStringLiteral("The server has reported an error - 'Refused'");

// Encodes twice: each row becomes one comma text, and that text then becomes a single field of the
// outer list, so the commas inside a row do not split it.
QString Rows(const QList<QStringList>& Rows)
{
    QStringList rows;
    for (const QStringList& row : Rows)
        rows << WriteCommaText(row);
    return WriteCommaText(rows);
}

class RequestFailureTest : public SearchTest {
protected:
    void SetUp() override
    {
        // The base comes first because the replies added below go to the server it provides.
        // CurrentProfile is global, so it is emptied here and again in TearDown to keep one test's
        // profile out of the next.
        SearchTest::SetUp();
        CurrentProfile = {};
        CurrentProfile.MDTName = QStringLiteral("Student");
        AddSampleCheckInReplies(server);
    }
    void TearDown() override
    {
        // The windows go before the base fixture is taken down, since the search form holds plain
        // pointers to its context and its query.
        csf.reset();
        layouts.reset();
        picker.reset();
        CurrentProfile = {};
        SearchTest::TearDown();
    }

    bool idle(const QLabel* Status, const QString& IdleText)
    {
        return QTest::qWaitFor([&] { return Status->text() == IdleText; }, kWait);
    }

public:
    // The custom search form on the page asked for, its definition arrived.
    QWidget* openCSF(bool Design, const QString& Definition)
    {
        csf = std::make_unique<TCSFFrm>();
        csf->Context = context.get();
        csf->Query = &search->Query;
        // Queued before the page is shown and used once, so in the definition case the failing
        // reply set later answers the next request.
        server.replyOnce(TKWMethod::MethodGetCustomSF, FakeReply::ok(Definition));
        if (Design)
            csf->ShowDesignPage();
        else
            csf->ShowSearchPage();
        csf->show();
        // On the search page an enabled OK button tells that the definition has arrived. On the
        // design page this condition is true at once, and the status wait below does the waiting.
        EXPECT_TRUE(QTest::qWaitFor([&] { return csf->OKBtn->isEnabled() || Design; }, kWait));
        EXPECT_TRUE(idle(csf->StatusLbl, QStringLiteral("Idle...")));
        return csf.get();
    }

    QWidget* openLayouts()
    {
        layouts = std::make_unique<TLayoutDFsFrm>();
        CopyConnection(context->TP(), *layouts->TP);
        layouts->LayoutID = QStringLiteral("7");
        layouts->show();
        return layouts.get();
    }

    // The server picker with the drives shown, or before it asks for them.
    QWidget* openPicker(bool WithDrives)
    {
        picker = std::make_unique<TRemoteDirFrm>();
        CopyConnection(context->TP(), *picker->TP);
        // Without drives the window is built but not shown, because showing it is what sends the
        // request that the ServerDrives case wants refused.
        if (WithDrives) {
            picker->show();
            EXPECT_TRUE(QTest::qWaitFor([&] { return driveC().isValid(); }, kWait));
            EXPECT_TRUE(idle(picker->StatusLbl, QStringLiteral("Idle")));
        }
        return picker.get();
    }

    // Looks through the top-level rows for a first cell with "C:" in it. Until the drives are
    // there it gives an invalid index, which openPicker uses as its waiting condition.
    QModelIndex driveC() const
    {
        TreeGridModel& grid = *picker->TV->grid();
        for (int row = 0; row < grid.rowCount(); ++row) {
            if (grid.cell(grid.index(row, 0), 0).contains(QLatin1String("C:")))
                return grid.index(row, 0);
        }
        return {};
    }

    std::unique_ptr<TCSFFrm> csf;
    std::unique_ptr<TLayoutDFsFrm> layouts;
    std::unique_ptr<TRemoteDirFrm> picker;
};

// Holds functions rather than pointers, since the window and its label exist only after open has
// run inside the test. The test calls send twice on the same window, and each call must cause a
// request of the given method.
struct FailureCase {
    const char* name;
    TKWMethod method;
    std::function<QWidget*(RequestFailureTest&)> open;
    std::function<void(RequestFailureTest&)> send;
    std::function<const QLabel*(RequestFailureTest&)> status;
    QString idleText;
};
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

const QString kDefinition = Rows({{"21", "Last Name", "0", "1", "1"}, {"-2", "Title", "-2", "0", "1"}});

const FailureCase kFailures[] = {
    {"CustomSearchFormDefinition", TKWMethod::MethodGetCustomSF,
     [](RequestFailureTest& t) { return t.openCSF(false, kDefinition); },
     [](RequestFailureTest& t) { t.csf->FormShow(); },
     [](RequestFailureTest& t) -> const QLabel* { return t.csf->StatusLbl; }, QStringLiteral("Idle...")},
    {"CustomSearchFormStore", TKWMethod::MethodCreateCustomSF,
     [](RequestFailureTest& t) { return t.openCSF(true, kDefinition); },
     [](RequestFailureTest& t) { t.csf->OKBtn->click(); },
     [](RequestFailureTest& t) -> const QLabel* { return t.csf->StatusLbl; }, QStringLiteral("Idle...")},
    {"CustomSearchFormLookup", TKWMethod::MethodGetMDTRecords,
     [](RequestFailureTest& t) {
         QWidget* form = t.openCSF(false, kDefinition);
         t.csf->TxtFields.value(0)->SetText(QStringLiteral("Quinn"));
         return form;
     },
     [](RequestFailureTest& t) { t.csf->OKBtn->click(); },
     [](RequestFailureTest& t) -> const QLabel* { return t.csf->StatusLbl; }, QStringLiteral("Idle...")},
    {"LayoutDynasubfoldersRead", TKWMethod::MethodGetLayoutDynasubfolders,
     [](RequestFailureTest& t) { return t.openLayouts(); },
     [](RequestFailureTest& t) { t.layouts->FormShow(); },
     [](RequestFailureTest& t) -> const QLabel* { return t.layouts->StatusLbl; }, QStringLiteral("Idle...")},
    {"LayoutDynasubfoldersStore", TKWMethod::MethodModifyLayoutDynasubfolders,
     [](RequestFailureTest& t) { return t.openLayouts(); },
     [](RequestFailureTest& t) { t.layouts->OKBtnClick(); },
     [](RequestFailureTest& t) -> const QLabel* { return t.layouts->StatusLbl; }, QStringLiteral("Idle...")},
    {"ServerDrives", TKWMethod::MethodEnumServerDrives,
     [](RequestFailureTest& t) { return t.openPicker(false); },
     [](RequestFailureTest& t) {
         // Showing a window that is already visible does nothing, so the second attempt needs the
         // hide to ask for the drives again.
         t.picker->hide();
         t.picker->show();
     },
     [](RequestFailureTest& t) -> const QLabel* { return t.picker->StatusLbl; }, QStringLiteral("Idle")},
    {"ServerSubfolders", TKWMethod::MethodEnumSubDirs,
     [](RequestFailureTest& t) { return t.openPicker(true); },
     [](RequestFailureTest& t) {
         // Expanding a row that is already expanded does nothing either, so it is collapsed first.
         t.picker->TV->collapse(t.driveC());
         t.picker->TV->expand(t.driveC());
     },
     [](RequestFailureTest& t) -> const QLabel* { return t.picker->StatusLbl; }, QStringLiteral("Idle")},
    {"ServerFolderCreation", TKWMethod::MethodCreateFolder,
     [](RequestFailureTest& t) { return t.openPicker(true); },
     [](RequestFailureTest& t) { t.picker->CreateFolder(t.driveC(), QStringLiteral("New")); },
     [](RequestFailureTest& t) -> const QLabel* { return t.picker->StatusLbl; }, QStringLiteral("Idle")},
};

class RequestFailures : public RequestFailureTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(RequestFailures, ShowTheFailureBoxAndLeaveTheWindowWorking)
{
    const FailureCase& c = GetParam();
    QWidget* window = c.open(*this);
    ASSERT_NE(window, nullptr);
    // Set only after the window is open, so that opening it gets the normal replies. It stays in
    // force for both attempts.
    server.reply(c.method, FakeReply::status("HTTP/1.1 499 Refused"));
    const qsizetype boxes = dialogs.calls().size();

    for (int attempt = 1; attempt <= 2; ++attempt) {
        SCOPED_TRACE(attempt);
        c.send(*this);
        // At least, not exactly: in the definition case opening the form has already sent one such
        // request. The exact count of boxes on the next line is what ties one failure to one box.
        ASSERT_TRUE(QTest::qWaitFor([&] { return server.requestsFor(c.method).size() >= attempt; }, kWait));
        ASSERT_TRUE(QTest::qWaitFor([&] { return dialogs.calls().size() == boxes + attempt; }, kWait));
        const platform::MessageBoxRequest box = dialogs.calls().last().messageBox;
        EXPECT_TRUE(box.text.startsWith(QStringLiteral("499 ("))) << qPrintable(box.text);
        EXPECT_TRUE(box.text.endsWith(QStringLiteral("):  ") + kRefused)) << qPrintable(box.text);
        EXPECT_EQ(box.icon, platform::DialogIcon::Warning);
        EXPECT_EQ(box.title, "Tutorvale");
        EXPECT_TRUE(box.topMost);
        EXPECT_TRUE(window->isVisible());
        EXPECT_TRUE(window->isEnabled());
        EXPECT_TRUE(QTest::qWaitFor([&] { return c.status(*this)->text() == c.idleText; }, kWait))
            << qPrintable(c.status(*this)->text());
    }
}

INSTANTIATE_TEST_SUITE_P(Requests, RequestFailures, ::testing::ValuesIn(kFailures),
                         [](const auto& info) { return CaseName(info.param.name); });

}  // namespace
