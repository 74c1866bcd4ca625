/*
 * Keeps the sample column layouts in memory and answers the commands that read, save, change,
 * delete and choose them, and those for their dynasubfolder levels. One SampleLayoutStore is
 * shared by the responders and by the function ServeSampleLayouts returns, which merges the
 * current layouts into a given item 33. Its mutex is held while layouts are read or changed. The
 * two commands for subfolders and their contents don't use the store.
 */
#include "SampleLayouts.h"

#include "FakeServer.h"
#include "SampleMDTDefinition.h"
#include "SampleSearchData.h"

#include "CommaText.h"
#include "SVTKWDecs.h"

#include <QMap>
#include <QMutex>

#include <memory>

namespace {

// The sample results have 17 fixed columns and 10 field columns.
constexpr int kColumns = 27;

// Columns and Levels are kept as comma text, the form in which they are sent. Empty Levels means
// the layout has none.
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
    // The list runs by data index, and indexOf gives -1 for a column that isn't shown. Student
    // View's {0, 3, 1, ...} starts 0, 2, -1, 1: column 1 is third, column 2 hidden, column 3
    // second.
    QStringList entries;
    for (int column = 0; column < kColumns; ++column)
        entries << QString::number(Shown.indexOf(column));
    return WriteCommaText(entries);
}

QString BypassFlag(bool Bypass)
{
    return Bypass ? QStringLiteral("1") : QStringLiteral("0");
}

// Lock covers the layouts, the default and the next ID. Item33 takes it itself, so it must not be
// called with the lock held: a QMutex can't be locked twice by one thread.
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

    // Lists the store's layouts first, in order of ID and with "0" as third value, then the
    // entries of Given whose third value is "1". Given's other entries are left out, which is how
    // the store's layouts take their place.
    QString Item33(const QString& Given)
    {
        QStringList entries;
        {
            // The lock ends with this block; reading Given needs no shared state.
            const QMutexLocker locked(&Lock);
            for (auto layout = Layouts.cbegin(); layout != Layouts.cend(); ++layout)
                entries << WriteCommaText({QString::number(layout.key()), layout->Name, QStringLiteral("0"),
                                           layout.key() == Default ? QStringLiteral("1") : QStringLiteral("0"),
                                           QString::number(layout->Permission),
                                           BypassFlag(layout->Bypass), layout->Levels});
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

// The caption of a dynasubfolder level: a built-in one's, or the field's name.
QString LevelName(const QString& ID)
{
    // These negative IDs are no field IDs, so they are looked up before the fields.
    static const QMap<QString, QString> builtIn{{QStringLiteral("-33"), QStringLiteral("Document Type")},
                                                {QStringLiteral("-7"), QStringLiteral("Record Created")},
                                                {QStringLiteral("-9"), QStringLiteral("Document Created")}};
    if (builtIn.contains(ID))
        return builtIn.value(ID);
    // The first match wins, with the sample fields ahead of the MDT fields. An ID found in neither
    // still gets a caption, such as "Field 999".
    for (const QList<QStringList>& fields : {SampleFieldRows(), SampleMDTFieldRows()}) {
        for (const QStringList& field : fields) {
            if (field.value(0) == ID)
                return field.value(1);
        }
    }
    return QStringLiteral("Field ") + ID;
}

// A layout's levels as the dynasubfolders window lists them: one row of ID and name per level.
QString LevelRows(const QString& Levels)
{
    QStringList rows;
    for (const QString& id : ReadCommaText(Levels))
        rows << WriteCommaText({id, LevelName(id)});
    // Each row is comma text inside comma text, so "-33,107" gives two entries. No levels are sent
    // as the single character 0x01 instead of an empty body.
    return rows.isEmpty() ? QString(QChar(0x01)) : WriteCommaText(rows);
}

}  // namespace

std::function<QString(const QString&)> ServeSampleLayouts(FakeServer& Server)
{
    using M = TKWMethod;
    // The returned function holds a share too, so the store stays alive for as long as that
    // function is kept.
    const auto store = std::make_shared<SampleLayoutStore>();
    const auto ok = [](const QStringList& Items) { return FakeReply::ok(WriteCommaText(Items)); };
    Server.respond(M::MethodGetLayout, [store, ok](const FakeRequest& Request) {
        const QString id = Request.postParams().value(0);
        // Held until the reply is built, because the iterator points into the map and another
        // request could remove the layout. An ID that is no number reads as 0, which no layout
        // has, and ends in the 499.
        const QMutexLocker locked(&store->Lock);
        const auto layout = store->Layouts.constFind(id.toInt());
        if (layout == store->Layouts.cend())
            return NotFound();
        return ok({id, layout->Columns, BypassFlag(layout->Bypass)});
    });
    Server.respond(M::MethodSaveLayout, [store, ok](const FakeRequest& Request) {
        const QStringList params = Request.postParams();
        const QMutexLocker locked(&store->Lock);
        // The first saved layout gets 21. It starts with permission 1, no bypass and no levels,
        // whatever else was posted.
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
        // Name and columns are replaced together; permission, bypass and levels stay as they were.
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
        // remove() returns how many entries went, so 0 means the layout was unknown.
        if (store->Layouts.remove(id.toInt()) == 0)
            return NotFound();
        return ok({id});
    });
    Server.respond(M::MethodGetLayoutDynasubfolders, [store](const FakeRequest& Request) {
        const QMutexLocker locked(&store->Lock);
        const auto layout = store->Layouts.constFind(Request.postParams().value(0).toInt());
        if (layout == store->Layouts.cend())
            return NotFound();
        return FakeReply::ok(LevelRows(layout->Levels))
            .header(QStringLiteral("BypassSODFGrouping"), BypassFlag(layout->Bypass));
    });
    Server.respond(M::MethodModifyLayoutDynasubfolders, [store](const FakeRequest& Request) {
        const QStringList params = Request.postParams();
        const QMutexLocker locked(&store->Lock);
        const auto layout = store->Layouts.find(params.value(0).toInt());
        if (layout == store->Layouts.end())
            return NotFound();
        // Reading and rewriting the list stores it in WriteCommaText's form, however it was quoted
        // when sent.
        layout->Levels = WriteCommaText(ReadCommaText(params.value(1)));
        // The flag is set anew each time: a request without the header turns the bypass off.
        layout->Bypass = Request.header(u"BypassSODFGrouping").value_or(QString()).trimmed() == u"1";
        return FakeReply::ok(layout->Levels.isEmpty() ? QString(QChar(0x01)) : layout->Levels)
            .header(QStringLiteral("BypassSODFGrouping"), BypassFlag(layout->Bypass));
    });
    Server.respond(M::MethodGetDynaSubFolders,
                   [](const FakeRequest& Request) { return FakeReply::ok(SampleSubfolders(Request.postParams())); });
    Server.respond(M::MethodGetDynaSubFolderContents, [](const FakeRequest& Request) {
        return FakeReply::ok(SampleSubfolderContents(Request.postParams()));
    });
    // The layouts are read when the function is called, so item 33 shows what was saved, deleted
    // or made the default up to then.
    return [store](const QString& Item33) { return store->Item33(Item33); };
}
