#pragma once

#include <QFlags>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QPrinter;
class QWidget;

namespace platform {

// Answers carry the window framework's modal-result values, so callers can compare
// them with the kit's mrOk, mrYes ... directly.
enum class Answer : int {
    None = 0,
    Ok = 1,
    Cancel = 2,
    Abort = 3,
    Retry = 4,
    Ignore = 5,
    Yes = 6,
    No = 7,
    All = 8,
    NoToAll = 9,
    YesToAll = 10,
    Close = 11,
};

enum class DialogButton : unsigned {
    Ok = 1u << 0,
    Cancel = 1u << 1,
    Abort = 1u << 2,
    Retry = 1u << 3,
    Ignore = 1u << 4,
    Yes = 1u << 5,
    No = 1u << 6,
    All = 1u << 7,
    NoToAll = 1u << 8,
    YesToAll = 1u << 9,
    Close = 1u << 10,
};
Q_DECLARE_FLAGS(DialogButtons, DialogButton)

enum class DialogIcon { None, Information, Warning, Critical, Question };

struct MessageBoxRequest {
    QString title;
    QString text;
    DialogButtons buttons = DialogButton::Ok;
    DialogIcon icon = DialogIcon::None;
    // The answer Enter gives. Answer::None, or an answer whose button the box lacks, gives the
    // first of its buttons in the order Ok, Yes, YesToAll, All, Abort, Retry, Ignore, No, NoToAll,
    // Cancel, Close. No buttons at all means Ok.
    Answer defaultAnswer = Answer::None;
    bool topMost = false;
    QWidget* parent = nullptr;
};

struct InputBoxRequest {
    QString title;
    QString prompt;
    QString text;  // initial text of the edit
    bool password = false;
    QWidget* parent = nullptr;
};

enum class FileDialogKind { OpenFile, OpenFiles, SaveFile, Folder };

struct FileDialogRequest {
    FileDialogKind kind = FileDialogKind::OpenFile;
    QString title;
    QString folder;    // initial folder, else the nearest one above it, else the home folder
    QString fileName;  // initial file name
    // Filters in Qt's form, e.g. "Text files (*.txt);;All files (*)".
    QString filter;
    QString defaultSuffix;
    bool confirmOverwrite = true;
    QWidget* parent = nullptr;
};

struct PrintDialogRequest {
    QString title;
    QPrinter* printer = nullptr;  // set up as the user chooses
    QWidget* parent = nullptr;
};

// What a responder gives back for one dialog. Only the member that fits the request is read:
// `answer` for a message box (and Ok/Cancel for the others), `text` for an input box,
// `paths` for a file or folder dialog, and for a print dialog the PDF file the job goes to.
struct DialogReply {
    Answer answer = Answer::Ok;
    QString text;
    QStringList paths;
};

// One dialog as it was asked for, whatever its kind.
struct DialogCall {
    enum class Kind { MessageBox, InputBox, FileDialog, PrintDialog } kind = Kind::MessageBox;
    MessageBoxRequest messageBox;
    InputBoxRequest inputBox;
    FileDialogRequest fileDialog;
    PrintDialogRequest printDialog;
};

using DialogResponder = std::function<DialogReply(const DialogCall&)>;

// Every message box, input box and file or folder dialog of the suite goes through here, so that
// tests can answer them, and a program without a screen can turn them into log lines. Dialogs are
// asked for on the main thread only; the responder runs there.
//
// Log lines go to the category "stavlin.dialogs": boxes with a warning or critical icon at warning
// level, the rest at info level.
class Dialogs {
public:
    enum class Mode {
        Interactive,  // real Qt dialogs; without a QApplication it acts as Headless
        Headless,     // boxes become log lines and give their default answer; dialogs are cancelled
    };

    // The text shows as plain text: markup in a server's message is not interpreted.
    static Answer messageBox(const MessageBoxRequest& request);

    // The answer a box gives when Enter is pressed: `defaultAnswer` when the box has that button,
    // else its first button in the order Ok, Yes, YesToAll, All, Abort, Retry, Ignore, No,
    // NoToAll, Cancel, Close.
    static Answer defaultAnswer(const MessageBoxRequest& request);

    // The common failure box of the suite: top-most, without owner, a warning icon, one OK button,
    // captioned with the application's title: QGuiApplication::applicationDisplayName(), which the
    // program sets to its edition's title (Qt falls back to the application name).
    static void warnTopMost(const QString& text);
    // The same box with the icon asked for, over the given window.
    static void tellTopMost(DialogIcon icon, const QString& text, QWidget* parent = nullptr);
    // The same box kept with its window rather than above every other.
    static void tell(DialogIcon icon, const QString& text, QWidget* parent);
    // The titled question with Yes and No; true when the answer is Yes.
    static bool askYesNo(const QString& text, QWidget* parent, bool topMost = false);
    // The same question under a title of the caller's own.
    static bool askYesNo(const QString& title, const QString& text, QWidget* parent, bool topMost);

    // The text entered, or nothing when the user cancelled.
    static std::optional<QString> inputBox(const InputBoxRequest& request);

    // The chosen paths (one for OpenFile, SaveFile and Folder), or none when the user cancelled.
    static QStringList fileDialog(const FileDialogRequest& request);

    // The printer to print on: true when the user chose to print, the printer then set up as
    // chosen. A responder's Ok sends the job to the PDF file named first in its paths; an Ok
    // without a path is a cancel, so no test ever prints on a real printer.
    static bool printDialog(const PrintDialogRequest& request);

    static void setMode(Mode mode);
    static Mode mode();

    // While `window` shows, every box and dialog whose owner lies outside it is owned by it
    // instead, so it shows above it: a window that stays on top of the others (the login dialog)
    // would otherwise cover the boxes it leads to and look frozen. nullptr, or the window going
    // away, ends it.
    static void setForemostWindow(QWidget* window);

    // Installs a responder that answers every dialog instead of the user; an empty responder
    // gives the dialogs back to the mode. The previous responder is returned.
    static DialogResponder setResponder(DialogResponder responder);
};

}  // namespace platform

Q_DECLARE_OPERATORS_FOR_FLAGS(platform::DialogButtons)
