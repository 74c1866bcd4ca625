/*
 * Checks the client's main window from the outside: a test stores settings, creates a window
 * through the fixture, then compares its fields, its widgets or the settings it wrote with literal
 * values. What is stored or set before creation is what the new window shows, so tests that vary a
 * setting or the application's display name create a window for each variation. Where the window
 * would call out, tests put their own function into a hook such as ShowLogin or CollapseStripBack
 * and record the calls. The form tests go through CreateForms or CreateMainForm instead and reach
 * the results through the global form pointers.
 */
#include "MainFrmFixture.h"

#include "CommandRoutes.h"
#include "DesktopIntegration.h"
#include "ModifyPwdFrm.h"
#include "PendingForms.h"
#include "PreferencesFrm.h"
#include "RevEFFrm.h"
#include "RevisionsFrm.h"
#include "Stavdesk.h"
#include "WorkTraysFrm.h"

#include "KWTrays.h"
#include "SVTKWProfiles.h"

#include "SVTP.h"
#include "TreeGridView.h"
#include "WindowMessages.h"

#include <QAction>
#include <QGuiApplication>
#include <QCoreApplication>
#include <QFile>
#include <QSignalSpy>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

using namespace mainfrmtest;
using namespace Qt::StringLiterals;

namespace {

constexpr int kWait = 20'000;  // ms; a guard against a hang, never a measure

}  // namespace

