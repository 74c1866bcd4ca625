#include "GlimhookSamples.h"

#include "CommaText.h"
#include "FakeServer.h"
#include "SVTKWDecs.h"

#include <QStringList>

namespace {

constexpr int kCriteriaSlot = 21;
// The record field of the Glimhook's sample lookup "Invoice Number", which no sample record has.
constexpr char kInvoiceNumberField[] = "71";
constexpr char kSampleInvoice[] = "12345";
// What the sample invoice's field holds: the text of the Glimhook's sample edit field, which the
// lookup sends whole.
constexpr char kSampleInvoiceField[] = "Invoice 12345";

// The field and value of the first field block of a query list, "" without one.
QStringList LookedUp(const QStringList& QueryParams)
{
    const QStringList lines = QueryParams.value(kCriteriaSlot).split(QStringLiteral("\r\n"));
    return {lines.value(0).trimmed(), lines.value(2).trimmed()};
}

QStringList RecordRow(const QString& ID, const QString& Title, const QString& Filename)
{
    QStringList row = {ID, QStringLiteral("3\x01\"Invoices\"\x01\"\"\x01\x01\x01"), Title, Filename};
    while (row.size() < 16)
        row.append(QString());
    return row;
}

// A list reply: the container, no field columns, the rows, the search time.
FakeReply RecordsReply(const QList<QStringList>& Rows)
{
    QStringList items = {QStringLiteral("0"), QString()};
    for (const QStringList& row : Rows)
        items.append(WriteCommaText(row));
    items.append(QStringLiteral("0.012"));
    return FakeReply::ok(WriteCommaText(items));
}

}  // namespace

void ScriptGlimhookSamples(FakeServer& Server)
{
    Server.respond(TKWMethod::MethodGetRecordsList,
                   [earlier = Server.responderOf(TKWMethod::MethodGetRecordsList)](const FakeRequest& Request) {
                       const QStringList lookedUp = LookedUp(Request.postParams());
                       if (lookedUp.value(0) != QLatin1String(kInvoiceNumberField))
                           return earlier(Request);
                       // As the searches match a text field: the field holds the value looked up.
                       const QString value = lookedUp.value(1);
                       if (value.isEmpty() || !QLatin1String(kSampleInvoiceField).contains(value, Qt::CaseInsensitive))
                           return RecordsReply({});
                       return RecordsReply({RecordRow(QLatin1String(kSampleInvoice), QLatin1String(kSampleInvoiceField),
                                                   QStringLiteral("Glimhook sample.txt"))});
                   });
    Server.respond(TKWMethod::MethodGetDocument,
                   [earlier = Server.responderOf(TKWMethod::MethodGetDocument)](const FakeRequest& Request) {
                       if (Request.postParams().value(0).trimmed() != QLatin1String(kSampleInvoice))
                           return earlier(Request);
                       return FakeReply::ok("A document the Glimhook lookup opened.\n")
                           .header(QStringLiteral("Filename"), QStringLiteral("Glimhook sample.txt"));
                   });
}
