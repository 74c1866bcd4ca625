/*
 * Asks the user through message, input, file and print dialogs, and lets the same calls run where
 * no user is present. A request is copied, given its owner window by ownerFor, and then answered
 * by an installed responder, by a Qt dialog, or by a log line with a default or a cancel. The
 * responder comes first, whatever the mode. The table kButtonKinds drives both the buttons shown
 * and the choice of the default. Mode and responder share one mutex, while the foremost window
 * belongs to the main thread.
 */
#include "Dialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QInputDialog>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QMutex>
#include <QMutexLocker>
#include <QPrintDialog>
#include <QPrinter>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

#include <utility>

Q_LOGGING_CATEGORY(lcDialogs, "stavlin.dialogs")

namespace platform {

namespace {

// One row joins a button to its answer, its Qt counterpart and its name. A button without a row is
// neither shown nor picked as default, so a new DialogButton needs a row here, placed with the
// default order in mind.
struct ButtonKind {
    DialogButton button;
    Answer answer;
    QMessageBox::StandardButton standard;  // NoButton: Qt has none, the box gets one of ours
    // Used in the log and, with "Btn" added, as the button's object name: "YesToAll" gives
    // "YesToAllBtn".
    const char* name;
};

// In the order a box picks its default button from when the caller names none.
constexpr ButtonKind kButtonKinds[] = {
    {DialogButton::Ok, Answer::Ok, QMessageBox::Ok, "Ok"},
    {DialogButton::Yes, Answer::Yes, QMessageBox::Yes, "Yes"},
    {DialogButton::YesToAll, Answer::YesToAll, QMessageBox::YesToAll, "YesToAll"},
    {DialogButton::All, Answer::All, QMessageBox::NoButton, "All"},
    {DialogButton::Abort, Answer::Abort, QMessageBox::Abort, "Abort"},
    {DialogButton::Retry, Answer::Retry, QMessageBox::Retry, "Retry"},
    {DialogButton::Ignore, Answer::Ignore, QMessageBox::Ignore, "Ignore"},
    {DialogButton::No, Answer::No, QMessageBox::No, "No"},
    {DialogButton::NoToAll, Answer::NoToAll, QMessageBox::NoToAll, "NoToAll"},
    {DialogButton::Cancel, Answer::Cancel, QMessageBox::Cancel, "Cancel"},
    {DialogButton::Close, Answer::Close, QMessageBox::Close, "Close"},
};

// The mutex guards both fields below. It is not recursive, so no function that takes it may be
// called while it is held.
struct DialogState {
    QMutex mutex;
    Dialogs::Mode mode = Dialogs::Mode::Interactive;
    DialogResponder responder;
};

DialogState& state()
{
    static DialogState instance;
    return instance;
}

// Dialogs are asked for on the main thread only, so the foremost window needs no lock.
QPointer<QWidget>& foremostWindow()
{
    // QPointer turns null when the window is destroyed, so ownerFor never meets a dangling
    // pointer.
    static QPointer<QWidget> window;
    return window;
}

// A widget is inside itself, and a null widget is inside nothing. The climb crosses window
// borders, so a dialog owned by the window counts as inside it too.
bool isInside(const QWidget* widget, const QWidget* window)
{
    for (; widget != nullptr; widget = widget->parentWidget()) {
        if (widget == window)
            return true;
    }
    return false;
}

// The caller's parent stands when no foremost window is visible or when the parent already belongs
// to it; a nested dialog thus keeps its nearest owner. In other cases, a null parent included, the
// foremost window becomes the owner, so the dialog is not tied to a window behind it.
QWidget* ownerFor(QWidget* parent)
{
    QWidget* foremost = foremostWindow();
    if (foremost == nullptr || !foremost->isVisible() || isInside(parent, foremost))
        return parent;
    return foremost;
}

DialogResponder currentResponder()
{
    // A copy is returned so that the lock is released before the responder runs. A responder that
    // opens another dialog or calls setResponder would otherwise deadlock.
    QMutexLocker lock(&state().mutex);
    return state().responder;
}

// Widgets need a QApplication; a program built on a bare QCoreApplication can only log.
bool showsDialogs()
{
    return Dialogs::mode() == Dialogs::Mode::Interactive
        && qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

DialogButtons buttonsOf(const MessageBoxRequest& request)
{
    // A request naming no button counts as Ok alone. The box shown and the default answer both
    // read the set from here, so they cannot disagree about it.
    return request.buttons ? request.buttons : DialogButtons(DialogButton::Ok);
}

const char* answerName(Answer answer)
{
    for (const ButtonKind& kind : kButtonKinds) {
        if (kind.answer == answer)
            return kind.name;
    }
    return "None";
}

QMessageBox::Icon toQtIcon(DialogIcon icon)
{
    switch (icon) {
    case DialogIcon::Information: return QMessageBox::Information;
    case DialogIcon::Warning: return QMessageBox::Warning;
    case DialogIcon::Critical: return QMessageBox::Critical;
    case DialogIcon::Question: return QMessageBox::Question;
    case DialogIcon::None: break;
    }
    return QMessageBox::NoIcon;
}

QAbstractButton* addButton(QMessageBox& box, const ButtonKind& kind)
{
    // Qt has no standard button for All, so it is made from a text and a role. Such a button can
    // be recognised later only by its pointer, which is why the pointer is returned.
    QAbstractButton* button = kind.standard == QMessageBox::NoButton
        ? box.addButton(QCoreApplication::translate("platform::Dialogs", "&All"), QMessageBox::AcceptRole)
        : box.addButton(kind.standard);
    button->setObjectName(QLatin1String(kind.name) + QLatin1String("Btn"));
    return button;
}

Answer showMessageBox(const MessageBoxRequest& request)
{
    QMessageBox box(toQtIcon(request.icon), request.title, request.text, QMessageBox::NoButton, request.parent);
    // Texts often come from the server; markup in them must show as written.
    box.setTextFormat(Qt::PlainText);
    // A box may carry what the user must pass on (a link, a password, a file's place) or quote to
    // support: its text can be selected and copied. By mouse only, so the keys keep their buttons.
    box.setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Set before the box is shown, since changing window flags on a visible window hides it.
    if (request.topMost)
        box.setWindowFlag(Qt::WindowStaysOnTopHint);

    const DialogButtons buttons = buttonsOf(request);
    const Answer defaultAnswer = Dialogs::defaultAnswer(request);
    // For a button of our own, exec returns no usable standard code, so the answer is looked up by
    // the button clicked.
    QHash<QAbstractButton*, Answer> answers;
    for (const ButtonKind& kind : kButtonKinds) {
        if (!buttons.testFlag(kind.button))
            continue;
        QAbstractButton* button = addButton(box, kind);
        answers.insert(button, kind.answer);
        if (kind.answer == defaultAnswer)
            box.setDefaultButton(qobject_cast<QPushButton*>(button));
    }
    // The fallback below can give Cancel for a box that has no Cancel button, so callers must
    // expect it whatever they offered.
    box.exec();
    // No button pressed: the program closed the box under the user.
    return answers.value(box.clickedButton(), Answer::Cancel);
}

Answer logMessageBox(const MessageBoxRequest& request)
{
    // With nobody to ask, the answer is the one the shown box would have had as its default
    // button.
    const Answer answer = Dialogs::defaultAnswer(request);
    const bool alarming = request.icon == DialogIcon::Warning || request.icon == DialogIcon::Critical;
    // The three values are filled in by one arg call, so a "%1" inside a title or a server's text
    // stays as written instead of being taken for a place to fill.
    const QString line = QStringLiteral("Message box \"%1\": %2 (answered %3)")
                             .arg(request.title, request.text, QLatin1String(answerName(answer)));
    if (alarming)
        qCWarning(lcDialogs).noquote() << line;
    else
        qCInfo(lcDialogs).noquote() << line;
    return answer;
}

std::optional<QString> showInputBox(const InputBoxRequest& request)
{
    QInputDialog dialog(request.parent);
    dialog.setWindowTitle(request.title);
    dialog.setLabelText(request.prompt);
    dialog.setTextEchoMode(request.password ? QLineEdit::Password : QLineEdit::Normal);
    dialog.setTextValue(request.text);
    // A cancel gives nullopt, while OK on an empty field gives an empty string; callers can tell
    // the two apart.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.textValue();
}

void prepareForKind(QFileDialog& dialog, const FileDialogRequest& request)
{
    switch (request.kind) {
    case FileDialogKind::OpenFile:
        dialog.setFileMode(QFileDialog::ExistingFile);
        break;
    case FileDialogKind::OpenFiles:
        dialog.setFileMode(QFileDialog::ExistingFiles);
        break;
    case FileDialogKind::SaveFile:
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        // Qt's option is the negative of the request's field, hence the inversion.
        dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.confirmOverwrite);
        break;
    case FileDialogKind::Folder:
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly);
        break;
    }
}

// The folder itself, or the nearest one above it that is there (a file's own folder); the home
// folder when none is. Qt's dialog would open a folder it cannot find, or none given, at the
// process's working folder: wherever the program was started from, for a service the folder
// systemd chose.
QString startingFolder(const QString& folder)
{
    if (folder.isEmpty())
        return QDir::homePath();
    QFileInfo place(folder);
    // With only /data present, "/data/in/x.pdf" steps to "/data/in" and then to "/data", where it
    // stops. The root is its own parent, so without the isRoot test a root that is no folder would
    // loop forever.
    while (!place.isDir() && !place.isRoot())
        place.setFile(place.absolutePath());
    return place.isDir() ? place.absoluteFilePath() : QDir::homePath();
}

QStringList showFileDialog(const FileDialogRequest& request)
{
    QFileDialog dialog(request.parent, request.title, startingFolder(request.folder));
    prepareForKind(dialog, request);
    if (!request.filter.isEmpty())
        dialog.setNameFilter(request.filter);
    dialog.setDefaultSuffix(request.defaultSuffix);
    if (!request.fileName.isEmpty())
        dialog.selectFile(request.fileName);
    // A cancel gives an empty list, which is all a caller has to test.
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles();
}

// Common start for the short forms. askYesNo replaces the title and buttons, and messageBox may
// still replace the parent.
MessageBoxRequest TitledOkBox(DialogIcon icon, const QString& text, QWidget* parent, bool topMost)
{
    MessageBoxRequest request;
    request.title = QGuiApplication::applicationDisplayName();
    request.text = text;
    request.buttons = DialogButton::Ok;
    request.icon = icon;
    request.topMost = topMost;
    request.parent = parent;
    return request;
}

}  // namespace

