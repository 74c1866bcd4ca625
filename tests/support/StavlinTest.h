#pragma once

#include "DialogRecorder.h"

#include <QByteArray>
#include <QDir>
#include <QList>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

// The base of every test that touches files, settings or dialogs. Each test gets a temporary
// folder of its own, and from the making of its fixture to its end the settings store, the data,
// cache, state and runtime folders, the temp folder and the home all point inside it:
//   <folder>/config, data, cache, state, runtime (mode 0700), tmp, home, and files for the test's own.
// Helper programs the code starts that would outlive the test (the MIME database update, the
// desktop's opener) are found first as programs that do nothing, in a folder that outlives every
// test of the program.
// Every dialog is answered by `dialogs` instead of blocking the test. Each test starts with the
// arrow cursor, whatever cursor a test before it left.
class StavlinTest : public ::testing::Test {
protected:
    StavlinTest();
    ~StavlinTest() override;
    void SetUp() override;

    // The folder for the test's own files.
    QDir files() const;
    QString filePath(const QString& relative) const;
    // Writes the file below files(), creating missing folders, and gives its full path.
    QString writeFile(const QString& relative, const QByteArray& bytes) const;
    QString makeFolder(const QString& relative) const;
    // Writes a file below files() whose relative path is given in bytes, its folders made as
    // needed: a name of another code page, not valid UTF-8, has no QString that leads to it. What
    // it made is removed as the test ends (Qt's removal cannot see such names). Gives the path.
    QByteArray writeFileAtBytes(const QByteArray& relative, const QByteArray& bytes);
    // Makes a named pipe below files(), its folder made as needed, and gives its path.
    QString makePipe(const QString& relative) const;
    // A folder below files() made the desktop's documents folder for this test.
    QString makeDocumentsFolder(const QString& relative = QStringLiteral("Documents")) const;
    static QByteArray readFile(const QString& path);

    DialogRecorder dialogs;

private:
    struct SavedVariable {
        const char* name;
        std::optional<QByteArray> value;
    };

    // Empty when every folder and variable points into the test's folder.
    QString redirectIntoRoot();
    void redirect(const char* variable, const QString& value);

    QTemporaryDir root_;
    // What writeFileAtBytes made, in order.
    QList<QByteArray> madeAtBytes_;
    QList<SavedVariable> saved_;
    QString rootError_;
};
