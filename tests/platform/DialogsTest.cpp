/*
 * Exercises the dialog service from both ends: what a caller gets back, and how the real Qt dialog
 * is set up when one is shown. A responder, when installed, answers in place of a dialog; without
 * one the mode decides between a real dialog and a logged default answer. This state is static and
 * shared by the whole process, so the fixture saves it, starts each test from a known state and
 * puts it back. Tests of real dialogs arm a NextModal before the blocking call, since that call
 * returns after the dialog has closed.
 */
#include "Dialogs.h"
#include "LogCatcher.h"
#include "StavlinTest.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QList>
#include <QMessageBox>
#include <QPrinter>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <utility>

using platform::Answer;
using platform::DialogButton;
using platform::DialogButtons;
using platform::DialogCall;
using platform::DialogIcon;
using platform::DialogReply;
using platform::DialogResponder;
using platform::Dialogs;
using platform::FileDialogKind;
using platform::FileDialogRequest;
using platform::InputBoxRequest;
using platform::MessageBoxRequest;

namespace {

// Every test starts interactive and without a responder, and leaves the service as it found it.
// The real file dialogs keep their history in the user's settings: those are the test's own.
class DialogsTest : public StavlinTest {
protected:
    void SetUp() override
    {
        // The base is set up first here and torn down last below, so the dialog state is changed
        // and restored while the base's own setting is in force.
        StavlinTest::SetUp();
        savedMode_ = Dialogs::mode();
        // setResponder returns the responder it replaces, so this one call both clears it and
        // keeps it for TearDown.
        savedResponder_ = Dialogs::setResponder({});
        Dialogs::setMode(Dialogs::Mode::Interactive);
    }

    void TearDown() override
    {
        // This also drops a responder installed by record(). That one holds a pointer to this
        // fixture and would append to a destroyed list if it stayed installed after the test.
        Dialogs::setResponder(savedResponder_);
        Dialogs::setMode(savedMode_);
        StavlinTest::TearDown();
    }

    // Installs a responder that keeps every call and answers with `reply`.
    void record(DialogReply reply)
    {
        // The reply is captured by value because record() has returned long before a dialog asks
        // for it. A second record() changes the answer but keeps the calls gathered so far, so
        // indexes into the list go on counting.
        Dialogs::setResponder([this, reply](const DialogCall& call) {
            calls.append(call);
            return reply;
        });
    }

    QList<DialogCall> calls;

private:
    Dialogs::Mode savedMode_ = Dialogs::Mode::Interactive;
    DialogResponder savedResponder_;
};

// Hands the next modal dialog of type Dialog to `act` as soon as its own event loop runs, so a
// test can look at a real dialog and press its buttons instead of blocking on it.
template <class Dialog>
class NextModal {
public:
    explicit NextModal(std::function<void(Dialog*)> act)
    {
        // An interval of zero makes the timer fire on each pass of the event loop, which amounts
        // to polling until the dialog is up.
        timer_.setInterval(0);
        QObject::connect(&timer_, &QTimer::timeout, [this, act] {
            // The cast gives null while no modal widget is up or when it is of another type, and
            // the timer then simply tries again. If no matching dialog appears, act is never
            // called, so expectations inside it would be skipped without a failure.
            if (auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget())) {
                // Stopped before act runs: should act process events, another tick would hand it
                // the same dialog a second time.
                timer_.stop();
                act(dialog);
            }
        });
        // Nothing fires until an event loop runs, so the object can be built ahead of the call
        // that blocks. It has to stay in scope during that call, because its destruction ends the
        // polling.
        timer_.start();
    }

private:
    QTimer timer_;
};

// With Answer::None the request names no default and the service has to choose one from the
// buttons. The buttons are flags, so the order in which a test writes them carries no meaning.
MessageBoxRequest Box(DialogButtons buttons, Answer defaultAnswer = Answer::None)
{
    MessageBoxRequest request;
    request.title = QStringLiteral("Title");
    request.text = QStringLiteral("Text");
    request.buttons = buttons;
    request.defaultAnswer = defaultAnswer;
    return request;
}

}  // namespace

