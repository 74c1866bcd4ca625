#include "SampleServer.h"

#include "FakeServer.h"
#include "SampleArchiveExport.h"
#include "SampleBarcodeImport.h"
#include "SampleBatchImport.h"
#include "SampleBrowser.h"
#include "SampleCheckInData.h"
#include "SampleClientSources.h"
#include "SampleCommentSheets.h"
#include "SampleDocumentCommands.h"
#include "SampleDocumentSync.h"
#include "SampleDocumentTypeEditor.h"
#include "SampleDocumentTypes.h"
#include "SampleDrawers.h"
#include "SampleDocuments.h"
#include "SampleExports.h"
#include "SampleLayouts.h"
#include "SampleMDTDefinition.h"
#include "SampleMDTRecords.h"
#include "SampleMDTSavedSearches.h"
#include "SampleMDTWorkflows.h"
#include "SampleMySearchForm.h"
#include "SamplePortal.h"
#include "SamplePostrel.h"
#include "SampleRavelbooks.h"
#include "SampleRecordCommands.h"
#include "SampleRecordLogs.h"
#include "SampleSavedSearches.h"
#include "SampleSearchData.h"
#include "SampleServiceData.h"
#include "SampleSession.h"
#include "SampleStudentImport.h"
#include "SampleTreeExport.h"
#include "SampleUltra2Import.h"
#include "SampleWorkflow.h"

#include "GlimhookSamples.h"
#include "SampleAdministration.h"

#include <optional>

namespace {

constexpr int kLogin = 2;

}  // namespace

// A later answer to a method replaces an earlier one: where two samples serve the same method, the
// one that stays serves every caller (tests/service/SampleServerProgramTest).
void ServeSampleServer(FakeServer& server, const QString& archiveRoot)
{
    server.setDefaultReply(FakeReply::ok());
    const auto item33 = ServeSampleLayouts(server);
    ScriptSampleAdministration(server);
    ScriptSampleServiceData(server);
    ServeSampleClientSources(server);
    ServeSampleUltra2Import(server);
    ServeSampleBatchImport(server);
    AddSampleCheckInReplies(server);
    // Alert queries and open comment sheets grow on one clock: the server's running time.
    const SampleUptime uptime = SampleUptimeFromNow();
    ServeSampleSearchData(server, uptime);
    ServeSampleDocumentTypes(server);
    ServeSampleDocumentTypeEditor(server);
    ServeSampleCommentSheets(server, uptime);
    ServeSampleSavedSearches(server);
    // After the client sources, whose lookups it hands on.
    ServeSampleStudentImport(server);
    // After the saved searches, whose lookup reply it replaces with the students', and the student
    // import, whose master-record lookups it hands on.
    ServeSampleMDTRecords(server, SampleDailyEnrolment);
    // After the MDT records, whose workflow list it replaces with the editor's fuller rows.
    ServeSampleMDTWorkflows(server);
    ServeSampleDocuments(server);
    // After the searches and documents: it answers its own lookups in front of them.
    ScriptGlimhookSamples(server);
    ServeSampleRecordLogs(server);
    ServeSampleExports(server);
    ServeSampleTreeExport(server);
    ServeSampleArchiveExport(server, archiveRoot);
    AddSampleDocumentCommandReplies(server);
    ServeSampleBrowser(server);
    AddSampleRecordCommands(server);
    ServeSamplePortal(server);
    ServeSamplePostrel(server);
    ServeSampleWorkflow(server);
    ServeSampleDrawers(server);
    ServeSampleMySearchForms(server);
    const SampleRavelbookViews ravelbooks = ServeSampleRavelbooks(server);
    ServeSampleMDTDefinition(server, ravelbooks.Definition);
    ServeSampleDocumentSync(server);
    // It answers in front of the record lookup and the uploads of all the others.
    ServeSampleBarcodeImport(server);
    // Last: it notes the size of every upload the others take.
    KeepSampleUploadSizes(server);
    // A login lists the layouts (item 33) and the Ravelbooks (item 47) as they stand then: those
    // made or deleted in a run, in the MDT editor too, are there at the next login.
    const std::uint16_t port = server.port();
    server.respond(kLogin, [item33, item47 = ravelbooks.SessionRows, port](const FakeRequest& request) {
        const QString user = request.basicUserName();
        if (user.compare(QLatin1String(kSampleDeniedUser), Qt::CaseInsensitive) == 0)
            return FakeReply::status(kSampleAccessDenied);
        QStringList items = SampleSessionItems(port);
        items[33] = item33(items.at(33));
        items[47] = item47();
        if (user.compare(QLatin1String(kServerSideSavedSearchesUser), Qt::CaseInsensitive) == 0)
            return SampleSessionReply(ServerSideSavedSearchesSession(items));
        if (std::optional<QStringList> portal = SamplePortalSession(request, items, port))
            return SampleSessionReply(*portal);
        if (std::optional<QStringList> postrel = SamplePostrelSession(request, items))
            return SampleSessionReply(*postrel);
        if (std::optional<QStringList> reviser = SampleDrawersSession(request, items))
            return SampleSessionReply(*reviser);
        if (std::optional<QStringList> transfer = SampleDocumentSyncSession(request, items))
            return SampleSessionReply(*transfer);
        for (const bool hosted : {true, false}) {
            if (user.compare(QLatin1String(hosted ? kHostedArchiveUser : kServerArchiveUser), Qt::CaseInsensitive) == 0)
                return SampleSessionReply(ArchiveSession(items, hosted));
        }
        return SampleSessionReply(user.compare(QLatin1String("admin"), Qt::CaseInsensitive) == 0 ? AdministratorSession(items)
                                                                                          : items);
    });
}
