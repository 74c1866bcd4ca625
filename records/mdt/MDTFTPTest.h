#pragma once

#include <QString>

#include <chrono>
#include <functional>

class QObject;

// One upload of a small text file to the FTP server an MDT's documents are transferred to, to
// show that the settings work. Plain FTP, as the server's own transfer speaks it.
struct TMDTFTPTest {
    QString Host;
    int Port = 21;
    bool Passive = false;
    QString UserName;
    QString Password;
    // A silent host ends the test instead of hanging the window.
    std::chrono::seconds Timeout{20};
};

struct TMDTFTPTestResult {
    QString FileName;  // the test file's name
    QString Error;     // empty on success
};

// Writes "<title> FTP Transfer Test [<time>].txt" into the working folder's "Docs" and uploads it
// under its own name into the account's folder on one of the kit's worker threads, so the window
// that asked stays responsive; the application shows the busy cursor until the upload has ended.
// Done then runs on the main thread, unless Context is gone by then. The file is deleted once it
// arrived, whether Context is still there or not; a failed test leaves it.
void StartFTPTransferTest(const TMDTFTPTest& Test, QObject* Context,
                          std::function<void(const TMDTFTPTestResult&)> Done);