// The answer asked for counts only if its button is on the box; failing that, the first row of the
// table whose button is present wins. Abort, Retry and Ignore without a usable wish give Abort,
// and Yes with No gives Yes. Ok is the last resort for a set that matches no row.
Answer Dialogs::defaultAnswer(const MessageBoxRequest& request)
{
    const DialogButtons buttons = buttonsOf(request);
    for (const ButtonKind& kind : kButtonKinds) {
        if (kind.answer == request.defaultAnswer && buttons.testFlag(kind.button))
            return kind.answer;
    }
    for (const ButtonKind& kind : kButtonKinds) {
        if (buttons.testFlag(kind.button))
            return kind.answer;
    }
    return Answer::Ok;
}

Answer Dialogs::messageBox(const MessageBoxRequest& asked)
{
    MessageBoxRequest request = asked;
    // Done before the responder is asked, so that it sees the same owner a real box would get.
    request.parent = ownerFor(asked.parent);
    if (const DialogResponder responder = currentResponder()) {
        DialogCall call;
        call.kind = DialogCall::Kind::MessageBox;
        call.messageBox = request;
        // Passed on unchecked, even if the box has no button for that answer.
        return responder(call).answer;
    }
    return showsDialogs() ? showMessageBox(request) : logMessageBox(request);
}

