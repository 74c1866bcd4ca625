#pragma once

#include "MainReplies.h"

class TMainContext;

// Documents handed to server-side jobs from the results popup: queued as CampusVue queued events
// ("Sync Document") or copied by the server to the session's FTP site ("Transfer to FTP"). The
// replies uncheck the handled rows; a transfer also marks them published and shows the documents
// the server could not transfer.
class TDocumentSyncCommands {
public:
    explicit TDocumentSyncCommands(TMainContext& Context);

    void PUMSyncDocumentClick();
    void PUMT2FTPClick();

    TMainReplyEnd SyncDocumentReply(const TMainReply& Reply);
    TMainReplyEnd Transfer2FTPReply(const TMainReply& Reply);

private:
    TMainContext& Context;
};
