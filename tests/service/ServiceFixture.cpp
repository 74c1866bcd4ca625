/*
 * Runs the service window inside a test, with a fake server, an in-memory keyring and a test-local
 * settings store around it. SetUp puts the keyring in place and scripts the server's replies; a
 * test then stores login values and folders, opens a window, logs in, and reads the result from
 * the window's lists or from the requests the server recorded. TearDown takes this apart again,
 * window first.
 */
#include "ServiceFixture.h"

#include "CommaText.h"
#include "SVTKWFiles.h"
#include "SVTKWRegistry.h"
#include "ServiceSettings.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QFile>
#include <QTreeWidget>

QStringList ListCaptions(const QTreeWidget* List)
{
    QStringList captions;
    for (int i = 0; i < List->topLevelItemCount(); ++i)
        captions.append(List->topLevelItem(i)->text(0));
    return captions;
}

QStringList TabStops(QWidget* Window)
{
    QStringList stops;
    // The focus chain is a ring, so the walk ends when it comes back to Window, which is not
    // listed itself.
    for (QWidget* at = Window->nextInFocusChain(); at != Window; at = at->nextInFocusChain()) {
        // Qt::TabFocus is one bit of the policy, so StrongFocus and WheelFocus pass too. Names
        // with "qt_" belong to Qt's own inner widgets.
        if ((at->focusPolicy() & Qt::TabFocus) && !at->objectName().isEmpty() && !at->objectName().startsWith(u"qt_"))
            stops.append(at->objectName());
    }
    return stops;
}

void ServiceTest::SetUp()
{
    StavlinTest::SetUp();
    platform::setSecretStore(&keyring);
    ExeVersion = {7, 2, 15, 3001};
    ScriptSampleServiceData(server);
    // Built per test because the login items carry the port of this test's server.
    server.reply(2, FakeReply::ok(WriteCommaText(SampleServiceLoginItems(server.port()))));
}

void ServiceTest::TearDown()
{
    // Destroying the window saves its settings, so it must go while the keyring and the base
    // fixture's folders are still there.
    window.reset();
    platform::setSecretStore(nullptr);
    StavlinTest::TearDown();
}

QString ServiceTest::Key(const QString& SubKey)
{
    const QString root = service::TitleKey(QString::fromLatin1(kTitle));
    return SubKey.isEmpty() ? root : root + u'\\' + SubKey;
}

QString ServiceTest::Setting(const QString& SubKey, const QString& Name)
{
    return TKWRegGetValueString(platform::RegistryRoot::CurrentUser, Key(SubKey), Name);
}

void ServiceTest::SetSetting(const QString& SubKey, const QString& Name, const QString& Value)
{
    TKWRegSetValueString(platform::RegistryRoot::CurrentUser, Key(SubKey), Name, Value);
}

void ServiceTest::StoreLogin()
{
    SetSetting({}, QStringLiteral("Server"), QStringLiteral("127.0.0.1:") + QString::number(server.port()));
    SetSetting({}, QStringLiteral("DB"), QStringLiteral("Records"));
    SetSetting({}, QStringLiteral("UN"), QStringLiteral("importer"));
    keyring.secrets[{QString::fromLatin1(kTitle), QStringLiteral("Pwd")}] = QStringLiteral("s3cret");
}

QString ServiceTest::StoreFileFolder()
{
    const QString folder = makeFolder(QStringLiteral("Scans"));
    SetSetting(QStringLiteral("File"), QStringLiteral("Dir"), folder);
    return folder;
}

QString ServiceTest::WriteOldFile(const QString& Relative, const QByteArray& Bytes, std::chrono::seconds Age)
{
    const QString path = writeFile(Relative, Bytes);
    QFile file(path);
    // setFileTime needs an open file, and ReadWrite opens it without truncating the bytes just
    // written.
    file.open(QIODevice::ReadWrite);
    file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-Age.count()), QFileDevice::FileModificationTime);
    return path;
}

void ServiceTest::AppendOld(const QString& Path, const QByteArray& Bytes)
{
    QFile file(Path);
    ASSERT_TRUE(file.open(QIODevice::Append));
    ASSERT_EQ(file.write(Bytes), Bytes.size());
    // Bytes still in the buffer would be written on close and set the modification time back to
    // now, so they go out first.
    ASSERT_TRUE(file.flush());
    file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-60), QFileDevice::FileModificationTime);
}

service::TMainFrm& ServiceTest::OpenWindow()
{
    window = std::make_unique<service::TMainFrm>(service::TServiceRun{QString::fromLatin1(kTitle), true, true});
    return *window;
}

service::TMainFrm& ServiceTest::OpenDesktopWindow()
{
    window = std::make_unique<service::TMainFrm>(service::TServiceRun{QString::fromLatin1(kTitle), false, false});
    return *window;
}

void ServiceTest::LogIn()
{
    if (!window)
        OpenWindow();
    window->AutoLogin();
    // The status panel shows while the login chain runs; its end hides it.
    QElapsedTimer guard;
    guard.start();
    // isVisibleTo asks about the panel relative to the window, so it works for a window that is
    // not on screen. After 20 seconds the wait ends without failing the test.
    while (window->StatusPanel->isVisibleTo(window.get()) && guard.elapsed() < 20'000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

QList<FakeRequest> ServiceTest::Of(const QList<FakeRequest>& Requests, int Method)
{
    QList<FakeRequest> of;
    for (const FakeRequest& request : Requests) {
        if (request.method == Method)
            of.append(request);
    }
    return of;
}

QString ServiceTest::OutcomeOf(const QString& FileName) const
{
    for (int i = 0; i < window->OutcomesLV->topLevelItemCount(); ++i) {
        // Column 2 holds the file name and column 3 the outcome; with several rows for one file,
        // the topmost one counts.
        if (const QTreeWidgetItem* row = window->OutcomesLV->topLevelItem(i); row->text(2) == FileName)
            return row->text(3);
    }
    return {};
}

QList<int> ServiceTest::Methods() const
{
    QList<int> methods;
    for (const FakeRequest& request : server.requests())
        methods.append(request.method);
    return methods;
}

std::unique_ptr<QTimer> ServiceTest::StopWhenReached(std::shared_ptr<const std::atomic<bool>> Reached, FakeGate Answer)
{
    auto watcher = std::make_unique<QTimer>();
    // The window is the connection's context, so one must be open here, and destroying it ends the
    // calls.
    QObject::connect(watcher.get(), &QTimer::timeout, window.get(), [this, Reached, Answer] {
        if (*Reached) {
            // The stop is asked for before the answer is let go; the other way round, the request
            // could finish first.
            window->RequestStop();
            Answer.open();
        }
    });
    watcher->start(10);
    return watcher;
}