TEST_F(DialogsTest, ResponderSeesTheBoxAndItsAnswerIsReturned)
{
    // The three parts of a reply are the answer, the text for an input box and the paths for a
    // file dialog; a message box needs just the first.
    record({Answer::No, {}, {}});
    MessageBoxRequest request;
    request.title = QStringLiteral("Delete Record");
    request.text = QStringLiteral("Delete \"Invoice 7\"?");
    request.buttons = DialogButton::Yes | DialogButton::No | DialogButton::Cancel;
    request.icon = DialogIcon::Question;
    request.defaultAnswer = Answer::No;
    request.topMost = true;

    EXPECT_EQ(Dialogs::messageBox(request), Answer::No);

    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].kind, DialogCall::Kind::MessageBox);
    const MessageBoxRequest& seen = calls[0].messageBox;
    EXPECT_EQ(seen.title, request.title);
    EXPECT_EQ(seen.text, request.text);
    EXPECT_EQ(seen.buttons, request.buttons);
    EXPECT_EQ(seen.icon, DialogIcon::Question);
    EXPECT_EQ(seen.defaultAnswer, Answer::No);
    EXPECT_TRUE(seen.topMost);
}

TEST_F(DialogsTest, ResponderAnswersInputBoxesAndFileDialogs)
{
    InputBoxRequest input;
    input.title = QStringLiteral("New Folder");
    input.prompt = QStringLiteral("Name:");
    input.password = true;
    FileDialogRequest files;
    files.kind = FileDialogKind::OpenFiles;
    files.title = QStringLiteral("Insert Documents");

    // One reply serves both calls below: the input box takes the text from it and the file dialog
    // takes the two paths.
    record({Answer::Ok, QStringLiteral("Reports"), {QStringLiteral("/a.tif"), QStringLiteral("/b.pdf")}});
    EXPECT_EQ(Dialogs::inputBox(input), std::optional<QString>(QStringLiteral("Reports")));
    EXPECT_EQ(Dialogs::fileDialog(files), QStringList({QStringLiteral("/a.tif"), QStringLiteral("/b.pdf")}));
    ASSERT_EQ(calls.size(), 2);
    EXPECT_EQ(calls[0].kind, DialogCall::Kind::InputBox);
    EXPECT_EQ(calls[0].inputBox.prompt, input.prompt);
    EXPECT_TRUE(calls[0].inputBox.password);
    EXPECT_EQ(calls[1].kind, DialogCall::Kind::FileDialog);
    EXPECT_EQ(calls[1].fileDialog.kind, FileDialogKind::OpenFiles);
    EXPECT_EQ(calls[1].fileDialog.title, files.title);

    // The reply still carries a text and a path, which shows that Cancel outranks them: the input
    // box gives nullopt and the file dialog an empty list. The two calls land behind the earlier
    // ones in the list.
    record({Answer::Cancel, QStringLiteral("ignored"), {QStringLiteral("/ignored")}});
    EXPECT_EQ(Dialogs::inputBox(input), std::nullopt);
    EXPECT_TRUE(Dialogs::fileDialog(files).isEmpty());
}

TEST_F(DialogsTest, WarnTopMostIsAnOwnerlessTopMostWarningTitledWithTheApplicationTitle)
{
    const QString savedTitle = QGuiApplication::applicationDisplayName();
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Tutorvale"));
    record({});

    Dialogs::warnTopMost(QStringLiteral("TKWRegSetValueString:  Error encountered saving Settings in registry."));
    // The display name belongs to the whole application, so it is put back before the assertions:
    // a failing ASSERT returns from the test at once and would skip a restore placed after it.
    QGuiApplication::setApplicationDisplayName(savedTitle);

    ASSERT_EQ(calls.size(), 1);
    const MessageBoxRequest& seen = calls[0].messageBox;
    EXPECT_EQ(seen.title, QStringLiteral("Tutorvale"));
    EXPECT_EQ(seen.text, QStringLiteral("TKWRegSetValueString:  Error encountered saving Settings in registry."));
    EXPECT_EQ(seen.icon, DialogIcon::Warning);
    EXPECT_EQ(seen.buttons, DialogButtons(DialogButton::Ok));
    EXPECT_TRUE(seen.topMost);
    EXPECT_EQ(seen.parent, nullptr);
}