TEST_F(MainFrmTest, FirstStartWritesTheResultsTreeDefaultsAndLaterStartsKeepTheUsersLayout)
{
    EXPECT_TRUE(createWindow().FirstRun);
    EXPECT_EQ(setting("Client", ""), QCoreApplication::applicationFilePath());
    EXPECT_EQ(setting("Client\\FTV", "Cols"), "17");
    // The index is the column and the text its stored position. Column 2 holds -1 and takes no
    // place, so the others share 0 to 15: column 1 has 2, column 3 has 1 and column 4 goes on with
    // 3. The list length must match the 17 stored in Cols.
    const QStringList positions = {"0", "2", "-1", "1", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14", "15"};
    for (int column = 0; column < positions.size(); ++column)
        EXPECT_EQ(setting("Client\\FTV\\CO", QString::number(column)), positions[column]) << column;
    EXPECT_EQ(setting("Client\\FTV\\V", "2"), "0");
    EXPECT_EQ(setting("Client\\FTV\\V", "3"), "");

    // The first start wrote 4 for column 5, so 12 can only still be there if the second start does
    // not write the defaults again.
    setSetting("Client\\FTV\\CO", "5", "12");
    EXPECT_FALSE(createWindow().FirstRun);
    EXPECT_EQ(setting("Client\\FTV\\CO", "5"), "12");
}

TEST_F(MainFrmTest, TheFormLessCheckInExistsInEveryRunAndTheFirstShowLeavesTheViewerChoice)
{
    setSetting("Client\\Preferences\\General", "InternalImageViewer", "1");
    TMainFrm& first = createWindow();
    ASSERT_NE(first.UCI, nullptr);
    first.FormShow();
    EXPECT_TRUE(first.Preferences.UseInternalViewer);

    // Both windows start from the same stored "1" but end with different values, so the second
    // expectation holds only because another window was created and shown before this one.
    TMainFrm& second = createWindow();
    ASSERT_NE(second.UCI, nullptr);
    second.FormShow();
    EXPECT_FALSE(second.Preferences.UseInternalViewer);
}

TEST_F(MainFrmTest, PreferencesAreReadWithTheirDefaultsAndTheirTwoFlagRules)
{
    TMainFrm& defaults = createWindow();
    EXPECT_FALSE(defaults.Preferences.AutoLogin);
    EXPECT_FALSE(defaults.Preferences.CloseToTray);
    EXPECT_FALSE(defaults.Preferences.ViewDocNotify);  // off by default in this edition
    EXPECT_TRUE(defaults.Preferences.TBKWS);
    EXPECT_TRUE(defaults.Preferences.DeleteLocalCopyOnUpload);
    EXPECT_TRUE(defaults.Preferences.SendToRecycleBin);
    EXPECT_FALSE(defaults.Preferences.OSCCR);

    const QString general = QStringLiteral("Client\\Preferences\\General");
    setSetting(general, "AutoLogin", "1");
    setSetting(general, "EnumMDT", "yes");  // read as a flag: only "1" is on
    // TBCBB is the stored name behind CloseToTray, as StRB is behind SendToRecycleBin. Both stored
    // names must stay as they are for existing settings to be read.
    setSetting(general, "TBCBB", "1");
    setSetting(general, "TBKWS", "x");  // read as a number: not a number gives the default
    setSetting(general, "StRB", "2");   // on only for exactly 1
    setSetting(general, "DocDLNamingConvention", "3");
    TMainFrm& stored = createWindow();
    EXPECT_TRUE(stored.Preferences.AutoLogin);
    EXPECT_FALSE(stored.Preferences.EnumMDT);
    EXPECT_TRUE(stored.Preferences.CloseToTray);
    EXPECT_TRUE(stored.Preferences.TBKWS);
    // The default is true, so false here shows that the stored 2 was compared with 1 and did not
    // fall back to the default, as the x of TBKWS does.
    EXPECT_FALSE(stored.Preferences.SendToRecycleBin);
    EXPECT_EQ(stored.Preferences.DocDLNamingConvention, 3);
}

TEST_F(MainFrmTest, CreationCaptionsTheWindowAndItsMenusForTheEdition)
{
    TMainFrm& main = createWindow();
    EXPECT_TRUE(main.windowTitle().startsWith("Tutorvale Client ")) << main.windowTitle().toStdString();
    // The tab is looked up by its page, so the check does not depend on the order of the tabs.
    EXPECT_EQ(main.SearchPC->tabText(main.SearchPC->indexOf(main.SavedSearchTS)), "Saved Resource");
    EXPECT_EQ(main.MainMenuAdministrationCreateClientConfig_SVAuth->text(), "...Tutorvale Authentication");
    EXPECT_FALSE(main.SysTrayPUMGlimhook->isEnabled());
    EXPECT_EQ(main.SysTrayPUMGlimhook->title(), "&Glimhook (Unavailable in this build)");
    EXPECT_EQ(main.findChild<TSVTP*>("TP"), main.TP);
    // Creating a window also points the global MainFrm at it.
    EXPECT_EQ(MainFrm, &main);
}

TEST_F(MainFrmTest, TheOtherEditionsRenameOrHideWhatTheyDoNotOffer)
{
    // The display name selects the edition, so it has to be set before the window of that edition
    // is created.
    QGuiApplication::setApplicationDisplayName("Merrowfen");
    TMainFrm& merrowfen = createWindow();
    EXPECT_EQ(merrowfen.SearchPC->tabText(merrowfen.SearchPC->indexOf(merrowfen.SavedSearchTS)), "&Reports");
    EXPECT_EQ(merrowfen.SavedSearchBtn->text(), "&Create Report");

    QGuiApplication::setApplicationDisplayName("Quillby");
    TMainFrm& quillby = createWindow();
    EXPECT_FALSE(quillby.EMailAsAttachmentTBtn->isVisible());
    EXPECT_FALSE(quillby.CheckOriginalDraftTBtn->isVisible());
    // A menu is shown or hidden through its menuAction. QAction::isVisible reads the action's own
    // flag, which is why it can be true here although the window is never shown.
    EXPECT_TRUE(quillby.MainMenuViewToolbar->menuAction()->isVisible());

    QGuiApplication::setApplicationDisplayName("Pellicort");
    TMainFrm& pellicort = createWindow();
    EXPECT_FALSE(pellicort.MainMenuViewToolbar->menuAction()->isVisible());
    // No toolbar mode shows the e-mail buttons in any edition: the results popup offers them.
    EXPECT_FALSE(pellicort.EMailAsAttachmentTBtn->isVisible());
}

// Hidden by every toolbar mode, the e-mail buttons still run the results popup's commands they
// name, and only where the popup's gating offers them.
TEST_F(MainFrmTest, TheEMailButtonsRunTheirResultsCommandsWhereTheGatingOffersThem)
{
    TMainFrm& main = createWindow();
    TCommandRoutes& commands = main.Context().Commands();
    QStringList ran;
    // The item is captured by value because the loop variable is gone by the time a button runs
    // the route.
    for (const QString& item : {u"PUMEmailUsingDMSFilenames"_s, u"PUMP2Postrel"_s})
        commands.Route(item, [&ran, item] { ran.append(item); });

    // No results: the gating offers neither.
    main.EMailAsAttachmentTBtn->trigger();
    main.EMailAsHyperlinkTBtn->trigger();
    EXPECT_TRUE(ran.isEmpty());

    QStringList prepared;
    // Takes the place of the gating: returning true offers the command, and the name asked about
    // is kept for the last check.
    commands.PrepareFor = [&prepared](const QString& Item) {
        prepared.append(Item);
        return true;
    };
    main.EMailAsAttachmentTBtn->trigger();
    EXPECT_EQ(ran, QStringList{u"PUMEmailUsingDMSFilenames"_s});
    main.EMailAsHyperlinkTBtn->trigger();
    EXPECT_EQ(ran, (QStringList{u"PUMEmailUsingDMSFilenames"_s, u"PUMP2Postrel"_s}));
    // Equal lists mean that the gating was asked once for each button, in the same order and by
    // the same name as the command that ran.
    EXPECT_EQ(prepared, ran);
}

TEST_F(MainFrmTest, TheResultsTreeGetsBackItsFieldColumnsAndWidths)
{
    // The 17 columns of a first start and the two fields named below make 19.
    setSetting("Client\\FTV", "Cols", "19");
    // The list is comma-separated, and the quotes keep a name with a space in one piece.
    setSetting("Client\\FTV", "UDFNames", "\"Student ID\",Term");
    // The leading comma leaves the first format empty, so that d pairs with Term and not with
    // Student ID.
    setSetting("Client\\FTV", "UDFFormats", ",d");
    // Columns count from 0, so 18 is the last of the 19 and exists only if the field columns are
    // added.
    setSetting("Client\\FTV\\W", "18", "77");
    setSetting("Client\\FTV\\W", "3", "250");
    // Not a number: the widths of the other columns must still be restored.
    setSetting("Client\\FTV\\W", "4", "x");
    TMainFrm& main = createWindow();
    // An assertion, because the checks below read column 18.
    ASSERT_EQ(main.FTV->grid()->columnCount(), 19);
    EXPECT_EQ(main.UDFNames, (QStringList{"Student ID", "Term"}));
    EXPECT_EQ(main.UDFFormats, (QStringList{"", "d"}));
    EXPECT_EQ(main.FTV->storedColumnWidth(18), 77);
    EXPECT_EQ(main.FTV->storedColumnWidth(3), 250);
}

TEST_F(MainFrmTest, CreationPublishesAnEndpointWhoseMessagesTheWindowAnswers)
{
    TMainFrm& main = createWindow();
    const QString endpoint = setting("ShellEx", "ClientHwnd");
    ASSERT_FALSE(endpoint.isEmpty());
    ASSERT_NE(endpoint, "0");
    EXPECT_EQ(setting("ShellEx", "ClientEXEName"), QCoreApplication::applicationFilePath());

    QStringList shown;
    // The hook is set before the message is sent, so the answer is recorded here and no search has
    // to run.
    main.Messages.Host.ShowSourceDocuments = [&shown](const QString& ids, int) { shown << ids; };
    platform::WindowMessage sourceDocuments;
    sourceDocuments.message = 1033;
    sourceDocuments.values.insert("SourceDocsMDTID", "12,14");
    ASSERT_TRUE(platform::sendWindowMessage(endpoint, sourceDocuments));
    // The wait keeps the event loop running, so the message may arrive after the send has
    // returned.
    QTRY_COMPARE_WITH_TIMEOUT(shown, QStringList{"12,14"}, kWait);
    // Nobody has logged in, so the endpoint answers without a session.
    EXPECT_FALSE(CurrentProfile.LoggedIn);
}

TEST_F(MainFrmTest, TheFirstResizeLoadsThePresetAndOpensTheLoginOnce)
{
    TMainFrm& main = createWindow();
    int loginsShown = 0;
    // The check inside the hook fixes the order: the preset has to be loaded before the login
    // opens.
    main.ShowLogin = [&loginsShown] {
        ++loginsShown;
        EXPECT_FALSE(ClientConfig.Active);  // no preset file: loaded, found nothing
    };
    // Set to true first, so that the false seen in ShowLogin can only come from the load.
    ClientConfig.Active = true;
    main.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(loginsShown, 1);
    // A real change of size, so that a second resize is delivered and would open the login again
    // if the window did not remember the first.
    main.resize(main.width() + 40, main.height() + 40);
    QCoreApplication::processEvents();
    EXPECT_EQ(loginsShown, 1);
    EXPECT_TRUE(main.LoginShown());
}

TEST_F(MainFrmTest, KeyPreviewRunsTheWindowsShortcutsFromAnyControl)
{
    TMainFrm& main = createWindow();
    main.show();
    QSignalSpy refreshed(main.RefreshTBtn, &QAction::triggered);
    // The key goes to a button and not to the window, so the action can only fire if the window
    // sees keys before its controls use them.
    QTest::keyClick(main.SearchBtn2, Qt::Key_F5);
    EXPECT_EQ(refreshed.count(), 1);

    main.KeyWordSearchTxt->setText("abc");
    QTest::keyClick(main.FTV, Qt::Key_F6);
    EXPECT_EQ(main.KeyWordSearchTxt->selectedText(), "abc");

    // Both levels of tabs are set, so that the By Field page is in front when Shift+Return is
    // expected to click SearchBtn2.
    main.PC->setCurrentWidget(main.SearchTS);
    main.SearchPC->setCurrentWidget(main.ByFieldTS);
    QSignalSpy searched(main.SearchBtn2, &QPushButton::clicked);
    QTest::keyClick(main.KeyWordSearchTxt, Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(searched.count(), 1);

    int collapsedBack = 0;
    main.CollapseStripBack = [&collapsedBack] { ++collapsedBack; };
    // The menu option alone is not enough: Esc collapses the strip only when StripSized is set as
    // well, so the first Esc must leave the count at 0.
    main.MainMenuViewCollapseToToolbarEnabled->setChecked(true);
    QTest::keyClick(main.FTV, Qt::Key_Escape);
    EXPECT_EQ(collapsedBack, 0) << "Esc closes only the strip sized to show results";
    main.StripSized = true;
    QTest::keyClick(main.FTV, Qt::Key_Escape);
    EXPECT_EQ(collapsedBack, 1);
    EXPECT_TRUE(main.isVisible());
}

TEST_F(MainFrmTest, TheFormsAreCreatedHiddenInTheirStartOrderWithTheMainWindowFirst)
{
    const TStavdeskForms forms = CreateForms();
    QStringList names;
    for (const auto& form : forms.Forms()) {
        names << form->objectName();
        EXPECT_FALSE(form->isVisible()) << form->objectName().toStdString();
    }
    // The order is part of the contract, and other checks rely on places in it: the main window
    // comes first and RevEFFrm last, 28 forms in all.
    const QStringList expected = {"MainFrm",      "RevisionsFrm",    "ALFrm",       "SearchOptionsFrm",
                                  "P2PostrelFrm", "GSConfigFrm",     "CSFFrm",      "DirFrm",
                                  "UELFrm",       "ModifyPwdFrm",    "WorkTraysFrm", "PDFTraysFrm",
                                  "CommentsFrm",  "CSsFrm",          "P2PFrm",      "ExportFrm",
                                  "InsertDirectoryFrm", "CVFrm",     "AlertsFrm",   "NotificationFrm",
                                  "P2WFrm",       "LayoutDFsFrm",    "RHFrm",       "COMgmtFrm",
                                  "RemoteDirFrm", "SelectMDTFrm",    "RavelbookCatFrm", "RevEFFrm"};
    EXPECT_EQ(names, expected);
    EXPECT_EQ(forms.Main(), MainFrm);
    // The preferences form frees itself when closed, so the main window holds it, not the list.
    ASSERT_TRUE(PreferencesFrm);
    EXPECT_EQ(PreferencesFrm->parentWidget(), forms.Main());
    EXPECT_FALSE(PreferencesFrm->isVisible());
    // ModifyPwdFrm is tenth in the list above, so its index is 9; a form added before it moves
    // this index.
    EXPECT_EQ(ModifyPwdFrm, forms.Forms()[9].get());
    EXPECT_EQ(RevisionsFrm->windowTitle(), "Document Revisions");
    EXPECT_EQ(RevEFFrm, forms.Forms().back().get());
}

// The program shows its login window before it makes the other forms, one per turn of the event
// loop; a login's reply completes them first, and a form made on demand meanwhile is kept.
TEST_F(MainFrmTest, TheOtherFormsComeInTurnsAfterTheMainWindowAndALoginsReplyCompletesThem)
{
    TStavdeskForms forms = CreateMainForm();
    TOtherForms others(forms);
    // CompleteStartForms reaches MakeRest through this hook.
    forms.Main()->MakeOtherForms = [&others] { others.MakeRest(); };
    others.MakeInTurns();
    // MakeInTurns only schedules the work: right after it the list still holds just the main
    // window.
    ASSERT_EQ(forms.Forms().size(), 1u);
    EXPECT_FALSE(RevisionsFrm);
    const QPointer<TModifyPwdFrm> onDemand = new TModifyPwdFrm(forms.Main());
    // With the global pointer set, the maker has to skip this form and leave the pointer alone.
    ModifyPwdFrm = onDemand;

    QTRY_VERIFY_WITH_TIMEOUT(RevisionsFrm, kWait);
    EXPECT_LT(forms.Forms().size(), 10u) << "a form a turn, not all in the first";
    forms.Main()->CompleteStartForms();
    // The full list has 28 forms; the password dialog belongs to the main window here, which
    // leaves 27.
    ASSERT_EQ(forms.Forms().size(), 27u) << "every form but the password dialog made on demand";
    EXPECT_EQ(ModifyPwdFrm, onDemand);
    EXPECT_EQ(forms.Forms()[1]->objectName(), "RevisionsFrm");
    EXPECT_EQ(RevEFFrm, forms.Forms().back().get());
    ASSERT_TRUE(PreferencesFrm);
    // Lets turns that were already scheduled run, so that a form made twice would show in the
    // count.
    QCoreApplication::processEvents();
    EXPECT_EQ(forms.Forms().size(), 27u) << "the turns left make nothing twice";
}

// The drawers window is handed the types' icons and the portal at every login, beside its drawers.
TEST_F(MainFrmTest, TheLoginsDrawersReachTheDrawersWindowWithTheIconsAndThePortal)
{
    const TStavdeskForms forms = CreateForms();
    ASSERT_TRUE(WorkTraysFrm);
    // A system-defined drawer path keeps "My Documents" inside the test's folder.
    const TKWProfileItem savedProfile = CurrentProfile;
    CurrentProfile.DrawerRootPath = makeFolder("Drawers") + u'/';
    forms.Main()->ReloadTrays(filePath("Drawers") + u'/', "Student ID", filePath("Trays") + u'/');
    // The profile is shared by the whole process, so it is put back as soon as the reload has used
    // the changed path.
    CurrentProfile = savedProfile;
    EXPECT_TRUE(WorkTraysFrm->TypeIcons);
    EXPECT_TRUE(WorkTraysFrm->ForwardRevisionToPortal);
    EXPECT_EQ(WorkTraysFrm->FTV->grid()->columnCaption(TWorkTraysFrm::ColMDT), "Student ID");
    EXPECT_EQ(WorkTraysFrm->PC->count(), 1);
    // Emptied by hand so that drawers loaded from this test's folders do not carry over to a later
    // test.
    CheckOutTrays = {};
    PDFTrays = {};
}

TEST_F(MainFrmTest, TheProfileTypeIsRegisteredWithTheDesktop)
{
    createWindow();
    QFile package(ProfileMimePackagePath());
    ASSERT_TRUE(package.open(QIODevice::ReadOnly));
    const QByteArray mime = package.readAll();
    EXPECT_TRUE(mime.contains("<glob pattern=\"*.svlp\"/>"));
    QFile entry(ApplicationEntryPath());
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    const QByteArray launcher = entry.readAll();
    // The launcher must name the same type that the package ties to *.svlp, or opening such a file
    // would not lead to the client.
    EXPECT_TRUE(launcher.contains("MimeType=application/x-tolvaine-svlp;"));
    // The quotes keep a path with spaces in one piece, and the desktop replaces %f with the file
    // being opened.
    EXPECT_TRUE(launcher.contains("Exec=\"" + QCoreApplication::applicationFilePath().toUtf8() + "\" %f"));
}
