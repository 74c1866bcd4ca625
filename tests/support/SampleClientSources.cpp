/*
 * Answers an import's lookups of clients, aliases and records from fixed tables, and gives out IDs
 * for new master records. The tables chain: an alias leads to an item name, and that name with the
 * client's master record leads to the record to revise. New master records are counted but not
 * added to the tables, so a later lookup does not find them.
 */
#include "SampleClientSources.h"

#include "CommaText.h"
#include "FakeServer.h"

#include <QAtomicInt>
#include <QHash>

#include <cstdio>
#include <memory>

namespace {

constexpr int kCreateRevision = 78;
constexpr int kEnumRWFs = 135;
constexpr int kGetRecordByDTAndMDT = 186;
constexpr int kCreateMDTRecord = 110;
constexpr int kGetMDTByUDF = 162;
constexpr int kGetRecordByUDF = 214;
constexpr int kLUIAliasToName = 215;

const QHash<QString, QString> kClients = {{"12345", "901"}, {"20450", "902"}, {"Vendor100", "902"}, {"ABC", "903"}};
const QHash<QString, QString> kItems = {
    {"17AB", "2017 AB Return"}, {"17A", "2017 A Return"}, {"ENG00001", "Engagement 1"}};
// The keys must match the item names in kItems. 17AB leads over "2017 AB Return" to 7001, while
// 17A has an item but no record and so ends in 0.
const QHash<QString, QString> kRevisable = {{"2017 AB Return", "7001"}, {"Engagement 1", "7002"}};

}  // namespace

FakeReply SampleClientLookup(const FakeRequest& Request)
{
    QString value = Request.header(u"UDFValue").value_or(QString());
    // The keys of kClients have no dashes, so "12-345" finds 901 with this header and gives 0
    // without it.
    if (Request.header(u"Hopperly_IgnoreDashes") == u"1")
        value.remove(u'-');
    return FakeReply::ok(kClients.value(value, QStringLiteral("0")));
}

FakeReply SampleClientRecordToRevise(const FakeRequest& Request)
{
    const QStringList params = Request.postParams();
    // The client is checked first, so the same item asked for under 902 gives 0.
    const bool client901 = params.value(2) == u"901";
    return FakeReply::ok(client901 ? kRevisable.value(params.value(1), QStringLiteral("0")) : QStringLiteral("0"));
}

FakeReply SampleClientRevision(const FakeRequest& Request)
{
    // A person trying the import service watches for this line.
    std::printf("revision: record %s, file %s, %lld bytes\n", qPrintable(Request.header(u"ID").value_or(QString())),
                qPrintable(Request.header(u"Filename").value_or(QString())), static_cast<long long>(Request.body.size()));
    std::fflush(stdout);
    return FakeReply::ok();
}

QList<QStringList> SampleClientRecordFields()
{
    return {{"41", "Tax Year", "0"}, {"42", "Form Code", "0"}, {"43", "Engagement", "4"}, {"44", "Filing Year", "1"}};
}

QList<QStringList> SampleClientMasterFields()
{
    return {{"31", "Client Number", "0"}, {"32", "Client Number 2", "0"}};
}

void ServeSampleClientSources(FakeServer& server)
{
    server.respond(kGetMDTByUDF, SampleClientLookup);
    // The counter is held by pointer because the responder cannot change a member it captured by
    // value, and copies of the responder go on sharing one count. It starts at 949 as 1 is added
    // to the old value: the first ID is 950.
    auto nextClient = std::make_shared<QAtomicInt>(949);
    server.respond(kCreateMDTRecord, [nextClient](const FakeRequest& request) {
        const QString id = QString::number(nextClient->fetchAndAddOrdered(1) + 1);
        // The caller chooses the form of the reply: the bare ID, or a list whose second item is
        // itself a list of ID and name.
        if (request.header(u"ReturnID") == u"1")
            return FakeReply::ok(id);
        return FakeReply::ok(WriteCommaText({QStringLiteral("0"), WriteCommaText({id, QStringLiteral("new client")})}));
    });
    server.reply(kEnumRWFs, FakeReply::ok(WriteListReply({{"1", "Intake"}, {"2", "Review"}})));
    server.respond(kGetRecordByDTAndMDT, [](const FakeRequest& request) {
        const bool invoicesOf901 = request.header(u"DT") == u"3" && request.header(u"MDT") == u"901";
        return FakeReply::ok(invoicesOf901 ? QStringLiteral("7101") : QString());
    });
    server.respond(kLUIAliasToName, [](const FakeRequest& request) {
        // The alias is the second parameter. An unknown one gets the character of code 1, so the
        // reply is not empty.
        return FakeReply::ok(kItems.value(request.postParams().value(1), QStringLiteral("\x01")));
    });
    server.respond(kGetRecordByUDF, SampleClientRecordToRevise);
    server.respond(kCreateRevision, SampleClientRevision);
}