TEST_F(DialogsTest, RemovingAResponderRestoresThePreviousOne)
{
    // Headless, so that the last call, made with no responder left, returns an answer instead of
    // blocking on a real dialog.
    Dialogs::setMode(Dialogs::Mode::Headless);
    const auto answering = [](Answer answer) {
        return [answer](const DialogCall&) { return DialogReply{answer, {}, {}}; };
    };
    const MessageBoxRequest request = Box(DialogButton::Yes | DialogButton::No | DialogButton::Retry);

    // The fixture has cleared the responder, so there is no previous one to return, and an empty
    // responder tests as false.
    EXPECT_FALSE(Dialogs::setResponder(answering(Answer::Retry)));
    // What comes back is the responder being replaced: outer is the one answering Retry, and inner
    // below is the one answering No. Passing outer back in therefore makes the box answer Retry
    // again.
    const DialogResponder outer = Dialogs::setResponder(answering(Answer::No));
    EXPECT_EQ(Dialogs::messageBox(request), Answer::No);

    const DialogResponder inner = Dialogs::setResponder(outer);
    EXPECT_TRUE(inner);
    EXPECT_EQ(Dialogs::messageBox(request), Answer::Retry);

    Dialogs::setResponder({});
    EXPECT_EQ(Dialogs::messageBox(request), Answer::Yes) << "without a responder the mode answers";
}

TEST_F(DialogsTest, HeadlessBoxesLogAndGiveTheirDefaultAnswer)
{
    struct Case {
        DialogButtons buttons;
        Answer defaultAnswer;
        DialogIcon icon;
        Answer expected;
        QtMsgType level;
    };
    // A default answer counts only if its button is in the box: with No and Cancel, a default of
    // Yes is passed over and the result is No. Without a usable default, Yes comes before No,
    // Abort before Retry and Ignore, and Retry before Cancel, while a box without buttons gives
    // Ok. The Warning and Critical rows are logged as warnings, the others as information.
    const Case cases[] = {
        {DialogButton::Ok | DialogButton::Cancel, Answer::None, DialogIcon::Information, Answer::Ok, QtInfoMsg},
        {DialogButton::No | DialogButton::Yes, Answer::None, DialogIcon::Question, Answer::Yes, QtInfoMsg},
        {DialogButton::Yes | DialogButton::No, Answer::No, DialogIcon::None, Answer::No, QtInfoMsg},
        {DialogButton::Abort | DialogButton::Retry | DialogButton::Ignore, Answer::None, DialogIcon::Critical,
         Answer::Abort, QtWarningMsg},
        {DialogButton::Retry | DialogButton::Cancel, Answer::None, DialogIcon::Warning, Answer::Retry, QtWarningMsg},
        {DialogButton::No | DialogButton::Cancel, Answer::Yes, DialogIcon::None, Answer::No, QtInfoMsg},
        {DialogButtons(), Answer::None, DialogIcon::None, Answer::Ok, QtInfoMsg},
    };
    Dialogs::setMode(Dialogs::Mode::Headless);

    for (const Case& c : cases) {
        // A new catcher for each round, so that the expected count of one covers this box alone
        // and not the lines of earlier rounds.
        const LogCatcher log("stavlin.dialogs");
        MessageBoxRequest request = Box(c.buttons, c.defaultAnswer);
        request.icon = c.icon;
        request.text = QStringLiteral("The server has reported an error - 'Invalid DB'");

        EXPECT_EQ(Dialogs::messageBox(request), c.expected) << "buttons " << c.buttons.toInt();
        ASSERT_EQ(log.lines().size(), 1);
        EXPECT_EQ(log.lines()[0].type, c.level);
        EXPECT_TRUE(log.lines()[0].text.contains(request.text)) << log.lines()[0].text.toStdString();
    }
}

