/*
 * Loads the portal configuration from a fake server into its tabbed form, edits it there and
 * compares what OK sends back. SetUp scripts a full view reply and an empty modify reply; Load
 * builds a new portal and waits for the view, and PressOK clicks through to the modify and returns
 * its parameters. The replies nest comma text: some of the fifteen fields are themselves lists of
 * rows, and notification bodies travel as Base64 of Windows-1252 text. The tests cover the round
 * trip, the checks before sending, the list commands, the pickers and the notification editor.
 */
#include "SVPortal.h"
#include "SVPortalUI.h"
#include "SVUDFs.h"

#include "CommaText.h"
#include "SVTP.h"
#include "TreeGridView.h"

#include "FakeServer.h"
#include "ListRows.h"
#include "ModalWindows.h"
#include "RecordEditorTest.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace Qt::StringLiterals;

constexpr int kWait = 20'000;  // ms; a guard against a hang, never a measure

// Windows-1252 bytes with CR LF line ends, long enough to need three lines of Base64.
QByteArray WelcomeBytes()
{
    // In Windows-1252 E9 is an accented e and 80 the euro sign. The parts add up to 19 + 120 + 5 =
    // 144 bytes, which make 192 Base64 characters, or lines of 76, 76 and 40.
    return QByteArray("Dear <UN>,\r\nCaf\xe9 \x80 ") + QByteArray(120, 'x') + QByteArray("\r\nBye");
}

// The same text as the editor holds it: both bytes become their Unicode characters and each CR LF
// a single line feed.
QString WelcomeText()
{
    return u"Dear <UN>,\nCaf\u00e9 \u20ac "_s + QString(120, u'x') + u"\nBye"_s;
}

// Base64 as the server writes it: a CR LF between lines of 76 characters.
QString Base64Lines(const QByteArray& bytes)
{
    // Each full line of 76 characters stands for 57 bytes. The break is put between lines only, so
    // 57 bytes give one line without a break and empty input gives an empty string.
    const QByteArray encoded = bytes.toBase64();
    QStringList lines;
    for (qsizetype from = 0; from < encoded.size(); from += 76)
        lines << QString::fromLatin1(encoded.mid(from, 76));
    return lines.join(u"\r\n"_s);
}

// The configuration as the server sends it: no e-mail field, the remote portal off, nine
// notification rows of which the portal reads seven.
QStringList PortalReply()
{
    QList<QStringList> notifications{{u"Welcome!"_s, Base64Lines(WelcomeBytes())}};
    // Rows 2 to 9 carry their own number, so a shifted or dropped row shows up in the text. Index
    // 6 must hold "Subject 7".
    for (int row = 2; row <= 9; ++row)
        notifications.append({u"Subject %1"_s.arg(row), Base64Lines("Body " + QByteArray::number(row))});
    // The position of a field is its only name, so the order matters; the notifications are field
    // 14, counted from 0. Field 1 is comma text inside comma text. In the rows of fields 10 and 11
    // the check state comes first, then the ID and the name.
    return {u"Acme Legal"_s,
            WriteCommaText({u"12"_s, u"Member Name"_s}),
            QString(),
            u"1"_s,
            u"0"_s,
            u"0"_s,
            u"portal.example.org"_s,
            u"8080"_s,
            u"PortalDB"_s,
            Rows({{u"5"_s, u"Matter"_s}, {u"-33"_s, u"Document Type"_s}}),
            Rows({{u"1"_s, u"-1"_s, u"Title"_s}, {u"0"_s, u"-2"_s, u"Author"_s}, {u"1"_s, u"14"_s, u"Client"_s}}),
            Rows({{u"0"_s, u"-1"_s, u"Title"_s}, {u"1"_s, u"-5"_s, u"Date"_s}}),
            Rows({{u"7"_s, u"Invoice"_s}}),
            Rows({{u"8"_s, u"Letter"_s}, {u"9"_s, u"Memo"_s}}),
            Rows(notifications)};
}

// Matches the whole caption, ampersand included, and returns null when nothing fits. The callers
// trigger the result without a check, so a changed caption must be changed here too.
QAction* Entry(QMenu* menu, const QString& text)
{
    for (QAction* action : menu->actions())
        if (action->text() == text)
            return action;
    return nullptr;
}

