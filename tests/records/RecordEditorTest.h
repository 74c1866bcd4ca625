#pragma once

#include "SVRecordUI.h"
#include "SVTP.h"

#include "FakeServer.h"
#include "StavlinTest.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

// An administration window (a record's editor, a list, a picker) against the fake server: the
// main window it is placed on (its children go with it after each test), the caller's request
// component connected to the server, and an editor's OK pressed as a user would.
class RecordEditorTest : public StavlinTest {
protected:
    static constexpr int kEditorWait = 20'000;  // ms; a guard against a hang, never a measure

    void SetUp() override
    {
        StavlinTest::SetUp();
        QApplication::setApplicationDisplayName(QStringLiteral("Tutorvale"));
        owner = std::make_unique<QWidget>();
        owner->setObjectName(QStringLiteral("MainFrm"));
        caller.Server.Server = QStringLiteral("127.0.0.1");
        caller.Server.Port = server.port();
    }

    void TearDown() override
    {
        owner.reset();
        StavlinTest::TearDown();
    }

    // OK, and the request the modify sent once `answered` holds; nothing when a check stopped it
    // (Cancel keeps its caption).
    std::optional<FakeRequest> PressModify(TSVRecordUIFrm& Editor, TKWMethod Modify, const std::function<bool()>& Answered)
    {
        const qsizetype before = server.requestsFor(Modify).size();
        Editor.OKBtn->click();
        if (Editor.CancelBtn->text() != u"Close")
            return std::nullopt;
        EXPECT_TRUE(QTest::qWaitFor(Answered, kEditorWait));
        return server.requestsFor(Modify).value(before);
    }

    FakeServer server;
    TSVTP caller;
    std::unique_ptr<QWidget> owner;
};