TEST_F(DialogsTest, HeadlessInputBoxesAndFileDialogsAreCancelled)
{
    Dialogs::setMode(Dialogs::Mode::Headless);
    const LogCatcher log("stavlin.dialogs");
    InputBoxRequest input;
    input.prompt = QStringLiteral("Password:");
    input.text = QStringLiteral("secret-initial-text");
    input.password = true;

    EXPECT_EQ(Dialogs::inputBox(input), std::nullopt);
    EXPECT_TRUE(Dialogs::fileDialog({}).isEmpty());
    // One line for each of the two dialogs, in the order of the calls, so the first line is the
    // input box's.
    ASSERT_EQ(log.lines().size(), 2);
    EXPECT_FALSE(log.lines()[0].text.contains(input.text)) << "the text of an input box may be a secret";
}

TEST_F(DialogsTest, APrintDialogAnsweredWithAFilePrintsIntoThatPdfAndIsCancelledOtherwise)
{
    const auto answer = [](const DialogReply& Reply) {
        Dialogs::setResponder([Reply](const DialogCall&) { return Reply; });
    };
    QPrinter printer;
    // Ok together with a path switches the printer to PDF output and sets the file name. Nothing
    // paints on the printer here, so the test looks at its settings and not at a file.
    answer({Answer::Ok, {}, {QStringLiteral("/tmp/out.pdf")}});
    EXPECT_TRUE(Dialogs::printDialog({QStringLiteral("Print Record"), &printer, nullptr}));
    EXPECT_EQ(printer.outputFormat(), QPrinter::PdfFormat);
    EXPECT_EQ(printer.outputFileName(), QStringLiteral("/tmp/out.pdf"));

    answer({Answer::Ok, {}, {}});  // no file: never a real printer in a test
    EXPECT_FALSE(Dialogs::printDialog({QStringLiteral("Print Record"), &printer, nullptr}));
    // The path is given again, so the refusal can come from nothing but the Cancel answer.
    answer({Answer::Cancel, {}, {QStringLiteral("/tmp/out.pdf")}});
    EXPECT_FALSE(Dialogs::printDialog({QStringLiteral("Print Record"), &printer, nullptr}));

    Dialogs::setResponder({});
    Dialogs::setMode(Dialogs::Mode::Headless);
    // Created after the answered calls, so the single line expected below belongs to the headless
    // one.
    const LogCatcher log("stavlin.dialogs");
    EXPECT_FALSE(Dialogs::printDialog({QStringLiteral("Print Record"), &printer, nullptr}));
    EXPECT_EQ(log.lines().size(), 1);
}

