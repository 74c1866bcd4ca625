#pragma once

#include "ImportMaps.h"
#include "ServiceFixture.h"

// The Batch tab against the sample server: its batch folder "Batch" and error folder "Errors",
// the maps a test stores, and the requests each pass sends. Record fields 21 "Invoice Number"
// (integer) and 23 "Student Number"; master fields 31 "Student ID" and 32 "Campus".
class BatchTest : public ServiceTest {
protected:
    void SetUp() override;

    // A map reading one column per field code, with master lookups through field 31 and
    // document type 3 by default.
    static service::Hopperly_Map Map(const char* Name, int ImportType, const QStringList& RecFields);
    static void StoreMaps(std::initializer_list<service::Hopperly_Map> Maps);

    // Logs in (the first time) and runs one pass; the requests of that pass, without the poller's
    // refresh of the document types.
    QList<FakeRequest> RunPass();
    static QList<int> MethodsOf(const QList<FakeRequest>& Requests);
    // The file below the test's folder, or "<missing>".
    QByteArray Contents(const QString& Relative) const;
    service::TSourceTab& BatchTab() const { return *window->Tab(QStringLiteral("Batch")); }

    QString batchFolder;
    QString errorFolder;
};
