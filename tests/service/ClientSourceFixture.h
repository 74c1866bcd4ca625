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
    // The methods asked since the login, in order, of those in Of.
    QList<int> SentMethods(const QList<int>& Of) const;

    qsizetype loginRequests = 0;
};
