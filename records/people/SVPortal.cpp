/*
 * Describes the portal record to the shared record code and ties it to its window. The family
 * holds the methods, sizes and flags, NewForm makes the window, and GetPortal fetches the
 * configuration with an empty ID.
 */
#include "SVPortal.h"

#include "SVPortalUI.h"

const TSVRecordFamily& PortalFamily()
{
    static const TSVRecordFamily family{
        .X = QStringLiteral("Portal"),
        .DisplayName = QStringLiteral("Portal"),
        .PluralName = QStringLiteral("Portal"),
        .MethodGet = TKWMethod::MethodGetPortal,
        .MethodModify = TKWMethod::MethodModifyPortal,
        .RecordClientSize = {570, 600},
        // The window keeps its designed size: no least size to work out from a frame.
        .RecordMinimumSize = QSize(),
        .RecordFallbackSize = {570, 600},
        .Columns = {},
        .ChecksOnOK = true,
        .SingleRecord = true,
    };
    return family;
}

TSVPortalUIFrm* TSVPortal::PortalForm() const
{
    // The cast needs no check because NewForm makes no other kind of window.
    return static_cast<TSVPortalUIFrm*>(Form());
}

std::unique_ptr<TSVRecordUIFrm> TSVPortal::NewForm() const
{
    return std::make_unique<TSVPortalUIFrm>();
}

int TSVPortal::GetPortal(TSVTP* CallerTP, bool Show, bool Modal)
{
    return Get(QString(), CallerTP, Show, Modal);
}
