/*
 * Ties the master document type to the general record machinery: it describes the record family,
 * creates the editor window and plugs in its workflow and Ravelbook tabs. The tabs share the
 * editor's TP, so their replies pass through callbacks on the form, and each loaded definition
 * refills the Ravelbook tab.
 */
#include "SVMDT.h"

#include "SVMDTRWFs.h"
#include "SVMDTRavelbooks.h"
#include "SVMDTUI.h"
#include "SVTP.h"

namespace {

// The Record Workflow and Ravelbook tabs fill the editor's sheets, send on its TP and take their
// replies from it; the Ravelbook tab refills itself from every definition loaded.
void PlugPages(TSVMDTUIFrm& Form)
{
    auto* workflows = new TSVMDTRWFs(Form.RWFTS, Form.TP);
    auto* ravelbooks = new TSVMDTRavelbooks(Form.RavelbookTS, Form.TP, [&Form] { return Form.CVDocStatusFieldID(); });
    Form.WorkflowReply = [workflows, &Form](const QString& ResponseText, const QStringList&, int) {
        // The reply is identified by the method still standing in the shared TP, so it must be
        // handed over before another request overwrites it.
        workflows->Reply(Form.TP->Server.Method, ResponseText);
    };
    Form.RavelbookReply = [ravelbooks, &Form](const QString& ResponseText, const QStringList& ResponseHeaders, int) {
        ravelbooks->Reply(Form.TP->Server.Method, ResponseText, ResponseHeaders);
    };
    // The tab is the context object, so the connection ends with it.
    QObject::connect(&Form, &TSVMDTUIFrm::DefinitionLoaded, ravelbooks, [ravelbooks, &Form] {
        ravelbooks->Load(Form.RavelbookCategoryRows(), Form.RavelbookRows());
    });
}

}  // namespace

const TSVRecordFamily& MDTFamily()
{
    // Built on the first call and shared from then on, so references to it stay valid.
    static const TSVRecordFamily family{
        .X = QStringLiteral("MDT"),
        .DisplayName = QStringLiteral("Master Document Type"),
        .PluralName = QStringLiteral("Master Document Types"),
        .MethodGet = TKWMethod::MethodGetMDT,
        .MethodModify = TKWMethod::MethodModifyMDT,
        .RecordClientSize = {668, 665},
        .RecordMinimumSize = {550, 692},
        .RecordFallbackSize = {668, 665},
        .Columns = {},
        .ChecksOnOK = true,
        .SingleRecord = true,
    };
    return family;
}

TSVMDTUIFrm* TSVMDT::MDTForm() const
{
    // The cast holds because NewForm creates no other window type; a null form stays null, which
    // MDTName tests for.
    return static_cast<TSVMDTUIFrm*>(Form());
}

std::unique_ptr<TSVRecordUIFrm> TSVMDT::NewForm() const
{
    auto form = std::make_unique<TSVMDTUIFrm>();
    PlugPages(*form);
    return form;
}

void TSVMDT::PrepareForm(TSVRecordUIFrm& Form)
{
    // The form gets its own copy, so PickFolder must be set before the window is prepared.
    static_cast<TSVMDTUIFrm&>(Form).PickFolder = PickFolder;
}

int TSVMDT::GetMDT(TSVTP* CallerTP, bool Show, bool Modal)
{
    return Get(QString(), CallerTP, Show, Modal);
}

QString TSVMDT::MDTName() const
{
    return MDTForm() ? MDTForm()->SavedMDTName : QString();
}
