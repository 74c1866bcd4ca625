#include "GlimhookSamples.h"

#include "CommaText.h"
#include "FakeServer.h"
#include "SVTKWDecs.h"

#include <QStringList>

namespace {

constexpr int kCriteriaSlot = 21;
constexpr int kMDTRecordsSlot = 14;

// The value of the first field block of a query list, "" without one.
QString LookedUpValue(const QStringList& QueryParams)
{
    return QueryParams.value(kCriteriaSlot).split(QStringLiteral("\r\n")).value(2);
}

QStringList RecordRow(const QString& ID, const QString& Title, const QString& Filename)
{
    QStringList row = {ID, QStringLiteral("3\x01\"Invoices\"\x01\"\"\x01\x01\x01"), Title, Filename};
    while (row.size() < 16)
        row.append(QString());
    return row;
}

// A list reply: the container, no field columns, the rows, the search time.
FakeReply ListReply(const QList<QStringList>& Rows)
{
    QStringList items = {QStringLiteral("0"), QString()};
    for (const QStringList& row : Rows)
        items.append(WriteCommaText(row));
    items.append(QStringLiteral("0.012"));
    return FakeReply::ok(WriteCommaText(items));
}

FakeReply RecordsList(const FakeRequest& Request)
{
    const QStringList params = Request.postParams();
    const QString value = LookedUpValue(params);
    if (value == u"none")
        return ListReply({});
    if (value == u"12345")
        return ListReply({RecordRow(QStringLiteral("12345"), QStringLiteral("Invoice 12345"),
                                    QStringLiteral("Glimhook sample.txt"))});
    if (!params.value(kMDTRecordsSlot).isEmpty())
        return ListReply({RecordRow(QStringLiteral("2001"), QStringLiteral("Transcript"), QStringLiteral("t.txt")),
                          RecordRow(QStringLiteral("2002"), QStringLiteral("Application"), QString())});
    return ListReply({RecordRow(QStringLiteral("3001"), QStringLiteral("Letter"), QStringLiteral("l.txt")),
                      RecordRow(QStringLiteral("3002"), QStringLiteral("Memo"), QStringLiteral("m.txt")),
                      RecordRow(QStringLiteral("3003"), QStringLiteral("Note"), QString())});
}

}  // namespace

void ScriptGlimhookSamples(FakeServer& Server)
{
    Server.respond(TKWMethod::MethodGetMDTByUDF, [](const FakeRequest& Request) {
        return FakeReply::ok(Request.header(u"UDFValue").value_or(QString()) == u"none" ? "0" : "1001");
    });
    Server.respond(TKWMethod::MethodGetRecordsList, RecordsList);
    Server.reply(TKWMethod::MethodGetDocument,
                 FakeReply::ok("A document the Glimhook lookup opened.\n")
                     .header(QStringLiteral("Filename"), QStringLiteral("Glimhook sample.txt")));
    Server.reply(TKWMethod::MethodEnumUDFs, FakeReply::ok(WriteListReply({{"71", "Invoice Number", "0", "", "", ""},
                                                                          {"72", "Student ID", "1", "0", "99999", ""},
                                                                          {"73", "Date Received", "2", "", "", ""}})));
}
