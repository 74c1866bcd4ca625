// The login reply with its header lines, through the main window's reply handler: read, checked
// and applied as a reply from the server is. The input is the header lines, a blank line, then
// the reply's comma text. Any request the reply starts goes to a closed port on loopback and fails.

#include "FuzzSupport.h"

#include "FuzzMainWindow.h"

#include "SVTKWProfiles.h"
#include "SVTP.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    StartFuzzApplication();
    TMainFrm& window = FuzzMainWindow();
    const FuzzReply reply = SplitReply(data, size);

    CurrentProfile = {};
    CurrentProfile.Server = QStringLiteral("127.0.0.1");
    CurrentProfile.Port = 1;
    CurrentProfile.DB = QStringLiteral("Registrar");
    CurrentProfile.UN = QStringLiteral("jdoe");
    CurrentProfile.LoginPending = true;
    window.TP->Abort();
    window.TP->Server.Server = CurrentProfile.Server;
    window.TP->Server.Port = 1;
    window.TP->Server.DocPort = 1;
    window.TP->UI.Display = false;
    window.TP->Server.Method = TKWMethod::MethodGetClientDetails;
    window.TP->OnComplete(reply.Text, reply.Headers, 0);
    RunPendingEvents();
    return 0;
}