void Dialogs::warnTopMost(const QString& text)
{
    tellTopMost(DialogIcon::Warning, text);
}

void Dialogs::tellTopMost(DialogIcon icon, const QString& text, QWidget* parent)
{
    messageBox(TitledOkBox(icon, text, parent, true));
}

void Dialogs::tell(DialogIcon icon, const QString& text, QWidget* parent)
{
    messageBox(TitledOkBox(icon, text, parent, false));
}

bool Dialogs::askYesNo(const QString& text, QWidget* parent, bool topMost)
{
    return askYesNo(QGuiApplication::applicationDisplayName(), text, parent, topMost);
}

bool Dialogs::askYesNo(const QString& title, const QString& text, QWidget* parent, bool topMost)
{
    MessageBoxRequest request = TitledOkBox(DialogIcon::Question, text, parent, topMost);
    request.title = title;
    request.buttons = DialogButton::Yes | DialogButton::No;
    // A box closed without a click answers Cancel, which counts as no here.
    return messageBox(request) == Answer::Yes;
}

std::optional<QString> Dialogs::inputBox(const InputBoxRequest& asked)
{
    InputBoxRequest request = asked;
    request.parent = ownerFor(asked.parent);
    if (const DialogResponder responder = currentResponder()) {
        DialogCall call;
        call.kind = DialogCall::Kind::InputBox;
        call.inputBox = request;
        const DialogReply reply = responder(call);
        // Anything but Ok is a cancel, and the reply's text is then dropped.
        if (reply.answer != Answer::Ok)
            return std::nullopt;
        return reply.text;
    }
    if (showsDialogs())
        return showInputBox(request);
    qCInfo(lcDialogs).noquote() << QStringLiteral("Input box \"%1\" (%2) cancelled: no one can answer it")
                                       .arg(request.title, request.prompt);
    return std::nullopt;
}

