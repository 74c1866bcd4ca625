/*
 * Answers archive exports of sample records in one of two ways, chosen by the "Hosted" header. A
 * hosted export gets back only a list of target paths, and two further methods hand out the bytes;
 * otherwise the handler writes the files below the root itself and replies with counts. Both ways
 * start from the same file list, which leaves out records without a document.
 */
#include "SampleArchiveExport.h"

#include "FakeServer.h"
#include "SampleSearchData.h"

#include "CommaText.h"
#include "SVTKWDecs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

constexpr int kExport2Archive = 44;
constexpr int kHosted = 57;
const QString kRevision = QStringLiteral("2");

FakeReply NotFound()
{
    return FakeReply::status("HTTP/1.1 499 Document Not Found");
}

// One file the archive holds: where, under which name, and whether it is a revision.
struct ArchiveFile {
    QString ID;
    QString Folder;  // below the root, ending in "/"
    QString FileName;
    bool Revision = false;
};

QList<ArchiveFile> ArchiveFiles(const QStringList& IDs)
{
    QList<ArchiveFile> files;
    for (const QString& ID : IDs) {
        const auto document = SampleRecordDocument(ID);
        if (!document)
            continue;
        const QString folder = QStringLiteral("MDT ") + document->MDTValue + u'/';
        files.append({ID, folder, document->FileName, false});
        // Every third ID also gets a revision: ID 9 with "Form.txt" adds "Form (Revision 2).txt"
        // in the "Revisions/" folder below the document's own. Text that is no number converts to
        // 0 and so gets one as well.
        if (ID.toLongLong() % 3 == 0) {
            const QFileInfo name(document->FileName);
            // The dot belongs to the extension, so a name without a suffix does not end in a stray
            // dot.
            const QString extension = name.suffix().isEmpty() ? QString() : u'.' + name.suffix();
            files.append({ID, folder + QStringLiteral("Revisions/"),
                          name.completeBaseName() + QStringLiteral(" (Revision ") + kRevision + u')' + extension, true});
        }
    }
    return files;
}

FakeReply HostedReply(const QString& Root, const QList<ArchiveFile>& Files)
{
    // The file folders are appended directly, so the root must end in a slash.
    const QString root = Root.endsWith(u'/') ? Root : Root + u'/';
    QStringList lines;
    for (const ArchiveFile& file : Files) {
        // Each file becomes one comma text of five fields, and the reply wraps these in a second
        // comma text, so a reader has to unpack twice.
        lines.append(WriteCommaText({file.ID, root + file.Folder, file.FileName, file.Revision ? kRevision : QString(),
                                     file.Revision ? QStringLiteral("1") : QStringLiteral("0")}));
    }
    return FakeReply::ok(WriteCommaText(lines)).header(QStringLiteral("Root"), root);
}

// The server's own archive: what it has written before stays and is not counted again.
FakeReply ServerArchiveReply(const QString& Root, const QList<ArchiveFile>& Files)
{
    const QString archive = QDir(Root).filePath(QStringLiteral("Server Archive"));
    int documents = 0;
    int revisions = 0;
    for (const ArchiveFile& file : Files) {
        const QString path = archive + u'/' + file.Folder + file.FileName;
        // Files already there are skipped before counting, so repeating an export reports zero for
        // both counts. A file whose folder cannot be made is passed over without failing the rest.
        if (QFileInfo::exists(path) || !QDir().mkpath(archive + u'/' + file.Folder))
            continue;
        QFile out(path);
        // Dereferencing without a check relies on ArchiveFiles having listed only IDs with a
        // document. A revision is written with the same bytes as its document.
        if (!out.open(QIODevice::WriteOnly) || out.write(SampleRecordDocument(file.ID)->Bytes) < 0)
            continue;
        ++(file.Revision ? revisions : documents);
    }
    return FakeReply::ok(archive)
        .header(QStringLiteral("DocCount"), QString::number(documents))
        .header(QStringLiteral("RevCount"), QString::number(revisions));
}

}  // namespace

void ServeSampleArchiveExport(FakeServer& Server, const QString& Root)
{
    using M = TKWMethod;
    // The root is captured by value because the handler runs after this function has returned.
    Server.respond(M::MethodExport2Archive, [Root](const FakeRequest& Request) {
        const QList<ArchiveFile> files = ArchiveFiles(Request.postParams());
        return Request.header(u"Hosted").value_or(QString()) == u"1" ? HostedReply(Root, files)
                                                                      : ServerArchiveReply(Root, files);
    });
    for (const M method : {M::MethodExport2Archive_GetDocument, M::MethodExport2Archive_GetRevision}) {
        Server.respond(method, [](const FakeRequest& Request) {
            const auto document = SampleRecordDocument(Request.postParams().value(0));
            return document ? FakeReply::ok(document->Bytes) : NotFound();
        });
    }
}

QStringList ArchiveSession(QStringList SampleSession, bool Hosted)
{
    // Fields are assigned in place, so the session must already have at least 58 of them.
    SampleSession[kExport2Archive] = QStringLiteral("1");
    SampleSession[kHosted] = Hosted ? QStringLiteral("1") : QStringLiteral("0");
    return SampleSession;
}
