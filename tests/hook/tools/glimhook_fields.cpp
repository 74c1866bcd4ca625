// A window of another program for the hook's tests, on the X display with accessibility on: two
// line edits with known text, a password edit and a label at known places, and no window frame,
// so they stay where they were put.
//
// Prints "ready" and then one line per widget, "<name> <x> <y>" with its centre on the screen,
// once the window is shown; "caret <name> <n>" whenever a line edit's caret moves. Reads "end" on
// its input when that is not a terminal: the caret of every line edit goes to the end of its text. "--at X Y" puts the
// window elsewhere than at (40, 40).

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <cstdio>
#include <unistd.h>

namespace {

void Say(const QString& line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

QLineEdit* AddLineEdit(QWidget* window, const char* name, const char* text, int top)
{
    auto* edit = new QLineEdit(QString::fromUtf8(text), window);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setGeometry(20, top, 240, 30);
    QObject::connect(edit, &QLineEdit::cursorPositionChanged, edit,
                     [edit](int, int now) { Say(QStringLiteral("caret %1 %2").arg(edit->objectName()).arg(now)); });
    return edit;
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "xcb");
    qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    QApplication app(argc, argv);

    QWidget window(nullptr, Qt::FramelessWindowHint);
    const QStringList arguments = app.arguments();
    const qsizetype at = arguments.indexOf(QStringLiteral("--at"));
    const QPoint origin = at > 0 && at + 2 < arguments.size()
                              ? QPoint(arguments[at + 1].toInt(), arguments[at + 2].toInt())
                              : QPoint(40, 40);
    window.setGeometry(QRect(origin, QSize(300, 220)));
    const QList<QLineEdit*> edits = {AddLineEdit(&window, "LineEdit", "Invoice 12345", 20),
                                     AddLineEdit(&window, "MarkerEdit", "Marker 999", 60)};
    QLineEdit* password = AddLineEdit(&window, "PasswordEdit", "secret", 100);
    password->setEchoMode(QLineEdit::Password);
    auto* label = new QLabel(QStringLiteral("A plain label"), &window);
    label->setObjectName(QStringLiteral("Label"));
    label->setGeometry(20, 140, 240, 30);

    // Commands come from the test through a pipe; a person's terminal sends none.
    QSocketNotifier commands(STDIN_FILENO, QSocketNotifier::Read);
    commands.setEnabled(!isatty(STDIN_FILENO));
    QObject::connect(&commands, &QSocketNotifier::activated, &app, [&] {
        char line[64] = {};
        const ssize_t size = read(STDIN_FILENO, line, sizeof line - 1);
        if (size <= 0) {
            commands.setEnabled(false);
            return;
        }
        if (QByteArray(line).trimmed() == "end") {
            for (QLineEdit* edit : edits)
                edit->setCursorPosition(int(edit->text().size()));
        }
    });

    window.show();
    QTimer exposed;
    QObject::connect(&exposed, &QTimer::timeout, &app, [&] {
        if (window.windowHandle() == nullptr || !window.windowHandle()->isExposed())
            return;
        exposed.stop();
        Say(QStringLiteral("ready"));
        for (QWidget* widget : std::initializer_list<QWidget*>{edits[0], edits[1], password, label}) {
            const QPoint centre = widget->mapToGlobal(widget->rect().center());
            Say(QStringLiteral("%1 %2 %3").arg(widget->objectName()).arg(centre.x()).arg(centre.y()));
        }
    });
    exposed.start(20);
    return app.exec();
}
