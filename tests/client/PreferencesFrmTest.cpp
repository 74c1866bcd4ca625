/*
 * Drives the preferences form through its widgets and checks what it reads from the registry, what
 * OK writes back and what reaches a local fake server. A test first stores registry values or
 * fills the host's fields, because the form takes them in when Show opens it; it then changes
 * controls found by object name and clicks OK or Cancel. OK saves asynchronously through the
 * host's request component, so tests that click it wait for a completion counter before they read
 * any result. The secret store is global: it is installed before each test and taken out again
 * after it.
 */
#include "PreferencesFrm.h"

#include "ClientConfig.h"
#include "ClientFolders.h"
#include "Keyring.h"
#include "LoginFrm.h"
#include "SVTKWProfiles.h"
#include "SVTKWRegistry.h"
#include "SVTP.h"

#include "FakeServer.h"
#include "MemorySecretStore.h"
#include "ClientTest.h"
#include "TabOrder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QGuiApplication>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>


namespace {

using platform::RegistryRoot;

constexpr int kWait = 20'000;  // ms; a guard against a hang, never a measure

// Plays the main window for the form. Preferences are kept and the callbacks are counted, so a
// test can assert on effects that would otherwise be visible only in the real window. The request
// component is a real one, which means that OK produces a genuine request. ShowGlimsaveInstances
// does nothing because no test here presses GlimsaveBtn.
class HostStandIn : public TPreferencesHost {
public:
    // SetClientPreferences replaces the whole struct, so after OK this holds exactly what the form
    // handed back.
    TKWClientPreferences preferences;
    TSVTP tp;
    // These follow "View Document" in the retrieval list, so a stored choice of 1 means the first
    // drawer. Fill it before Show, which builds the list.
    QStringList drawers;
    int keywordLayouts = 0;
    int viewByClears = 0;

    TKWClientPreferences ClientPreferences() const override { return preferences; }
    void SetClientPreferences(const TKWClientPreferences& Preferences) override { preferences = Preferences; }
    TSVTP& MainTP() override { return tp; }
    void EndDownloadLoop() override { ++loopsEnded; }
    int loopsEnded = 0;
    QStringList DrawerNames() const override { return drawers; }
    void LayoutKeywordBox() override { ++keywordLayouts; }
    void ClearViewByMenu() override { ++viewByClears; }
    void ShowGlimsaveInstances() override {}
};

class PreferencesFrmTest : public ClientTest {
protected:
    // Tests start under this name, which the expected captions and registry paths contain. Two
    // tests change the application display name to the other edition's before they call Show.
    PreferencesFrmTest() : ClientTest(QStringLiteral("Stavlin")) {}

    void SetUp() override
    {
        ClientTest::SetUp();
        // The store is a member of the fixture, so the global pointer has to be cleared in
        // TearDown before the member is destroyed.
        platform::setSecretStore(&secrets);
        CurrentProfile.Host = QStringLiteral("srv");
        CurrentProfile.DB = QStringLiteral("Records");
        CurrentProfile.Pwd = QStringLiteral("s3cret");
        // Points the request component at the fake server's own port, so that a save travels over
        // loopback and can be inspected afterwards.
        host.tp.Server.Server = QStringLiteral("127.0.0.1");
        host.tp.Server.Port = server.port();
        // Counts each finished request. The wait below looks for exactly 1, so a test that clicks
        // OK more than once must set the counter back to 0 in between.
        host.tp.OnComplete = [this](const QString&, const QStringList&, int) { ++completions; };
    }

    // The form goes first, while the host it was opened with and the secret store still exist. If
    // the form has already been destroyed, the QPointer is null and the delete does nothing.
    void TearDown() override
    {
        delete form;
        platform::setSecretStore(nullptr);
        ClientTest::TearDown();
    }

    // The form is not modal, so this returns with the form open and its controls filled, and the
    // test goes on driving it. Calling it again only points the QPointer at the new form; it does
    // not delete an earlier one.
    void Show() { form = MenuFilePreferencesClick(host, nullptr); }