TEST_F(DialogsTest, RealMessageBoxShowsTheRequestAndMapsTheButtonPressed)
{
    struct Case {
        DialogButtons buttons;
        Answer defaultAnswer;
        const char* expectedDefault;  // object name of the default button
        const char* pressed;
        Answer expected;
    };
    // Apart from the row with a single button, the button pressed differs from the default one. An
    // answer taken from the default instead of from the click would therefore fail.
    const Case cases[] = {
        {DialogButton::Ok, Answer::None, "OkBtn", "OkBtn", Answer::Ok},
        {DialogButton::Yes | DialogButton::No | DialogButton::Cancel, Answer::No, "NoBtn", "CancelBtn", Answer::Cancel},
        {DialogButton::Yes | DialogButton::No, Answer::None, "YesBtn", "NoBtn", Answer::No},
        {DialogButton::Abort | DialogButton::Retry | DialogButton::Ignore, Answer::None, "AbortBtn", "IgnoreBtn",
         Answer::Ignore},
        {DialogButton::Yes | DialogButton::All | DialogButton::NoToAll, Answer::None, "YesBtn", "AllBtn", Answer::All},
        {DialogButton::YesToAll | DialogButton::Close, Answer::Close, "CloseBtn", "YesToAllBtn", Answer::YesToAll},
    };
    for (const Case& c : cases) {
        QString defaultButton;
        NextModal<QMessageBox> press([&](QMessageBox* box) {
            // Keeps the name rather than the pointer, so nothing touches the box after the
            // messageBox call that showed it has returned.
            defaultButton = box->defaultButton() ? box->defaultButton()->objectName() : QString();
            if (auto* button = box->findChild<QAbstractButton*>(QLatin1String(c.pressed))) {
                button->click();
            } else {
                // The box has to be closed even when the button is missing; otherwise messageBox
                // would not return and the test would hang instead of failing.
                ADD_FAILURE() << "no button " << c.pressed;
                box->done(0);
            }
        });
        EXPECT_EQ(Dialogs::messageBox(Box(c.buttons, c.defaultAnswer)), c.expected) << c.pressed;
        EXPECT_EQ(defaultButton, QLatin1String(c.expectedDefault));
    }
}

TEST_F(DialogsTest, RealMessageBoxCarriesTitleIconPlainTextAndStaysOnTop)
{
    // Both values run with the same Critical icon, so the stay-on-top flag is shown to follow the
    // request and not the icon.
    for (const bool topMost : {true, false}) {
        MessageBoxRequest request = Box(DialogButton::Ok);
        request.title = QStringLiteral("Tutorvale");
        // The tags matter for the textFormat check: text() returns the string as it was set
        // whatever the format, while PlainText is what makes the box display the tags instead of
        // interpreting them.
        request.text = QStringLiteral("The server has reported an error - '<b>Locked</b>'");
        request.icon = DialogIcon::Critical;
        request.topMost = topMost;
        // Shows that the callback ran. Without it, a box answered without being shown would pass,
        // because the expectations inside the callback would never be evaluated.
        bool seen = false;
        NextModal<QMessageBox> inspect([&](QMessageBox* box) {
            seen = true;
            EXPECT_EQ(box->windowTitle(), request.title);
            EXPECT_EQ(box->text(), request.text);
            EXPECT_EQ(box->textFormat(), Qt::PlainText);
            EXPECT_TRUE(box->textInteractionFlags().testFlag(Qt::TextSelectableByMouse)) << "a link in it can be copied";
            EXPECT_EQ(box->icon(), QMessageBox::Critical);
            EXPECT_EQ(box->windowFlags().testFlag(Qt::WindowStaysOnTopHint), topMost);
            box->button(QMessageBox::Ok)->click();
        });
        EXPECT_EQ(Dialogs::messageBox(request), Answer::Ok);
        EXPECT_TRUE(seen);
    }
}

TEST_F(DialogsTest, RealInputBoxGivesTheEnteredTextOrNothing)
{
    InputBoxRequest request;
    request.title = QStringLiteral("Login");
    request.prompt = QStringLiteral("Password:");
    request.text = QStringLiteral("start");
    request.password = true;

    NextModal<QInputDialog> enter([&](QInputDialog* dialog) {
        EXPECT_EQ(dialog->windowTitle(), request.title);
        EXPECT_EQ(dialog->labelText(), request.prompt);
        EXPECT_EQ(dialog->textValue(), request.text);
        EXPECT_EQ(dialog->textEchoMode(), QLineEdit::Password);
        // Differs from the initial text "start", so the result must come from the dialog and not
        // from the request.
        dialog->setTextValue(QStringLiteral("typed"));
        dialog->accept();
    });
    EXPECT_EQ(Dialogs::inputBox(request), std::optional<QString>(QStringLiteral("typed")));

    // The first NextModal is still in scope, but its timer stopped when it handled its dialog, so
    // this one alone deals with the second. A cancelled box gives nullopt, which stays distinct
    // from an empty text that was confirmed.
    NextModal<QInputDialog> cancel([](QInputDialog* dialog) { dialog->reject(); });
    EXPECT_EQ(Dialogs::inputBox(request), std::nullopt);
}

