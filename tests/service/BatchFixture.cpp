/*
 * Prepares a batch import test and reports what its passes send. SetUp puts the sample replies,
 * folders and settings in place, and a test then stores its maps before calling RunPass. RunPass
 * reads the server's running request log, and MethodsOf reduces its result to method numbers for
 * comparing whole chains.
 */
#include "BatchFixture.h"

#include "CommaText.h"
#include "SampleBatchImport.h"
#include "SampleClientSources.h"

#include <QFile>

using namespace service;

void BatchTest::SetUp()
{
    ServiceTest::SetUp();
    StoreLogin();
    ServeSampleClientSources(server);
    ServeSampleBatchImport(server);
    server.respond(10, [](const FakeRequest& Request) {
        // Type 2 gets the master fields; a request with another type, or without the header, gets
        // the record fields.
        if (Request.header(u"FilterToType") == u"2")
            return FakeReply::ok(WriteListReply({{"31", "Student ID", "0"}, {"32", "Campus", "0"}}));
        return FakeReply::ok(WriteListReply({{"21", "Invoice Number", "1"}, {"23", "Student Number", "0"}}));
    });
    batchFolder = makeFolder(QStringLiteral("Batch"));
    errorFolder = makeFolder(QStringLiteral("Errors"));
    SetSetting({}, QStringLiteral("Dir"), batchFolder);
    SetSetting({}, QStringLiteral("ErrDir"), errorFolder);
}

Hopperly_Map BatchTest::Map(const char* Name, int ImportType, const QStringList& RecFields)
{
    Hopperly_Map map;
    map.Name = QString::fromLatin1(Name);
    map.ImportType = ImportType;
    map.FieldMapType = fmtUDF;
    map.RecFields = RecFields;
    map.MDTLookup_UDF = 31;
    map.DT = 3;
    return map;
}

void BatchTest::StoreMaps(std::initializer_list<Hopperly_Map> Maps)
{
    Hopperly_Maps table;
    for (const Hopperly_Map& map : Maps)
        table.Append(map);
    SaveMaps(Key(), TMapTable::Batch, table);
}

QList<FakeRequest> BatchTest::RunPass()
{
    if (!window)
        LogIn();
    // Counted after the login, so that the login's own requests stay out of the result.
    const qsizetype before = server.requests().size();
    Pass();
    QList<FakeRequest> requests;
    for (const FakeRequest& request : server.requests().mid(before)) {
        if (request.method != 47)
            requests.append(request);
    }
    return requests;
}

QList<int> BatchTest::MethodsOf(const QList<FakeRequest>& Requests)
{
    QList<int> methods;
    for (const FakeRequest& request : Requests)
        methods.append(request.method);
    return methods;
}

QByteArray BatchTest::Contents(const QString& Relative) const
{
    QFile file(files().filePath(Relative));
    // A file that exists but is empty gives empty bytes, so a test can tell it from one that
    // cannot be opened.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}
