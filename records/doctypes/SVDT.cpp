/*
 * Sets up the document type record: its family of captions, server methods, sizes and columns, and
 * the commands that view, create and delete. The commands share ReadyForm, which builds the window
 * and passes on the document server. After it a view hides the pages and sends its request, a
 * create fills in the rows of a new type and waits for OK, and a delete sends its IDs.
 */
#include "SVDT.h"

#include "CommaText.h"
#include "SVDTUI.h"
#include "SVTP.h"

const TSVRecordFamily& DTFamily()
{
    static const TSVRecordFamily family{
        .X = QStringLiteral("DT"),
        .DisplayName = QStringLiteral("Document Type"),
        .PluralName = QStringLiteral("Document Types"),
        .MethodEnum = TKWMethod::MethodEnumDTs,
        .MethodGet = TKWMethod::MethodGetDT,
        .MethodCreate = TKWMethod::MethodCreateDT,
        .MethodModify = TKWMethod::MethodModifyDT,
        .MethodDelete = TKWMethod::MethodDeleteDT,
        .RecordClientSize = {484, 768},
        .RecordMinimumSize = {492, 765},
        .ListClientSize = {534, 430},
        .Columns = {{QStringLiteral("Name"), 250, false}, {QStringLiteral("Code"), 120, false}},
        .ChecksOnOK = true,
    };
    return family;
}

std::unique_ptr<TSVRecordUIFrm> TSVDT::NewForm() const
{
    return std::make_unique<TSVDTUIFrm>();
}

TSVDTUIFrm* TSVDT::DTForm() const
{
    // NewForm builds this type, so the cast holds.
    return static_cast<TSVDTUIFrm*>(Form());
}

// A create with nothing shown builds and prepares the window without sending; every command then
// sets its own action, method and parameters over it.
TSVDTUIFrm& TSVDT::ReadyForm(TSVTP* CallerTP)
{
    Create(CallerTP, false, false);
    TSVDTUIFrm& form = *DTForm();
    // A classification left by an earlier create must not go with this command.
    form.ClassificationID.clear();
    // The editor uploads a type's default document to the document server.
    form.TP->Server.DocServer = CallerTP->Server.DocServer;
    form.TP->Server.DocPort = CallerTP->Server.DocPort;
    return form;
}

int TSVDT::GetDT(const QString& IDText, TSVTP* CallerTP, bool Show, bool Modal)
{
    ReadyForm(CallerTP).PrepareViewPages();
    return Get(IDText, CallerTP, Show, Modal);
}

int TSVDT::CreateDT(const QString& ClassificationIDText, TSVTP* CallerTP, bool Show, bool Modal)
{
    TSVDTUIFrm& form = ReadyForm(CallerTP);
    // Set after ReadyForm, which clears it.
    form.ClassificationID = ClassificationIDText;
    form.PrepareNewType();
    return Show ? DTForm()->ShowForm(Modal) : 0;
}

int TSVDT::DeleteDT(const QString& IDsText, TSVTP* CallerTP, bool Show, bool Modal)
{
    ReadyForm(CallerTP);
    return Delete(IDsText, CallerTP, Show, Modal);
}