TEST_F(DialogsTest, RealFileDialogIsSetUpForItsKind)
{
    struct Case {
        FileDialogKind kind;
        QFileDialog::FileMode fileMode;
        QFileDialog::AcceptMode acceptMode;
        bool confirmOverwrite;
    };
    // SaveFile appears twice to cover both settings of the overwrite question; the other fields of
    // those two rows are equal.
    const Case cases[] = {
        {FileDialogKind::OpenFile, QFileDialog::ExistingFile, QFileDialog::AcceptOpen, true},
        {FileDialogKind::OpenFiles, QFileDialog::ExistingFiles, QFileDialog::AcceptOpen, true},
        {FileDialogKind::SaveFile, QFileDialog::AnyFile, QFileDialog::AcceptSave, true},
        {FileDialogKind::SaveFile, QFileDialog::AnyFile, QFileDialog::AcceptSave, false},
        {FileDialogKind::Folder, QFileDialog::Directory, QFileDialog::AcceptOpen, true},
    };
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    for (const Case& c : cases) {
        FileDialogRequest request;
        request.kind = c.kind;
        request.title = QStringLiteral("Choose");
        request.folder = folder.path();
        request.filter = QStringLiteral("Images (*.tif *.jpg);;All files (*)");
        request.confirmOverwrite = c.confirmOverwrite;
        NextModal<QFileDialog> inspect([&](QFileDialog* dialog) {
            EXPECT_EQ(dialog->windowTitle(), request.title);
            EXPECT_EQ(dialog->directory().absolutePath(), QDir(folder.path()).absolutePath());
            // The request holds both filters in one string joined by two semicolons; the dialog
            // must list them as two separate entries.
            EXPECT_EQ(dialog->nameFilters(), QStringList({QStringLiteral("Images (*.tif *.jpg)"),
                                                          QStringLiteral("All files (*)")}));
            EXPECT_EQ(dialog->fileMode(), c.fileMode);
            EXPECT_EQ(dialog->acceptMode(), c.acceptMode);
            // Qt's option is phrased the other way round from the request, hence the negation:
            // confirmOverwrite false must set DontConfirmOverwrite.
            EXPECT_EQ(dialog->testOption(QFileDialog::DontConfirmOverwrite), !c.confirmOverwrite);
            EXPECT_EQ(dialog->testOption(QFileDialog::ShowDirsOnly), c.kind == FileDialogKind::Folder);
            dialog->reject();
        });
        EXPECT_TRUE(Dialogs::fileDialog(request).isEmpty()) << "a cancelled dialog gives no path";
    }
}

