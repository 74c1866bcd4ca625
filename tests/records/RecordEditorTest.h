#pragma once

#include "SVRecordUI.h"
#include "SVTKWProfiles.h"
#include "SVTP.h"

#include "FakeServer.h"
#include "StavlinTest.h"

#include <QApplication>
#include <QList>
#include <QPushButton>
#include <QTest>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

// An administration window (a record's editor, a list, a picker) against the fake server: the
// main window it is placed on (its children go with it after each test), a session without rights
// (CurrentProfile empty at the start and the end), the caller's request component connected to the
// server, and an editor's OK pressed as a user would.
class RecordEditorTest : public StavlinTest {
protected:
    static constexpr int kEditorWait = 20'000;  // ms; a guard against a hang, never a measure

    void SetUp() override
    {
        StavlinTest::SetUp();
        QApplication::setApplicationDisplayName(QStringLiteral("Tutorvale"));
        CurrentProfile = {};
        owner = std::make_unique<QWidget>();
        owner->setObjectName(QStringLiteral("MainFrm"));
        caller.Server.Server = QStringLiteral("127.0.0.1");
        caller.Server.Port = server.port();
    }

    void TearDown() override
    {
        owner.reset();
        CurrentProfile = {};
        StavlinTest::TearDown();
    }

    // The ID and action of each reply a record component reported.
    using Replies = QList<std::pair<int, TSVAction>>;
    // Collects the component's completions and, when Failures is given, its failures (otherwise a
    // failure goes the component's own way).
    template <typename Component>
    static void CollectReplies(Component& Record, Replies& Completions, Replies* Failures = nullptr)
    {
        Record.OnComplete = [&Completions](const QString&, const QStringList&, int ID, TSVAction Action) {
            Completions.append({ID, Action});
        };
        if (Failures)
            Record.OnFailure = [Failures](const QString&, int, int ID, TSVAction Action) { Failures->append({ID, Action}); };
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