class PortalTest : public RecordEditorTest {
protected:
    void SetUp() override
    {
        RecordEditorTest::SetUp();
        // These are defaults; a test that needs another answer registers it again before it loads
        // the portal.
        server.reply(TKWMethod::MethodGetPortal, FakeReply::ok(WriteCommaText(PortalReply())));
        server.reply(TKWMethod::MethodModifyPortal, FakeReply::ok());
    }

    void TearDown() override
    {
        // The portal is built on the base fixture's owner, so it is released before the base class
        // tears its own objects down.
        portal.reset();
        RecordEditorTest::TearDown();
    }

    // Returns the form of a newly built portal. The previous portal is destroyed on the way, so a
    // reference from an earlier call must not be used any more.
    TSVPortalUIFrm& Load(bool Show = false)
    {
        portal = std::make_unique<TSVPortal>(owner.get());
        CollectReplies(*portal, completions);
        // Drops what an earlier portal in the same test reported, so that the wait below ends on
        // this view alone.
        completions.clear();
        portal->GetPortal(&caller, Show, false);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !completions.isEmpty(); }, kWait));
        // Emptied again so that PressOK, which waits for completions to fill, can't mistake the
        // view for the modify.
        completions.clear();
        return *portal->PortalForm();
    }

    // OK, and what the modify sent; nothing when a check stopped it (Cancel keeps its caption).
    std::optional<QStringList> PressOK(TSVPortalUIFrm& f)
    {
        // The lambda tells PressModify when the modify has been answered. It relies on Load having
        // left completions empty.
        const std::optional<FakeRequest> sent =
            PressModify(f, TKWMethod::MethodModifyPortal, [&] { return !completions.isEmpty(); });
        return sent ? std::optional(sent->postParams()) : std::nullopt;
    }

    std::unique_ptr<TSVPortal> portal;
    Replies completions;
};

