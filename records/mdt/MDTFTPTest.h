#pragma once

#include <QString>

#include <chrono>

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

// Writes "<title> FTP Transfer Test [<time>].txt" into the working folder's "Docs", uploads it
// under its own name into the account's folder and deletes it once it arrived; a failed test
// leaves the file.
TMDTFTPTestResult RunFTPTransferTest(const TMDTFTPTest& Test);
