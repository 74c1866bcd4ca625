// The lookup-set item import file: any text file a user picks, read into the editor of a new set.

#include "FuzzSupport.h"

#include "Dialogs.h"
#include "SVTKWProfiles.h"
#include "SVTP.h"
#include "SVUDFLUS.h"
#include "SVUDFLUSUI.h"

#include <QFile>
#include <QGuiApplication>

#include <cstddef>
#include <cstdint>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    StartFuzzApplication();
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Tutorvale"));
    CurrentProfile = {};
    CurrentProfile.Configuration = true;
    CurrentProfile.ModifyLookupSets = true;

    const QString path = FuzzFilePath(QStringLiteral("items.txt"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || file.write(reinterpret_cast<const char*>(data), qint64(size)) != qint64(size))
        __builtin_trap();
    file.close();

    {
        auto owner = std::make_unique<QWidget>();
        owner->setObjectName(QStringLiteral("MainFrm"));
        TSVTP caller;
        caller.UI.Display = false;
        auto* set = new TSVUDFLUS(owner.get());
        set->CreateUDFLUS(&caller, true, false);
        const platform::DialogResponder previous = platform::Dialogs::setResponder([&path](const platform::DialogCall& call) {
            platform::DialogReply reply;
            if (call.kind == platform::DialogCall::Kind::FileDialog)
                reply.paths = {path};
            return reply;
        });
        set->Form()->PUMImportLookupItemsClick();
        platform::Dialogs::setResponder(previous);
        set->Form()->close();
        RunPendingEvents();
    }
    RunPendingEvents();
    return 0;
}
