// The lookup-set item import file: any text file a user picks, read into the editor of a new set.

#include "FuzzSupport.h"

#include "Dialogs.h"
#include "SVTP.h"
#include "SVUDFLUS.h"
#include "SVUDFLUSUI.h"


#include <cstddef>
#include <cstdint>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    StartFuzzApplication();
    StartAdministratorSession();

    const QString path = FuzzFilePath(QStringLiteral("items.txt"));
    WriteFuzzFile(path, QByteArrayView(data, qsizetype(size)));

    {
        const std::unique_ptr<QWidget> owner = NewOwnerWindow();
        TSVTP caller;
        caller.UI.Display = false;
        auto* set = new TSVUDFLUS(owner.get());
        set->CreateUDFLUS(&caller, true, false);
        // Answers the file dialog with the input's file; any other box gets a default-constructed
        // reply.
        const platform::DialogResponder previous = platform::Dialogs::setResponder([&path](const platform::DialogCall& call) {
            platform::DialogReply reply;
            if (call.kind == platform::DialogCall::Kind::FileDialog)
                reply.paths = {path};
            return reply;
        });
        set->Form()->PUMImportLookupItemsClick();
        // The responder holds a reference to this call's path, so it must not stay installed for
        // the next input. Boxes raised by the close below already go to the previous one.
        platform::Dialogs::setResponder(previous);
        set->Form()->close();
        // Runs while owner and caller still exist, so work queued by the close can reach them; the
        // later call handles what their destruction queues.
        RunPendingEvents();
    }
    RunPendingEvents();
    return 0;
}
