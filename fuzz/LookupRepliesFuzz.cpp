// The lookup control's drop-down replies (document types, lookup-set items) and the icon window's
// list reply with the picture downloads it starts, through their request components on loopback.
// The first byte picks the reader, the rest is the reply's body.

#include "FuzzSupport.h"

#include "SVIcons.h"
#include "SVIconsUI.h"
#include "SVLUS.h"
#include "SVTKWCaches.h"
#include "SVTP.h"

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

// The control asks for its rows as the user enters it.
bool ReadDropDown(QWidget& Owner, TSVTP& Caller, TKWSVLUSStyle Style)
{
    auto* control = new TSVLUS(&Owner);
    control->setObjectName(QStringLiteral("FieldLUS"));
    control->TP = &Caller;
    control->SetStyle(Style);
    control->SetID(40);
    control->SetMDTID(QStringLiteral("6"));
    QFocusEvent focus(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(control->ComboBox, &focus);
    return RunEventsUntil([control] { return !control->Loading(); });
}

bool ReadIcons(QWidget& Owner, TSVTP& Caller)
{
    auto* icons = new TSVIcons(&Owner);
    int ends = 0;
    icons->EnumIcons(&Caller, false, true, false);
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* form = qobject_cast<TSVIconsUIFrm*>(widget); form && form->TP)
            CountRequestEnds(*form->TP, ends);
    return RunEventsUntil([&ends] { return ends > 0; });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    StartFuzzApplication();
    static FuzzServer server;
    StartAdministratorSession();
    CachedMDTs = {};
    CachedLUSs = {};
    server.SetBody(QByteArray(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1)));
    {
        const std::unique_ptr<QWidget> owner = NewOwnerWindow();
        TSVTP caller;
        ConnectTo(caller, server);
        bool ended = false;
        switch (data[0] % 3) {
        case 0: ended = ReadDropDown(*owner, caller, TKWSVLUSStyle::LUSStyleMDT); break;
        case 1: ended = ReadDropDown(*owner, caller, TKWSVLUSStyle::LUSStyleUDFLUS); break;
        default: ended = ReadIcons(*owner, caller); break;
        }
        if (!ended)
            __builtin_trap();
        RunPendingEvents();
    }
    RunPendingEvents();
    return 0;
}
