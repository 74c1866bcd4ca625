#pragma once

#include <QString>
#include <QStringList>

class TDocumentRetrieval;
class TMainContext;

// The popup's "E-mail Document..." items: the documents of the chosen rows are downloaded one
// after another by the download loop ("EMail") and then handed to the user's mail program as the
// attachments of a new message, under their own names or names the user types.
class TEmailDocuments {
public:
    TEmailDocuments(TMainContext& Context, TDocumentRetrieval& Retrieval);

    // The attachments of the latest e-mail: where each was downloaded, and the name it is shown
    // under, at the same position.
    QStringList MailAttachmentPaths;
    QStringList MailAttachmentNames;

    // "...using DMS Filenames" (false) and "...using User-defined Filenames" (true).
    void PUMEmailClick(bool UserDefinedNames);

private:
    void ComposeMail();

    TMainContext& Context;
    TDocumentRetrieval& Retrieval;
};
