// List and record replies from the server into every record, list, picker and tree window of the
// administered families, through each window's own request component on loopback. The first
// byte picks the window, the rest is the reply's body.

#include "FuzzSupport.h"

#include "SVFamilyForm.h"
#include "SVTP.h"

#include "SVContainers.h"
#include "SVDC.h"
#include "SVDCs.h"
#include "SVDT.h"
#include "SVDTs.h"
#include "SVDepartment.h"
#include "SVGuest.h"
#include "SVGuests.h"
#include "SVHold.h"
#include "SVHolds.h"
#include "SVKDXDBs.h"
#include "SVOrganization.h"
#include "SVPL.h"
#include "SVPLs.h"
#include "SVPeople2.h"
#include "SVPerson.h"
#include "SVPortal.h"
#include "SVRS.h"
#include "SVRSs.h"
#include "SVSC.h"
#include "SVSCs.h"
#include "SVSL.h"
#include "SVSLs.h"
#include "SVUDF.h"
#include "SVUDFLUS.h"
#include "SVUDFs.h"

#include <QApplication>
#include <QDeadlineTimer>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

namespace {

const QString kID = QStringLiteral("42");

// Each opens one window modelessly and sends the request whose reply it reads.
using OpenWindow = std::function<void(QWidget& Owner, TSVTP& Caller)>;

template <class Component>
OpenWindow Opens(std::function<void(Component&, TSVTP&)> Send)
{
    return [Send](QWidget& Owner, TSVTP& Caller) { Send(*new Component(&Owner), Caller); };
}

const QList<OpenWindow>& Windows()
{
    static const QList<OpenWindow> windows = {
        Opens<TSVSLs>([](TSVSLs& c, TSVTP& tp) { c.EnumSLs(&tp, true, false); }),
        Opens<TSVSCs>([](TSVSCs& c, TSVTP& tp) { c.EnumSCs(&tp, QStringLiteral("3,4"), true, false); }),
        Opens<TSVPLs>([](TSVPLs& c, TSVTP& tp) { c.EnumPLs(&tp, true, false); }),
        Opens<TSVHolds>([](TSVHolds& c, TSVTP& tp) { c.EnumHolds(&tp, true, false); }),
        Opens<TSVRSs>([](TSVRSs& c, TSVTP& tp) { c.EnumRSs(&tp, true, false); }),
        Opens<TSVGuests>([](TSVGuests& c, TSVTP& tp) { c.EnumGuests(&tp, QStringLiteral("7"), true, false); }),
        Opens<TSVDCs>([](TSVDCs& c, TSVTP& tp) { c.EnumDCs(&tp, true, false); }),
        Opens<TSVUDFs>([](TSVUDFs& c, TSVTP& tp) {
            c.EnumUDFs(&tp, QStringLiteral("5"), TKWUDFType::UDFType_All, 0, true, false, false, 0, false);
        }),
        Opens<TSVDTs>([](TSVDTs& c, TSVTP& tp) { c.EnumDTs(&tp, true, true, false); }),
        Opens<TSVPeople2>([](TSVPeople2& c, TSVTP& tp) { c.EnumPeople2(&tp, QStringLiteral("9"), true, false); }),
        Opens<TSVContainers>([](TSVContainers& c, TSVTP& tp) { c.EnumContainers(&tp, kID, true, false); }),
        Opens<TSVKDXDBs>([](TSVKDXDBs& c, TSVTP& tp) { c.EnumKDXDBs(&tp, true, false); }),
        Opens<TSVSL>([](TSVSL& c, TSVTP& tp) { c.GetSL(kID, &tp, true, false); }),
        Opens<TSVSC>([](TSVSC& c, TSVTP& tp) { c.GetSC(kID, &tp, true, false); }),
        Opens<TSVPL>([](TSVPL& c, TSVTP& tp) { c.GetPL(kID, &tp, true, false); }),
        Opens<TSVHold>([](TSVHold& c, TSVTP& tp) { c.GetHold(kID, &tp, true, false); }),
        Opens<TSVRS>([](TSVRS& c, TSVTP& tp) { c.GetRS(kID, &tp, true, false); }),
        Opens<TSVDC>([](TSVDC& c, TSVTP& tp) { c.GetDC(kID, &tp, true, false); }),
        Opens<TSVDT>([](TSVDT& c, TSVTP& tp) { c.GetDT(kID, &tp, true, false); }),
        Opens<TSVUDF>([](TSVUDF& c, TSVTP& tp) { c.GetUDF(kID, &tp, true, false); }),
        Opens<TSVGuest>([](TSVGuest& c, TSVTP& tp) { c.GetGuest(kID, &tp, true, false); }),
        Opens<TSVPerson>([](TSVPerson& c, TSVTP& tp) { c.GetPerson(kID, &tp, true, false); }),
        Opens<TSVDepartment>([](TSVDepartment& c, TSVTP& tp) { c.GetDepartment(kID, &tp, true, false); }),
        Opens<TSVOrganization>([](TSVOrganization& c, TSVTP& tp) { c.GetOrganization(kID, &tp, true, false); }),
        Opens<TSVPortal>([](TSVPortal& c, TSVTP& tp) { c.GetPortal(&tp, true, false); }),
        Opens<TSVUDFLUS>([](TSVUDFLUS& c, TSVTP& tp) { c.GetUDFLUS(kID, &tp, true, false); }),
        Opens<TSVUDFLUS>([](TSVUDFLUS& c, TSVTP& tp) { c.GetUDFLUSItems(kID, &tp, true, false, QStringLiteral("6")); }),
    };
    return windows;
}

// The windows' request components, each made to count the end of its request.
void CountEnds(int& Ends)
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* form = qobject_cast<TSVFamilyForm*>(widget); form && form->TP)
            CountRequestEnds(*form->TP, Ends);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    StartFuzzApplication();
    static FuzzServer server;
    StartAdministratorSession();
    server.SetBody(QByteArray(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1)));

    int ends = 0;
    {
        const std::unique_ptr<QWidget> owner = NewOwnerWindow();
        TSVTP caller;
        ConnectTo(caller, server);
        const QList<OpenWindow>& windows = Windows();
        const int served = server.Served();
        windows[data[0] % windows.size()](*owner, caller);
        CountEnds(ends);
        // A window that sends nothing (its rights or state say no) has nothing to read.
        QDeadlineTimer quiet(2000);
        if (!RunEventsUntil([&] { return ends > 0 || (server.Served() == served && quiet.hasExpired()); }))
            __builtin_trap();
        RunPendingEvents();
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (qobject_cast<TSVFamilyForm*>(widget) && widget->isVisible())
                widget->close();
    }
    RunPendingEvents();
    return 0;
}
