#pragma once

#include "ServiceFixture.h"

#include <utility>

// The client sources against the sample clients, with fields of their own in the definition lists.
class ClientSourceTest : public ServiceTest {
public:
    // Values of a tab's settings key.
    using Settings = QList<std::pair<const char*, const char*>>;

protected:
    void SetUp() override;

    // The tab's folder, created and stored, with its settings.
    QString StoreTab(const QString& Prefix, const QList<Settings>& Parts);
    // Logs in, forgets the login's requests and runs one pass.
    void LogInAndPass();
    // The requests of one method since the login.
    QList<FakeRequest> SentOf(int Method) const;
    // The methods of the requests since the login that are among Watched, in the order sent.
    QList<int> SentMethods(const QList<int>& Watched) const;
    // The Nth request of one method since the login; an empty one when there is none.
    FakeRequest Sent(int Method, int Nth = 0) const { return SentOf(Method).value(Nth); }

    qsizetype loginRequests = 0;
};

// One file through one tab: the methods it sends among those a test watches, and whether it
// leaves the folder.
struct SourceScenario {
    const char* name;
    friend void PrintTo(const SourceScenario& c, std::ostream* os) { *os << c.name; }
    const char* tab;
    QList<ClientSourceTest::Settings> settings;
    const char* file;  // below the tab's folder
    QList<int> methods;
    bool imported;
};

class SourceScenarioTest : public ClientSourceTest, public ::testing::WithParamInterface<SourceScenario> {
protected:
    // Stores the tab, writes the file, logs in, runs a pass and checks the road the file took.
    void RunScenario(const QList<int>& Watched);
};
