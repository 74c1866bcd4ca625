#pragma once

#include "SavedSearches.h"
#include "SearchFixture.h"

#include "SVTKWProfiles.h"

namespace searchtest {

// The saved searches over the fake main window, their folder a fresh one of the test's.
class SavedSearchesTest : public SearchTest {
protected:
    void SetUp() override
    {
        SearchTest::SetUp();
        CurrentProfile = {};
        CurrentProfile.SavedSearchDir = makeFolder(QStringLiteral("ss")) + u'/';
        saved = std::make_unique<TSavedSearches>(*context, search->Query);
    }
    void TearDown() override
    {
        saved.reset();
        CurrentProfile = {};
        SearchTest::TearDown();
    }

    QString put(const QString& Name, const QByteArray& Bytes)
    {
        return writeFile(QStringLiteral("ss/") + Name, Bytes);
    }

    std::unique_ptr<TSavedSearches> saved;
};

}  // namespace searchtest
