#include "SampleLayouts.h"

#include "FakeServer.h"
#include "SampleSearchData.h"

#include "CommaText.h"
#include "SVTKWDecs.h"

#include <QMap>
#include <QMutex>

#include <memory>

namespace {

// The sample results have 17 fixed columns and 10 field columns.
constexpr int kColumns = 27;

struct SampleLayout {
    QString Name;
    QString Columns;
    int Permission = 1;
    bool Bypass = false;
    QString Levels;
};

// Data index to place; every other column hidden.
QString Columns(const QList<int>& Shown)
{
    QStringList entries;
    for (int column = 0; column < kColumns; ++column)
        entries << QString::number(Shown.indexOf(column));
    return WriteCommaText(entries);
}

struct SampleLayoutStore {
    QMutex Lock;
    QMap<int, SampleLayout> Layouts{
        // Check, title, type, student ID, program, term, advisor, file name.
        {11, {QStringLiteral("Student View"), Columns({0, 3, 1, 17, 23, 18, 22, 4}), 1, true, QStringLiteral("-33,107")}},
        // Check, title, student ID, amount, due date, paid, received, type.
        {12, {QStringLiteral("Finance"), Columns({0, 3, 17, 24, 20, 21, 25, 1}), 1, false, QString()}},
        // Check, title, type, ID, record dates, hold, retention, destruction due.
        {13, {QStringLiteral("Auditors"), Columns({0, 3, 1, 2, 6, 7, 11, 12, 13}), 0, false, QString()}},
    };
    int Default = 11;
    int NextID = 21;

    QString Item33(const QString& Given)
    {
        QStringList entries;
        {
            const QMutexLocker locked(&Lock);
            for (auto layout = Layouts.cbegin(); layout != Layouts.cend(); ++layout)
                entries << WriteCommaText({QString::number(layout.key()), layout->Name, QStringLiteral("0"),
                                           layout.key() == Default ? QStringLiteral("1") : QStringLiteral("0"),
                                           QString::number(layout->Permission),
                                           layout->Bypass ? QStringLiteral("1") : QStringLiteral("0"), layout->Levels});
        }
        for (const QString& entry : ReadCommaText(Given)) {
            if (ReadCommaText(entry).value(2) == u"1")
                entries << entry;
        }
        return WriteCommaText(entries);
    }
};

FakeReply NotFound()
{
    return FakeReply::status("HTTP/1.1 499 Layout Not Found");
}

}  // namespace

std::function<QString(const QString&)> ServeSampleLayouts(FakeServer& Server)
{
    using M = TKWMethod;
    const auto store = std::make_shared<SampleLayoutStore>();
    const auto ok = [](const QStringList& Items) { return FakeReply::ok(WriteCommaText(Items)); };
    Server.respond(M::MethodGetLayout, [store, ok](const FakeRequest& Request) {
        const QString id = Request.postParams().value(0);
        const QMutexLocker locked(&store->Lock);
        const auto layout = store->Layouts.constFind(id.toInt());
        if (layout == store->Layouts.cend())
            return NotFound();
        return ok({id, layout->Columns, layout->Bypass ? QStringLiteral("1") : QStringLiteral("0")});
    });
    Server.respond(M::MethodSaveLayout, [store, ok](const FakeRequest& Request) {
        const QStringList params = Request.postParams();
        const QMutexLocker locked(&store->Lock);
        const int id = store->NextID++;
        store->Layouts.insert(id, {params.value(0), params.value(1), 1, false, QString()});
        return ok({QString::number(id), params.value(0), QStringLiteral("1")});
    });
    Server.respond(M::MethodModifyLayout, [store, ok](const FakeRequest& Request) {
        const QStringList params = Request.postParams();
        const QMutexLocker locked(&store->Lock);
        const auto layout = store->Layouts.find(params.value(0).toInt());
        if (layout == store->Layouts.end())
            return NotFound();
        layout->Name = params.value(1);
        layout->Columns = params.value(2);
        return ok({params.value(0), params.value(1)});
    });
    Server.respond(M::MethodSetDefaultLayout, [store, ok](const FakeRequest& Request) {
        const QString id = Request.postParams().value(0);
        const QMutexLocker locked(&store->Lock);
        if (!store->Layouts.contains(id.toInt()))
            return NotFound();
        store->Default = id.toInt();
        return ok({id});
    });
    Server.respond(M::MethodDeleteLayout, [store, ok](const FakeRequest& Request) {
        const QString id = Request.postParams().value(0);
        const QMutexLocker locked(&store->Lock);
        if (store->Layouts.remove(id.toInt()) == 0)
            return NotFound();
        return ok({id});
    });
    Server.respond(M::MethodGetDynaSubFolders,
                   [](const FakeRequest& Request) { return FakeReply::ok(SampleSubfolders(Request.postParams())); });
    Server.respond(M::MethodGetDynaSubFolderContents, [](const FakeRequest& Request) {
        return FakeReply::ok(SampleSubfolderContents(Request.postParams()));
    });
    return [store](const QString& Item33) { return store->Item33(Item33); };
}