    // Looks a control up by both type and object name. A wrong name is recorded as a failure
    // carrying that name, but the null pointer is still returned: the ASSERT macros return without
    // a value and cannot be used in a function that returns one.
    template <class Control>
    Control* Find(const char* name) const
    {
        auto* control = form->findChild<Control*>(QLatin1String(name));
        EXPECT_NE(control, nullptr) << name;
        return control;
    }

    bool Checked(const char* name) const { return Find<QCheckBox>(name)->isChecked(); }

    // A failed assertion here leaves only this helper; the calling test continues, with the
    // failure recorded.
    static void Store(const QString& name, const QString& value)
    {
        ASSERT_TRUE(TKWRegSetValueString(RegistryRoot::CurrentUser, PreferencesKey(), name, value));
    }
    // A value that was never written reads as an empty string, and the tests use that to show that
    // the form left it alone.
    static QString Stored(const QString& name)
    {
        return TKWRegGetValueString(RegistryRoot::CurrentUser, PreferencesKey(), name);
    }

    // Needs the completion counter at 0 on entry. The wait keeps the event loop running, which the
    // asynchronous save depends on, and it ends as soon as one request has completed.
    void ClickOKAndWaitForTheServer()
    {
        Find<QPushButton>("OKBtn")->click();
        ASSERT_TRUE(QTest::qWaitFor([this] { return completions == 1; }, kWait));
    }

    // Gives the caller's header lines in the order sent, so comparing lists checks the order as
    // well. Unless exactly one save request arrived, the result is a single line such as "2
    // requests", which makes a comparison fail with the count in its message.
    QStringList SentHeaders() const
    {
        // Lines of the HTTP layer rather than of the form. They are dropped by name without regard
        // to case, since header names are case-insensitive.
        static const QStringList kTransport = {"Host", "User-Agent", "Accept", "Content-Length", "Authorization"};
        QStringList lines;
        const QList<FakeRequest> sent = server.requestsFor(TKWMethod::MethodSavePreferences);
        if (sent.size() != 1)
            return {QStringLiteral("%1 requests").arg(sent.size())};
        for (const FakeHeaderLine& header : sent[0].headers) {
            if (!kTransport.contains(header.name, Qt::CaseInsensitive))
                lines.append(header.name + QStringLiteral(": ") + header.value);
        }
        return lines;
    }

