/*
 * Answers the custom search form and saved search requests of the sample server and keeps what
 * they store while its handlers live. ServeSampleSavedSearches fills one shared state with two
 * ready-made searches and gives it to the handlers, which lock its mutex for their whole run. A
 * publication is stored as an archive under its name, and the download packs those archives, ZIP
 * files themselves, into one outer ZIP. ServerSideSavedSearchesSession prepares the login items
 * that go with this.
 */
#include "SampleSavedSearches.h"

#include "CommaText.h"
#include "FakeServer.h"
#include "SVTKWDecs.h"

#include <QFile>
#include <QHash>
#include <QMap>
#include <QTemporaryDir>
#include <QMutex>
#include <QMutexLocker>

#include <memory>

#include <minizip/zip.h>

namespace {

// Positions in the login session, counted from 0.
constexpr int kRole = 3;
constexpr int kServerSideSavedSearches = 64;

const QHash<int, QString>& builtInCaptions()
{
    static const QHash<int, QString> captions = {
        {-2, "Title"},           {-6, "Container"},          {-7, "Record Created"},     {-8, "Record Modified"},
        {-9, "Document Created"}, {-10, "Document Modified"}, {-14, "Document Deleted"}, {-11, "Document Filename"},
        {-12, "Document Contents"}, {-13, "Physical Location"}, {-15, "Any Word"},      {-17, "Master Document Type"},
        {-18, "Hold"},           {-19, "Retention Schedule"}, {-20, "Destruction Due"},  {-21, "Destroyed"},
        {-22, "Destroyed By"},   {-33, "Document Type"}};
    return captions;
}

// What the sample keeps between requests; the server answers on a thread of its own.
struct SavedSearchState {
    QMutex lock;
    QStringList formRows;                                 // the stored definition, rows as 166 sends them
    // Holds the same names as archives; a name keeps its ID when its archive is replaced.
    QHash<QString, int> published;                        // name: ID
    QMap<QString, QByteArray> archives;                   // name: the archive last published
    // Starts at 1, since a name already taken is told by its negative ID and 0 has no negative.
    int nextID = 1;
};

QString listReply(const QStringList& rows)
{
    // No rows are told by the lone byte 0x01 instead of an empty text.
    return rows.isEmpty() ? QString(QChar(0x01)) : WriteCommaText(rows);
}

// "1,<ID>" or "0,<ID>" per row, as the custom search form stores its definition.
QStringList formRowsOf(const QStringList& params)
{
    QStringList rows;
    for (const QString& param : params) {
        // "1,-2" becomes the row -2, Title, -2, 0, 1: a built-in field has its own ID as its kind.
        // "0,101" becomes 101, Field 101, 0, 0, 0.
        const QStringList parts = param.split(u',');
        const int id = parts.value(1).toInt();
        const QString caption = builtInCaptions().value(id, QStringLiteral("Field %1").arg(id));
        const QString kind = id < 0 ? QString::number(id) : QStringLiteral("0");
        rows.append(WriteCommaText({QString::number(id), caption, kind, QStringLiteral("0"), parts.value(0)}));
    }
    return rows;
}

// A ZIP archive of the entries, each a name and its bytes.
QByteArray zipOf(const QList<std::pair<QString, QByteArray>>& entries)
{
    // The archive is written to a named file, in a temporary folder that is deleted on return.
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("archive.zip"));
    zipFile zip = zipOpen(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    for (const auto& [name, bytes] : entries) {
        zip_fileinfo info{};
        // Months count from 0 here, so this is 1 June 2026, 9:00. With a fixed time the entries do
        // not depend on when the sample runs.
        info.tmz_date = {0, 0, 9, 1, 5, 2026};
        zipOpenNewFileInZip(zip, name.toUtf8().constData(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                            Z_DEFAULT_COMPRESSION);
        zipWriteInFileInZip(zip, bytes.constData(), unsigned(bytes.size()));
        zipCloseFileInZip(zip);
    }
    // Writes the ZIP's central directory; the file is no complete archive before that, so it is
    // read only afterwards.
    zipClose(zip, nullptr);
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// Two saved searches the server keeps for the sample user, by name: all records of a document
// type, and the records created in the last seven days (a dynamic date).
QMap<QString, QByteArray> sampleArchives()
{
    // A query has 21 fixed slots, with the document type in slot 0; type 1 is Transcript in the
    // sample search data.
    QStringList byType(21);
    byType[0] = QStringLiteral("1");
    QStringList recent(21);
    recent[1] = QStringLiteral("1/1/2026 1/8/2026");
    const QByteArray recentSettings = "0\r\n1\r\n-1\r\n0\r\n0\r\n0\r\n0\r\n0\r\n1\r\n7\r\n1\r\n\r\n";
    return {{QStringLiteral("Transcripts"), zipOf({{QStringLiteral("Transcripts.svss2"), WriteCommaText(byType).toLatin1()}})},
            {QStringLiteral("Created This Week"),
             zipOf({{QStringLiteral("Created This Week.svss2"), WriteCommaText(recent).toLatin1()},
                    {QStringLiteral("Created This Week.ssff7"), recentSettings}})}};
}

// The download: one archive per saved search the server keeps.
QByteArray savedSearchesDownload(const QMap<QString, QByteArray>& Archives)
{
    QList<std::pair<QString, QByteArray>> entries;
    for (auto archive = Archives.cbegin(); archive != Archives.cend(); ++archive)
        entries.append({archive.key() + QStringLiteral(".zip"), archive.value()});
    return zipOf(entries);
}

}  // namespace

QStringList ServerSideSavedSearchesSession(QStringList SampleSession)
{
    // Pads a shorter session to 65 items so that index 64 exists; a longer one keeps its length.
    while (SampleSession.size() <= kServerSideSavedSearches)
        SampleSession.append(QString());
    SampleSession[kServerSideSavedSearches] = QStringLiteral("1");
    // The role that may publish, so one user tries both directions.
    SampleSession[kRole] = QStringLiteral("0");
    return SampleSession;
}

void ServeSampleSavedSearches(FakeServer& Server)
{
    // The handlers share ownership, so the state outlives this function.
    auto state = std::make_shared<SavedSearchState>();
    state->archives = sampleArchives();
    // QMap's keys come sorted, so Created This Week gets ID 1 and Transcripts ID 2.
    for (const QString& name : state->archives.keys())
        state->published.insert(name, state->nextID++);
    Server.respond(TKWMethod::MethodGetCustomSF, [state](const FakeRequest&) {
        const QMutexLocker locker(&state->lock);
        return FakeReply::ok(listReply(state->formRows));
    });
    Server.respond(TKWMethod::MethodCreateCustomSF, [state](const FakeRequest& request) {
        const QMutexLocker locker(&state->lock);
        state->formRows = formRowsOf(request.postParams());
        return FakeReply::ok();
    });
    Server.reply(TKWMethod::MethodGetMDTRecords,
                 FakeReply::ok(WriteCommaText({WriteCommaText({"1001", "Avery Quinn"}),
                                               WriteCommaText({"1002", "Blake Moreno"})})));
    Server.respond(TKWMethod::MethodGetSavedSearches, [state](const FakeRequest&) {
        const QMutexLocker locker(&state->lock);
        // The count is taken under the same lock as the archives, so the two agree.
        return FakeReply::ok(savedSearchesDownload(state->archives))
            .header(QStringLiteral("Count"), QString::number(state->archives.size()));
    });
    Server.respond(TKWMethod::MethodPublishSavedSearch, [state](const FakeRequest& request) {
        const QMutexLocker locker(&state->lock);
        const QString name = request.header(u"Name").value_or(QString()).trimmed();
        const std::optional<QString> overwrite = request.header(u"ID");
        // Publishing Transcripts without an ID header is answered with -2 and the name, and the
        // stored archive stays. With the header, whatever number it holds, the archive is replaced
        // and the answer is 2 and the name.
        if (state->published.contains(name) && !overwrite)
            return FakeReply::ok(WriteCommaText({QString::number(-state->published.value(name)), name}));
        if (!state->published.contains(name))
            state->published.insert(name, state->nextID++);
        state->archives.insert(name, request.body);
        return FakeReply::ok(WriteCommaText({QString::number(state->published.value(name)), name}));
    });
}
