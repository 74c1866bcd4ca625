#include "SampleRavelbooks.h"

#include "FakeServer.h"

#include "CommaText.h"
#include "SVTKWDecs.h"

#include <QMutex>
#include <QMutexLocker>

#include <memory>

namespace {

using M = TKWMethod;

struct SampleRavelbook {
    QString ID;
    QString Name;
    QString Category;  // the category's ID
    bool CopyJob = false;
    int CopyJobPath = 0;  // 0: downloaded, 1: copied to a network path
};

const QList<SampleRavelbook> kRavelbooks = {
    {"7", "Transcripts", "1", false, 0},
    {"8", "Admission Packet", "2", false, 0},
    {"9", "Registrar Copy", "1", true, 0},
    {"10", "Network Archive", "2", true, 1},
};

const QList<QStringList> kCategories = {{"-1", "Transcripts"}, {"-2", "Admissions"}};

QString Lines(const QList<QStringList>& Rows)
{
    QStringList lines;
    for (const QStringList& row : Rows)
        lines.append(WriteCommaText(row));
    return WriteCommaText(lines);
}

const SampleRavelbook* RavelbookOf(const FakeRequest& Request)
{
    const QString id = Request.header(u"ID").value_or(QString()).trimmed();
    for (const SampleRavelbook& ravelbook : kRavelbooks) {
        if (ravelbook.ID == id)
            return &ravelbook;
    }
    return nullptr;
}

QString ByCategory(bool CopyJobs)
{
    QList<QStringList> rows = kCategories;
    for (const SampleRavelbook& ravelbook : kRavelbooks) {
        if (!CopyJobs || ravelbook.CopyJob)
            rows.append({ravelbook.ID, ravelbook.Name, ravelbook.Category});
    }
    return Lines(rows);
}

// One file per student, named after the Ravelbook; a copy job adds an index of no student.
FakeReply Merged(const SampleRavelbook& Ravelbook, const QStringList& IDs, int& Sessions)
{
    if (Ravelbook.CopyJob && Ravelbook.CopyJobPath == 1) {
        return FakeReply::ok()
            .header(QStringLiteral("CopyJob_Enabled"), QStringLiteral("1"))
            .header(QStringLiteral("CopyJob_Path"), QStringLiteral("1"))
            .header(QStringLiteral("CopyJob_Size"), QString::number(IDs.size()))
            .header(QStringLiteral("CopyJob_PathDir"), QStringLiteral("//archive/registrar"));
    }
    QStringList files;
    for (const QString& id : IDs)
        files.append(QStringLiteral("Student_") + Ravelbook.Name.simplified().replace(u' ', u'-') + u'-' + id.trimmed()
                     + QStringLiteral(".pdf"));
    if (Ravelbook.CopyJob)
        files.append(QStringLiteral("_Index.pdf"));
    FakeReply reply = FakeReply::ok(files.join(QStringLiteral("\r\n")))
                          .header(QStringLiteral("SessionID"), QStringLiteral("RB-") + QString::number(++Sessions));
    if (Ravelbook.CopyJob) {
        reply = reply.header(QStringLiteral("CopyJob_Enabled"), QStringLiteral("1"))
                    .header(QStringLiteral("CopyJob_Path"), QStringLiteral("0"));
    }
    return reply;
}

// The records window names its students; the main window's results popup names record IDs.
QString MergedIDs(const FakeRequest& Request)
{
    if (const std::optional<QString> records = Request.header(u"RecIDs"))
        return records->trimmed();
    return Request.header(u"MDTIDs").value_or(QString()).trimmed();
}

QByteArray SamplePDF(const QString& Name)
{
    return QByteArrayLiteral("%PDF-1.4\n% ") + Name.toLatin1() + QByteArrayLiteral("\n%%EOF\n");
}

}  // namespace

QString SampleRavelbookRows()
{
    QList<QStringList> rows;
    for (const SampleRavelbook& ravelbook : kRavelbooks)
        rows.append({ravelbook.ID, ravelbook.Name, ravelbook.CopyJob ? QStringLiteral("1") : QStringLiteral("0")});
    return Lines(rows);
}

void ServeSampleRavelbooks(FakeServer& Server)
{
    Server.respond(M::MethodEnumRavelbooksByCategory, [](const FakeRequest& Request) {
        return FakeReply::ok(ByCategory(Request.header(u"CopyJobs").value_or(QString()).trimmed() == u"1"));
    });
    auto sessions = std::make_shared<std::pair<QMutex, int>>();
    Server.respond(M::MethodMergeToRavelbook, [sessions](const FakeRequest& Request) {
        const SampleRavelbook* ravelbook = RavelbookOf(Request);
        if (!ravelbook)
            return FakeReply::status("HTTP/1.1 404 No such Ravelbook");
        const QMutexLocker locker(&sessions->first);
        return Merged(*ravelbook, ReadCommaText(MergedIDs(Request)), sessions->second);
    });
    Server.respond(M::MethodDownloadRavelbook, [](const FakeRequest& Request) {
        const QString name = Request.header(u"Filename").value_or(QString()).trimmed();
        return FakeReply::ok(SamplePDF(name))
            .header(QStringLiteral("CopyJob"), Request.header(u"CopyJob").value_or(QStringLiteral("0")).trimmed());
    });
    // A cover sheet per student and per chosen document type.
    Server.respond(M::MethodTutorvale_GetCoverSheetData, [](const FakeRequest& Request) {
        QStringList students;
        for (const QString& id : ReadCommaText(Request.header(u"MDTID").value_or(QString()).trimmed()))
            students.append(WriteCommaText({QStringLiteral("S-") + id, QStringLiteral("Student #") + id}));
        QStringList lines{WriteCommaText(students)};
        for (const QString& type : Request.postParams())
            lines.append(WriteCommaText({QStringLiteral("DT-") + type, QStringLiteral("Document Type ") + type,
                                         QStringLiteral("2025")}));
        return FakeReply::ok(WriteCommaText(lines));
    });
    Server.reply(M::MethodExecuteRWF, FakeReply::ok("1"));
    Server.reply(M::MethodEnumGuests,
                 FakeReply::ok(Lines({{"3", "Ada Byron", "ada@guest.example", "1", "3/2/2025 10:00 AM"},
                                      {"4", "Carl Gauss", "carl@guest.example", "0", ""}})));
    Server.respond(M::MethodAddGuestMDTAssociation,
                   [](const FakeRequest& Request) { return FakeReply::ok(Request.postParams().value(1)); });
    Server.respond(M::MethodGetGuestMDTUDFs, [](const FakeRequest& Request) {
        const QString id = Request.postParams().value(0).trimmed();
        return FakeReply::ok(WriteCommaText({QStringLiteral("Student #") + id, QStringLiteral("student") + id}));
    });
    Server.respond(M::MethodCreateGuest, [](const FakeRequest& Request) {
        const QStringList params = Request.postParams();
        return FakeReply::ok(WriteCommaText({QStringLiteral("41"), params.value(0), params.value(5), QStringLiteral("1")}));
    });
}
