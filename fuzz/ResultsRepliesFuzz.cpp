// The replies of the searches into the client's results tree, through the main window's own
// handlers: the result, list and container replies and the folder replies of the search
// component, and the layout replies of the main component. Before each input the tree shows a
// cabinet (container 1) and a record, as a search left it, so a reply of that container fills it.
// The first byte picks the reply (its top bit shows the Filters tab), the rest is the header
// lines, a blank line, then the reply's comma text. Requests the replies start go to a closed
// port on loopback and fail.
// A result or folder reply that does not read changes nothing: the tree keeps its rows.

#include "FuzzSupport.h"

#include "FuzzMainWindow.h"

#include "MainFeatures.h"
#include "MainSearch.h"
#include "ResultLayouts.h"
#include "ResultsTree.h"

#include "CommaText.h"
#include "SVTKWProfiles.h"
#include "SVTP.h"
#include "TreeGridView.h"

#include <QTabWidget>

#include <cstddef>
#include <cstdint>

namespace {

struct ReplyKind {
    TKWMethod Method;
    bool OnSearchComponent;  // else the main component's
    bool FolderReply;
};

const QList<ReplyKind>& Kinds()
{
    using M = TKWMethod;
    static const QList<ReplyKind> kinds = {
        {M::MethodGetRootRecordsFull, true, false},   {M::MethodGetContainedRecordsFull, true, false},
        {M::MethodGetRootRecordsSimple, true, false}, {M::MethodGetContainedRecordsSimple, true, false},
        {M::MethodGetRecordsList, true, false},       {M::MethodGetDynaFolderContents, true, false},
        {M::MethodGetDynaSubFolderContents, true, false}, {M::MethodFindMissingDocuments, true, false},
        {M::MethodGetRecordsByCS, true, false},       {M::MethodGetRecord, true, false},
        {M::MethodGetDynaFolders, true, true},        {M::MethodGetDynaSubFolders, true, true},
        {M::MethodGetLayout, false, false},           {M::MethodSaveLayout, false, false},
        {M::MethodModifyLayout, false, false},        {M::MethodSetDefaultLayout, false, false},
        {M::MethodDeleteLayout, false, false},
    };
    return kinds;
}

// A search's root level as the sample server answers it: a cabinet (1) beside a record, under one
// field column.
const QString& ShownResults()
{
    static const QString reply = WriteCommaText(
        {QStringLiteral("0"), WriteCommaText({WriteCommaText({QStringLiteral("4"), QStringLiteral("Term")})}),
         WriteCommaText({QStringLiteral("1"), QStringLiteral("Cabinet A")}),
         WriteCommaText({QStringLiteral("1288"), QStringLiteral("1\x01\"Transcript\"\x01\"\"\x01" "0\x01" "0\x01\"0000\""),
                         QStringLiteral("Transcript S-20108"), QStringLiteral("transcript-1288.pdf"),
                         QStringLiteral("Main Archive"), {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, QStringLiteral("0"),
                         QStringLiteral("Fall 2024")}),
         QStringLiteral("0.042")});
    return reply;
}

// The login's two layouts, neither current, so none loads.
TKWLayoutMenus ShownLayouts()
{
    TKWLayoutMenus menus;
    menus.Rows = {{.ID = 1, .Name = QStringLiteral("By term"), .Permission = 1},
                  {.ID = 2, .Name = QStringLiteral("Plain"), .Default = true}};
    return menus;
}

void Deliver(TSVTP& TP, TKWMethod Method, const QString& Text, const QStringList& Headers)
{
    TP.Abort();
    TP.Server.Method = Method;
    TP.OnComplete(Text, Headers, 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    StartFuzzApplication();
    TMainFrm& window = FuzzMainWindow();
    const ReplyKind kind = Kinds().at(data[0] % 0x80 % Kinds().size());
    const FuzzReply reply = SplitReply(data + 1, size - 1);

    CurrentProfile = {};
    CurrentProfile.Server = QStringLiteral("127.0.0.1");
    CurrentProfile.Port = 1;
    for (TSVTP* component : {window.TP, window.SearchTP}) {
        component->Server.Server = CurrentProfile.Server;
        component->Server.Port = 1;
        component->Server.DocPort = 1;
        component->UI.Display = false;
    }
    window.SearchPC->setTabVisible(window.SearchPC->indexOf(window.FiltersTS), (data[0] & 0x80) != 0);
    window.Search().History.ClearSearchHistory();
    window.Features().Layouts().RebuildLayoutMenus(ShownLayouts());
    Deliver(*window.SearchTP, TKWMethod::MethodGetRootRecordsFull, ShownResults(), {});
    RunPendingEvents();

    TreeGridModel& grid = *window.FTV->grid();
    const int rows = grid.rowCount();
    const QString config = window.UDFColConfig;
    QString error;
    const bool readable = !kind.OnSearchComponent || ReadResultsReply(reply.Text, kind.FolderReply, error).has_value();

    Deliver(kind.OnSearchComponent ? *window.SearchTP : *window.TP, kind.Method, reply.Text, reply.Headers);
    if (!readable && (grid.rowCount() != rows || window.UDFColConfig != config))
        __builtin_trap();
    RunPendingEvents();
    return 0;
}
