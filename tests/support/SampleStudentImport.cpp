/*
 * Answers three lookup methods, two of them from one fixed table of students. StudentsOf does the
 * matching for both the master record lookup and the ISIR name parser, while requests that do not
 * look like those of the student sources are passed on to the SampleClient handlers. The code here
 * keeps no state between requests.
 */
#include "SampleStudentImport.h"

#include "CommaText.h"
#include "FakeServer.h"
#include "SampleClientSources.h"

#include <QHash>

namespace {

constexpr int kGetMDTByUDF = 162;
constexpr int kGetRecordByUDF = 214;
constexpr int kISIRParseDocumentFilename = 286;

const FakeReply kAmbiguous = FakeReply::status("HTTP/1.1 499 Multiple MDT Records Match");

struct Student {
    const char* Name;
    const char* StudentID;
    const char* MDTID;
};

const Student kStudents[] = {
    {"Byron, Ada", "000123", "701"},      {"Gauss, Carl", "000124", "702"},
    {"Smith, Mary Ann", "000125", "703"}, {"Smith, John", "000126", "704"},
    {"Smith, John", "000127", "705"},
};

// Keys are upper case because LookUpStudent trims and upper-cases the code before it looks here; a
// key in mixed case would never match.
const QHash<QString, QString> kTypesByCode = {{"TR", "1"},  {"TRANSCRIPT", "1"},     {"TRANSCRIPTS", "1"},
                                              {"ENR", "4"}, {"ENROLLMENT FORM", "4"}};

// The master records whose name or student ID is Value.
QStringList StudentsOf(const QString& Value)
{
    QStringList found;
    for (const Student& student : kStudents) {
        if (Value == QLatin1String(student.Name) || Value == QLatin1String(student.StudentID))
            found.append(QLatin1String(student.MDTID));
    }
    return found;
}

FakeReply LookUpStudent(const FakeRequest& Request)
{
    const QStringList found = StudentsOf(Request.header(u"UDFValue").value_or(QString()));
    // "Smith, John" matches both 704 and 705, so the request fails; "000126" matches 704 alone.
    if (found.size() > 1)
        return kAmbiguous;
    FakeReply reply = FakeReply::ok(found.value(0, QStringLiteral("0")));
    // DS_ID goes out even when the code is unknown or no student matched; only DTID falls back to
    // "0".
    if (Request.header(u"ReturnDocStatusID") == u"1") {
        const QString code = Request.header(u"DTAsCode").value_or(QString()).trimmed().toUpper();
        reply = reply.header(QStringLiteral("DTID"), kTypesByCode.value(code, QStringLiteral("0")))
                    .header(QStringLiteral("DS_ID"), QStringLiteral("102"));
    }
    return reply;
}

FakeReply ParseISIRName(const FakeRequest& Request)
{
    const QStringList parts = Request.postParams().value(0).split(u'_');
    // Takes the first match, without the refusal LookUpStudent makes for several.
    const QString student = StudentsOf(parts.value(0)).value(0);
    if (student.isEmpty())
        return FakeReply::ok("\x01");
    const QString year = parts.value(1);
    // Four characters that read as a number above zero: "2425" becomes "2024-2025". Anything else
    // leaves the aid year empty, yet the student is still returned.
    const bool yearRead = year.size() == 4 && year.toInt() > 0;
    const QString aidYear = yearRead ? QStringLiteral("20") + year.left(2) + QStringLiteral("-20") + year.mid(2) : QString();
    return FakeReply::ok(WriteCommaText({student, aidYear, QStringLiteral("ISIR"), QStringLiteral("4"), parts.value(2)}));
}

}  // namespace

void ServeSampleStudentImport(FakeServer& server)
{
    // Only the student sources refuse ambiguous matches.
    server.respond(kGetMDTByUDF, [](const FakeRequest& request) {
        // The header's presence decides, whatever its value.
        return request.header(u"FailOnDupe") ? LookUpStudent(request) : SampleClientLookup(request);
    });
    // The student sources look up by the student and the type alone, the lookup-set slots empty.
    server.respond(kGetRecordByUDF, [](const FakeRequest& request) {
        const QStringList params = request.postParams();
        if (!params.value(0).isEmpty() || !params.value(1).isEmpty())
            return SampleClientRecordToRevise(request);
        return FakeReply::ok(params.value(2) == u"701" ? QStringLiteral("1000") : QStringLiteral("0"));
    });
    server.respond(kISIRParseDocumentFilename, ParseISIRName);
}