// A dialog opens at the folder asked for, else at the nearest folder above it, else in the home
// folder: never at the process's working folder, which is wherever the program happened to be
// started from.
TEST_F(DialogsTest, ADialogOpensAtTheFolderAskedForOrTheNearestAboveItOrAtHome)
{
    QTemporaryDir shown;
    QTemporaryDir startedIn;
    ASSERT_TRUE(shown.isValid() && startedIn.isValid());
    const QString file = shown.filePath(QStringLiteral("notes.txt"));
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::WriteOnly));
    written.close();
    const QString started = QDir::currentPath();
    // Declared after the temporary folders and so run before they are deleted: the process has
    // left startedIn by then. It also runs when an ASSERT ends the test early.
    const auto restore = qScopeGuard([&started] { QDir::setCurrent(started); });
    // The working folder now differs from each folder expected below, so a dialog that fell back
    // on it would be noticed.
    ASSERT_TRUE(QDir::setCurrent(startedIn.path()));
    // Neither "gone" nor "gone/deeper" exists, so the search climbs two levels to the shown
    // folder. For a file, the nearest folder is the one that holds it, and an empty request leads
    // to the home folder.
    const std::pair<QString, QString> cases[] = {
        {shown.path(), shown.path()},
        {shown.filePath(QStringLiteral("gone/deeper")), shown.path()},
        {file, shown.path()},
        {QString(), QDir::homePath()},
    };
    for (const auto& [asked, opened] : cases) {
        FileDialogRequest request;
        request.kind = FileDialogKind::Folder;
        request.folder = asked;
        NextModal<QFileDialog> inspect([&](QFileDialog* dialog) {
            EXPECT_EQ(dialog->directory().absolutePath().toStdString(), QDir(opened).absolutePath().toStdString())
                << asked.toStdString();
            dialog->reject();
        });
        Dialogs::fileDialog(request);
    }
}

TEST_F(DialogsTest, RealSaveDialogAddsTheDefaultSuffix)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    FileDialogRequest request;
    request.kind = FileDialogKind::SaveFile;
    request.folder = folder.path();
    // The name has no suffix, so accepting it yields "Invoice 7.pdf". The folder is new and empty,
    // so no question about overwriting gets in the way of accept().
    request.fileName = QStringLiteral("Invoice 7");
    request.defaultSuffix = QStringLiteral("pdf");

    // QFileDialog hides accept(); through QDialog it still runs its own checks.
    NextModal<QFileDialog> save([](QFileDialog* dialog) { static_cast<QDialog*>(dialog)->accept(); });
    EXPECT_EQ(Dialogs::fileDialog(request), QStringList(QDir(folder.path()).filePath(QStringLiteral("Invoice 7.pdf"))));
}

// A window that stays on top (the login dialog) would cover a box owned by any other window.
TEST_F(DialogsTest, WhileTheForemostWindowShowsBoxesFromOutsideItAreOwnedByIt)
{
    record({Answer::Ok, {}, {}});
    QWidget main;
    QWidget foremost;
    QWidget insideForemost(&foremost);
    QWidget ownWindow(&foremost, Qt::Window);  // a window the foremost one opened
    Dialogs::setForemostWindow(&foremost);
    // Shows a box with the given parent and returns the parent the responder was handed, which is
    // the owner after any replacement by the service.
    const auto ownerOfBox = [this](QWidget* parent) {
        Dialogs::tellTopMost(DialogIcon::Warning, QStringLiteral("Text"), parent);
        return calls.last().messageBox.parent;
    };

    EXPECT_EQ(ownerOfBox(&main), &main) << "the foremost window is hidden";
    foremost.show();
    EXPECT_EQ(ownerOfBox(&main), &foremost);
    EXPECT_EQ(ownerOfBox(nullptr), &foremost);
    // A widget inside the foremost window keeps its box, and so does a separate window whose
    // parent is the foremost one: a parent is replaced when it lies outside that family.
    EXPECT_EQ(ownerOfBox(&insideForemost), &insideForemost);
    EXPECT_EQ(ownerOfBox(&ownWindow), &ownWindow);
    InputBoxRequest input;
    input.parent = &main;
    Dialogs::inputBox(input);
    EXPECT_EQ(calls.last().inputBox.parent, &foremost);
    // No parent is set here, so the file dialog takes the foremost window just as the message box
    // with a null parent did.
    FileDialogRequest file;
    Dialogs::fileDialog(file);
    EXPECT_EQ(calls.last().fileDialog.parent, &foremost);

    // foremost is still visible, so the box returns to main because the setting was cleared and
    // for no other reason. Clearing it also keeps the service from holding on to a local widget
    // that is about to be destroyed.
    Dialogs::setForemostWindow(nullptr);
    EXPECT_EQ(ownerOfBox(&main), &main);
}
