#pragma once

#include "FakeServer.h"
#include "MemorySecretStore.h"
#include "Keyring.h"
#include "MainFrm.h"
#include "SampleServiceData.h"
#include "StavlinTest.h"

#include <QDateTime>

#include <atomic>
#include <chrono>
#include <memory>

class QTimer;
class QTreeWidget;

// The texts of a flat list's entries, in order.
QStringList ListCaptions(const QTreeWidget* List);
// The names of the named controls Tab stops at in Window, in the order it stops, whether or not
// they are shown now.
QStringList TabStops(QWidget* Window);

// The service window against the fake server, with its settings store, keyring and folders in the
// test's own temporary folder. The window runs as the service does: no screen, boxes as lines.
class ServiceTest : public StavlinTest {
protected:
    static constexpr const char* kTitle = "Hopperly Test";

    void SetUp() override;
    void TearDown() override;

    // "Software\Tolvaine\Hopperly Test" and a value below it.
    static QString Key(const QString& SubKey = {});
    static QString Setting(const QString& SubKey, const QString& Name);
    static void SetSetting(const QString& SubKey, const QString& Name, const QString& Value);

    // The login values of a configured service (server, database, user name) and its password in
    // the keyring.
    void StoreLogin();
    // The File tab's folder, "Scans", created.
    QString StoreFileFolder();
    // Writes a file below files() changed Age ago (a minute is old enough for the default poll
    // interval).
    QString WriteOldFile(const QString& Relative, const QByteArray& Bytes = "%PDF-1.4 sample",
                         std::chrono::seconds Age = std::chrono::minutes(1));
    // Appends Bytes to the file at Path, which is then as old as WriteOldFile makes one.
    static void AppendOld(const QString& Path, const QByteArray& Bytes);

    service::TMainFrm& OpenWindow();
    // The window a person runs with --foreground: boxes rather than the service's journal lines.
    service::TMainFrm& OpenDesktopWindow();
    // Runs the first activation's login and waits until its chain has ended: the settings
    // loaded, or a box or log line instead.
    void LogIn();
    void Pass() { window->IntervalTimerTimer(); }
    // Stops the service as systemd would: the window is destroyed and saves its settings.
    void Stop() { window.reset(); }
    // Asks the window to stop once Reached says the server holds the request, then lets Answer
    // go: the stop comes while a request waits for its answer. It watches while the timer lives.
    std::unique_ptr<QTimer> StopWhenReached(std::shared_ptr<const std::atomic<bool>> Reached, FakeGate Answer);
    QList<int> Methods() const;
    // What the list under the tabs says became of the file of that name, newest first; "" when
    // it is not listed.
    QString OutcomeOf(const QString& FileName) const;
    // The requests of one method, in the order they came.
    static QList<FakeRequest> Of(const QList<FakeRequest>& Requests, int Method);

    FakeServer server;
    MemorySecretStore keyring;
    std::unique_ptr<service::TMainFrm> window;
};