    // Declared before the host, so it is destroyed after it: the host's request component is gone
    // before the server it talks to.
    FakeServer server;
    // The text is what the user is shown when the store is made unavailable; the keyring tests
    // compare the message with it word for word.
    MemorySecretStore secrets{QStringLiteral("No keyring is available on this desktop.")};
    HostStandIn host;
    // Becomes null by itself when the form is destroyed, which is how the OK and Cancel tests see
    // that the form has gone.
    QPointer<TPreferencesFrm> form;
    int completions = 0;
};

// --- What the form shows -------------------------------------------------------------------------

struct ReadCase {
    // Name of the registry value; its content is in the next field.
    const char* value;
    const char* stored;  // nullptr: nothing stored
    // Object name of the check box that shows the value.
    const char* control;
    bool checked;
};
// "Number 1" values read "01" as 1 and an unreadable text as their default; "text 1" values are on
// only for exactly "1".
const ReadCase kReadCases[] = {
    {"ContextMenuShellExt", "01", "ContextMenuShellExtChk", true},
    {"ContextMenuShellExt", nullptr, "ContextMenuShellExtChk", false},
    {"AutoLaunch", "01", "AutoLaunchChk", false},
    {"AutoLaunch", "1", "AutoLaunchChk", true},
    {"AutoLogin", nullptr, "AutoLoginChk", false},
    {"AutoHide", "yes", "AutoHideChk", false},
    {"ViewDocNotify", "x", "ViewDocNotifyChk", true},
    {"ViewDocNotify", "0", "ViewDocNotifyChk", false},
    {"DisplayEFFollowingChangeDT", nullptr, "DisplayEFFollowingChangeDTChk", true},
    {"HideCDRWEF", "0", "HideCDRWEFChk", false},
    {"EnumMDT", "1", "EnumMDTChk", true},
    {"OSCCR", "2", "OSCCRChk", false},
    {"TBKWS", "abc", "TBKWSChk", true},
    {"DLCoUD", "0", "DLCoUDChk", false},
    {"StRB", nullptr, "StRBChk", true},
    {"LO_DF", "0", "LO_DFChk", false},
    {"LO_DF_IDTL", nullptr, "LO_DF_IDTLChk", true},
    {"DCVSbSF", "0", "DCVSbSFChk", false},
    {"DCVSbSF_EDTL", nullptr, "DCVSbSF_EDTLChk", true},
};

// The same text can give different results by rule: "01" switches ContextMenuShellExt on, as a
// number, but leaves AutoLaunch off, which compares text. "abc" in TBKWS is unreadable as a
// number, so its default, on, is shown.
TEST_F(PreferencesFrmTest, EachControlReadsItsStoredValueByItsOwnRule)
{
    for (const ReadCase& c : kReadCases) {
        SCOPED_TRACE(std::string(c.value) + " = " + (c.stored ? c.stored : "<none>"));
        // Successive rows reuse a value name. Without the delete, the second ContextMenuShellExt
        // row, which wants nothing stored, would still find the "01" of the first.
        TKWRegDeleteValue(RegistryRoot::CurrentUser, PreferencesKey(), QLatin1String(c.value));
        if (c.stored)
            Store(QLatin1String(c.value), QLatin1String(c.stored));
        Show();
        EXPECT_EQ(Checked(c.control), c.checked);
        // The values are read when the form opens, so the next row needs a form of its own.
        delete form;
    }
}

// Opens the form once for each edition, because captions, visible groups and some defaults differ
// between them.
TEST_F(PreferencesFrmTest, FormShowsTheEditionsChoices)
{
    Show();
    EXPECT_EQ(PreferencesFrm, form);
    EXPECT_FALSE(form->isModal());
    EXPECT_EQ(form->objectName(), "PreferencesFrm");
    EXPECT_EQ(form->windowTitle(), "Preferences");
    EXPECT_TRUE(form->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(Find<QComboBox>("CloseBtnBehaviorCB")->itemText(0), "Exit Application");
    EXPECT_EQ(Find<QCheckBox>("AutoLaunchChk")->text(), "Automatically &Launch Stavlin when you log in to the desktop");
    EXPECT_EQ(Find<QCheckBox>("StRBChk")->text(), "Send to Trash");
    // Hidden here, yet the control exists and still reads its stored value, as the table test
    // above shows for the same check box.
    EXPECT_FALSE(Find<QCheckBox>("ContextMenuShellExtChk")->isVisible());
    EXPECT_FALSE(Find<QGroupBox>("CampusVueGB")->isVisible());
    // Shown but not editable: the user sees the setting, while the server decides it.
    EXPECT_FALSE(Find<QCheckBox>("LO_DFChk")->isEnabled());
    EXPECT_FALSE(Find<QCheckBox>("UseInternalImageViewerChk")->isVisible());
    delete form;

    // Has to come before Show. The form already open was built for the other edition and is
    // deleted first.
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Tutorvale"));
    Show();
    EXPECT_EQ(Find<QComboBox>("CloseBtnBehaviorCB")->itemText(0), "Minimize Application");
    // The default depends on the edition. Nothing is stored here and the box is off, whereas under
    // the first name an unreadable "x" falls back to on.
    EXPECT_FALSE(Checked("ViewDocNotifyChk"));
    EXPECT_TRUE(Find<QGroupBox>("CampusVueGB")->isVisible());
}

// The lists are filled at each show, the edition's close choice and the drawers among them: each
// shows its longest item whole, Tab reads the form from top to bottom, and Enter means OK.
TEST_F(PreferencesFrmTest, TheFormShowsItsChoicesWholeAndTabAndEnterGoWhereTheyRead)
{
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Tutorvale"));
    // A long drawer name makes the retrieval list need more width than its fixed entries would, so
    // a list sized for those alone would fail below.
    host.drawers = {QStringLiteral("Incoming scans of the admissions office")};
    Show();
    // Widths are meaningful only after the window has been laid out and shown.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.data()));
    for (const char* name : {"CloseBtnBehaviorCB", "DocDLNamingConventionCB", "DefaultDocumentRetrievalBehaviorCB"}) {
        auto* list = Find<QComboBox>(name);
        for (int item = 0; item < list->count(); ++item) {
            // Each item is made current in turn and pending layout events are run, so the width is
            // compared with the size hint while that very item is displayed.
            list->setCurrentIndex(item);
            QCoreApplication::processEvents();
            EXPECT_GE(list->width(), list->sizeHint().width()) << name << ": " << list->currentText().toStdString();
        }
    }
    // An empty result means that Tab never moves back up the form; otherwise the text says where
    // it does.
    EXPECT_EQ(TabStepBack(form.data()), "");
    EXPECT_TRUE(Find<QPushButton>("OKBtn")->isDefault());
    // Only one button should react to Enter, so the other push button must not claim the default
    // role as well.
    EXPECT_FALSE(Find<QPushButton>("GlimsaveBtn")->isDefault());
}

// With one drawer the list holds two entries, indexes 0 and 1. A stored 3, left from a time with
// more drawers, is out of range and becomes index 0, while a stored 1 still picks the drawer.
TEST_F(PreferencesFrmTest, RetrievalChoiceBeyondTheDrawersLeftFallsBackToViewing)
{
    host.drawers = {QStringLiteral("Inbox")};
    Store(QStringLiteral("DefaultDocumentRetrievalBehavior"), QStringLiteral("3"));
    Show();
    auto* list = Find<QComboBox>("DefaultDocumentRetrievalBehaviorCB");
    EXPECT_EQ(list->count(), 2);
    EXPECT_EQ(list->currentText(), "View Document");
    delete form;

    Store(QStringLiteral("DefaultDocumentRetrievalBehavior"), QStringLiteral("1"));
    Show();
    EXPECT_EQ(Find<QComboBox>("DefaultDocumentRetrievalBehaviorCB")->currentText(),
              "Check-Out to Check-Out Drawer 'Inbox'");
}

// While ClientConfig is active, its values win over the registry for these five settings. Each
// stored value is the opposite of its preset, so a control that read the registry would show the
// wrong state.
TEST_F(PreferencesFrmTest, PresetShowsAndKeepsItsFiveValues)
{
    for (const char* name : {"EnumMDT", "DLCoUD", "StRB"})
        Store(QLatin1String(name), QStringLiteral("0"));
    Store(QStringLiteral("TBKWS"), QStringLiteral("1"));
    Store(QStringLiteral("AutoHide"), QStringLiteral("0"));
    ClientConfig.Active = true;
    ClientConfig.EnumMDT = true;
    ClientConfig.DLCoUD = true;
    ClientConfig.StRB = true;
    ClientConfig.TBKWS = false;
    ClientConfig.AutoHide = true;
    Show();
    EXPECT_TRUE(Checked("EnumMDTChk"));
    EXPECT_TRUE(Checked("DLCoUDChk"));
    EXPECT_TRUE(Checked("StRBChk"));
    EXPECT_FALSE(Checked("TBKWSChk"));
    EXPECT_TRUE(Checked("AutoHideChk"));

    // One of the five is changed and the others are left as shown, to cover both paths through OK.
    Find<QCheckBox>("StRBChk")->setChecked(false);
    ClickOKAndWaitForTheServer();
    // OK writes the choice back into the active preset as well as the registry. EnumMDT was not
    // touched, yet its registry value goes from "0" to "1", because what is saved is the state of
    // the control and not just the changes.
    EXPECT_FALSE(ClientConfig.StRB);
    EXPECT_TRUE(ClientConfig.EnumMDT);
    EXPECT_EQ(Stored(QStringLiteral("StRB")), "0");
    EXPECT_EQ(Stored(QStringLiteral("EnumMDT")), "1");
    EXPECT_EQ(Stored(QStringLiteral("TBKWS")), "0");
}

// --- What OK keeps and sends ---------------------------------------------------------------------

TEST_F(PreferencesFrmTest, OKKeepsThePreferencesAndTellsTheServer)
{
    Store(QStringLiteral("LO_DF"), QStringLiteral("0"));
    // The directory of a Glimsave instance, which the save request has to carry as its GSPath
    // line.
    ASSERT_TRUE(TKWRegSetValueString(RegistryRoot::CurrentUser,
                                     QStringLiteral("Software\\Tolvaine\\Stavlin\\Client\\Glimsave\\Instances\\2"),
                                     QStringLiteral("Dir"), QStringLiteral("/srv/scans")));
    host.preferences.LO_DF = false;
    host.drawers = {QStringLiteral("Inbox")};
    // Stands for what an earlier request left on the shared component. The save has to replace
    // both lists: a surviving header would come before DLCoUD in the comparison below, and a
    // surviving parameter would make the post body non-empty.
    host.tp.Server.RequestHeaders = {QStringLiteral("DocFollows: 1")};
    host.tp.PostParams = {QStringLiteral("left over")};
    Show();
    // Both boxes start ticked because nothing is stored and they default to on, so clearing them
    // is a real change.
    Find<QCheckBox>("DLCoUDChk")->setChecked(false);
    Find<QCheckBox>("TBKWSChk")->setChecked(false);
    Find<QComboBox>("CloseBtnBehaviorCB")->setCurrentIndex(1);
    Find<QComboBox>("DefaultDocumentRetrievalBehaviorCB")->setCurrentIndex(1);
    ClickOKAndWaitForTheServer();

    EXPECT_EQ(Stored(QStringLiteral("DLCoUD")), "0");
    EXPECT_EQ(Stored(QStringLiteral("TBKWS")), "0");
    EXPECT_EQ(Stored(QStringLiteral("TBCBB")), "1");
    // The choice is kept twice, as an index and as the text shown, and the text names the drawer
    // itself.
    EXPECT_EQ(Stored(QStringLiteral("DefaultDocumentRetrievalBehavior")), "1");
    EXPECT_EQ(Stored(QStringLiteral("DefaultDocumentRetrievalBehaviorWT")), "Check-Out to Check-Out Drawer 'Inbox'");
    EXPECT_EQ(Stored(QStringLiteral("LO_DF")), "0");  // the server's to set
    // The box shows its default, on, and the request reports 1 for it, but OK does not write the
    // value to the registry.
    EXPECT_TRUE(Stored(QStringLiteral("LO_DF_IDTL")).isEmpty());
    EXPECT_FALSE(host.preferences.DeleteLocalCopyOnUpload);
    EXPECT_FALSE(host.preferences.TBKWS);
    EXPECT_TRUE(host.preferences.CloseToTray);
    EXPECT_EQ(host.preferences.DefaultDocumentRetrievalBehaviorWT, "Check-Out to Check-Out Drawer 'Inbox'");
    EXPECT_EQ(host.keywordLayouts, 1);

    // Unticked DLCoUD goes out as 0 and LO_DF keeps its stored 0. The other switches were not
    // touched and go out with their default, 1.
    const QStringList expected = {"DLCoUD: 0",       "StRB: 1",      "GSPath: /srv/scans", "DCVSbSF: 1",
                                  "DCVSbSF_EDTL: 1", "LO_DF: 0",     "LO_DF_IDTL: 1"};
    // The request component adds its own DB and LOID lines after the caller's.
    EXPECT_EQ(SentHeaders().mid(0, expected.size()), expected);
    EXPECT_TRUE(server.requestsFor(TKWMethod::MethodSavePreferences).value(0).postParams().isEmpty());
    EXPECT_EQ(host.tp.UI.Parent.ActiveMsg, "Saving Preferences...");
    // A download loop on the main request component ends before the save takes it.
    EXPECT_EQ(host.loopsEnded, 1);
    // Runs any deferred delete still queued, so the pointer can be checked at once instead of at
    // some later turn of the event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(form.isNull());
}

// A change is made first, so that there is something to discard. The empty request list also shows
// that merely opening the form does not contact the server.
TEST_F(PreferencesFrmTest, CancelKeepsNothing)
{
    Show();
    Find<QCheckBox>("DLCoUDChk")->setChecked(false);
    Find<QPushButton>("CancelBtn")->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(form.isNull());
    EXPECT_TRUE(Stored(QStringLiteral("DLCoUD")).isEmpty());
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_TRUE(host.preferences.DeleteLocalCopyOnUpload);
}

// Ticking the box moves the session's password into the secret store, and the registry gets only
// the "1" that says so. Unticking it later has to remove the cached password again.
TEST_F(PreferencesFrmTest, AutomaticLoginKeepsThePasswordInTheKeyringOnly)
{
    Show();
    Find<QCheckBox>("AutoLoginChk")->setChecked(true);
    ClickOKAndWaitForTheServer();
    EXPECT_EQ(secrets.only(), "s3cret");
    EXPECT_EQ(Stored(QStringLiteral("AutoLogin")), "1");
    // The check covers the names under the profiles key and ignores case, as registry names do. If
    // the key cannot be read, the list is empty and the check passes.
    const QStringList names = platform::Registry::user()
                                  .valueNames(RegistryRoot::CurrentUser, QStringLiteral("Software\\Tolvaine\\Stavlin\\Profiles"))
                                  .value_or(QStringList{});
    EXPECT_FALSE(names.contains(QStringLiteral("Pwd"), Qt::CaseInsensitive));

    // The helper waits for a count of exactly 1, so the completion of the first save has to be
    // forgotten.
    completions = 0;
    Show();
    Find<QCheckBox>("AutoLoginChk")->setChecked(false);
    ClickOKAndWaitForTheServer();
    EXPECT_TRUE(CachedLoginPassword().secret.isEmpty());
}

// The save itself still completes; only the password is left out, and the user is told once.
TEST_F(PreferencesFrmTest, WithoutAKeyringTheUserIsToldThePasswordIsNotKept)
{
    secrets.available = false;
    Show();
    Find<QCheckBox>("AutoLoginChk")->setChecked(true);
    ClickOKAndWaitForTheServer();
    EXPECT_EQ(dialogs.messageTexts(), QStringList{"No keyring is available on this desktop."});
    EXPECT_TRUE(secrets.secrets.empty());
}

// The warning used to come with every OK, whatever the user changed.
TEST_F(PreferencesFrmTest, WithoutAKeyringOnlyAPasswordToKeepIsWorthAWarning)
{
    secrets.available = false;
    // One full round of opening the form, setting the box and clicking OK. It ends by zeroing the
    // counter, so the rounds can follow each other.
    const auto okWith = [this](bool autoLogin) {
        Show();
        Find<QCheckBox>("AutoLoginChk")->setChecked(autoLogin);
        ClickOKAndWaitForTheServer();
        completions = 0;
    };

    okWith(false);
    EXPECT_TRUE(dialogs.messageTexts().isEmpty());
    CurrentProfile.Pwd.clear();  // no session: no password to keep
    okWith(true);
    EXPECT_TRUE(dialogs.messageTexts().isEmpty());
    CurrentProfile.Pwd = QStringLiteral("s3cret");
    okWith(true);
    // Messages accumulate over all three rounds, so a single entry here belongs to the last one.
    EXPECT_EQ(dialogs.messageTexts(), QStringList{"No keyring is available on this desktop."});
}

TEST_F(PreferencesFrmTest, ClearingTheViewByCacheDeletesItOnce)
{
    // The path is built from the profile that SetUp fills in: host "srv", then database "Records".
    const QString cache = ClientDataFolder() + QStringLiteral("DynaSubfolders/srv/Records/UDFs");
    // Opening a file for writing does not create missing folders, so the parent has to be made
    // first.
    QDir().mkpath(QFileInfo(cache).path());
    QFile file(cache);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // Comes after the file is created, because the button is enabled only while there is a cache
    // to delete. The click deletes it and disables the button, so it cannot be pressed a second
    // time.
    Show();
    auto* clear = Find<QPushButton>("ClearCachedDynaSubfolderSubmenuBtn");
    ASSERT_TRUE(clear->isEnabled());
    clear->click();
    EXPECT_FALSE(QFile::exists(cache));
    EXPECT_EQ(host.viewByClears, 1);
    EXPECT_FALSE(clear->isEnabled());
}

}  // namespace