TEST_F(PortalTest, TheConfigurationTravelsBackAsTheServerWroteIt)
{
    TSVPortalUIFrm& f = Load(true);
    const FakeRequest view = server.requestsFor(TKWMethod::MethodGetPortal).value(0);
    // The view sends no parameters, there being no ID to ask for.
    EXPECT_TRUE(view.body.isEmpty());
    EXPECT_EQ(f.windowTitle(), u"Portal"_s);
    EXPECT_FALSE(f.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(f.PC->isVisible());
    EXPECT_TRUE(f.OKBtn->isEnabled());
    EXPECT_EQ(f.OKBtn->text(), u"Modify"_s);

    EXPECT_EQ(f.CompanyLE->text(), u"Acme Legal"_s);
    EXPECT_TRUE(f.MaskNumbersChk->isChecked());
    EXPECT_FALSE(f.RemotePortalServerLE->isEnabled());
    EXPECT_EQ(Names(f.DFsFTV), (QStringList{u"Matter"_s, u"Document Type"_s}));
    // Title and Client arrive with "1" and Author with "0", so two of the three rows are checked.
    EXPECT_EQ(f.EFFTV->grid()->checkCounts().rows, 2);
    EXPECT_EQ(f.NotificationsTC->currentIndex(), 0);
    EXPECT_EQ(f.NotificationsLE->text(), u"Welcome!"_s);
    EXPECT_EQ(f.NotificationRE->toPlainText(), WelcomeText());
    // Notifications are counted from 0, so 6 is the seventh and last that the portal reads.
    EXPECT_EQ(f.NotificationSubject(6), u"Subject 7"_s);
    EXPECT_EQ(f.NotificationBody(6), u"Body 7"_s);

    const std::optional<QStringList> sent = PressOK(f);
    ASSERT_TRUE(sent);
    ASSERT_EQ(sent->size(), 15);
    // Two fields don't go back as they came: "12,Member Name" is reduced to its ID 12, and the
    // empty e-mail field is sent as 0.
    EXPECT_EQ(sent->mid(0, 9), (QStringList{u"Acme Legal"_s, u"12"_s, u"0"_s, u"1"_s, u"0"_s, u"0"_s,
                                            u"portal.example.org"_s, u"8080"_s, u"PortalDB"_s}));
    // The lists send IDs without names. A check that arrived as 1 goes back as -1, and an
    // unchecked row as 0.
    EXPECT_EQ(ReadCommaText(sent->at(9)), (QStringList{u"5"_s, u"-33"_s}));
    EXPECT_EQ(ReadRows(sent->at(10)),
              (QList<QStringList>{{u"-1"_s, u"-1"_s}, {u"0"_s, u"-2"_s}, {u"-1"_s, u"14"_s}}));
    EXPECT_EQ(ReadRows(sent->at(11)), (QList<QStringList>{{u"0"_s, u"-1"_s}, {u"-1"_s, u"-5"_s}}));
    EXPECT_EQ(ReadCommaText(sent->at(12)), QStringList{u"7"_s});
    EXPECT_EQ(ReadCommaText(sent->at(13)), (QStringList{u"8"_s, u"9"_s}));
    const QList<QStringList> notifications = ReadRows(sent->at(14));
    // The eighth and ninth rows of the reply are not sent back.
    ASSERT_EQ(notifications.size(), 7);
    // Decoding and encoding again has to give the same characters, line breaks included.
    EXPECT_EQ(notifications.at(0), (QStringList{u"Welcome!"_s, Base64Lines(WelcomeBytes())}));
    EXPECT_EQ(notifications.at(0).at(1).count(u"\r\n"_s), 2);
    EXPECT_EQ(notifications.at(6), (QStringList{u"Subject 7"_s, Base64Lines("Body 7")}));
    // The completion reports ID -1, as the configuration has no ID of its own.
    EXPECT_EQ(completions.value(0), (std::pair{-1, TSVAction::ActionModify}));
}

TEST_F(PortalTest, BodiesDecodeWhateverTheLinesLookLike)
{
    // "SGVs" decodes to "Hel" and "bG8=" to "lo"; the breaks between and after them are ignored.
    EXPECT_EQ(DecodePortalBody(u"SGVs\r\nbG8=\r\n"_s), u"Hello"_s);
    // The asterisk is no Base64 character and is skipped, and the missing padding at the end does
    // no harm.
    EXPECT_EQ(DecodePortalBody(u"SGV*sbG8"_s), u"Hello"_s);
    EXPECT_EQ(EncodePortalBody(QString()), QString());
    EXPECT_EQ(EncodePortalBody(WelcomeText()), Base64Lines(WelcomeBytes()));
    // Exactly one line: no break after it.
    EXPECT_EQ(EncodePortalBody(QString(57, u'a')), QString::fromLatin1(QByteArray(57, 'a').toBase64()));
}

// One edit to a freshly loaded form and what OK should make of it. The tab is the object name of
// the page expected in front afterwards: the page of the failed check, or GeneralTS when the form
// is sent.
struct CheckCase {
    const char* name;
    std::function<void(TSVPortalUIFrm&)> change;
    QString message;  // empty: OK sends
    const char* tab;
};

void SetPort(TSVPortalUIFrm& f, const QString& port)
{
    f.RemotePortalPortLE->setText(port);
}

// Leaves the entry form with its two built-in fields alone, both unchecked. The first cell of a
// row is its check state and the second its name.
void BuiltInEntryForm(TSVPortalUIFrm& f)
{
    f.EFFTV->grid()->clear();
    f.EFFTV->grid()->addRow({}, -1, {u"0"_s, u"Title"_s});
    f.EFFTV->grid()->addRow({}, -2, {u"0"_s, u"Author"_s});
}

// Fills the search form with unchecked rows that have the IDs -1 down to -rows, so that only their
// number differs between cases.
void InactiveSearchForm(TSVPortalUIFrm& f, int rows)
{
    f.SFFTV->grid()->clear();
    for (int row = 1; row <= rows; ++row)
        f.SFFTV->grid()->addRow({}, -row, {u"0"_s, u"Field"_s});
}

// There are two wordings for a bad port. Empty text, "80a" and the six-digit "111111" are refused
// as no port at all, while 0 and 65536 are read as numbers and refused for their range.
const QString kNotAPort = u" is not a valid Port.  Please enter a valid Integer between 1 and 65,535."_s;
const QString kOutside = u" falls outside the range of valid TCP Ports.  Please enter a Port between 1 and 65,535."_s;

// The cases sit on both sides of each limit: port 65535 is sent and 65536 is not. The port is
// checked even with the remote portal off, and a blank company is reported before a bad port. Two
// inactive entry fields are refused where three pass, and five inactive search fields where six
// pass, so the number of rows counts as well as their state.
const CheckCase kChecks[] = {
    {"blank company", [](TSVPortalUIFrm& f) { f.CompanyLE->setText(u"   "_s); }, u"Please assign a 'Company'."_s,
     "GeneralTS"},
    {"empty port, remote portal off", [](TSVPortalUIFrm& f) { SetPort(f, QString()); }, u"''"_s + kNotAPort,
     "GeneralTS"},
    {"port 111111", [](TSVPortalUIFrm& f) { SetPort(f, u"111111"_s); }, u"'111111'"_s + kNotAPort, "GeneralTS"},
    {"port text", [](TSVPortalUIFrm& f) { SetPort(f, u"80a"_s); }, u"'80a'"_s + kNotAPort, "GeneralTS"},
    {"port 0", [](TSVPortalUIFrm& f) { SetPort(f, u"0"_s); }, u"'0'"_s + kOutside, "GeneralTS"},
    {"port 65536", [](TSVPortalUIFrm& f) { SetPort(f, u"65536"_s); }, u"'65536'"_s + kOutside, "GeneralTS"},
    {"port 65535", [](TSVPortalUIFrm& f) { SetPort(f, u"65535"_s); }, QString(), "GeneralTS"},
    {"company before port", [](TSVPortalUIFrm& f) { f.CompanyLE->clear(); SetPort(f, u"0"_s); },
     u"Please assign a 'Company'."_s, "GeneralTS"},
    {"no DynaFolder", [](TSVPortalUIFrm& f) { f.DFsFTV->grid()->clear(); }, u"Please assign at least one DynaFolder."_s,
     "DFsTS"},
    {"Document Type field alone",
     [](TSVPortalUIFrm& f) {
         // Emptied first, so that Document Type is the only row; it alone satisfies the rule of at
         // least one DynaFolder.
         f.DFsFTV->grid()->clear();
         Entry(f.DFsPUM, u"Add &Document Type Field"_s)->trigger();
     },
     QString(), "GeneralTS"},
    {"two inactive built-in entry fields", BuiltInEntryForm,
     u"Please activate or add at least one field to the Entry Form."_s, "EntryFormTS"},
    {"two inactive built-ins and a field",
     [](TSVPortalUIFrm& f) {
         // Client makes a third row. It is inactive as well, yet the form is sent.
         BuiltInEntryForm(f);
         f.EFFTV->grid()->addRow({}, 14, {u"0"_s, u"Client"_s});
     },
     QString(), "GeneralTS"},
    {"five inactive search fields", [](TSVPortalUIFrm& f) { InactiveSearchForm(f, 5); },
     u"Please activate or add at least one field to the Search Form."_s, "SearchFormTS"},
    {"six inactive search fields", [](TSVPortalUIFrm& f) { InactiveSearchForm(f, 6); }, QString(), "GeneralTS"},
};

TEST_F(PortalTest, OKChecksInOrderAndSendsOnlyWhenAllPass)
{
    for (const CheckCase& c : kChecks) {
        // Loaded anew for every case, so that no edit carries over into the next one.
        TSVPortalUIFrm& f = Load();
        // Message boxes add up over the loop. With the count taken beforehand, the text at that
        // index is the first one this case raised.
        const qsizetype boxes = dialogs.messageTexts().size();
        c.change(f);
        const std::optional<QStringList> sent = PressOK(f);
        EXPECT_EQ(f.PC->currentWidget()->objectName(), QString::fromLatin1(c.tab)) << c.name;
        // Without an expected message the form must have been sent and no box raised.
        if (c.message.isEmpty()) {
            EXPECT_TRUE(sent) << c.name;
            EXPECT_EQ(dialogs.messageTexts().size(), boxes) << c.name;
            continue;
        }
        EXPECT_FALSE(sent) << c.name;
        EXPECT_EQ(dialogs.messageTexts().value(boxes), c.message) << c.name;
        EXPECT_EQ(f.CancelBtn->text(), u"Cancel"_s) << c.name;
    }
}

TEST_F(PortalTest, ListsSendTheirRowsInTheOrderShown)
{
    TSVPortalUIFrm& f = Load();
    f.DFsFTV->setCurrentIndex(f.DFsFTV->grid()->find(-33));
    // The first click moves the row from second to first place; the second finds it at the top and
    // changes nothing.
    f.DFsSBtn.UpBtn->click();
    f.DFsSBtn.UpBtn->click();
    EXPECT_EQ(Names(f.DFsFTV), (QStringList{u"Document Type"_s, u"Matter"_s}));
    f.EFFTV->setCurrentIndex(f.EFFTV->grid()->find(-1));
    // Title starts first of three, so two clicks take it to the end and the third has no effect.
    f.EFSBtn.DownBtn->click();
    f.EFSBtn.DownBtn->click();
    f.EFSBtn.DownBtn->click();
    EXPECT_EQ(Names(f.EFFTV), (QStringList{u"Author"_s, u"Client"_s, u"Title"_s}));

    // Built-in fields switch; user-defined fields stay as they are.
    QTest::keyClick(f.EFFTV, Qt::Key_Space);
    f.EFFTV->setCurrentIndex(f.EFFTV->grid()->find(14));
    QTest::keyClick(f.EFFTV, Qt::Key_Space);
    // Ctrl+A changes no check here: both built-in fields stay off and Client stays on.
    QTest::keyClick(f.EFFTV, Qt::Key_A, Qt::ControlModifier);
    EXPECT_FALSE(f.EFFTV->grid()->isChecked(f.EFFTV->grid()->find(-1)));
    EXPECT_TRUE(f.EFFTV->grid()->isChecked(f.EFFTV->grid()->find(14)));
    EXPECT_FALSE(f.EFFTV->grid()->isChecked(f.EFFTV->grid()->find(-2)));
    // Client is still the current row, which is what makes Remove available and what it then
    // deletes.
    f.UpdateFieldsPopup(f.EFFTV);
    EXPECT_TRUE(f.FieldsPUMRemove->isEnabled());
    f.FieldsPUMRemove->trigger();
    EXPECT_EQ(Names(f.EFFTV), (QStringList{u"Author"_s, u"Title"_s}));
    // Author was off when it arrived and is switched on here, so it is sent as -1, while Title,
    // switched off earlier, is sent as 0.
    f.EFFTV->setCurrentIndex(f.EFFTV->grid()->find(-2));
    QTest::keyClick(f.EFFTV, Qt::Key_Space);

    const std::optional<QStringList> sent = PressOK(f);
    ASSERT_TRUE(sent);
    EXPECT_EQ(ReadCommaText(sent->value(9)), (QStringList{u"-33"_s, u"5"_s}));
    EXPECT_EQ(ReadRows(sent->value(10)), (QList<QStringList>{{u"-1"_s, u"-2"_s}, {u"0"_s, u"-1"_s}}));
}

TEST_F(PortalTest, RemoveCaptionsCountCheckedRowsAndDeleteRemovesThem)
{
    TSVPortalUIFrm& f = Load();
    // With nothing checked the command applies to the current row and names it; once rows are
    // checked it gives their number instead.
    f.DFsFTV->setCurrentIndex(f.DFsFTV->grid()->find(5));
    f.UpdateDFsPopup();
    EXPECT_EQ(f.DFsPUMRemove->text(), u"&Remove Field 'Matter' (Del)"_s);
    f.DFsFTV->selectAllChecks();
    f.UpdateDFsPopup();
    EXPECT_EQ(f.DFsPUMRemove->text(), u"&Remove 2 Selected Fields (Del)"_s);
    // Del alone removes, as in every check list; with Shift held it is no command.
    QTest::keyClick(f.DFsFTV, Qt::Key_Delete, Qt::ShiftModifier);
    EXPECT_EQ(f.DFsFTV->grid()->rowCount(), 2);
    QTest::keyClick(f.DFsFTV, Qt::Key_Delete);
    EXPECT_EQ(f.DFsFTV->grid()->rowCount(), 0);

    // Triggered twice on purpose: the list takes the Document Type field only once.
    Entry(f.DFsPUM, u"Add &Document Type Field"_s)->trigger();
    Entry(f.DFsPUM, u"Add &Document Type Field"_s)->trigger();
    EXPECT_EQ(Names(f.DFsFTV), QStringList{u"Document Type"_s});

    // UpdateDTsPopup is not told which of the two document type lists is meant, so the page of
    // this one is brought to the front first.
    f.PC->setCurrentWidget(f.GDTsFTV->parentWidget());
    f.GDTsFTV->setCurrentIndex(f.GDTsFTV->grid()->find(9));
    f.UpdateDTsPopup();
    EXPECT_EQ(f.DTsPUMRemove->text(), u"&Remove Document Type 'Memo' (Del)"_s);
    f.DTsPUMRemove->trigger();
    EXPECT_EQ(Names(f.GDTsFTV), QStringList{u"Letter"_s});
    // Removing from one document type list leaves the other as it was.
    EXPECT_EQ(Names(f.DTsFTV), QStringList{u"Invoice"_s});
}

TEST_F(PortalTest, AddPickersAppendWhatTheListLacks)
{
    server.reply(TKWMethod::MethodEnumUDFs,
                 FakeReply::ok(WriteListReply({{u"30"_s, u"Matter Type"_s, u"0"_s, u""_s, u""_s, u""_s},
                                               {u"31"_s, u"Region"_s, u"0"_s, u""_s, u""_s, u""_s}})));
    // Invoice is already in the portal's list and Legal has a negative ID. With every row checked
    // in the picker, only Contract is added.
    server.reply(TKWMethod::MethodEnumDTsByClassification,
                 FakeReply::ok(WriteListReply({{u"-6"_s, u"Legal"_s, u"12"_s},
                                               {u"7"_s, u"Invoice"_s, u"INV"_s},
                                               {u"10"_s, u"Contract"_s, u"CON"_s}})));
    TSVPortalUIFrm& f = Load();

    // Queued before the menu entry is triggered, because the picker it opens has to be answered
    // before the test can go on.
    WhenGridLoaded(u"SVUDFsUIFrm"_s, [](QWidget& window, TreeGridView& grid) {
        grid.selectAllChecks();
        window.findChild<QPushButton*>(u"CloseBtn"_s)->click();
    });
    Entry(f.DFsPUM, u"&Add MDT User-Defined Field"_s)->trigger();
    const FakeRequest fields = server.requestsFor(TKWMethod::MethodEnumUDFs).value(0);
    // The request names the IDs already in the list, in the order shown.
    EXPECT_EQ(fields.header(u"ExistingUDFs"), std::optional<QString>(u"5,-33"_s));
    EXPECT_EQ(fields.header(u"FilterToType"), std::optional<QString>(u"2"_s));
    EXPECT_EQ(fields.header(u"RestrictToFormat"), std::optional<QString>(u"-1"_s));
    EXPECT_EQ(Names(f.DFsFTV), (QStringList{u"Matter"_s, u"Document Type"_s, u"Matter Type"_s, u"Region"_s}));
    // The picker keeps its settings under the portal form's name, apart from those of a picker
    // opened elsewhere.
    EXPECT_EQ(f.UDFs->UI.Settings.RegKeyPath, u"Software\\Tolvaine\\Tutorvale\\SVPortalUIFrm\\UDFs"_s);

    WhenGridLoaded(u"SVDTsUIFrm"_s, [](QWidget& window, TreeGridView& grid) {
        grid.selectAllChecks();
        window.findChild<QPushButton*>(u"CloseBtn"_s)->click();
    });
    f.PC->setCurrentWidget(f.DTsFTV->parentWidget());
    // Ctrl+N in the list opens the picker without going through the menu.
    QTest::keyClick(f.DTsFTV, Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(server.requestsFor(TKWMethod::MethodEnumDTsByClassification).value(0).postParams(),
              (QStringList{u"1"_s, u"0"_s}));
    EXPECT_EQ(Names(f.DTsFTV), (QStringList{u"Invoice"_s, u"Contract"_s}));

    // The pickers' header lines stay with the pickers.
    ASSERT_TRUE(PressOK(f));
    EXPECT_FALSE(server.requestsFor(TKWMethod::MethodModifyPortal).value(0).header(u"ExistingUDFs"));
}

TEST_F(PortalTest, NotificationTabsKeepTheirTextsAndOfferTheirTags)
{
    TSVPortalUIFrm& f = Load();
    f.NotificationsLE->setText(u"Hello there"_s);
    f.NotificationRE->setPlainText(u"Line one\nLine two"_s);
    // Changing tabs stores subject and body of the tab being left before the next one's are shown.
    f.NotificationsTC->setCurrentIndex(1);
    EXPECT_EQ(f.NotificationsLE->text(), u"Subject 2"_s);
    EXPECT_EQ(f.NotificationRE->toPlainText(), u"Body 2"_s);

    // Refreshes the menu for the current tab and returns the captions of the tags it leaves
    // visible. There is one set of tag actions for all tabs, and a tab hides those it doesn't
    // offer.
    const auto shownTags = [&f] {
        f.UpdateNotificationPopup();
        QStringList tags;
        for (QAction* tag : f.NotificationPUMTags)
            if (tag->isVisible())
                tags << tag->text();
        return tags;
    };
    EXPECT_EQ(shownTags(), QStringList{u"Insert Username Tag"_s});
    f.NotificationsTC->setCurrentIndex(2);
    EXPECT_TRUE(shownTags().isEmpty());
    f.NotificationsTC->setCurrentIndex(0);
    EXPECT_EQ(shownTags().size(), 4);
    EXPECT_EQ(f.NotificationsLE->text(), u"Hello there"_s);

    // A tag is inserted like typed text and replaces the selection, so with everything selected
    // the tag alone remains.
    f.NotificationRE->selectAll();
    f.NotificationPUMTags[3]->trigger();
    EXPECT_EQ(f.NotificationRE->toPlainText(), u"<Pwd>"_s);

    // Leaves room for five more characters below the limit of 8000. Of the ten inserted next,
    // "01234" fits and the rest is cut off.
    f.NotificationRE->setPlainText(QString(7995, u'a'));
    f.NotificationRE->moveCursor(QTextCursor::End);
    f.NotificationRE->insertPlainText(u"0123456789"_s);
    EXPECT_EQ(f.NotificationRE->toPlainText(), QString(7995, u'a') + u"01234"_s);

    // The body of the tab in front was changed after the last tab switch, so OK has to take it
    // from the editor itself.
    const std::optional<QStringList> sent = PressOK(f);
    ASSERT_TRUE(sent);
    const QList<QStringList> notifications = ReadRows(sent->value(14));
    EXPECT_EQ(notifications.value(0).value(0), u"Hello there"_s);
    EXPECT_EQ(DecodePortalBody(notifications.value(0).value(1)).size(), 8000);
    // The third tab was shown but not edited, and its texts are sent as they came.
    EXPECT_EQ(notifications.value(2), (QStringList{u"Subject 3"_s, Base64Lines("Body 3")}));
}

TEST_F(PortalTest, ABodyBeyondTheLimitFromTheServerStaysWholeButTakesNoMore)
{
    QStringList reply = PortalReply();
    // One row of 8100 characters, 100 beyond the limit of 8000. It fills the first tab, which is
    // in front after loading.
    reply[14] = Rows({{u"Long"_s, Base64Lines(QByteArray(8100, 'b'))}});
    server.reply(TKWMethod::MethodGetPortal, FakeReply::ok(WriteCommaText(reply)));
    TSVPortalUIFrm& f = Load();
    EXPECT_EQ(f.NotificationRE->toPlainText(), QString(8100, u'b'));
    // The insertion is made at the start, where cutting the text to length would push characters
    // off the end. Nothing is taken in and nothing is lost.
    f.NotificationRE->moveCursor(QTextCursor::Start);
    f.NotificationRE->insertPlainText(u"typed"_s);
    EXPECT_EQ(f.NotificationRE->toPlainText(), QString(8100, u'b'));
}

TEST_F(PortalTest, AFailedViewKeepsTheTabsHidden)
{
    server.reply(TKWMethod::MethodGetPortal, FakeReply::status("HTTP/1.1 500 Internal Server Error"));
    // Load can't be used here: it waits for a completion, and this view ends in a failure.
    portal = std::make_unique<TSVPortal>(owner.get());
    bool failed = false;
    portal->OnFailure = [&](const QString&, int, int id, TSVAction action) {
        failed = id == -1 && action == TSVAction::ActionView;
    };
    portal->GetPortal(&caller, false, false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return failed; }, kWait));
    EXPECT_EQ(dialogs.messageTexts().size(), 1);
    // The form was never shown, so isVisible would be false in either case. isHidden tells whether
    // the tabs themselves were hidden.
    EXPECT_TRUE(portal->PortalForm()->PC->isHidden());
    EXPECT_FALSE(portal->PortalForm()->OKBtn->isEnabled());
}

}  // namespace
