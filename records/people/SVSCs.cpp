/*
 * Lists security flags, telling the server which ones the caller already holds.
 */
#include "SVSCs.h"

#include "SVSCsUI.h"
#include "SVTP.h"

int TSVSCs::EnumSCs(TSVTP* CallerTP, const QString& ExistingSCs, bool Show, bool Modal)
{
    return Enum(CallerTP, Show, Modal, [&ExistingSCs](TSVTP& TP) {
        // Replaces any request headers set before.
        TP.Server.RequestHeaders = {QStringLiteral("ExistingSCs: ") + ExistingSCs};
    });
}

std::unique_ptr<TSVListUIFrm> TSVSCs::NewForm() const
{
    return std::make_unique<TSVSCsUIFrm>();
}