QStringList Dialogs::fileDialog(const FileDialogRequest& asked)
{
    FileDialogRequest request = asked;
    request.parent = ownerFor(asked.parent);
    if (const DialogResponder responder = currentResponder()) {
        DialogCall call;
        call.kind = DialogCall::Kind::FileDialog;
        call.fileDialog = request;
        const DialogReply reply = responder(call);
        if (reply.answer != Answer::Ok)
            return {};
        // The paths go back as the responder gave them, not compared with the kind of dialog or
        // its filter.
        return reply.paths;
    }
    if (showsDialogs())
        return showFileDialog(request);
    qCInfo(lcDialogs).noquote() << QStringLiteral("File dialog \"%1\" cancelled: no one can answer it")
                                       .arg(request.title);
    return {};
}

bool Dialogs::printDialog(const PrintDialogRequest& asked)
{
    PrintDialogRequest request = asked;
    request.parent = ownerFor(asked.parent);
    // Tested ahead of the responder, which therefore never sees a request without a printer and
    // may be followed by the writes below.
    if (request.printer == nullptr)
        return false;
    if (const DialogResponder responder = currentResponder()) {
        DialogCall call;
        call.kind = DialogCall::Kind::PrintDialog;
        call.printDialog = request;
        const DialogReply reply = responder(call);
        // Ok without a path is a refusal as well, since the output needs a file to go to.
        if (reply.answer != Answer::Ok || reply.paths.isEmpty())
            return false;
        // A responder's yes sends the print to a PDF file at the first path; further paths are
        // ignored.
        request.printer->setOutputFormat(QPrinter::PdfFormat);
        request.printer->setOutputFileName(reply.paths.first());
        return true;
    }
    if (showsDialogs()) {
        // The dialog works on the caller's own printer, so the user's choices are found there and
        // only acceptance needs returning.
        QPrintDialog dialog(request.printer, request.parent);
        if (!request.title.isEmpty())
            dialog.setWindowTitle(request.title);
        return dialog.exec() == QDialog::Accepted;
    }
    qCInfo(lcDialogs).noquote() << QStringLiteral("Print dialog \"%1\" cancelled: no one can answer it").arg(request.title);
    return false;
}

void Dialogs::setForemostWindow(QWidget* window)
{
    // The window is watched, not owned. Null clears it, and dialogs then keep the parent their
    // caller named.
    foremostWindow() = window;
}

void Dialogs::setMode(Mode mode)
{
    QMutexLocker lock(&state().mutex);
    state().mode = mode;
}

Dialogs::Mode Dialogs::mode()
{
    QMutexLocker lock(&state().mutex);
    return state().mode;
}

DialogResponder Dialogs::setResponder(DialogResponder responder)
{
    QMutexLocker lock(&state().mutex);
    // The old responder is handed back in the same locked step, so a caller can put it back
    // afterwards; an empty one returns dialogs to the mode's own way.
    return std::exchange(state().responder, std::move(responder));
}

}  // namespace platform
