#pragma once

#include "StavlinTest.h"

#include <QString>

#include <utility>

// The base of the client's tests: for the test's duration the application goes by the client's
// title (Tutorvale unless the fixture names another), and the session's profiles, the client's
// configuration and the date and number formats start and end as a fresh start has them.
class ClientTest : public StavlinTest {
protected:
    explicit ClientTest(QString Title = QStringLiteral("Tutorvale")) : title_(std::move(Title)) {}

    void SetUp() override;
    void TearDown() override;

private:
    static void ResetSession();

    QString title_;
    QString savedTitle_;
};
