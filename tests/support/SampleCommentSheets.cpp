#include "SampleCommentSheets.h"

#include "FakeServer.h"
#include "SampleAlerts.h"

#include "CommaText.h"
#include "SVTKWDecs.h"

#include <QMap>
#include <QSet>

#include <memory>

namespace {

struct Sheet {
    QString Title;
    QSet<QString> Records;
};

// Only the server's thread reads and changes it.
struct Sheets {
    QMap<qint64, Sheet> Stored{
        {1, {QStringLiteral("Admissions file review"), {QStringLiteral("1000"), QStringLiteral("1001"), QStringLiteral("1002")}}},
        {2, {QStringLiteral("Financial aid questions"), {QStringLiteral("1003"), QStringLiteral("1019")}}},
        {3, {QStringLiteral("Transcript corrections"), {}}},
    };
    qint64 NextID = 4;

    // The open sheets come and go with the alerts' clock; links made to them are kept here.
    QMap<qint64, Sheet> All()
    {
        QMap<qint64, Sheet> all = Stored;
        for (const QString& id : SampleOpenCommentSheets()) {
            Sheet& open = all[id.toLongLong()];
            open.Title = QStringLiteral("Comment sheet ") + id;
        }
        return all;
    }
};

QString Rows(const QMap<qint64, Sheet>& Found)
{
    if (Found.isEmpty())
        return QString(kEmptyListReply);
    QStringList rows;
    for (auto sheet = Found.cbegin(); sheet != Found.cend(); ++sheet)
        rows << WriteCommaText({QString::number(sheet.key()), sheet->Title});
    return WriteCommaText(rows);
}

QMap<qint64, Sheet> Where(const QMap<qint64, Sheet>& All, const std::function<bool(const Sheet&)>& Keep)
{
    QMap<qint64, Sheet> found;
    for (auto sheet = All.cbegin(); sheet != All.cend(); ++sheet) {
        if (Keep(*sheet))
            found.insert(sheet.key(), *sheet);
    }
    return found;
}

QMap<qint64, Sheet> OpenSheets()
{
    QMap<qint64, Sheet> open;
    for (const QString& id : SampleOpenCommentSheets())
        open.insert(id.toLongLong(), {QStringLiteral("Comment sheet ") + id, {}});
    return open;
}

FakeReply Enumerate(Sheets& State, const FakeRequest& Request)
{
    if (IsAlertQuery(Request))
        return FakeReply::ok(WriteCommaText(SampleOpenCommentSheets()));
    const QStringList params = Request.postParams();
    const QString filter = Request.header(u"Filter").value_or(QString()).trimmed();
    if (filter == u"1")
        return FakeReply::ok(Rows(Where(State.All(), [&](const Sheet& S) {
            return S.Title.contains(params.value(0).trimmed(), Qt::CaseInsensitive);
        })));
    // Every open sheet is the user's, and none of their comments is cleared.
    if (filter == u"2" || filter == u"3")
        return FakeReply::ok(Rows(OpenSheets()));
    if (filter == u"4") {
        const QSet<QString> records(params.cbegin(), params.cend());
        return FakeReply::ok(Rows(Where(State.All(), [&](const Sheet& S) { return S.Records.intersects(records); })));
    }
    return FakeReply::ok(Rows(State.All()));
}

// From the main window: [record ID]; from the comment-sheets window: [MDT ID, MDT text, description].
FakeReply Create(Sheets& State, const FakeRequest& Request)
{
    const QStringList params = Request.postParams();
    const qint64 id = State.NextID++;
    Sheet& sheet = State.Stored[id];
    if (params.size() == 1) {
        sheet.Title = QStringLiteral("Record #") + params.value(0);
        sheet.Records.insert(params.value(0));
    } else {
        sheet.Title = params.value(2);
    }
    return FakeReply::ok(WriteCommaText({QString::number(id), sheet.Title}));
}

FakeReply Link(Sheets& State, const FakeRequest& Request, bool Add)
{
    const QStringList params = Request.postParams();
    const QStringList records = ReadCommaText(params.value(1));
    for (const QString& id : ReadCommaText(params.value(0))) {
        Sheet& sheet = State.Stored[id.toLongLong()];
        if (sheet.Title.isEmpty())
            sheet.Title = QStringLiteral("Comment sheet ") + id;
        for (const QString& record : records) {
            if (Add)
                sheet.Records.insert(record);
            else
                sheet.Records.remove(record);
        }
    }
    return FakeReply::ok();
}

}  // namespace

void ServeSampleCommentSheets(FakeServer& Server)
{
    using M = TKWMethod;
    auto state = std::make_shared<Sheets>();
    Server.respond(M::MethodEnumCSs, [state](const FakeRequest& Request) { return Enumerate(*state, Request); });
    Server.respond(M::MethodCreateCS, [state](const FakeRequest& Request) { return Create(*state, Request); });
    Server.respond(M::MethodAddRecsToCSs, [state](const FakeRequest& Request) { return Link(*state, Request, true); });
    Server.respond(M::MethodRemoveRecsFromCSs,
                   [state](const FakeRequest& Request) { return Link(*state, Request, false); });
}
